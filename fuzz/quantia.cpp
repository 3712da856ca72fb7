// The amount reader: what a user types in the amount field.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "comum/valor.h"
#include "exigir.h"

namespace valor = vobrix::valor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    const auto q = valor::LerQuantia(texto);
    if (!q) return 0;
    EXIGIR(std::isfinite(q->moedas) && q->moedas > 0);
    if (q->excede) {
        EXIGIR(q->tovrel == 0 && q->moedas * 1e8 >= 1.8e19);
    } else {
        // The count is the amount in tovrel, to the nearest unit.
        EXIGIR(std::fabs(static_cast<double>(q->tovrel) - q->moedas * 1e8) <= 0.5 + q->moedas * 1e8 * 1e-15);
    }
    // Formatting never fails, at any precision.
    for (int casas : {0, 4, 8, 17}) EXIGIR(!valor::FormatarMoedas(q->moedas, casas).empty());

    // A count shown with 8 decimals reads back as the same count, as long as a double holds
    // it to better than half a tovrel (up to ten million coins).
    if (!q->excede && q->tovrel > 0 && q->tovrel <= 1'000'000'000'000'000u) {
        const auto denovo = valor::LerQuantia(valor::FormatarTovrel(q->tovrel, 8));
        EXIGIR(denovo && denovo->tovrel == q->tovrel);
    }
    return 0;
}
