// What a text from outside looks like once it may be shown.

#include "comum/texto_exibicao.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TextoExibivel, LimpaOQuePoderiaEnganarQuemLe) {
    const struct {
        std::string entrada;
        std::string esperado;
    } casos[] = {
        {"", ""},
        {"Bem-vindo à Vobrix! 🎉", "Bem-vindo à Vobrix! 🎉"},
        {"👨\u200D👩\u200D👧", "👨\u200D👩\u200D👧"},  // joiners of an emoji stay
        // An address that would read "…cba" reversed on screen.
        {"02ab\u202Eabc\u202C", "02ababc"},
        {"\u2066x\u2067y\u2068z\u2069\u200E\u200F\u061C\u202A\u202B\u202D", "xyz"},
        {"linha 1\nlinha 2\r\n\tfim\u2028!", "linha 1 linha 2   fim !"},
        {std::string("a\0b\x07" "c\x1b[31md\x7f", 12), "abc[31md"},
        {"a\u0085b\u009Fc\u00A0d", "abc\u00A0d"},  // C1 controls go, a no-break space stays
        // Invalid UTF-8: one replacement per byte.
        {"a\xff" "b", "a\uFFFDb"},
        {"\xe2\x82" "A", "\uFFFD\uFFFDA"},              // truncated sequence
        {"\xc0\xaf", "\uFFFD\uFFFD"},              // overlong "/"
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},    // a surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xf0\x9f\x8e", "\uFFFD\uFFFD\uFFFD"},                // emoji cut short at the end
    };
    for (const auto& c : casos) {
        EXPECT_EQ(vobrix::TextoExibivel(c.entrada), c.esperado) << c.entrada;
    }
}

TEST(TextoExibivel, CortaPorCaracteresNuncaDentroDeUm) {
    const struct {
        std::string entrada;
        std::size_t maximo;
        std::string esperado;
    } casos[] = {
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcd…"},
        {"ééééé", 5, "ééééé"},
        {"éééééé", 5, "éééé…"},
        {"🎉🎉🎉", 2, "🎉…"},
        {"ab", 1, "…"},
        {"a\u202Eb\u202Ec", 3, "abc"},  // what is removed does not count
        {"abc", 0, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(vobrix::TextoExibivel(c.entrada, c.maximo), c.esperado) << c.entrada << " / " << c.maximo;
    }

    // The default bound, on a text the size of a hostile reply.
    const std::string enorme(15u * 1024u * 1024u, 'x');
    const std::string cortado = vobrix::TextoExibivel(enorme);
    EXPECT_EQ(cortado, std::string(vobrix::kMaximoCaracteresExibicao - 1, 'x') + "…");
}

}  // namespace
