#include "network/api_cliente.h"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <spanstream>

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
    // A node's status names all three; an object without them (or null) is something else.
    const vobrix::Resultado<void> r = lj::LeitorRegistro(v, "RespostaInfoRede")
        .exigido("poh_tick", tick)
        .exigido("poh_hash", info.PoHHash)
        .exigido("bloco_altura", info.BlocoAltura)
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

// ---- What each decoder reads ---------------------------------------------------------------

lj::Esquema objetoDeValores(std::initializer_list<const char*> nomes) {
    std::vector<std::pair<std::string, lj::Esquema>> membros;
    for (const char* nome : nomes) membros.emplace_back(nome, lj::Esquema::Valor());
    return lj::Esquema::Objeto(std::move(membros));
}

const lj::Esquema& esquemaConta() {
    static const auto e = objetoDeValores({"endereco", "saldo", "saldo_moeda", "nonce"});
    return e;
}
lj::Esquema esquemaValidador() { return objetoDeValores({"endereco", "stake", "ativo", "blocos_produzidos"}); }
const lj::Esquema& esquemaValidadores() {
    static const auto e = lj::Esquema::Objeto({{"validadores", lj::Esquema::Lista(esquemaValidador())}});
    return e;
}
const lj::Esquema& esquemaLider() {
    static const auto e = lj::Esquema::Objeto({{"proxima_altura", lj::Esquema::Valor()},
                                               {"lider_atual", lj::Esquema::Valor()},
                                               {"escala_lideres", lj::Esquema::Lista(lj::Esquema::Valor())}});
    return e;
}
const lj::Esquema& esquemaEstatisticas() {
    static const auto e = objetoDeValores({"altura", "ultimo_hash", "total_transacoes", "total_stake",
                                           "validadores_ativos", "peers_conectados", "poh_tick", "poh_hash",
                                           "taxa_minima", "recompensa_bloco", "subunidades_moeda"});
    return e;
}
const lj::Esquema& esquemaTaxa() {
    static const auto e = objetoDeValores({"taxa_minima"});
    return e;
}
const lj::Esquema& esquemaInfoRede() {
    static const auto e = objetoDeValores({"poh_tick", "poh_hash", "bloco_altura"});
    return e;
}
const lj::Esquema& esquemaFundacao() {
    static const auto e = objetoDeValores({"sucesso", "mensagem", "erro"});
    return e;
}
const lj::Esquema& esquemaEntradaHistorico() {
    static const auto e = objetoDeValores({"de", "para", "valor", "taxa", "nonce", "assinatura", "bloco_altura",
                                           "timestamp", "bloco_hash", "confirmada"});
    return e;
}

// Parses what `esquema` keeps of the body, then reads the record from it.
template <typename Decodificador>
auto decodificar(std::string_view corpo, const lj::Esquema& esquema, Decodificador decodificador)
    -> decltype(decodificador(json{})) {
    auto documento = lj::Analisar(corpo, esquema);
    if (!documento) return std::unexpected(erroExibivel(documento.error()));
    auto registro = decodificador(*documento);
    if (!registro) return std::unexpected(erroExibivel(registro.error()));
    return registro;
}

// The history, entry by entry as the body is read: each becomes its compact form before the
// next one is parsed.
Resultado<std::vector<EntradaHistorico>> lerHistorico(std::istream& entrada) {
    std::vector<EntradaHistorico> lista;
    auto r = lj::LerListaEmFluxo(entrada, esquemaEntradaHistorico(), "TransacaoHistorico",
                                 [&lista](const json& item) -> Resultado<void> {
                                     if (lista.size() == kMaximoEntradasHistorico) {
                                         return vobrix::falha(fmt::format("o histórico tem mais de {} entradas",
                                                                          kMaximoEntradasHistorico));
                                     }
                                     if (item.is_null()) {
                                         lista.emplace_back();
                                         return {};
                                     }
                                     auto tx = lerEntradaHistorico(item);
                                     if (!tx) return std::unexpected(std::move(tx).error());
                                     lista.emplace_back(*tx);
                                     return {};
                                 });
    if (!r) return std::unexpected(erroExibivel(r.error()));
    return lista;
}

// The common pattern of the GET queries: one request to the current node, the query's own
// error for a status other than 200 (the body then left unread), else the decoded body.
template <typename Decodificador>
auto consultar(std::string_view caminho, std::string_view formatoStatus, Parar parar, Decodificador decodificador)
    -> decltype(decodificador(std::string_view{})) {
    const std::string url = GetNodeURL() + std::string(caminho);
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::SeStatus200, .parar = std::move(parar)});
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

Resultado<std::chrono::nanoseconds> TestarConexao(std::string_view endereco, std::stop_token parar) {
    const std::string url = SanitizarURL(endereco) + "/info";
    const auto inicio = std::chrono::steady_clock::now();
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::Nunca, .parar = std::move(parar)});
    const auto fim = std::chrono::steady_clock::now();
    if (!resposta) return std::unexpected(std::move(resposta).error());
    if (resposta->status != 200) return vobrix::falha(fmt::format("status HTTP: {}", resposta->status));
    return std::chrono::duration_cast<std::chrono::nanoseconds>(fim - inicio);
}

void EncerrarRequisicoes() { http::EncerrarTodas(); }

// ---- Queries -----------------------------------------------------------------------------

Resultado<InfoConta> ObterConta(std::string_view endereco, Parar parar) {
    return consultar("/conta/" + std::string(endereco), "erro do servidor: {}", std::move(parar),
                     DecodificarInfoConta);
}

ResultadoTaxa ObterTaxaRede(Parar parar) {
    const std::string url = GetNodeURL() + "/taxa";
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::Sempre, .parar = std::move(parar)});
    if (!resposta) return ResultadoTaxa{kTaxaPadrao, std::move(resposta).error()};
    // Whatever the status: a node that explains itself in its body is still believed.
    auto taxa = DecodificarTaxa(resposta->corpo);
    if (!taxa || *taxa == 0) return ResultadoTaxa{kTaxaPadrao, std::nullopt};
    return ResultadoTaxa{*taxa, std::nullopt};
}

Resultado<InfoRede> ObterInfoRede(Parar parar) {
    return consultar("/info", "erro: {}", std::move(parar), DecodificarInfoRede);
}

Resultado<std::vector<EntradaHistorico>> ObterHistorico(std::string_view endereco, Parar parar) {
    const std::string url = GetNodeURL() + "/historico/" + std::string(endereco);
    std::optional<Resultado<std::vector<EntradaHistorico>>> historico;
    auto resposta = http::Executar({.url = url,
                                    .leitura = http::Corpo::SeStatus200,
                                    .parar = std::move(parar),
                                    .lerEmFluxo = [&historico](std::istream& corpo) { historico = lerHistorico(corpo); },
                                    .tamanhoMaximo = kTamanhoMaximoHistorico,
                                    .transferenciaLonga = true});
    if (!resposta) return std::unexpected(std::move(resposta).error());
    if (resposta->status != 200) return vobrix::falha(fmt::format("erro HTTP: {}", resposta->status));
    if (!historico) return DecodificarHistorico("");  // a 200 that carried no body at all
    return std::move(*historico);
}

Resultado<EstatisticasRede> ObterEstatisticasRede(Parar parar) {
    return consultar("/estatisticas", "status HTTP: {}", std::move(parar),
                     DecodificarEstatisticas);
}

Resultado<InfoLider> ObterInfoLider(Parar parar) {
    return consultar("/pos/lider", "status HTTP: {}", std::move(parar), DecodificarInfoLider);
}

Resultado<std::vector<InfoValidador>> ObterListaValidadores(Parar parar) {
    return consultar("/pos/validadores", "status HTTP: {}", std::move(parar),
                     DecodificarValidadores);
}

// ---- Requests that change something ------------------------------------------------------

Resultado<void> EnviarTransacaoObjeto(bloco::Transacao tx, Parar parar) {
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
                                    .aceitarCorpoParcial = true,
                                    .parar = std::move(parar)});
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

ResultadoFundacao ReivindicarFundacao(std::string_view endereco, Parar parar) {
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
                                    .leitura = http::Corpo::Sempre,
                                    .parar = std::move(parar)});
    if (!resposta) return ResultadoFundacao{false, "", std::move(resposta).error()};
    return DecodificarFundacao(resposta->status, resposta->corpo);
}

// ---- Decoders ----------------------------------------------------------------------------

Resultado<InfoConta> DecodificarInfoConta(std::string_view corpo) {
    return decodificar(corpo, esquemaConta(), lerInfoConta);
}

Resultado<std::vector<EntradaHistorico>> DecodificarHistorico(std::string_view corpo) {
    std::ispanstream entrada(std::span<const char>(corpo.data(), corpo.size()));
    return lerHistorico(entrada);
}

Resultado<std::uint64_t> DecodificarTaxa(std::string_view corpo) {
    return decodificar(corpo, esquemaTaxa(), lerTaxaMinima);
}

Resultado<InfoRede> DecodificarInfoRede(std::string_view corpo) {
    return decodificar(corpo, esquemaInfoRede(), lerInfoRede);
}

Resultado<EstatisticasRede> DecodificarEstatisticas(std::string_view corpo) {
    return decodificar(corpo, esquemaEstatisticas(), lerEstatisticas);
}

Resultado<InfoLider> DecodificarInfoLider(std::string_view corpo) {
    return decodificar(corpo, esquemaLider(), lerInfoLider);
}

Resultado<std::vector<InfoValidador>> DecodificarValidadores(std::string_view corpo) {
    return decodificar(corpo, esquemaValidadores(), lerRespostaValidadores);
}

ResultadoFundacao DecodificarFundacao(long status, std::string_view corpo) {
    auto f = decodificar(corpo, esquemaFundacao(), lerRespostaFundacao);
    if (!f) return ResultadoFundacao{false, "", std::move(f).error()};
    if (status == 200) return ResultadoFundacao{f->Sucesso, f->Mensagem, std::nullopt};
    return ResultadoFundacao{false, f->Erro, Erro(f->Erro)};
}

// ---- History entries ---------------------------------------------------------------------

EntradaHistorico::EntradaHistorico(const bloco::TransacaoHistorico& tx)
    : Valor(tx.Valor),
      Taxa(tx.Taxa),
      Nonce(tx.Nonce),
      BlocoAltura(tx.BlocoAltura),
      Timestamp(tx.Timestamp),
      Confirmada(tx.Confirmada) {
    const std::string_view partes[] = {tx.De, tx.Para, tx.Assinatura, tx.BlocoHash};
    std::size_t total = 0;
    for (auto p : partes) total += p.size();
    textos_.reserve(total);
    for (std::size_t i = 0; i < fins_.size(); ++i) {
        textos_ += partes[i];
        fins_[i] = static_cast<std::uint32_t>(textos_.size());
    }
}

std::string_view EntradaHistorico::texto(std::size_t i) const {
    const std::uint32_t inicio = i == 0 ? 0 : fins_[i - 1];
    return std::string_view(textos_).substr(inicio, fins_[i] - inicio);
}

bloco::TransacaoHistorico EntradaHistorico::Completa() const {
    return bloco::TransacaoHistorico{std::string(De()), std::string(Para()), Valor, Taxa, Nonce,
                                     std::string(Assinatura()), BlocoAltura, Timestamp, std::string(BlocoHash()),
                                     Confirmada};
}

}  // namespace network
