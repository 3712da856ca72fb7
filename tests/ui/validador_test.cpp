// The validator panel: how each answer of the node is worded, and the panel in the frame
// against the fake node and the devnode.

#include <QAbstractItemModel>
#include <QFont>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "network/api_cliente.h"
#include "no_falso.h"
#include "no_simulado.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/telas/dashboard.h"
#include "ui/telas/aba_validador.h"
#include "wallet/chaves.h"

namespace {

using namespace std::chrono_literals;

// Parsed with ObterChavePrivadaDeTexto and dereferenced at once in chaveDeTeste, so every test
// assumes this text yields a key; the dashboard is opened with the same key.
const char kChaveHex[] = "0000000000000000000000000000000000000000000000000000000000000001";

// A fresh key on each call; kProprio is its address, and the panel compares list and leader
// addresses against it.
wallet::ChavePrivada chaveDeTeste() { return *wallet::ObterChavePrivadaDeTexto(kChaveHex); }
const std::string kProprio = wallet::ObterEnderecoHexString(chaveDeTeste());
// 66 characters, long enough for each shortening rule: the leader line keeps 16 ("03" plus 14 'b'
// then "..."), and a list row keeps the first 12 plus "..." plus the last 4.
const std::string kOutro = "03" + std::string(64, 'b');

// The cast to unsigned char keeps std::toupper defined for bytes above 127. Tests use the
// upper-case address to show that the panel matches addresses regardless of letter case.
std::string maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The worked numbers: a poh_hash of 17 characters shows its first 16 and "...". The 18-character
// ultimo_hash shows only 12. A total_stake of 150000000 prints as 1.50 MOEDA, so the expected
// texts place 100000000 subunits in one MOEDA.
const std::string kEstatisticas =
    R"({"altura":42,"ultimo_hash":"abcdef0123456789ff","poh_tick":2688,"poh_hash":"0123456789abcdef0",)"
    R"("taxa_minima":2500,"total_stake":150000000,"validadores_ativos":3,"peers_conectados":7})";
// The leader is kOutro, not this wallet, so the plain "Próximo Bloco" wording is expected. The two
// schedule entries only count when the wallet itself leads.
const std::string kLider = R"({"proxima_altura":43,"lider_atual":")" + kOutro + R"(","escala_lideres":["a","b"]})";
// Three rows cover the other wallet, active with 20 blocks, and this wallet in upper case,
// inactive with stake 1. The third has a 16-character address, short enough to be shown whole.
const std::string kValidadores = R"({"validadores":[)"
                                 R"({"endereco":")" + kOutro + R"(","stake":50000000000000,"ativo":true,"blocos_produzidos":20},)"
                                 R"({"endereco":")" + maiusculas(kProprio) + R"(","stake":1,"ativo":false,"blocos_produzidos":0},)"
                                 R"({"endereco":"0123456789abcdef","stake":250000000,"ativo":true,"blocos_produzidos":3}]})";

// These must equal the panel's failure wording exactly, because tests compare whole label texts
// against them.
const QString kPoHFalha = QStringLiteral("❌ Falha na leitura dos Ticks PoH");
const QString kStakeFalha = QStringLiteral("❌ Falha ao obter dados de stake");
const QString kListaVazia = QStringLiteral("Nenhum validador registrado ou módulo de staking inativo.");

// An empty body makes that route answer 500 with an HTML page, which turns that single query into
// a failure. The panel test calls this again mid-test to change what the same node answers.
void roteirizar(teste::NoFalso& no, const std::string& estatisticas, const std::string& lider,
                const std::string& validadores) {
    auto responder = [&](const char* caminho, const std::string& corpo) {
        if (corpo.empty()) {
            no.Responder("GET", caminho, 500, "<html>", "text/html");
        } else {
            no.Responder("GET", caminho, 200, corpo);
        }
    };
    responder("/estatisticas", estatisticas);
    responder("/pos/lider", lider);
    responder("/pos/validadores", validadores);
}

// One successful pass through all three queries, checking every line of TextosValidador that
// ConsultarValidador builds.
TEST(ConsultarValidador, CadaRespostaViraSuaLinha) {
    teste::NoFalso no;
    roteirizar(no, kEstatisticas, kLider, kValidadores);
    network::SetNodeURL(no.URL());
    const ui::TextosValidador t = ui::ConsultarValidador(QString::fromStdString(kProprio));

    EXPECT_EQ(t.linhaPoH, "Tick Atual: 2688  •  PoH Hash: 0123456789abcdef...  •  Taxa Min: 2500 subunidades");
    // 150000000 / 100000000 = 1.50. Active validators and height are copied from
    // validadores_ativos and altura.
    EXPECT_EQ(t.linhaStake, "Total Travado em Stake: 1.50 MOEDA  •  Validadores Ativos: 3  •  Bloco Altura: #42");
    EXPECT_EQ(t.linhaPeers, "Pares P2P Conectados: 7 nós ativos na malha Gossip");
    // "abcdef0123456789ff" is cut to its first 12 characters, "abcdef012345".
    EXPECT_EQ(t.statusNo, "🟢 Nó Operacional  •  Último Hash: abcdef012345");
    EXPECT_EQ(t.linhaLider, "Próximo Bloco: #43  •  Líder do Slot: 03bbbbbbbbbbbbbb...");
    ASSERT_EQ(t.validadores.size(), 3u);
    // 50000000000000 / 100000000 = 500000.00. The address keeps 12 leading and 4 trailing
    // characters.
    EXPECT_EQ(t.validadores[0].texto, "#1  |  03bbbbbbbbbb...bbbb  |  500000.00 MOEDA  |  Blocos: 20  |  🟢 Ativo");
    EXPECT_FALSE(t.validadores[0].propria);
    // For the own row, substr(62) of the 66-character address gives its last 4 characters. The row
    // keeps the node's upper case rather than lowering it.
    EXPECT_EQ(t.validadores[1].texto, QStringLiteral("#2  |  %1...%2  |  0.00 MOEDA  |  Blocos: 0  |  🔴 Inativo (Jail)")
                                          .arg(QString::fromStdString(maiusculas(kProprio).substr(0, 12)),
                                               QString::fromStdString(maiusculas(kProprio).substr(62))));
    EXPECT_TRUE(t.validadores[1].propria);  // letter case does not matter
    // 250000000 / 100000000 = 2.50. A 16-character address appears with no "...".
    EXPECT_EQ(t.validadores[2].texto, "#3  |  0123456789abcdef  |  2.50 MOEDA  |  Blocos: 3  |  🟢 Ativo");
}

// Fields missing from the answers default to 0 or empty text. A hash of exactly 16 characters gets
// no "...". proxima_altura may reach the largest unsigned 64-bit value. When the wallet leads,
// "Próximos" counts the entries in escala_lideres: 0 in the first case, 3 in the third.
TEST(ConsultarValidador, CasosDeBorda) {
    const struct {
        const char* caso;
        std::string estatisticas, lider;
        QString poh, statusNo, linhaLider;
    } casos[] = {
        {"hash de 16 caracteres, último hash curto",
         R"({"poh_tick":-1,"poh_hash":"0123456789abcdef","ultimo_hash":"abc"})",
         R"({"proxima_altura":1,"lider_atual":")" + maiusculas(kProprio) + R"(","escala_lideres":[]})",
         "Tick Atual: -1  •  PoH Hash: 0123456789abcdef  •  Taxa Min: 0 subunidades",
         "🟢 Nó Operacional  •  Último Hash: abc",
         "🎯 [ATENÇÃO] Sua carteira é o Líder do Bloco #1!  •  Próximos: 0 slots agendados"},
        {"líder curto, escala cheia",
         R"({"poh_hash":"","ultimo_hash":""})",
         R"({"proxima_altura":18446744073709551615,"lider_atual":"0123456789abcdef","escala_lideres":["x","y","z"]})",
         "Tick Atual: 0  •  PoH Hash:   •  Taxa Min: 0 subunidades", "🟢 Nó Operacional  •  Último Hash: ",
         "Próximo Bloco: #18446744073709551615  •  Líder do Slot: 0123456789abcdef"},
        {"o próprio líder conta a escala", R"({"poh_tick":0})",
         R"({"proxima_altura":9,"lider_atual":")" + kProprio + R"(","escala_lideres":["x","y","z"]})",
         "Tick Atual: 0  •  PoH Hash:   •  Taxa Min: 0 subunidades", "🟢 Nó Operacional  •  Último Hash: ",
         "🎯 [ATENÇÃO] Sua carteira é o Líder do Bloco #9!  •  Próximos: 3 slots agendados"},
    };
    // A fresh fake node and URL per case, so no route or request record carries over. SCOPED_TRACE
    // names the failing case.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        teste::NoFalso no;
        // An empty validator array gives an empty vector. The "Nenhum validador" text exists only
        // in the panel, not in TextosValidador.
        roteirizar(no, c.estatisticas, c.lider, R"({"validadores":[]})");
        network::SetNodeURL(no.URL());
        const ui::TextosValidador t = ui::ConsultarValidador(QString::fromStdString(kProprio));
        EXPECT_EQ(t.linhaPoH, c.poh);
        EXPECT_EQ(t.statusNo, c.statusNo);
        EXPECT_EQ(t.linhaLider, c.linhaLider);
        EXPECT_TRUE(t.validadores.empty());
    }
}

// Each query fails alone once and then all together. Every other field must still come from its
// own answer.
TEST(ConsultarValidador, UmaConsultaQueFalhaNaoImpedeAsOutras) {
    struct Caso {
        bool estatisticas, lider, validadores;
    };
    for (const Caso c : {Caso{false, true, true}, Caso{true, false, true}, Caso{true, true, false},
                         Caso{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.estatisticas << c.lider << c.validadores);
        teste::NoFalso no;
        roteirizar(no, c.estatisticas ? kEstatisticas : "", c.lider ? kLider : "", c.validadores ? kValidadores : "");
        network::SetNodeURL(no.URL());
        const ui::TextosValidador t = ui::ConsultarValidador(QString::fromStdString(kProprio));
        EXPECT_EQ(t.linhaPoH.startsWith(u"Tick Atual: "), c.estatisticas);
        // A failed statistics query sets all four derived texts to their failure wording together.
        EXPECT_EQ(t.linhaPoH == kPoHFalha, !c.estatisticas);
        EXPECT_EQ(t.linhaStake == kStakeFalha, !c.estatisticas);
        EXPECT_EQ(t.linhaPeers == u"Peers P2P: 0", !c.estatisticas);
        EXPECT_EQ(t.statusNo == u"🔴 Nó RPC Inacessível", !c.estatisticas);
        // linhaLider is optional and left empty when the leader query fails. This is what lets the
        // panel keep its previous leader text.
        EXPECT_EQ(t.linhaLider.has_value(), c.lider);
        EXPECT_EQ(t.validadores.size(), c.validadores ? 3u : 0u);
        // All three were asked, in this order, whatever failed.
        std::vector<std::string> caminhos;
        // Recebidas lists the paths in the order the node received them.
        for (const auto& r : no.Recebidas()) caminhos.push_back(r.caminho);
        EXPECT_EQ(caminhos, (std::vector<std::string>{"/estatisticas", "/pos/lider", "/pos/validadores"}));
    }
}

// Every helper looks its widget up by object name under the central widget on each call. Leaving
// and reopening a section replaces the panel, so a stored pointer could dangle.
class PainelTeste : public telas_apoio::TesteDeTela {
protected:
    void abrir() {
        // Opens the dashboard as the test wallet, then switches to the validator section. That
        // switch starts the first refresh.
        ui::ExibirDashboard(&janela, chaveDeTeste(), QStringLiteral("carteira_02abcd.dat"));
        apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoSecao_validador"))->click();
        ASSERT_NE(painel(), nullptr);
    }
    [[nodiscard]] QWidget* painel() const {
        return apoio::Achar(janela.centralWidget(), QStringLiteral("abaValidador"));
    }
    [[nodiscard]] QString texto(const char* nome) const {
        auto* l = apoio::Achar<QLabel>(janela.centralWidget(), QString::fromLatin1(nome));
        // The "<ausente>" marker makes a missing label fail the comparison with readable text.
        return l != nullptr ? l->text() : QStringLiteral("<ausente>");
    }
    [[nodiscard]] QPushButton* atualizar() const {
        return apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoAtualizarMetricas"));
    }
    [[nodiscard]] QAbstractItemModel* lista() const {
        auto* v = apoio::Achar<QListView>(janela.centralWidget(), QStringLiteral("listaValidadores"));
        return v != nullptr ? v->model() : nullptr;
    }
    [[nodiscard]] QStringList linhas() const {
        QStringList l;
        // Row text is the display data of column 0.
        for (int i = 0; i < lista()->rowCount(); ++i) l << lista()->index(i, 0).data().toString();
        return l;
    }
    [[nodiscard]] bool negrito(int linha) const {
        const QVariant f = lista()->index(linha, 0).data(Qt::FontRole);
        // A row with no font set counts as not bold. Only this wallet's row is expected to be
        // bold.
        return f.isValid() && f.value<QFont>().bold();
    }
    void esperarAtualizacao() {
        // The refresh button is disabled while a refresh runs, so its being enabled again marks
        // the end of one.
        ASSERT_TRUE(apoio::EsperarAte([&] { return atualizar()->isEnabled(); }));
    }
};

TEST_F(PainelTeste, ComecaNosTextosIniciaisEMostraOQueONoDiz) {
    std::mutex m;
    std::condition_variable cv;
    bool liberar = false;
    teste::NoFalso no;
    roteirizar(no, kEstatisticas, kLider, kValidadores);
    // Replaces the /estatisticas route set just above. The answer waits on the condition variable
    // until liberar is set, which holds the first refresh open so the placeholder texts can be
    // checked.
    no.ResponderCom("GET", "/estatisticas", [&](const teste::RequisicaoRecebida&) {
        std::unique_lock trava(m);
        cv.wait(trava, [&] { return liberar; });
        teste::RespostaFalsa r;
        r.corpo = kEstatisticas;
        return r;
    });
    network::SetNodeURL(no.URL());
    abrir();
    EXPECT_EQ(texto("rotuloPoH"), "Tick PoH: -- | Hash: --");
    EXPECT_EQ(texto("rotuloLider"), "Consultando eleição de líderes...");
    EXPECT_EQ(texto("rotuloStake"), "Total Stake: -- | Validadores Ativos: --");
    EXPECT_EQ(texto("rotuloPeers"), "Peers P2P: --");
    EXPECT_EQ(texto("rotuloStatusNoValidador"), "Conectando ao nó validador...");
    EXPECT_EQ(lista()->rowCount(), 0);
    EXPECT_FALSE(atualizar()->isEnabled());  // the first refresh is under way
    {
        // liberar is set under the mutex before notify_all, so the waiting handler cannot miss the
        // change.
        std::lock_guard trava(m);
        liberar = true;
    }
    cv.notify_all();
    esperarAtualizacao();

    EXPECT_EQ(texto("rotuloPoH"), "Tick Atual: 2688  •  PoH Hash: 0123456789abcdef...  •  Taxa Min: 2500 subunidades");
    EXPECT_EQ(texto("rotuloLider"), "Próximo Bloco: #43  •  Líder do Slot: 03bbbbbbbbbbbbbb...");
    EXPECT_EQ(texto("rotuloPeers"), "Pares P2P Conectados: 7 nós ativos na malha Gossip");
    ASSERT_EQ(lista()->rowCount(), 3);
    EXPECT_FALSE(negrito(0));
    EXPECT_TRUE(negrito(1));  // this wallet, in upper case
    EXPECT_FALSE(negrito(2));

    // A refresh with every query failing: the leader line keeps its text, the list says so.
    roteirizar(no, "", "", "");
    atualizar()->click();
    // The button is disabled as soon as it is clicked, before any answer arrives.
    EXPECT_FALSE(atualizar()->isEnabled());
    esperarAtualizacao();
    EXPECT_EQ(texto("rotuloPoH"), kPoHFalha);
    EXPECT_EQ(texto("rotuloStake"), kStakeFalha);
    EXPECT_EQ(texto("rotuloPeers"), "Peers P2P: 0");
    EXPECT_EQ(texto("rotuloLider"), "Próximo Bloco: #43  •  Líder do Slot: 03bbbbbbbbbbbbbb...");
    EXPECT_EQ(linhas(), QStringList{kListaVazia});
    // The empty-list placeholder row is never bold.
    EXPECT_FALSE(negrito(0));
}

TEST_F(PainelTeste, NoForaDoArDeixaOLiderComoEstava) {
    // No node answers at this address, so all three queries fail. The leader label keeps its
    // opening text because linhaLider stays empty.
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    abrir();
    esperarAtualizacao();
    EXPECT_EQ(texto("rotuloPoH"), kPoHFalha);
    EXPECT_EQ(texto("rotuloStake"), kStakeFalha);
    EXPECT_EQ(texto("rotuloPeers"), "Peers P2P: 0");
    EXPECT_EQ(texto("rotuloLider"), "Consultando eleição de líderes...");
    EXPECT_EQ(texto("rotuloStatusNoValidador"), "🔴 Nó RPC Inacessível");
    EXPECT_EQ(linhas(), QStringList{kListaVazia});
}

// A node that answers the statistics with its validator list has not told the chain's state:
// the panel says it failed to read it, not a clock at tick 0 on a healthy node.
TEST_F(PainelTeste, EstatisticasQueSaoOutraRespostaMostramAFalha) {
    teste::NoFalso no;
    // The validator list comes back at /estatisticas: a 200 JSON body with none of the statistics
    // fields. The panel must treat it as a failure, not default every field to 0.
    roteirizar(no, kValidadores, kLider, kValidadores);
    network::SetNodeURL(no.URL());
    abrir();
    esperarAtualizacao();
    EXPECT_EQ(texto("rotuloPoH"), kPoHFalha);
    EXPECT_EQ(texto("rotuloStake"), kStakeFalha);
    EXPECT_EQ(texto("rotuloPeers"), "Peers P2P: 0");
    EXPECT_EQ(texto("rotuloStatusNoValidador"), "🔴 Nó RPC Inacessível");
    // The other two answers were real and still show.
    EXPECT_EQ(texto("rotuloLider"), "Próximo Bloco: #43  •  Líder do Slot: 03bbbbbbbbbbbbbb...");
    EXPECT_EQ(lista()->rowCount(), 3);
}

TEST_F(PainelTeste, ListaLongaNaoCresceOPainel) {
    std::string corpo = R"({"validadores":[)";
    // 20000 rows, all for kOutro and none bold.
    for (int i = 0; i < 20000; ++i) {
        if (i > 0) corpo += ',';
        corpo += R"({"endereco":")" + kOutro + R"(","stake":1,"ativo":true,"blocos_produzidos":1})";
    }
    corpo += "]}";
    teste::NoFalso no;
    roteirizar(no, kEstatisticas, kLider, corpo);
    network::SetNodeURL(no.URL());
    abrir();
    esperarAtualizacao();
    ASSERT_EQ(lista()->rowCount(), 20000);
    // Row numbering reaches five digits and still uses the two-space separator.
    EXPECT_EQ(lista()->index(19999, 0).data().toString().left(8), "#20000  ");
    // The list scrolls on its own instead of making the page 20000 rows tall.
    EXPECT_LT(painel()->sizeHint().height(), 2000);
}

// Leaving the panel ends its refresh at the node: the connection is closed at once, and
// the queries left are not asked.
TEST_F(PainelTeste, SairDoPainelCancelaAAtualizacao) {
    teste::NoFalso no;
    roteirizar(no, kEstatisticas, kLider, kValidadores);
    // Gotejar on the leader route lets the test catch the refresh while it is at its second query.
    no.Gotejar("GET", "/pos/lider");
    network::SetNodeURL(no.URL());
    abrir();
    const auto pediu = [&no](const char* caminho) {
        for (const auto& r : no.Recebidas()) {
            if (r.caminho == caminho) return true;
        }
        return false;
    };
    // Only once the leader request has arrived does the refresh sit between its second and third
    // query.
    ASSERT_TRUE(apoio::EsperarAte([&] { return pediu("/pos/lider"); }));
    // A QPointer becomes null when its widget is destroyed, so this shows the old panel was
    // actually deleted.
    QPointer<QWidget> antigo = painel();
    apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoSecao_dashboard"))->click();
    // The client must close the open connection within one second of leaving the section.
    EXPECT_TRUE(apoio::EsperarAte([&] { return no.FechadasPeloCliente() == 1; }, 1s));
    ASSERT_TRUE(apoio::EsperarAte([&] { return antigo.isNull(); }));
    // Lets pending background work finish, so a late /pos/validadores request would already appear
    // in Recebidas.
    telas_apoio::EsperarSegundoPlano();
    EXPECT_FALSE(pediu("/pos/validadores"));
    // Leaving the validator section shows the home section.
    EXPECT_NE(apoio::Achar(janela.centralWidget(), QStringLiteral("abaInicio")), nullptr);
}

TEST_F(PainelTeste, ContraODevnode) {
    devnode::Config config;
    config.porta = 0;
    config.intervaloBloco = 0ms;
    config.manterConexoes = false;
    devnode::NoSimulado no(config);
    ASSERT_TRUE(no.Iniciar().has_value());
    // Five blocks give height #5 and a next block of #6. The test expects the PoH tick to read 320
    // at this point.
    for (int i = 0; i < 5; ++i) no.ProduzirBloco();
    network::SetNodeURL(no.URL());
    abrir();
    esperarAtualizacao();
    EXPECT_TRUE(texto("rotuloPoH").startsWith(u"Tick Atual: 320  •  PoH Hash: ")) << texto("rotuloPoH").toStdString();
    EXPECT_TRUE(texto("rotuloStake").endsWith(u"Bloco Altura: #5")) << texto("rotuloStake").toStdString();
    EXPECT_TRUE(texto("rotuloLider").startsWith(u"Próximo Bloco: #6  •  Líder do Slot: ")) << texto("rotuloLider").toStdString();
    const QStringList l = linhas();
    ASSERT_GE(l.size(), 3);
    EXPECT_TRUE(l.front().startsWith(u"#1  |  ")) << l.front().toStdString();
    // The devnode's validator set is expected to hold exactly one jailed validator.
    EXPECT_EQ(l.filter(QStringLiteral("🔴 Inativo (Jail)")).size(), 1);

    // The values move with the chain.
    const QString antes = texto("rotuloPoH");
    // One more block, then a manual refresh. The PoH line must change and the height must reach
    // #6.
    no.ProduzirBloco();
    atualizar()->click();
    esperarAtualizacao();
    EXPECT_NE(texto("rotuloPoH"), antes);
    EXPECT_TRUE(texto("rotuloStake").endsWith(u"Bloco Altura: #6"));
}

}  // namespace
