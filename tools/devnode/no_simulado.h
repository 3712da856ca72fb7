#pragma once
// A simulated node for development and end-to-end tests: it answers the wallet's nine
// requests on 127.0.0.1 from an in-memory ledger.
//
// The ledger is deliberately simple. A transfer is checked (chain, kind, signature, nonce,
// fee, balance) and applied at once: the sender pays amount and fee, the recipient is
// credited and the sender's nonce moves on, so the "nonce" of an account is always the one
// its next transfer must carry. The transfer stays pending until the next block, which
// confirms it and pays its fees and the block reward to the slot's leader. Blocks come every
// `intervaloBloco`; each advances a SHA-256 proof-of-history chain by a fixed number of ticks
// and mixes in the hashes of the transfers it confirms. Leaders rotate among three genesis
// validators in proportion to their stakes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "comum/erro.h"

namespace devnode {

struct Config {
    // 0 picks a free port; Porta() tells which.
    int porta = 8080;
    // Zero: no automatic blocks, only ProduzirBloco() (what tests use).
    std::chrono::milliseconds intervaloBloco{1000};
    std::uint64_t taxaMinima = 10000;
    std::uint64_t valorFundacao = 1000 * 100'000'000ull;
    std::uint64_t recompensaBloco = 5 * 100'000'000ull;
    // Accounts funded from the start: address -> tovrel.
    std::map<std::string, std::uint64_t> saldosIniciais;
    // Keep idle connections open for reuse (false closes each after one request, so that the
    // node stops at once).
    bool manterConexoes = true;
    // Receives one line per request; none when empty.
    std::function<void(std::string_view)> registrar;
};

// A reply of the node, before HTTP.
struct Resposta {
    int status = 200;
    std::string corpo;
    std::string tipoConteudo = "application/json";
};

class NoSimulado {
public:
    explicit NoSimulado(Config config);
    ~NoSimulado();  // stops serving
    NoSimulado(const NoSimulado&) = delete;
    NoSimulado& operator=(const NoSimulado&) = delete;

    // Starts serving on 127.0.0.1 and producing blocks; returns the port.
    [[nodiscard]] vobrix::Resultado<int> Iniciar();
    void Parar();
    [[nodiscard]] int Porta() const;
    [[nodiscard]] std::string URL() const;  // "http://127.0.0.1:<port>"

    // Closes a block now (also what the timer does).
    void ProduzirBloco();

    // Answers one request; what the HTTP server calls. Thread-safe.
    [[nodiscard]] Resposta Atender(std::string_view metodo, std::string_view caminho, std::string_view corpo);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "12.5" (VBX, at most 8 decimals) -> tovrel; fails on anything else.
[[nodiscard]] vobrix::Resultado<std::uint64_t> VBXParaTovrel(std::string_view texto);

}  // namespace devnode
