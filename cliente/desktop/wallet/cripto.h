#pragma once
// The primitives the wallet layer is built from, in one place so every caller goes through
// the same bounds and the same wiping. Callers outside the wallet layer (tests, benchmarks)
// may use them; the screens never need to.
//
// Unless said otherwise these functions may be called from any thread: they keep no state
// beyond libsodium's one-time initialisation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comum/erro.h"
#include "wallet/segredo.h"

namespace wallet::cripto {

using Digest = std::array<unsigned char, 32>;

// 32 bytes of key material in secret memory (segredo.h), wiped when they go.
class Chave32 {
public:
    Chave32() = default;
    Chave32(const Chave32&) = delete;
    Chave32& operator=(const Chave32&) = delete;

    [[nodiscard]] unsigned char* data() noexcept { return bytes_.data(); }
    [[nodiscard]] const unsigned char* data() const noexcept { return bytes_.data(); }
    [[nodiscard]] static constexpr std::size_t size() noexcept { return 32; }

private:
    BytesSecretos<32> bytes_;
};

[[nodiscard]] Digest Sha256(std::span<const unsigned char> dados);
[[nodiscard]] Digest Sha256(std::string_view texto);

// Fills `destino` from the operating system's random source (getrandom). The error carries
// the system's reason.
[[nodiscard]] vobrix::Resultado<void> BytesAleatorios(std::span<unsigned char> destino);

// PBKDF2-HMAC-SHA512 with `iteracoes` rounds into `destino` (any length).
[[nodiscard]] vobrix::Resultado<void> Pbkdf2Sha512(std::string_view senha, std::string_view salt,
                                                   int iteracoes, std::span<unsigned char> destino);

// The scrypt parameters files are written with (the older format used the same), and the
// limits accepted when reading. A crafted file must not make an unlock allocate a gigabyte or
// run for a minute: the total work N*r*p is bounded by eight times what a file of ours needs
// (2^20 * 8, about 0.8 s here) and the memory 128*r*N by 256 MiB (eight times ours).
inline constexpr std::uint64_t kScryptN = 32768;
inline constexpr std::uint32_t kScryptR = 8;
inline constexpr std::uint32_t kScryptP = 1;
inline constexpr std::int64_t kScryptNMaximo = std::int64_t{1} << 20;
inline constexpr std::int64_t kScryptRMaximo = 32;
inline constexpr std::int64_t kScryptPMaximo = 16;
inline constexpr std::uint64_t kScryptTrabalhoMaximo = std::uint64_t{1} << 23;   // N * r * p
inline constexpr std::uint64_t kScryptMemoriaMaxima = std::uint64_t{256} << 20;  // 128 * r * N bytes

// Checks N, r, p as read from a file: N a power of two above 1 and at most 2^20, 1 <= r <= 32,
// 1 <= p <= 16, N*r*p at most 2^23 and 128*r*N at most 256 MiB. The error text says which
// rule failed.
[[nodiscard]] vobrix::Resultado<void> ValidarParametrosScrypt(std::int64_t n, std::int64_t r, std::int64_t p);

// scrypt (RFC 7914) into the 32-byte `destino`. Refuses parameters outside the limits above
// before allocating anything.
[[nodiscard]] vobrix::Resultado<void> Scrypt(std::string_view senha, std::span<const unsigned char> salt,
                                             std::int64_t n, std::int64_t r, std::int64_t p, Chave32& destino);

inline constexpr std::size_t kTamanhoNonce = 12;
inline constexpr std::size_t kTamanhoTag = 16;

inline constexpr const char* kErroSenhaIncorreta = "senha incorreta";

// AES-256-GCM without additional data, 12-byte nonce. Sealing returns the ciphertext followed
// by the 16-byte tag. Opening fails with kErroSenhaIncorreta when the data is shorter than a
// tag or the tag does not verify (a wrong key and damaged data look the same), and with another
// text when OpenSSL cannot set the cipher up; the plaintext is returned in wiping memory.
[[nodiscard]] vobrix::Resultado<std::vector<unsigned char>> SelarAesGcm(const Chave32& chave,
                                                                       std::span<const unsigned char> nonce,
                                                                       std::string_view texto);
[[nodiscard]] vobrix::Resultado<TextoSecreto> AbrirAesGcm(const Chave32& chave, std::span<const unsigned char> nonce,
                                                          std::span<const unsigned char> selado);

}  // namespace wallet::cripto
