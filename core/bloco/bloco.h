#pragma once
// The ledger records shared with the node: the transfer a wallet signs and submits
// (`Transacao`) and one entry of an account's history (`TransacaoHistorico`).
// Amounts and fees are whole numbers of tovrel; 1 VBX = 100,000,000 tovrel.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "comum/erro.h"
#include "comum/valor.h"

namespace bloco {

inline constexpr std::uint64_t kChainIDPadrao = 1337;
inline constexpr std::uint64_t kTovrelPorVBX = vobrix::valor::kTovrelPorVBX;

struct Transacao {
    std::uint64_t ChainID = 0;
    std::uint8_t Tipo = 0;
    std::string De;
    std::string Para;
    std::uint64_t Valor = 0;
    std::uint64_t Taxa = 0;
    std::uint64_t Nonce = 0;
    std::string Contrato;
    std::string DadosContrato;
    std::vector<std::string> ContasGravaveis;
    std::uint64_t GasLimit = 0;
    std::string Assinatura;

    // The canonical text a signature covers:
    // chain:de:para:valor:taxa:nonce:tipo:contrato:dados:gas:contas (contas joined by ",").
    // A ChainID of 0 is written as 1337 here only. The signature is not part of it.
    [[nodiscard]] std::string PayloadAssinatura() const;

    // SHA-256 of PayloadAssinatura() + ":" + Assinatura, as 64 lower-case hex digits.
    [[nodiscard]] std::string CalcularHash() const;

    friend bool operator==(const Transacao&, const Transacao&) = default;
};

struct TransacaoHistorico {
    std::string De;
    std::string Para;
    std::uint64_t Valor = 0;
    std::uint64_t Taxa = 0;
    std::uint64_t Nonce = 0;
    std::string Assinatura;
    std::uint64_t BlocoAltura = 0;
    std::int64_t Timestamp = 0;
    std::string BlocoHash;
    bool Confirmada = false;

    friend bool operator==(const TransacaoHistorico&, const TransacaoHistorico&) = default;
};

// JSON forms. Keys follow the field order; Transacao leaves out "contrato", "dados_contrato"
// and "contas_gravaveis" when empty and "gas_limit" when zero.
[[nodiscard]] nlohmann::ordered_json ParaJson(const Transacao& tx);
[[nodiscard]] nlohmann::ordered_json ParaJson(const TransacaoHistorico& tx);

// Decoding from untrusted JSON under the rules of json_leitura.h.
[[nodiscard]] vobrix::Resultado<Transacao> TransacaoDeJson(const nlohmann::json& valor);
[[nodiscard]] vobrix::Resultado<TransacaoHistorico> TransacaoHistoricoDeJson(const nlohmann::json& valor);

// SHA-256 of a text as lower-case hex.
[[nodiscard]] std::string Sha256Hex(std::string_view texto);

}  // namespace bloco
