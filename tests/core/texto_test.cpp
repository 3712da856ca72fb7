// White space, shortening by characters, digit-only counts and the hex codec.
#include "comum/texto.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace vt = vobrix::texto;
using namespace std::string_view_literals;

TEST(Aparar, TiraEspacosAsciiEUnicodeDasPontas) {
    // Trimming looks at decoded code points at both ends only. ASCII and the listed Unicode spaces
    // go, and a zero-width space stays. Bytes that do not form a valid sequence are kept, so
    // trimming stops at them.
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"  abc \t\n", "abc"},
        {"a b", "a b"},                                 // inside stays
        {"\u00a0abc\u3000", "abc"},                     // no-break space, ideographic space
        {"\u2028\u2029x\u0085\u202f\u205f\u1680", "x"},  // line/paragraph separators, NEL...
        {"\u2000\u200ax\u2009", "x"},
        {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not white space
        {"\u00e9 ", "\u00e9"},
        {"x\xe2\x80", "x\xe2\x80"},          // a cut-off sequence is not white space
        {"\xc2 ", "\xc2"},                   // an invalid byte is kept, the space after it goes
    };
    for (const auto& [entrada, esperado] : casos) {
        EXPECT_EQ(vt::Aparar(entrada), esperado) << entrada;
    }
    // TamanhoEspaco gives the byte length of the white-space character at the given offset: U+3000
    // takes 3 bytes in UTF-8. It gives 0 when there is none there, including at the end of the
    // text.
    EXPECT_EQ(vt::TamanhoEspaco("a\u3000", 1), 3u);
    EXPECT_EQ(vt::TamanhoEspaco("a", 1), 0u);
}

TEST(Encurtar, PorCaracteresNuncaNoMeioDeUm) {
    const std::string addr = "02" + std::string(6, '1') + std::string(50, '2') + "87654321";  // 66
    ASSERT_EQ(addr.size(), 66u);
    const std::string dezesseis(16, 'x');
    const std::string acentos = "\u00e1\u00e9\u00ed\u00f3\u00fa\u00e3\u00f5\u00e7\u00c1\u00c9\u00cd\u00d3\u00da\u00c3\u00d5\u00c7\u00e0";  // 17
    // Encurtar keeps the text when its character count is at most limite. Otherwise it keeps
    // primeiros characters, "..." and ultimos characters. Four emoji are cut with limite 3 and
    // kept whole with limite 4, although they are 16 bytes, so counting is by code point.
    const struct {
        std::string_view texto;
        std::size_t limite, primeiros, ultimos;
        std::string_view esperado;
    } casos[] = {
        {addr, 16, 8, 8, "02111111...87654321"},
        {addr, 16, 12, 4, "021111112222...4321"},
        {dezesseis, 16, 8, 8, dezesseis},
        {"0123456789abcdefg", 16, 16, 0, "0123456789abcdef..."},
        {"0123456789abcdef", 16, 16, 0, "0123456789abcdef"},
        {"", 16, 8, 8, ""},
        {acentos, 16, 8, 8, "\u00e1\u00e9\u00ed\u00f3\u00fa\u00e3\u00f5\u00e7...\u00c9\u00cd\u00d3\u00da\u00c3\u00d5\u00c7\u00e0"},
        {"\U0001F600\U0001F600\U0001F600\U0001F600", 3, 1, 1, "\U0001F600...\U0001F600"},
        {"\U0001F600\U0001F600\U0001F600\U0001F600", 4, 1, 1, "\U0001F600\U0001F600\U0001F600\U0001F600"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(vt::Encurtar(c.texto, c.limite, c.primeiros, c.ultimos), c.esperado) << c.texto;
    }
    // 8 + 3 + 8 = 19 bytes, the three dots included.
    EXPECT_EQ(vt::Encurtar(addr, 16, 8, 8).size(), 19u);
}

TEST(Caracteres, ContaPrefixoESufixoPorPontoDeCodigo) {
    // Each invalid byte counts as one character of its own. Prefixo and Sufixo return the whole
    // text when asked for more characters than it has.
    EXPECT_EQ(vt::ContarCaracteres("a\u00e7\U0001F600"), 3u);
    EXPECT_EQ(vt::ContarCaracteres("\xff\xfe"), 2u);  // each invalid byte on its own
    EXPECT_EQ(vt::Prefixo("a\u00e7\u00e3o", 2), "a\u00e7");
    EXPECT_EQ(vt::Prefixo("ab", 8), "ab");
    EXPECT_EQ(vt::Sufixo("a\u00e7\u00e3o", 2), "\u00e3o");
    EXPECT_EQ(vt::Sufixo("ab", 8), "ab");
    EXPECT_TRUE(vt::Utf8Valido("a\u00e7\U0001F600"));
    // Refused in order: a lone lead byte, an overlong form, an encoded surrogate, a value past
    // U+10FFFF and a stray continuation byte.
    for (std::string_view ruim : {"\xc3"sv, "\xc0\xaf"sv, "\xed\xa0\x80"sv, "\xf4\x90\x80\x80"sv, "\x80"sv}) {
        EXPECT_FALSE(vt::Utf8Valido(ruim)) << ruim;
    }
}

TEST(LerDecimalU64, SoDigitosAsciiSemEstouro) {
    // Only plain ASCII digits are accepted, leading zeros included. Any sign, space, separator,
    // exponent, non-ASCII digit or embedded NUL gives nullopt. A value past 2^64-1 also gives
    // nullopt, and the first overflowing case is one more than the maximum.
    const std::pair<std::string_view, std::optional<std::uint64_t>> casos[] = {
        {"0", 0},
        {"10000", 10000},
        {"007", 7},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"1_000", std::nullopt},
        {"\u0663", std::nullopt},  // ARABIC-INDIC DIGIT THREE
        {"1\0"sv, std::nullopt},
    };
    for (const auto& [texto, esperado] : casos) {
        EXPECT_EQ(vt::LerDecimalU64(texto), esperado) << texto;
    }
}

// Only bytes A-Z change. The bytes right beside the two letter ranges, "@", "[", "`" and "{",
// catch an off-by-one range check.
TEST(MinusculasAscii, SoAsLetrasAsciiMaiusculasMudam) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"", ""},
        {"02ABCDEF", "02abcdef"},
        {"HTTPS://Nó@Z", "https://nó@z"},  // a UTF-8 letter is left as it is
        {"[`{@", "[`{@"},                   // the bytes beside A-Z and a-z
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(vt::MinusculasAscii(entrada), esperado) << entrada;
}

TEST(Hex, CodificaMinusculoEDecodificaAmbasAsCaixasERecusaOResto) {
    // Encoding always writes lowercase, two digits per byte.
    EXPECT_EQ(vt::ParaHex(std::vector<unsigned char>{0x0a, 0xbc, 0xff}), "0abcff");
    EXPECT_EQ(vt::ParaHex(std::vector<unsigned char>{}), "");
    const std::pair<std::string_view, std::optional<std::vector<unsigned char>>> casos[] = {
        {"", std::vector<unsigned char>{}},
        {"00ff", std::vector<unsigned char>{0x00, 0xff}},
        {"ABcd", std::vector<unsigned char>{0xab, 0xcd}},
        {"abc", std::nullopt},
        {"0g", std::nullopt},
        {"00\n", std::nullopt},
        {" 00", std::nullopt},
        {"0x00", std::nullopt},
        {"+0", std::nullopt},
    };
    for (const auto& [texto, esperado] : casos) {
        // The vector is seeded with 0x55 so a success is seen to replace the contents rather than
        // append: "" leaves it empty. Decoding needs an even count of digits in either case, with
        // no prefix, sign or white space.
        std::vector<unsigned char> v{0x55};
        EXPECT_EQ(vt::DeHex(texto, v), esperado.has_value()) << texto;
        EXPECT_EQ(v, esperado.value_or(std::vector<unsigned char>{0x55})) << texto;  // untouched on failure
    }
}

TEST(Hex, DecodificacaoExataNaoEscreveNadaQuandoFalha) {
    // DeHexExato needs exactly twice the destination size in digits. It checks every digit before
    // writing, so "abzz" leaves even the first byte alone.
    std::array<unsigned char, 2> destino{0x11, 0x22};
    EXPECT_FALSE(vt::DeHexExato("ab", destino));      // too short
    EXPECT_FALSE(vt::DeHexExato("abcdef", destino));  // too long
    EXPECT_FALSE(vt::DeHexExato("abzz", destino));    // second byte bad: the first is not written
    EXPECT_EQ(destino, (std::array<unsigned char, 2>{0x11, 0x22}));
    EXPECT_TRUE(vt::DeHexExato("AbCd", destino));
    EXPECT_EQ(destino, (std::array<unsigned char, 2>{0xab, 0xcd}));
}

}  // namespace
