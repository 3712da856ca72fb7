/*
 * Tests the JSON reading helpers in vobrix::json. Analisar turns a text into a nlohmann::json
 * value, and Membro and Ler look up a member and convert it. LeitorRegistro chains field reads
 * over a record and keeps the first failure. A schema form of Analisar keeps only what a decoder
 * reads, and LerListaEmFluxo passes each element of a streamed list to a callback. Each test
 * checks behaviour through has_value, the exact error message, or the dump of what was kept.
 */
#include "comum/json_leitura.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace bj = vobrix::json;

TEST(Analisar, LeSoOPrimeiroValor) {
    // By default parsing stops after the first complete value. The invalid text after the object
    // raises no error, and the result holds exactly one member.
    auto v = bj::Analisar(R"({"a":1} lixo {"b")");
    ASSERT_TRUE(v.has_value()) << v.error().mensagem();
    EXPECT_EQ(v->at("a"), 1);
    EXPECT_EQ(v->size(), 1u);
}

TEST(Analisar, ArquivoProprioNaoAceitaNadaDepoisDoValor) {
    // With Sobra::Recusar only white space may follow the value. A trailing newline and tab pass,
    // while a letter or a second array after the first is refused.
    EXPECT_TRUE(bj::Analisar("{\"a\":1} \n\t", bj::Sobra::Recusar).has_value());
    EXPECT_FALSE(bj::Analisar("{\"a\":1} x", bj::Sobra::Recusar).has_value());
    EXPECT_FALSE(bj::Analisar("[1][2]", bj::Sobra::Recusar).has_value());
}

TEST(Analisar, RecusaTextoInvalidoOuVazio) {
    // Empty and blank input, an unclosed object, markup, a member without a value and a cut-off
    // literal must each give an error, never a partial value.
    for (const char* texto : {"", "   ", "{", "<html>", "{\"a\":}", "nul"}) {
        EXPECT_FALSE(bj::Analisar(texto).has_value()) << texto;
    }
}

TEST(Analisar, LimitaAProfundidade) {
    const std::size_t limite = 64;
    // The bound given as third argument is inclusive. Exactly 64 nested arrays are accepted, and
    // 65 are refused.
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
    // Lookup prefers the exact key: "saldo" gives 2, not the 1 under "Saldo". It falls back to
    // another spelling, so "nonce" finds "NONCE". It returns nullptr both for a missing key and
    // for a key whose value is null.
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
    // Each case says whether Ler accepts the member into uint64_t and into int64_t. Only JSON
    // integers inside each type's range pass: 2^64-1 fits only u64, and -2^63 and -1 fit only i64.
    // A float form is refused even when its value is whole, and so are a string and a boolean.
    // Null is accepted by both.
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

// A failed read leaves the destination as it was. This holds for a number where a string is asked
// and for a list whose second item is not a string, so a partly converted list never reaches the
// caller.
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
    // The default Nulo rule refuses a null record, while Nulo::ComoZero accepts it as the zero
    // record.
    EXPECT_FALSE(bj::LeitorRegistro(nulo, "R").campo("n", n).resultado().has_value());
    EXPECT_TRUE(bj::LeitorRegistro(nulo, "R", bj::Nulo::ComoZero).campo("n", n).resultado().has_value());
    EXPECT_EQ(n, 7u);  // nothing read from a null record

    // "n" fails, so "s" is never read and the error is the one about "n".
    const auto v = nlohmann::json::parse(R"({"n":-1,"s":"depois"})");
    const auto r = bj::LeitorRegistro(v, "R").campo("n", n).campo("s", s).resultado();
    ASSERT_FALSE(r.has_value());
    // The message names the failed member in double quotes, which is what this find looks for.
    EXPECT_NE(r.error().mensagem().find("\"n\""), std::string::npos) << r.error().mensagem();
    EXPECT_EQ(s, "antes");
}

// An object counts as the record when at least one of the members read is there, whatever its
// spelling or value; one with none of them is refused only when the record asks for it.
TEST(LeitorRegistro, ObjetoSemNenhumDosCampos) {
    // Worked cases: the object with "validadores" and "outro" has members, but neither "n" nor
    // "s", so Recusar refuses it. {"N":null} counts as present despite its spelling and null
    // value. A list is not an object and fails even under ComoZero.
    const struct {
        const char* texto;
        bj::SemMembros semMembros;
        bool aceito;
    } casos[] = {
        {"{}", bj::SemMembros::Recusar, false},
        {"{}", bj::SemMembros::ComoZero, true},
        {R"({"validadores":[{"n":1}],"outro":2})", bj::SemMembros::Recusar, false},
        {R"({"N":null})", bj::SemMembros::Recusar, true},
        {R"({"s":"x"})", bj::SemMembros::Recusar, true},
        {"[]", bj::SemMembros::ComoZero, false},
    };
    for (const auto& c : casos) {
        std::uint64_t n = 0;
        std::string s;
        const auto v = nlohmann::json::parse(c.texto);
        const auto r = bj::LeitorRegistro(v, "R", bj::Nulo::Recusar, c.semMembros).campo("n", n).campo("s", s).resultado();
        EXPECT_EQ(r.has_value(), c.aceito) << c.texto;
    }
    // A null record is still the zero record where null is allowed, and a member's own failure
    // is the one reported.
    const auto nulo = nlohmann::json::parse("null");
    std::uint64_t n = 0;
    EXPECT_TRUE(bj::LeitorRegistro(nulo, "R", bj::Nulo::ComoZero, bj::SemMembros::Recusar).campo("n", n).resultado().has_value());
    const auto ruim = nlohmann::json::parse(R"({"n":-1})");
    const auto r = bj::LeitorRegistro(ruim, "R", bj::Nulo::Recusar, bj::SemMembros::Recusar).campo("n", n).resultado();
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().mensagem().find("\"n\""), std::string::npos) << r.error().mensagem();
}

}  // namespace

namespace {

namespace bj = vobrix::json;

// What a decoder of {"a": value, "lista": [{"b": value}]} is given, whatever else comes along.
const bj::Esquema& esquemaExemplo() {
    // The schema is built once on first use. "a" accepts any value, and "lista" is a list of at
    // most 3 objects, each keeping only "b".
    static const auto e = bj::Esquema::Objeto(
        {{"a", bj::Esquema::Valor()},
         {"lista", bj::Esquema::Lista(bj::Esquema::Objeto({{"b", bj::Esquema::Valor()}}), 3)}});
    return e;
}

TEST(AnalisarComEsquema, GuardaSoOQueODecodificadorLe) {
    // In the first case "x" is dropped whole. Inside "lista" the "c" of the first item is dropped,
    // while null and 5 are kept as they are rather than refused. A top-level list where an object
    // is expected becomes "[]". A scalar document is kept whole.
    const struct {
        const char* texto;
        const char* documento;  // what is kept, as JSON
    } casos[] = {
        {R"({"a": 1, "x": {"y": [1, 2, {"z": 3}]}, "lista": [{"b": "t", "c": [9]}, null, 5]})",
         R"({"a":1,"lista":[{"b":"t"},null,5]})"},
        // Every spelling of a name is kept, so the exact one still wins when read.
        {R"({"A": 1, "a": 2})", R"({"A":1,"a":2})"},
        // A container where a value or another kind is read is kept empty, so its kind shows.
        {R"({"a": [[1], {"b": 2}], "lista": {"b": 1}})", R"({"a":[],"lista":{}})"},
        {R"([{"a": 1}, {"a": 2}])", "[]"},
        {R"({"lista": [[{"b": 1}]]})", R"({"lista":[[]]})"},
        {"null", "null"},
        {R"("texto")", R"("texto")"},
    };
    for (const auto& c : casos) {
        const auto doc = bj::Analisar(c.texto, esquemaExemplo());
        ASSERT_TRUE(doc.has_value()) << c.texto << ": " << doc.error().mensagem();
        EXPECT_EQ(doc->dump(), c.documento) << c.texto;
    }
}

TEST(AnalisarComEsquema, LimitaListasEAninhamentoMesmoNoQueNaoGuarda) {
    EXPECT_TRUE(bj::Analisar(R"({"lista": [{}, {}, {}]})", esquemaExemplo()).has_value());
    // Four empty items exceed the cap of 3 even though none of them holds anything to keep.
    const auto longa = bj::Analisar(R"({"lista": [{}, {}, {}, {}]})", esquemaExemplo());
    ASSERT_FALSE(longa.has_value());
    EXPECT_EQ(longa.error().mensagem(), "json: lista com mais de 3 itens");

    // The 70-deep array sits under "x", which the schema drops, yet it still counts against the
    // nesting limit.
    const std::string fundo = R"({"x": )" + std::string(70, '[') + std::string(70, ']') + "}";
    const auto profundo = bj::Analisar(fundo, esquemaExemplo());
    ASSERT_FALSE(profundo.has_value());
    EXPECT_NE(profundo.error().mensagem().find("aninhamento"), std::string::npos);
}

TEST(LerListaEmFluxo, EntregaCadaElementoEParaNaPrimeiraFalha) {
    const auto lerTodos = [](const std::string& texto, std::vector<std::string>& vistos) {
        std::istringstream entrada(texto);
        // The item schema keeps only "b". "Item" is the label used in the error messages.
        return bj::LerListaEmFluxo(entrada, bj::Esquema::Objeto({{"b", bj::Esquema::Valor()}}), "Item",
                                   [&vistos](const bj::json& item) -> vobrix::Resultado<void> {
                                       vistos.push_back(item.dump());
                                       // Any number fails, so the test can see where reading
                                       // stops.
                                       if (item.is_number()) return vobrix::falha("número não");
                                       return {};
                                   });
    };
    std::vector<std::string> vistos;
    // Items reach the callback one at a time, already pruned by the item schema. Text after the
    // list's closing bracket is not read, so {"b": 9} never appears.
    ASSERT_TRUE(lerTodos(R"([{"b": 1, "c": {"d": 2}}, null, [3], {}] [{"b": 9}])", vistos).has_value());
    EXPECT_EQ(vistos, (std::vector<std::string>{R"({"b":1})", "null", "[]", "{}"}));

    vistos.clear();
    // The callback's own error is returned unchanged and reading stops there. 7 is the second
    // item, so only two items were seen and {"b": 2} never reaches the callback.
    const auto falha = lerTodos(R"([{"b": 1}, 7, {"b": 2}])", vistos);
    ASSERT_FALSE(falha.has_value());
    EXPECT_EQ(falha.error().mensagem(), "número não");
    EXPECT_EQ(vistos.size(), 2u);

    // A null or empty top level counts as an empty list and calls the callback zero times. An
    // object is refused with a message naming the label and the kind received.
    for (const char* texto : {"null", "[]"}) {
        vistos.clear();
        EXPECT_TRUE(lerTodos(texto, vistos).has_value()) << texto;
        EXPECT_TRUE(vistos.empty()) << texto;
    }
    const auto objeto = lerTodos(R"({"b": 1})", vistos);
    ASSERT_FALSE(objeto.has_value());
    EXPECT_EQ(objeto.error().mensagem(), "json: esperada uma lista de Item, recebido object");
}

}  // namespace
