#pragma once
// The node client: the one place that talks to the network.
//
// Every request goes to the current node address (SetNodeURL / GetNodeURL) followed by its
// path, through one process-wide HTTP client that is safe to use from any thread at once and
// reuses connections between requests. Each request has 5 seconds in all (connecting,
// redirects, reading the reply); replies are treated as hostile input: at most 16 MiB of body,
// http and https only (also on redirects), at most 10 redirects, TLS certificates verified.
//
// Every call blocks its caller until the exchange ends. Nothing here is cached, retried or
// logged; failures come back as values (an Erro) and the screens decide what to show.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "bloco/bloco.h"
#include "comum/erro.h"

namespace network {

// The network's public node: the address before any SetNodeURL, and what an empty text
// normalises to.
inline constexpr std::string_view kNodeURLPadrao = "https://node.vobrix.network";

// The fee (in tovrel) used whenever the node gives no usable one.
inline constexpr std::uint64_t kTaxaPadrao = 10000;

// Largest reply body read from a node; a longer one fails the request.
inline constexpr std::size_t kTamanhoMaximoResposta = 16u * 1024u * 1024u;

// A history is read entry by entry while it arrives, so it has bounds of its own: at most a
// million entries, and the body at most 512 MiB.
inline constexpr std::size_t kMaximoEntradasHistorico = 1'000'000;
inline constexpr std::size_t kTamanhoMaximoHistorico = 512u * 1024u * 1024u;

// ---- Records of the node's replies -------------------------------------------------------

struct InfoConta {
    std::string Endereco;
    std::uint64_t Saldo = 0;       // tovrel
    double SaldoMoeda = 0;         // VBX, as the node computes it
    std::uint64_t Nonce = 0;       // the nonce the node expects on the account's next transfer
    friend bool operator==(const InfoConta&, const InfoConta&) = default;
};

struct InfoValidador {
    std::string Endereco;
    std::uint64_t Stake = 0;  // tovrel
    bool Ativo = false;
    std::uint64_t BlocosProduzidos = 0;
    friend bool operator==(const InfoValidador&, const InfoValidador&) = default;
};

struct InfoLider {
    std::uint64_t ProximaAltura = 0;
    std::string LiderAtual;
    std::vector<std::string> EscalaLideres;
    friend bool operator==(const InfoLider&, const InfoLider&) = default;
};

struct EstatisticasRede {
    std::uint64_t Altura = 0;
    std::string UltimoHash;
    std::uint64_t TotalTransacoes = 0;
    std::uint64_t TotalStake = 0;  // tovrel
    std::int64_t ValidadoresAtivos = 0;
    std::int64_t PeersConectados = 0;
    std::int64_t PoHTick = 0;
    std::string PoHHash;
    std::uint64_t TaxaMinima = 0;        // tovrel
    std::uint64_t RecompensaBloco = 0;   // tovrel
    std::uint64_t SubunidadesMoeda = 0;  // tovrel per VBX
    friend bool operator==(const EstatisticasRede&, const EstatisticasRede&) = default;
};

// One entry of an account's history as ObterHistorico keeps it: the numbers as fields, the
// four texts (already made safe to show, see TextoExibivel) in one buffer behind accessors,
// so that a long history costs one allocation per entry. A history screen iterates the
// vector it gets and reads each entry's fields and texts directly.
class EntradaHistorico {
public:
    EntradaHistorico() = default;
    explicit EntradaHistorico(const bloco::TransacaoHistorico& tx);

    std::uint64_t Valor = 0;  // tovrel
    std::uint64_t Taxa = 0;   // tovrel
    std::uint64_t Nonce = 0;
    std::uint64_t BlocoAltura = 0;
    std::int64_t Timestamp = 0;
    bool Confirmada = false;

    [[nodiscard]] std::string_view De() const { return texto(0); }
    [[nodiscard]] std::string_view Para() const { return texto(1); }
    [[nodiscard]] std::string_view Assinatura() const { return texto(2); }
    [[nodiscard]] std::string_view BlocoHash() const { return texto(3); }

    // The full record, for code that wants one.
    [[nodiscard]] bloco::TransacaoHistorico Completa() const;

    friend bool operator==(const EntradaHistorico&, const EntradaHistorico&) = default;
    friend bool operator==(const EntradaHistorico& a, const bloco::TransacaoHistorico& b) { return a.Completa() == b; }

private:
    [[nodiscard]] std::string_view texto(std::size_t i) const;

    std::string textos_;                  // De, Para, Assinatura and BlocoHash, one after another
    std::array<std::uint32_t, 4> fins_{};  // where each of them ends in textos_
};

// What ObterInfoRede hands back: the proof-of-history tick as decimal text, its hash and the
// block height.
struct InfoRede {
    std::string PoHTick;
    std::string PoHHash;
    std::uint64_t BlocoAltura = 0;
    friend bool operator==(const InfoRede&, const InfoRede&) = default;
};

// The fee query always yields a usable fee; `Erro` is set only when no reply came at all.
struct ResultadoTaxa {
    std::uint64_t Taxa = kTaxaPadrao;
    std::optional<vobrix::Erro> Erro;
};

// The foundation claim's outcome. `Texto` is the node's message when it handled the claim
// (status 200), its refusal reason on any other status, and empty when no reply came or the
// reply did not decode. On a refusal with a status other than 200, `Erro` carries that same
// reason as its text.
struct ResultadoFundacao {
    bool Sucesso = false;
    std::string Texto;
    std::optional<vobrix::Erro> Erro;
};

// ---- Node address ------------------------------------------------------------------------

// Normalises what a user typed into a node address: trimmed, without trailing "/" or a final
// "/rpc", with "http://" added for 127.0.0.1 and localhost and "https://" for anything else
// that has no scheme. An empty text gives kNodeURLPadrao. Never fails.
[[nodiscard]] std::string SanitizarURL(std::string_view texto);

// Normalises `texto` and makes it the current node address. Any thread.
void SetNodeURL(std::string_view texto);

// A copy of the current node address. Any thread.
[[nodiscard]] std::string GetNodeURL();

// Sends GET <address>/info to the (normalised) candidate address and times it up to the
// arrival of the reply's headers (the body is never waited for). Fails with the transport
// error or "status HTTP: %d". Does not touch the current node address.
[[nodiscard]] vobrix::Resultado<std::chrono::nanoseconds> TestarConexao(std::string_view endereco,
                                                                       std::stop_token parar = {});

// Cancels every request in flight and every later one (they fail at once with "requisição
// cancelada"): called when the program ends, so that nothing waits on a silent node.
void EncerrarRequisicoes();

// ---- Queries -----------------------------------------------------------------------------
// Each fails with the transport error, its status error (a status other than 200) or the
// decoding error; nothing partly decoded is ever returned. A request whose `parar` is
// triggered stops at once and fails with "requisição cancelada".
//
// Replies are decoded without building what the record does not use, so memory stays near
// the reply's size; lists inside a record hold at most 100,000 items. "/info" must name
// "poh_tick", "poh_hash" and "bloco_altura" (null counts as zero): an object without them is
// not a node's status.

using Parar = std::stop_token;

[[nodiscard]] vobrix::Resultado<InfoConta> ObterConta(std::string_view endereco, Parar parar = {});  // "erro do servidor: %d"
[[nodiscard]] ResultadoTaxa ObterTaxaRede(Parar parar = {});
[[nodiscard]] vobrix::Resultado<InfoRede> ObterInfoRede(Parar parar = {});  // "erro: %d"
// The entries in the node's order, read one by one while the reply arrives: at most
// kMaximoEntradasHistorico of them ("o histórico tem mais de 1000000 entradas") and
// kTamanhoMaximoHistorico of reply. "erro HTTP: %d".
[[nodiscard]] vobrix::Resultado<std::vector<EntradaHistorico>> ObterHistorico(std::string_view endereco,
                                                                            Parar parar = {});
// The same query for a screen that shows the history while it arrives: each entry goes to
// `receber` on the calling thread as soon as it is decoded (in the node's order, texts made
// safe to show, a null entry as the all-zero record), and none is kept here. The result is how
// the whole reply ended: the number of entries, or the error ObterHistorico would give. After
// an error, what `receber` already got belongs to a reply that failed as a whole; the caller
// decides what becomes of it. `aoEsperar`, when given, runs on the same thread whenever every
// entry that arrived so far has been handed over and the reply is waiting for more, and again
// at least every 50 ms while the wait lasts: the moment to show what came.
using ReceberEntradaHistorico = std::function<void(const bloco::TransacaoHistorico&)>;
[[nodiscard]] vobrix::Resultado<std::size_t> ObterHistoricoEmFluxo(std::string_view endereco,
                                                                  const ReceberEntradaHistorico& receber,
                                                                  Parar parar = {},
                                                                  const std::function<void()>& aoEsperar = {});
[[nodiscard]] vobrix::Resultado<EstatisticasRede> ObterEstatisticasRede(Parar parar = {});    // "status HTTP: %d"
[[nodiscard]] vobrix::Resultado<InfoLider> ObterInfoLider(Parar parar = {});                  // "status HTTP: %d"
[[nodiscard]] vobrix::Resultado<std::vector<InfoValidador>> ObterListaValidadores(Parar parar = {});  // "status HTTP: %d"

// ---- Requests that change something ------------------------------------------------------

// Posts the signed transfer to "/transacao". Success means the node accepted it (status 200).
// Errors: "erro ao serializar transação: …", "erro de conexão com o nó (<address>): …" (both
// keep their cause) and "rejeitada pelo nó: <reason>", where the reason is the node's trimmed
// reply or "HTTP <code> <phrase>" when it sent none.
[[nodiscard]] vobrix::Resultado<void> EnviarTransacaoObjeto(bloco::Transacao tx, Parar parar = {});

// Posts {"endereco": <address>} to "/fundacao/reivindicar". No retry.
[[nodiscard]] ResultadoFundacao ReivindicarFundacao(std::string_view endereco, Parar parar = {});

// ---- Decoders (exposed for tests, benchmarks and fuzzing) --------------------------------
// Each decodes a reply body exactly as its query does, under the common rules of
// comum/json_leitura.h; texts come back made safe to show, errors too.

[[nodiscard]] vobrix::Resultado<InfoConta> DecodificarInfoConta(std::string_view corpo);
[[nodiscard]] vobrix::Resultado<std::vector<EntradaHistorico>> DecodificarHistorico(std::string_view corpo);
[[nodiscard]] vobrix::Resultado<std::size_t> DecodificarHistoricoEmFluxo(std::string_view corpo,
                                                                        const ReceberEntradaHistorico& receber);
[[nodiscard]] vobrix::Resultado<std::uint64_t> DecodificarTaxa(std::string_view corpo);  // "taxa_minima"
[[nodiscard]] vobrix::Resultado<InfoRede> DecodificarInfoRede(std::string_view corpo);
[[nodiscard]] vobrix::Resultado<EstatisticasRede> DecodificarEstatisticas(std::string_view corpo);
[[nodiscard]] vobrix::Resultado<InfoLider> DecodificarInfoLider(std::string_view corpo);
[[nodiscard]] vobrix::Resultado<std::vector<InfoValidador>> DecodificarValidadores(std::string_view corpo);
// The foundation claim's reply, with the HTTP status it came with.
[[nodiscard]] ResultadoFundacao DecodificarFundacao(long status, std::string_view corpo);

}  // namespace network
