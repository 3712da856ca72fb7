/*
 * Drives the dashboard screen through its Qt widgets against a fake node that a test scripts with
 * fixed, trickled, hanging or callback replies, then checks bound values, label texts, painted
 * texts and widget properties. The DashboardTeste fixture opens the dashboard in its window with
 * one parsed test key. Its helpers find widgets and bindings by object name under the central
 * widget, and return a "<ausente>" marker rather than null, so a missing widget fails a text
 * comparison instead of crashing. Most tests set the node URL before abrir(), because the
 * dashboard starts polling as soon as it opens, and then wait with apoio::EsperarAte because
 * replies come back from background work. Several tests replace the central widget to check that
 * polls and requests end with the frame.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "network/api_cliente.h"
#include "no_falso.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/bloqueio.h"
#include "ui/theme.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;

const char kChaveHex[] = "0000000000000000000000000000000000000000000000000000000000000001";

// EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's ASSERT macros only compile in
// functions that return void.
wallet::ChavePrivada chaveDeTeste() {
    auto chave = wallet::ObterChavePrivadaDeTexto(kChaveHex);
    EXPECT_TRUE(chave.has_value());
    return *chave;
}

class DashboardTeste : public telas_apoio::TesteDeTela {
protected:
    // Uses a fixed wallet file name. Tests that care about the node set its URL before calling
    // this, since the first status request goes out as the screen opens.
    void abrir() {
        ui::ExibirDashboard(&janela, chaveDeTeste(), QStringLiteral("carteira_02abcd.dat"));
    }

    // Reads the value held by a named binding, separately from the widgets that display it, so a
    // test can compare the data with what the labels and painted texts show.
    [[nodiscard]] QString vinculo(const char* nome) const {
        auto* v = janela.centralWidget()->findChild<ui::VinculoTexto*>(QString::fromLatin1(nome));
        return v != nullptr ? v->valor() : QStringLiteral("<ausente>");
    }

    // Returns the text of the named label, or the "<ausente>" marker when no such label exists.
    [[nodiscard]] QString textoDe(const char* nomeObjeto) const {
        auto* l = apoio::Achar<QLabel>(janela.centralWidget(), QString::fromLatin1(nomeObjeto));
        return l != nullptr ? l->text() : QStringLiteral("<ausente>");
    }

    // Returns the binding itself, possibly null, so a test can write a value into it with
    // definir(), as the sidebar-width test does.
    [[nodiscard]] ui::VinculoTexto* sessaoVinculo(const char* nome) const {
        return janela.centralWidget()->findChild<ui::VinculoTexto*>(QString::fromLatin1(nome));
    }

    // The balance card's painted texts.
    [[nodiscard]] QString textoPintado(const char* nomeObjeto) const {
        // Returns "<ausente>" when the painted text is missing, like the other lookups.
        auto* t = apoio::Achar<ui::TextoPintado>(janela.centralWidget(), QString::fromLatin1(nomeObjeto));
        return t != nullptr ? t->texto() : QStringLiteral("<ausente>");
    }

    // Returns null when there is no such button. Callers that click the result directly expect the
    // button to exist.
    [[nodiscard]] QPushButton* botao(const QString& nome) const {
        return apoio::Achar<QPushButton>(janela.centralWidget(), nome);
    }

    // Scripts both endpoints the status poll reads: any account path under /conta/ and the chain
    // info at /info. The interval test calls it again on a live node to change the replies
    // mid-run.
    static void roteirizarNo(teste::NoFalso& no, const std::string& conta, const std::string& info) {
        no.Responder("GET", "/conta/*", 200, conta);
        no.Responder("GET", "/info", 200, info);
    }

};

// Left alone, the open wallet locks as the lock button does: its dialogs close, the session
// and its key are let go, and the login screen shows with the same wallet chosen.
TEST_F(DashboardTeste, OciosoBloqueiaSoltaAChaveEVoltaAoLoginNaMesmaCarteira) {
    // Two empty wallet files are created so the login screen has more than one choice. The
    // dashboard opens with the second file, so a login screen that simply picked the first entry
    // would fail the final check.
    const QString dir = QString::fromStdString(wallet::ObterDiretorioCarteiras());
    QStringList arquivos;
    for (const char* nome : {"carteira_aaaaaa.dat", "carteira_bbbbbb.dat"}) {
        QFile f(dir + u'/' + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        arquivos << f.fileName();
    }
    // A 300 ms idle interval makes the lock fire quickly. The interval is set back to 0ms before
    // any assertion, so a failed wait does not leave the short interval in place for later tests.
    ui::DefinirIntervaloBloqueio(300ms);
    ui::ExibirDashboard(&janela, chaveDeTeste(), arquivos[1]);
    // The weak_ptr watches the session without keeping it alive. expired() becomes true only once
    // the dashboard has let the session and its key go.
    std::weak_ptr<const ui::Sessao> sessao = ui::SessaoAberta(janela);
    ASSERT_FALSE(sessao.expired());
    // An open information dialog lets the test check that locking closes it too.
    ui::MostrarInformacao(&janela, QStringLiteral("Aviso"), QStringLiteral("Um diálogo aberto"));
    ASSERT_NE(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);

    // The lock is seen when the central widget's object name becomes "telaLogin".
    const bool bloqueou =
        apoio::EsperarAte([&] { return janela.centralWidget()->objectName() == QStringLiteral("telaLogin"); }, 10s);
    ui::DefinirIntervaloBloqueio(0ms);
    ASSERT_TRUE(bloqueou);
    EXPECT_TRUE(apoio::EsperarAte([&] { return sessao.expired(); }));
    EXPECT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) == nullptr; }));
    auto* selecao = apoio::Achar<QComboBox>(janela.centralWidget(), QStringLiteral("selecaoCarteira"));
    ASSERT_NE(selecao, nullptr);
    EXPECT_EQ(selecao->currentText(), arquivos[1]);
}

// Leaving a section cancels what it was asking the node: the node sees the connection closed
// at once, long before any time limit of the client would have closed it.
TEST_F(DashboardTeste, SairDaSecaoCancelaOQueElaPerguntavaAoNo) {
    // Each case gives the section, the request that is kept open, and an optional button the
    // section needs pressed before it makes that request.
    const struct {
        const char* secao;
        const char* caminho;  // the request that trickles until the client hangs up
        const char* botao;    // pressed in the section to start it; none: the section starts it
    } casos[] = {
        {"historico", "/historico/*", nullptr},
        {"validador", "/estatisticas", nullptr},
        {"enviar", "/taxa", "botaoMaximo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.secao);
        teste::NoFalso no;
        roteirizarNo(no, R"({"saldo": 1000000000, "saldo_moeda": 10, "nonce": 0})",
                     R"({"poh_tick":"1","poh_hash":"ab","bloco_altura":1})");
        // The trickled request stays open on the node side. The only early way for it to close is
        // the client hanging up, which FechadasPeloCliente() counts.
        no.Gotejar("GET", c.caminho);
        network::SetNodeURL(no.URL());
        abrir();
        botao(QStringLiteral("botaoSecao_") + QString::fromLatin1(c.secao))->click();
        if (c.botao != nullptr) {
            // The send section builds its buttons after it is entered, so the test waits for
            // botaoMaximo to exist before pressing it. That press is what makes the section ask
            // for /taxa.
            ASSERT_TRUE(apoio::EsperarAte([&] { return botao(QString::fromLatin1(c.botao)) != nullptr; }));
            botao(QString::fromLatin1(c.botao))->click();
        }
        const std::string prefixo = std::string(c.caminho).substr(0, std::string(c.caminho).find('*'));
        ASSERT_TRUE(apoio::EsperarAte([&] {
            for (const auto& r : no.Recebidas()) {
                if (r.caminho.starts_with(prefixo)) return true;
            }
            return false;
        }));
        // While the section is still on show, the client has closed nothing. The trickled request
        // is still open.
        EXPECT_EQ(no.FechadasPeloCliente(), 0);

        botao(QStringLiteral("botaoSecao_dashboard"))->click();
        // Returning to the overview must close exactly one connection within 1 s.
        EXPECT_TRUE(apoio::EsperarAte([&] { return no.FechadasPeloCliente() == 1; }, 1s));
        // Each case ends by replacing the frame, waiting for background work and closing dialogs,
        // so the next case starts clean with its own node.
        janela.setCentralWidget(new QWidget);
        telas_apoio::EsperarSegundoPlano();
        apoio::FecharTodosDialogos();
    }
}

TEST_F(DashboardTeste, NoForaDoArMostraOfflineEMantemOsOutrosTextos) {
    // No node answers at this address, so the first poll fails.
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    abrir();
    // Before any reply arrives, the bindings show their starting placeholders.
    EXPECT_EQ(vinculo("bindSaldo"), "0.00 VBX");
    EXPECT_EQ(vinculo("bindSaldoBase"), "0 tovrel");
    EXPECT_EQ(vinculo("bindStatusRede"), "Conectando ao nó...");
    EXPECT_EQ(vinculo("bindInfoBloco"), "Sincronizando...");
    EXPECT_EQ(textoDe("rotuloInfoBloco"), "Sincronizando...");

    // After the failed poll, only the balance and the network status change. The base balance and
    // the block line keep their earlier texts.
    ASSERT_TRUE(apoio::EsperarAte([&] { return vinculo("bindSaldo") == "Offline"; }));
    EXPECT_EQ(vinculo("bindStatusRede"), "🔴 Nó Inacessível");
    EXPECT_EQ(vinculo("bindSaldoBase"), "0 tovrel");
    EXPECT_EQ(vinculo("bindInfoBloco"), "Sincronizando...");
    EXPECT_EQ(textoDe("rotuloInfoBloco"), "Sincronizando...");
}

TEST_F(DashboardTeste, PrimeiraRespostaDoNoApareceNaTelaSemNavegar) {
    teste::NoFalso no;
    roteirizarNo(no, R"({"endereco":"x","saldo":123456789,"saldo_moeda":1.23456789,"nonce":4})",
                 R"({"poh_tick":12345,"poh_hash":"0123456789abcdef0","bloco_altura":7})");
    network::SetNodeURL(no.URL());
    abrir();
    ASSERT_EQ(textoDe("rotuloStatusRede"), "Conectando ao nó...");
    ASSERT_EQ(textoPintado("textoSaldo"), "0.00 VBX");
    // The QPointer becomes null if abaInicio is deleted. Comparing it with a fresh lookup later
    // shows that the same widget survived the update.
    QPointer<QWidget> secao = apoio::Achar(janela.centralWidget(), QStringLiteral("abaInicio"));

    ASSERT_TRUE(apoio::EsperarAte([&] { return vinculo("bindStatusRede") != "Conectando ao nó..."; }));
    // A saldo_moeda of 1.23456789 is shown to four decimals as "1.2346". The 17-character hash
    // "0123456789abcdef0" appears as its first 16 characters followed by "...".
    EXPECT_EQ(vinculo("bindSaldo"), "1.2346 VBX");
    EXPECT_EQ(vinculo("bindSaldoBase"), "123456789 tovrel");
    EXPECT_EQ(vinculo("bindStatusRede"), "🟢 Online | Bloco #7");
    const QString linha = QStringLiteral("Bloco: #7  •  Tick: 12345  •  Hash: 0123456789abcdef...");
    EXPECT_EQ(vinculo("bindInfoBloco"), linha);

    // Everything on screen follows at once, in the same widgets: no render happened.
    EXPECT_EQ(apoio::Achar(janela.centralWidget(), QStringLiteral("abaInicio")), secao.data());
    EXPECT_EQ(textoDe("rotuloInfoBloco"), linha);
    EXPECT_EQ(textoPintado("textoSaldo"), "1.2346 VBX");
    EXPECT_EQ(textoPintado("textoSaldoTovrel"), "123456789 tovrel");
    EXPECT_EQ(textoDe("rotuloStatusRede"), "🟢 Online | Bloco #7");
}

// The sidebar keeps its width whatever the status says, so the section beside it stays put.
TEST_F(DashboardTeste, BarraLateralNaoMudaDeLarguraComOStatus) {
    abrir();
    // The poll's one answer (no node) comes first, so that only this test writes the status.
    ASSERT_TRUE(apoio::EsperarAte([&] { return vinculo("bindStatusRede") == "🔴 Nó Inacessível"; }));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QWidget* sidebar = apoio::Achar(janela.centralWidget(), QStringLiteral("sidebar"));
    auto* status = apoio::Achar<QLabel>(sidebar, QStringLiteral("rotuloStatusRede"));
    ASSERT_NE(status, nullptr);
    std::optional<int> largura;
    // The statuses run from short to a twelve-digit block number.
    for (const char* texto : {"Conectando ao nó...", "🔴 Nó Inacessível", "🟢 Online | Bloco #15",
                              "🟢 Online | Bloco #123456789012"}) {
        sessaoVinculo("bindStatusRede")->definir(QString::fromUtf8(texto));
        // Posted layout requests are flushed before measuring, so the width read reflects the text
        // just set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        ASSERT_EQ(status->text(), QString::fromUtf8(texto));
        // The first width read becomes the reference that every later status must match.
        if (!largura) largura = sidebar->width();
        EXPECT_EQ(sidebar->width(), *largura) << texto;
        // Even the longest status fits whole.
        EXPECT_GE(status->contentsRect().width(), status->fontMetrics().horizontalAdvance(status->text())) << texto;
    }
}

TEST_F(DashboardTeste, CabecalhoDoTelefoneSegueOStatus) {
    // In phone mode the header carries a label with the same name, rotuloStatusRede, which follows
    // the poll like the sidebar label does.
    ui::DefinirDispositivoMovel(true);
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    abrir();
    ASSERT_EQ(textoDe("rotuloStatusRede"), "Conectando ao nó...");
    ASSERT_TRUE(apoio::EsperarAte([&] { return textoDe("rotuloStatusRede") == "🔴 Nó Inacessível"; }));
    EXPECT_EQ(textoPintado("textoSaldo"), "Offline");
}

TEST_F(DashboardTeste, ConsultaDeStatusFormataCadaResposta) {
    // Case one shows zeros at four decimals and passes a negative tick through. Case two shows
    // that the 64-bit maximum survives whole and that an empty hash stays empty. Case three shows
    // a negative saldo turning only the account half "Offline". Case four shows non-JSON chain
    // info turning only the status offline, while 0.00005 rounds to "0.0001".
    const struct {
        std::string conta;
        std::string info;
        std::optional<QString> saldo, saldoBase;
        QString status;
        std::optional<QString> infoBloco;
    } casos[] = {
        {R"({"saldo":0,"saldo_moeda":0})", R"({"poh_tick":-5,"poh_hash":"0123456789abcdef","bloco_altura":0})",
         QStringLiteral("0.0000 VBX"), QStringLiteral("0 tovrel"), QStringLiteral("🟢 Online | Bloco #0"),
         QStringLiteral("Bloco: #0  •  Tick: -5  •  Hash: 0123456789abcdef")},
        {R"({"saldo":18446744073709551615,"saldo_moeda":184467440737.09551615})",
         R"({"poh_tick":1,"poh_hash":"","bloco_altura":18446744073709551615})", QStringLiteral("184467440737.0955 VBX"),
         QStringLiteral("18446744073709551615 tovrel"), QStringLiteral("🟢 Online | Bloco #18446744073709551615"),
         QStringLiteral("Bloco: #18446744073709551615  •  Tick: 1  •  Hash: ")},
        // The two halves are independent.
        {R"({"saldo":-1})", R"({"poh_tick":2,"poh_hash":"ab","bloco_altura":3})", QStringLiteral("Offline"),
         std::nullopt, QStringLiteral("🟢 Online | Bloco #3"), QStringLiteral("Bloco: #3  •  Tick: 2  •  Hash: ab")},
        {R"({"saldo":5,"saldo_moeda":0.00005})", "<html>", QStringLiteral("0.0001 VBX"), QStringLiteral("5 tovrel"),
         QStringLiteral("🔴 Nó Inacessível"), std::nullopt},
    };
    for (const auto& c : casos) {
        teste::NoFalso no;
        roteirizarNo(no, c.conta, c.info);
        network::SetNodeURL(no.URL());
        // Called directly, without the screen, with a 66-character address. A missing optional
        // means that text is left unchanged.
        const ui::TextosStatus t = ui::ConsultarStatus(std::string(66, 'a'));
        SCOPED_TRACE(c.conta + " " + c.info);
        EXPECT_EQ(t.saldo, c.saldo);
        EXPECT_EQ(t.saldoBase, c.saldoBase);
        EXPECT_EQ(t.statusRede, c.status);
        EXPECT_EQ(t.infoBloco, c.infoBloco);
    }
}

TEST_F(DashboardTeste, BarraLateralTemAsSeteEntradasEDestacaASecaoAtual) {
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    abrir();
    QStringList legendas;
    // Every sidebar item must have a button named after its ID, and only the current section, the
    // overview on open, has importancia "alta".
    for (const ui::ItemSidebar& item : ui::itensSidebar()) {
        QPushButton* b = botao(QStringLiteral("botaoSecao_") + item.ID);
        ASSERT_NE(b, nullptr) << item.ID.toStdString();
        legendas << b->text();
        EXPECT_EQ(b->property("importancia").toString(), item.ID == u"dashboard" ? "alta" : "padrao");
    }
    EXPECT_EQ(legendas, (QStringList{"📊  Visão Geral", "↗️  Enviar VBX", "↙️  Receber", "📜  Histórico",
                                     "🛡️  Validador PoS", "📴  Air-Gapped", "⚙️  Configurações"}));

    // The balance card's send action switches section through the frame.
    botao(QStringLiteral("botaoEnviarVobrix"))->click();
    // The highlight moves to the send entry and leaves the overview.
    EXPECT_EQ(botao(QStringLiteral("botaoSecao_enviar"))->property("importancia").toString(), "alta");
    EXPECT_EQ(botao(QStringLiteral("botaoSecao_dashboard"))->property("importancia").toString(), "padrao");
}

// Every render deletes the widgets it replaces; the keyboard focus must land on a live control
// of the new ones, never nowhere: on the dashboard's first control, on the same control when
// it is built again, else on the navigation entry of the section now on show.
TEST_F(DashboardTeste, OFocoDoTecladoSobreviveACadaRedesenho) {
    // The window is shown first, so focus changes happen in a visible window and focoEm's
    // isVisible() check can pass.
    janela.show();
    abrir();
    // Only the object name is compared, so a control that was deleted and rebuilt under the same
    // name still counts.
    const auto focoEm = [&](const QString& nome) {
        return apoio::EsperarAte([&] {
            const QWidget* f = janela.focusWidget();
            return f != nullptr && f->objectName() == nome && f->isVisible();
        });
    };
    ASSERT_TRUE(focoEm(QStringLiteral("botaoSecao_dashboard"))) << "the dashboard opened with nothing focused";

    struct Caso {
        const char* pressionado;  // focused, then activated
        const char* depois;
    };
    for (const Caso& c : {
             Caso{"botaoSecao_config", "botaoSecao_config"},        // the sidebar entry just pressed
             Caso{"botaoModoClaro", "botaoModoClaro"},              // the same control, rebuilt
             Caso{"botaoAlternarTema", "botaoAlternarTema"},
             Caso{"botaoSecao_dashboard", "botaoSecao_dashboard"},
             Caso{"botaoEnviarVobrix", "botaoSecao_enviar"},        // gone with its section
         }) {
        QPushButton* b = botao(QString::fromLatin1(c.pressionado));
        ASSERT_NE(b, nullptr) << c.pressionado;
        // The button is given focus with a tab reason before it is clicked, so the press comes
        // from a focused control, as it would with the keyboard.
        b->setFocus(Qt::TabFocusReason);
        b->click();
        EXPECT_TRUE(focoEm(QString::fromLatin1(c.depois)))
            << c.pressionado << " left the focus on "
            << (janela.focusWidget() != nullptr ? janela.focusWidget()->objectName().toStdString() : "nothing");
    }
}

TEST_F(DashboardTeste, AlternarTemaReconstroiAMesmaSecaoNasOutrasCores) {
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    abrir();
    auto fundoTelemetria = [&] {
        auto* card = apoio::Achar(janela.centralWidget(), QStringLiteral("cardTelemetria"));
        auto* fundo = card != nullptr ? apoio::Achar<ui::Retangulo>(card, QStringLiteral("fundoCard")) : nullptr;
        return fundo != nullptr ? fundo->preenchimento() : QColor();
    };
    QPointer<QWidget> secaoAntes = apoio::Achar(janela.centralWidget(), QStringLiteral("abaInicio"));
    ASSERT_FALSE(secaoAntes.isNull());
    // In the dark theme the telemetry card's background is 0x0C1022. After switching themes it
    // must be white.
    EXPECT_EQ(fundoTelemetria(), QColor(0x0C, 0x10, 0x22));
    EXPECT_EQ(botao(QStringLiteral("botaoAlternarTema"))->text(), "☀️  Modo Claro");

    botao(QStringLiteral("botaoAlternarTema"))->click();
    // The QPointer becomes null only when the old section is deleted, which proves the section was
    // rebuilt rather than restyled.
    ASSERT_TRUE(apoio::EsperarAte([&] { return secaoAntes.isNull(); }));  // rebuilt, not restyled
    EXPECT_EQ(ui::temaAtual(), "light");
    EXPECT_NE(apoio::Achar(janela.centralWidget(), QStringLiteral("abaInicio")), nullptr);
    EXPECT_EQ(fundoTelemetria(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(botao(QStringLiteral("botaoAlternarTema"))->text(), "🌙  Modo Noturno");
    EXPECT_EQ(botao(QStringLiteral("botaoSecao_dashboard"))->property("importancia").toString(), "alta");
}

TEST_F(DashboardTeste, LayoutDeTelefoneTemCabecalhoEBarraInferior) {
    ui::DefinirDispositivoMovel(true);
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    abrir();
    QWidget* raiz = janela.centralWidget();
    // The phone layout has no sidebar. Navigation moves to a header and a bottom bar.
    EXPECT_EQ(apoio::Achar(raiz, QStringLiteral("sidebar")), nullptr);
    ASSERT_NE(apoio::Achar(raiz, QStringLiteral("headerMobile")), nullptr);
    ASSERT_NE(apoio::Achar(raiz, QStringLiteral("bottomNavBar")), nullptr);
    EXPECT_EQ(textoDe("rotuloStatusRede"), "Conectando ao nó...");
    EXPECT_EQ(botao(QStringLiteral("botaoAlternarTema"))->text(), "☀️");

    const QString ids[] = {"dashboard", "enviar", "receber", "config"};
    const QString textos[] = {"📊\nInício", "↗️\nEnviar", "↙️\nReceber", "⚙️\nAjustes"};
    // The four bottom entries run in the order of ids, and only the first, the overview, starts
    // highlighted.
    for (std::size_t i = 0; i < 4; ++i) {
        QPushButton* b = botao(QStringLiteral("botaoNav_") + ids[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), textos[i]);
        EXPECT_EQ(b->property("importancia").toString(), i == 0 ? "alta" : "padrao");
    }
    botao(QStringLiteral("botaoNav_receber"))->click();
    EXPECT_EQ(botao(QStringLiteral("botaoNav_receber"))->property("importancia").toString(), "alta");
}

TEST_F(DashboardTeste, AtualizarAgoraEscreveOsSaldosCompartilhados) {
    teste::NoFalso no;
    roteirizarNo(no, R"({"saldo":1,"saldo_moeda":0.00000001})", R"({"poh_tick":1,"poh_hash":"a","bloco_altura":1})");
    network::SetNodeURL(no.URL());
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return vinculo("bindSaldoBase") == "1 tovrel"; }));

    // A failing refresh changes nothing and shows nothing.
    no.Responder("GET", "/conta/*", 500, "<html>");
    // Counting requests beforehand proves that the click really reached the node.
    const auto pedidosAntes = no.Recebidas().size();
    botao(QStringLiteral("botaoAtualizarAgora"))->click();
    telas_apoio::EsperarSegundoPlano();  // the refresh has ended and handed its result over
    ASSERT_GT(no.Recebidas().size(), pedidosAntes);
    // The earlier 0.00000001 rounds to "0.0000 VBX" at four decimals, and the failed refresh
    // leaves both texts as they were.
    EXPECT_EQ(vinculo("bindSaldo"), "0.0000 VBX");
    EXPECT_EQ(vinculo("bindSaldoBase"), "1 tovrel");
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoErro), nullptr);

    no.Responder("GET", "/conta/*", 200, R"({"saldo":1250000000,"saldo_moeda":12.5})");
    botao(QStringLiteral("botaoAtualizarAgora"))->click();
    ASSERT_TRUE(apoio::EsperarAte([&] { return vinculo("bindSaldo") == "12.5000 VBX"; }));
    // After this refresh the base balance carries a " (subunidades)" suffix, which the poll's text
    // "1 tovrel" lacks.
    EXPECT_EQ(vinculo("bindSaldoBase"), "1250000000 tovrel (subunidades)");
}

TEST_F(DashboardTeste, PollContinuaACadaIntervalo) {
    teste::NoFalso no;
    roteirizarNo(no, R"({"saldo":1,"saldo_moeda":1})", R"({"poh_tick":1,"poh_hash":"a","bloco_altura":1})");
    network::SetNodeURL(no.URL());
    // A 20 ms interval lets several rounds run within one wait.
    ui::DefinirIntervaloStatus(20ms);
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return vinculo("bindStatusRede") == "🟢 Online | Bloco #1"; }));
    // The replies are rescripted while the poll keeps running.
    roteirizarNo(no, R"({"saldo":2,"saldo_moeda":2})", R"({"poh_tick":2,"poh_hash":"b","bloco_altura":2})");
    // A round already under way may read the account before the change and the chain after it:
    // the next round brings both.
    EXPECT_TRUE(apoio::EsperarAte([&] {
        return vinculo("bindStatusRede") == "🟢 Online | Bloco #2" && vinculo("bindSaldo") == "2.0000 VBX";
    })) << vinculo("bindStatusRede").toStdString() << " / " << vinculo("bindSaldo").toStdString();
}

TEST_F(DashboardTeste, SoUmPollDepoisDeVariasAberturas) {
    network::SetNodeURL(telas_apoio::EnderecoSemNo());
    ui::DefinirIntervaloStatus(20ms);
    for (int i = 0; i < 6; ++i) {
        abrir();
        // The predicate never holds, so this call only lets events run for 30 ms before the next
        // opening.
        apoio::EsperarAte([] { return false; }, 30ms);
    }
    // After six openings, only one poll may still be running.
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 1; }));
    janela.setCentralWidget(new QWidget);
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
}

TEST_F(DashboardTeste, OPollParaNaHoraComUmNoQueNuncaResponde) {
    teste::NoFalso no;
    // Both endpoints hang, so the poll's request never gets a reply.
    no.Pendurar("GET", "/conta/*");
    no.Pendurar("GET", "/info");
    network::SetNodeURL(no.URL());
    abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return !no.Recebidas().empty(); }));
    // Exactly one poll is running while its request hangs.
    ASSERT_EQ(ui::PollsAtivos(), 1);

    // Replacing the frame must cancel the hanging request rather than wait for it.
    janela.setCentralWidget(new QWidget);

    // Its request is cancelled with the frame: no waiting out the node's time limit (twice).
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }, 500ms));
}

TEST_F(DashboardTeste, RespostaQueChegaDepoisDaTrocaDeTelaEDescartada) {
    // The poll's reply is handed over while the frame lives, and the frame is gone before the
    // UI thread gets to it: only the guard stands between the reply and a deleted frame (the
    // sanitizer build reports the use after free if it does not).
    std::mutex m;
    // The mutex and condition variable let the test thread count account requests served on the
    // node's side.
    std::condition_variable cv;
    int consultas = 0;
    teste::NoFalso no;
    // Each account request bumps the counter under the lock and wakes the waiting test.
    no.ResponderCom("GET", "/conta/*", [&](const teste::RequisicaoRecebida&) {
        {
            std::lock_guard trava(m);
            ++consultas;
        }
        cv.notify_all();
        teste::RespostaFalsa resposta;
        resposta.corpo = R"({"saldo":9,"saldo_moeda":9})";
        return resposta;
    });
    no.Responder("GET", "/info", 200, R"({"poh_tick":1,"poh_hash":"a","bloco_altura":1})");
    network::SetNodeURL(no.URL());
    // A 1 ms interval makes a second request follow the first reply almost at once.
    ui::DefinirIntervaloStatus(1ms);
    abrir();
    // No event is processed from here on until the frame is deleted. The poll hands its reply
    // over before it asks again, so a second question means the first reply is queued.
    {
        std::unique_lock trava(m);
        // Blocking here keeps the UI thread from processing events. A second request therefore
        // means the first reply is queued and not yet applied, with a 10 s bound.
        ASSERT_TRUE(cv.wait_for(trava, 10s, [&] { return consultas >= 2; }));
    }
    QPointer<QWidget> quadro = janela.centralWidget();
    ASSERT_EQ(quadro->objectName(), "telaDashboard");
    // Nothing has been processed yet, so the binding still shows its placeholder.
    EXPECT_EQ(vinculo("bindSaldo"), "0.00 VBX");  // nothing handed over yet
    // The frame is deleted directly, with no event processing in between, so the queued reply is
    // left aimed at a deleted frame.
    delete janela.takeCentralWidget();
    auto* substituta = new QLabel(QStringLiteral("outra tela"));
    janela.setCentralWidget(substituta);

    // Processing events runs the queued replies. They must be dropped, and the poll count must
    // fall to zero.
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));  // the queued replies ran meanwhile
    telas_apoio::EsperarSegundoPlano();
    // The dropped reply must leave the replacement widget in place with its text unchanged.
    EXPECT_EQ(janela.centralWidget(), substituta);
    EXPECT_EQ(substituta->text(), "outra tela");
}

}  // namespace
