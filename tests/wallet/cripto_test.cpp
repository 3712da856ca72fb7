#include "wallet/cripto.h"

#include <openssl/sha.h>

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "comum/texto.h"

namespace {

using namespace wallet::cripto;
using vobrix::texto::DeHex;
using vobrix::texto::ParaHex;

TEST(Scrypt, VetoresPublicados) {
    std::ifstream f(std::string(VOBRIX_TEST_DATA_DIR) + "/keys.json");
    const auto v = nlohmann::json::parse(f);
    ASSERT_FALSE(v["scrypt"].empty());
    for (const auto& caso : v["scrypt"]) {
        const std::string senha = caso["password"];
        SCOPED_TRACE(senha);
        std::vector<unsigned char> salt;
        ASSERT_TRUE(DeHex(caso["salt"].get<std::string>(), salt));
        Chave32 chave;
        ASSERT_TRUE(Scrypt(senha, salt, caso["N"], caso["r"], caso["p"], chave));
        EXPECT_EQ(ParaHex(std::span<const unsigned char>(chave.data(), Chave32::size())), caso["key"]);
    }
}

// RFC 7914 section 12, second vector, truncated to the 32 bytes derived here.
TEST(Scrypt, VetorDaRfc7914) {
    const std::string_view salt = "NaCl";
    Chave32 chave;
    ASSERT_TRUE(Scrypt("password", std::span(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()), 1024,
                       8, 16, chave));
    EXPECT_EQ(ParaHex(std::span<const unsigned char>(chave.data(), 32)),
              "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162");
}

TEST(Scrypt, LimitesDosParametros) {
    struct Caso {
        std::int64_t n, r, p;
        bool aceito;
    };
    const Caso casos[] = {
        {32768, 8, 1, true},            // what every file of ours holds
        {2, 1, 1, true},
        {1024, 8, 16, true},            // RFC 7914's second vector
        {1 << 18, 8, 1, true},          // exactly 256 MiB
        {1 << 20, 2, 1, true},          // exactly 256 MiB, N at its limit
        {1 << 15, 8, 16, true},         // N*r*p exactly 2^23
        {1 << 16, 32, 4, true},         // r at its limit, 256 MiB, 2^23
        {1 << 20, 8, 16, false},        // the largest once accepted: 1 GiB, a minute
        {1 << 20, 8, 1, false},         // 1 GiB
        {1 << 18, 9, 1, false},         // just above 256 MiB
        {1 << 20, 4, 1, false},         // 512 MiB
        {1 << 15, 8, 17, false},        // p above 16
        {1 << 17, 8, 16, false},        // N*r*p 2^24, within the memory bound
        {1 << 14, 32, 16, true},        // r and p at their limits: N*r*p exactly 2^23
        {1 << 15, 32, 16, false},       // N*r*p 2^24
        {1 << 21, 1, 1, false},         // N above 2^20
        {1 << 19, 17, 1, false},
        {1024, 33, 1, false},
        {1024, 8, 17, false},
        {1, 8, 1, false},               // N must exceed 1
        {0, 8, 1, false},
        {-32768, 8, 1, false},
        {3, 8, 1, false},               // not a power of two
        {32767, 8, 1, false},
        {std::int64_t{1} << 62, 8, 1, false},
        {1024, 0, 1, false},
        {1024, 8, 0, false},
        {1024, -8, 1, false},
        {1024, 8, -1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.r << " " << c.p);
        EXPECT_EQ(ValidarParametrosScrypt(c.n, c.r, c.p).has_value(), c.aceito);
        if (!c.aceito) {
            Chave32 chave;
            EXPECT_FALSE(Scrypt("x", {}, c.n, c.r, c.p, chave));
        }
    }
}

TEST(AesGcm, AbreOQueSelouERecusaAlteracoes) {
    Chave32 chave;
    ASSERT_TRUE(BytesAleatorios(std::span(chave.data(), Chave32::size())));
    std::array<unsigned char, 12> nonce{};
    ASSERT_TRUE(BytesAleatorios(nonce));
    for (std::string_view texto : {std::string_view(""), std::string_view("palavras secretas \xc3\xa7")}) {
        auto selado = SelarAesGcm(chave, nonce, texto);
        ASSERT_TRUE(selado);
        ASSERT_EQ(selado->size(), texto.size() + 16);
        auto aberto = AbrirAesGcm(chave, nonce, *selado);
        ASSERT_TRUE(aberto);
        EXPECT_EQ(aberto->ver(), texto);

        for (std::size_t i = 0; i < selado->size(); i += 7) {
            auto alterado = *selado;
            alterado[i] ^= 0x01;
            auto r = AbrirAesGcm(chave, nonce, alterado);
            ASSERT_FALSE(r) << i;
            EXPECT_EQ(r.error().mensagem(), "senha incorreta");
        }
        auto curto = AbrirAesGcm(chave, nonce, std::span(selado->data(), 15));
        ASSERT_FALSE(curto);
        EXPECT_EQ(curto.error().mensagem(), "senha incorreta");
    }
}

// FIPS 180-2 examples and the edges of SHA-256's 64-byte blocks (55 and 56 bytes decide
// whether the length fits in the last block), checked against OpenSSL's own digest.
TEST(Sha256, VetoresPublicadosEBordasDeBloco) {
    const std::pair<std::string, std::string_view> publicados[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [texto, esperado] : publicados) {
        EXPECT_EQ(ParaHex(Sha256(texto)), esperado) << texto.size() << " bytes";
    }
    for (const std::size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        const std::string texto(n, static_cast<char>('0' + n % 10));
        unsigned char referencia[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), referencia);
        EXPECT_EQ(ParaHex(Sha256(texto)), ParaHex(std::span<const unsigned char>(referencia))) << n << " bytes";
    }
}

// The whole buffer is filled, and with bytes no simple pattern would give: in 1 MiB every
// value turns up about 4096 times.
TEST(BytesAleatorios, PreencheTudoComBytesUniformes) {
    std::vector<unsigned char> bytes(std::size_t{1} << 20, 0);
    ASSERT_TRUE(BytesAleatorios(bytes));
    std::array<int, 256> contagem{};
    for (const unsigned char b : bytes) ++contagem[b];
    for (int valor = 0; valor < 256; ++valor) {
        EXPECT_GT(contagem[static_cast<std::size_t>(valor)], 3600) << valor;
        EXPECT_LT(contagem[static_cast<std::size_t>(valor)], 4600) << valor;
    }
    const std::vector<unsigned char> fim(bytes.end() - 32, bytes.end());
    ASSERT_TRUE(BytesAleatorios(std::span(bytes.end() - 32, bytes.end())));
    EXPECT_NE(std::vector<unsigned char>(bytes.end() - 32, bytes.end()), fim);
    EXPECT_TRUE(BytesAleatorios({}));
}

}  // namespace
