// The node-reply decoders: the first byte picks the reply, the rest is its body.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exigir.h"
#include "network/api_cliente.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    const std::string_view corpo(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    switch (dados[0] % 2) {
        case 0:
            (void)network::DecodificarInfoConta(corpo);
            break;
        default:
            (void)network::DecodificarHistorico(corpo);
            break;
    }
    return 0;
}
