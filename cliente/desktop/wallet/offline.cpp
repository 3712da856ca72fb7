/*
 * Checks what the user typed for an offline transfer, signs it, and turns the result into export
 * text and a file. VerificarTransacaoOffline leaves the destination and amount checks to
 * VerificarTransferencia, then reads the fee and nonce to produce a PedidoOffline.
 * AssinarPedidoOffline builds the colon-joined text from that request, then signs and hashes it.
 * AssinarTransacaoOffline simply chains the two. SerializarTransacaoOffline and
 * SalvarTransacaoOffline take the finished TransacaoOffline, and nothing is kept between calls.
 */
#include "wallet/offline.h"

#include <nlohmann/json.hpp>

#include "comum/json_escrita.h"
#include "comum/texto.h"
#include "comum/valor.h"
#include "wallet/arquivos.h"
#include "wallet/cripto.h"
#include "wallet/storage.h"
#include "wallet/transferencia.h"

namespace wallet {

std::string TextoAssinaturaOffline(std::string_view de, std::string_view para, std::uint64_t valor,
                                   std::uint64_t taxa, std::uint64_t nonce) {
    std::string texto;
    // The extra 64 covers the four separators plus three numbers of at most 20 decimal digits each
    // (4 + 60).
    texto.reserve(de.size() + para.size() + 64);
    texto.append(de).append(":").append(para);
    // For example, valor 150, taxa 10000 and nonce 3 append ":150:10000:3" after "de:para".
    for (const std::uint64_t n : {valor, taxa, nonce}) texto.append(":").append(std::to_string(n));
    return texto;
}

std::expected<PedidoOffline, RecusaOffline> VerificarTransacaoOffline(std::string_view proprioEndereco,
                                                                     const EntradaOffline& entrada) {
    auto pedido = VerificarTransferencia(proprioEndereco, {.destino = entrada.destino, .quantia = entrada.quantia});
    if (!pedido) {
        // Each transfer refusal is mapped to its offline counterpart; both amount refusals become
        // QuantiaInvalida.
        switch (pedido.error()) {
            case RecusaTransferencia::Destino: return std::unexpected(RecusaOffline::DestinoInvalido);
            case RecusaTransferencia::ProprioEndereco: return std::unexpected(RecusaOffline::ProprioEndereco);
            case RecusaTransferencia::Quantia:
            case RecusaTransferencia::SaldoInsuficiente:  // needs a balance; not checked here
                return std::unexpected(RecusaOffline::QuantiaInvalida);
        }
    }
    // An amount beyond 64 bits of tovrel has no faithful value to sign, and no node is asked
    // here to say that no balance covers it.
    if (pedido->quantia.excede) return std::unexpected(RecusaOffline::QuantiaInvalida);

    // A bad fee never refuses the transfer: "", "abc" and "0" all fail or read as 0, and then
    // become kTaxaOfflinePadrao (10000).
    std::uint64_t taxa = vobrix::texto::LerDecimalU64(vobrix::texto::Aparar(entrada.taxa)).value_or(0);
    if (taxa == 0) taxa = kTaxaOfflinePadrao;

    const auto nonce = vobrix::texto::LerDecimalU64(vobrix::texto::Aparar(entrada.nonce));
    // Unlike the fee, a nonce that does not read as a number refuses the transfer; a nonce of 0 is
    // accepted.
    if (!nonce) return std::unexpected(RecusaOffline::NonceInvalido);
    // The destination is moved out of the checked transfer in its canonical form, and
    // quantia.tovrel fits 64 bits because of the excede check above.
    return PedidoOffline{.para = std::move(pedido->destino), .valor = pedido->quantia.tovrel, .taxa = taxa, .nonce = *nonce};
}

TransacaoOffline AssinarPedidoOffline(const ChavePrivada& chave, std::string_view proprioEndereco,
                                      const PedidoOffline& pedido, std::int64_t agora) {
    TransacaoOffline tx;
    tx.de = std::string(proprioEndereco);
    tx.para = pedido.para;
    tx.valor = pedido.valor;
    tx.taxa = pedido.taxa;
    tx.nonce = pedido.nonce;
    tx.geradoEm = agora;
    // The text is built from tx's own fields, so the signature, the hash and the exported members
    // all describe the same values.
    const std::string texto = TextoAssinaturaOffline(tx.de, tx.para, tx.valor, tx.taxa, tx.nonce);
    tx.assinatura = AssinarTransacao(chave, texto);
    tx.txHash = vobrix::texto::ParaHex(cripto::Sha256(texto));
    return tx;
}

std::expected<TransacaoOffline, RecusaOffline> AssinarTransacaoOffline(const ChavePrivada& chave,
                                                                       std::string_view proprioEndereco,
                                                                       const EntradaOffline& entrada,
                                                                       std::int64_t agora) {
    auto pedido = VerificarTransacaoOffline(proprioEndereco, entrada);
    if (!pedido) return std::unexpected(pedido.error());
    return AssinarPedidoOffline(chave, proprioEndereco, *pedido, agora);
}

vobrix::Resultado<std::string> SerializarTransacaoOffline(const TransacaoOffline& tx) {
    // nlohmann::json keeps its members in ascending key order whatever order they are set in.
    nlohmann::json objeto;
    objeto["valor"] = tx.valor;
    objeto["tx_hash"] = tx.txHash;
    objeto["taxa"] = tx.taxa;
    objeto["para"] = tx.para;
    objeto["nonce"] = tx.nonce;
    // gerado_em and tx_hash are exported but are not part of the signed text.
    objeto["gerado_em"] = tx.geradoEm;
    objeto["de"] = tx.de;
    objeto["assinatura"] = tx.assinatura;
    return vobrix::json::Escrever(objeto, {.escaparHtml = true});
}

std::string NomeArquivoTransacaoOffline(std::string_view proprioEndereco, std::int64_t agora) {
    // For example, agora 42 gives "tx_assinada_" plus the first 8 address characters plus
    // "_42.signedtx". Two saves for one address in the same second therefore share a name.
    return "tx_assinada_" + std::string(vobrix::texto::Prefixo(proprioEndereco, 8)) + "_" + std::to_string(agora) +
           ".signedtx";
}

vobrix::Resultado<std::string> SalvarTransacaoOffline(std::string_view proprioEndereco, std::string_view texto,
                                                      std::int64_t agora) {
    const std::string caminho =
        arquivos::JuntarCaminho(ObterDiretorioCarteiras(), NomeArquivoTransacaoOffline(proprioEndereco, agora));
    // The file holds a signature, not the key, and it is written with mode 0644 rather than the
    // 0600 used for wallet files.
    if (auto escrito = arquivos::EscreverArquivoAtomico(caminho, texto, 0644); !escrito) {
        return std::unexpected(escrito.error());
    }
    return caminho;
}

}  // namespace wallet
