#pragma once
// A long history kept small, and the filter over it.
//
// A million entries must fit in a window that stays well under a few hundred megabytes, so an
// entry is never kept as the node's texts. What the list paints and filters on (direction,
// counterparty, amounts, nonce, block, time) is one fixed binary row of 80 bytes, the
// counterparty as its 33 bytes; the own address is kept once for all. The signature and the
// block hash, which only the details and the export read, go to a file of fixed-size records
// beside the rows (an unnamed file, gone with the history), so they cost no memory at all.
// Texts are written back out when a row is painted or read.
//
// A text that is not in the form the chain uses (an address in upper case, a node's odd
// value) is kept as the node sent it, after it was made safe to show, in a short list of its
// block: nothing is ever rewritten, and a row reads back exactly what was decoded.
//
// Rows come in immutable blocks, in the node's order, as they are decoded (Montador on the
// pool); a Historico is the list of blocks so far and is cheap to copy, so the filter and the
// export take a copy to the pool while the UI thread goes on adding blocks to its own.
//
// Thread-safety: a Bloco never changes once made and may be read from any thread; a Historico
// is a value, one thread per copy; Frio may be written by one thread while others read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bloco/bloco.h"
#include "comum/texto_exibicao.h"

namespace wallet {
struct Contato;
}

namespace ui::historico {

inline constexpr std::size_t kBytesEndereco = 33;
inline constexpr std::size_t kBytesAssinatura = 64;
inline constexpr std::size_t kBytesHash = 32;
using Endereco = std::array<std::uint8_t, kBytesEndereco>;

// An entry's texts other than the own address: the counterparty, the receiver when neither
// side is the own address (`Outro`), the signature and the block hash.
enum class Campo : std::uint8_t { Contraparte, Outro, Assinatura, BlocoHash };

// How a text is kept: absent (empty), as the bytes of its lower-case hexadecimal form, or as
// the text itself in its block's list.
enum class Forma : std::uint8_t { Vazio, Hex, Texto };

// One entry. The direction follows the node's addresses byte for byte: received when `Para`
// is the own address, sent otherwise; the counterparty is `De`, unless that is the own
// address, then `Para`.
struct Linha {
    std::uint64_t valor = 0;  // tovrel
    std::uint64_t taxa = 0;   // tovrel
    std::uint64_t nonce = 0;
    std::uint64_t blocoAltura = 0;
    std::int64_t timestamp = 0;
    Endereco contraparte{};  // when Forma::Hex
    std::uint8_t marcas = 0;
    std::uint8_t formas = 0;  // two bits per Campo

    static constexpr std::uint8_t kRecebida = 1;
    static constexpr std::uint8_t kDeProprio = 2;
    static constexpr std::uint8_t kConfirmada = 4;

    [[nodiscard]] bool recebida() const { return (marcas & kRecebida) != 0; }
    [[nodiscard]] bool deProprio() const { return (marcas & kDeProprio) != 0; }
    [[nodiscard]] bool confirmada() const { return (marcas & kConfirmada) != 0; }
    [[nodiscard]] Forma forma(Campo c) const {
        return static_cast<Forma>((formas >> (2 * static_cast<int>(c))) & 3);
    }
    void definirForma(Campo c, Forma f) {
        const int deslocamento = 2 * static_cast<int>(c);
        formas = static_cast<std::uint8_t>((formas & ~(3 << deslocamento)) | (static_cast<int>(f) << deslocamento));
    }
};
static_assert(sizeof(Linha) <= 80, "a row is what a long history costs per entry");

// Consecutive entries decoded together. Immutable once made.
struct Bloco {
    struct Texto {
        std::uint32_t linha;  // within the block
        Campo campo;
        std::string texto;
    };
    std::size_t inicio = 0;     // index of its first entry in the whole history
    std::vector<Linha> linhas;
    std::vector<Texto> textos;  // the texts kept as Forma::Texto, by (linha, campo)

    [[nodiscard]] std::string_view texto(std::size_t linha, Campo campo) const;
};
using BlocoPtr = std::shared_ptr<const Bloco>;

// The signature and block hash of every entry, one record of kTamanhoRegistro bytes each, at
// the entry's index. In an unnamed file (mode 0600, removed by the system as soon as it is
// closed) when one can be made; in memory otherwise, or from the first write that fails on.
class Frio {
public:
    static constexpr std::size_t kTamanhoRegistro = kBytesAssinatura + kBytesHash;

    // A store under `diretorio` (created 0700 if missing); memory when that fails or
    // `diretorio` is empty. Never fails.
    [[nodiscard]] static std::shared_ptr<Frio> Criar(const std::string& diretorio);
    ~Frio();
    Frio(const Frio&) = delete;
    Frio& operator=(const Frio&) = delete;

    // Stores the records of the entries from `primeiro` on (a whole number of records),
    // which must follow the ones stored before. One thread.
    void gravar(std::size_t primeiro, std::span<const std::uint8_t> registros);
    // The record of entry `i`, stored earlier; false when it cannot be read back. Any thread.
    [[nodiscard]] bool ler(std::size_t i, std::span<std::uint8_t, kTamanhoRegistro> destino) const;
    // Whether the records so far are all in the file.
    [[nodiscard]] bool emArquivo() const;

private:
    Frio() = default;
    int fd_ = -1;
    mutable std::mutex trava_;
    std::size_t inicioMemoria_ = 0;  // entries from here on are in `memoria_`
    bool usandoMemoria_ = true;
    std::vector<std::uint8_t> memoria_;
};

// A whole history so far: the own address, the blocks in order and their store. A value.
class Historico {
public:
    Historico() = default;
    Historico(std::string proprio, std::shared_ptr<const Frio> frio);

    // Adds the next block: it must start where the history ends.
    void acrescentar(BlocoPtr bloco);

    [[nodiscard]] std::size_t tamanho() const { return tamanho_; }
    [[nodiscard]] bool vazio() const { return tamanho_ == 0; }
    [[nodiscard]] const std::string& proprio() const { return proprio_; }
    // Which load this is: copies of one history share it, another load never does.
    [[nodiscard]] const void* identidade() const { return frio_.get(); }
    [[nodiscard]] const std::vector<BlocoPtr>& blocos() const { return blocos_; }

    [[nodiscard]] const Linha& linha(std::size_t i) const;
    // The counterparty as the node wrote it.
    [[nodiscard]] std::string contraparte(std::size_t i) const;
    [[nodiscard]] std::string de(std::size_t i) const;
    [[nodiscard]] std::string para(std::size_t i) const;
    // Every field as decoded; the signature and block hash read from the store (empty when it
    // cannot give them back).
    [[nodiscard]] bloco::TransacaoHistorico completa(std::size_t i) const;

    // The block holding entry `i` and its row there.
    [[nodiscard]] std::pair<const Bloco*, std::size_t> localizar(std::size_t i) const;

private:
    std::string proprio_;
    std::shared_ptr<const Frio> frio_;
    std::vector<BlocoPtr> blocos_;
    std::size_t tamanho_ = 0;
};

// Makes the blocks of one load from the decoded entries, in order. One thread.
class Montador {
public:
    Montador(std::string proprio, std::shared_ptr<Frio> frio);

    void adicionar(const bloco::TransacaoHistorico& tx);
    [[nodiscard]] std::size_t pendentes() const { return atual_.linhas.size(); }
    [[nodiscard]] std::size_t total() const { return atual_.inicio + atual_.linhas.size(); }
    // The entries added since the last call, as a block whose records are already in the
    // store; null when there are none.
    [[nodiscard]] BlocoPtr fechar();

private:
    std::string proprio_;
    std::shared_ptr<Frio> frio_;
    Bloco atual_;
    std::vector<std::uint8_t> registros_;
};

// The address book for the history: names by address. A value, any thread.
class Agenda {
public:
    // Longest name shown beside an address, in characters.
    static constexpr std::size_t kMaximoCaracteresNome = vobrix::kMaximoCaracteresNome;

    Agenda() = default;
    explicit Agenda(const std::vector<wallet::Contato>& contatos);

    // The name (made safe to show and bounded) of the contact holding the counterparty of
    // entry `i`; null when none does. The first contact of an address wins.
    [[nodiscard]] const std::string* nome(const Historico& h, std::size_t i) const;
    // The name as written in the book, for the export.
    [[nodiscard]] const std::string* nomeCompleto(const Historico& h, std::size_t i) const;

    struct Entrada {
        std::string nome;       // as written
        std::string exibivel;   // safe and bounded
        std::string endereco;   // as written
    };
    [[nodiscard]] const std::vector<Entrada>& entradas() const { return entradas_; }

private:
    [[nodiscard]] const Entrada* achar(const Historico& h, std::size_t i) const;

    std::vector<Entrada> entradas_;
    std::unordered_map<std::string, std::size_t> porEndereco_;  // 33 bytes, or the text as written
};

enum class Direcao : std::uint8_t { Todas, Recebidas, Enviadas };

// Which entries to show: a direction, and a text that is part of the counterparty's address
// (either letter case; "..." stands for the middle a shortened address leaves out) or of the
// name of a contact (those contacts' addresses, found by the caller, in `contatos`).
struct Filtro {
    Direcao direcao = Direcao::Todas;
    std::string fragmento;               // lower case, trimmed
    std::vector<std::string> contatos;   // addresses as written in the book

    [[nodiscard]] bool todas() const { return direcao == Direcao::Todas && fragmento.empty(); }
    friend bool operator==(const Filtro&, const Filtro&) = default;
};

// The indices of the entries in [de, ate) of `h` that `filtro` lets through, ascending;
// nullopt when `parar` was requested meanwhile.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> Filtrar(const Historico& h, const Filtro& filtro,
                                                               std::size_t de, std::size_t ate,
                                                               std::stop_token parar = {});

}  // namespace ui::historico
