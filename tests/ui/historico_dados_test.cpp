// The compact history: what goes in comes back out, field for field, and the filter.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "bloco/bloco.h"
#include "ui/historico_dados.h"
#include "wallet/storage.h"

namespace bloco {
// Declared in namespace bloco so googletest finds it by argument-dependent lookup and prints each
// mismatching entry field by field.
inline void PrintTo(const TransacaoHistorico& t, std::ostream* s) {
    *s << "{de " << t.De << ", para " << t.Para << ", valor " << t.Valor << ", taxa " << t.Taxa << ", nonce "
       << t.Nonce << ", assinatura " << t.Assinatura << ", altura " << t.BlocoAltura << ", ts " << t.Timestamp
       << ", hash " << t.BlocoHash << ", confirmada " << t.Confirmada << "}";
}
}  // namespace bloco

namespace {

using ui::historico::Direcao;
using ui::historico::Filtro;
using ui::historico::Frio;
using ui::historico::Historico;
using ui::historico::Montador;

// The own address that decides direction and counterparty; kAna, kBia and kCaio are other parties.
const std::string kProprio = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
const std::string kAna = "03aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa01";
const std::string kBia = "02bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb02";
const std::string kCaio = "03cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc03";
// A 128-character signature and a 64-character hash, both lower-case hexadecimal, as the ordinary
// form of these fields.
const std::string kAssinatura = std::string(64, 'a') + std::string(64, '7');
const std::string kHash = "00ff" + std::string(60, 'e');

std::string maiusculas(std::string s) {
    // The cast to unsigned char keeps std::toupper defined for bytes above 127, such as those in
    // the UTF-8 entry.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An ordinary confirmed entry: fee 10,000, nonce 7, height 12, a fixed timestamp, and value
// 150,000,000 unless another is given.
bloco::TransacaoHistorico tx(std::string de, std::string para, std::uint64_t valor = 150'000'000) {
    return {std::move(de), std::move(para), valor, 10'000, 7, kAssinatura, 12, 1'760'000'000, kHash, true};
}

// Every form a node's entry may take: the chain's own, and the odd ones that must come back
// exactly as they were decoded.
std::vector<bloco::TransacaoHistorico> entradasDeTodasAsFormas() {
    // Thirteen entries in all: eleven listed here and two pushed below.
    std::vector<bloco::TransacaoHistorico> v = {
        tx(kAna, kProprio),                                      // received
        tx(kProprio, kBia),                                      // sent
        tx(kProprio, kProprio),                                  // to itself
        tx(kAna, maiusculas(kProprio)),                          // not byte-equal: sent, neither side own
        tx(kAna, kCaio),                                         // a third party's transfer
        tx(maiusculas(kBia), kProprio),                          // counterparty in upper case
        tx("abcdefghijklmnop", kProprio),                        // not hexadecimal at all
        tx("çãõ 💸 nome", kProprio),                              // not even ASCII
        tx(kAna.substr(0, 64), kProprio),                         // hexadecimal, one byte short
        tx("", kProprio),                                        // no sender
        bloco::TransacaoHistorico{},                             // a null entry
    };
    // Sets every unsigned field to its maximum and the timestamp to the most negative int64, so
    // each must come back without truncation.
    auto estranha = tx(kBia, kProprio, std::numeric_limits<std::uint64_t>::max());
    estranha.Taxa = std::numeric_limits<std::uint64_t>::max();
    estranha.Nonce = std::numeric_limits<std::uint64_t>::max();
    estranha.BlocoAltura = std::numeric_limits<std::uint64_t>::max();
    estranha.Timestamp = std::numeric_limits<std::int64_t>::min();
    estranha.Confirmada = false;
    estranha.Assinatura = maiusculas(kAssinatura);  // upper case: kept as text
    estranha.BlocoHash = kHash + "0";               // too long
    v.push_back(estranha);
    // An empty signature and a one-character hash, the short counterparts of the cases above.
    auto semAssinatura = tx(kProprio, kAna);
    semAssinatura.Assinatura.clear();
    semAssinatura.BlocoHash = "h";
    v.push_back(semAssinatura);
    return v;
}

// The entries through a builder, closing a block after every `porBloco` of them.
Historico montar(const std::vector<bloco::TransacaoHistorico>& entradas, const std::shared_ptr<Frio>& frio,
                 std::size_t porBloco) {
    // Builder and history share one Frio. A block closes whenever pendentes() reaches porBloco,
    // and the final fechar takes the rest: 13 entries in blocks of 4 give 4, 4, 4 and 1.
    Montador montador(kProprio, frio);
    Historico h(kProprio, frio);
    for (const auto& e : entradas) {
        montador.adicionar(e);
        if (montador.pendentes() == porBloco) h.acrescentar(montador.fechar());
    }
    // With porBloco equal to the entry count, the loop has already closed everything, so this
    // fechar has nothing pending; the size checks show it adds no rows.
    h.acrescentar(montador.fechar());
    return h;
}

TEST(HistoricoCompacto, DevolveCadaEntradaComoFoiDecodificada) {
    QTemporaryDir temporario;
    ASSERT_TRUE(temporario.isValid());
    // A regular file, so a directory below it can never be created.
    const std::string arquivoComum = temporario.filePath(QStringLiteral("arquivo")).toStdString();
    { std::ofstream(arquivoComum) << "x"; }
    struct Caso {
        const char* nome;
        std::string diretorio;
        bool emArquivo;
    };
    // A directory not yet made is expected to be used as a file. An empty path and a path below
    // the regular file both give emArquivo() false.
    const std::vector<Caso> casos = {
        {"num arquivo sem nome", temporario.filePath(QStringLiteral("cache/novo")).toStdString(), true},
        {"em memória", "", false},
        {"diretório impossível: em memória", arquivoComum + "/sub", false},
    };
    const auto entradas = entradasDeTodasAsFormas();
    for (const Caso& caso : casos) {
        // Blocks of 1, 4 and all 13 entries, so entries are read back from one-entry blocks, from
        // blocks split inside the list, and from a single block.
        for (std::size_t porBloco : {std::size_t{1}, std::size_t{4}, entradas.size()}) {
            SCOPED_TRACE(std::string(caso.nome) + ", blocos de " + std::to_string(porBloco));
            const auto frio = Frio::Criar(caso.diretorio);
            EXPECT_EQ(frio->emArquivo(), caso.emArquivo);
            const Historico h = montar(entradas, frio, porBloco);
            ASSERT_EQ(h.tamanho(), entradas.size());
            for (std::size_t i = 0; i < entradas.size(); ++i) {
                SCOPED_TRACE(i);
                // completa(i) must rebuild the entry field for field, odd texts and extreme
                // numbers included, while de and para each read one side.
                EXPECT_EQ(h.completa(i), entradas[i]);
                EXPECT_EQ(h.de(i), entradas[i].De);
                EXPECT_EQ(h.para(i), entradas[i].Para);
            }
        }
    }
}

TEST(HistoricoCompacto, DirecaoEContraparteSeguemOEnderecoProprioByteAByte) {
    struct Caso {
        bloco::TransacaoHistorico entrada;
        bool recebida;
        std::string contraparte;
    };
    // An entry counts as received only when Para equals the own address byte for byte, and then
    // the counterparty is De. Otherwise it is sent: the counterparty is Para when De is the own
    // address, and De in every other case, so an upper-case own address is treated as a stranger.
    const std::vector<Caso> casos = {
        {tx(kAna, kProprio), true, kAna},
        {tx(kProprio, kBia), false, kBia},
        {tx(kProprio, kProprio), true, kProprio},
        {tx(kAna, maiusculas(kProprio)), false, kAna},
        {tx(maiusculas(kProprio), kBia), false, maiusculas(kProprio)},
    };
    const auto frio = Frio::Criar("");
    Montador montador(kProprio, frio);
    for (const Caso& c : casos) montador.adicionar(c.entrada);
    Historico h(kProprio, frio);
    h.acrescentar(montador.fechar());
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.linha(i).recebida(), casos[i].recebida);
        EXPECT_EQ(h.contraparte(i), casos[i].contraparte);
    }
}

// The rows never hold a node's texts: a long history's memory is the rows, not the reply.
TEST(HistoricoCompacto, UmaEntradaComumNaoGuardaTexto) {
    const auto frio = Frio::Criar("");
    Montador montador(kProprio, frio);
    // 100 entries alternating received and sent, none with unusual text.
    for (int i = 0; i < 100; ++i) montador.adicionar(i % 2 == 0 ? tx(kAna, kProprio) : tx(kProprio, kBia));
    const auto bloco = montador.fechar();
    EXPECT_TRUE(bloco->textos.empty());
    // A capacity of exactly 100 shows the rows were sized to the entries with no spare room.
    EXPECT_EQ(bloco->linhas.capacity(), 100u);
}

// --- The filter ----------------------------------------------------------------------------

TEST(FiltroHistorico, DirecaoTextoEContatos) {
    const std::vector<bloco::TransacaoHistorico> entradas = {
        tx(kAna, kProprio),                // 0 received from Ana
        tx(kProprio, kAna),                // 1 sent to Ana
        tx(kBia, kProprio),                // 2 received from Bia
        tx(kProprio, kCaio),               // 3 sent to Caio
        tx(maiusculas(kBia), kProprio),    // 4 received from Bia, written in upper case
        tx("nó esquisito", kProprio),      // 5 received from a text
        tx(kCaio, kAna),                   // 6 neither side own: sent, counterparty Caio, to Ana
    };
    const auto frio = Frio::Criar("");
    // Blocks of 3 split the seven entries into 3, 3 and 1, so filtering must cross block
    // boundaries.
    const Historico h = montar(entradas, frio, 3);

    // Contacts whose names matched the text, as the section finds them.
    const std::vector<std::string> ana = {kAna};
    // This contact address is upper case, yet it still finds entry 2, written in lower case.
    const std::vector<std::string> biaMaiusculas = {maiusculas(kBia)};
    struct Caso {
        const char* nome;
        Filtro filtro;
        std::vector<std::uint32_t> esperadas;
    };
    // The text matches either side of an entry, so Ana's fragment finds entry 6 though its
    // counterparty is Caio. The lower-case fragment also finds the upper-case Bia in entry 4. A
    // shortened address of first eight characters, "..." and last eight matches only when both
    // ends agree.
    const std::vector<Caso> casos = {
        {"todas", {}, {0, 1, 2, 3, 4, 5, 6}},
        {"recebidas", {Direcao::Recebidas, "", {}}, {0, 2, 4, 5}},
        {"enviadas", {Direcao::Enviadas, "", {}}, {1, 3, 6}},
        {"fragmento do meio", {Direcao::Todas, "aaaaaaaa", {}}, {0, 1, 6}},
        {"fragmento em qualquer caixa, já em minúsculas", {Direcao::Todas, "bbbbbb02", {}}, {2, 4}},
        {"endereço encurtado como a lista mostra", {Direcao::Todas, "03cccccc...cccccc03", {}}, {3, 6}},
        {"pontas que não batem", {Direcao::Todas, "03cccccc...cccccc04", {}}, {}},
        {"recebidas de um fragmento", {Direcao::Recebidas, "aaaa", {}}, {0}},
        {"enviadas de um fragmento", {Direcao::Enviadas, "aaaa", {}}, {1, 6}},
        {"texto do nó", {Direcao::Todas, "esquisito", {}}, {5}},
        {"nome de contato", {Direcao::Todas, "ana", ana}, {0, 1, 6}},
        {"nome de contato, só recebidas", {Direcao::Recebidas, "ana", ana}, {0}},
        {"contato gravado em maiúsculas", {Direcao::Todas, "bia", biaMaiusculas}, {2, 4}},
        {"nada", {Direcao::Todas, "zzz", {}}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The range is half-open: [0, tamanho()) covers the whole history.
        const auto aceitas = ui::historico::Filtrar(h, c.filtro, 0, h.tamanho());
        ASSERT_TRUE(aceitas.has_value());
        EXPECT_EQ(*aceitas, c.esperadas);
        // A part of the history gives the same answer for that part.
        const auto parte = ui::historico::Filtrar(h, c.filtro, 2, 5);
        std::vector<std::uint32_t> esperadasNaParte;
        for (auto i : c.esperadas) {
            if (i >= 2 && i < 5) esperadasNaParte.push_back(i);
        }
        EXPECT_EQ(*parte, esperadasNaParte);
    }
}

TEST(FiltroHistorico, ParaQuandoPedido) {
    const auto frio = Frio::Criar("");
    // 10,000 entries in ten blocks of 1,000; the stop is requested before the call, so the result
    // must hold no value, not a partial list.
    std::vector<bloco::TransacaoHistorico> entradas(10'000, tx(kAna, kProprio));
    const Historico h = montar(entradas, frio, 1000);
    std::stop_source fonte;
    fonte.request_stop();
    EXPECT_FALSE(ui::historico::Filtrar(h, {Direcao::Recebidas, "", {}}, 0, h.tamanho(), fonte.get_token()));
}

TEST(AgendaHistorico, NomeDoContatoPelaContraparte) {
    // The fourth contact repeats Ana's address. The second stores Bia's address in upper case yet
    // must name entry 1, whose Para is lower case.
    const std::vector<wallet::Contato> contatos = {
        {"Ana", kAna},
        {"Bia\nde \"casa\"", maiusculas(kBia)},
        {std::string(60, 'x'), kCaio},
        {"Ana de novo", kAna},  // the first name of an address wins
    };
    const ui::historico::Agenda agenda(contatos);
    const std::vector<bloco::TransacaoHistorico> entradas = {tx(kAna, kProprio), tx(kProprio, kBia),
                                                             tx(kCaio, kProprio), tx("abc", kProprio)};
    const auto frio = Frio::Criar("");
    const Historico h = montar(entradas, frio, 10);
    // Turns a null name into a marker so it can be compared as text.
    const auto nome = [&](std::size_t i) {
        const std::string* n = agenda.nome(h, i);
        return n != nullptr ? *n : std::string("<nenhum>");
    };
    EXPECT_EQ(nome(0), "Ana");
    EXPECT_EQ(nome(1), "Bia de \"casa\"");  // made safe: no line break on screen
    // nome shortens a 60-character name to 39 characters followed by an ellipsis.
    EXPECT_EQ(nome(2), std::string(39, 'x') + "…");
    // Entry 3's counterparty "abc" has no contact, so nome returns null.
    EXPECT_EQ(nome(3), "<nenhum>");
    ASSERT_NE(agenda.nomeCompleto(h, 1), nullptr);
    // nomeCompleto returns the stored name untouched, line break included.
    EXPECT_EQ(*agenda.nomeCompleto(h, 1), "Bia\nde \"casa\"");  // the export writes it as written
}

}  // namespace
