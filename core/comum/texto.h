#pragma once
// Text helpers every layer shares: one notion of white space, shortening by characters,
// reading plain decimal counts, and the hexadecimal codec. Texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vobrix::texto {

// --- White space -------------------------------------------------------------------------

// The byte length of the white-space character that starts at texto[i], or 0. White space is
// Unicode's: ASCII space, tab, line feed, vertical tab, form feed and carriage return, NEL
// (U+0085), no-break space (U+00A0) and the other space separators (U+1680, U+2000-U+200A,
// U+202F, U+205F, U+3000), and the line and paragraph separators (U+2028, U+2029) - what a
// pasted address or mnemonic may bring along.
[[nodiscard]] std::size_t TamanhoEspaco(std::string_view texto, std::size_t i);

// `texto` without white space at either end (a view into `texto`).
[[nodiscard]] std::string_view Aparar(std::string_view texto);

// --- Characters ----------------------------------------------------------------------------

// The byte length of the valid UTF-8 sequence at texto[i] (1 to 4), or 0 when none starts
// there (overlong forms, surrogates and values above U+10FFFF are invalid).
[[nodiscard]] std::size_t TamanhoUtf8(std::string_view texto, std::size_t i);

// Whether `texto` is valid UTF-8 throughout.
[[nodiscard]] bool Utf8Valido(std::string_view texto);

// Characters are UTF-8 code points; a byte that does not start a valid sequence counts as one
// character of its own, so no cut ever falls inside a valid sequence.
[[nodiscard]] std::size_t ContarCaracteres(std::string_view texto);

// The first `n` characters of `texto` (all of it when it has fewer).
[[nodiscard]] std::string_view Prefixo(std::string_view texto, std::size_t n);

// The last `n` characters of `texto` (all of it when it has fewer).
[[nodiscard]] std::string_view Sufixo(std::string_view texto, std::size_t n);

// `texto` unchanged when it has at most `limite` characters; otherwise its first `primeiros`
// characters, "..." and its last `ultimos` characters. The screens use (16, 8, 8) for
// counterparties and card addresses, (16, 12, 4) for validator addresses and (16, 16, 0) for
// hashes.
[[nodiscard]] std::string Encurtar(std::string_view texto, std::size_t limite, std::size_t primeiros,
                                   std::size_t ultimos);

// `c` with A-Z made a-z; every other byte (UTF-8 included) as it is.
[[nodiscard]] constexpr char MinusculaAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `texto` with A-Z made a-z, byte by byte.
[[nodiscard]] std::string MinusculasAscii(std::string_view texto);

// --- Numbers -----------------------------------------------------------------------------

// A count written with ASCII digits only: no sign, no white space, no separators, at least one
// digit (leading zeros are fine). nullopt for anything else and above 18446744073709551615.
[[nodiscard]] std::optional<std::uint64_t> LerDecimalU64(std::string_view texto);

// --- Hexadecimal ---------------------------------------------------------------------------

// Lower-case hexadecimal of `dados`, high nibble first.
[[nodiscard]] std::string ParaHex(std::span<const unsigned char> dados);

// Decodes hexadecimal of either letter case. Fails, leaving `destino` untouched, on an odd
// length or any character that is not a hex digit.
[[nodiscard]] bool DeHex(std::string_view texto, std::vector<unsigned char>& destino);

// Decodes exactly destino.size() bytes in place (for secrets, which must not pass through a
// vector that is freed unwiped). Fails unless `texto` has exactly twice that many hex digits;
// the whole text is checked before a byte is written, so on failure `destino` is untouched.
[[nodiscard]] bool DeHexExato(std::string_view texto, std::span<unsigned char> destino);

// Whether every character of `texto` is a hexadecimal digit (0-9, a-f, A-F); true for "".
[[nodiscard]] bool SoHex(std::string_view texto);

}  // namespace vobrix::texto
