#pragma once
// Destinations that look like an address the user already knows.
//
// Address poisoning: someone makes a key whose address begins and ends like one the user
// deals with, sends them a worthless transfer from it so that it sits in their history, and
// waits for them to copy it from there, checking only the ends. Such an address is worth a
// warning before anything is sent to it or saved as a contact.
//
// Addresses are hexadecimal, so letter case never tells two of them apart. Keeps no state
// but Contrapartes; any thread, one per object.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "wallet/storage.h"

namespace wallet {

// How much of each end two addresses share before one passes for the other at a glance.
inline constexpr std::size_t kInicioParecido = 6;
inline constexpr std::size_t kFimParecido = 4;

// A known address `destino` could be mistaken for.
struct EnderecoParecido {
    std::string endereco;  // as the address book or the history has it
    std::string nome;      // the contact's name as written; empty for a history counterparty
    friend bool operator==(const EnderecoParecido&, const EnderecoParecido&) = default;
};

// The known addresses (the address book `agenda`, then `contrapartes` from the history) that
// share the first kInicioParecido and the last kFimParecido characters of `destino` without
// being it: none when `destino` is itself in the address book, since the user saved it on
// purpose. Being in the history vouches for nothing: that is where a look-alike is planted.
// Only hexadecimal texts of the destination's length count as addresses. Each address once,
// a contact's entry before a counterparty's, in the order given.
[[nodiscard]] std::vector<EnderecoParecido> EnderecosParecidos(std::string_view destino,
                                                               std::span<const Contato> agenda,
                                                               std::span<const std::string> contrapartes);

// Two addresses written in groups of four characters (the last group may be shorter), the
// groups where they differ between "[" and "]" in both, so the eye finds the middle that the
// ends were made to hide. Plain text.
struct GruposComparados {
    std::string destino;
    std::string conhecido;
};
[[nodiscard]] GruposComparados CompararEmGrupos(std::string_view destino, std::string_view conhecido);

// The counterparties of one history load, each once, in lower case, the first kMaximo of
// them: what a send checks its destination against, without keeping the whole history.
class Contrapartes {
public:
    static constexpr std::size_t kMaximo = 4096;

    void limpar();
    // Texts that are not hexadecimal are no address and are left out.
    void adicionar(std::string_view endereco);
    [[nodiscard]] const std::vector<std::string>& enderecos() const { return enderecos_; }

private:
    std::vector<std::string> enderecos_;
    std::unordered_set<std::string> vistos_;
};

}  // namespace wallet
