/*
 * Provides UTF-8-aware text helpers: white-space detection and trimming, sequence validation,
 * counting and cutting by code point, ASCII lowercasing, strict decimal parsing and a hex codec.
 * TamanhoUtf8 is the single validator. passo turns its 0 for an invalid byte into a one-byte step,
 * and the counting, Prefixo, Sufixo, Encurtar and Aparar all walk the text with it, so a cut never
 * splits a valid sequence. The hex readers check the whole text with SoHex before writing
 * anything, so the destination is unchanged when they fail.
 */
#include "comum/texto.h"

namespace vobrix::texto {
namespace {

// Byte length of the character at texto[i] for counting and cutting: a lone invalid byte is
// a character of its own.
std::size_t passo(std::string_view texto, std::size_t i) {
    const std::size_t n = TamanhoUtf8(texto, i);
    return n == 0 ? 1 : n;
}

// Byte offset where character number `n` begins (texto.size() when there are fewer).
std::size_t deslocamento(std::string_view texto, std::size_t n) {
    std::size_t i = 0;
    // Each step advances at least one byte, so the loop ends; an `n` above the character count
    // stops at texto.size().
    for (std::size_t k = 0; k < n && i < texto.size(); ++k) i += passo(texto, i);
    return i;
}

// Gives the value of a hex digit in either case, or -1; SoHex rejects a text on that -1.
int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// --- White space -------------------------------------------------------------------------

std::size_t TamanhoEspaco(std::string_view s, std::size_t i) {
    // Bytes past the end read as 0, so a truncated sequence such as a final lone 0xC2 fails the
    // second-byte test instead of reading out of range.
    const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    if (i >= s.size()) return 0;
    const unsigned c0 = b(0);
    // The range '\t'..'\r' (0x09-0x0D) is tab, line feed, vertical tab, form feed and carriage
    // return.
    if (c0 == ' ' || (c0 >= '\t' && c0 <= '\r')) return 1;
    if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
    if (c0 == 0xE2 && b(1) == 0x80) {
        const unsigned c2 = b(2);
        // U+2000-U+200A, U+2028, U+2029, U+202F
        if ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) return 3;
    }
    if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

std::string_view Aparar(std::string_view texto) {
    std::size_t inicio = 0;
    while (const std::size_t n = TamanhoEspaco(texto, inicio)) inicio += n;
    // Scan forward so a cut always falls on a character boundary, remembering where the last
    // character that is not white space ended.
    std::size_t fim = inicio;
    for (std::size_t i = inicio; i < texto.size();) {
        if (const std::size_t n = TamanhoEspaco(texto, i)) {
            i += n;
        } else {
            i += passo(texto, i);
            // fim moves only past characters that are not white space, so trailing spaces are left
            // out: for "  ab " followed by U+00A0, inicio is 2 and fim is 4, giving "ab".
            fim = i;
        }
    }
    // For a text that is all white space, inicio equals the size and fim equals inicio, so the
    // view is empty.
    return texto.substr(inicio, fim - inicio);
}

// --- Characters ----------------------------------------------------------------------------

std::size_t TamanhoUtf8(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const auto cont = [&](std::size_t k) { return (b(k) & 0xC0u) == 0x80u; };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are excluded because they could only encode overlong two-byte forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned c1 = b(1);
        if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
        if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
        return cont(1) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned c1 = b(1);
        if (c == 0xF0 && c1 < 0x90) return 0;   // overlong
        if (c == 0xF4 && c1 >= 0x90) return 0;  // above U+10FFFF
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    }
    // Continuation bytes 0x80-0xBF and leads 0xF5-0xFF never start a sequence.
    return 0;
}

bool Utf8Valido(std::string_view texto) {
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t n = TamanhoUtf8(texto, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t ContarCaracteres(std::string_view texto) {
    std::size_t total = 0;
    // Each invalid byte counts as one character through passo, so "a\xFFb" counts 3.
    for (std::size_t i = 0; i < texto.size(); i += passo(texto, i)) ++total;
    return total;
}

std::string_view Prefixo(std::string_view texto, std::size_t n) { return texto.substr(0, deslocamento(texto, n)); }

std::string_view Sufixo(std::string_view texto, std::size_t n) {
    const std::size_t total = ContarCaracteres(texto);
    // Counts first, then skips total - n characters from the front, so the suffix starts on the
    // same boundaries the forward scan uses: 5 characters with n 2 start at character 3.
    return total <= n ? texto : texto.substr(deslocamento(texto, total - n));
}

std::string Encurtar(std::string_view texto, std::size_t limite, std::size_t primeiros, std::size_t ultimos) {
    // A text of exactly `limite` characters is returned whole; with (16, 8, 8) a 20-character text
    // becomes 8 + "..." + 8.
    if (ContarCaracteres(texto) <= limite) return std::string(texto);
    std::string curto(Prefixo(texto, primeiros));
    curto += "...";
    // With ultimos 0 the result ends in "...".
    if (ultimos > 0) curto += Sufixo(texto, ultimos);
    return curto;
}

std::string MinusculasAscii(std::string_view texto) {
    std::string s(texto);
    for (char& c : s) c = MinusculaAscii(c);
    return s;
}

// --- Numbers -----------------------------------------------------------------------------

std::optional<std::uint64_t> LerDecimalU64(std::string_view texto) {
    // An empty text is refused, so "" never reads as 0.
    if (texto.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : texto) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Each multiply and add is checked: "18446744073709551615" fits, while
        // "18446744073709551616" overflows on the final add and gives nullopt.
        if (__builtin_mul_overflow(v, std::uint64_t{10}, &v) || __builtin_add_overflow(v, d, &v)) return std::nullopt;
    }
    return v;
}

// --- Hexadecimal ---------------------------------------------------------------------------

std::string ParaHex(std::span<const unsigned char> dados) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string s;
    s.reserve(dados.size() * 2);
    for (unsigned char b : dados) {
        // High nibble first: byte 0xA5 gives "a5".
        s.push_back(kDigitos[b >> 4]);
        s.push_back(kDigitos[b & 0x0f]);
    }
    return s;
}

bool SoHex(std::string_view texto) {
    for (char c : texto) {
        if (valorHex(c) < 0) return false;
    }
    return true;
}

bool DeHexExato(std::string_view texto, std::span<unsigned char> destino) {
    // Once SoHex passes, valorHex in the loop never returns -1; an empty destination accepts only
    // "".
    if (texto.size() != destino.size() * 2 || !SoHex(texto)) return false;
    for (std::size_t i = 0; i < destino.size(); ++i) {
        destino[i] = static_cast<unsigned char>((valorHex(texto[2 * i]) << 4) | valorHex(texto[2 * i + 1]));
    }
    return true;
}

bool DeHex(std::string_view texto, std::vector<unsigned char>& destino) {
    if (texto.size() % 2 != 0 || !SoHex(texto)) return false;
    // Decodes into a fresh vector and moves it out only on success, so `destino` keeps its
    // contents on failure.
    std::vector<unsigned char> saida(texto.size() / 2);
    if (!DeHexExato(texto, saida)) return false;
    destino = std::move(saida);
    return true;
}

}  // namespace vobrix::texto
