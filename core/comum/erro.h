#pragma once
// The error value every layer returns: a message text and, for errors that wrap
// another one, the cause they keep. Nothing in the lower layers throws; failing
// operations return std::expected<T, Erro> or a result struct carrying an Erro.

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace vobrix {

class Erro {
public:
    Erro() = default;
    explicit Erro(std::string mensagem) : mensagem_(std::move(mensagem)) {}
    // The message already contains the cause's text; the cause is kept for callers
    // that want to know what went wrong underneath.
    Erro(std::string mensagem, Erro causa)
        : mensagem_(std::move(mensagem)), causa_(std::make_shared<Erro>(std::move(causa))) {}

    [[nodiscard]] const std::string& mensagem() const noexcept { return mensagem_; }
    [[nodiscard]] const Erro* causa() const noexcept { return causa_.get(); }

    friend bool operator==(const Erro& a, const Erro& b) { return a.mensagem_ == b.mensagem_; }

private:
    std::string mensagem_;
    std::shared_ptr<const Erro> causa_;
};

template <typename T>
using Resultado = std::expected<T, Erro>;

// Shorthand for returning a failure: `return falha("senha incorreta");`
[[nodiscard]] inline std::unexpected<Erro> falha(std::string mensagem) {
    return std::unexpected<Erro>(Erro(std::move(mensagem)));
}
[[nodiscard]] inline std::unexpected<Erro> falha(Erro erro) {
    return std::unexpected<Erro>(std::move(erro));
}

}  // namespace vobrix
