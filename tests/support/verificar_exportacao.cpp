/*
 * Checks an exported signed transaction from outside, using only the JSON text, OpenSSL's SHA-256
 * and libsecp256k1. It parses the export, confirms the eight member names and that they sit in
 * that order in the text itself, then rebuilds the signed string from five fields, hashes it and
 * compares the hex digest with `tx_hash`. The same 32-byte digest, not its hex, is the message the
 * signature is verified against, with the sender's public key taken from `de`. Failures are
 * reported through gtest assertions.
 */
#include "verificar_exportacao.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <secp256k1.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace apoio {
namespace {

// Turns a hex string into bytes two digits at a time, so "0aff" gives {0x0a, 0xff}; an odd
// trailing digit is dropped.
std::vector<unsigned char> deHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace

void VerificarExportacaoDeFora(const std::string& exportacao) {
    const auto json = nlohmann::json::parse(exportacao);
    std::vector<std::string> chaves;
    for (const auto& item : json.items()) chaves.push_back(item.key());
    // nlohmann::json keeps object members sorted by key, so this only proves which names are
    // present; the loop below checks their order in the text.
    EXPECT_EQ(chaves, (std::vector<std::string>{"assinatura", "de", "gerado_em", "nonce", "para", "taxa",
                                                "tx_hash", "valor"}));
    std::size_t anterior = 0;
    for (const auto& k : chaves) {  // in the text too, not just in the parsed object
        // Each key must start its own line with two spaces of indent, so the export has to be
        // pretty-printed with that indent, and each position must come after the previous one.
        const std::size_t pos = exportacao.find("\n  \"" + k + "\": ");
        ASSERT_NE(pos, std::string::npos) << k;
        EXPECT_GT(pos, anterior);
        anterior = pos;
    }
    // The signed text is the five fields joined by ':', with the three numbers in decimal, e.g.
    // "de:para:1050000000:10000:0".
    const std::string texto = json["de"].get<std::string>() + ":" + json["para"].get<std::string>() + ":" +
                              std::to_string(json["valor"].get<std::uint64_t>()) + ":" +
                              std::to_string(json["taxa"].get<std::uint64_t>()) + ":" +
                              std::to_string(json["nonce"].get<std::uint64_t>());
    unsigned char resumo[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumo);
    std::string hex;
    // Each byte becomes two lowercase digits, high nibble first: 0x3c gives "3c".
    for (unsigned char b : resumo) {
        static const char digitos[] = "0123456789abcdef";
        hex += digitos[b >> 4];
        hex += digitos[b & 15];
    }
    EXPECT_EQ(json["tx_hash"], hex);

    secp256k1_context* ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    const auto assinatura = deHex(json["assinatura"].get<std::string>());
    const auto publica = deHex(json["de"].get<std::string>());
    ASSERT_EQ(assinatura.size(), 64u);
    secp256k1_ecdsa_signature sig;
    secp256k1_pubkey pub;
    ASSERT_EQ(secp256k1_ecdsa_signature_parse_compact(ctx, &sig, assinatura.data()), 1);
    ASSERT_EQ(secp256k1_ec_pubkey_parse(ctx, &pub, publica.data(), publica.size()), 1);
    // Normalize returns 1 only when it had to flip S to the lower half, so 0 means the signature
    // was already in low-S form.
    EXPECT_EQ(secp256k1_ecdsa_signature_normalize(ctx, nullptr, &sig), 0) << "S in the upper half";
    EXPECT_EQ(secp256k1_ecdsa_verify(ctx, &sig, resumo, &pub), 1);
    secp256k1_context_destroy(ctx);
}

}  // namespace apoio
