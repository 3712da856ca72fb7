#pragma once
// Writing the JSON of our own files and exports, in the one form they all share: two-space
// indentation, "key": value, integers in full (all 64 bits, never in exponent form), strings
// with standard escaping (UTF-8 kept as is), and no line break after the closing bracket.
//
// Key order is the value's own: nlohmann::ordered_json keeps insertion order (wallet files,
// the address book), nlohmann::json sorts keys in ascending byte order (the offline export).

#include <string>

#include <nlohmann/json.hpp>

#include "comum/erro.h"

namespace vobrix::json {

struct OpcoesEscrita {
    // Also write "<", ">" and "&" as \u003c, \u003e and \u0026, so the text can be embedded
    // in markup (a QR payload, a page) without being read as markup.
    bool escaparHtml = false;
};

// Fails (never throws) when a string is not valid UTF-8: it could not be read back as the same
// bytes.
[[nodiscard]] vobrix::Resultado<std::string> Escrever(const nlohmann::json& valor, OpcoesEscrita opcoes = {});
[[nodiscard]] vobrix::Resultado<std::string> Escrever(const nlohmann::ordered_json& valor,
                                                      OpcoesEscrita opcoes = {});

}  // namespace vobrix::json
