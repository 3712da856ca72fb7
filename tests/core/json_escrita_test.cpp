// The one form of our own JSON: byte-exact output, key order, 64-bit integers, escaping.
#include "comum/json_escrita.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

namespace bj = vobrix::json;

TEST(EscreverJson, ExportacaoComChavesEmOrdemDeBytesEEscapeHtml) {
    // Filled in an order other than the one written.
    nlohmann::json exportacao;
    // Values are inserted out of order on purpose; the output must still come out sorted.
    exportacao["valor"] = std::uint64_t{1'050'000'000};
    exportacao["tx_hash"] = "ab";
    exportacao["taxa"] = std::numeric_limits<std::uint64_t>::max();
    exportacao["para"] = "<script>&\"x\"</script>";
    exportacao["nonce"] = std::uint64_t{0};
    exportacao["gerado_em"] = std::int64_t{1'700'000'000};
    exportacao["de"] = "02ab";
    exportacao["assinatura"] = "f\u00e9\n";
    const auto texto = bj::Escrever(exportacao, {.escaparHtml = true});
    ASSERT_TRUE(texto.has_value()) << texto.error().mensagem();
    EXPECT_EQ(*texto,
              "{\n"
              "  \"assinatura\": \"f\u00e9\\n\",\n"
              "  \"de\": \"02ab\",\n"
              "  \"gerado_em\": 1700000000,\n"
              "  \"nonce\": 0,\n"
              "  \"para\": \"\\u003cscript\\u003e\\u0026\\\"x\\\"\\u003c/script\\u003e\",\n"
              "  \"taxa\": 18446744073709551615,\n"
              "  \"tx_hash\": \"ab\",\n"
              "  \"valor\": 1050000000\n"
              "}");
    // Without the option the same characters stay as they are.
    const auto simples = bj::Escrever(nlohmann::json{{"a", "<&>"}});
    ASSERT_TRUE(simples.has_value());
    // With the default options, the HTML characters pass through untouched.
    EXPECT_EQ(*simples, "{\n  \"a\": \"<&>\"\n}");
}

TEST(EscreverJson, OrdemDeBytesMesmoForaDoAscii) {
    // 0xC3 (start of "é") sorts after every ASCII byte, "Z" before "a".
    const auto texto = bj::Escrever(nlohmann::json{{"\u00e9", 1}, {"z", 2}, {"Z", 3}});
    ASSERT_TRUE(texto.has_value());
    EXPECT_EQ(*texto, "{\n  \"Z\": 3,\n  \"z\": 2,\n  \"\u00e9\": 1\n}");
}

TEST(EscreverJson, OrdemDeInsercaoListasEControles) {
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    lista.push_back(nlohmann::ordered_json{{"nome", "B\x01\x7f"}, {"endereco", "02"}});
    lista.push_back(nlohmann::ordered_json::object());
    const auto texto = bj::Escrever(lista);
    ASSERT_TRUE(texto.has_value());
    EXPECT_EQ(*texto,
              "[\n"
              "  {\n"
              "    \"nome\": \"B\\u0001\x7f\",\n"
              "    \"endereco\": \"02\"\n"
              "  },\n"
              "  {}\n"
              "]");
    // An empty array is written as [] on one line.
    EXPECT_EQ(*bj::Escrever(nlohmann::ordered_json::array()), "[]");
}

TEST(EscreverJson, RecusaTextoQueNaoEUtf8) {
    // Three invalid inputs: a byte never valid in UTF-8, a two-byte lead cut off at the end, and
    // the three-byte form of a surrogate.
    for (const char* ruim : {"\xff", "a\xc3", "\xed\xa0\x80"}) {
        const auto texto = bj::Escrever(nlohmann::json{{"nome", ruim}});
        ASSERT_FALSE(texto.has_value()) << ruim;
        // Every case gives the same fixed error text.
        EXPECT_EQ(texto.error().mensagem(), "texto nao e UTF-8 valido");
    }
}

}  // namespace
