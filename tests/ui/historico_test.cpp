/*
 * Drives the wallet's transaction history tab end to end against scripted nodes. Each test points
 * the client at a node with network::SetNodeURL, builds the tab with abrir(), and waits with
 * apoio::EsperarAte for the model to fill. It then checks the model's roles, the accessible text,
 * the filters, the details dialog, CSV export and painting. Replies are assembled with entrada()
 * and lista(), while NoComPrimeiraLenta and teste::NoEmPartes hold replies back so partial or
 * out-of-order loads can be observed. HistoricoComContatos adds saved contacts and turns amount
 * hiding back off after each test, because ui::Privacidade is one shared instance.
 */
#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "csv_leitor.h"
#include "network/api_cliente.h"
#include "no_em_partes.h"
#include "no_falso.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/historico.h"
#include "ui/privacidade.h"
#include "ui/telas/historico_detalhes.h"
#include "ui/secoes.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

// Readable failure messages for colours.
inline void PrintTo(const QColor& cor, std::ostream* saida) { *saida << cor.name().toStdString(); }

namespace {

using namespace std::chrono_literals;
using ui::ModeloHistorico;

// The wallet of private key 1.
const std::string kProprio = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
// Same length as kProprio and never equal to it, so the list shortens it the same way: the first
// eight and last eight characters, as in "03bbbbbb...bbbbbb01".
const std::string kOutro = "03bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb01";

// Builds one transaction object. valor, taxa and nonce are spliced in without quotes, so callers
// can pass the largest 64-bit unsigned value or a negative number. The other fields are fixed:
// height 1, timestamp 0, empty signature and block hash, confirmed. Addresses are not escaped.
std::string entrada(const std::string& de, const std::string& para, const std::string& valor, const std::string& nonce,
                    const std::string& taxa = "10000") {
    return R"({"de":")" + de + R"(","para":")" + para + R"(","valor":)" + valor + R"(,"taxa":)" + taxa +
           R"(,"nonce":)" + nonce + R"(,"assinatura":"","bloco_altura":1,"timestamp":0,"bloco_hash":"","confirmada":true})";
}

std::string lista(const std::vector<std::string>& entradas) {
    // Starts with "[" only, so a size above 1 means an entry is already in and a comma is needed.
    // {a, b} gives "[a,b]", and an empty vector gives "[]".
    std::string corpo = "[";
    for (const auto& e : entradas) corpo += (corpo.size() > 1 ? "," : "") + e;
    return corpo + "]";
}

std::string maiusculas(std::string s) {
    // Converts through unsigned char because std::toupper is undefined for negative char values.
    // It is used to build an address that differs from kProprio only in case.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A node whose first /historico/ request waits until the test lets it go; later ones are
// answered at once. The node stops only after it has been let go (see the member order).
class NoComPrimeiraLenta {
public:
    NoComPrimeiraLenta(std::string primeira, std::string seguintes) {
        // Runs on the node's side for every history request. The counter is read and bumped under
        // m_, so exactly one request is the first.
        no.ResponderCom("GET", "/historico/*", [this, primeira, seguintes](const teste::RequisicaoRecebida&) {
            std::unique_lock trava(m_);
            teste::RespostaFalsa resposta;
            if (++pedidos_ == 1) {
                // The wait releases m_ while blocked, so later requests can take the lock and be
                // answered with `seguintes` while the first is still held.
                cv_.wait(trava, [this] { return liberada_; });
                resposta.corpo = primeira;
            } else {
                resposta.corpo = seguintes;
            }
            return resposta;
        });
    }
    // The body runs before any member is destroyed, so a first request still waiting is released
    // while `no` is still alive.
    ~NoComPrimeiraLenta() { liberar(); }

    // The flag is set under the lock so a handler checking the predicate cannot miss it. Notifying
    // after unlocking avoids waking a thread straight into a held mutex. Calling this more than
    // once leaves the flag true.
    void liberar() {
        {
            std::lock_guard trava(m_);
            liberada_ = true;
        }
        cv_.notify_all();
    }

    // Declared first, so it is destroyed after the mutex and condition variable it waits on.
    teste::NoFalso no;

private:
    std::mutex m_;
    std::condition_variable cv_;
    // Counts requests handled so far; only the one that makes it 1 waits.
    int pedidos_ = 0;
    bool liberada_ = false;
};

class HistoricoTeste : public telas_apoio::TesteDeTela {
protected:
    void abrir() {
        // Sixty-three zeros and a final "1" is private key 1, whose address is kProprio.
        auto chave = wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "1");
        ASSERT_TRUE(chave.has_value());
        // The session carries the key, the window and the address the history is asked for.
        // TrocarTela installs the tab as the central widget, which starts its load. Calling
        // abrir() again replaces the section with a new one.
        auto sessao = std::make_shared<ui::Sessao>(*chave);
        sessao->janela = &janela;
        sessao->endereco = QString::fromStdString(kProprio);
        ui::TrocarTela(&janela, ui::CriarAbaHistorico(sessao));
    }

    [[nodiscard]] ui::VistaHistorico* vista() const {
        // Looked up afresh on every call, so it always finds the widget of the section currently
        // installed.
        return apoio::Achar<ui::VistaHistorico>(janela.centralWidget(), QStringLiteral("listaHistorico"));
    }
    [[nodiscard]] QLabel* vazio() const {
        return apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("rotuloHistoricoVazio"));
    }
    // Counts rows of the model the view shows. Under a filter, it counts only the rows left.
    [[nodiscard]] int linhas() const { return vista()->model()->rowCount(); }
    [[nodiscard]] QString contagem() const {
        return apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("rotuloContagemHistorico"))->text();
    }
    // True only when both hold: the notice is shown and the list is hidden.
    [[nodiscard]] bool mostraVazio() const { return !vazio()->isHidden() && vista()->isHidden(); }

    void atualizar() {
        auto* botao = apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoAtualizarHistorico"));
        ASSERT_NE(botao, nullptr);
        // Starts a new load of the history.
        botao->click();
    }

    // What a screen reader gets for each row of the list.
    [[nodiscard]] QStringList textosFalados() const {
        QStringList textos;
        QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(vista());
        // A marker instead of an empty list, so a missing interface shows up in the failure
        // message rather than as zero rows.
        if (lista == nullptr) return {QStringLiteral("<sem interface>")};
        for (int i = 0; i < lista->childCount(); ++i) {
            QAccessibleInterface* item = lista->child(i);
            // Keeps only children with the list-item role and skips any other child the list
            // exposes.
            if (item != nullptr && item->role() == QAccessible::ListItem) textos << item->text(QAccessible::Name);
        }
        return textos;
    }
};

// Five rows come back in the node's order, with no sorting. Row 3 is from and to this wallet and
// counts as received. Row 4's recipient is this address in capitals and is not byte-equal, so it
// counts as sent to its 16-character sender.
TEST_F(HistoricoTeste, CadaLinhaMostraDirecaoValorEContraparteNaOrdemDoNo) {
    const std::string dezesseis = "abcdefghijklmnop";
    const std::string dezessete = "çãõéíóúâêôàüñäëïö";  // cut by characters, never inside one
    teste::NoFalso no;
    no.Responder("GET", "/historico/" + kProprio, 200,
                 lista({
                     entrada(kOutro, kProprio, "150000000", "7"),                       // received
                     entrada(kProprio, kOutro, "1", "18446744073709551615", "0"),      // sent
                     entrada(kProprio, kProprio, "50000000", "3"),                      // to itself
                     entrada(dezesseis, maiusculas(kProprio), "250000000", "2"),        // not byte-equal
                     entrada(dezessete, kProprio, "18446744073709551615", "1", "18446744073709551615"),
                 }));
    network::SetNodeURL(no.URL());
    abrir();
    // The load runs in the background, so rows are polled for rather than expected at once.
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 5; }));
    EXPECT_FALSE(vista()->isHidden());
    EXPECT_TRUE(vazio()->isHidden());

    const QColor verde(0x10, 0xB9, 0x81);
    const QColor vermelho(0xEF, 0x44, 0x44);
    struct Esperado {
        QString valor;
        QColor cor;
        QString direcao;
        QString detalhe;
    };
    // Amounts show four decimals: 150000000 tovrel is 1.5000 VBX, and 1 tovrel is 0.0000. The
    // largest 64-bit value, 18446744073709551615, shows as 184467440737.0955. A 16-character
    // counterparty shows whole, while the 17-character one is cut to its first and last eight
    // characters.
    const std::vector<Esperado> esperados = {
        {"↙️ 1.5000 VBX", verde, "Crédito Recebido", "Contraparte: 03bbbbbb...bbbbbb01 | Nonce #7 | Taxa: 10000 tovrel"},
        {"↗️ 0.0000 VBX", vermelho, "Transferência Enviada",
         "Contraparte: 03bbbbbb...bbbbbb01 | Nonce #18446744073709551615 | Taxa: 0 tovrel"},
        {"↙️ 0.5000 VBX", verde, "Crédito Recebido", "Contraparte: 0279be66...16f81798 | Nonce #3 | Taxa: 10000 tovrel"},
        {"↗️ 2.5000 VBX", vermelho, "Transferência Enviada",
         "Contraparte: abcdefghijklmnop | Nonce #2 | Taxa: 10000 tovrel"},
        {"↙️ 184467440737.0955 VBX", verde, "Crédito Recebido",
         "Contraparte: çãõéíóúâ...ôàüñäëïö | Nonce #1 | Taxa: 18446744073709551615 tovrel"},
    };
    const QAbstractItemModel* modelo = vista()->model();
    const QStringList falados = textosFalados();
    ASSERT_EQ(falados.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QModelIndex indice = modelo->index(i, 0);
        const Esperado& e = esperados[static_cast<std::size_t>(i)];
        EXPECT_EQ(indice.data(ModeloHistorico::PapelTextoValor).toString(), e.valor);
        EXPECT_EQ(indice.data(ModeloHistorico::PapelCorValor).value<QColor>(), e.cor);
        EXPECT_EQ(indice.data(ModeloHistorico::PapelDirecao).toString(), e.direcao);
        EXPECT_EQ(indice.data(ModeloHistorico::PapelDetalhe).toString(), e.detalhe);
        // A screen reader hears the direction, the amount and the detail line.
        EXPECT_EQ(falados[i], e.direcao + ": " + e.valor.section(u' ', 1) + ". " + e.detalhe);
    }
}

// A slow node: the list grows as each part of the reply arrives, long before its end.
TEST_F(HistoricoTeste, AListaCresceEnquantoONoLentoEnvia) {
    // Three parts, each sent by one liberar(). The first part holds two whole objects and a
    // trailing comma, but not the closing bracket.
    teste::NoEmPartes no({"[" + entrada(kOutro, kProprio, "100000000", "1") + "," +
                              entrada(kProprio, kOutro, "200000000", "2") + ",",
                          entrada(kOutro, kProprio, "300000000", "3") + ",",
                          entrada(kOutro, kProprio, "400000000", "4") + "]"});
    network::SetNodeURL(no.URL());
    abrir();
    no.liberar();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 2; }));
    // Only one part has gone out, so the two rows were built before the reply ended.
    EXPECT_EQ(no.enviadas(), 1u);
    // The count reads as rows shown "de" rows loaded.
    EXPECT_EQ(contagem(), "2 de 2 transações");
    EXPECT_FALSE(vista()->isHidden());

    no.liberar();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 3; }));
    EXPECT_EQ(vista()->model()->index(2, 0).data(ModeloHistorico::PapelTextoValor).toString(), "↙️ 3.0000 VBX");

    no.liberar();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 4; }));
    EXPECT_EQ(contagem(), "4 de 4 transações");
    EXPECT_TRUE(vazio()->isHidden());
}

// A reply that breaks half-way is a failed query: the rows it showed go, the notice shows.
TEST_F(HistoricoTeste, RespostaQueSeRompeNoMeioMostraOAviso) {
    // The second part holds a negative valor, so the reply as a whole is rejected after one row
    // was already shown.
    teste::NoEmPartes no({"[" + entrada(kOutro, kProprio, "100000000", "1") + ",", R"({"valor": -1}])"});
    network::SetNodeURL(no.URL());
    abrir();
    no.liberar();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 1; }));
    no.liberar();
    ASSERT_TRUE(apoio::EsperarAte([&] { return mostraVazio(); }));
    EXPECT_EQ(linhas(), 0);
    // On failure the count label is hidden as well as the list.
    EXPECT_TRUE(apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("rotuloContagemHistorico"))->isHidden());
}

// --- Filters and the address book -----------------------------------------------------------

// The address of private key `n` (a point on the curve, as the address book demands).
std::string enderecoDaChave(int n) {
    // Pads with 64 zeros and keeps the last 64 characters, so n ends up right-aligned: n = 2 gives
    // 63 zeros and "2". An empty string is returned if the key is refused.
    const std::string hex = "0000000000000000000000000000000000000000000000000000000000000000" + std::to_string(n);
    auto chave = wallet::ObterChavePrivadaDeTexto(hex.substr(hex.size() - 64));
    return chave ? wallet::ObterEnderecoHexString(*chave) : std::string();
}

class HistoricoComContatos : public HistoricoTeste {
protected:
    void SetUp() override {
        HistoricoTeste::SetUp();
        ASSERT_TRUE(wallet::SalvarContato("Ana", ana).has_value());
        // The quotes and comma check both how the name is displayed and how it is quoted when
        // exported.
        ASSERT_TRUE(wallet::SalvarContato("Bia \"B\", da Silva", bia).has_value());
        ASSERT_TRUE(wallet::SalvarContato("João", joao).has_value());
    }

    void TearDown() override {
        // The privacy switch is shared across tests, so a test that hides amounts must not leave
        // them hidden for the next one.
        ui::Privacidade::instancia().definirSaldosOcultos(false);
        HistoricoTeste::TearDown();
    }

    void filtrarPor(int direcao, const QString& texto) {
        auto* selecao = apoio::Achar<QComboBox>(janela.centralWidget(), QStringLiteral("selecaoDirecaoHistorico"));
        auto* busca = apoio::Achar<QLineEdit>(janela.centralWidget(), QStringLiteral("entradaBuscaHistorico"));
        ASSERT_NE(selecao, nullptr);
        ASSERT_NE(busca, nullptr);
        // Index 0 is all, 1 received and 2 sent. Callers poll afterwards because the filter may be
        // applied later.
        selecao->setCurrentIndex(direcao);
        busca->setText(texto);
    }

    // The counterparty part of each row shown.
    [[nodiscard]] QStringList contrapartes() const {
        QStringList r;
        for (int i = 0; i < linhas(); ++i) {
            // The detail line's part before the first '|', trimmed: "Contraparte: <short
            // address>", followed by " (name)" for a saved contact.
            r << vista()->model()->index(i, 0).data(ModeloHistorico::PapelDetalhe).toString().section(u'|', 0, 0).trimmed();
        }
        return r;
    }

    static QString curto(const std::string& endereco) {
        // The same shortening the list uses. Twenty characters "0123456789abcdefghij" would become
        // "01234567...cdefghij".
        return QString::fromStdString(endereco.substr(0, 8) + "..." + endereco.substr(endereco.size() - 8));
    }

    // Addresses of keys 2 to 5, computed for each fixture instance. Only `estranho` is never saved
    // as a contact in SetUp.
    const std::string ana = enderecoDaChave(2);
    const std::string bia = enderecoDaChave(3);
    const std::string joao = enderecoDaChave(4);
    const std::string estranho = enderecoDaChave(5);
};

TEST_F(HistoricoComContatos, FiltroPorDirecaoTextoEContato) {
    teste::NoFalso no;
    no.Responder("GET", "/historico/*", 200,
                 lista({
                     entrada(ana, kProprio, "100000000", "1"),       // received from Ana
                     entrada(kProprio, ana, "200000000", "2"),       // sent to Ana
                     entrada(bia, kProprio, "300000000", "3"),       // received from Bia
                     entrada(kProprio, joao, "400000000", "4"),      // sent to João
                     entrada(kProprio, estranho, "500000000", "5"),  // sent to someone not in the book
                 }));
    network::SetNodeURL(no.URL());
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 5; }));

    const QString comAna = "Contraparte: " + curto(ana) + " (Ana)";
    const QString comBia = "Contraparte: " + curto(bia) + " (Bia \"B\", da Silva)";
    const QString comJoao = "Contraparte: " + curto(joao) + " (João)";
    const QString semNome = "Contraparte: " + curto(estranho);
    // Contacts are named after the shortened address; the address not in the book gets no name.
    EXPECT_EQ(contrapartes(), (QStringList{comAna, comAna, comBia, comJoao, semNome}));

    struct Caso {
        const char* nome;
        int direcao;  // 0 todas, 1 recebidas, 2 enviadas
        QString texto;
        QStringList esperadas;
    };
    // Search ignores case and accents ("joao" finds "João") and matches parts of a name, address
    // fragments and the shortened form. Direction and text combine: João only ever received from
    // this wallet, so "joao" under received leaves nothing.
    const std::vector<Caso> casos = {
        {"recebidas", 1, "", {comAna, comBia}},
        {"enviadas", 2, "", {comAna, comJoao, semNome}},
        {"nome de contato", 0, "ana", {comAna, comAna}},
        {"nome de contato, enviadas", 2, "ANA", {comAna}},
        {"parte do nome", 0, "silva", {comBia}},
        {"nome sem acento", 0, "joao", {comJoao}},
        {"fragmento de endereço em maiúsculas", 0, QString::fromStdString(estranho.substr(20, 10)).toUpper(), {semNome}},
        {"endereço encurtado como a lista mostra", 0, curto(bia), {comBia}},
        {"recebidas de quem só recebeu", 1, "joao", {}},
        {"nada", 0, "zzz", {}},
        {"de volta a todas", 0, "", {comAna, comAna, comBia, comJoao, semNome}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        filtrarPor(c.direcao, c.texto);
        // The total stays 5 because filters narrow what is shown, not what was loaded.
        const QString esperada = QStringLiteral("%1 de 5 transações").arg(c.esperadas.size());
        // Polled because the filter may apply after the edit. On failure, the state actually shown
        // is printed.
        EXPECT_TRUE(apoio::EsperarAte([&] { return contagem() == esperada && contrapartes() == c.esperadas; }))
            << contagem().toStdString() << " " << contrapartes().join(u';').toStdString();
    }
}

// Rows that arrive under a filter are filtered as they come.
TEST_F(HistoricoComContatos, FiltroValeParaAsLinhasQueAindaChegam) {
    // The Bia and João rows carry 1 tovrel; only the two Ana rows pass the filter set later.
    teste::NoEmPartes no({"[" + entrada(ana, kProprio, "100000000", "1") + "," + entrada(bia, kProprio, "1", "2") + ",",
                          entrada(ana, kProprio, "300000000", "3") + "," + entrada(joao, kProprio, "1", "4") + "]"});
    network::SetNodeURL(no.URL());
    abrir();
    no.liberar();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 2; }));
    filtrarPor(0, "ana");
    // One of the two rows received so far matches "ana".
    ASSERT_TRUE(apoio::EsperarAte([&] { return contagem() == "1 de 2 transações"; }));

    no.liberar();
    // The second part adds two rows, of which one is from Ana: 2 shown of 4 loaded.
    ASSERT_TRUE(apoio::EsperarAte([&] { return contagem() == "2 de 4 transações"; })) << contagem().toStdString();
    // The second visible row is the Ana row that arrived under the filter.
    EXPECT_EQ(vista()->model()->index(1, 0).data(ModeloHistorico::PapelTextoValor).toString(), "↙️ 3.0000 VBX");
}

// With amounts hidden, no amount of the list shows or is spoken; shown again, they come back.
TEST_F(HistoricoComContatos, ValoresOcultosNaListaESeguemAEscolha) {
    teste::NoFalso no;
    no.Responder("GET", "/historico/*", 200, lista({entrada(ana, kProprio, "150000000", "7")}));
    network::SetNodeURL(no.URL());
    // Hidden before the section is built, so the first rows already come hidden.
    ui::Privacidade::instancia().definirSaldosOcultos(true);
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 1; }));
    const QModelIndex linha = vista()->model()->index(0, 0);
    // Only the amount is masked; the direction arrow stays.
    EXPECT_EQ(linha.data(ModeloHistorico::PapelTextoValor).toString(), "↙️ ••••");
    EXPECT_EQ(linha.data(ModeloHistorico::PapelDetalhe).toString(),
              "Contraparte: " + curto(ana) + " (Ana) | Nonce #7 | Taxa: ••••");
    // The screen reader hears "Saldo oculto" where the list shows dots, for both the amount and
    // the fee.
    EXPECT_EQ(textosFalados(),
              QStringList{"Crédito Recebido: Saldo oculto. Contraparte: " + curto(ana) +
                          " (Ana) | Nonce #7 | Taxa: Saldo oculto"});

    int repintadas = 0;
    // No wait follows the switch, so the model must emit dataChanged during definirSaldosOcultos
    // itself for the view to repaint.
    QObject::connect(vista()->model(), &QAbstractItemModel::dataChanged, vista(), [&] { ++repintadas; });
    ui::Privacidade::instancia().definirSaldosOcultos(false);
    EXPECT_GT(repintadas, 0);
    // The same index is still valid: switching the privacy mode changes the data, not the rows.
    EXPECT_EQ(linha.data(ModeloHistorico::PapelTextoValor).toString(), "↙️ 1.5000 VBX");
    EXPECT_EQ(linha.data(ModeloHistorico::PapelDetalhe).toString(),
              "Contraparte: " + curto(ana) + " (Ana) | Nonce #7 | Taxa: 10000 tovrel");
}

// --- Details ----------------------------------------------------------------------------------

TEST_F(HistoricoComContatos, DetalhesMostramCadaCampoPorInteiro) {
    // A 128-character signature and a 64-character hash, long enough that any shortening would
    // show.
    const std::string assinatura = std::string(64, 'a') + std::string(64, '5');
    const std::string hash = "00ff" + std::string(60, 'e');
    const std::string completa = R"({"de":")" + ana + R"(","para":")" + kProprio +
                                 R"(","valor":150000000,"taxa":10000,"nonce":7,"assinatura":")" + assinatura +
                                 R"(","bloco_altura":12,"timestamp":1760000000,"bloco_hash":")" + hash +
                                 R"(","confirmada":true})";
    // Recipient text with an escaped direction-override character, the largest fee, nonce and
    // height 0, an unconfirmed state and an empty hash.
    const std::string estranha = R"({"de":")" + kProprio +
                                 R"(","para":"abc\u202edef","valor":1,"taxa":18446744073709551615,"nonce":0,)"
                                 R"("assinatura":"XYZ","bloco_altura":0,"timestamp":0,"bloco_hash":"","confirmada":false})";
    teste::NoFalso no;
    no.Responder("GET", "/historico/*", 200, "[" + completa + "," + estranha + "]");
    network::SetNodeURL(no.URL());
    // Hidden in the list; the details, asked for one by one, show them.
    ui::Privacidade::instancia().definirSaldosOcultos(true);
    abrir();
    // The window must be shown for visualRect, clicks and key presses to reach the view.
    janela.show();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 2 && vista()->isVisible(); }));

    struct Caso {
        const char* nome;
        bool pelaTecla;  // Enter, else a double click
        int linha;
        std::vector<std::pair<const char*, QString>> campos;
        QString copiadoDe;
    };
    // The details show eight decimals plus the raw tovrel. This wallet is marked "(esta carteira)"
    // and a contact's name goes on a second line. An empty hash shows as "—", and timestamp 0
    // shows as plain "0".
    const std::vector<Caso> casos = {
        {"recebida, pelo mouse",
         false,
         0,
         {{"rotuloDetalheDirecao", "↙️  Crédito Recebido"},
          {"valorDetalheValor", "1.50000000 VBX  ·  150000000 tovrel"},
          {"valorDetalheTaxa", "0.00010000 VBX  ·  10000 tovrel"},
          {"valorDetalheDe", QString::fromStdString(ana) + "\n(Ana)"},
          {"valorDetalhePara", QString::fromStdString(kProprio) + "\n(esta carteira)"},
          {"valorDetalheNonce", "7"},
          {"valorDetalheBloco", "12"},
          {"valorDetalheConfirmada", "Sim"},
          {"valorDetalheHashBloco", QString::fromStdString(hash)},
          {"valorDetalheAssinatura", QString::fromStdString(assinatura)}},
         QString::fromStdString(ana)},
        {"enviada com textos estranhos, pelo teclado",
         true,
         1,
         {{"rotuloDetalheDirecao", "↗️  Transferência Enviada"},
          {"valorDetalheValor", "0.00000001 VBX  ·  1 tovrel"},
          {"valorDetalheTaxa", "184467440737.09551615 VBX  ·  18446744073709551615 tovrel"},
          {"valorDetalheDe", QString::fromStdString(kProprio) + "\n(esta carteira)"},
          {"valorDetalhePara", "abcdef"},  // the direction override was taken out when decoded
          {"valorDetalheBloco", "0"},
          {"valorDetalheDataHora", "0"},
          {"valorDetalheConfirmada", "Não"},
          {"valorDetalheHashBloco", "—"},
          {"valorDetalheAssinatura", "XYZ"}},
         QString::fromStdString(kProprio)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QModelIndex indice = vista()->model()->index(c.linha, 0);
        if (c.pelaTecla) {
            // The view needs focus and a current index for Return to open that row.
            vista()->setFocus();
            vista()->setCurrentIndex(indice);
            QTest::keyClick(vista(), Qt::Key_Return);
        } else {
            // A double click is the second press of a click.
            const QPoint centro = vista()->visualRect(indice).center();
            QTest::mouseClick(vista()->viewport(), Qt::LeftButton, {}, centro);
            QTest::mouseDClick(vista()->viewport(), Qt::LeftButton, {}, centro);
        }
        QDialog* dialogo = nullptr;
        ASSERT_TRUE(apoio::EsperarAte([&] {
            // Searched for again on each poll because the dialog is created only after the key
            // press or click.
            dialogo = janela.findChild<QDialog*>(QString::fromLatin1(ui::kDialogoDetalhesTransacao));
            return dialogo != nullptr && dialogo->isVisible();
        }));
        // Modal to the main window only.
        EXPECT_EQ(dialogo->windowModality(), Qt::WindowModal);
        for (const auto& [nome, esperado] : c.campos) {
            auto* rotulo = apoio::Achar<QLabel>(dialogo, QString::fromLatin1(nome));
            ASSERT_NE(rotulo, nullptr) << nome;
            EXPECT_EQ(rotulo->text(), esperado) << nome;
            // Every value label must be selectable by keyboard and have an accessible name.
            if (QString::fromLatin1(nome).startsWith(u"valor")) {
                EXPECT_TRUE(rotulo->textInteractionFlags() & Qt::TextSelectableByKeyboard) << nome;
                EXPECT_FALSE(rotulo->accessibleName().isEmpty()) << nome;
            }
        }
        if (c.linha == 0) {
            // The block's time as a date in the local time zone, with the node's number.
            const QRegularExpression data(QStringLiteral(R"(^\d\d/\d\d/2025 \d\d:\d\d:\d\d  \(1760000000\)$)"));
            EXPECT_TRUE(data.match(apoio::Achar<QLabel>(dialogo, QStringLiteral("valorDetalheDataHora"))->text()).hasMatch());
        }
        // Copying "de" puts the sender's full address on the clipboard: Ana's for row 0 and this
        // wallet's own for row 1.
        auto* copiar = apoio::Achar<QPushButton>(dialogo, QStringLiteral("botaoCopiarDe"));
        ASSERT_NE(copiar, nullptr);
        copiar->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copiadoDe);
        apoio::Achar<QPushButton>(dialogo, QStringLiteral("botaoFecharDetalhes"))->click();
        // Closing destroys the dialog, not just hides it, so the next case cannot find the old
        // one.
        ASSERT_TRUE(apoio::EsperarAte([&] {
            return janela.findChild<QDialog*>(QString::fromLatin1(ui::kDialogoDetalhesTransacao)) == nullptr;
        }));
    }
}

// --- Export ------------------------------------------------------------------------------------

// Presses "📤  Exportar CSV", answers the save dialog with `caminho` and returns the text of the
// message that tells how it went ("<nenhum>" when none came).
QString exportarPara(QMainWindow& janela, const QString& caminho) {
    auto* botao = apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoExportarCsv"));
    // Marker strings stand in for assertions, since gtest's ASSERT macros need a function
    // returning void. The caller's comparison shows which step was missing.
    if (botao == nullptr) return QStringLiteral("<sem botão>");
    EXPECT_EQ(botao->text(), "📤  Exportar CSV");
    botao->click();
    QFileDialog* dialogo = nullptr;
    if (!apoio::EsperarAte([&] {
            dialogo = janela.findChild<QFileDialog*>(QString::fromLatin1(ui::kDialogoExportarCsv));
            return dialogo != nullptr && dialogo->isVisible();
        })) {
        return QStringLiteral("<sem diálogo>");
    }
    EXPECT_EQ(dialogo->acceptMode(), QFileDialog::AcceptSave);
    // The path given is taken as the selected file, as if it had been typed in.
    dialogo->selectFile(caminho);
    static_cast<QDialog*>(dialogo)->accept();  // as its Save button does
    QString texto = QStringLiteral("<nenhum>");
    // Waits for either the information or the error message, closes whichever comes first and
    // keeps its text. If neither appears before the time limit, the marker is returned.
    apoio::EsperarAte([&] {
        for (const char* nome : {ui::kDialogoInformacao, ui::kDialogoErro}) {
            if (apoio::DialogoAberto(nome) != nullptr) {
                texto = telas_apoio::FecharDialogo(nome);
                return true;
            }
        }
        return false;
    });
    return texto;
}

// The rows on show, read back from the file by a reader of the test's own: names with commas,
// quotes and line breaks come back whole, and a name a spreadsheet would run stays text.
TEST_F(HistoricoComContatos, ExportaAsLinhasMostradasEmCsv) {
    const std::string dani = enderecoDaChave(6);
    // A contact name with a comma, quotes and a line break, all of which must survive CSV quoting.
    ASSERT_TRUE(wallet::SalvarContato("Dani, a \"primeira\"\nlinha dois", dani).has_value());
    // A name starting with '=' comes back in the file with a leading apostrophe, so a spreadsheet
    // keeps it as text.
    ASSERT_TRUE(wallet::SalvarContato("=SOMA(A1)", estranho).has_value());
    const std::string assinatura = std::string(64, 'a') + std::string(64, '5');
    const std::string hash = "00ff" + std::string(60, 'e');
    const std::string completa = R"({"de":")" + dani + R"(","para":")" + kProprio +
                                 R"(","valor":150000000,"taxa":10000,"nonce":7,"assinatura":")" + assinatura +
                                 R"(","bloco_altura":12,"timestamp":1760000000,"bloco_hash":")" + hash +
                                 R"(","confirmada":true})";
    teste::NoFalso no;
    // Three rows. Dani's has every field filled. The one sent to `estranho` is 1 tovrel with the
    // largest fee. João's is 99999999999 tovrel, which is 999.99999999 VBX. Rows built by
    // entrada() export height 1, timestamp 0, "sim" and empty hash and signature.
    no.Responder("GET", "/historico/*", 200,
                 "[" + completa + "," + entrada(kProprio, estranho, "1", "8", "18446744073709551615") + "," +
                     entrada(joao, kProprio, "99999999999", "9") + "]");
    network::SetNodeURL(no.URL());
    abrir();
    janela.show();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 3; }));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const auto ler = [](const QString& caminho) {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll().toStdString();
    };
    const teste::RegistroCsv cabecalho = {"direcao", "valor_tovrel", "valor_vbx", "taxa_tovrel", "taxa_vbx", "de", "para",
                                          "contato", "nonce", "bloco_altura", "timestamp", "confirmada", "bloco_hash",
                                          "assinatura"};
    const teste::RegistroCsv daDani = {"recebida", "150000000", "1.50000000", "10000", "0.00010000", dani, kProprio,
                                       "Dani, a \"primeira\"\nlinha dois", "7", "12", "1760000000", "sim", hash, assinatura};
    const teste::RegistroCsv aoEstranho = {"enviada", "1", "0.00000001", "18446744073709551615", "184467440737.09551615",
                                           kProprio, estranho, "'=SOMA(A1)", "8", "1", "0", "sim", "", ""};
    const teste::RegistroCsv doJoao = {"recebida", "99999999999", "999.99999999", "10000", "0.00010000", joao, kProprio,
                                       "João", "9", "1", "0", "sim", "", ""};

    // Everything, then only what a filter leaves, in the list's order.
    const QString todas = dir.filePath(QStringLiteral("todas.csv"));
    EXPECT_EQ(exportarPara(janela, todas), "3 transações exportadas para " + todas);
    const std::string texto = ler(todas);
    // Records end in CRLF, including the last one.
    EXPECT_TRUE(texto.ends_with("\r\n"));
    EXPECT_NE(texto.find("Jo\xC3\xA3o"), std::string::npos) << "UTF-8";
    const auto lido = teste::LerCsv(texto);
    ASSERT_TRUE(lido.has_value()) << texto;
    // The header comes first, then the rows in the list's order.
    EXPECT_EQ(*lido, (std::vector<teste::RegistroCsv>{cabecalho, daDani, aoEstranho, doJoao}));

    // Received only: Dani's and João's rows remain.
    filtrarPor(1, "");
    ASSERT_TRUE(apoio::EsperarAte([&] { return contagem() == "2 de 3 transações"; }));
    const QString recebidas = dir.filePath(QStringLiteral("recebidas"));  // the suffix comes from the dialog
    // The name was given without a suffix, so ".csv" is appended and the message reports the final
    // path.
    EXPECT_EQ(exportarPara(janela, recebidas), "2 transações exportadas para " + recebidas + ".csv");
    const auto lidoFiltrado = teste::LerCsv(ler(recebidas + ".csv"));
    ASSERT_TRUE(lidoFiltrado.has_value());
    EXPECT_EQ(*lidoFiltrado, (std::vector<teste::RegistroCsv>{cabecalho, daDani, doJoao}));
    // The exported file is not readable by group or others.
    EXPECT_EQ(QFile::permissions(todas) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(HistoricoTeste, ExportarSemLinhasSoAvisa) {
    teste::NoFalso no;
    no.Responder("GET", "/historico/*", 200, "[]");
    network::SetNodeURL(no.URL());
    abrir();
    // An empty list ends on the notice, not on rows.
    ASSERT_TRUE(apoio::EsperarAte([&] { return mostraVazio(); }));
    apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoExportarCsv"))->click();
    // With nothing to export, only an information message appears and no file dialog is opened.
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao), "Nenhuma transação para exportar.");
    EXPECT_EQ(janela.findChild<QFileDialog*>(QString::fromLatin1(ui::kDialogoExportarCsv)), nullptr);
}

TEST_F(HistoricoTeste, OValorEPintadoNaCorDaDirecao) {
    teste::NoFalso no;
    no.Responder("GET", "/historico/*", 200,
                 lista({entrada(kOutro, kProprio, "150000000", "1"), entrada(kProprio, kOutro, "150000000", "2")}));
    network::SetNodeURL(no.URL());
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 2; }));
    // Renders the section into an image so the colours actually painted can be counted.
    const QImage imagem = apoio::Renderizar(janela.centralWidget());
    // visualRect is in viewport coordinates, so it is shifted by the viewport's position inside
    // the central widget to match the image.
    const QPoint origem = vista()->viewport()->mapTo(janela.centralWidget(), QPoint(0, 0));
    auto pixels = [&](int linha, QColor cor) {
        const QRect area = vista()->visualRect(vista()->model()->index(linha, 0)).translated(origem);
        int n = 0;
        // Counts pixels of exactly this colour inside the row's rectangle.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) n += imagem.pixelColor(x, y) == cor ? 1 : 0;
        }
        return n;
    };
    const QColor verde(0x10, 0xB9, 0x81);
    const QColor vermelho(0xEF, 0x44, 0x44);
    // More than 20 pixels, so the amount text is painted in that colour; the other colour must be
    // absent from the row entirely.
    EXPECT_GT(pixels(0, verde), 20);
    EXPECT_EQ(pixels(0, vermelho), 0);
    EXPECT_GT(pixels(1, vermelho), 20);
    EXPECT_EQ(pixels(1, verde), 0);
}

TEST_F(HistoricoTeste, FalhaOuListaVaziaMostramSoOAvisoNoLugarDasLinhas) {
    struct Caso {
        const char* nome;
        int status;
        const char* corpo;
    };
    // Five ways the next load can fail or come back empty: null, an empty array, an object, HTTP
    // 500 and no node at all. Status 0 marks the case with no node.
    for (const Caso& caso : {Caso{"nulo", 200, "null"}, Caso{"vazia", 200, "[]"}, Caso{"objeto", 200, "{}"},
                             Caso{"erro HTTP", 500, "[]"}, Caso{"nó fora do ar", 0, ""}}) {
        SCOPED_TRACE(caso.nome);
        // A fresh node and section for each case, first loaded with one row, so the check is that
        // a failed refresh clears rows already shown.
        teste::NoFalso no;
        no.Responder("GET", "/historico/*", 200, lista({entrada(kOutro, kProprio, "1", "1")}));
        network::SetNodeURL(no.URL());
        abrir();
        ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 1; }));

        if (caso.status == 0) {
            // Points the client at an address where no node answers.
            network::SetNodeURL(telas_apoio::EnderecoSemNo());
        } else {
            no.Responder("GET", "/historico/*", caso.status, caso.corpo);
        }
        atualizar();
        ASSERT_TRUE(apoio::EsperarAte([&] { return mostraVazio(); }));
        EXPECT_EQ(vazio()->text(), "Nenhuma transação encontrada ou nó offline.");
        EXPECT_EQ(linhas(), 0);
        // A failed or empty load shows only the notice and opens no error dialog.
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
    }
}

TEST_F(HistoricoTeste, AntesDaPrimeiraRespostaALinhaEstaVaziaESemAviso) {
    NoComPrimeiraLenta lento(lista({entrada(kOutro, kProprio, "1", "1")}), "[]");
    network::SetNodeURL(lento.no.URL());
    abrir();
    // The request has reached the node but no reply has come back yet.
    ASSERT_TRUE(apoio::EsperarAte([&] { return !lento.no.Recebidas().empty(); }));
    EXPECT_EQ(linhas(), 0);
    // While waiting, the list is empty and the notice is not shown, so loading does not read as a
    // failure.
    EXPECT_TRUE(vazio()->isHidden());
    lento.liberar();
    EXPECT_TRUE(apoio::EsperarAte([&] { return linhas() == 1; }));
}

// A refresh replaces the load before it: the last load asked for is the one shown, even when
// the older one returns last.
TEST_F(HistoricoTeste, AtualizarCancelaACargaAnteriorEAMaisNovaFica) {
    // The first request is held; the refresh's request is answered at once with one sent row of 3
    // VBX.
    NoComPrimeiraLenta lento(lista({entrada(kOutro, kProprio, "100000000", "1"), entrada(kOutro, kProprio, "1", "2")}),
                             lista({entrada(kProprio, kOutro, "300000000", "9")}));
    network::SetNodeURL(lento.no.URL());
    abrir();  // the first load waits at the node
    // Exactly one request has arrived, so the first load is the one being held.
    ASSERT_TRUE(apoio::EsperarAte([&] { return lento.no.Recebidas().size() == 1; }));

    atualizar();
    // The refresh's reply is shown while the older load is still waiting.
    ASSERT_TRUE(apoio::EsperarAte([&] { return linhas() == 1; }));
    EXPECT_EQ(vista()->model()->index(0, 0).data(ModeloHistorico::PapelTextoValor).toString(), "↗️ 3.0000 VBX");

    lento.liberar();  // the older one comes back last and is dropped
    // Lets the background work finish, then pumps events for 100 ms with a predicate that never
    // holds, so a late hand-over from the old load would have run.
    telas_apoio::EsperarSegundoPlano();
    apoio::EsperarAte([] { return false; }, 100ms);  // let any stray hand-over run
    // The older reply arrived last, yet the newer result is still what is shown.
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(vista()->model()->index(0, 0).data(ModeloHistorico::PapelTextoValor).toString(), "↗️ 3.0000 VBX");
}

// The section built again (as a theme switch does) ends the old one's load at the node: its
// connection is closed at once, not when the client's time limit runs out.
TEST_F(HistoricoTeste, SecaoSubstituidaCancelaSuaCarga) {
    teste::NoFalso no;
    // The request stays open at the node until the client closes it.
    no.Gotejar("GET", "/historico/*");
    network::SetNodeURL(no.URL());
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return no.Recebidas().size() == 1; }));
    // Nothing has been closed by the client yet, so the close counted later comes from replacing
    // the section.
    EXPECT_EQ(no.FechadasPeloCliente(), 0);

    abrir();
    // Well within one second, so the old load's connection was closed by replacing the section and
    // not by a client time limit.
    EXPECT_TRUE(apoio::EsperarAte([&] { return no.FechadasPeloCliente() == 1; }, 1s));
    // The new section's own load is still open, so it shows no rows, and the cancelled load raises
    // no error dialog.
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
}

TEST_F(HistoricoTeste, CartaoDaSecaoSegueOEsquema) {
    for (const auto& [esquema, cor] : {std::pair{"dark", QColor(0x0C, 0x10, 0x22)}, std::pair{"light", QColor(0xFF, 0xFF, 0xFF)}}) {
        SCOPED_TRACE(esquema);
        // The theme is set before the section is built, so the card reads the scheme when it is
        // created.
        ui::DefinirTema(apoio::Aplicacao(), QString::fromLatin1(esquema));
        abrir();
        auto* cartao = apoio::Achar(janela.centralWidget(), QStringLiteral("cardHistorico"));
        ASSERT_NE(cartao, nullptr);
        auto* fundo = apoio::Achar<ui::Retangulo>(cartao, QStringLiteral("fundoCard"));
        ASSERT_NE(fundo, nullptr);
        // The card's background fill must be the colour listed for each scheme.
        EXPECT_EQ(fundo->preenchimento(), cor);
        EXPECT_NE(apoio::AcharPorTexto(cartao, QStringLiteral("📜  Histórico de Transações")), nullptr);
    }
}

TEST_F(HistoricoTeste, OPainelLevaAoHistoricoPelaBarraLateral) {
    auto chave = wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "1");
    ASSERT_TRUE(chave.has_value());
    // Opens the full dashboard with key 1 instead of the tab alone, so the sidebar can be used.
    ui::ExibirDashboard(&janela, *chave, QStringLiteral("carteira_0279be.dat"));
    // The sidebar button for the history section.
    auto* botao = apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoSecao_historico"));
    ASSERT_NE(botao, nullptr);
    botao->click();
    ASSERT_NE(apoio::Achar(janela.centralWidget(), QStringLiteral("abaHistorico")), nullptr);
    // No node in this fixture: the load ends on the notice.
    EXPECT_TRUE(apoio::EsperarAte([&] { return mostraVazio(); }));
}

}  // namespace
