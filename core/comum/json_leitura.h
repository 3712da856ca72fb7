#pragma once
// Reading JSON that comes from outside (node replies, submitted transfers).
//
// The rules every record follows when it is decoded:
//  - only the first JSON value of the text is read; whatever follows it is ignored (or, for
//    files of our own, refused);
//  - nesting deeper than a fixed bound is refused while parsing, before anything is built;
//  - members a record does not list are ignored; a member that is absent or null leaves
//    its field at zero, empty or false; but an object with none of a record's members is,
//    unless the record says otherwise, some other reply, and fails (see SemMembros);
//  - a member name matches exactly or, failing that, without regard to ASCII letter case;
//  - a value of the wrong kind, or a number its field cannot hold (negative or fractional
//    for an unsigned field, out of range), fails the whole decoding.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "comum/erro.h"

namespace vobrix::json {

using nlohmann::json;

inline constexpr std::size_t kProfundidadeMaxima = 64;
// Longest list a record may hold (see Esquema::Lista).
inline constexpr std::size_t kMaximoItensLista = 100'000;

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

// Fails unless `objeto` has a member called `nome` (null counts as present), naming `registro`.
[[nodiscard]] vobrix::Resultado<void> ExigirMembro(const json& objeto, std::string_view nome,
                                                   std::string_view registro);

// Fails unless `valor` is an object (what every record decoder checks first).
[[nodiscard]] vobrix::Resultado<void> ExigirObjeto(const json& valor, std::string_view registro);

// The failure for an object that holds none of the members of a `registro` record.
[[nodiscard]] vobrix::Resultado<void> FalhaSemMembros(std::string_view registro);

// The failure for `valor` found where a list of `registro` records was expected.
[[nodiscard]] vobrix::Resultado<void> FalhaNaoEhLista(std::string_view registro, const json& valor);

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

// Whether a record's member must be there (null still counts as there, and as zero).
enum class Presenca { Opcional, Exigida };

// What an object holding none of a record's members stands for. A node that answers one
// query with the reply of another (a validator list where the statistics belong) would
// otherwise read as the all-zero record and pass for a healthy node with nothing in it.
// A member present with null counts as present.
enum class SemMembros { Recusar, ComoZero };

// Whether `objeto` has a member called `nome` (exactly or without regard to ASCII letter
// case), null included.
[[nodiscard]] bool TemMembro(const json& objeto, std::string_view nome);

// Reads a record's members in turn and keeps the first failure, so a decoder is one chain:
//
//     InfoConta c;
//     auto r = LeitorRegistro(v, "InfoConta", Nulo::ComoZero)
//                  .campo("saldo", c.Saldo)
//                  .campo("nonce", c.Nonce)
//                  .resultado();
//
// A value that is not an object fails (null too, unless it counts as the zero record); once
// a member has failed the later ones are not read. `exigido` reads a member that must be
// there (null still counts as zero). With SemMembros::Recusar an object in which none of the
// members read was found fails too, once all of them have been looked for.
class LeitorRegistro {
public:
    LeitorRegistro(const json& valor, std::string_view registro, Nulo nulo = Nulo::Recusar,
                   SemMembros semMembros = SemMembros::ComoZero)
        : valor_(valor),
          vazio_(nulo == Nulo::ComoZero && valor.is_null()),
          exigirAlgum_(semMembros == SemMembros::Recusar),
          registro_(registro),
          estado_(vazio_ ? Resultado<void>() : ExigirObjeto(valor, registro)) {}

    template <typename T>
    LeitorRegistro& campo(std::string_view nome, T& destino) {
        return lido(nome, Presenca::Opcional,
                    [&destino](const json& o, std::string_view n) { return Ler(o, n, destino); });
    }

    template <typename T>
    LeitorRegistro& exigido(std::string_view nome, T& destino) {
        return lido(nome, Presenca::Exigida,
                    [&destino](const json& o, std::string_view n) { return Ler(o, n, destino); });
    }

    // Reads member `nome` with `ler(objeto, nome)`, for a member no single Ler reads.
    template <typename Funcao>
    LeitorRegistro& lido(std::string_view nome, Presenca presenca, Funcao&& ler) {
        if (vazio_ || !estado_) return *this;
        if (exigirAlgum_ && !algumPresente_) algumPresente_ = TemMembro(valor_, nome);
        if (presenca == Presenca::Exigida) estado_ = ExigirMembro(valor_, nome, registro_);
        if (estado_) estado_ = std::forward<Funcao>(ler)(valor_, nome);
        return *this;
    }

    [[nodiscard]] Resultado<void> resultado() const {
        if (estado_ && exigirAlgum_ && !vazio_ && !algumPresente_) return FalhaSemMembros(registro_);
        return estado_;
    }

private:
    const json& valor_;
    bool vazio_;
    bool exigirAlgum_;
    bool algumPresente_ = false;
    std::string_view registro_;
    Resultado<void> estado_;
};

// ---- Reading only what a decoder looks at ------------------------------------------------
// A reply may be built to cost memory: millions of members no record uses, or a list of
// empty objects. Parsing against an Esquema keeps in the document only the values the
// decoder will read, and skips everything else as it goes by, without storing it.

// The shape a decoder reads. Names match like Membro's: exactly or without regard to ASCII
// letter case (every such spelling is kept, so Membro still prefers the exact one).
class Esquema {
public:
    // A value read whole. A scalar is kept; an object or array in its place is kept empty
    // (its content skipped), so the decoder still refuses it by its kind.
    static Esquema Valor();
    // An array whose elements follow `elemento`; more than `maximo` elements fail.
    static Esquema Lista(Esquema elemento, std::size_t maximo = kMaximoItensLista);
    // An object of which only `membros` are kept.
    static Esquema Objeto(std::vector<std::pair<std::string, Esquema>> membros);

    enum class Tipo { Valor, Lista, Objeto };
    [[nodiscard]] Tipo tipo() const { return tipo_; }
    [[nodiscard]] const Esquema& elemento() const { return elemento_.front(); }
    [[nodiscard]] std::size_t maximo() const { return maximo_; }
    // The schema of member `nome`, or nullptr when the decoder does not read it.
    [[nodiscard]] const Esquema* membro(std::string_view nome) const;

private:
    explicit Esquema(Tipo tipo) : tipo_(tipo) {}
    Tipo tipo_;
    std::vector<Esquema> elemento_;  // the one element schema of a list
    std::vector<std::pair<std::string, Esquema>> membros_;
    std::size_t maximo_ = 0;
};

// Parses the first JSON value of `texto` keeping only what `esquema` reads. Never throws.
[[nodiscard]] vobrix::Resultado<json> Analisar(std::string_view texto, const Esquema& esquema,
                                                std::size_t profundidadeMaxima = kProfundidadeMaxima);

// ---- A record's members named once -------------------------------------------------------
// A decoder lists each member it reads once, in a table: member name, what of it the parser
// keeps, how it is read into the record. The table gives both the schema the reply is parsed
// against and the reading of the record from what was kept, so a member that is read is
// always a member that was kept (one missing from a separate schema would read as zero).

// One member of a record of type `Registro`. `ler` follows the rules of Ler: an absent or null
// member leaves the record untouched.
template <typename Registro>
struct CampoTabela {
    std::string nome;
    Esquema esquema;
    std::function<vobrix::Resultado<void>(const json& objeto, std::string_view nome, Registro& destino)> ler;
    Presenca presenca = Presenca::Opcional;
};

template <typename Registro>
class TabelaRegistro {
public:
    // `registro` names the record in errors; `nulo` says what a null in its place stands for,
    // `semMembros` what an object with none of the table's members does (by default it is
    // another kind of reply, and fails).
    TabelaRegistro(std::string registro, Nulo nulo, std::vector<CampoTabela<Registro>> campos,
                   SemMembros semMembros = SemMembros::Recusar)
        : registro_(std::move(registro)), nulo_(nulo), semMembros_(semMembros), campos_(std::move(campos)) {
        std::vector<std::pair<std::string, Esquema>> membros;
        membros.reserve(campos_.size());
        for (const auto& c : campos_) membros.emplace_back(c.nome, c.esquema);
        esquema_ = Esquema::Objeto(std::move(membros));
    }

    [[nodiscard]] const std::string& registro() const { return registro_; }
    // What a reply holding this record is parsed against.
    [[nodiscard]] const Esquema& esquema() const { return esquema_; }

    // Reads the record from `valor` (parsed with esquema(), or whole) under LeitorRegistro's
    // rules, members in the table's order.
    [[nodiscard]] vobrix::Resultado<Registro> ler(const json& valor) const {
        Registro destino{};
        LeitorRegistro leitor(valor, registro_, nulo_, semMembros_);
        for (const auto& c : campos_) {
            leitor.lido(c.nome, c.presenca, [&](const json& objeto, std::string_view nome) {
                return c.ler(objeto, nome, destino);
            });
        }
        if (auto r = leitor.resultado(); !r) return std::unexpected(std::move(r).error());
        return destino;
    }

private:
    std::string registro_;
    Nulo nulo_;
    SemMembros semMembros_;
    std::vector<CampoTabela<Registro>> campos_;
    Esquema esquema_ = Esquema::Valor();
};

namespace detalhe {
template <typename>
struct PonteiroCampo;
template <typename R, typename T>
struct PonteiroCampo<T R::*> {
    using Registro = R;
    using Tipo = T;
};
}  // namespace detalhe

// The record type and the field type of a pointer to a field, `&Registro::Campo`.
template <auto Campo>
using RegistroDo = typename detalhe::PonteiroCampo<decltype(Campo)>::Registro;
template <auto Campo>
using TipoDo = typename detalhe::PonteiroCampo<decltype(Campo)>::Tipo;

// What the parser keeps of a member read by Ler into a field of type T: a list of texts as a
// list, anything else as one value.
template <typename T>
Esquema EsquemaDe() {
    if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return Esquema::Lista(Esquema::Valor());
    } else {
        return Esquema::Valor();
    }
}

// Member `nome` read by Ler into field `Campo` (`&Registro::Campo`).
template <auto Campo>
    requires requires(const json& o, TipoDo<Campo>& destino) { Ler(o, std::string_view(), destino); }
CampoTabela<RegistroDo<Campo>> CampoLido(std::string nome, Presenca presenca = Presenca::Opcional) {
    return {std::move(nome), EsquemaDe<TipoDo<Campo>>(),
            [](const json& objeto, std::string_view n, RegistroDo<Campo>& destino) {
                return Ler(objeto, n, destino.*Campo);
            },
            presenca};
}

// Member `nome` holding a list of `elemento` records, read into the vector field `Campo`.
// Absent or null: an empty list; a null item: the all-zero record; more than
// kMaximoItensLista items fail while parsing.
template <auto Campo, typename Elemento>
    requires std::is_same_v<TipoDo<Campo>, std::vector<Elemento>>
CampoTabela<RegistroDo<Campo>> ListaDeRegistros(std::string nome, const TabelaRegistro<Elemento>& elemento) {
    auto ler = [elemento](const json& objeto, std::string_view n,
                          RegistroDo<Campo>& destino) -> vobrix::Resultado<void> {
        const json* v = Membro(objeto, n);
        if (v == nullptr) return {};
        if (!v->is_array()) return FalhaNaoEhLista(elemento.registro(), *v);
        std::vector<Elemento> lista;
        lista.reserve(v->size());
        for (const auto& item : *v) {
            if (item.is_null()) {
                lista.emplace_back();
                continue;
            }
            auto lido = elemento.ler(item);
            if (!lido) return std::unexpected(std::move(lido).error());
            lista.push_back(std::move(*lido));
        }
        destino.*Campo = std::move(lista);
        return {};
    };
    return {std::move(nome), Esquema::Lista(elemento.esquema()), std::move(ler), Presenca::Opcional};
}

// Reads the first JSON value of `entrada`, which should be an array, one element at a time:
// each element, kept as `elemento` says, goes to `receber` as soon as it is complete and is
// dropped before the next one is parsed, so the whole list never exists as a document. A
// failure of `receber` stops the reading and is the result. `null` counts as an empty list;
// any other value that is not an array fails naming `registro`. Never throws.
[[nodiscard]] vobrix::Resultado<void> LerListaEmFluxo(
    std::istream& entrada, const Esquema& elemento, std::string_view registro,
    const std::function<vobrix::Resultado<void>(const json&)>& receber,
    std::size_t profundidadeMaxima = kProfundidadeMaxima);

}  // namespace vobrix::json
