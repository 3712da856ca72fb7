#include "bloco/bloco.h"

#include <openssl/sha.h>

#include <fmt/format.h>

#include "comum/json_leitura.h"

namespace bloco {

namespace json = vobrix::json;

std::string Transacao::PayloadAssinatura() const {
    std::string contas;
    for (std::size_t i = 0; i < ContasGravaveis.size(); ++i) {
        if (i > 0) contas += ',';
        contas += ContasGravaveis[i];
    }
    const std::uint64_t chain = ChainID == 0 ? kChainIDPadrao : ChainID;
    return fmt::format("{}:{}:{}:{}:{}:{}:{}:{}:{}:{}:{}", chain, De, Para, Valor, Taxa, Nonce,
                       static_cast<unsigned>(Tipo), Contrato, DadosContrato, GasLimit, contas);
}

std::string Transacao::CalcularHash() const {
    return Sha256Hex(PayloadAssinatura() + ":" + Assinatura);
}

std::string HexMinusculo(const unsigned char* dados, std::size_t tamanho) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string s;
    s.reserve(tamanho * 2);
    for (std::size_t i = 0; i < tamanho; ++i) {
        s += kDigitos[dados[i] >> 4];
        s += kDigitos[dados[i] & 0x0f];
    }
    return s;
}

std::string Sha256Hex(std::string_view texto) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), digest);
    return HexMinusculo(digest, sizeof digest);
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
    vobrix::Resultado<void> r = json::ExigirObjeto(v, "Transacao");
    if (r) r = json::Ler(v, "chain_id", tx.ChainID);
    if (r) r = json::Ler(v, "tipo", tx.Tipo);
    if (r) r = json::Ler(v, "de", tx.De);
    if (r) r = json::Ler(v, "para", tx.Para);
    if (r) r = json::Ler(v, "valor", tx.Valor);
    if (r) r = json::Ler(v, "taxa", tx.Taxa);
    if (r) r = json::Ler(v, "nonce", tx.Nonce);
    if (r) r = json::Ler(v, "contrato", tx.Contrato);
    if (r) r = json::Ler(v, "dados_contrato", tx.DadosContrato);
    if (r) r = json::Ler(v, "contas_gravaveis", tx.ContasGravaveis);
    if (r) r = json::Ler(v, "gas_limit", tx.GasLimit);
    if (r) r = json::Ler(v, "assinatura", tx.Assinatura);
    if (!r) return std::unexpected(r.error());
    return tx;
}

vobrix::Resultado<TransacaoHistorico> TransacaoHistoricoDeJson(const nlohmann::json& v) {
    TransacaoHistorico tx;
    vobrix::Resultado<void> r = json::ExigirObjeto(v, "TransacaoHistorico");
    if (r) r = json::Ler(v, "de", tx.De);
    if (r) r = json::Ler(v, "para", tx.Para);
    if (r) r = json::Ler(v, "valor", tx.Valor);
    if (r) r = json::Ler(v, "taxa", tx.Taxa);
    if (r) r = json::Ler(v, "nonce", tx.Nonce);
    if (r) r = json::Ler(v, "assinatura", tx.Assinatura);
    if (r) r = json::Ler(v, "bloco_altura", tx.BlocoAltura);
    if (r) r = json::Ler(v, "timestamp", tx.Timestamp);
    if (r) r = json::Ler(v, "bloco_hash", tx.BlocoHash);
    if (r) r = json::Ler(v, "confirmada", tx.Confirmada);
    if (!r) return std::unexpected(r.error());
    return tx;
}

}  // namespace bloco
