#pragma once
// Reading JSON that comes from outside (node replies, submitted transfers).
//
// The rules every record follows when it is decoded:
//  - only the first JSON value of the text is read; whatever follows it is ignored (or, for
//    files of our own, refused);
//  - nesting deeper than a fixed bound is refused while parsing, before anything is built;
//  - members a record does not list are ignored; a member that is absent or null leaves
//    its field at zero, empty or false;
//  - a member name matches exactly or, failing that, without regard to ASCII letter case;
//  - a value of the wrong kind, or a number its field cannot hold (negative or fractional
//    for an unsigned field, out of range), fails the whole decoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "comum/erro.h"

namespace vobrix::json {

using nlohmann::json;

inline constexpr std::size_t kProfundidadeMaxima = 64;

// What may follow the value: node replies are read up to their first value and the rest is
// ignored; a file of our own must hold nothing but the value (and white space).
enum class Sobra { Ignorar, Recusar };

// Parses the first JSON value of `texto`. Never throws.
[[nodiscard]] vobrix::Resultado<json> Analisar(std::string_view texto, Sobra sobra = Sobra::Ignorar,
                                                std::size_t profundidadeMaxima = kProfundidadeMaxima);

// Equal but for ASCII letter case.
[[nodiscard]] bool IguaisSemCaixa(std::string_view a, std::string_view b);

// The member called `nome` (exact spelling first, then case-insensitive), or nullptr when
// the object has no such member or it holds null.
[[nodiscard]] const json* Membro(const json& objeto, std::string_view nome);

// Fails unless `valor` is an object (what every record decoder checks first).
[[nodiscard]] vobrix::Resultado<void> ExigirObjeto(const json& valor, std::string_view registro);

// Each Ler* reads member `nome` of `objeto` into `destino`, leaving it untouched when the
// member is absent or null, and fails on a value of the wrong kind or out of range.
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::uint64_t& destino);
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::uint8_t& destino);
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::int64_t& destino);
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, double& destino);
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, bool& destino);
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome, std::string& destino);
[[nodiscard]] vobrix::Resultado<void> Ler(const json& objeto, std::string_view nome,
                                          std::vector<std::string>& destino);

// What a JSON null stands for where a whole record is expected.
enum class Nulo { Recusar, ComoZero };

// Reads a record's members in turn and keeps the first failure, so a decoder is one chain:
//
//     InfoConta c;
//     auto r = LeitorRegistro(v, "InfoConta", Nulo::ComoZero)
//                  .campo("saldo", c.Saldo)
//                  .campo("nonce", c.Nonce)
//                  .resultado();
//
// A value that is not an object fails (null too, unless it counts as the zero record); once
// a member has failed the later ones are not read.
class LeitorRegistro {
public:
    LeitorRegistro(const json& valor, std::string_view registro, Nulo nulo = Nulo::Recusar)
        : valor_(valor),
          vazio_(nulo == Nulo::ComoZero && valor.is_null()),
          estado_(vazio_ ? Resultado<void>() : ExigirObjeto(valor, registro)) {}

    template <typename T>
    LeitorRegistro& campo(std::string_view nome, T& destino) {
        if (!vazio_ && estado_) estado_ = Ler(valor_, nome, destino);
        return *this;
    }

    [[nodiscard]] const Resultado<void>& resultado() const { return estado_; }

private:
    const json& valor_;
    bool vazio_;
    Resultado<void> estado_;
};

}  // namespace vobrix::json
