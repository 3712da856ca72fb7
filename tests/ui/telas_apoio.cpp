/*
 * Implements the helpers the screen tests share: a fixed setting state for each test, waits for
 * background work and for button-driven actions, walks of the focus chain for Tab order and
 * screen-reader names, and a look-alike address maker. SetUp sets the theme, the layout mode, the
 * status poll interval, the node address and the word list. TearDown first replaces the window's
 * content, then waits until no poll is active and the pool is idle, answers every dialog and puts
 * the settings back. EsperarAcao follows the button through a QPointer, so a button deleted along
 * with its screen ends the wait instead of being read after deletion.
 */
#include "telas_apoio.h"

#include <QLabel>
#include <QPointer>

#include "network/api_cliente.h"
#include "no_falso.h"
#include "ui/aplicacao.h"
#include "ui/telas/dashboard.h"
#include "wallet/chaves.h"

namespace telas_apoio {

// The fake node is destroyed as the function returns, so the URL it gave names a place where
// nothing listens any more.
std::string EnderecoSemNo() {
    teste::NoFalso temporario;
    return temporario.URL();
}

QString FecharDialogo(const char* nome) {
    QMessageBox* caixa = apoio::DialogoAberto(nome);
    if (caixa == nullptr) return QStringLiteral("<nenhum>");
    // The text is copied before the dialog is answered, so the returned value does not depend on
    // the box outliving the answer.
    const QString texto = caixa->text();
    apoio::ResponderDialogo(nome, QMessageBox::Ok);
    return texto;
}

void TesteDeTela::SetUp() {
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
    ui::DefinirDispositivoMovel(false);
    ui::DefinirIntervaloStatus(std::chrono::hours(1));
    network::SetNodeURL(EnderecoSemNo());
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
    janela.resize(ui::kLarguraJanela, ui::kAlturaJanela);
}

void TesteDeTela::TearDown() {
    // The screen is taken out of the window before the poll count is checked, and the count is
    // then waited on rather than read once.
    janela.setCentralWidget(new QWidget);
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
    EsperarSegundoPlano();
    apoio::FecharTodosDialogos();
    ui::DefinirIntervaloStatus(std::chrono::seconds(3));
    ui::DefinirDispositivoMovel(false);
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
}

void EsperarSegundoPlano() {
    ui::PoolSegundoPlano().waitForDone();
    // A second pass handles events that handlers run in the first pass posted in turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

bool EsperarAcao(const QMainWindow& janela, QAbstractButton* botao) {
    const QPointer<QAbstractButton> b(botao);
    return apoio::EsperarAte([&] {
        const QAbstractButton* atual = b.data();
        const QWidget* tela = janela.centralWidget();
        // A deleted button or an empty window counts as done, since there is nothing left to wait
        // for.
        if (atual == nullptr || tela == nullptr) return true;
        // Done once the button is enabled again, or once it is no longer under the window's
        // current content, as when the action replaced the screen.
        return atual->isEnabled() || !tela->isAncestorOf(atual);
    });
}

bool PressionarEEsperar(const QMainWindow& janela, QAbstractButton* botao) {
    botao->click();
    return EsperarAcao(janela, botao);
}

QStringList OrdemTab(QWidget* primeiro) {
    QStringList ordem;
    QWidget* w = primeiro;
    do {
        // Only Tab-focusable, enabled, named widgets of the four input kinds are listed: an
        // unnamed button or a disabled line edit is passed over but still followed through the
        // chain.
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && !w->objectName().isEmpty() &&
            (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
             qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr)) {
            ordem << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != primeiro && ordem.size() < 100);
    return ordem;
}

QStringList ParadasSemNome(QWidget* primeiro) {
    QStringList semNome;
    QWidget* w = primeiro;
    int passos = 0;
    do {
        // Unlike OrdemTab, hidden widgets are skipped and a stop missing either name is reported
        // with its class: an unnamed button shows up as "QPushButton " with an empty name after
        // the space.
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled() &&
            (w->objectName().isEmpty() || w->accessibleName().trimmed().isEmpty())) {
            semNome << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != primeiro && ++passos < 1000);
    return semNome;
}

QStringList SemNomeAcessivel(const QWidget* raiz) {
    QStringList faltam;
    // findChildren searches recursively, so fields nested in inner containers are checked too.
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        const bool campo = qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
                           qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr;
        // Line edits inside other widgets (a combo's own) are named through their owner.
        if (campo && !w->objectName().isEmpty() && w->accessibleName().trimmed().isEmpty()) faltam << w->objectName();
    }
    return faltam;
}

QByteArray LerArquivo(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString EnderecoNoDashboard(const QMainWindow& janela) {
    // Any other central widget, or none, gives an empty string rather than a lookup in the wrong
    // screen.
    if (janela.centralWidget() == nullptr || janela.centralWidget()->objectName() != u"telaDashboard") return {};
    auto* curto = apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("rotuloEnderecoCurto"));
    return curto != nullptr ? curto->toolTip() : QString();
}

std::string EnderecoParecido(const std::string& original) {
    // One of the sixteen digits at a middle position nearly always gives a point of the curve.
    for (std::size_t pos = 20; pos < 40 && pos < original.size(); ++pos) {
        for (const char c : std::string("0123456789abcdef")) {
            std::string s = original;
            s[pos] = c;
            // The `s != original` check skips the digit already in that position.
            if (s != original && wallet::ValidarEnderecoDestino(s)) return s;
        }
    }
    // ADD_FAILURE marks the test as failed but lets it run on with `original`.
    ADD_FAILURE() << "no look-alike key for " << original;
    return original;
}

}  // namespace telas_apoio
