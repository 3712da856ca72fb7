// The mnemonic and hex-key reader: what a user pastes into the restore screen.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "exigir.h"
#include "wallet/chaves.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);

    const auto normal = wallet::NormalizarMnemonic(texto);
    EXIGIR(wallet::NormalizarMnemonic(normal.ver()).ver() == normal.ver());

    if (const auto chave = wallet::ObterChavePrivadaDeTexto(texto)) {
        const std::string endereco = wallet::ObterEnderecoHexString(*chave);
        EXIGIR(endereco.size() == 66 && (endereco.starts_with("02") || endereco.starts_with("03")));
    }

    // Words made from any entropy of a valid size are valid words again.
    if (tamanho == 16 || tamanho == 20 || tamanho == 24 || tamanho == 28 || tamanho == 32) {
        const auto palavras = wallet::MnemonicDeEntropia(std::span<const unsigned char>(dados, tamanho));
        EXIGIR(palavras && wallet::ValidarMnemonic(palavras->ver()));
    }
    return 0;
}
