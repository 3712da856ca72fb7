// Unlocking a wallet is one scrypt derivation plus a little JSON and AES-GCM; these show how
// close the whole unlock comes to the bare derivation, and what the other key operations cost.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "wallet/chaves.h"
#include "wallet/cripto.h"
#include "wallet/storage.h"

namespace {

// Scrypt cost shared by both bare derivations: memory is 128 × r × N bytes, here 128 × 8 × 32768 =
// 33,554,432 (32 MiB), with p = 1.
constexpr std::uint64_t kN = 32768;
constexpr std::uint32_t kR = 8;
constexpr std::uint32_t kP = 1;
constexpr const char* kSenha = "senha do benchmark";
constexpr const char* kMnemonic = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";

// A current-format wallet file in a throw-away directory, made once.
const std::string& arquivoCarteira() {
    // A function-local static, so the directory and file are made on the first call only and every
    // benchmark reuses them; mkdtemp replaces the six X's with a unique name, and any failure
    // aborts because no load can be timed without the file.
    static const std::string caminho = [] {
        char modelo[] = "/tmp/vobrix-bench-XXXXXX";
        if (::mkdtemp(modelo) == nullptr) std::abort();
        std::string c = std::string(modelo) + "/carteira_022cf2.dat";
        if (!wallet::SalvarCarteira(c, kMnemonic, kSenha)) std::abort();
        // The exit handler calls arquivoCarteira() again, which just returns the finished static,
        // and removes the whole temporary directory, not only the file.
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(arquivoCarteira()).parent_path()); });
        return c;
    }();
    return caminho;
}

void BM_CarregarCarteira(benchmark::State& state) {
    const std::string& caminho = arquivoCarteira();
    for (auto _ : state) {
        // Each iteration does a full load of the same file, the file read included, so its time
        // can be set against the bare derivations below.
        auto segredo = wallet::CarregarCarteira(caminho, kSenha);
        if (!segredo) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(segredo);
    }
}
// Millisecond units and a two-second minimum suit iterations that each carry a full key
// derivation.
BENCHMARK(BM_CarregarCarteira)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScryptLibsodium(benchmark::State& state) {
    if (sodium_init() < 0) state.SkipWithError("sodium_init failed");
    std::array<unsigned char, 32> salt{};
    std::array<unsigned char, 32> chave{};
    const std::string senha = kSenha;
    for (auto _ : state) {
        // The low-level call takes N, r and p as they are, so both libraries derive with identical
        // parameters; a nonzero return is a failure.
        if (crypto_pwhash_scryptsalsa208sha256_ll(reinterpret_cast<const std::uint8_t*>(senha.data()), senha.size(),
                                                  salt.data(), salt.size(), kN, kR, kP, chave.data(),
                                                  chave.size()) != 0) {
            state.SkipWithError("scrypt failed");
        }
        benchmark::DoNotOptimize(chave);
    }
}
BENCHMARK(BM_ScryptLibsodium)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScryptOpenssl(benchmark::State& state) {
    std::array<unsigned char, 32> salt{};
    std::array<unsigned char, 32> chave{};
    const std::string senha = kSenha;
    // The default 32 MiB cap is just below what N 32768, r 8 needs.
    const std::uint64_t memoria = 64ull << 20;
    for (auto _ : state) {
        // Here success is 1, and memoria is the cap on the memory the derivation may use.
        if (EVP_PBE_scrypt(senha.data(), senha.size(), salt.data(), salt.size(), kN, kR, kP, memoria, chave.data(),
                           chave.size()) != 1) {
            state.SkipWithError("scrypt failed");
        }
        benchmark::DoNotOptimize(chave);
    }
}
BENCHMARK(BM_ScryptOpenssl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MnemonicParaChavePrivada(benchmark::State& state) {
    // The word list is chosen before the loop so only the derivation itself is timed.
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
    for (auto _ : state) {
        auto chave = wallet::MnemonicParaChavePrivada(kMnemonic);
        if (!chave) state.SkipWithError("derivation failed");
        benchmark::DoNotOptimize(chave);
    }
}
BENCHMARK(BM_MnemonicParaChavePrivada)->Unit(benchmark::kMicrosecond);

void BM_AssinarTransacao(benchmark::State& state) {
    auto chave = wallet::ObterChavePrivadaDeTexto(kMnemonic);
    // Without a key the benchmark returns before its loop, reporting the skip instead of timing
    // nothing.
    if (!chave) {
        state.SkipWithError("no key");
        return;
    }
    const std::string texto = "1337:02aa:03bb:150000000:10000:3:0:::0:";
    // DoNotOptimize keeps the signature alive so the signing call cannot be dropped as unused.
    for (auto _ : state) benchmark::DoNotOptimize(wallet::AssinarTransacao(*chave, texto));
}
BENCHMARK(BM_AssinarTransacao)->Unit(benchmark::kMicrosecond);

void BM_ObterEnderecoHexString(benchmark::State& state) {
    auto chave = wallet::ObterChavePrivadaDeTexto(kMnemonic);
    if (!chave) {
        state.SkipWithError("no key");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(wallet::ObterEnderecoHexString(*chave));
}
BENCHMARK(BM_ObterEnderecoHexString)->Unit(benchmark::kMicrosecond);

}  // namespace
