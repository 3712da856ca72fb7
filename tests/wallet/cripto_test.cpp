#include "wallet/cripto.h"

#include <fstream>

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

}  // namespace
