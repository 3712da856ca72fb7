#include "wallet/segredo.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cstdint>
#include <mutex>

namespace wallet {

void ApagarMemoria(void* p, std::size_t n) noexcept {
    // OPENSSL_cleanse is written so the compiler cannot drop it as a dead store.
    if (p != nullptr && n != 0) OPENSSL_cleanse(p, n);
}

void DesativarDespejosDeMemoria() noexcept {
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The hard limit too: nothing later in the process (a library, a child) can raise it again.
    const rlimit nenhum{0, 0};
    (void)::setrlimit(RLIMIT_CORE, &nenhum);
}

namespace {

// Secrets are small (a 32-byte key, a password, a mnemonic of a few hundred bytes), and every
// screen that captured the key holds a copy, so small blocks come from shared pages, one block
// size per page: a page's header, at its start, is found from any block's address. Larger
// blocks (a long restored text) get pages of their own.
constexpr std::size_t kCabecalho = 64;
constexpr std::size_t kClasses[] = {32, 64, 128, 256, 512, 1024};
constexpr std::size_t kNumeroClasses = std::size(kClasses);
constexpr std::size_t kMaiorClasse = kClasses[kNumeroClasses - 1];

struct Pagina {
    // Links among the pages of its class that still have a free block.
    Pagina* anterior;
    Pagina* proxima;
    void* livres;  // free blocks, each holding the address of the next
    std::size_t classe;
    std::size_t usados;
};
static_assert(sizeof(Pagina) <= kCabecalho);

struct Arena {
    std::mutex trava;
    std::size_t tamanhoPagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    Pagina* comVaga[kNumeroClasses] = {};
};

Arena& arena() {
    // Never destroyed: secrets held by static objects are given back during exit too.
    static Arena* const a = new Arena;
    return *a;
}

std::size_t arredondar(std::size_t n, std::size_t multiplo) { return (n + multiplo - 1) / multiplo * multiplo; }

void* mapear(std::size_t tamanho) {
    void* p = ::mmap(nullptr, tamanho, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Both may fail (an old kernel; the lock limit reached): the memory is still good to use.
    (void)::madvise(p, tamanho, MADV_DONTDUMP);
    (void)::mlock(p, tamanho);
    return p;
}

// munmap also drops the lock.
void desmapear(void* p, std::size_t tamanho) noexcept { (void)::munmap(p, tamanho); }

std::size_t classeDe(std::size_t n) {
    std::size_t i = 0;
    while (kClasses[i] < n) ++i;
    return i;
}

void ligar(Pagina*& cabeca, Pagina* pg) noexcept {
    pg->anterior = nullptr;
    pg->proxima = cabeca;
    if (cabeca != nullptr) cabeca->anterior = pg;
    cabeca = pg;
}

void desligar(Pagina*& cabeca, Pagina* pg) noexcept {
    if (pg->anterior != nullptr) pg->anterior->proxima = pg->proxima;
    else cabeca = pg->proxima;
    if (pg->proxima != nullptr) pg->proxima->anterior = pg->anterior;
    pg->anterior = pg->proxima = nullptr;
}

}  // namespace

void* AlocarMemoriaSecreta(std::size_t n) {
    Arena& a = arena();
    if (n == 0) n = 1;
    if (n > kMaiorClasse) return mapear(arredondar(n, a.tamanhoPagina));

    const std::size_t classe = classeDe(n);
    const std::size_t tamanho = kClasses[classe];
    const std::lock_guard trava(a.trava);
    Pagina*& cabeca = a.comVaga[classe];
    if (cabeca == nullptr) {
        auto* base = static_cast<unsigned char*>(mapear(a.tamanhoPagina));
        auto* pg = reinterpret_cast<Pagina*>(base);
        *pg = Pagina{nullptr, nullptr, nullptr, classe, 0};
        // Chained from the last block to the first, so blocks are handed out in address order.
        for (std::size_t k = (a.tamanhoPagina - kCabecalho) / tamanho; k-- > 0;) {
            void* bloco = base + kCabecalho + k * tamanho;
            *static_cast<void**>(bloco) = pg->livres;
            pg->livres = bloco;
        }
        ligar(cabeca, pg);
    }
    Pagina* pg = cabeca;
    void* bloco = pg->livres;
    pg->livres = *static_cast<void**>(bloco);
    *static_cast<void**>(bloco) = nullptr;
    ++pg->usados;
    if (pg->livres == nullptr) desligar(cabeca, pg);
    return bloco;
}

void LiberarMemoriaSecreta(void* p, std::size_t n) noexcept {
    if (p == nullptr) return;
    Arena& a = arena();
    if (n == 0) n = 1;
    if (n > kMaiorClasse) {
        const std::size_t tamanho = arredondar(n, a.tamanhoPagina);
        ApagarMemoria(p, tamanho);
        desmapear(p, tamanho);
        return;
    }
    const std::size_t classe = classeDe(n);
    ApagarMemoria(p, kClasses[classe]);

    auto* pg = reinterpret_cast<Pagina*>(reinterpret_cast<std::uintptr_t>(p) & ~(a.tamanhoPagina - 1));
    const std::lock_guard trava(a.trava);
    Pagina*& cabeca = a.comVaga[pg->classe];
    const bool estavaCheia = pg->livres == nullptr;
    *static_cast<void**>(p) = pg->livres;
    pg->livres = p;
    --pg->usados;
    if (pg->usados == 0) {
        // Nothing secret left on it: the page goes back, and with it its share of the lock limit.
        if (!estavaCheia) desligar(cabeca, pg);
        desmapear(pg, a.tamanhoPagina);
    } else if (estavaCheia) {
        ligar(cabeca, pg);
    }
}

}  // namespace wallet
