#pragma once
// Mnemonics, private keys, addresses and signatures.
//
// The key scheme: the private key is SHA-256 of the BIP-39 seed (empty passphrase), reduced
// modulo the secp256k1 group order n; the address is the SEC-compressed public key as 66
// lower-case hex characters. The active word list is process-wide: what uses or switches it
// runs on the UI thread, or off it only while the UI thread leaves the list alone (a save's
// name check, storage.h).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comum/erro.h"
#include "wallet/segredo.h"

namespace wallet {

inline constexpr const char* kErroPalavrasInvalidas = "palavras de seguranca invalidas";

// A secp256k1 private key: 32 big-endian bytes of a scalar in [1, n-1], in secret memory
// (segredo.h: locked, out of core dumps) and wiped on destruction. Every copy is such a key.
class ChavePrivada {
public:
    // The bytes read as a big-endian number reduced modulo n. Fails (with kErroPalavrasInvalidas)
    // when that is zero (all zeros, or n itself): zero is not a key.
    [[nodiscard]] static vobrix::Resultado<ChavePrivada> DeBytes(const unsigned char (&bytes)[32]);

    [[nodiscard]] const std::array<unsigned char, 32>& bytes() const noexcept { return *bytes_; }
    friend bool operator==(const ChavePrivada& a, const ChavePrivada& b) { return *a.bytes_ == *b.bytes_; }

private:
    ChavePrivada() = default;
    BytesSecretos<32> bytes_;
};

enum class Idioma { Ingles, Portugues };

// The published 2048-word lists, built into the library (views into its text).
[[nodiscard]] const std::vector<std::string_view>& ListaPalavras(Idioma idioma);
// The built-in list exactly as published (one word per line, final line break included), so
// it can be checked against the published checksum.
[[nodiscard]] std::string_view TextoListaPalavras(Idioma idioma);

// Makes `idioma` the active word list (used for generation and tried first when checking).
void DefinirListaAtiva(Idioma idioma);
[[nodiscard]] Idioma ListaAtiva();

// 24 words when `palavras` is exactly 24, otherwise 12; words of the active list, from fresh
// entropy of the operating system's random source (whose failure is returned unchanged).
[[nodiscard]] vobrix::Resultado<TextoSecreto> GerarMnemonicComTamanho(int palavras);

// The BIP-39 encoding of `entropia` (16, 20, 24, 28 or 32 bytes) with the active list: words
// separated by single spaces. Fails with "entropia de tamanho invalido" for other sizes.
[[nodiscard]] vobrix::Resultado<TextoSecreto> MnemonicDeEntropia(std::span<const unsigned char> entropia);

// Trimmed, lower-cased (ASCII), every run of white space replaced by one space.
[[nodiscard]] TextoSecreto NormalizarMnemonic(std::string_view texto);

// Valid BIP-39 under the active list, else English, else Portuguese; may switch the active list.
[[nodiscard]] bool ValidarMnemonic(std::string_view texto);

[[nodiscard]] vobrix::Resultado<ChavePrivada> MnemonicParaChavePrivada(std::string_view mnemonic);

// A 64-hex private key (optionally "0x"-prefixed) or a mnemonic.
[[nodiscard]] vobrix::Resultado<ChavePrivada> ObterChavePrivadaDeTexto(std::string_view texto);

// SHA-256 of `texto`, signed with RFC 6979 ECDSA (low S): R||S as 128 lower-case hex chars.
[[nodiscard]] std::string AssinarTransacao(const ChavePrivada& chave, std::string_view texto);

// The 66-character compressed public key.
[[nodiscard]] std::string ObterEnderecoHexString(const ChavePrivada& chave);

inline constexpr const char* kErroEnderecoTamanho = "endereco deve ter 66 caracteres hexadecimais";
inline constexpr const char* kErroEnderecoPonto = "endereco nao e uma chave publica secp256k1 valida";

// Checks an address before anything is sent to, signed for or stored under it: exactly 66
// hexadecimal characters (either case, nothing trimmed) encoding a compressed secp256k1 public
// key (prefix 02 or 03 and an x that lies on the curve). Returns the canonical lower-case form,
// which is what the node and the history know the account by. Errors: kErroEnderecoTamanho,
// kErroEnderecoPonto. Coins sent to anything else could never be spent.
[[nodiscard]] vobrix::Resultado<std::string> ValidarEnderecoDestino(std::string_view endereco);

}  // namespace wallet
