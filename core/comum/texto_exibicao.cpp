/*
 * Rewrites untrusted text for display one UTF-8 sequence at a time. Each sequence becomes U+FFFD,
 * a space, nothing, or itself. Only emitted characters count against `maximo`.
 */
#include "comum/texto_exibicao.h"

#include <cstdint>

#include "comum/texto.h"

namespace vobrix {
namespace {

constexpr std::string_view kSubstituto = "\uFFFD";
constexpr std::string_view kReticencias = "\u2026";

// The code point of the valid UTF-8 sequence `s` (1 to 4 bytes).
std::int32_t pontoDe(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (s.size() == 1) return b0;
    // Masks keep the lead byte's payload bits: E2 80 A8 gives 0x02, then 0x80, then 0x2028.
    std::uint32_t cp = b0 & (s.size() == 2 ? 0x1Fu : s.size() == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
    return static_cast<std::int32_t>(cp);
}

bool ehFormatacaoBidi(std::int32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool viraEspaco(std::int32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

bool ehControle(std::int32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string TextoExibivel(std::string_view entrada, std::size_t maximo) {
    std::string saida;
    std::string_view texto = entrada;
    // The reservation is capped at 4 bytes per character times `maximo`.
    saida.reserve(texto.size() < 4 * maximo ? texto.size() : 4 * maximo);
    std::size_t caracteres = 0;
    // Where the output stood after `maximo - 1` characters: the cut goes there when the text
    // turns out to be longer than `maximo`.
    std::size_t corte = 0;
    while (!texto.empty()) {
        const std::size_t n = texto::TamanhoUtf8(texto, 0);
        std::string_view pedaco = texto.substr(0, n == 0 ? 1 : n);
        texto.remove_prefix(pedaco.size());
        // -1 marks an invalid byte; each such byte is replaced on its own.
        const std::int32_t ponto = n == 0 ? -1 : pontoDe(pedaco);
        if (ponto < 0) {
            pedaco = kSubstituto;
        } else if (viraEspaco(ponto)) {
            pedaco = " ";
        } else if (ehControle(ponto) || ehFormatacaoBidi(ponto)) {
            // Skipping here means removed characters never use up the limit.
            continue;
        }
        // The limit is checked only when another visible character arrives, so exactly `maximo`
        // characters pass intact; with maximo 3, "abcd" leaves "ab" plus the ellipsis.
        if (caracteres == maximo) {
            // With maximo 0, `maximo - 1` is never reached, so the result is empty without an
            // ellipsis.
            if (maximo == 0) return saida;
            saida.resize(corte);
            saida += kReticencias;
            return saida;
        }
        saida += pedaco;
        if (++caracteres == maximo - 1) corte = saida.size();
    }
    return saida;
}

}  // namespace vobrix
