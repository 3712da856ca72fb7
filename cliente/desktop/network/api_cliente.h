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

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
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
// arrival of the reply's headers. Fails with the transport error or "status HTTP: %d". Does
// not touch the current node address.
[[nodiscard]] vobrix::Resultado<std::chrono::nanoseconds> TestarConexao(std::string_view endereco);

// ---- Queries -----------------------------------------------------------------------------
// Each fails with the transport error, its status error (a status other than 200) or the
// decoding error; nothing partly decoded is ever returned.

[[nodiscard]] vobrix::Resultado<InfoConta> ObterConta(std::string_view endereco);     // "erro do servidor: %d"
[[nodiscard]] ResultadoTaxa ObterTaxaRede();
[[nodiscard]] vobrix::Resultado<InfoRede> ObterInfoRede();                            // "erro: %d"
[[nodiscard]] vobrix::Resultado<std::vector<bloco::TransacaoHistorico>> ObterHistorico(
    std::string_view endereco);                                                       // "erro HTTP: %d"
[[nodiscard]] vobrix::Resultado<EstatisticasRede> ObterEstatisticasRede();            // "status HTTP: %d"
[[nodiscard]] vobrix::Resultado<InfoLider> ObterInfoLider();                          // "status HTTP: %d"
[[nodiscard]] vobrix::Resultado<std::vector<InfoValidador>> ObterListaValidadores();  // "status HTTP: %d"

// ---- Requests that change something ------------------------------------------------------

// Posts the signed transfer to "/transacao". Success means the node accepted it (status 200).
// Errors: "erro ao serializar transação: …", "erro de conexão com o nó (<address>): …" (both
// keep their cause) and "rejeitada pelo nó: <reason>", where the reason is the node's trimmed
// reply or "HTTP <code> <phrase>" when it sent none.
[[nodiscard]] vobrix::Resultado<void> EnviarTransacaoObjeto(bloco::Transacao tx);

// Posts {"endereco": <address>} to "/fundacao/reivindicar". No retry.
[[nodiscard]] ResultadoFundacao ReivindicarFundacao(std::string_view endereco);

// ---- Decoders (exposed for tests and benchmarks) -----------------------------------------
// Decode a reply body under the common rules of comum/json_leitura.h.

[[nodiscard]] vobrix::Resultado<InfoConta> DecodificarInfoConta(std::string_view corpo);
[[nodiscard]] vobrix::Resultado<std::vector<bloco::TransacaoHistorico>> DecodificarHistorico(
    std::string_view corpo);

}  // namespace network
