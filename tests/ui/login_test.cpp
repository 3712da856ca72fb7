// The login screen, driven through its widgets in a throw-away profile.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "network/api_cliente.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/aplicacao.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/telas.h"
#include "ui/telas/acesso.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;

// Vectors of tests/data/keys.json.
const char kChaveUm[] = "0000000000000000000000000000000000000000000000000000000000000001";
const char kEnderecoUm[] = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
const char kChaveDois[] = "0000000000000000000000000000000000000000000000000000000000000002";
const char kEnderecoDois[] = "02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5";
const char kPalavras[] = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";
const char kEnderecoPalavras[] = "022cf2e6b7cb13e52450bfc693be6414286dfd76edcd2de382d66242d30c15b2eb";

const QString kPrefixoFalha = QStringLiteral("Senha incorreta ou arquivo de carteira corrompido: ");

class Login : public telas_apoio::TesteDeTela {
protected:
    static void salvar(const char* nome, std::string_view segredo, std::string_view senha) {
        ASSERT_TRUE(wallet::SalvarCarteira(nome, segredo, senha).has_value()) << nome;
    }

    void abrir() {
        ui::ExibirTelaLogin(&janela);
        tela = janela.centralWidget();
    }

    [[nodiscard]] QComboBox* selecao() const { return apoio::Achar<QComboBox>(tela, QStringLiteral("selecaoCarteira")); }
    [[nodiscard]] QLineEdit* senha() const { return apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaSenha")); }
    [[nodiscard]] QPushButton* botao() const {
        return apoio::Achar<QPushButton>(tela, QStringLiteral("botaoDesbloquear"));
    }

    // Types the password, presses the button; returns the error shown, if any.
    QString desbloquear(const QString& texto) {
        senha()->setText(texto);
        EXPECT_TRUE(telas_apoio::PressionarEEsperar(janela, botao()));
        return telas_apoio::FecharDialogo(ui::kDialogoErro);
    }

    QPointer<QWidget> tela;
};

TEST_F(Login, TheFirstWalletIsChosenAndOpensWithItsPassword) {
    salvar("carteira_02c604.dat", kChaveDois, "segunda");
    salvar("carteira_0279be.dat", kChaveUm, "primeira");
    salvar("carteira_022cf2.dat", kPalavras, "terceira");
    abrir();
    const QString dir = perfil.configuracao() + QStringLiteral("/moeda_wallet/");
    ASSERT_EQ(selecao()->count(), 3);
    EXPECT_EQ(selecao()->itemText(0), dir + "carteira_022cf2.dat");  // full paths, in name order
    EXPECT_EQ(selecao()->itemText(2), dir + "carteira_02c604.dat");
    EXPECT_EQ(selecao()->currentIndex(), 0);
    EXPECT_EQ(senha()->text(), "");

    EXPECT_EQ(desbloquear(QStringLiteral("terceira")), "<nenhum>");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoPalavras);

    // Another entry, chosen in the drop-down, opens that one; a wallet restored from a key
    // goes through the key path again.
    abrir();
    selecao()->setCurrentIndex(1);
    EXPECT_EQ(desbloquear(QStringLiteral("primeira")), "<nenhum>");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoUm);
}

TEST_F(Login, PasswordsArePassedOnExactlyAsTyped) {
    salvar("carteira_0279be.dat", kChaveUm, " senha com brancos ");
    salvar("carteira_02c604.dat", kChaveDois, "x");
    const struct {
        int indice;
        QString senha;
        QString erro;
    } casos[] = {
        {0, QStringLiteral("senha com brancos"), kPrefixoFalha + "senha incorreta"},
        {0, QStringLiteral(" senha com brancos"), kPrefixoFalha + "senha incorreta"},
        {0, QStringLiteral(" senha com brancos "), QStringLiteral("<nenhum>")},
        {1, QStringLiteral("x"), QStringLiteral("<nenhum>")},  // one character: only the file decides
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.senha.toStdString());
        abrir();
        selecao()->setCurrentIndex(c.indice);
        EXPECT_EQ(desbloquear(c.senha), c.erro);
    }
}

TEST_F(Login, EachFailureIsShownAndLeavesTheScreenAsItWas) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    salvar("carteira_02dddd.dat", "isto não é chave nem palavras", "certa1");
    // A real file whose ciphertext was damaged, and one that is not a wallet at all.
    QByteArray danificado = telas_apoio::LerArquivo(perfil.configuracao() + "/moeda_wallet/carteira_0279be.dat");
    const qsizetype pos = danificado.indexOf("\"ciphertext\"") + 20;
    danificado[pos] = danificado[pos] == 'a' ? 'b' : 'a';
    perfil.escreverConfiguracao(QStringLiteral("moeda_wallet/carteira_02aaaa.dat"), danificado);
    perfil.escreverConfiguracao(QStringLiteral("moeda_wallet/carteira_02bbbb.dat"), "lixo");
    abrir();
    ASSERT_EQ(selecao()->count(), 4);  // 0279be, 02aaaa, 02bbbb, 02dddd

    const struct {
        int indice;
        QString senha;
        QString erro;
    } casos[] = {
        {0, QString(), QStringLiteral("Digite a sua senha de acesso")},
        {0, QStringLiteral("errada"), kPrefixoFalha + "senha incorreta"},
        {1, QStringLiteral("certa1"), kPrefixoFalha + "senha incorreta"},
        {2, QStringLiteral("certa1"), kPrefixoFalha + "formato de carteira nao reconhecido"},
        {3, QStringLiteral("certa1"), QStringLiteral("palavras de seguranca invalidas")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro.toStdString());
        selecao()->setCurrentIndex(c.indice);
        EXPECT_EQ(desbloquear(c.senha), c.erro);
        EXPECT_EQ(janela.centralWidget(), tela.data());
        EXPECT_EQ(selecao()->currentIndex(), c.indice);
        EXPECT_EQ(senha()->text(), c.senha);
        EXPECT_TRUE(botao()->isEnabled());
        EXPECT_EQ(botao()->text(), "🔓  Desbloquear Carteira");
    }
}

TEST_F(Login, AnEmptyListShowsThePlaceholderAndAsksForAWallet) {
    abrir();
    EXPECT_EQ(selecao()->count(), 0);
    EXPECT_EQ(selecao()->currentIndex(), -1);
    EXPECT_EQ(selecao()->placeholderText(), "(Select one)");
    EXPECT_EQ(desbloquear(QStringLiteral("qualquer")), "Por favor, selecione um arquivo de carteira");
    EXPECT_EQ(senha()->text(), "qualquer");
}

TEST_F(Login, EnterUnlocksAndTheFormIsNamedAndInTabOrder) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    abrir();
    EXPECT_EQ(telas_apoio::SemNomeAcessivel(tela), QStringList());
    EXPECT_EQ(selecao()->accessibleName(), "Carteira Cadastrada");
    EXPECT_EQ(senha()->accessibleName(), "Senha de Acesso");
    EXPECT_EQ(senha()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(telas_apoio::OrdemTab(selecao()),
              (QStringList{"selecaoCarteira", "entradaSenha", "botaoDesbloquear", "botaoNovaCarteira",
                           "botaoRestaurar", "botaoAlternarTema"}));

    senha()->setText(QStringLiteral("certa1"));
    QTest::keyClick(senha(), Qt::Key_Return);
    EXPECT_TRUE(telas_apoio::EsperarAcao(janela, botao()));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoUm);
}

TEST_F(Login, TabVisitsOnlyNamedStopsAndAnErrorGivesTheFocusBack) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    abrir();
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(telas_apoio::ParadasSemNome(senha()), QStringList());

    // Enter with no password: the error is answered, the password entry has the keyboard again.
    senha()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(apoio::EsperarAte([&] { return QApplication::focusWidget() == senha(); }));
    QTest::keyClick(senha(), Qt::Key_Return);
    QMessageBox* erro = apoio::DialogoAberto(ui::kDialogoErro);
    ASSERT_NE(erro, nullptr);
    erro->activateWindow();
    erro->button(QMessageBox::Ok)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(apoio::EsperarAte([&] { return QApplication::focusWidget() != senha(); }));
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoErro, QMessageBox::Ok));
    EXPECT_TRUE(apoio::EsperarAte([&] { return QApplication::focusWidget() == senha(); }));
}

// On a phone the closed drop-down is narrower than a full path: it keeps both ends.
TEST_F(Login, ALongWalletPathIsShortenedInTheMiddle) {
    ui::DefinirDispositivoMovel(true);
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    abrir();
    janela.resize(360, 740);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    auto* caixa = qobject_cast<ui::CaixaSelecao*>(selecao());
    ASSERT_NE(caixa, nullptr);
    const QString caminho = perfil.configuracao() + QStringLiteral("/moeda_wallet/carteira_0279be.dat");
    ASSERT_EQ(caixa->currentText(), caminho);
    const QString exibido = caixa->textoExibido();
    EXPECT_LT(exibido.size(), caminho.size());
    EXPECT_TRUE(exibido.contains(u'…')) << exibido.toStdString();
    EXPECT_TRUE(exibido.endsWith(QStringLiteral("carteira_0279be.dat"))) << exibido.toStdString();
    EXPECT_TRUE(exibido.startsWith(caminho.left(4))) << exibido.toStdString();
    EXPECT_EQ(caixa->toolTip(), caminho);
    EXPECT_EQ(caixa->accessibleDescription(), caminho);

    // Wide enough, nothing is cut.
    janela.resize(1600, 740);
    ASSERT_TRUE(apoio::EsperarAte([&] { return caixa->textoExibido() == caminho; }));
}

// A wallet file's name is anybody's to choose: the list shows it without the characters that
// reorder it, its tooltip never as markup, and the file opens under its real name.
TEST_F(Login, AHostileFileNameShowsAsPlainTextAndStillOpens) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    const QString dir = perfil.configuracao() + QStringLiteral("/moeda_wallet/");
    ASSERT_TRUE(QFile::rename(dir + QStringLiteral("carteira_0279be.dat"),
                              dir + QStringLiteral("carteira_\u202E<font size=6 color=red>ALICE\u2066.dat")));
    abrir();
    const QString esperado = dir + QStringLiteral("carteira_<font size=6 color=red>ALICE.dat");
    ASSERT_EQ(selecao()->count(), 1);
    EXPECT_EQ(selecao()->itemText(0), esperado);
    const QString dica = selecao()->toolTip();
    EXPECT_TRUE(dica.contains(QStringLiteral("&lt;font"))) << dica.toStdString();
    QTextDocument documento;
    documento.setHtml(dica);
    EXPECT_EQ(documento.toPlainText(), esperado);

    EXPECT_EQ(desbloquear(QStringLiteral("certa1")), "<nenhum>");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoUm);
}

TEST_F(Login, ThePasswordEntryIsEmptiedWhenTheScreenGoes) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    abrir();
    QStringList textos;
    QObject::connect(senha(), &QLineEdit::textChanged, [&](const QString& t) { textos << t; });
    EXPECT_EQ(desbloquear(QStringLiteral("certa1")), "<nenhum>");
    ASSERT_TRUE(apoio::EsperarAte([&] { return tela.isNull(); }));
    EXPECT_EQ(textos, (QStringList{"certa1", ""}));
}

TEST_F(Login, ButtonsLeadToTheOtherScreensAndTheThemeRebuildsAfresh) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    salvar("carteira_02c604.dat", kChaveDois, "certa2");
    abrir();
    auto fundo = [&] {
        auto* r = apoio::Achar<ui::Retangulo>(janela.centralWidget(), QStringLiteral("fundoCard"));
        return r != nullptr ? r->preenchimento() : QColor();
    };
    EXPECT_EQ(fundo(), QColor(0x0C, 0x10, 0x22));
    selecao()->setCurrentIndex(1);
    senha()->setText(QStringLiteral("digitada"));

    apoio::Achar<QPushButton>(tela, QStringLiteral("botaoAlternarTema"))->click();
    EXPECT_EQ(ui::temaAtual(), "light");
    ASSERT_TRUE(apoio::EsperarAte([&] { return tela.isNull(); }));
    tela = janela.centralWidget();
    EXPECT_EQ(tela->objectName(), "telaLogin");
    EXPECT_EQ(fundo(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(selecao()->currentIndex(), 0);
    EXPECT_EQ(senha()->text(), "");

    apoio::Achar<QPushButton>(tela, QStringLiteral("botaoNovaCarteira"))->click();
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaSetup");
    abrir();
    apoio::Achar<QPushButton>(tela, QStringLiteral("botaoRestaurar"))->click();
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaRestaurar");
}

TEST_F(Login, TheUnlockRunsInTheBackgroundAndCannotBeStartedTwice) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    abrir();
    senha()->setText(QStringLiteral("errada"));
    const QPointer<QPushButton> b = botao();

    // Runs at the first turn of the event loop after the press: while scrypt works, if the
    // unlock leaves the UI thread free; after it ended, if it does not.
    struct {
        bool rodou = false;
        bool aindaNoLogin = false;
        bool desabilitado = false;
        QString legenda;
    } visto;
    QTimer::singleShot(0, &janela, [&] {
        visto.rodou = true;
        visto.aindaNoLogin = apoio::DialogoAberto(ui::kDialogoErro) == nullptr;
        QPushButton* agora = b.data();
        if (agora == nullptr) return;
        visto.desabilitado = !agora->isEnabled();
        visto.legenda = agora->text();
        agora->click();                             // pressed again
        QTest::keyClick(senha(), Qt::Key_Return);  // and Enter
    });
    b->click();
    ASSERT_TRUE(apoio::EsperarAte([&] { return visto.rodou; }));
    EXPECT_TRUE(visto.aindaNoLogin);
    EXPECT_TRUE(visto.desabilitado);
    EXPECT_EQ(visto.legenda, "Desbloqueando...");
    // One attempt, one answer: a second unlock would have come back with a second dialog.
    ASSERT_TRUE(telas_apoio::EsperarAcao(janela, b));
    telas_apoio::EsperarSegundoPlano();
    // Open or waiting for its turn.
    EXPECT_EQ(janela.findChildren<QMessageBox*>(QLatin1String(ui::kDialogoErro)).size(), 1);
    apoio::FecharTodosDialogos();

    senha()->setText(QStringLiteral("certa1"));
    b->click();
    ASSERT_TRUE(apoio::EsperarAte([&] { return telas_apoio::EnderecoNoDashboard(janela) == kEnderecoUm; }));
}

TEST_F(Login, AnUnlockWhoseScreenIsGoneShowsNothing) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    for (const QString& tentativa : {QStringLiteral("certa1"), QStringLiteral("errada")}) {
        SCOPED_TRACE(tentativa.toStdString());
        abrir();
        senha()->setText(tentativa);
        botao()->click();
        auto* outra = new QLabel(QStringLiteral("outra tela"));
        janela.setCentralWidget(outra);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the login screen is gone
        ASSERT_TRUE(tela.isNull());
        telas_apoio::EsperarSegundoPlano();
        EXPECT_EQ(janela.centralWidget(), outra);
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
    }
}

// What the access screens read secrets with: straight into a wiping buffer, the string read
// from the widget overwritten, the widget's own text untouched.
TEST(LeituraDeSegredo, ConvertsAndOverwritesTheCopyButNeverTheWidgetsText) {
    const struct {
        QString digitado;
        bool palavra;
        std::string esperado;
    } casos[] = {
        {QStringLiteral(" Senha com brancos\t"), false, " Senha com brancos\t"},
        {QStringLiteral("chave 🔑 ç"), false, "chave 🔑 ç"},
        {QStringLiteral("  ABACATE\n"), true, "abacate"},
        {QStringLiteral("\u00A0Ação\u2003"), true, "ação"},
        {QStringLiteral("duas palavras "), true, "duas palavras"},
        {QStringLiteral("𐐀"), true, "𐐨"},  // lower case outside the BMP
        {QString(), true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        if (c.palavra) {  // as Qt itself would have it
            EXPECT_EQ(c.digitado.trimmed().toLower().toStdString(), c.esperado);
        }
        // The widget's text (on the heap, as typed text is), shared with the copy it hands out.
        const QString doWidget(c.digitado.constData(), c.digitado.size());
        QString copia = doWidget;
        const wallet::TextoSecreto lido =
            c.palavra ? ui::acesso::LerPalavra(std::move(copia)) : ui::acesso::LerSegredo(std::move(copia));
        EXPECT_EQ(lido.ver(), c.esperado);
        EXPECT_EQ(doWidget, c.digitado);
        EXPECT_EQ(copia.size(), c.digitado.size());
        EXPECT_EQ(copia.count(QChar(u'\0')), copia.size()) << "the copy read was not overwritten";
    }
}

// Counts the windows shown while it lives, the main window aside.
class ContadorJanelas final : public QObject {
public:
    explicit ContadorJanelas(const QWidget* principal) : principal_(principal) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ContadorJanelas() override { QCoreApplication::instance()->removeEventFilter(this); }
    ContadorJanelas(const ContadorJanelas&) = delete;
    ContadorJanelas& operator=(const ContadorJanelas&) = delete;

    QStringList mostradas;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show && objeto->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(objeto);
            if (w->isWindow() && w != principal_) mostradas << QString::fromLatin1(w->metaObject()->className());
        }
        return false;
    }

private:
    const QWidget* principal_;
};

// A widget shown before it has a parent is a window of its own: mapped, then withdrawn when
// it is put in place. Each one costs the start-up a round trip to the display server.
TEST_F(Login, BuildingAScreenShowsNoWindowBesidesTheMainOne) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    const auto chave = wallet::ObterChavePrivadaDeTexto(kChaveUm);
    ASSERT_TRUE(chave.has_value());
    janela.show();
    const struct {
        const char* nome;
        std::function<void()> construir;
    } casos[] = {
        {"criação", [&] { ui::ExibirTelaSetup(&janela); }},
        {"login", [&] { ui::ExibirTelaLogin(&janela); }},
        {"restaurar", [&] { ui::ExibirTelaRestaurar(&janela); }},
        {"dashboard", [&] { ui::ExibirDashboard(&janela, *chave, QStringLiteral("carteira_0279be.dat")); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ContadorJanelas contador(&janela);
        c.construir();
        QCoreApplication::processEvents();
        EXPECT_EQ(contador.mostradas, QStringList());
    }
}

// A widget polished while its screen is still being put together is polished again, with all
// its children, each time the screen is put into another container: on the first screen that
// cost more than all the rest of building it. The window polishes everything when it shows.
TEST_F(Login, ScreensBuiltInAHiddenWindowArePolishedOnlyWhenItShows) {
    salvar("carteira_0279be.dat", kChaveUm, "certa1");
    const auto chave = wallet::ObterChavePrivadaDeTexto(kChaveUm);
    ASSERT_TRUE(chave.has_value());
    const struct {
        const char* nome;
        std::function<void(QMainWindow*)> construir;
    } casos[] = {
        {"criação", [](QMainWindow* j) { ui::ExibirTelaSetup(j); }},
        {"login", [](QMainWindow* j) { ui::ExibirTelaLogin(j); }},
        {"restaurar", [](QMainWindow* j) { ui::ExibirTelaRestaurar(j); }},
        {"dashboard", [&](QMainWindow* j) { ui::ExibirDashboard(j, *chave, QStringLiteral("carteira_0279be.dat")); }},
    };
    const auto polidos = [](const QWidget* raiz) {
        QStringList nomes;
        for (const QWidget* w : raiz->findChildren<QWidget*>()) {
            // Pop-ups (a drop-down's list) are windows of their own, shown on their own; a
            // scroll area polishes its bars itself as it is made, and they have no children.
            if (!w->isWindow() && w->window() == raiz && qobject_cast<const QScrollBar*>(w) == nullptr &&
                w->testAttribute(Qt::WA_WState_Polished)) {
                nomes << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
            }
        }
        return nomes;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QMainWindow oculta;
        oculta.resize(ui::kLarguraJanela, ui::kAlturaJanela);
        // Checked before the event loop runs, as at start-up: each new widget also asks to be
        // polished at the loop's next turn.
        c.construir(&oculta);
        EXPECT_EQ(polidos(&oculta), QStringList());

        // Shown, it is whole: the content of its scroll areas is in place and polished.
        oculta.show();
        QCoreApplication::processEvents();
        const QList<QScrollArea*> areas = oculta.findChildren<QScrollArea*>();
        ASSERT_FALSE(areas.isEmpty());
        for (const QScrollArea* area : areas) {
            ASSERT_NE(area->widget(), nullptr) << area->objectName().toStdString();
            EXPECT_TRUE(area->widget()->isVisible()) << area->objectName().toStdString();
        }
        oculta.hide();
    }
}

}  // namespace
