/*
 * Builds the canonical signing text, the hash and the JSON forms of the two ledger records.
 * PayloadAssinatura is both what gets signed and the base of CalcularHash. The ParaJson forms are
 * meant to be read back by TransacaoDeJson and TransacaoHistoricoDeJson.
 */
#include "bloco/bloco.h"

#include <openssl/sha.h>

#include <fmt/format.h>

#include "comum/json_leitura.h"
#include "comum/texto.h"

namespace bloco {

namespace json = vobrix::json;

// Joins the fields with ':' in a fixed order. Any change of order or separator changes every
// signature and hash. Example: ChainID 0, De "a", Para "b", Valor 5, Taxa 1, Nonce 0 and every
// other field empty or zero gives "1337:a:b:5:1:0:0:::0:".
std::string Transacao::PayloadAssinatura() const {
    std::string contas;
    for (std::size_t i = 0; i < ContasGravaveis.size(); ++i) {
        if (i > 0) contas += ',';
        contas += ContasGravaveis[i];
    }
    const std::uint64_t chain = ChainID == 0 ? kChainIDPadrao : ChainID;
    // The cast writes Tipo as a decimal number.
    return fmt::format("{}:{}:{}:{}:{}:{}:{}:{}:{}:{}:{}", chain, De, Para, Valor, Taxa, Nonce,
                       static_cast<unsigned>(Tipo), Contrato, DadosContrato, GasLimit, contas);
}

std::string Transacao::CalcularHash() const {
    // The signature is part of the hash, so two different signatures over the same payload give
    // different hashes.
    return Sha256Hex(PayloadAssinatura() + ":" + Assinatura);
}

std::string Sha256Hex(std::string_view texto) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // The 32-byte digest becomes 64 hex digits.
    SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), digest);
    return vobrix::texto::ParaHex(digest);
}

nlohmann::ordered_json ParaJson(const Transacao& tx) {
    nlohmann::ordered_json j;
    j["chain_id"] = tx.ChainID;
    j["tipo"] = tx.Tipo;
    j["de"] = tx.De;
    j["para"] = tx.Para;
    j["valor"] = tx.Valor;
    j["taxa"] = tx.Taxa;
    j["nonce"] = tx.Nonce;
    // With these four keys left out, a plain transfer serializes to exactly eight keys: chain_id,
    // tipo, de, para, valor, taxa, nonce and assinatura.
    if (!tx.Contrato.empty()) j["contrato"] = tx.Contrato;
    if (!tx.DadosContrato.empty()) j["dados_contrato"] = tx.DadosContrato;
    if (!tx.ContasGravaveis.empty()) j["contas_gravaveis"] = tx.ContasGravaveis;
    if (tx.GasLimit != 0) j["gas_limit"] = tx.GasLimit;
    j["assinatura"] = tx.Assinatura;
    return j;
}

nlohmann::ordered_json ParaJson(const TransacaoHistorico& tx) {
    nlohmann::ordered_json j;
    j["de"] = tx.De;
    j["para"] = tx.Para;
    j["valor"] = tx.Valor;
    j["taxa"] = tx.Taxa;
    j["nonce"] = tx.Nonce;
    j["assinatura"] = tx.Assinatura;
    j["bloco_altura"] = tx.BlocoAltura;
    j["timestamp"] = tx.Timestamp;
    j["bloco_hash"] = tx.BlocoHash;
    j["confirmada"] = tx.Confirmada;
    return j;
}

vobrix::Resultado<Transacao> TransacaoDeJson(const nlohmann::json& v) {
    Transacao tx;
    // Every key is read into its matching field using the reader's default rules, unlike the
    // history reader below, which refuses null values and objects that have none of the members.
    const vobrix::Resultado<void> r = json::LeitorRegistro(v, "Transacao")
        .campo("chain_id", tx.ChainID)
        .campo("tipo", tx.Tipo)
        .campo("de", tx.De)
        .campo("para", tx.Para)
        .campo("valor", tx.Valor)
        .campo("taxa", tx.Taxa)
        .campo("nonce", tx.Nonce)
        .campo("contrato", tx.Contrato)
        .campo("dados_contrato", tx.DadosContrato)
        .campo("contas_gravaveis", tx.ContasGravaveis)
        .campo("gas_limit", tx.GasLimit)
        .campo("assinatura", tx.Assinatura)
        .resultado();
    // On any reader error the partly filled transaction is discarded and only the error is
    // returned.
    if (!r) return std::unexpected(r.error());
    return tx;
}

vobrix::Resultado<TransacaoHistorico> TransacaoHistoricoDeJson(const nlohmann::json& v) {
    TransacaoHistorico tx;
    // An object with none of an entry's members is something else, not an empty transfer.
    const vobrix::Resultado<void> r = json::LeitorRegistro(v, "TransacaoHistorico", json::Nulo::Recusar,
                                                           json::SemMembros::Recusar)
        .campo("de", tx.De)
        .campo("para", tx.Para)
        .campo("valor", tx.Valor)
        .campo("taxa", tx.Taxa)
        .campo("nonce", tx.Nonce)
        .campo("assinatura", tx.Assinatura)
        .campo("bloco_altura", tx.BlocoAltura)
        .campo("timestamp", tx.Timestamp)
        .campo("bloco_hash", tx.BlocoHash)
        .campo("confirmada", tx.Confirmada)
        .resultado();
    if (!r) return std::unexpected(r.error());
    return tx;
}

}  // namespace bloco
