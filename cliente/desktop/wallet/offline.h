#pragma once
// Transfers signed with no contact with the node, and the export that carries them: the JSON
// text the offline signer shows, copies, saves as a ".signedtx" file and shows as a QR code.
//
// The signed text has five fields, "de:para:valor:taxa:nonce" (not a Transacao's signing
// text), and the export is an object of eight members in ascending key order:
// assinatura, de, gerado_em, nonce, para, taxa, tx_hash, valor. UI thread or any other: these
// functions keep no state.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "comum/erro.h"
#include "wallet/chaves.h"

namespace wallet {

// The fee used when the fee entry holds no positive whole number.
inline constexpr std::uint64_t kTaxaOfflinePadrao = 10000;

// What the user typed, as typed.
struct EntradaOffline {
    std::string_view destino;
    std::string_view quantia;  // in coins; "," counts as "."; nothing is trimmed
    std::string_view taxa;     // in tovrel
    std::string_view nonce;
};

// Why a transfer was not signed, in the order the checks run.
enum class RecusaOffline {
    DestinoInvalido,  // not 66 characters after trimming, or not a compressed secp256k1 key
    ProprioEndereco,  // the own address, in any letter case
    QuantiaInvalida,  // not a number in full, not finite, not above zero, or 2^64 tovrel or more
    NonceInvalido,    // not a whole number of digits only (after trimming)
};

struct TransacaoOffline {
    std::string assinatura;  // 128 lower-case hex characters, over TextoAssinaturaOffline
    std::string de;          // the own address
    std::int64_t geradoEm = 0;
    std::uint64_t nonce = 0;
    std::string para;  // the destination in its canonical lower-case form
    std::uint64_t taxa = 0;
    std::string txHash;  // SHA-256 of TextoAssinaturaOffline, 64 lower-case hex characters
    std::uint64_t valor = 0;
};

// "de:para:valor:taxa:nonce", numbers in plain decimal.
[[nodiscard]] std::string TextoAssinaturaOffline(std::string_view de, std::string_view para, std::uint64_t valor,
                                                 std::uint64_t taxa, std::uint64_t nonce);

// A transfer that passed the checks, not yet signed.
struct PedidoOffline {
    std::string para;  // the destination in its canonical lower-case form
    std::uint64_t valor = 0;
    std::uint64_t taxa = 0;  // kTaxaOfflinePadrao when the entry held no positive whole number
    std::uint64_t nonce = 0;
};

// The checks of AssinarTransacaoOffline alone, for a screen that asks the user something
// between checking and signing.
[[nodiscard]] std::expected<PedidoOffline, RecusaOffline> VerificarTransacaoOffline(std::string_view proprioEndereco,
                                                                                   const EntradaOffline& entrada);

// Signs a checked transfer with `chave`, whose address is `proprioEndereco`, stamped `agora`.
[[nodiscard]] TransacaoOffline AssinarPedidoOffline(const ChavePrivada& chave, std::string_view proprioEndereco,
                                                    const PedidoOffline& pedido, std::int64_t agora);

// Checks `entrada` and signs it with `chave`, whose address is `proprioEndereco`, stamped
// `agora` (seconds since 1970 UTC). The destination must be a public key: coins sent to
// anything else could never be spent.
[[nodiscard]] std::expected<TransacaoOffline, RecusaOffline> AssinarTransacaoOffline(
    const ChavePrivada& chave, std::string_view proprioEndereco, const EntradaOffline& entrada, std::int64_t agora);

// The export text: "{", one member per line indented by two spaces, "}", no final line break;
// "<", ">" and "&" escaped as \u003c, \u003e, \u0026. Fails only on text that is not UTF-8.
[[nodiscard]] vobrix::Resultado<std::string> SerializarTransacaoOffline(const TransacaoOffline& tx);

// "tx_assinada_" + the first 8 characters of the own address + "_" + `agora` + ".signedtx".
[[nodiscard]] std::string NomeArquivoTransacaoOffline(std::string_view proprioEndereco, std::int64_t agora);

// Writes `texto` byte for byte as NomeArquivoTransacaoOffline in the wallet directory, mode
// 0644, atomically (a crash leaves no half-written file), replacing a file of that name.
// Returns the file's path; the error carries the system's reason.
[[nodiscard]] vobrix::Resultado<std::string> SalvarTransacaoOffline(std::string_view proprioEndereco,
                                                                    std::string_view texto, std::int64_t agora);

}  // namespace wallet
