// The node client: a query against the development node on 127.0.0.1 through the shared
// client versus a fresh connection per request, and decoding history replies of 1k to 1M
// entries (time, peak memory, entries per second).

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "historico_longo.h"
#include "network/api_cliente.h"
#include "no_simulado.h"

// ---- Allocation accounting, to report the peak memory of a decoding ----------------------

namespace {
std::atomic<std::size_t> bytesVivos{0};
std::atomic<std::size_t> picoBytes{0};

void* alocar(std::size_t n) {
    // A small header keeps the size for the matching release.
    void* p = std::malloc(n + alignof(std::max_align_t));
    if (p == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    const std::size_t vivos = bytesVivos.fetch_add(n) + n;
    std::size_t pico = picoBytes.load();
    while (vivos > pico && !picoBytes.compare_exchange_weak(pico, vivos)) {
    }
    return static_cast<char*>(p) + alignof(std::max_align_t);
}

void liberar(void* p) noexcept {
    if (p == nullptr) return;
    void* base = static_cast<char*>(p) - alignof(std::max_align_t);
    bytesVivos.fetch_sub(*static_cast<std::size_t*>(base));
    std::free(base);
}
}  // namespace

void* operator new(std::size_t n) { return alocar(n); }
void* operator new[](std::size_t n) { return alocar(n); }
void operator delete(void* p) noexcept { liberar(p); }
void operator delete[](void* p) noexcept { liberar(p); }
void operator delete(void* p, std::size_t) noexcept { liberar(p); }
void operator delete[](void* p, std::size_t) noexcept { liberar(p); }

namespace {

constexpr const char* kEndereco = "02a1633cafcc01ebfb6d78e39f687a1f0995c62fc95f51ead10a02ee0be551b5dc";

// One development node for the whole run, keeping connections open as a real node does.
devnode::NoSimulado& devnodeLocal() {
    static devnode::NoSimulado* no = [] {
        devnode::Config config;
        config.porta = 0;
        config.intervaloBloco = std::chrono::milliseconds(0);
        config.saldosIniciais[kEndereco] = 42 * 100'000'000ull;
        auto* n = new devnode::NoSimulado(config);
        if (!n->Iniciar()) std::abort();
        return n;
    }();
    return *no;
}

void BM_ObterConta_ClienteCompartilhado(benchmark::State& state) {
    network::SetNodeURL(devnodeLocal().URL());
    for (auto _ : state) {
        auto conta = network::ObterConta(kEndereco);
        if (!conta) state.SkipWithError(conta.error().mensagem().c_str());
        benchmark::DoNotOptimize(conta);
    }
}
BENCHMARK(BM_ObterConta_ClienteCompartilhado)->UseRealTime();

std::size_t juntar(char* dados, std::size_t, std::size_t n, void* corpo) {
    static_cast<std::string*>(corpo)->append(dados, n);
    return n;
}

// The same request and decoding, made the naive way: a new handle, hence a new TCP
// connection, for every request.
void BM_ObterConta_ConexaoNova(benchmark::State& state) {
    const std::string url = devnodeLocal().URL() + "/conta/" + kEndereco;
    for (auto _ : state) {
        CURL* h = curl_easy_init();
        std::string corpo;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &juntar);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &corpo);
        const CURLcode rc = curl_easy_perform(h);
        curl_easy_cleanup(h);
        if (rc != CURLE_OK) state.SkipWithError(curl_easy_strerror(rc));
        auto conta = network::DecodificarInfoConta(corpo);
        benchmark::DoNotOptimize(conta);
    }
}
BENCHMARK(BM_ObterConta_ConexaoNova)->UseRealTime();

void BM_DecodificarHistorico(benchmark::State& state) {
    const std::string texto = HistoricoLongo(kEndereco, static_cast<std::size_t>(state.range(0)));
    std::size_t pico = 0;
    for (auto _ : state) {
        const std::size_t antes = bytesVivos.load();
        picoBytes.store(antes);
        auto historico = network::DecodificarHistorico(texto);
        if (!historico || historico->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("decodificação falhou");
        }
        benchmark::DoNotOptimize(historico);
        pico = std::max(pico, picoBytes.load() - antes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(texto.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["pico_por_entrada_B"] = static_cast<double>(pico) / static_cast<double>(state.range(0));
    state.counters["texto_MB"] = static_cast<double>(texto.size()) / 1e6;
    state.counters["pico_MB"] = static_cast<double>(pico) / 1e6;
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["maxrss_processo_MB"] = static_cast<double>(uso.ru_maxrss) / 1e3;
}
BENCHMARK(BM_DecodificarHistorico)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
