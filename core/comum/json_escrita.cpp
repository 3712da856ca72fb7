#include "comum/json_escrita.h"

#include <string_view>

namespace vobrix::json {
namespace {

// Outside strings a JSON text holds only brackets, punctuation, numbers, literals and blanks,
// so each of these characters in the output lies inside a string and may be escaped there.
std::string escaparHtml(const std::string& texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '<': saida += "\\u003c"; break;
            case '>': saida += "\\u003e"; break;
            case '&': saida += "\\u0026"; break;
            default: saida += c;
        }
    }
    return saida;
}

template <typename Json>
vobrix::Resultado<std::string> escrever(const Json& valor, OpcoesEscrita opcoes) {
    std::string texto;
    try {
        // ensure_ascii off: UTF-8 is written as is; the strict handler refuses invalid UTF-8.
        texto = valor.dump(2, ' ', false, nlohmann::detail::error_handler_t::strict);
    } catch (const nlohmann::json::type_error&) {
        return vobrix::falha("texto nao e UTF-8 valido");
    } catch (const std::exception& e) {
        return vobrix::falha(e.what());
    }
    if (opcoes.escaparHtml) return escaparHtml(texto);
    return texto;
}

}  // namespace

vobrix::Resultado<std::string> Escrever(const nlohmann::json& valor, OpcoesEscrita opcoes) {
    return escrever(valor, opcoes);
}

vobrix::Resultado<std::string> Escrever(const nlohmann::ordered_json& valor, OpcoesEscrita opcoes) {
    return escrever(valor, opcoes);
}

}  // namespace vobrix::json
