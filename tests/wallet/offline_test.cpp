// Offline signing: the checks on what was typed, the export's exact bytes and its file.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "ambiente.h"
#include "wallet/chaves.h"
#include "wallet/offline.h"

namespace {

using wallet::RecusaOffline;

// Builds the private key whose 64 hex digits are 63 zeros followed by ultimoDigito. The result is
// dereferenced without a check, so the text must parse.
wallet::ChavePrivada chave(const char* ultimoDigito) {
    return *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + ultimoDigito);
}

// The signer's own address comes from key 1, and a distinct valid destination from key 2.
const std::string kProprio = wallet::ObterEnderecoHexString(chave("1"));
const std::string kDestino = wallet::ObterEnderecoHexString(chave("2"));

std::string maiusculas(std::string s) {
    // The cast to unsigned char keeps toupper away from negative char values, which it does not
    // accept.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(AssinaturaOffline, LeituraDoQueFoiDigitado) {
    struct Esperado {
        std::uint64_t valor, taxa, nonce;
    };
    // Amounts are decimal with a point or comma, scaled by 100'000'000, so "10,5" gives
    // 1'050'000'000. Amounts may not carry spaces. Zero, negative, inf, nan or a product past 64
    // bits is refused, as with "1e12", which gives 10^20. Destination, fee and nonce are trimmed.
    // A fee that is empty, zero, not a number, negative or past 64 bits falls back to 10000
    // instead of being refused. The nonce takes the whole unsigned 64-bit range.
    const struct {
        const char* caso;
        std::string destino, quantia, taxa, nonce;
        // A destination is compared without regard to letter case. It must be 66 hex digits in
        // compressed form, with an x inside the field. The signer's own address is refused even in
        // capitals. Checks run destination, own address, amount, nonce, and the first failure is
        // the answer.
        std::variant<Esperado, RecusaOffline> resultado;
    } casos[] = {
        {"virgula decimal", kDestino, "10,5", "10000", "0", Esperado{1'050'000'000, 10000, 0}},
        {"decimo", kDestino, "0.1", "10000", "1", Esperado{10'000'000, 10000, 1}},
        {"menor que um tovrel", kDestino, "0.000000001", "10000", "0", Esperado{0, 10000, 0}},
        {"espacos ao redor do destino, taxa e nonce", "  " + kDestino + "\t", "1", " 250 ", " 7 ",
         Esperado{100'000'000, 250, 7}},
        {"taxa vazia", kDestino, "1", "", "0", Esperado{100'000'000, 10000, 0}},
        {"taxa zero", kDestino, "1", "0", "0", Esperado{100'000'000, 10000, 0}},
        {"taxa com letras", kDestino, "1", "abc", "0", Esperado{100'000'000, 10000, 0}},
        {"taxa negativa", kDestino, "1", "-5", "0", Esperado{100'000'000, 10000, 0}},
        {"taxa acima de 64 bits", kDestino, "1", "18446744073709551616", "0", Esperado{100'000'000, 10000, 0}},
        {"nonce maximo", kDestino, "1", "1", "18446744073709551615",
         Esperado{100'000'000, 1, std::numeric_limits<std::uint64_t>::max()}},
        {"destino em maiusculas", maiusculas(kDestino), "1", "1", "0", Esperado{100'000'000, 1, 0}},

        {"destino curto", kDestino.substr(0, 65), "1", "1", "0", RecusaOffline::DestinoInvalido},
        {"destino nao hexadecimal", std::string(66, 'z'), "1", "1", "0", RecusaOffline::DestinoInvalido},
        {"destino fora do formato comprimido", "04" + kDestino.substr(2), "1", "1", "0",
         RecusaOffline::DestinoInvalido},
        {"x fora do corpo", "02" + std::string(64, 'f'), "1", "1", "0", RecusaOffline::DestinoInvalido},
        {"proprio endereco", kProprio, "1", "1", "0", RecusaOffline::ProprioEndereco},
        {"proprio endereco em maiusculas", maiusculas(kProprio), "1", "1", "0", RecusaOffline::ProprioEndereco},
        {"quantia com espaco", kDestino, " 10", "1", "0", RecusaOffline::QuantiaInvalida},
        {"quantia vazia", kDestino, "", "1", "0", RecusaOffline::QuantiaInvalida},
        {"quantia zero", kDestino, "0", "1", "0", RecusaOffline::QuantiaInvalida},
        {"quantia negativa", kDestino, "-1", "1", "0", RecusaOffline::QuantiaInvalida},
        {"quantia infinita", kDestino, "inf", "1", "0", RecusaOffline::QuantiaInvalida},
        {"quantia nan", kDestino, "nan", "1", "0", RecusaOffline::QuantiaInvalida},
        {"quantia acima de 64 bits de tovrel", kDestino, "1e12", "1", "0", RecusaOffline::QuantiaInvalida},
        {"nonce vazio", kDestino, "1", "1", "", RecusaOffline::NonceInvalido},
        {"nonce negativo", kDestino, "1", "1", "-1", RecusaOffline::NonceInvalido},
        {"nonce com letras", kDestino, "1", "1", "1a", RecusaOffline::NonceInvalido},
        // The first failing check decides.
        {"destino antes da quantia", "x", "abc", "1", "", RecusaOffline::DestinoInvalido},
        {"proprio antes da quantia", kProprio, "abc", "1", "", RecusaOffline::ProprioEndereco},
        {"quantia antes do nonce", kDestino, "abc", "1", "", RecusaOffline::QuantiaInvalida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The last argument only becomes geradoEm; the next test shows it leaves signature and
        // hash unchanged.
        const auto tx = wallet::AssinarTransacaoOffline(
            chave("1"), kProprio, {.destino = c.destino, .quantia = c.quantia, .taxa = c.taxa, .nonce = c.nonce}, 1);
        if (const auto* recusa = std::get_if<RecusaOffline>(&c.resultado)) {
            ASSERT_FALSE(tx.has_value());
            // A refusal carries no transaction, only the reason.
            EXPECT_EQ(tx.error(), *recusa);
            continue;
        }
        const auto& e = std::get<Esperado>(c.resultado);
        // Printing the error as an int names the refusal when a valid case is rejected.
        ASSERT_TRUE(tx.has_value()) << static_cast<int>(tx.error());
        EXPECT_EQ(tx->valor, e.valor);
        EXPECT_EQ(tx->taxa, e.taxa);
        EXPECT_EQ(tx->nonce, e.nonce);
        EXPECT_EQ(tx->de, kProprio);
        EXPECT_EQ(tx->para, kDestino);  // trimmed, lower case
        // The signature must be AssinarTransacao over the text built from the parsed numbers. So
        // in "taxa vazia" it covers the fee 10000, not the empty text typed.
        const std::string texto = wallet::TextoAssinaturaOffline(kProprio, kDestino, e.valor, e.taxa, e.nonce);
        EXPECT_EQ(tx->assinatura, wallet::AssinarTransacao(chave("1"), texto));
    }
}

// The same key and fields give the same signature and txHash whatever time is passed.
TEST(AssinaturaOffline, MesmosCamposMesmaAssinaturaEHash) {
    const wallet::EntradaOffline entrada{.destino = kDestino, .quantia = "2.5", .taxa = "", .nonce = "3"};
    const auto a = wallet::AssinarTransacaoOffline(chave("1"), kProprio, entrada, 1000);
    const auto b = wallet::AssinarTransacaoOffline(chave("1"), kProprio, entrada, 2000);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->assinatura, b->assinatura);
    EXPECT_EQ(a->txHash, b->txHash);
    EXPECT_EQ(a->geradoEm, 1000);
    EXPECT_EQ(b->geradoEm, 2000);
    // The signed text joins sender, destination, amount, fee and nonce with colons, numbers in
    // decimal, so "2.5" becomes 250000000.
    EXPECT_EQ(wallet::TextoAssinaturaOffline(kProprio, kDestino, 250000000, 10000, 3),
              kProprio + ":" + kDestino + ":250000000:10000:3");
}

TEST(AssinaturaOffline, ExportacaoByteAByte) {
    wallet::TransacaoOffline tx;
    tx.assinatura = "ab";
    tx.de = "<de&>";
    tx.geradoEm = 1765900000;
    tx.nonce = std::numeric_limits<std::uint64_t>::max();
    tx.para = "p\"q";
    tx.taxa = 10000;
    tx.txHash = "cd";
    tx.valor = 18446744073709551615ull;
    const auto texto = wallet::SerializarTransacaoOffline(tx);
    ASSERT_TRUE(texto.has_value());
    EXPECT_EQ(*texto,
              "{\n"
              "  \"assinatura\": \"ab\",\n"
              "  \"de\": \"\\u003cde\\u0026\\u003e\",\n"
              "  \"gerado_em\": 1765900000,\n"
              "  \"nonce\": 18446744073709551615,\n"
              "  \"para\": \"p\\\"q\",\n"
              "  \"taxa\": 10000,\n"
              "  \"tx_hash\": \"cd\",\n"
              "  \"valor\": 18446744073709551615\n"
              "}");
}

// Tests of saving an export, which need the temporary environment's wallet directory.
class SalvarOffline : public teste::AmbienteTemporario {};

TEST_F(SalvarOffline, ArquivoNoDiretorioDasCarteirasComOTextoExatoEModo0644) {
    const ::mode_t mascara = ::umask(077);  // the mode must not depend on the umask
    const auto caminho = wallet::SalvarTransacaoOffline(kProprio, "{\n  \"a\": 1\n}", 1765900123);
    ::umask(mascara);
    ASSERT_TRUE(caminho.has_value()) << caminho.error().mensagem();
    // The name is the wallet directory, then tx_assinada_, the first 8 characters of the sender's
    // address, an underscore, the timestamp and .signedtx.
    EXPECT_EQ(*caminho, diretorioCarteiras() + "/tx_assinada_" + kProprio.substr(0, 8) + "_1765900123.signedtx");
    EXPECT_EQ(teste::lerTudo(*caminho), "{\n  \"a\": 1\n}");
    // 0644 under umask 077 shows the mode is set explicitly, not left to the umask.
    EXPECT_EQ(teste::modo(*caminho), 0644u);
    // Nothing but the file: no temporary left behind.
    EXPECT_EQ(teste::entradas(diretorioCarteiras()).size(), 1u);

    // Saved again in the same second: replaced whole.
    ASSERT_TRUE(wallet::SalvarTransacaoOffline(kProprio, "x", 1765900123));
    EXPECT_EQ(teste::lerTudo(*caminho), "x");
}

TEST_F(SalvarOffline, FalhaDeEscritaDizPorque) {
    // The wallet directory's place is taken by a file: nothing can be written in it.
    std::filesystem::create_directories(raiz() + "/home/.config");
    // An empty file is written where the wallet directory would be, after its parent .config is
    // made.
    teste::escreverTudo(diretorioCarteiras(), "");
    const auto caminho = wallet::SalvarTransacaoOffline(kProprio, "{}", 1);
    ASSERT_FALSE(caminho.has_value());
    // The failure must carry a non-empty message saying why.
    EXPECT_FALSE(caminho.error().mensagem().empty());
}

}  // namespace
