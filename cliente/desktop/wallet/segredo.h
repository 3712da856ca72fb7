#pragma once
// Types for secret bytes and texts that wipe their memory when they go away, and the memory
// they live in: locked, so it is never written to swap, and left out of core dumps.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace wallet {

void ApagarMemoria(void* p, std::size_t n) noexcept;

// Memory for secrets. It comes from pages of our own, locked in RAM (mlock) and marked to be
// left out of core dumps (MADV_DONTDUMP); small blocks share pages, so a thousand copies of a
// key cost a few pages, not a thousand. When the lock limit (RLIMIT_MEMLOCK) is reached the
// pages are used unlocked (still out of dumps): a wallet that will not open is worse than a
// key that could reach swap. Throws std::bad_alloc only when no memory can be mapped at all.
// Any thread.
[[nodiscard]] void* AlocarMemoriaSecreta(std::size_t n);
// Wipes the `n` bytes at `p` (as given to AlocarMemoriaSecreta) and gives them back; a page
// left with nothing on it is unlocked and unmapped. Null is ignored.
void LiberarMemoriaSecreta(void* p, std::size_t n) noexcept;

// Keeps the process from ever writing a core file or being read by another process of the
// same user (PR_SET_DUMPABLE 0, RLIMIT_CORE 0 both soft and hard): a crash with a wallet open
// would otherwise leave its keys on disk. Call first thing at start-up; failures are ignored
// (a kernel that refuses leaves the process as it was, which is no reason not to run).
void DesativarDespejosDeMemoria() noexcept;

// Every block it hands out is secret memory, wiped before it is given back, so a string that
// grows never leaves a copy of its old contents behind.
template <typename T>
struct AlocadorQueApaga {
    using value_type = T;
    AlocadorQueApaga() noexcept = default;
    template <typename U>
    AlocadorQueApaga(const AlocadorQueApaga<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "secret memory blocks are aligned to 16 bytes at least");
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AlocarMemoriaSecreta(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { LiberarMemoriaSecreta(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const AlocadorQueApaga<U>&) const noexcept { return true; }
};

// N secret bytes in secret memory, zero at first. Copies are deep; there is no moved-from
// state (a move copies), so the bytes are always there.
template <std::size_t N>
class BytesSecretos {
public:
    using Bytes = std::array<unsigned char, N>;

    BytesSecretos() : p_(new (AlocarMemoriaSecreta(sizeof(Bytes))) Bytes{}) {}
    BytesSecretos(const BytesSecretos& outro) : BytesSecretos() { *p_ = *outro.p_; }
    BytesSecretos& operator=(const BytesSecretos& outro) {
        *p_ = *outro.p_;
        return *this;
    }
    ~BytesSecretos() { LiberarMemoriaSecreta(p_, sizeof(Bytes)); }

    [[nodiscard]] Bytes& operator*() noexcept { return *p_; }
    [[nodiscard]] const Bytes& operator*() const noexcept { return *p_; }
    [[nodiscard]] unsigned char* data() noexcept { return p_->data(); }
    [[nodiscard]] const unsigned char* data() const noexcept { return p_->data(); }
    [[nodiscard]] static constexpr std::size_t size() noexcept { return N; }

private:
    Bytes* p_;
};

// A secret text (password, mnemonic, decrypted wallet content). Its characters always live in
// secret memory: even a short text, which a string would keep inside the object itself (on the
// stack, say), gets a block of its own. The allocator wipes blocks it takes back; the
// destructor wipes the last one.
class TextoSecreto {
public:
    using Cadeia = std::basic_string<char, std::char_traits<char>, AlocadorQueApaga<char>>;

    TextoSecreto() { s_.reserve(kCapacidadeMinima); }
    explicit TextoSecreto(std::string_view texto) {
        s_.reserve(std::max(texto.size(), kCapacidadeMinima));
        s_.assign(texto);
    }
    TextoSecreto(const TextoSecreto& outro) : TextoSecreto(outro.ver()) {}
    TextoSecreto& operator=(const TextoSecreto& outro) {
        if (this != &outro) {
            limpar();
            s_.reserve(std::max(outro.size(), kCapacidadeMinima));
            s_.assign(outro.ver());
        }
        return *this;
    }
    TextoSecreto(TextoSecreto&& outro) noexcept : s_(std::move(outro.s_)) { outro.limpar(); }
    TextoSecreto& operator=(TextoSecreto&& outro) noexcept {
        if (this != &outro) {
            limpar();
            s_ = std::move(outro.s_);
            outro.limpar();
        }
        return *this;
    }
    ~TextoSecreto() { limpar(); }

    [[nodiscard]] std::string_view ver() const noexcept { return s_; }
    [[nodiscard]] const char* data() const noexcept { return s_.data(); }
    [[nodiscard]] std::size_t size() const noexcept { return s_.size(); }
    [[nodiscard]] bool empty() const noexcept { return s_.empty(); }
    Cadeia& cadeia() noexcept { return s_; }

    void limpar() noexcept {
        ApagarMemoria(s_.data(), s_.capacity());
        s_.clear();
    }

    friend bool operator==(const TextoSecreto& a, const TextoSecreto& b) { return a.s_ == b.s_; }

private:
    // More than a string keeps inside itself, so the characters go to the allocator; with the
    // terminator, exactly the smallest block.
    static constexpr std::size_t kCapacidadeMinima = 31;

    Cadeia s_;
};

}  // namespace wallet
