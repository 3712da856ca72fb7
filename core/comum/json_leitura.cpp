#include "comum/json_leitura.h"

#include <limits>

#include <fmt/format.h>

namespace vobrix::json {
namespace {

// Builds the document like nlohmann's own DOM parser but refuses to go deeper than the
// bound: nlohmann parses without recursion, yet copying or dumping a value recurses, so
// a deeply nested reply must never become a json value at all.
class ParserLimitado {
public:
    ParserLimitado(json& destino, std::size_t limite) : dom_(destino, false), limite_(limite) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& s) { return dom_.number_float(v, s); }
    bool string(std::string& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return entrar() && dom_.start_object(n); }
    bool key(std::string& v) { return dom_.key(v); }
    bool end_object() { --profundidade_; return dom_.end_object(); }
    bool start_array(std::size_t n) { return entrar() && dom_.start_array(n); }
    bool end_array() { --profundidade_; return dom_.end_array(); }
    bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception& ex) {
        if (erro_.empty()) erro_ = ex.what();
        (void)pos;
        (void)token;
        return false;
    }

    [[nodiscard]] const std::string& erro() const { return erro_; }

private:
    bool entrar() {
        if (++profundidade_ > limite_) {
            erro_ = fmt::format("json: aninhamento acima de {} níveis", limite_);
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::size_t limite_;
    std::size_t profundidade_ = 0;
    std::string erro_;
};


vobrix::Erro erroTipo(std::string_view nome, const json& valor, std::string_view esperado) {
    return vobrix::Erro(fmt::format("json: o campo \"{}\" tem um valor {} onde se espera {}", nome,
                                    valor.type_name(), esperado));
}

// Reads an integer member into any integer type, checking kind and range.
template <typename Inteiro>
vobrix::Resultado<void> lerInteiro(const json& objeto, std::string_view nome, Inteiro& destino,
                                   std::string_view esperado) {
    const json* v = Membro(objeto, nome);
    if (v == nullptr) return {};
    if (v->is_number_unsigned()) {
        const auto n = v->get<json::number_unsigned_t>();
        if (n > static_cast<json::number_unsigned_t>(std::numeric_limits<Inteiro>::max()))
            return vobrix::falha(fmt::format("json: o número {} não cabe no campo \"{}\"", n, nome));
        destino = static_cast<Inteiro>(n);
        return {};
    }
    if (v->is_number_integer()) {  // negative: nlohmann stores non-negative integers as unsigned
        const auto n = v->get<json::number_integer_t>();
        if constexpr (std::numeric_limits<Inteiro>::is_signed) {
            if (n >= static_cast<json::number_integer_t>(std::numeric_limits<Inteiro>::min())) {
                destino = static_cast<Inteiro>(n);
                return {};
            }
        }
        return vobrix::falha(fmt::format("json: o número {} não cabe no campo \"{}\"", n, nome));
    }
    return vobrix::falha(erroTipo(nome, *v, esperado));
}

}  // namespace

vobrix::Resultado<json> Analisar(std::string_view texto, Sobra sobra, std::size_t profundidadeMaxima) {
    json resultado;
    ParserLimitado parser(resultado, profundidadeMaxima);
    bool ok = false;
    try {
        // Not strict: stop after the first complete value.
        ok = json::sax_parse(texto.begin(), texto.end(), &parser, json::input_format_t::json,
                             sobra == Sobra::Recusar);
    } catch (const std::exception& e) {
        return vobrix::falha(std::string("json: ") + e.what());
    }
    if (!ok) {
        return vobrix::falha(parser.erro().empty() ? std::string("json: texto inválido") : parser.erro());
    }
    return resultado;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto minuscula = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (minuscula(a[i]) != minuscula(b[i])) return false;
    }
    return true;
}

const json* Membro(const json& objeto, std::string_view nome) {
    if (!objeto.is_object()) return nullptr;
    const json* achado = nullptr;
    if (auto it = objeto.find(nome); it != objeto.end()) {
        achado = &*it;
    } else {
        for (auto it2 = objeto.begin(); it2 != objeto.end(); ++it2) {
            if (IguaisSemCaixa(it2.key(), nome)) {
                achado = &*it2;
                break;
            }
        }
    }
    if (achado == nullptr || achado->is_null()) return nullptr;
    return achado;
}

vobrix::Resultado<void> ExigirObjeto(const json& valor, std::string_view registro) {
    if (valor.is_object()) return {};
    return vobrix::falha(fmt::format("json: esperado um objeto para {}, recebido {}", registro, valor.type_name()));
}

vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::uint64_t& destino) {
    return lerInteiro(objeto, nome, destino, "um inteiro sem sinal");
}
vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::uint8_t& destino) {
    return lerInteiro(objeto, nome, destino, "um inteiro de 0 a 255");
}
vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::int64_t& destino) {
    return lerInteiro(objeto, nome, destino, "um inteiro");
}

vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, double& destino) {
    const json* v = Membro(objeto, nome);
    if (v == nullptr) return {};
    if (!v->is_number()) return vobrix::falha(erroTipo(nome, *v, "um número"));
    destino = v->get<double>();
    return {};
}

vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, bool& destino) {
    const json* v = Membro(objeto, nome);
    if (v == nullptr) return {};
    if (!v->is_boolean()) return vobrix::falha(erroTipo(nome, *v, "um booleano"));
    destino = v->get<bool>();
    return {};
}

vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::string& destino) {
    const json* v = Membro(objeto, nome);
    if (v == nullptr) return {};
    if (!v->is_string()) return vobrix::falha(erroTipo(nome, *v, "um texto"));
    destino = v->get<std::string>();
    return {};
}

vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::vector<std::string>& destino) {
    const json* v = Membro(objeto, nome);
    if (v == nullptr) return {};
    if (!v->is_array()) return vobrix::falha(erroTipo(nome, *v, "uma lista de textos"));
    std::vector<std::string> lista;
    lista.reserve(v->size());
    for (const auto& item : *v) {
        if (item.is_null()) {
            lista.emplace_back();
        } else if (item.is_string()) {
            lista.push_back(item.get<std::string>());
        } else {
            return vobrix::falha(erroTipo(nome, item, "um texto"));
        }
    }
    destino = std::move(lista);
    return {};
}

}  // namespace vobrix::json
