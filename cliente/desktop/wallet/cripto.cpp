/*
 * Implements the wallet's primitives over three sources: libsodium for SHA-256 and scrypt, the
 * getrandom system call for random bytes, and OpenSSL for PBKDF2 and AES-256-GCM. Each fallible
 * call returns a vobrix::Resultado whose error is a text. OpenSSL failures take their reason from
 * OpenSSL's error queue and then empty it. libsodium is started once per process by iniciarSodium,
 * and both GCM directions get their context from prepararGcm. PBKDF2 and scrypt wipe their output
 * on failure, and decrypted text is held only in a TextoSecreto.
 */
#include "wallet/cripto.h"

#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <system_error>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <sodium.h>

namespace wallet::cripto {
namespace {

// Reads only the oldest queued OpenSSL error, truncated to the 256-byte buffer, then clears the
// whole queue so that leftovers from this failure are not reported by the next one. With an empty
// queue the result is just `onde`.
std::string erroOpenssl(std::string_view onde) {
    std::string texto(onde);
    const unsigned long codigo = ERR_get_error();
    if (codigo != 0) {
        char buffer[256];
        ERR_error_string_n(codigo, buffer, sizeof buffer);
        texto += ": ";
        texto += buffer;
    }
    ERR_clear_error();
    return texto;
}

const unsigned char* bytesDe(std::string_view texto) {
    // Never hand a null pointer to C APIs, even for an empty text.
    static const unsigned char vazio[1] = {0};
    return texto.empty() ? vazio : reinterpret_cast<const unsigned char*>(texto.data());
}

vobrix::Resultado<void> iniciarSodium() {
    // The function-local static makes sodium_init run once, on the first call from any thread. Its
    // result is kept, so a failure then is reported by every later call.
    static const int estado = sodium_init();  // 0 first time, 1 already done, -1 failure
    if (estado < 0) return vobrix::falha("libsodium nao pode ser iniciada");
    return {};
}

struct LiberaCtx {
    void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, LiberaCtx>;

// Creates a GCM context with the key and a 12-byte nonce set, for encryption or decryption.
vobrix::Resultado<CipherCtx> prepararGcm(const Chave32& chave, std::span<const unsigned char> nonce, bool cifrar) {
    if (nonce.size() != kTamanhoNonce) return vobrix::falha("AES-256-GCM: o nonce deve ter 12 bytes");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return vobrix::falha(erroOpenssl("AES-256-GCM: sem memoria"));
    const int enc = cifrar ? 1 : 0;
    // The order is the cipher alone, then the nonce length, then key and nonce, because the nonce
    // length has to be known before the nonce is given.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kTamanhoNonce), nullptr) != 1 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, chave.data(), nonce.data(), enc) != 1) {
        return vobrix::falha(erroOpenssl("AES-256-GCM"));
    }
    return ctx;
}

}  // namespace

// Hashing and the random source go without OpenSSL, which reads its configuration and sets
// up its own generator on first use: milliseconds that a new wallet's first screen, drawing
// its words at once, would otherwise wait for.

Digest Sha256(std::span<const unsigned char> dados) {
    // Hashing needs none of what libsodium's start-up can fail at.
    (void)iniciarSodium();
    Digest d{};
    // An empty span may carry a null pointer, so the pointer to a static byte is passed instead;
    // with length zero that byte is never read.
    crypto_hash_sha256(d.data(), dados.empty() ? bytesDe({}) : dados.data(), dados.size());
    return d;
}

Digest Sha256(std::string_view texto) {
    return Sha256(std::span<const unsigned char>(bytesDe(texto), texto.size()));
}

vobrix::Resultado<void> BytesAleatorios(std::span<unsigned char> destino) {
    std::size_t feito = 0;
    // getrandom may return fewer bytes than asked, so the loop resumes at the first unfilled byte.
    // An empty `destino` succeeds with no call at all.
    while (feito < destino.size()) {
        // Blocks only until the kernel's generator is first seeded, early in boot.
        const ssize_t n = getrandom(destino.data() + feito, destino.size() - feito, 0);
        if (n < 0) {
            // errno is copied before anything can change it. An interrupted call is retried; any
            // other error ends the fill with its reason.
            const int erro = errno;
            if (erro == EINTR) continue;
            return vobrix::falha("fonte aleatoria do sistema falhou: " + std::generic_category().message(erro));
        }
        feito += static_cast<std::size_t>(n);
    }
    return {};
}

vobrix::Resultado<void> Pbkdf2Sha512(std::string_view senha, std::string_view salt, int iteracoes,
                                     std::span<unsigned char> destino) {
    // OpenSSL takes int lengths, so sizes above INT_MAX are refused rather than cast into a wrong
    // length.
    if (senha.size() > static_cast<std::size_t>(INT_MAX) || salt.size() > static_cast<std::size_t>(INT_MAX) ||
        destino.size() > static_cast<std::size_t>(INT_MAX)) {
        return vobrix::falha("PBKDF2: entrada grande demais");
    }
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(bytesDe(senha)), static_cast<int>(senha.size()),
                          bytesDe(salt), static_cast<int>(salt.size()), iteracoes, EVP_sha512(),
                          static_cast<int>(destino.size()), destino.data()) != 1) {
        // Whatever OpenSSL wrote before failing is wiped, so no partial key stays in the caller's
        // buffer.
        ApagarMemoria(destino.data(), destino.size());
        return vobrix::falha(erroOpenssl("PBKDF2"));
    }
    return {};
}

vobrix::Resultado<void> ValidarParametrosScrypt(std::int64_t n, std::int64_t r, std::int64_t p) {
    // n & (n - 1) clears the lowest set bit, so it is zero only for powers of two: 32768 passes,
    // while 6 fails because 6 & 5 = 4. The rules are checked in this order, and the first one
    // broken names the error.
    if (n < 2 || (n & (n - 1)) != 0) return vobrix::falha("N deve ser uma potencia de 2 maior que 1");
    if (r < 1 || p < 1) return vobrix::falha("r e p devem ser positivos");
    if (n > kScryptNMaximo || r > kScryptRMaximo || p > kScryptPMaximo) {
        return vobrix::falha("parametros acima do limite (N ate 2^20, r ate 32, p ate 16)");
    }
    // Every factor is bounded above, so the products cannot overflow.
    const auto un = static_cast<std::uint64_t>(n);
    const auto ur = static_cast<std::uint64_t>(r);
    const auto up = static_cast<std::uint64_t>(p);
    // With the defaults N=32768 and r=8 this is 128*8*32768 = 32 MiB. N=2^20 with r=2 reaches
    // exactly 256 MiB and passes; r=3 would need 384 MiB and fails.
    if (std::uint64_t{128} * ur * un > kScryptMemoriaMaxima) {
        return vobrix::falha("parametros exigem mais de 256 MiB de memoria");
    }
    // The defaults give 32768*8*1 = 262144. N=2^20, r=2, p=4 is exactly 2^23 and passes, while p=5
    // fails.
    if (un * ur * up > kScryptTrabalhoMaximo) return vobrix::falha("parametros exigem trabalho demais (N*r*p acima de 2^23)");
    return {};
}

vobrix::Resultado<void> Scrypt(std::string_view senha, std::span<const unsigned char> salt, std::int64_t n,
                               std::int64_t r, std::int64_t p, Chave32& destino) {
    // Validation runs before libsodium is reached, so rejected values never start an allocation.
    // The bounds also make the uint32 casts below exact.
    if (auto ok = ValidarParametrosScrypt(n, r, p); !ok) return ok;
    if (auto ok = iniciarSodium(); !ok) return ok;
    static const unsigned char vazio[1] = {0};
    if (crypto_pwhash_scryptsalsa208sha256_ll(bytesDe(senha), senha.size(), salt.empty() ? vazio : salt.data(),
                                              salt.size(), static_cast<std::uint64_t>(n),
                                              static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(p),
                                              destino.data(), Chave32::size()) != 0) {
        ApagarMemoria(destino.data(), Chave32::size());
        return vobrix::falha("scrypt falhou (memoria insuficiente?)");
    }
    return {};
}

vobrix::Resultado<std::vector<unsigned char>> SelarAesGcm(const Chave32& chave, std::span<const unsigned char> nonce,
                                                         std::string_view texto) {
    // The output is the text plus the 16-byte tag, and lengths go to OpenSSL as int, so the total
    // must stay within INT_MAX.
    if (texto.size() > static_cast<std::size_t>(INT_MAX) - kTamanhoTag) return vobrix::falha("AES-256-GCM: texto grande demais");
    auto ctx = prepararGcm(chave, nonce, true);
    if (!ctx) return std::unexpected(ctx.error());
    std::vector<unsigned char> saida(texto.size() + kTamanhoTag);
    int n1 = 0;
    int n2 = 0;
    // GCM is a stream mode, so the ciphertext must be exactly as long as the text. The tag is then
    // written right after it, at offset texto.size().
    if (EVP_EncryptUpdate(ctx->get(), saida.data(), &n1, bytesDe(texto), static_cast<int>(texto.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx->get(), saida.data() + n1, &n2) != 1 ||
        static_cast<std::size_t>(n1) + static_cast<std::size_t>(n2) != texto.size() ||
        EVP_CIPHER_CTX_ctrl(ctx->get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTamanhoTag),
                            saida.data() + texto.size()) != 1) {
        return vobrix::falha(erroOpenssl("AES-256-GCM"));
    }
    return saida;
}

vobrix::Resultado<TextoSecreto> AbrirAesGcm(const Chave32& chave, std::span<const unsigned char> nonce,
                                            std::span<const unsigned char> selado) {
    // Data too short to hold a tag, or too long for OpenSSL's int length, gets the same error as a
    // failed tag check.
    if (selado.size() < kTamanhoTag) return vobrix::falha(kErroSenhaIncorreta);
    if (selado.size() > static_cast<std::size_t>(INT_MAX)) return vobrix::falha(kErroSenhaIncorreta);
    auto ctx = prepararGcm(chave, nonce, false);
    if (!ctx) return std::unexpected(ctx.error());
    const std::size_t tamanho = selado.size() - kTamanhoTag;
    TextoSecreto texto;
    texto.cadeia().resize(tamanho);
    auto* saida = reinterpret_cast<unsigned char*>(texto.cadeia().data());
    // The tag is only an input to verification, but OpenSSL's prototype is not const.
    std::array<unsigned char, kTamanhoTag> tag{};
    std::copy(selado.end() - static_cast<std::ptrdiff_t>(kTamanhoTag), selado.end(), tag.begin());
    int n1 = 0;
    int n2 = 0;
    // The expected tag must be set before EVP_DecryptFinal_ex, where the check happens. Until then
    // the bytes in `saida` are unauthenticated.
    if (EVP_DecryptUpdate(ctx->get(), saida, &n1, tamanho == 0 ? bytesDe({}) : selado.data(),
                          static_cast<int>(tamanho)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx->get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTamanhoTag), tag.data()) != 1) {
        return vobrix::falha(erroOpenssl("AES-256-GCM"));
    }
    // On a mismatch the queue is cleared and only kErroSenhaIncorreta is returned, so a wrong key
    // cannot be told apart from damaged data.
    if (EVP_DecryptFinal_ex(ctx->get(), saida + n1, &n2) != 1) {
        ERR_clear_error();
        return vobrix::falha(kErroSenhaIncorreta);  // `texto` wipes what was decrypted
    }
    return texto;
}

}  // namespace wallet::cripto
