/*
 * Parses outside JSON text into nlohmann values through SAX handlers that limit nesting, and reads
 * typed members out of the result. Analisar without a schema drives ParserLimitado, which counts
 * depth and otherwise passes every event to nlohmann's DOM builder. Analisar with an Esquema, and
 * LerListaEmFluxo, drive ConstrutorFiltrado: it passes on only the events the schema names, skips
 * the rest, and keeps a stack of the containers it is building. Membro and TemMembro try the exact
 * key first and then an ASCII case-insensitive match. The Ler overloads go through Membro and
 * leave the destination untouched when a member is absent or null.
 */
#include "comum/json_leitura.h"

#include <limits>
#include <optional>

#include <fmt/format.h>

namespace vobrix::json {
namespace {

// Builds the document like nlohmann's own DOM parser but refuses to go deeper than the
// bound: nlohmann parses without recursion, yet copying or dumping a value recurses, so
// a deeply nested reply must never become a json value at all.
class ParserLimitado {
public:
    // The false argument turns off exceptions in nlohmann's DOM builder, so its failures come back
    // as false returns.
    ParserLimitado(json& destino, std::size_t limite) : dom_(destino, false), limite_(limite) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& s) { return dom_.number_float(v, s); }
    bool string(std::string& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    // Depth is counted before the DOM sees the container, and false stops sax_parse at once. With
    // limite 64, the 65th nested opening bracket makes profundidade_ 65 > 64 and fails, so 64
    // levels pass.
    bool start_object(std::size_t n) { return entrar() && dom_.start_object(n); }
    bool key(std::string& v) { return dom_.key(v); }
    bool end_object() { --profundidade_; return dom_.end_object(); }
    bool start_array(std::size_t n) { return entrar() && dom_.start_array(n); }
    bool end_array() { --profundidade_; return dom_.end_array(); }
    // Keeps the first message only. Returning false ends the parse.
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


// The message names the JSON kind that arrived, for example "string" where an integer was
// expected.
vobrix::Erro erroTipo(std::string_view nome, const json& valor, std::string_view esperado) {
    return vobrix::Erro(fmt::format("json: o campo \"{}\" tem um valor {} onde se espera {}", nome,
                                    valor.type_name(), esperado));
}

// Reads an integer member into any integer type, checking kind and range.
template <typename Inteiro>
vobrix::Resultado<void> lerInteiro(const json& objeto, std::string_view nome, Inteiro& destino,
                                   std::string_view esperado) {
    // An absent or null member leaves destino unchanged and succeeds.
    const json* v = Membro(objeto, nome);
    if (v == nullptr) return {};
    if (v->is_number_unsigned()) {
        const auto n = v->get<json::number_unsigned_t>();
        // The check is against the target type's maximum. For uint8_t, 300 > 255 fails and 255
        // passes.
        if (n > static_cast<json::number_unsigned_t>(std::numeric_limits<Inteiro>::max()))
            return vobrix::falha(fmt::format("json: o número {} não cabe no campo \"{}\"", n, nome));
        destino = static_cast<Inteiro>(n);
        return {};
    }
    if (v->is_number_integer()) {  // negative: nlohmann stores non-negative integers as unsigned
        const auto n = v->get<json::number_integer_t>();
        // An unsigned target takes no negative at all. For a signed target only the lower bound is
        // checked, because values at or above zero arrive as unsigned above. For example, -1 fails
        // for uint64_t and passes for int64_t.
        if constexpr (std::numeric_limits<Inteiro>::is_signed) {
            if (n >= static_cast<json::number_integer_t>(std::numeric_limits<Inteiro>::min())) {
                destino = static_cast<Inteiro>(n);
                return {};
            }
        }
        return vobrix::falha(fmt::format("json: o número {} não cabe no campo \"{}\"", n, nome));
    }
    // Reached by strings, booleans, containers and floats. "2.0" is parsed as a float, so it fails
    // here even though its value is whole.
    return vobrix::falha(erroTipo(nome, *v, esperado));
}

}  // namespace

vobrix::Resultado<json> Analisar(std::string_view texto, Sobra sobra, std::size_t profundidadeMaxima) {
    json resultado;
    ParserLimitado parser(resultado, profundidadeMaxima);
    bool ok = false;
    // The last argument of sax_parse turns strict mode on only for Sobra::Recusar, so only then
    // does anything but white space after the value fail.
    try {
        // Not strict: stop after the first complete value.
        ok = json::sax_parse(texto.begin(), texto.end(), &parser, json::input_format_t::json,
                             sobra == Sobra::Recusar);
    } catch (const std::exception& e) {
        // Exceptions from the parser become an Erro, so nothing escapes Analisar.
        return vobrix::falha(std::string("json: ") + e.what());
    }
    if (!ok) {
        // A handler's own message is used when it left one; otherwise a generic one.
        return vobrix::falha(parser.erro().empty() ? std::string("json: texto inválido") : parser.erro());
    }
    return resultado;
}

// Only A to Z are folded. Any other byte, including each byte of a non-ASCII UTF-8 letter, must
// match exactly. "Saldo" equals "SALDO"; strings of different lengths return false at once.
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
    // The exact key wins. Without one, the first case-insensitive match in iteration order is
    // taken. In a sorted object holding "NONCE" and "Nonce", a lookup of "nonce" finds "NONCE",
    // which sorts first by byte order.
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
    // A null member counts as absent, so every Ler leaves its field unchanged.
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

// Accepts every number kind; integers are converted to double.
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

// A null item becomes an empty string, and any other non-string item fails the whole list. destino
// is assigned only after every item has been read, so a failure never leaves it half filled.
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

// ---- Reading only what a decoder looks at ------------------------------------------------

Esquema Esquema::Valor() { return Esquema(Tipo::Valor); }

// The element schema sits in a vector because a class cannot hold a member of its own type by
// value; elemento() reads its front.
Esquema Esquema::Lista(Esquema elemento, std::size_t maximo) {
    Esquema e(Tipo::Lista);
    e.elemento_.push_back(std::move(elemento));
    e.maximo_ = maximo;
    return e;
}

Esquema Esquema::Objeto(std::vector<std::pair<std::string, Esquema>> membros) {
    Esquema e(Tipo::Objeto);
    e.membros_ = std::move(membros);
    return e;
}

// A linear scan in table order; the first entry whose name matches without regard to case wins.
const Esquema* Esquema::membro(std::string_view nome) const {
    for (const auto& [n, e] : membros_) {
        if (IguaisSemCaixa(n, nome)) return &e;
    }
    return nullptr;
}

namespace {

// Builds the document like nlohmann's DOM parser, but only of what the schema reads: a member
// the schema does not name, and the content of a container of the wrong kind, are skipped as
// they are parsed. Nesting is bounded over everything, skipped or not. For a list read in
// streaming, each element of the top-level array is handed over as soon as it is complete and
// then dropped.
class ConstrutorFiltrado {
public:
    using Entrega = std::function<vobrix::Resultado<void>(const json&)>;

    // dom_ builds into the same destino_ that aposValor inspects and empties when a list is
    // streamed.
    ConstrutorFiltrado(json& destino, const Esquema& raiz, std::size_t limite, const Entrega* entrega)
        : destino_(destino), dom_(destino, false), raiz_(raiz), limite_(limite), entrega_(entrega) {}

    bool null() { return escalar([&] { return dom_.null(); }); }
    bool boolean(bool v) { return escalar([&] { return dom_.boolean(v); }); }
    bool number_integer(json::number_integer_t v) { return escalar([&] { return dom_.number_integer(v); }); }
    bool number_unsigned(json::number_unsigned_t v) { return escalar([&] { return dom_.number_unsigned(v); }); }
    bool number_float(json::number_float_t v, const std::string& s) {
        return escalar([&] { return dom_.number_float(v, s); });
    }
    bool string(std::string& v) { return escalar([&] { return dom_.string(v); }); }
    bool binary(json::binary_t& v) { return escalar([&] { return dom_.binary(v); }); }
    // Inside a skipped value keys are ignored. Otherwise the key's schema is kept for the value
    // that follows. A key the schema does not name never reaches the DOM, and its value is then
    // skipped because proximo_ is null.
    bool key(std::string& k) {
        if (pulando_ > 0) return true;
        proximo_ = pilha_.back().esquema->membro(k);
        return proximo_ == nullptr || dom_.key(k);
    }
    bool start_object(std::size_t n) {
        return abrir(Esquema::Tipo::Objeto, [&] { return dom_.start_object(n); }, [&] { return dom_.end_object(); });
    }
    bool start_array(std::size_t n) {
        return abrir(Esquema::Tipo::Lista, [&] { return dom_.start_array(n); }, [&] { return dom_.end_array(); });
    }
    bool end_object() { return fechar([&] { return dom_.end_object(); }); }
    bool end_array() { return fechar([&] { return dom_.end_array(); }); }
    // An error stored earlier by this handler, such as a depth or item-count limit, is kept over
    // the parser's message.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        if (!erro_) erro_ = vobrix::Erro(ex.what());
        return false;
    }

    [[nodiscard]] const std::optional<vobrix::Erro>& erro() const { return erro_; }

private:
    // A container being kept: its schema and, for a list, how many elements have started so far.
    struct Quadro {
        const Esquema* esquema;
        std::size_t itens = 0;
    };

    bool falhar(std::string mensagem) {
        if (!erro_) erro_ = vobrix::Erro(std::move(mensagem));
        return false;
    }

    // The schema of the value that starts now (nullptr: skip it); counts a list's elements.
    bool esquemaDoProximo(const Esquema*& esquema) {
        // The top-level value takes the root schema.
        if (pilha_.empty()) {
            esquema = &raiz_;
            return true;
        }
        Quadro& q = pilha_.back();
        // Inside an object the schema comes from the key just read. It is cleared so that it
        // applies to one value only.
        if (q.esquema->tipo() == Esquema::Tipo::Objeto) {
            esquema = proximo_;
            proximo_ = nullptr;
            return true;
        }
        // With maximo 3, the fourth element makes itens 4 > 3 and fails before that element is
        // built.
        if (++q.itens > q.esquema->maximo())
            return falhar(fmt::format("json: lista com mais de {} itens", q.esquema->maximo()));
        esquema = &q.esquema->elemento();
        return true;
    }

    template <typename Encaminhar>
    bool escalar(Encaminhar encaminhar) {
        // The value lies inside a skipped container, so it is dropped.
        if (pulando_ > 0) return true;
        const Esquema* esquema = nullptr;
        if (!esquemaDoProximo(esquema)) return false;
        // A member the schema does not name is dropped without touching the DOM.
        if (esquema == nullptr) return true;
        return encaminhar() && aposValor();
    }

    template <typename Abrir, typename Fechar>
    bool abrir(Esquema::Tipo tipo, Abrir abrirNoDom, Fechar fecharNoDom) {
        // Depth is counted before the skip check, so a skipped member nested 100 levels deep still
        // fails at the bound.
        if (++profundidade_ > limite_) return falhar(fmt::format("json: aninhamento acima de {} níveis", limite_));
        if (pulando_ > 0) {
            ++pulando_;
            return true;
        }
        const Esquema* esquema = nullptr;
        if (!esquemaDoProximo(esquema)) return false;
        if (esquema == nullptr) {
            // pulando_ counts the open containers inside the skipped value. It starts at 1 for the
            // container just opened.
            pulando_ = 1;
            return true;
        }
        if (!abrirNoDom()) return false;
        // A container of the wrong kind is opened and closed at once in the DOM, leaving {} or [],
        // and its content is skipped. A Valor schema never matches either kind, so an object or
        // array in its place always ends up empty.
        if (esquema->tipo() != tipo) {
            // Kept empty: the decoder still sees what kind of value came.
            if (!fecharNoDom()) return false;
            pulando_ = 1;
            return true;
        }
        // Only a container of the expected kind is pushed, so key and esquemaDoProximo always find
        // a kept container on top.
        pilha_.push_back(Quadro{esquema});
        return true;
    }

    template <typename Fechar>
    bool fechar(Fechar fecharNoDom) {
        --profundidade_;
        // When pulando_ drops to zero the skipped value is complete, and aposValor runs as it
        // would for any finished value.
        if (pulando_ > 0) return --pulando_ > 0 || aposValor();
        if (!fecharNoDom()) return false;
        pilha_.pop_back();
        return aposValor();
    }

    // After a complete value: an element of a streamed top-level list goes to its reader.
    bool aposValor() {
        // Hands on an element only when streaming, with just the root list on the stack and an
        // element in it. This holds exactly when a direct child of the top-level array has just
        // finished. Values nested deeper finish with a deeper stack and are left in place.
        if (entrega_ == nullptr || pilha_.size() != 1 || pilha_.front().esquema != &raiz_ ||
            raiz_.tipo() != Esquema::Tipo::Lista || !destino_.is_array() || destino_.empty())
            return true;
        auto r = (*entrega_)(destino_.front());
        // The array is emptied whether or not receber succeeded, so at most one element is held at
        // a time.
        destino_.get_ref<json::array_t&>().clear();
        if (!r) {
            if (!erro_) erro_ = std::move(r).error();
            return false;
        }
        return true;
    }

    json& destino_;
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    const Esquema& raiz_;
    std::size_t limite_;
    const Entrega* entrega_;
    std::vector<Quadro> pilha_;        // the containers being kept
    const Esquema* proximo_ = nullptr;  // the schema of the member whose key was just read
    std::size_t pulando_ = 0;           // depth inside a value being skipped
    // Nesting over every container, skipped ones included, compared against limite_.
    std::size_t profundidade_ = 0;
    std::optional<vobrix::Erro> erro_;
};

// Entrada is a string_view or an istream. Both go to sax_parse unchanged.
template <typename Entrada>
vobrix::Resultado<json> analisarFiltrado(Entrada&& entrada, const Esquema& esquema, std::size_t limite,
                                         const ConstrutorFiltrado::Entrega* entrega) {
    json resultado;
    ConstrutorFiltrado construtor(resultado, esquema, limite, entrega);
    bool ok = false;
    try {
        // Not strict: stop after the first complete value.
        ok = json::sax_parse(std::forward<Entrada>(entrada), &construtor, json::input_format_t::json, false);
    } catch (const std::exception& e) {
        return vobrix::falha(std::string("json: ") + e.what());
    }
    // The handler's error is checked first, because when a handler stops the parse sax_parse only
    // returns false.
    if (construtor.erro()) return std::unexpected(*construtor.erro());
    if (!ok) return vobrix::falha("json: texto inválido");
    return resultado;
}

}  // namespace

vobrix::Resultado<json> Analisar(std::string_view texto, const Esquema& esquema, std::size_t profundidadeMaxima) {
    return analisarFiltrado(texto, esquema, profundidadeMaxima, nullptr);
}

vobrix::Resultado<void> LerListaEmFluxo(std::istream& entrada, const Esquema& elemento, std::string_view registro,
                                        const std::function<vobrix::Resultado<void>(const json&)>& receber,
                                        std::size_t profundidadeMaxima) {
    // The item limit is the largest size_t, because streamed elements are not kept.
    const Esquema lista = Esquema::Lista(elemento, std::numeric_limits<std::size_t>::max());
    auto resto = analisarFiltrado(entrada, lista, profundidadeMaxima, &receber);
    if (!resto) return std::unexpected(std::move(resto).error());
    // What remains is either an emptied array or a top-level null. A top-level object is kept as
    // {} through the kind mismatch, and it fails here, as does a scalar such as 5.
    if (resto->is_null() || resto->is_array()) return {};
    return FalhaNaoEhLista(registro, *resto);
}

vobrix::Resultado<void> FalhaNaoEhLista(std::string_view registro, const json& valor) {
    return vobrix::falha(
        fmt::format("json: esperada uma lista de {}, recebido {}", registro, valor.type_name()));
}

// Unlike Membro, a member holding null counts as present.
bool TemMembro(const json& objeto, std::string_view nome) {
    if (!objeto.is_object()) return false;
    if (objeto.contains(nome)) return true;
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        if (IguaisSemCaixa(it.key(), nome)) return true;
    }
    return false;
}

// registro names the record in the message, so a missing member can be traced to the record that
// needed it.
vobrix::Resultado<void> ExigirMembro(const json& objeto, std::string_view nome, std::string_view registro) {
    if (TemMembro(objeto, nome)) return {};
    return vobrix::falha(fmt::format("json: falta o campo \"{}\" em {}", nome, registro));
}

vobrix::Resultado<void> FalhaSemMembros(std::string_view registro) {
    return vobrix::falha(fmt::format("json: objeto sem nenhum dos campos de {}", registro));
}

}  // namespace vobrix::json
