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

std::string FormatarTovrel(std::uint64_t tovrel, int casas) {
    casas = std::clamp(casas, 0, 17);
    // In integers all the way: a double holds only 53 bits, so 10^16 + 1 tovrel would read
    // as 100000000.00000000 while 10000000000000001 is what gets signed.
    std::uint64_t inteiro = tovrel / kTovrelPorVBX;
    std::uint64_t fracao = tovrel % kTovrelPorVBX;  // in tovrel, eight decimals
    constexpr int kCasasTovrel = 8;
    if (casas < kCasasTovrel) {
        std::uint64_t passo = 1;
        for (int i = casas; i < kCasasTovrel; ++i) passo *= 10;
        // Half away from zero, as amounts typed in coins are rounded.
        fracao = (fracao + passo / 2) / passo;
        std::uint64_t limite = kTovrelPorVBX / passo;
        if (fracao == limite) {
            fracao = 0;
            ++inteiro;
        }
    }
    std::string texto = std::to_string(inteiro);
    if (casas == 0) return texto;
    std::string digitos = std::to_string(fracao);
    const int largura = std::min(casas, kCasasTovrel);
    texto += '.';
    texto.append(static_cast<std::size_t>(largura) - std::min(digitos.size(), static_cast<std::size_t>(largura)), '0');
    texto += digitos;
    texto.append(static_cast<std::size_t>(casas - largura), '0');
    return texto;
}

}  // namespace vobrix::valor
