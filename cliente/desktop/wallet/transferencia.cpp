/*
 * Turns what the user typed into a transfer ready to sign. VerificarTransferencia runs the checks
 * that need no node, and PrepararTransferencia runs those first, then checks the balance and fills
 * in the unsigned Transacao from the node's account state.
 */
#include "wallet/transferencia.h"

#include <utility>

#include "comum/texto.h"
#include "wallet/chaves.h"

namespace wallet {

std::expected<PedidoTransferencia, RecusaTransferencia> VerificarTransferencia(std::string_view proprioEndereco,
                                                                               const EntradaTransferencia& entrada) {
    auto destino = ValidarEnderecoDestino(vobrix::texto::Aparar(entrada.destino));
    if (!destino) return std::unexpected(RecusaTransferencia::Destino);
    if (*destino == proprioEndereco) return std::unexpected(RecusaTransferencia::ProprioEndereco);
    const auto quantia = vobrix::valor::LerQuantia(entrada.quantia);
    if (!quantia) return std::unexpected(RecusaTransferencia::Quantia);
    return PedidoTransferencia{std::move(*destino), *quantia};
}

std::expected<bloco::Transacao, RecusaTransferencia> PrepararTransferencia(std::string_view proprioEndereco,
                                                                          const EntradaTransferencia& entrada,
                                                                          const EstadoConta& conta,
                                                                          std::uint64_t taxa) {
    auto pedido = VerificarTransferencia(proprioEndereco, entrada);
    if (!pedido) return std::unexpected(pedido.error());
    // Necessario fails when amount plus fee does not fit in 64 bits, and that case is refused like
    // a short balance. For example, 1 VBX (100,000,000 tovrel) with a fee of 10,000 needs a
    // balance of 100,010,000.
    const auto necessario = vobrix::valor::Necessario(pedido->quantia, taxa);
    if (!necessario || conta.Saldo < *necessario) return std::unexpected(RecusaTransferencia::SaldoInsuficiente);

    bloco::Transacao tx;
    tx.ChainID = bloco::kChainIDPadrao;
    tx.Tipo = 0;
    tx.De = std::string(proprioEndereco);
    tx.Para = std::move(pedido->destino);
    tx.Valor = pedido->quantia.tovrel;
    tx.Taxa = taxa;
    // The node's next expected nonce goes into the payload the signature covers.
    tx.Nonce = conta.Nonce;
    return tx;
}

}  // namespace wallet
