#include "ui/aplicacao.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTranslator>
#include <QWindow>

#include <cstddef>
#include <string>

#include "network/api_cliente.h"
#include "ui/bloqueio.h"
#include "ui/components.h"
#include "ui/preferencias.h"
#include "ui/privacidade.h"
#include "ui/tarefas.h"
#include "ui/telas.h"
#include "ui/theme.h"
#include "wallet/arquivos.h"

// The resources of a static library reach the program only when something refers to them;
// outside any namespace, as Qt's macro requires.
static void RegistrarIconeEmbutido() { Q_INIT_RESOURCE(icone); }

namespace ui {
namespace {

// An icon is a few kilobytes; this leaves room for any sensible one.
constexpr std::size_t kTamanhoMaximoIcone = std::size_t{1} << 20;

// Started from the menu the working directory holds no icon.png, and a window without an icon
// of its own is shown by docks and task switchers with a generic one. The theme's copy is the
// one the package installed (or one the user's theme restyles); the copy built into the program
// covers a run from the build tree or a theme that lacks it.
//
// Looking it up reads the icon theme's index (hundreds of directories) and loads Qt's SVG
// plugin: milliseconds of CPU (8 measured beside other builds) that would delay the first
// frame, so the window gets its icon right after that frame instead.
class IconeAposPrimeiroQuadro final : public QObject {
public:
    explicit IconeAposPrimeiroQuadro(QWidget* janela) : QObject(janela), janela_(janela) {
        janela_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        // From its Show event on the window has its native window, whose first exposure is
        // painted on the spot: what is queued from there runs once that frame is out.
        if (alvo == janela_ && evento->type() == QEvent::Show && janela_->windowHandle() != nullptr) {
            janela_->removeEventFilter(this);
            janela_->windowHandle()->installEventFilter(this);
        } else if (alvo == janela_->windowHandle() && evento->type() == QEvent::Expose &&
                   janela_->windowHandle()->isExposed()) {
            alvo->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { Aplicar(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Aplicar() {
        RegistrarIconeEmbutido();
        janela_->setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kIdAplicacao),
                                                QIcon(QStringLiteral(":/vobrix/io.vobrix.wallet.svg"))));
        deleteLater();
    }

    QWidget* janela_;
};

}  // namespace

void PrepararAplicacao(QApplication& app) {
    QCoreApplication::setApplicationName(QString::fromLatin1(kIdAplicacao));
    // Wayland compositors match the window to io.vobrix.wallet.desktop through this.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kIdAplicacao));
    // The palette and style sheet of the theme are only honoured faithfully by Fusion.
    QApplication::setStyle(QStringLiteral("Fusion"));

    QFont fonte(QStringLiteral("Noto Sans"));
    // Without the emoji family named explicitly, fontconfig may answer emoji with a
    // monochrome symbol font.
    fonte.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Color Emoji")});
    fonte.setPixelSize(13);
    QApplication::setFont(fonte);

    // What a barrier caught is shown over the window the user is looking at.
    DefinirRelatorExcecoes([](const QString& mensagem) {
        QWidget* janela = QApplication::activeWindow();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (janela == nullptr && qobject_cast<QMainWindow*>(w) != nullptr) janela = w;
        }
        MostrarErro(janela, mensagem);
    });

    // What is still asking a node when the window closes is abandoned, so that the pool and
    // the status poll, which the process waits for on its way out, end at once.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { network::EncerrarRequisicoes(); });

    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    auto* traducao = new QTranslator(&app);
    if (traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(traducao);
    } else {
        delete traducao;
    }
}

std::unique_ptr<QMainWindow> Iniciar(QApplication& app) {
    DefinirTema(&app, LerPreferencia(QString::fromLatin1(kPreferenciaTema), QStringLiteral("dark")));

    const QString padrao = QString::fromUtf8(network::kNodeURLPadrao.data(),
                                             static_cast<qsizetype>(network::kNodeURLPadrao.size()));
    network::SetNodeURL(LerPreferencia(QString::fromLatin1(kPreferenciaRpcUrl), padrao).toStdString());
    Privacidade::instancia().carregar();
    CarregarMinutosBloqueio();

    // The working directory can hold anything under that name: a FIFO would stop the start
    // before any window, /dev/zero behind a link would be read until memory runs out. Only a
    // regular file of an icon's size is read.
    if (const auto bytes = wallet::arquivos::LerArquivo("icon.png", kTamanhoMaximoIcone)) {
        QPixmap icone;
        if (icone.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()), "PNG")) {
            QApplication::setWindowIcon(QIcon(icone));
        }
    }

    auto janela = std::make_unique<QMainWindow>();
    janela->setObjectName(QStringLiteral("janelaPrincipal"));
    janela->setWindowTitle(QString::fromUtf8(kTituloJanela));
    janela->resize(kLarguraJanela, kAlturaJanela);
    if (QApplication::windowIcon().isNull()) new IconeAposPrimeiroQuadro(janela.get());
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        janela->move(tela->availableGeometry().center() - QPoint(kLarguraJanela / 2, kAlturaJanela / 2));
    }
    ExibirTelaInicial(janela.get());
    return janela;
}

}  // namespace ui
