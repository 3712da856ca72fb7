/*
 * Registers a gtest global environment that creates the binary's single QApplication before the
 * first test and destroys it after the last. The helpers rely on that application.
 * PerfilTemporario points HOME and XDG_CONFIG_HOME (and optionally the working directory) at a
 * temporary directory and restores them when destroyed. Other helpers find widgets by text, poll a
 * condition while pumping events, answer or close QMessageBox dialogs and render a widget to an
 * image.
 */
#include "qt_apoio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ui/aplicacao.h"

namespace apoio {
namespace {

// Exists only between the environment's SetUp and TearDown; Aplicacao() returns null outside that
// span.
std::unique_ptr<QApplication> aplicacao;

QtMessageHandler tratadorAnterior = nullptr;

// The offscreen platform says this for every window it shows; it tells a test nothing.
void filtrarMensagens(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem) {
    if (mensagem.contains(QLatin1String("propagateSizeHints"))) return;
    if (tratadorAnterior != nullptr) tratadorAnterior(tipo, contexto, mensagem);
}

class AmbienteQt final : public ::testing::Environment {
public:
    void SetUp() override {
        tratadorAnterior = qInstallMessageHandler(filtrarMensagens);
        // Static because QApplication keeps references to argc and argv for as long as it exists.
        static int argc = 1;
        static char nome[] = "teste_ui";
        static char* argv[] = {nome, nullptr};
        aplicacao = std::make_unique<QApplication>(argc, argv);
        ui::PrepararAplicacao(*aplicacao);
    }
    void TearDown() override {
        // Windows the tests left open go first, while the application still exists.
        qDeleteAll(QApplication::topLevelWidgets());
        aplicacao.reset();
    }
};

// Runs during static initialisation, so gtest calls SetUp before any test; gtest owns the
// environment object.
[[maybe_unused]] const auto* const registrado = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

std::optional<QByteArray> lerAmbiente(const char* nome) {
    // Keeps "unset" apart from "set but empty", so the restore unsets a variable instead of
    // leaving it empty.
    if (!qEnvironmentVariableIsSet(nome)) return std::nullopt;
    return qgetenv(nome);
}

void restaurarAmbiente(const char* nome, const std::optional<QByteArray>& valor) {
    if (valor) {
        qputenv(nome, *valor);
    } else {
        qunsetenv(nome);
    }
}

}  // namespace

QApplication* Aplicacao() { return aplicacao.get(); }

PerfilTemporario::PerfilTemporario(bool mudarDiretorio)
    : homeAnterior_(lerAmbiente("HOME")), xdgAnterior_(lerAmbiente("XDG_CONFIG_HOME")) {
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("trabalho"));
    qputenv("HOME", QFile::encodeName(dir_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracao()));
    if (mudarDiretorio) {
        diretorioAnterior_ = QDir::currentPath();
        QDir::setCurrent(dir_.path() + QStringLiteral("/trabalho"));
    }
}

PerfilTemporario::~PerfilTemporario() {
    // An empty value means the constructor did not change the directory.
    if (!diretorioAnterior_.isEmpty()) QDir::setCurrent(diretorioAnterior_);
    restaurarAmbiente("HOME", homeAnterior_);
    restaurarAmbiente("XDG_CONFIG_HOME", xdgAnterior_);
}

void PerfilTemporario::escreverConfiguracao(const QString& relativo, const QByteArray& conteudo) const {
    const QString caminho = configuracao() + u'/' + relativo;
    QDir().mkpath(QFileInfo(caminho).path());
    QFile arquivo(caminho);
    // Reported as a non-fatal failure, so the test goes on and shows what else fails.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(conteudo) != conteudo.size()) {
        ADD_FAILURE() << "não foi possível escrever " << caminho.toStdString();
    }
}

QWidget* AcharPorTexto(const QWidget* raiz, const QString& texto) {
    // findChildren searches all descendants but not raiz itself, and the first match wins.
    // Comparison is exact, so a button text with an "&" mnemonic must include it.
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        if (const auto* b = qobject_cast<QAbstractButton*>(w); b != nullptr && b->text() == texto) return w;
        if (const auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->text() == texto) return w;
        if (const auto* e = qobject_cast<QLineEdit*>(w); e != nullptr && e->text() == texto) return w;
    }
    return nullptr;
}

bool EsperarAte(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    // The condition is tested before the deadline, so a condition that holds at the deadline still
    // returns true.
    while (!condicao()) {
        if (std::chrono::steady_clock::now() >= fim) return false;
        // processEvents alone does not run deleteLater deletions outside an event loop, hence the
        // explicit DeferredDelete dispatch.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

QMessageBox* DialogoAberto(const char* nomeObjeto) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* caixa = qobject_cast<QMessageBox*>(w);
        if (caixa != nullptr && caixa->isVisible() && caixa->objectName() == QLatin1String(nomeObjeto)) return caixa;
    }
    return nullptr;
}

bool ResponderDialogo(const char* nomeObjeto, QMessageBox::StandardButton botao) {
    QMessageBox* caixa = DialogoAberto(nomeObjeto);
    // Returns false when no visible box has that name or the box lacks that button.
    if (caixa == nullptr || caixa->button(botao) == nullptr) return false;
    caixa->button(botao)->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void FecharTodosDialogos() {
    const auto aberta = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* caixa = qobject_cast<QMessageBox*>(w);
            if (caixa != nullptr && caixa->isVisible()) return caixa;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    QCoreApplication::processEvents();
    // Answers each visible box in turn, preferring No, then Ok; after 100 answers it reports a
    // failure so a box that keeps reopening cannot loop forever.
    for (int respondidas = 0; QMessageBox* caixa = aberta(); ++respondidas) {
        if (respondidas == 100) {
            ADD_FAILURE() << "dialogs keep opening: " << caixa->windowTitle().toStdString();
            return;
        }
        QAbstractButton* botao = caixa->button(QMessageBox::No);
        if (botao == nullptr) botao = caixa->button(QMessageBox::Ok);
        if (botao == nullptr) {
            ADD_FAILURE() << "a dialog without OK or Não: " << caixa->windowTitle().toStdString();
            // A box with neither button is closed with Cancel so the loop can move on.
            caixa->done(QMessageBox::Cancel);
        } else {
            botao->click();
        }
        // The next in line opens once the event loop has seen this one close.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A second pass runs events queued by the deletions, such as the next dialog opening.
        QCoreApplication::processEvents();
    }
}

QImage Renderizar(QWidget* w) {
    w->ensurePolished();
    // Activating the layout sets the children's geometry before the grab, and processEvents
    // handles pending layout and paint requests.
    if (QLayout* layout = w->layout()) layout->activate();
    QCoreApplication::processEvents();
    return w->grab().toImage();
}

}  // namespace apoio
