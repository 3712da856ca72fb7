// The untrusted-JSON reader: any bytes, read as a node reply (rest ignored) and as a file of
// our own (rest refused), then through a record reader asking for every kind of field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comum/json_leitura.h"
#include "exigir.h"

namespace lj = vobrix::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    const auto livre = lj::Analisar(texto, lj::Sobra::Ignorar);
    const auto estrito = lj::Analisar(texto, lj::Sobra::Recusar);
    // A text that is one value and nothing more reads the same either way.
    if (estrito) EXIGIR(livre && *livre == *estrito);
    if (!livre) return 0;

    // What was read can be written and read back as the same value.
    std::string escrito;
    bool escreveu = true;
    try {
        escrito = livre->dump();
    } catch (...) {
        escreveu = false;
    }
    EXIGIR(escreveu);
    const auto relido = lj::Analisar(escrito, lj::Sobra::Recusar);
    EXIGIR(relido && *relido == *livre);

    std::uint64_t u64 = 0;
    std::uint8_t u8 = 0;
    std::int64_t i64 = 0;
    double real = 0;
    bool logico = false;
    std::string textoLido;
    std::vector<std::string> lista;
    const auto r = lj::LeitorRegistro(*livre, "Registro", lj::Nulo::ComoZero)
                       .campo("a", u64)
                       .campo("b", u8)
                       .campo("c", i64)
                       .campo("d", real)
                       .campo("e", logico)
                       .campo("f", textoLido)
                       .campo("g", lista)
                       .resultado();
    if (r && livre->is_object()) {
        // A member that was read has the kind the reader claimed.
        if (const auto* m = lj::Membro(*livre, "f")) EXIGIR(m->is_string() && m->get<std::string>() == textoLido);
    }
    return 0;
}
