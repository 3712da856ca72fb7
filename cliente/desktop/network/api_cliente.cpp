/*
 * Talks to the wallet's node over HTTP and turns its JSON replies into records. A single node
 * address, kept behind a reader-writer lock, is read afresh by each request, so a SetNodeURL takes
 * effect on the next call. Most queries go through consultar, which runs one request through the
 * HTTP client and hands the body to a Decodificar function. Each decoder parses only what its
 * record's table keeps, then reads the record from that, filtering every text and every error so
 * it is safe to show. The history is read as a stream, entry by entry, and each entry can be kept
 * as a compact EntradaHistorico that packs its four texts into one buffer.
 */
#include "network/api_cliente.h"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <spanstream>
#include <type_traits>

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

// Strips every trailing slash, so "a//" gives "a". A string made only of slashes gives an empty
// view.
std::string_view semBarrasFinais(std::string_view s) {
    while (s.ends_with('/')) s.remove_suffix(1);
    return s;
}

// The current node address and its lock. Function-local so that no other static
// initialiser can see them unbuilt.
struct EnderecoNo {
    // Taken shared by GetNodeURL's readers and alone by SetNodeURL.
    std::shared_mutex trava;
    // Starts at the default address, so a query made before any SetNodeURL still reaches a node.
    std::string url{kNodeURLPadrao};
};
EnderecoNo& enderecoNo() {
    // A function-local static is built once, even when several threads make the first call at the
    // same time.
    static EnderecoNo e;
    return e;
}

// The reason phrases of the registered HTTP status codes; "" for any other code.
std::string_view fraseStatus(long codigo) {
    // Used only for the fallback reason of a rejected transaction. A code that is not listed, such
    // as 499, gives "", so that message ends in "HTTP 499 ".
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
// Each record's members are named once, in its table: the table shapes what the parser keeps
// of a reply and reads the record from what was kept.
//
// Every text a record takes from the node may reach the screen, so each is bounded and made
// safe to show as it is decoded (addresses and hashes included: a node must not make one read
// as another). So are decoding errors, which quote what the node sent.

void exibivel(std::string& texto) { texto = vobrix::TextoExibivel(texto); }
// Filters each element of the list in place, the same way the single-text overload filters one
// text.
void exibivel(std::vector<std::string>& textos) {
    for (auto& texto : textos) exibivel(texto);
}

// Decoding errors quote the node's text, so the message goes through the same display filter as
// the record's texts before it leaves this file.
Erro erroExibivel(const Erro& erro) { return Erro(vobrix::TextoExibivel(erro.mensagem())); }

// Lets campo choose at compile time between the filtering reader and the plain one: only a string,
// or a list of strings, needs the display filter.
template <typename T>
constexpr bool kEhTexto = std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::string>>;

// Member `nome` read into field `Campo`; a text, or each text of a list, comes out safe to show.
template <auto Campo>
lj::CampoTabela<lj::RegistroDo<Campo>> campo(std::string nome,
                                             lj::Presenca presenca = lj::Presenca::Opcional) {
    // A text field gets its own reader. It reads the member as usual, then filters the field only
    // when that read succeeded.
    if constexpr (kEhTexto<lj::TipoDo<Campo>>) {
        return {std::move(nome), lj::EsquemaDe<lj::TipoDo<Campo>>(),
                [](const json& objeto, std::string_view n, lj::RegistroDo<Campo>& destino) {
                    auto r = lj::Ler(objeto, n, destino.*Campo);
                    if (r) exibivel(destino.*Campo);
                    return r;
                },
                presenca};
    } else {
        // Numbers and flags cannot be made to read as another text, so the library's plain reader
        // is used.
        return lj::CampoLido<Campo>(std::move(nome), presenca);
    }
}

// A JSON null where a record is expected decodes as the all-zero record, as a null member
// leaves its field at zero. An object with none of a record's members is not that record (it
// is some other reply) and fails, except for the two replies whose {} is a real answer: no
// validators, and a refused claim that gives no reason.
//
// The tables are made once and never destroyed: a request still being read on another thread
// when the program ends (a long history) may use its table after main has returned.

const lj::TabelaRegistro<InfoConta>& tabelaConta() {
    using R = InfoConta;
    // With Nulo::ComoZero, a null reply gives an InfoConta with an empty address and zero balances
    // and nonce.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "InfoConta", lj::Nulo::ComoZero,
        {campo<&R::Endereco>("endereco"),
         campo<&R::Saldo>("saldo"),
         campo<&R::SaldoMoeda>("saldo_moeda"),
         campo<&R::Nonce>("nonce")});
    return t;
}

const lj::TabelaRegistro<InfoValidador>& tabelaValidador() {
    using R = InfoValidador;
    // Also serves as the element table of tabelaValidadores, so a change here changes how each
    // listed validator is read.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "InfoValidador", lj::Nulo::ComoZero,
        {campo<&R::Endereco>("endereco"),
         campo<&R::Stake>("stake"),
         campo<&R::Ativo>("ativo"),
         campo<&R::BlocosProduzidos>("blocos_produzidos")});
    return t;
}

// Wrapper for the reply's single list. Only Validadores leaves this file, moved out by
// DecodificarValidadores.
struct RespostaValidadores {
    std::vector<InfoValidador> Validadores;
};

const lj::TabelaRegistro<RespostaValidadores>& tabelaValidadores() {
    using R = RespostaValidadores;
    // SemMembros::ComoZero lets a bare {} stand for no validators, giving an empty list instead of
    // an error. Each element is read with tabelaValidador's rules.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "RespostaValidadores", lj::Nulo::ComoZero,
        {lj::ListaDeRegistros<&R::Validadores>("validadores", tabelaValidador())}, lj::SemMembros::ComoZero);
    return t;
}

const lj::TabelaRegistro<InfoLider>& tabelaLider() {
    using R = InfoLider;
    // All three members are optional, so a null reply gives a record of zeros and empty texts.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "InfoLider", lj::Nulo::ComoZero,
        {campo<&R::ProximaAltura>("proxima_altura"),
         campo<&R::LiderAtual>("lider_atual"),
         campo<&R::EscalaLideres>("escala_lideres")});
    return t;
}

const lj::TabelaRegistro<EstatisticasRede>& tabelaEstatisticas() {
    using R = EstatisticasRede;
    // Every member is optional, so a node that omits, say, poh_hash still yields statistics with
    // that field left empty.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "EstatisticasRede", lj::Nulo::ComoZero,
        {campo<&R::Altura>("altura"),
         campo<&R::UltimoHash>("ultimo_hash"),
         campo<&R::TotalTransacoes>("total_transacoes"),
         campo<&R::TotalStake>("total_stake"),
         campo<&R::ValidadoresAtivos>("validadores_ativos"),
         campo<&R::PeersConectados>("peers_conectados"),
         campo<&R::PoHTick>("poh_tick"),
         campo<&R::PoHHash>("poh_hash"),
         campo<&R::TaxaMinima>("taxa_minima"),
         campo<&R::RecompensaBloco>("recompensa_bloco"),
         campo<&R::SubunidadesMoeda>("subunidades_moeda")});
    return t;
}

// Holds the fee only while the body is decoded; DecodificarTaxa returns just the number.
struct RespostaTaxa {
    std::uint64_t TaxaMinima = 0;
};

const lj::TabelaRegistro<RespostaTaxa>& tabelaTaxa() {
    using R = RespostaTaxa;
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "RespostaTaxa", lj::Nulo::ComoZero,
        {campo<&R::TaxaMinima>("taxa_minima")});
    return t;
}

// A node's status names all three members; an object without them (or null) is something else.
const lj::TabelaRegistro<InfoRede>& tabelaInfoRede() {
    // Built by a lambda that is called at once, because the tick member needs its own reader next
    // to two ordinary fields.
    static const auto& t = *new const lj::TabelaRegistro<InfoRede>([] {
        constexpr auto exigido = lj::Presenca::Exigida;
        // The tick is a signed number in the reply and decimal text in the record.
        lj::CampoTabela<InfoRede> tick{"poh_tick", lj::Esquema::Valor(),
                                       [](const json& objeto, std::string_view n, InfoRede& destino) {
                                           // A tick of -5 in the reply becomes the text "-5";
                                           // to_string gives only a sign and digits.
                                           std::int64_t valor = 0;
                                           auto r = lj::Ler(objeto, n, valor);
                                           if (r) destino.PoHTick = std::to_string(valor);
                                           return r;
                                       },
                                       exigido};
        // Nulo::Recusar plus three required members: a null body, or an object lacking any one of
        // them, fails instead of giving a zero record.
        return lj::TabelaRegistro<InfoRede>("RespostaInfoRede", lj::Nulo::Recusar,
                                            {std::move(tick), campo<&InfoRede::PoHHash>("poh_hash", exigido),
                                             campo<&InfoRede::BlocoAltura>("bloco_altura", exigido)});
    }());
    return t;
}

// The claim reply. Sucesso and Mensagem are used on status 200, and Erro on any other status.
struct RespostaFundacao {
    bool Sucesso = false;
    std::string Mensagem;
    std::string Erro;
};

const lj::TabelaRegistro<RespostaFundacao>& tabelaFundacao() {
    using R = RespostaFundacao;
    // With SemMembros::ComoZero, {} decodes as Sucesso false with empty texts. On a status other
    // than 200, that becomes a refusal with an empty reason.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "RespostaFundacao", lj::Nulo::ComoZero,
        {campo<&R::Sucesso>("sucesso"),
         campo<&R::Mensagem>("mensagem"),
         campo<&R::Erro>("erro")},
        lj::SemMembros::ComoZero);
    return t;
}

// The entry the ledger's own reader (bloco::TransacaoHistoricoDeJson) reads from a whole
// document, read here from what the streaming parser kept of it: the two must agree member for
// member.
const lj::TabelaRegistro<bloco::TransacaoHistorico>& tabelaEntradaHistorico() {
    using R = bloco::TransacaoHistorico;
    // Nulo::Recusar would reject a null entry, so lerHistorico turns nulls into empty records
    // before this table is used.
    static const auto& t = *new const lj::TabelaRegistro<R>(
        "TransacaoHistorico", lj::Nulo::Recusar,
        {campo<&R::De>("de"),
         campo<&R::Para>("para"),
         campo<&R::Valor>("valor"),
         campo<&R::Taxa>("taxa"),
         campo<&R::Nonce>("nonce"),
         campo<&R::Assinatura>("assinatura"),
         campo<&R::BlocoAltura>("bloco_altura"),
         campo<&R::Timestamp>("timestamp"),
         campo<&R::BlocoHash>("bloco_hash"),
         campo<&R::Confirmada>("confirmada")});
    return t;
}

// Parses what the record's table keeps of the body, then reads the record from it.
template <typename Registro>
Resultado<Registro> decodificar(std::string_view corpo, const lj::TabelaRegistro<Registro>& tabela) {
    auto documento = lj::Analisar(corpo, tabela.esquema());
    // The parse error and the read error can both quote the body, so each is filtered before it is
    // returned.
    if (!documento) return std::unexpected(erroExibivel(documento.error()));
    auto registro = tabela.ler(*documento);
    if (!registro) return std::unexpected(erroExibivel(registro.error()));
    return registro;
}

// The history, entry by entry as the body is read: each goes to `receber` before the next one
// is parsed. Gives the number of entries.
Resultado<std::size_t> lerHistorico(std::istream& entrada, const ReceberEntradaHistorico& receber) {
    // Counts every entry, nulls included, and bounds the count. With a limit of N, entry N+1 fails
    // the whole read before it reaches receber, although the first N entries were already
    // delivered.
    std::size_t contadas = 0;
    const auto& tabela = tabelaEntradaHistorico();
    auto r = lj::LerListaEmFluxo(entrada, tabela.esquema(), tabela.registro(),
                                 [&](const json& item) -> Resultado<void> {
                                     if (contadas == kMaximoEntradasHistorico) {
                                         return vobrix::falha(fmt::format("o histórico tem mais de {} entradas",
                                                                          kMaximoEntradasHistorico));
                                     }
                                     ++contadas;
                                     // A null entry is delivered as an all-default record instead
                                     // of being rejected, because the table itself refuses nulls.
                                     if (item.is_null()) {
                                         receber(bloco::TransacaoHistorico{});
                                         return {};
                                     }
                                     auto tx = tabela.ler(item);
                                     // Returned as it is; the error that r carries is filtered
                                     // before it leaves lerHistorico.
                                     if (!tx) return std::unexpected(std::move(tx).error());
                                     receber(*tx);
                                     return {};
                                 });
    if (!r) return std::unexpected(erroExibivel(r.error()));
    return contadas;
}

// Each entry in its compact form, kept.
Resultado<std::vector<EntradaHistorico>> lerHistorico(std::istream& entrada) {
    // Keeps compact copies: each EntradaHistorico packs the entry's texts into a single buffer.
    std::vector<EntradaHistorico> lista;
    auto r = lerHistorico(entrada, [&lista](const bloco::TransacaoHistorico& tx) { lista.emplace_back(tx); });
    if (!r) return std::unexpected(std::move(r).error());
    return lista;
}

// The common pattern of the GET queries: one request to the current node, the query's own
// error for a status other than 200 (the body then left unread), else the decoded body.
template <typename Decodificador>
auto consultar(std::string_view caminho, std::string_view formatoStatus, Parar parar, Decodificador decodificador)
    -> decltype(decodificador(std::string_view{})) {
    // The address is read once per call, so a SetNodeURL from another thread affects only later
    // queries.
    const std::string url = GetNodeURL() + std::string(caminho);
    // SeStatus200 means only the body of a 200 is read and decoded.
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::SeStatus200, .parar = std::move(parar)});
    if (!resposta) return std::unexpected(std::move(resposta).error());
    if (resposta->status != 200) {
        // formatoStatus is a runtime format with one {}: "status HTTP: {}" with status 404 gives
        // "status HTTP: 404".
        return vobrix::falha(fmt::format(fmt::runtime(formatoStatus), resposta->status));
    }
    // The return type is taken from the decoder, so the decoder's success or its filtered error
    // passes straight through.
    return decodificador(resposta->corpo);
}

}  // namespace

// ---- Node address ------------------------------------------------------------------------

std::string SanitizarURL(std::string_view texto) {
    std::string_view t = vobrix::texto::Aparar(texto);
    // An empty or blank entry falls back to the default node instead of giving an unusable
    // address.
    if (t.empty()) return std::string(kNodeURLPadrao);
    t = semBarrasFinais(t);
    if (t.ends_with("/rpc")) {
        t.remove_suffix(4);
        // Slashes before /rpc are removed too, so "host//rpc" gives "host".
        t = semBarrasFinais(t);
    }
    // An address that already has a scheme is kept as given.
    if (t.starts_with("http://") || t.starts_with("https://")) return std::string(t);
    // Local addresses get plain http; any other bare host gets https.
    if (t.starts_with("127.0.0.1") || t.starts_with("localhost")) return "http://" + std::string(t);
    return "https://" + std::string(t);
}

void SetNodeURL(std::string_view texto) {
    // Sanitised before the lock is taken, so readers wait only for the swap.
    std::string url = SanitizarURL(texto);
    auto& e = enderecoNo();
    std::unique_lock trava(e.trava);
    // After the swap, url holds the old address. Locals are destroyed in reverse order, so that
    // string is freed only after trava is released.
    e.url.swap(url);
}

std::string GetNodeURL() {
    auto& e = enderecoNo();
    std::shared_lock trava(e.trava);
    // Returns a copy, so the caller keeps a stable address even if it is replaced right
    // afterwards.
    return e.url;
}

Resultado<std::chrono::nanoseconds> TestarConexao(std::string_view endereco, std::stop_token parar) {
    // Tests the address it is given, not the current node, and leaves the current node unchanged.
    const std::string url = SanitizarURL(endereco) + "/info";
    const auto inicio = std::chrono::steady_clock::now();
    // Corpo::Nunca reads no body, so no body is part of the timing; the time spans the whole
    // Executar call.
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::Nunca, .parar = std::move(parar)});
    const auto fim = std::chrono::steady_clock::now();
    if (!resposta) return std::unexpected(std::move(resposta).error());
    // A node that answers with anything other than 200 still counts as a failed test.
    if (resposta->status != 200) return vobrix::falha(fmt::format("status HTTP: {}", resposta->status));
    return std::chrono::duration_cast<std::chrono::nanoseconds>(fim - inicio);
}

void EncerrarRequisicoes() { http::EncerrarTodas(); }

// ---- Queries -----------------------------------------------------------------------------

Resultado<InfoConta> ObterConta(std::string_view endereco, Parar parar) {
    // The address is appended as given; a 404 becomes "erro do servidor: 404".
    return consultar("/conta/" + std::string(endereco), "erro do servidor: {}", std::move(parar),
                     DecodificarInfoConta);
}

ResultadoTaxa ObterTaxaRede(Parar parar) {
    const std::string url = GetNodeURL() + "/taxa";
    // Corpo::Sempre reads the body whatever the status is.
    auto resposta = http::Executar({.url = url, .leitura = http::Corpo::Sempre, .parar = std::move(parar)});
    // On a failed request the default fee is still returned, together with the error, so the
    // caller always has a fee to use.
    if (!resposta) return ResultadoTaxa{kTaxaPadrao, std::move(resposta).error()};
    // Whatever the status: a node that explains itself in its body is still believed.
    auto taxa = DecodificarTaxa(resposta->corpo);
    // A body that does not decode, or a fee of 0, gives the default fee with no error.
    if (!taxa || *taxa == 0) return ResultadoTaxa{kTaxaPadrao, std::nullopt};
    return ResultadoTaxa{*taxa, std::nullopt};
}

Resultado<InfoRede> ObterInfoRede(Parar parar) {
    return consultar("/info", "erro: {}", std::move(parar), DecodificarInfoRede);
}

Resultado<std::size_t> ObterHistoricoEmFluxo(std::string_view endereco, const ReceberEntradaHistorico& receber,
                                             Parar parar, const std::function<void()>& aoEsperar) {
    const std::string url = GetNodeURL() + "/historico/" + std::string(endereco);
    // Set only if the client calls lerEmFluxo; a 200 without a body leaves it empty.
    std::optional<Resultado<std::size_t>> lido;
    // The body is capped at kTamanhoMaximoHistorico and marked as a long transfer. Entries reach
    // receber while the body is still being read.
    auto resposta = http::Executar({.url = url,
                                    .leitura = http::Corpo::SeStatus200,
                                    .parar = std::move(parar),
                                    .lerEmFluxo = [&](std::istream& corpo) { lido = lerHistorico(corpo, receber); },
                                    .aoEsperarCorpo = aoEsperar,
                                    .tamanhoMaximo = kTamanhoMaximoHistorico,
                                    .transferenciaLonga = true});
    if (!resposta) return std::unexpected(std::move(resposta).error());
    if (resposta->status != 200) return vobrix::falha(fmt::format("erro HTTP: {}", resposta->status));
    // An absent body is decoded as the empty text, so it gets the same verdict the stream reader
    // gives an empty input.
    if (!lido) return DecodificarHistoricoEmFluxo("", receber);  // a 200 that carried no body at all
    return std::move(*lido);
}

Resultado<std::vector<EntradaHistorico>> ObterHistorico(std::string_view endereco, Parar parar) {
    std::vector<EntradaHistorico> lista;
    // Collects every entry the stream delivers; on failure the partial list is thrown away and
    // only the error is returned.
    auto r = ObterHistoricoEmFluxo(
        endereco, [&lista](const bloco::TransacaoHistorico& tx) { lista.emplace_back(tx); }, std::move(parar));
    if (!r) return std::unexpected(std::move(r).error());
    return lista;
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
    // Read once, so the request and any connection error name the same node.
    const std::string no = GetNodeURL();
    std::string corpo;
    try {
        // dump throws on text that is not valid UTF-8. The exception's text is kept as the cause
        // of the error returned.
        corpo = bloco::ParaJson(tx).dump();
    } catch (const std::exception& e) {  // text that is not valid UTF-8
        Erro causa(e.what());
        return vobrix::falha(Erro(fmt::format("erro ao serializar transação: {}", causa.mensagem()), causa));
    }

    // Only the body of a non-200 reply is read, and a partial body is accepted, because it only
    // supplies the rejection reason.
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
    // Any 200 is a success; its body is not read.
    if (resposta->status == 200) return {};

    // Trimmed before and after the display filter, so neither the node's padding nor anything the
    // filter leaves at the edges counts as a reason.
    std::string motivo(vobrix::texto::Aparar(vobrix::TextoExibivel(vobrix::texto::Aparar(resposta->corpo))));
    // An empty reason falls back to the status: a 503 with no body gives "rejeitada pelo nó: HTTP
    // 503 Service Unavailable".
    if (motivo.empty()) motivo = fmt::format("HTTP {} {}", resposta->status, fraseStatus(resposta->status));
    return vobrix::falha(fmt::format("rejeitada pelo nó: {}", motivo));
}

ResultadoFundacao ReivindicarFundacao(std::string_view endereco, Parar parar) {
    const std::string no = GetNodeURL();
    std::string corpo;
    try {
        // The library escapes the address inside the JSON; dump throws when the address is not
        // valid UTF-8.
        corpo = json{{"endereco", std::string(endereco)}}.dump();
    } catch (const std::exception& e) {
        return ResultadoFundacao{false, "", Erro(std::string("erro ao serializar pedido: ") + e.what())};
    }

    auto resposta = http::Executar({.url = no + "/fundacao/reivindicar",
                                    .post = true,
                                    .corpoJson = corpo,
                                    .leitura = http::Corpo::Sempre,
                                    .parar = std::move(parar)});
    // On a connection failure the result has no success, no message, and the client's error.
    if (!resposta) return ResultadoFundacao{false, "", std::move(resposta).error()};
    // Status and body both go to DecodificarFundacao, which decides the outcome by the status.
    return DecodificarFundacao(resposta->status, resposta->corpo);
}

// ---- Decoders ----------------------------------------------------------------------------

Resultado<InfoConta> DecodificarInfoConta(std::string_view corpo) {
    return decodificar(corpo, tabelaConta());
}

Resultado<std::vector<EntradaHistorico>> DecodificarHistorico(std::string_view corpo) {
    // A view over the given text, so the decoders that take a whole body share the streaming
    // reader and its entry limit.
    std::ispanstream entrada(std::span<const char>(corpo.data(), corpo.size()));
    return lerHistorico(entrada);
}

Resultado<std::size_t> DecodificarHistoricoEmFluxo(std::string_view corpo, const ReceberEntradaHistorico& receber) {
    std::ispanstream entrada(std::span<const char>(corpo.data(), corpo.size()));
    return lerHistorico(entrada, receber);
}

Resultado<std::uint64_t> DecodificarTaxa(std::string_view corpo) {
    // Only the fee leaves. A missing taxa_minima decodes as 0, which ObterTaxaRede replaces with
    // the default.
    auto r = decodificar(corpo, tabelaTaxa());
    if (!r) return std::unexpected(std::move(r).error());
    return r->TaxaMinima;
}

Resultado<InfoRede> DecodificarInfoRede(std::string_view corpo) {
    return decodificar(corpo, tabelaInfoRede());
}

Resultado<EstatisticasRede> DecodificarEstatisticas(std::string_view corpo) {
    return decodificar(corpo, tabelaEstatisticas());
}

Resultado<InfoLider> DecodificarInfoLider(std::string_view corpo) {
    return decodificar(corpo, tabelaLider());
}

Resultado<std::vector<InfoValidador>> DecodificarValidadores(std::string_view corpo) {
    auto r = decodificar(corpo, tabelaValidadores());
    if (!r) return std::unexpected(std::move(r).error());
    // Moves the list out of the wrapper; {} gives an empty list.
    return std::move(r->Validadores);
}

ResultadoFundacao DecodificarFundacao(long status, std::string_view corpo) {
    // A body that does not decode fails the claim whatever the status, even when it is 200.
    auto f = decodificar(corpo, tabelaFundacao());
    if (!f) return ResultadoFundacao{false, "", std::move(f).error()};
    // On 200 the node's own sucesso decides, so a 200 with sucesso false is a refusal without an
    // error.
    if (status == 200) return ResultadoFundacao{f->Sucesso, f->Mensagem, std::nullopt};
    // Any other status is a refusal whose message and error are both the node's erro text; for {}
    // that text is empty.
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
    // This order fixes the index of each text: 0 is De, 1 is Para, 2 is Assinatura and 3 is
    // BlocoHash.
    const std::string_view partes[] = {tx.De, tx.Para, tx.Assinatura, tx.BlocoHash};
    std::size_t total = 0;
    for (auto p : partes) total += p.size();
    // Reserving the exact total makes the packed buffer a single allocation.
    textos_.reserve(total);
    // fins_[i] holds where text i ends. De "ab", Para "cde", Assinatura "" and BlocoHash "f" give
    // "abcdef" with ends 2, 5, 5 and 6.
    for (std::size_t i = 0; i < fins_.size(); ++i) {
        textos_ += partes[i];
        fins_[i] = static_cast<std::uint32_t>(textos_.size());
    }
}

std::string_view EntradaHistorico::texto(std::size_t i) const {
    // Text i runs from the previous end to its own. With ends 2, 5, 5 and 6, i = 1 gives "cde" and
    // i = 2 gives the empty text at offset 5.
    const std::uint32_t inicio = i == 0 ? 0 : fins_[i - 1];
    return std::string_view(textos_).substr(inicio, fins_[i] - inicio);
}

bloco::TransacaoHistorico EntradaHistorico::Completa() const {
    // Copies the texts out into a full record; the arguments follow the order of
    // TransacaoHistorico's members.
    return bloco::TransacaoHistorico{std::string(De()), std::string(Para()), Valor, Taxa, Nonce,
                                     std::string(Assinatura()), BlocoAltura, Timestamp, std::string(BlocoHash()),
                                     Confirmada};
}

}  // namespace network
