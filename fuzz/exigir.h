#pragma once
// A property a fuzz target checks: when it fails, the input is a finding, so stop at once
// (libFuzzer keeps the input as a crash; the corpus replay fails the test).

#include <cstdio>
#include <cstdlib>

#define EXIGIR(condicao)                                                                     \
    do {                                                                                     \
        if (!(condicao)) {                                                                   \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condicao); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)
