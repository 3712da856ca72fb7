/*
 * Warns about destinations that look like a known address, and lays two addresses side by side for
 * checking. parecido compares lower-cased texts of equal length that share their first six and
 * last four characters. EnderecosParecidos lower-cases the destination once and returns nothing if
 * it matches a contact. Otherwise it feeds contacts, then counterparties, through one
 * deduplicating lambda. CompararEmGrupos marks the four-character groups that differ, and
 * Contrapartes gathers unique lower-case hex counterparties up to kMaximo.
 */
#include "wallet/parecidos.h"

#include <algorithm>

#include "comum/texto.h"

namespace wallet {
namespace {

using vobrix::texto::MinusculaAscii;
using vobrix::texto::MinusculasAscii;

// The case folding covers ASCII letters only, which is enough for hexadecimal text.
bool iguaisSemCaixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return MinusculaAscii(x) == MinusculaAscii(y); });
}

// `conhecido` lower-cased against `destino` lower-cased: same length, same ends, not the same.
bool parecido(std::string_view destino, std::string_view conhecido) {
    // The length check comes first so the substr calls below stay in range; a destination under 10
    // characters never matches anything.
    if (conhecido.size() != destino.size() || destino.size() < kInicioParecido + kFimParecido) return false;
    // Only the known address is checked for hex; an identical address is no look-alike.
    if (!vobrix::texto::SoHex(conhecido) || conhecido == destino) return false;
    return conhecido.substr(0, kInicioParecido) == destino.substr(0, kInicioParecido) &&
           conhecido.substr(conhecido.size() - kFimParecido) == destino.substr(destino.size() - kFimParecido);
}

}  // namespace

std::vector<EnderecoParecido> EnderecosParecidos(std::string_view destino, std::span<const Contato> agenda,
                                                 std::span<const std::string> contrapartes) {
    const std::string alvo = MinusculasAscii(destino);
    // A contact matching in any letter case suppresses every warning, even when other look-alikes
    // exist.
    if (std::any_of(agenda.begin(), agenda.end(),
                    [&](const Contato& c) { return iguaisSemCaixa(c.Endereco, alvo); })) {
        return {};
    }
    std::vector<EnderecoParecido> achados;
    std::unordered_set<std::string> ja;
    const auto considerar = [&](std::string_view endereco, std::string_view nome) {
        std::string chave = MinusculasAscii(endereco);
        // ja holds lower-case keys, so "02AB…" and "02ab…" count once; the first one seen is kept,
        // and a contact's name wins over a counterparty.
        if (!parecido(alvo, chave) || !ja.insert(std::move(chave)).second) return;
        achados.push_back({std::string(endereco), std::string(nome)});
    };
    for (const Contato& c : agenda) considerar(c.Endereco, c.Nome);
    for (const std::string& e : contrapartes) considerar(e, {});
    return achados;
}

GruposComparados CompararEmGrupos(std::string_view destino, std::string_view conhecido) {
    constexpr std::size_t kGrupo = 4;
    GruposComparados r;
    const std::size_t maior = std::max(destino.size(), conhecido.size());
    const auto grupo = [](std::string_view s, std::size_t i) {
        // substr trims the last group, and an index past the end yields an empty group.
        return i < s.size() ? s.substr(i, kGrupo) : std::string_view();
    };
    const auto escrever = [](std::string& saida, std::string_view g, bool difere) {
        if (g.empty()) return;
        if (!saida.empty()) saida += ' ';
        if (difere) saida += '[';
        saida += g;
        if (difere) saida += ']';
    };
    for (std::size_t i = 0; i < maior; i += kGrupo) {
        const std::string_view a = grupo(destino, i);
        const std::string_view b = grupo(conhecido, i);
        // An empty group against a real one counts as different, so the longer text's extra groups
        // are bracketed. For example, "abcd1234ef" against "abcd9234ef" gives "abcd [1234] ef" and
        // "abcd [9234] ef".
        const bool difere = !iguaisSemCaixa(a, b);
        escrever(r.destino, a, difere);
        escrever(r.conhecido, b, difere);
    }
    return r;
}

void Contrapartes::limpar() {
    // Both containers are cleared together, so an address seen before limpar counts again
    // afterwards.
    enderecos_.clear();
    vistos_.clear();
}

void Contrapartes::adicionar(std::string_view endereco) {
    // Once kMaximo addresses are held, new ones are dropped without notice.
    if (enderecos_.size() >= kMaximo || endereco.empty() || !vobrix::texto::SoHex(endereco)) return;
    std::string chave = MinusculasAscii(endereco);
    if (vistos_.insert(chave).second) enderecos_.push_back(std::move(chave));
}

}  // namespace wallet
