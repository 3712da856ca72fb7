#pragma once
// The rules a transfer must pass before it is signed, shared by the online send and the
// offline signer. Each screen words a refusal its own way. Keeps no state; any thread.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bloco/bloco.h"
#include "comum/valor.h"

namespace wallet {

// What the user typed, as typed.
struct EntradaTransferencia {
    std::string_view destino;
    std::string_view quantia;  // in coins; "," counts as "."; nothing is trimmed
};

// The fee a transfer usually pays, and the most one pays before the user is asked once more.
// The node names the fee and the signature covers whatever it named: without a ceiling a
// hostile node could take a balance as "fee". A hundred times the usual leaves room for a
// busy network.
inline constexpr std::uint64_t kTaxaUsual = 10'000;         // tovrel
inline constexpr std::uint64_t kTetoTaxa = 100 * kTaxaUsual;  // tovrel, 0.01 VBX

[[nodiscard]] constexpr bool TaxaAcimaDoTeto(std::uint64_t taxa, std::uint64_t teto = kTetoTaxa) {
    return taxa > teto;
}

// Why a transfer is refused, in the order the checks run.
enum class RecusaTransferencia {
    Destino,            // not 66 characters after trimming, or not a compressed secp256k1 public key
    ProprioEndereco,    // the own address, in any letter case
    Quantia,            // not a number in full, not finite, or not above zero
    SaldoInsuficiente,  // the balance does not cover amount plus fee (or that sum is 2^64 or more)
};

// A transfer that passed the checks needing no node.
struct PedidoTransferencia {
    std::string destino;  // canonical lower-case form
    vobrix::valor::Quantia quantia;
};

// The account as the node reports it just before a transfer.
struct EstadoConta {
    std::uint64_t Saldo = 0;  // tovrel
    std::uint64_t Nonce = 0;  // the nonce the node expects next
};

// The checks that need no node: the destination must be a public key the network can spend
// from (anything else would burn the coins) other than `proprioEndereco`, compared in the
// canonical form so the own address typed in capitals is caught too; the amount must be a
// number above zero. An amount past 2^64 tovrel passes here: no balance covers it, which is
// what PrepararTransferencia says.
[[nodiscard]] std::expected<PedidoTransferencia, RecusaTransferencia> VerificarTransferencia(
    std::string_view proprioEndereco, const EntradaTransferencia& entrada);

// VerificarTransferencia, then the balance against amount plus `taxa`: the Transacao to sign
// (chain 1337, kind 0, from `proprioEndereco`, with the node's nonce), not yet signed.
[[nodiscard]] std::expected<bloco::Transacao, RecusaTransferencia> PrepararTransferencia(
    std::string_view proprioEndereco, const EntradaTransferencia& entrada, const EstadoConta& conta,
    std::uint64_t taxa);

}  // namespace wallet
