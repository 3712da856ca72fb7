#pragma once
// Texts from outside (a node's message, a refusal's reason, an address or hash it sends) made
// safe to put on screen. A node must not be able to freeze a window with a huge text, nor make
// an address or hash read differently from what it is: right-to-left overrides and other
// invisible formatting reorder what the eye sees without changing the bytes.
//
// Qt-free, so the network layer applies it where such texts are decoded.

#include <cstddef>
#include <string>
#include <string_view>

namespace vobrix {

// Longest text shown, in characters (code points).
inline constexpr std::size_t kMaximoCaracteresExibicao = 512;

// Longest name (a contact's) shown beside other text, in characters.
inline constexpr std::size_t kMaximoCaracteresNome = 40;

// The text as it may be shown:
//  - each byte that is not part of valid UTF-8 (stray bytes, overlong forms, surrogates,
//    truncated sequences) becomes U+FFFD;
//  - tab, line breaks (also U+2028/U+2029) become a space; every other control character
//    (C0, DEL, C1) is removed;
//  - bidirectional formatting (U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069) is removed;
//  - a text longer than `maximo` characters keeps its first `maximo - 1` and ends in "…".
[[nodiscard]] std::string TextoExibivel(std::string_view texto, std::size_t maximo = kMaximoCaracteresExibicao);

}  // namespace vobrix
