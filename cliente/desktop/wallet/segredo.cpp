#include "wallet/segredo.h"

#include <openssl/crypto.h>

namespace wallet {

void ApagarMemoria(void* p, std::size_t n) noexcept {
    // OPENSSL_cleanse is written so the compiler cannot drop it as a dead store.
    if (p != nullptr && n != 0) OPENSSL_cleanse(p, n);
}

}  // namespace wallet
