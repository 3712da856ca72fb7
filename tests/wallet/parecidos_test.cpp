// Destinations that look like a known address: the matcher, the side-by-side groups, and the
// bounded set of a history's counterparties.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "wallet/parecidos.h"

namespace {

using wallet::Contato;
using wallet::EnderecoParecido;

std::string maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// 66 characters: `inicio` (6), a middle of 56 copies of `meio`, `fim` (4).
std::string endereco(const char* inicio, char meio, const char* fim) {
    return std::string(inicio) + std::string(56, meio) + fim;
}

const std::string kLoja = endereco("02abcd", '1', "ef01");
const std::string kFalsa = endereco("02abcd", '7', "ef01");      // the ends of kLoja, another middle
const std::string kOutraFalsa = endereco("02abcd", '9', "ef01");
const std::string kSoInicio = endereco("02abcd", '7', "ef02");
const std::string kSoFim = endereco("03abcd", '7', "ef01");
const std::string kCincoDoInicio = endereco("02abce", '1', "ef01");  // differs in the sixth character

TEST(Parecidos, AvisaSoQuandoAsPontasBatemEOMeioNao) {
    const struct {
        const char* nome;
        std::string destino;
        std::vector<Contato> agenda;
        std::vector<std::string> contrapartes;
        std::vector<EnderecoParecido> esperado;
    } casos[] = {
        {"the contact itself", kLoja, {{"Loja", kLoja}}, {}, {}},
        {"the contact itself, typed in capitals", maiusculas(kLoja), {{"Loja", kLoja}}, {}, {}},
        {"a history counterparty itself", kLoja, {}, {kLoja}, {}},
        {"ends of a contact, another middle", kFalsa, {{"Loja", kLoja}}, {}, {{kLoja, "Loja"}}},
        {"ends of a counterparty, another middle", kFalsa, {}, {kLoja}, {{kLoja, ""}}},
        {"letter case tells nothing apart", maiusculas(kFalsa), {{"Loja", maiusculas(kLoja)}}, {},
         {{maiusculas(kLoja), "Loja"}}},
        {"only the beginning", kSoInicio, {{"Loja", kLoja}}, {kLoja}, {}},
        {"only the end", kSoFim, {{"Loja", kLoja}}, {kLoja}, {}},
        {"five of the first six", kCincoDoInicio, {{"Loja", kLoja}}, {kLoja}, {}},
        // The planted look-alike sits in the history next to the real one: being there vouches
        // for neither.
        {"a counterparty beside its look-alike", kFalsa, {}, {kFalsa, kLoja}, {{kLoja, ""}}},
        // Saved on purpose: the book vouches for it, whatever the history holds.
        {"in the book, a look-alike in the history", kFalsa, {{"Falsa", kFalsa}}, {kLoja}, {}},
        {"several, each once, the contact's name kept", kFalsa,
         {{"Loja", kLoja}, {"Outra", kOutraFalsa}, {"Longe", kSoFim}},
         {maiusculas(kLoja), kOutraFalsa, kFalsa},
         {{kLoja, "Loja"}, {kOutraFalsa, "Outra"}}},
        {"a node's text with the same ends is no address", kFalsa, {},
         {std::string("02abcd") + std::string(55, 'z') + "ef01", "02abcdef01"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(wallet::EnderecosParecidos(c.destino, c.agenda, c.contrapartes), c.esperado);
    }
}

TEST(Parecidos, GruposDeQuatroComOsDiferentesEntreColchetes) {
    const struct {
        std::string destino, conhecido, destinoEsperado, conhecidoEsperado;
    } casos[] = {
        {"0123456789ab", "0123xxxx89ab", "0123 [4567] 89ab", "0123 [xxxx] 89ab"},
        // Letter case is no difference; a shorter last group is compared like the others.
        {"abcdEF01234", "ABCDef01999", "abcd EF01 [234]", "ABCD ef01 [999]"},
        {"abcd12", "abcd", "abcd [12]", "abcd"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.destino + " / " + c.conhecido);
        const wallet::GruposComparados g = wallet::CompararEmGrupos(c.destino, c.conhecido);
        EXPECT_EQ(g.destino, c.destinoEsperado);
        EXPECT_EQ(g.conhecido, c.conhecidoEsperado);
    }

    // A whole address: seventeen groups, the last of two characters; only the middle is marked.
    const wallet::GruposComparados g = wallet::CompararEmGrupos(kFalsa, kLoja);
    EXPECT_EQ(g.destino, "02ab [cd77] [7777] [7777] [7777] [7777] [7777] [7777] [7777]"
                         " [7777] [7777] [7777] [7777] [7777] [7777] [77ef] 01");
    EXPECT_EQ(g.conhecido, "02ab [cd11] [1111] [1111] [1111] [1111] [1111] [1111] [1111]"
                           " [1111] [1111] [1111] [1111] [1111] [1111] [11ef] 01");
}

TEST(Parecidos, ContrapartesGuardaCadaEnderecoUmaVezAteOLimite) {
    wallet::Contrapartes c;
    c.adicionar(maiusculas(kLoja));
    c.adicionar(kLoja);
    c.adicionar("nao e endereco");
    c.adicionar("");
    c.adicionar(kFalsa);
    EXPECT_EQ(c.enderecos(), (std::vector<std::string>{kLoja, kFalsa}));

    c.limpar();
    EXPECT_TRUE(c.enderecos().empty());
    for (std::size_t i = 0; i < wallet::Contrapartes::kMaximo + 10; ++i) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016zx", i);
        c.adicionar(std::string("02") + hex);
    }
    ASSERT_EQ(c.enderecos().size(), wallet::Contrapartes::kMaximo);
    EXPECT_EQ(c.enderecos().front(), "020000000000000000");
    EXPECT_EQ(c.enderecos().back(), "020000000000000fff");
}

}  // namespace
