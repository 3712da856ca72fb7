#include "network/api_cliente.h"

#include <mutex>
#include <optional>
#include <shared_mutex>

#include <fmt/format.h>

#include "comum/json_leitura.h"
#include "comum/texto.h"
#include "comum/texto_exibicao.h"
#include "cliente_http.h"

namespace network {
namespace {

namespace lj = vobrix::json;
using lj::json;
using vobrix::Erro;
using vobrix::Resultado;

std::string_view semBarrasFinais(std::string_view s) {
    while (s.ends_with('/')) s.remove_suffix(1);
    return s;
}

// The current node address and its lock. Function-local so that no other static
// initialiser can see them unbuilt.
struct EnderecoNo {
    std::shared_mutex trava;
    std::string url{kNodeURLPadrao};
};
EnderecoNo& enderecoNo() {
    static EnderecoNo e;
    return e;
}

// The reason phrases of the registered HTTP status codes; "" for any other code.
std::string_view fraseStatus(long codigo) {
    switch (codigo) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Request Entity Too Large";
        case 414: return "Request URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Requested Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "";
    }
}

// ---- Record decoders ---------------------------------------------------------------------
// Every text a record takes from the node may reach the screen, so each is bounded and made
// safe to show as it is decoded (addresses and hashes included: a node must not make one read
// as another). So are decoding errors, which quote what the node sent.

void exibivel(std::string& texto) { texto = vobrix::TextoExibivel(texto); }

template <typename... Textos>
void exibiveis(Textos&... textos) {
    (exibivel(textos), ...);
}

Erro erroExibivel(const Erro& erro) { return Erro(vobrix::TextoExibivel(erro.mensagem())); }

// A JSON null where a record is expected decodes as the all-zero record, as a null member
// leaves its field at zero.

Resultado<InfoConta> lerInfoConta(const json& v) {
    InfoConta c;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "InfoConta", lj::Nulo::ComoZero)
        .campo("endereco", c.Endereco)
        .campo("saldo", c.Saldo)
        .campo("saldo_moeda", c.SaldoMoeda)
        .campo("nonce", c.Nonce)
        .resultado();
    if (!r) return std::unexpected(r.error());
    exibivel(c.Endereco);
    return c;
}

Resultado<InfoValidador> lerInfoValidador(const json& v) {
    InfoValidador iv;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "InfoValidador", lj::Nulo::ComoZero)
        .campo("endereco", iv.Endereco)
        .campo("stake", iv.Stake)
        .campo("ativo", iv.Ativo)
        .campo("blocos_produzidos", iv.BlocosProduzidos)
        .resultado();
    if (!r) return std::unexpected(r.error());
    exibivel(iv.Endereco);
    return iv;
}

Resultado<InfoLider> lerInfoLider(const json& v) {
    InfoLider l;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "InfoLider", lj::Nulo::ComoZero)
        .campo("proxima_altura", l.ProximaAltura)
        .campo("lider_atual", l.LiderAtual)
        .campo("escala_lideres", l.EscalaLideres)
        .resultado();
    if (!r) return std::unexpected(r.error());
    exibivel(l.LiderAtual);
    for (auto& lider : l.EscalaLideres) exibivel(lider);
    return l;
}

Resultado<EstatisticasRede> lerEstatisticas(const json& v) {
    EstatisticasRede e;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "EstatisticasRede", lj::Nulo::ComoZero)
        .campo("altura", e.Altura)
        .campo("ultimo_hash", e.UltimoHash)
        .campo("total_transacoes", e.TotalTransacoes)
        .campo("total_stake", e.TotalStake)
        .campo("validadores_ativos", e.ValidadoresAtivos)
        .campo("peers_conectados", e.PeersConectados)
        .campo("poh_tick", e.PoHTick)
        .campo("poh_hash", e.PoHHash)
        .campo("taxa_minima", e.TaxaMinima)
        .campo("recompensa_bloco", e.RecompensaBloco)
        .campo("subunidades_moeda", e.SubunidadesMoeda)
        .resultado();
    if (!r) return std::unexpected(r.error());
    exibiveis(e.UltimoHash, e.PoHHash);
    return e;
}

Resultado<std::uint64_t> lerTaxaMinima(const json& v) {
    std::uint64_t taxa = 0;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "RespostaTaxa", lj::Nulo::ComoZero)
        .campo("taxa_minima", taxa)
        .resultado();
    if (!r) return std::unexpected(r.error());
    return taxa;
}

Resultado<InfoRede> lerInfoRede(const json& v) {
    std::int64_t tick = 0;
    InfoRede info;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "RespostaInfoRede", lj::Nulo::ComoZero)
        .campo("poh_tick", tick)
        .campo("poh_hash", info.PoHHash)
        .campo("bloco_altura", info.BlocoAltura)
        .resultado();
    if (!r) return std::unexpected(r.error());
    info.PoHTick = std::to_string(tick);
    exibivel(info.PoHHash);
    return info;
}

struct RespostaFundacao {
    bool Sucesso = false;
    std::string Mensagem;
    std::string Erro;
};

Resultado<RespostaFundacao> lerRespostaFundacao(const json& v) {
    RespostaFundacao f;
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "RespostaFundacao", lj::Nulo::ComoZero)
        .campo("sucesso", f.Sucesso)
        .campo("mensagem", f.Mensagem)
        .campo("erro", f.Erro)
        .resultado();
    if (!r) return std::unexpected(r.error());
    exibiveis(f.Mensagem, f.Erro);
    return f;
}

Resultado<bloco::TransacaoHistorico> lerEntradaHistorico(const json& v) {
    auto tx = bloco::TransacaoHistoricoDeJson(v);
    if (tx) exibiveis(tx->De, tx->Para, tx->Assinatura, tx->BlocoHash);
    return tx;
}

// A JSON array of records (null counts as an empty one).
template <typename T, typename LerItem>
Resultado<std::vector<T>> lerLista(const json& v, std::string_view registro, LerItem lerItem) {
    std::vector<T> lista;
    if (v.is_null()) return lista;
    if (!v.is_array()) {
        return vobrix::falha(
            fmt::format("json: esperada uma lista de {}, recebido {}", registro, v.type_name()));
    }
    lista.reserve(v.size());
    for (const auto& item : v) {
        if (item.is_null()) {
            lista.emplace_back();
            continue;
        }
        auto decodificado = lerItem(item);
        if (!decodificado) return std::unexpected(std::move(decodificado).error());
        lista.push_back(std::move(*decodificado));
    }
    return lista;
}

Resultado<std::vector<InfoValidador>> lerRespostaValidadores(const json& v) {
    if (v.is_null()) return std::vector<InfoValidador>{};
    if (auto r = lj::ExigirObjeto(v, "RespostaValidadores"); !r) return std::unexpected(r.error());
    const json* lista = lj::Membro(v, "validadores");
    if (lista == nullptr) return std::vector<InfoValidador>{};
    return lerLista<InfoValidador>(*lista, "InfoValidador", lerInfoValidador);
}

// Reads a JSON array one element at a time: each element becomes a small DOM of its own that
// `lerItem` turns into a record before the next one is parsed, so a long history never
// exists twice over (as a whole DOM and as records). Same rules as Analisar: only the first
// JSON value counts, nesting is bounded, and null stands for an empty list.
template <typename T>
class LeitorDeLista {
public:
    using LerItem = Resultado<T> (*)(const json&);
    LeitorDeLista(std::string_view registro, LerItem lerItem) : registro_(registro), lerItem_(lerItem) {}

    // Inside an element every event goes to the element's DOM; above it, a scalar is an
    // element of its own (or, at the top, the whole reply).
    bool null() { return dentro() ? dom_->null() : escalar(json(nullptr)); }
    bool boolean(bool v) { return dentro() ? dom_->boolean(v) : escalar(json(v)); }
    bool number_integer(json::number_integer_t v) { return dentro() ? dom_->number_integer(v) : escalar(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) {
        return dentro() ? dom_->number_unsigned(v) : escalar(json(v));
    }
    bool number_float(json::number_float_t v, const std::string& s) {
        return dentro() ? dom_->number_float(v, s) : escalar(json(v));
    }
    bool string(std::string& v) { return dentro() ? dom_->string(v) : escalar(json(std::move(v))); }
    bool binary(json::binary_t& v) { return dentro() ? dom_->binary(v) : escalar(json(std::move(v))); }
    bool key(std::string& v) { return dom_->key(v); }
    bool start_object(std::size_t n) {
        if (!abrir(json::value_t::object)) return false;
        return dom_->start_object(n);
    }
    bool start_array(std::size_t n) {
        if (profundidade_ == 0) {  // the list itself
            ++profundidade_;
            return true;
        }
        if (!abrir(json::value_t::array)) return false;
        return dom_->start_array(n);
    }
    bool end_object() { return fechar([this] { return dom_->end_object(); }); }
    bool end_array() {
        if (profundidade_ == 1) {
            profundidade_ = 0;
            return true;
        }
        return fechar([this] { return dom_->end_array(); });
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        if (!erro_) erro_ = Erro(ex.what());
        return false;
    }

    Resultado<std::vector<T>> resultado(bool ok) && {
        if (erro_) return std::unexpected(std::move(*erro_));
        if (!ok) return vobrix::falha("json: texto inválido");
        return std::move(lista_);
    }

private:
    [[nodiscard]] bool dentro() const { return profundidade_ >= 2; }

    bool escalar(const json& valor) {
        if (profundidade_ == 0) {
            if (valor.is_null()) return true;  // null: no entries
            return recusarRaiz(valor.type_name());
        }
        return entregar(valor);
    }

    bool abrir(json::value_t tipo) {
        if (profundidade_ == 0) return recusarRaiz(json(tipo).type_name());
        if (++profundidade_ > lj::kProfundidadeMaxima) {
            erro_ = Erro(fmt::format("json: aninhamento acima de {} níveis", lj::kProfundidadeMaxima));
            return false;
        }
        if (profundidade_ == 2) {
            elemento_ = json();
            dom_.emplace(elemento_, false);
        }
        return true;
    }

    template <typename Fechar>
    bool fechar(Fechar fecharNoDom) {
        if (!fecharNoDom()) return false;
        if (--profundidade_ == 1) {
            dom_.reset();
            return entregar(elemento_);
        }
        return true;
    }

    bool entregar(const json& valor) {
        if (valor.is_null()) {
            lista_.emplace_back();
            return true;
        }
        auto item = lerItem_(valor);
        if (!item) {
            erro_ = std::move(item).error();
            return false;
        }
        lista_.push_back(std::move(*item));
        return true;
    }

    bool recusarRaiz(std::string_view recebido) {
        erro_ = Erro(fmt::format("json: esperada uma lista de {}, recebido {}", registro_, recebido));
        return false;
    }

    std::string_view registro_;
    LerItem lerItem_;
    std::size_t profundidade_ = 0;
    json elemento_;
    std::optional<nlohmann::detail::json_sax_dom_parser<json>> dom_;
    std::vector<T> lista_;
    std::optional<Erro> erro_;
};

Resultado<std::vector<bloco::TransacaoHistorico>> decodificarHistorico(std::string_view corpo) {
    LeitorDeLista<bloco::TransacaoHistorico> leitor("TransacaoHistorico", &lerEntradaHistorico);
    bool ok = false;
    try {
        // strict = false: stop after the first complete value and ignore the rest.
        ok = json::sax_parse(corpo.begin(), corpo.end(), &leitor, json::input_format_t::json, false);
    } catch (const std::exception& e) {
        return vobrix::falha(vobrix::TextoExibivel(std::string("json: ") + e.what()));
    }
    auto lista = std::move(leitor).resultado(ok);
    if (!lista) return std::unexpected(erroExibivel(lista.error()));
    return lista;
}

template <typename Decodificador>
auto decodificar(std::string_view corpo, Decodificador decodificador) -> decltype(decodificador(json{})) {
    auto documento = lj::Analisar(corpo);
    if (!documento) return std::unexpected(erroExibivel(documento.error()));
    auto registro = decodificador(*documento);
    if (!registro) return std::unexpected(erroExibivel(registro.error()));
    return registro;
}

// A body decoder built from a record reader: parse the whole body, then read the record.
template <auto Ler>
auto peloDom(std::string_view corpo) {
    return decodificar(corpo, Ler);
}

// The common pattern of the GET queries: one request to the current node, the query's own
// error for a status other than 200 (the body then left unread), else the decoded body.
template <typename Decodificador>
auto consultar(std::string_view caminho, std::string_view formatoStatus, Decodificador decodificador)
    -> decltype(decodificador(std::string_view{})) {
    const std::string url = GetNodeURL() + std::string(caminho);
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::SeStatus200});
    if (!resposta) return std::unexpected(std::move(resposta).error());
    if (resposta->status != 200) {
        return vobrix::falha(fmt::format(fmt::runtime(formatoStatus), resposta->status));
    }
    return decodificador(resposta->corpo);
}

}  // namespace

// ---- Node address ------------------------------------------------------------------------

std::string SanitizarURL(std::string_view texto) {
    std::string_view t = vobrix::texto::Aparar(texto);
    if (t.empty()) return std::string(kNodeURLPadrao);
    t = semBarrasFinais(t);
    if (t.ends_with("/rpc")) {
        t.remove_suffix(4);
        t = semBarrasFinais(t);
    }
    if (t.starts_with("http://") || t.starts_with("https://")) return std::string(t);
    if (t.starts_with("127.0.0.1") || t.starts_with("localhost")) return "http://" + std::string(t);
    return "https://" + std::string(t);
}

void SetNodeURL(std::string_view texto) {
    std::string url = SanitizarURL(texto);
    auto& e = enderecoNo();
    std::unique_lock trava(e.trava);
    e.url.swap(url);
}

std::string GetNodeURL() {
    auto& e = enderecoNo();
    std::shared_lock trava(e.trava);
    return e.url;
}

Resultado<std::chrono::nanoseconds> TestarConexao(std::string_view endereco) {
    const std::string url = SanitizarURL(endereco) + "/info";
    const auto inicio = std::chrono::steady_clock::now();
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::Nunca});
    const auto fim = std::chrono::steady_clock::now();
    if (!resposta) return std::unexpected(std::move(resposta).error());
    if (resposta->status != 200) return vobrix::falha(fmt::format("status HTTP: {}", resposta->status));
    return std::chrono::duration_cast<std::chrono::nanoseconds>(fim - inicio);
}

// ---- Queries -----------------------------------------------------------------------------

Resultado<InfoConta> ObterConta(std::string_view endereco) {
    return consultar("/conta/" + std::string(endereco), "erro do servidor: {}", peloDom<lerInfoConta>);
}

ResultadoTaxa ObterTaxaRede() {
    const std::string url = GetNodeURL() + "/taxa";
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::Sempre});
    if (!resposta) return ResultadoTaxa{kTaxaPadrao, std::move(resposta).error()};
    // Whatever the status: a node that explains itself in its body is still believed.
    auto taxa = decodificar(resposta->corpo, lerTaxaMinima);
    if (!taxa || *taxa == 0) return ResultadoTaxa{kTaxaPadrao, std::nullopt};
    return ResultadoTaxa{*taxa, std::nullopt};
}

Resultado<InfoRede> ObterInfoRede() {
    return consultar("/info", "erro: {}", peloDom<lerInfoRede>);
}

Resultado<std::vector<bloco::TransacaoHistorico>> ObterHistorico(std::string_view endereco) {
    return consultar("/historico/" + std::string(endereco), "erro HTTP: {}", decodificarHistorico);
}

Resultado<EstatisticasRede> ObterEstatisticasRede() {
    return consultar("/estatisticas", "status HTTP: {}", peloDom<lerEstatisticas>);
}

Resultado<InfoLider> ObterInfoLider() {
    return consultar("/pos/lider", "status HTTP: {}", peloDom<lerInfoLider>);
}

Resultado<std::vector<InfoValidador>> ObterListaValidadores() {
    return consultar("/pos/validadores", "status HTTP: {}", peloDom<lerRespostaValidadores>);
}

// ---- Requests that change something ------------------------------------------------------

Resultado<void> EnviarTransacaoObjeto(bloco::Transacao tx) {
    const std::string no = GetNodeURL();
    std::string corpo;
    try {
        corpo = bloco::ParaJson(tx).dump();
    } catch (const std::exception& e) {  // text that is not valid UTF-8
        Erro causa(e.what());
        return vobrix::falha(Erro(fmt::format("erro ao serializar transação: {}", causa.mensagem()), causa));
    }

    auto resposta = http::Executar({.url = no + "/transacao",
                                    .post = true,
                                    .corpoJson = corpo,
                                    .leitura = http::Corpo::SeNaoStatus200,
                                    .aceitarCorpoParcial = true});
    if (!resposta) {
        Erro causa = std::move(resposta).error();
        return vobrix::falha(
            Erro(fmt::format("erro de conexão com o nó ({}): {}", no, causa.mensagem()), causa));
    }
    if (resposta->status == 200) return {};

    std::string motivo(vobrix::texto::Aparar(vobrix::TextoExibivel(vobrix::texto::Aparar(resposta->corpo))));
    if (motivo.empty()) motivo = fmt::format("HTTP {} {}", resposta->status, fraseStatus(resposta->status));
    return vobrix::falha(fmt::format("rejeitada pelo nó: {}", motivo));
}

ResultadoFundacao ReivindicarFundacao(std::string_view endereco) {
    const std::string no = GetNodeURL();
    std::string corpo;
    try {
        corpo = json{{"endereco", std::string(endereco)}}.dump();
    } catch (const std::exception& e) {
        return ResultadoFundacao{false, "", Erro(std::string("erro ao serializar pedido: ") + e.what())};
    }

    auto resposta = http::Executar({.url = no + "/fundacao/reivindicar",
                                    .post = true,
                                    .corpoJson = corpo,
                                    .leitura = http::Corpo::Sempre});
    if (!resposta) return ResultadoFundacao{false, "", std::move(resposta).error()};

    auto f = decodificar(resposta->corpo, lerRespostaFundacao);
    if (!f) return ResultadoFundacao{false, "", std::move(f).error()};
    if (resposta->status == 200) return ResultadoFundacao{f->Sucesso, f->Mensagem, std::nullopt};
    return ResultadoFundacao{false, f->Erro, Erro(f->Erro)};
}

// ---- Decoders ----------------------------------------------------------------------------

Resultado<InfoConta> DecodificarInfoConta(std::string_view corpo) {
    return decodificar(corpo, lerInfoConta);
}

Resultado<std::vector<bloco::TransacaoHistorico>> DecodificarHistorico(std::string_view corpo) {
    return decodificarHistorico(corpo);
}

}  // namespace network
