#include "comum/valor.h"

#include <locale.h>  // newlocale, uselocale, locale_t (POSIX)
#include <stdlib.h>  // strtod_l (glibc)

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vobrix::valor {
namespace {

// The "C" locale, made once: numbers are read and written with "." whatever LC_NUMERIC says.
locale_t localeC() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

bool espacoC(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 2^64 as a double (exact).
constexpr double kDoisA64 = 18446744073709551616.0;

}  // namespace

std::expected<Quantia, ErroQuantia> LerQuantia(std::string_view texto) {
    // strtod skips white space at the start; a typed amount may have none anywhere.
    if (texto.empty() || espacoC(texto.front())) return std::unexpected(ErroQuantia::NaoNumero);
    std::string copia(texto);
    std::replace(copia.begin(), copia.end(), ',', '.');

    char* fim = nullptr;
    const locale_t c = localeC();
    const double moedas = c != locale_t{} ? strtod_l(copia.c_str(), &fim, c) : std::strtod(copia.c_str(), &fim);
    // A NUL inside the text also stops the reading short of the end.
    if (fim != copia.c_str() + copia.size()) return std::unexpected(ErroQuantia::NaoNumero);
    // ERANGE on underflow still gives a usable (tiny or zero) value; overflow gives infinity.
    if (!std::isfinite(moedas)) return std::unexpected(ErroQuantia::NaoFinita);
    if (!(moedas > 0)) return std::unexpected(ErroQuantia::NaoPositiva);

    Quantia q;
    q.moedas = moedas;
    const double arredondado = std::round(moedas * static_cast<double>(kTovrelPorVBX));
    if (arredondado >= kDoisA64) {
        q.excede = true;
    } else {
        q.tovrel = static_cast<std::uint64_t>(arredondado);
    }
    return q;
}

std::optional<std::uint64_t> SomarExato(std::uint64_t a, std::uint64_t b) {
    std::uint64_t soma = 0;
    if (__builtin_add_overflow(a, b, &soma)) return std::nullopt;
    return soma;
}

std::optional<std::uint64_t> Necessario(const Quantia& quantia, std::uint64_t taxa) {
    if (quantia.excede) return std::nullopt;
    return SomarExato(quantia.tovrel, taxa);
}

double TovrelParaMoedas(std::uint64_t tovrel) {
    return static_cast<double>(tovrel) / static_cast<double>(kTovrelPorVBX);
}

std::string FormatarMoedas(double moedas, int casas) {
    casas = std::clamp(casas, 0, 17);
    const locale_t c = localeC();
    const locale_t anterior = c != locale_t{} ? uselocale(c) : locale_t{};
    // 309 integer digits, sign, point and 17 decimals fit.
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", casas, moedas);
    if (anterior != locale_t{}) uselocale(anterior);
    if (n < 0) return {};
    return std::string(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string FormatarTovrel(std::uint64_t tovrel, int casas) { return FormatarMoedas(TovrelParaMoedas(tovrel), casas); }

}  // namespace vobrix::valor
