/*
 * Tests the transaction record of bloco, starting from the fixed transfer that transferencia
 * builds and that each test changes. The record has a colon-separated signing text and a SHA-256
 * hash over that text plus the signature. It is written to JSON with a fixed key order and reads
 * back from it. History entries from a node's JSON are read leniently, but a wrong type in a known
 * field still fails.
 */
#include "bloco/bloco.h"

#include <gtest/gtest.h>

#include "comum/json_leitura.h"

namespace {

using bloco::Transacao;

// Two fixed 66-character texts used as the sender and receiver fields.
const std::string kA = "02" + std::string(64, 'a');
const std::string kB = "03" + std::string(64, 'b');

Transacao transferencia() {
    Transacao tx;
    tx.ChainID = 1337;
    tx.De = kA;
    tx.Para = kB;
    tx.Valor = 150000000;
    tx.Taxa = 10000;
    tx.Nonce = 3;
    return tx;
}

TEST(PayloadAssinatura, TransferenciaSimples) {
    // The field order is chain, de, para, valor, taxa, nonce, then tipo 0, empty contrato, empty
    // dados, gas limit 0, and the writable accounts, which are empty here.
    EXPECT_EQ(transferencia().PayloadAssinatura(), "1337:" + kA + ":" + kB + ":150000000:10000:3:0:::0:");
}

// A ChainID of 0 is written as 1337 in the signing text and the hash, while the stored field keeps
// 0.
TEST(PayloadAssinatura, ChainZeroEscritaComo1337SemMudarORegistro) {
    Transacao zero = transferencia();
    zero.ChainID = 0;
    zero.Assinatura = "ab";
    Transacao padrao = transferencia();
    padrao.Assinatura = "ab";
    EXPECT_EQ(zero.PayloadAssinatura(), padrao.PayloadAssinatura());
    EXPECT_EQ(zero.CalcularHash(), padrao.CalcularHash());
    EXPECT_EQ(zero.ChainID, 0u);
}

TEST(PayloadAssinatura, CamposDeContratoEContasGravaveis) {
    struct Caso {
        std::vector<std::string> contas;
        std::string fim;
    };
    // The text ends with the gas limit (0), a colon, and the writable accounts joined by commas:
    // none gives ":0:", and x and y give ":0:x,y".
    for (const auto& c : {Caso{{}, ":0:"}, Caso{{"x"}, ":0:x"}, Caso{{"x", "y"}, ":0:x,y"}}) {
        Transacao tx = transferencia();
        tx.ContasGravaveis = c.contas;
        const std::string texto = tx.PayloadAssinatura();
        EXPECT_TRUE(texto.ends_with(c.fim)) << texto;
    }
    Transacao tx = transferencia();
    tx.Tipo = 255;
    tx.Contrato = "c";
    tx.DadosContrato = "d";
    tx.GasLimit = 7;
    // UINT64_MAX must be printed in full decimal, and the largest tipo, 255, as itself.
    tx.Valor = UINT64_MAX;
    EXPECT_EQ(tx.PayloadAssinatura(), "1337:" + kA + ":" + kB + ":18446744073709551615:10000:3:255:c:d:7:");
}

TEST(CalcularHash, Sha256DoTextoComAssinatura) {
    Transacao tx = transferencia();
    // Unsigned: the hashed text is the signing text plus a lone ":".
    EXPECT_EQ(tx.CalcularHash(), bloco::Sha256Hex(tx.PayloadAssinatura() + ":"));
    // Known answer for a short text, so the hex encoding itself is pinned down.
    EXPECT_EQ(bloco::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Setting a signature changes the hash, and the hash is always 64 hex characters, the 32 bytes
    // of SHA-256.
    const std::string antes = tx.CalcularHash();
    tx.Assinatura = std::string(128, 'f');
    EXPECT_NE(tx.CalcularHash(), antes);
    EXPECT_EQ(tx.CalcularHash().size(), 64u);
}

TEST(TransacaoJson, TransferenciaTemSoAsOitoChavesEmOrdem) {
    Transacao tx = transferencia();
    tx.Assinatura = "sig";
    // With the contract fields at their defaults, only these eight keys appear, in record order
    // and not alphabetical order.
    EXPECT_EQ(bloco::ParaJson(tx).dump(),
              R"({"chain_id":1337,"tipo":0,"de":")" + kA + R"(","para":")" + kB +
                  R"(","valor":150000000,"taxa":10000,"nonce":3,"assinatura":"sig"})");
}

TEST(TransacaoJson, CamposOpcionaisAparecemNaOrdemDoRegistro) {
    Transacao tx;
    tx.Tipo = 2;
    tx.Contrato = "c";
    tx.DadosContrato = "d";
    tx.ContasGravaveis = {"x", "y"};
    tx.GasLimit = 9;
    // Once set, the contract fields sit between nonce and assinatura. An empty record still writes
    // zeros and empty strings for the eight base keys.
    EXPECT_EQ(bloco::ParaJson(tx).dump(),
              R"({"chain_id":0,"tipo":2,"de":"","para":"","valor":0,"taxa":0,"nonce":0,)"
              R"("contrato":"c","dados_contrato":"d","contas_gravaveis":["x","y"],"gas_limit":9,"assinatura":""})");
}

TEST(TransacaoJson, IdaEVolta) {
    Transacao tx = transferencia();
    tx.Tipo = 255;
    tx.ContasGravaveis = {"x"};
    tx.GasLimit = 1;
    tx.Assinatura = "s";
    // Goes through dump and parse, so the text form is part of the round trip. On failure the
    // reader's error message is shown.
    auto lido = bloco::TransacaoDeJson(nlohmann::json::parse(bloco::ParaJson(tx).dump()));
    ASSERT_TRUE(lido.has_value()) << lido.error().mensagem();
    EXPECT_EQ(*lido, tx);
}

TEST(TransacaoHistoricoJson, CamposAusentesFicamZeradosEDesconhecidosSaoIgnorados) {
    // "DE" fills De, so the key match here ignores case. The null bloco_hash stays empty, "extra"
    // is ignored, and a negative timestamp is accepted.
    auto j = nlohmann::json::parse(R"({"DE":"x","valor":5,"confirmada":true,"extra":[1,2],"timestamp":-3,"bloco_hash":null})");
    auto tx = bloco::TransacaoHistoricoDeJson(j);
    ASSERT_TRUE(tx.has_value()) << tx.error().mensagem();
    bloco::TransacaoHistorico esperado;
    esperado.De = "x";
    esperado.Valor = 5;
    esperado.Confirmada = true;
    esperado.Timestamp = -3;
    EXPECT_EQ(*tx, esperado);
}

TEST(TransacaoHistoricoJson, TipoErradoFalha) {
    // Each one must fail: a string where a number goes, a negative or fractional valor, a number
    // where a bool goes, a timestamp one past INT64_MAX, and an array instead of an object.
    for (const char* texto : {R"({"valor":"5"})", R"({"valor":-1})", R"({"valor":1.5})", R"({"confirmada":1})",
                              R"({"timestamp":9223372036854775808})", R"([])"}) {
        EXPECT_FALSE(bloco::TransacaoHistoricoDeJson(nlohmann::json::parse(texto)).has_value()) << texto;
    }
}

TEST(TransacaoHistoricoJson, ObjetoSemNenhumCampoDaEntradaFalha) {
    // An object needs at least one known entry key. Neither {} nor a validator-shaped object
    // qualifies, but a known key counts even when its value is null.
    for (const char* texto : {"{}", R"({"endereco":"x","stake":1,"ativo":true})"}) {
        EXPECT_FALSE(bloco::TransacaoHistoricoDeJson(nlohmann::json::parse(texto)).has_value()) << texto;
    }
    EXPECT_TRUE(bloco::TransacaoHistoricoDeJson(nlohmann::json::parse(R"({"NONCE":null})")).has_value());
}

TEST(TransacaoJson, TipoAcimaDe255Falha) {
    // tipo must fit in one byte: 256 is refused and 255 accepted, with every other field absent.
    EXPECT_FALSE(bloco::TransacaoDeJson(nlohmann::json::parse(R"({"tipo":256})")).has_value());
    EXPECT_TRUE(bloco::TransacaoDeJson(nlohmann::json::parse(R"({"tipo":255})")).has_value());
}

}  // namespace
