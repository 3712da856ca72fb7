// Amounts typed in coins, the exact balance sums and the decimal texts of the screens.
#include "comum/valor.h"

#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace vv = vobrix::valor;
using vv::ErroQuantia;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(LerQuantia, ConverteParaTovrelArredondandoMetadesParaLongeDoZero) {
    const struct {
        std::string_view texto;
        std::uint64_t tovrel;
    } casos[] = {
        {"1,5", 150'000'000},
        {"10,5", 1'050'000'000},
        {"0.1", 10'000'000},
        {"1", 100'000'000},
        {"+2", 200'000'000},
        {"1e3", 100'000'000'000},
        {".5", 50'000'000},
        {"0x1.8p0", 150'000'000},  // hexadecimal floating point
        {"0.000000005", 1},        // half: away from zero, not to even
        {"0.000000025", 3},
        {"0.000000015", 1},  // in double precision the product is 1.4999999999999998
        {"0.000000004", 0},  // greater than zero as typed: accepted, sent as 0
        {"0.000000001", 0},
        {"184467440737", 18'446'744'073'699'999'744u},  // the double nearest to the product
    };
    for (const auto& c : casos) {
        const auto q = vv::LerQuantia(c.texto);
        ASSERT_TRUE(q.has_value()) << c.texto;
        EXPECT_EQ(q->tovrel, c.tovrel) << c.texto;
        EXPECT_FALSE(q->excede) << c.texto;
        EXPECT_GT(q->moedas, 0) << c.texto;
    }
    EXPECT_DOUBLE_EQ(vv::LerQuantia("1,5")->moedas, 1.5);
}

TEST(LerQuantia, RecusaOQueNaoEUmNumeroFinitoMaiorQueZero) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view texto;
        ErroQuantia erro;
    } casos[] = {
        {"", ErroQuantia::NaoNumero},
        {"1.5 ", ErroQuantia::NaoNumero},  // white space is not removed
        {"1,5 ", ErroQuantia::NaoNumero},
        {" 10", ErroQuantia::NaoNumero},
        {"\t1", ErroQuantia::NaoNumero},
        {"1.5abc", ErroQuantia::NaoNumero},
        {"1,5,0", ErroQuantia::NaoNumero},
        {"1 000", ErroQuantia::NaoNumero},
        {"abc", ErroQuantia::NaoNumero},
        {"0x", ErroQuantia::NaoNumero},
        {"--1", ErroQuantia::NaoNumero},
        {"1\0"sv, ErroQuantia::NaoNumero},
        {"inf", ErroQuantia::NaoFinita},
        {"-inf", ErroQuantia::NaoFinita},
        {"Infinity", ErroQuantia::NaoFinita},
        {"nan", ErroQuantia::NaoFinita},
        {"NAN(1)", ErroQuantia::NaoFinita},
        {"1e400", ErroQuantia::NaoFinita},  // beyond the double range
        {"0", ErroQuantia::NaoPositiva},
        {"0,0", ErroQuantia::NaoPositiva},
        {"-0", ErroQuantia::NaoPositiva},
        {"-1", ErroQuantia::NaoPositiva},
        {"1e-400", ErroQuantia::NaoPositiva},  // underflows to zero
    };
    for (const auto& c : casos) {
        const auto q = vv::LerQuantia(c.texto);
        ASSERT_FALSE(q.has_value()) << c.texto;
        EXPECT_EQ(q.error(), c.erro) << c.texto;
    }
}

TEST(LerQuantia, ProdutoDe2A64OuMaisExcedeQualquerSaldo) {
    for (std::string_view texto : {"184467440737.09551616", "1e12", "1e300"}) {
        const auto q = vv::LerQuantia(texto);
        ASSERT_TRUE(q.has_value()) << texto;
        EXPECT_TRUE(q->excede) << texto;
        EXPECT_EQ(q->tovrel, 0u) << texto;
        EXPECT_EQ(vv::Necessario(*q, 0), std::nullopt) << texto;
    }
}

TEST(Necessario, SomaExataSemDarAVolta) {
    EXPECT_EQ(vv::SomarExato(100'000'000, 10'000), 100'010'000u);
    EXPECT_EQ(vv::SomarExato(kMax, 0), kMax);
    EXPECT_EQ(vv::SomarExato(kMax, 1), std::nullopt);
    EXPECT_EQ(vv::SomarExato(kMax - 5, 10), std::nullopt);

    // "Máximo" with balance 100,010,000 and fee 10,000 writes 1.00000000; sending it needs
    // exactly the balance.
    const auto q = vv::LerQuantia(vv::FormatarTovrel(100'010'000 - 10'000, 8));
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(vv::Necessario(*q, 10'000), 100'010'000u);
    EXPECT_EQ(vv::Necessario(vv::Quantia{.moedas = 1e11, .tovrel = kMax, .excede = false}, 1), std::nullopt);
}

TEST(Formatar, TovrelExatoEmInteirosComArredondamentoParaLonge) {
    const struct {
        std::uint64_t tovrel;
        int casas;
        std::string_view esperado;
    } casos[] = {
        {150'000'000, 4, "1.5000"}, {1, 4, "0.0000"},          {150'000'000, 2, "1.50"},
        {1, 2, "0.00"},             {100'000'000, 8, "1.00000000"}, {12'345'678, 8, "0.12345678"},
        {0, 4, "0.0000"},           {kMax, 2, "184467440737.10"},
        // Past 2^53 a double merges neighbours; the text must still tell them apart.
        {10'000'000'000'000'001, 8, "100000000.00000001"}, {kMax, 8, "184467440737.09551615"},
        // Ties go away from zero, as typed amounts do, and a carry reaches the whole coins.
        {15'000, 4, "0.0002"}, {14'999, 4, "0.0001"}, {99'999'999, 4, "1.0000"}, {50'000'000, 0, "1"},
        {49'999'999, 0, "0"}, {12'345, 17, "0.00012345000000000"}, {12'345, 99, "0.00012345000000000"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(vv::FormatarTovrel(c.tovrel, c.casas), c.esperado) << c.tovrel << " " << c.casas;
    }
    // The node's doubles still go through printf, which rounds an exact binary tie to even.
    EXPECT_EQ(vv::FormatarMoedas(0.125, 2), "0.12");
    EXPECT_EQ(vv::FormatarMoedas(1e-9, 8), "0.00000000");
}

// A Qt application takes LC_NUMERIC from the environment; under a Brazilian locale the C
// library reads and writes "1,5". Amounts must not follow it.
TEST(Formatar, NaoDependeDoLocaleDoProcesso) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vobrix-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string comando = "localedef -i pt_BR -f UTF-8 '" + (dir / "pt_BR.UTF-8").string() + "' >/dev/null 2>&1";
    const int estado = std::system(comando.c_str());
    if (estado == -1 || !WIFEXITED(estado) || WEXITSTATUS(estado) > 1) {  // 1: warnings only
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef cannot build pt_BR here";
    }
    ::setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
    char amostra[16];
    std::snprintf(amostra, sizeof amostra, "%.2f", 1.5);
    const std::string vistoPeloC = amostra;

    const std::string formatado = vv::FormatarTovrel(150'000'000, 4);
    const auto lido = vv::LerQuantia("1.5");

    ::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);

    EXPECT_EQ(vistoPeloC, "1,50");  // the locale really is in force
    EXPECT_EQ(formatado, "1.5000");
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->tovrel, 150'000'000u);
}

}  // namespace
