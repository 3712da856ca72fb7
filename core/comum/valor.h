#pragma once
// Amounts: reading what a user typed in coins, the exact sums the balance checks need, and
// the fixed-decimal texts the screens show. 1 VBX = 100,000,000 tovrel.
//
// Everything here is independent of the process locale: a Qt application sets LC_NUMERIC from
// the environment, and a Brazilian locale would otherwise read and write "1,5".

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vobrix::valor {

inline constexpr std::uint64_t kTovrelPorVBX = 100'000'000;

// An amount typed in coins.
struct Quantia {
    double moedas = 0;         // the number as read, greater than zero
    std::uint64_t tovrel = 0;  // moedas x 10^8 rounded half away from zero; 0 when `excede`
    bool excede = false;       // the product is 2^64 or more: more than any balance
    friend bool operator==(const Quantia&, const Quantia&) = default;
};

enum class ErroQuantia {
    NaoNumero,    // empty, or not a number in full (white space anywhere counts as not a number)
    NaoFinita,    // infinity, not-a-number, or beyond the range of a double
    NaoPositiva,  // zero or negative
};

// Reads `texto` as an amount in coins. Every "," counts as "."; nothing is trimmed. The whole
// text must be one floating-point number as strtod reads it in the "C" locale (optional sign,
// digits with a fraction and an exponent, or hexadecimal floating point such as "0x1.8p0");
// the words "inf", "infinity" and "nan" are refused. A number greater than zero whose tovrel
// count rounds to 0 (0.000000004) is accepted with tovrel 0.
[[nodiscard]] std::expected<Quantia, ErroQuantia> LerQuantia(std::string_view texto);

// a + b, or nullopt when the sum does not fit in 64 bits (it never wraps).
[[nodiscard]] std::optional<std::uint64_t> SomarExato(std::uint64_t a, std::uint64_t b);

// What a transfer of `quantia` with fee `taxa` needs from the balance, exactly; nullopt when it
// is 2^64 or more (no balance covers it).
[[nodiscard]] std::optional<std::uint64_t> Necessario(const Quantia& quantia, std::uint64_t taxa);

// tovrel / 10^8 in double precision.
[[nodiscard]] double TovrelParaMoedas(std::uint64_t tovrel);

// printf "%.<casas>f" of `moedas` ("%.4f" of 1.5 is "1.5000"), always with a "." whatever the
// locale. `casas` is clamped to 0..17.
[[nodiscard]] std::string FormatarMoedas(double moedas, int casas);

// tovrel / 10^8 with `casas` decimals (clamped to 0..17), computed exactly in integers and
// rounded half away from zero: how amounts (8), history entries (4) and stakes (2) are shown.
// Unlike a double, it tells every count of tovrel apart.
[[nodiscard]] std::string FormatarTovrel(std::uint64_t tovrel, int casas);

}  // namespace vobrix::valor
