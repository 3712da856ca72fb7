// The wallet file loader, both formats, up to the key derivation (scrypt would make every run
// take a tenth of a second), then the decryption with a key no file has; the decrypted
// payload's reader and the address book's reader on the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exigir.h"
#include "wallet/cripto.h"
#include "wallet/json_carteira.h"
#include "wallet/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);

    if (const auto arquivo = wallet::LerArquivoCarteira(texto)) {
        EXIGIR(arquivo->nonce.size() == wallet::cripto::kTamanhoNonce);
        EXIGIR(wallet::cripto::ValidarParametrosScrypt(arquivo->n, arquivo->r, arquivo->p).has_value());
        const wallet::cripto::Chave32 chave{};
        (void)wallet::cripto::AbrirAesGcm(chave, arquivo->nonce, arquivo->cifrado);
    }

    // The payload is read by hand (so that no copy of the secret is left unwiped). Whatever
    // it finds, written the way a save writes it, reads back the same.
    wallet::TextoSecreto mnemonic;
    if (wallet::json_carteira::LerPayload(texto, mnemonic)) {
        std::string escrito = "{\"mnemonic\":";
        if (wallet::json_carteira::AnexarTextoJson(escrito, mnemonic.ver())) {
            escrito += ",\"criado_em\":1}";
            wallet::TextoSecreto relido;
            EXIGIR(wallet::json_carteira::LerPayload(escrito, relido) && relido.ver() == mnemonic.ver());
        }
    }

    (void)wallet::json_carteira::LerContatos(texto);
    return 0;
}
