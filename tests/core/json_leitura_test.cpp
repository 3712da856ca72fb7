#include "comum/json_leitura.h"

#include <gtest/gtest.h>

namespace {

namespace bj = vobrix::json;

TEST(Analisar, LeSoOPrimeiroValor) {
    auto v = bj::Analisar(R"({"a":1} lixo {"b")");
    ASSERT_TRUE(v.has_value()) << v.error().mensagem();
    EXPECT_EQ(v->at("a"), 1);
    EXPECT_EQ(v->size(), 1u);
}

TEST(Analisar, ArquivoProprioNaoAceitaNadaDepoisDoValor) {
    EXPECT_TRUE(bj::Analisar("{\"a\":1} \n\t", bj::Sobra::Recusar).has_value());
    EXPECT_FALSE(bj::Analisar("{\"a\":1} x", bj::Sobra::Recusar).has_value());
    EXPECT_FALSE(bj::Analisar("[1][2]", bj::Sobra::Recusar).has_value());
}

TEST(Analisar, RecusaTextoInvalidoOuVazio) {
    for (const char* texto : {"", "   ", "{", "<html>", "{\"a\":}", "nul"}) {
        EXPECT_FALSE(bj::Analisar(texto).has_value()) << texto;
    }
}

TEST(Analisar, LimitaAProfundidade) {
    const std::size_t limite = 64;
    std::string rasa(limite, '[');
    rasa += std::string(limite, ']');
    EXPECT_TRUE(bj::Analisar(rasa, bj::Sobra::Ignorar, limite).has_value());

    std::string funda(limite + 1, '[');
    funda += std::string(limite + 1, ']');
    EXPECT_FALSE(bj::Analisar(funda, bj::Sobra::Ignorar, limite).has_value());

    // A million open brackets must fail quickly and without recursion.
    const std::string enorme(1'000'000, '[');
    EXPECT_FALSE(bj::Analisar(enorme).has_value());
}

TEST(Membro, ExatoAntesDeSemCaixaENullComoAusente) {
    auto v = nlohmann::json::parse(R"({"Saldo":1,"saldo":2,"NONCE":3,"vazio":null})");
    ASSERT_NE(bj::Membro(v, "saldo"), nullptr);
    EXPECT_EQ(*bj::Membro(v, "saldo"), 2);
    ASSERT_NE(bj::Membro(v, "nonce"), nullptr);
    EXPECT_EQ(*bj::Membro(v, "nonce"), 3);
    EXPECT_EQ(bj::Membro(v, "vazio"), nullptr);
    EXPECT_EQ(bj::Membro(v, "falta"), nullptr);
}

TEST(Ler, FaixasDosInteiros) {
    struct Caso {
        const char* texto;
        bool u64ok;
        bool i64ok;
    };
    const Caso casos[] = {
        {R"({"n":0})", true, true},
        {R"({"n":18446744073709551615})", true, false},
        {R"({"n":18446744073709551616})", false, false},  // becomes a float in the parser
        {R"({"n":9223372036854775807})", true, true},
        {R"({"n":-9223372036854775808})", false, true},
        {R"({"n":-1})", false, true},
        {R"({"n":1.0})", false, false},
        {R"({"n":1e3})", false, false},
        {R"({"n":"1"})", false, false},
        {R"({"n":true})", false, false},
        {R"({"n":null})", true, true},
    };
    for (const auto& c : casos) {
        auto v = nlohmann::json::parse(c.texto);
        std::uint64_t u = 0;
        std::int64_t i = 0;
        EXPECT_EQ(bj::Ler(v, "n", u).has_value(), c.u64ok) << c.texto;
        EXPECT_EQ(bj::Ler(v, "n", i).has_value(), c.i64ok) << c.texto;
    }
}

TEST(Ler, FalhaNaoAlteraODestino) {
    auto v = nlohmann::json::parse(R"({"s":5,"l":["a",3]})");
    std::string s = "antes";
    std::vector<std::string> l = {"antes"};
    EXPECT_FALSE(bj::Ler(v, "s", s).has_value());
    EXPECT_FALSE(bj::Ler(v, "l", l).has_value());
    EXPECT_EQ(s, "antes");
    EXPECT_EQ(l, std::vector<std::string>{"antes"});
}

}  // namespace

namespace {

TEST(LeitorRegistro, NuloConformeARegraEPrimeiraFalhaFica) {
    std::uint64_t n = 7;
    std::string s = "antes";
    const auto nulo = nlohmann::json::parse("null");
    EXPECT_FALSE(bj::LeitorRegistro(nulo, "R").campo("n", n).resultado().has_value());
    EXPECT_TRUE(bj::LeitorRegistro(nulo, "R", bj::Nulo::ComoZero).campo("n", n).resultado().has_value());
    EXPECT_EQ(n, 7u);  // nothing read from a null record

    // "n" fails, so "s" is never read and the error is the one about "n".
    const auto v = nlohmann::json::parse(R"({"n":-1,"s":"depois"})");
    const auto r = bj::LeitorRegistro(v, "R").campo("n", n).campo("s", s).resultado();
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().mensagem().find("\"n\""), std::string::npos) << r.error().mensagem();
    EXPECT_EQ(s, "antes");
}

}  // namespace
