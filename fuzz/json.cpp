// The untrusted-JSON reader: any bytes, read as a node reply (rest ignored) and as a file of
// our own (rest refused), through a record reader asking for every kind of field, and by the
// two readers that keep only what a decoder looks at (a document shaped by a schema, and a
// list streamed element by element), which must agree with the whole document.

#include <cstddef>
#include <cstdint>
#include <span>
#include <spanstream>
#include <string>
#include <string_view>
#include <vector>

#include "comum/json_leitura.h"
#include "exigir.h"

namespace lj = vobrix::json;

namespace {

// What a schema's plain value keeps of `completo`: a scalar as it is, an object or an array
// emptied.
bool mantido(const lj::json& completo, const lj::json& lido) {
    if (completo.is_primitive()) return lido == completo;
    return lido.type() == completo.type() && lido.empty();
}

void compararComEsquema(std::string_view texto, const vobrix::Resultado<lj::json>& completo) {
    static const lj::Esquema esquema = lj::Esquema::Objeto(
        {{"a", lj::Esquema::Valor()},
         {"l", lj::Esquema::Lista(lj::Esquema::Valor())},
         {"o", lj::Esquema::Objeto({{"b", lj::Esquema::Valor()}})}});
    const auto filtrado = lj::Analisar(texto, esquema);
    // The same texts are JSON to both (the lists here are far below their bound).
    EXIGIR(filtrado.has_value() == completo.has_value());
    if (!filtrado || !completo->is_object()) return;
    if (const auto* a = lj::Membro(*completo, "a")) {
        const auto* lido = lj::Membro(*filtrado, "a");
        EXIGIR(lido != nullptr && mantido(*a, *lido));
    }
    const auto* l = lj::Membro(*completo, "l");
    if (l != nullptr && l->is_array()) {
        const auto* lida = lj::Membro(*filtrado, "l");
        EXIGIR(lida != nullptr && lida->is_array() && lida->size() == l->size());
        for (std::size_t i = 0; i < l->size(); ++i) EXIGIR(mantido((*l)[i], (*lida)[i]));
    }
}

void compararFluxo(std::string_view texto, const vobrix::Resultado<lj::json>& completo) {
    std::ispanstream entrada(std::span<const char>(texto.data(), texto.size()));
    std::vector<lj::json> itens;
    const auto r = lj::LerListaEmFluxo(entrada, lj::Esquema::Valor(), "Item", [&itens](const lj::json& item) {
        itens.push_back(item);
        return vobrix::Resultado<void>();
    });
    const bool lista = completo && (completo->is_array() || completo->is_null());
    EXIGIR(r.has_value() == lista);
    if (!lista) return;
    EXIGIR(itens.size() == completo->size() || (completo->is_null() && itens.empty()));
    for (std::size_t i = 0; i < itens.size(); ++i) EXIGIR(mantido((*completo)[i], itens[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    const auto livre = lj::Analisar(texto, lj::Sobra::Ignorar);
    const auto estrito = lj::Analisar(texto, lj::Sobra::Recusar);
    // A text that is one value and nothing more reads the same either way.
    if (estrito) EXIGIR(livre && *livre == *estrito);
    compararComEsquema(texto, livre);
    compararFluxo(texto, livre);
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
