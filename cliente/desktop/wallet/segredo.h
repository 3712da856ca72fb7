#pragma once
// Types for secret bytes and texts that wipe their memory when they go away.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace wallet {

// Wipes every block it hands back, so a string that grows never leaves a copy of its
// old contents behind in freed memory.
template <typename T>
struct AlocadorQueApaga {
    using value_type = T;
    AlocadorQueApaga() noexcept = default;
    template <typename U>
    AlocadorQueApaga(const AlocadorQueApaga<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept;
    template <typename U>
    bool operator==(const AlocadorQueApaga<U>&) const noexcept { return true; }
};

void ApagarMemoria(void* p, std::size_t n) noexcept;

template <typename T>
void AlocadorQueApaga<T>::deallocate(T* p, std::size_t n) noexcept {
    ApagarMemoria(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
}

// A secret text (password, mnemonic, decrypted wallet content). Heap blocks are wiped by
// the allocator; the destructor also wipes the inline buffer short strings live in.
class TextoSecreto {
public:
    using Cadeia = std::basic_string<char, std::char_traits<char>, AlocadorQueApaga<char>>;

    TextoSecreto() = default;
    explicit TextoSecreto(std::string_view texto) : s_(texto) {}
    TextoSecreto(const TextoSecreto&) = default;
    TextoSecreto& operator=(const TextoSecreto&) = default;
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
    Cadeia s_;
};

}  // namespace wallet
