#include "ui/aplicacao.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTranslator>

#include <string>

#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/preferencias.h"
#include "ui/tarefas.h"
#include "ui/telas.h"
#include "ui/theme.h"

namespace ui {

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

    QFile arquivoIcone(QStringLiteral("icon.png"));
    if (arquivoIcone.open(QIODevice::ReadOnly)) {
        QPixmap icone;
        if (icone.loadFromData(arquivoIcone.readAll(), "PNG")) QApplication::setWindowIcon(QIcon(icone));
    }

    auto janela = std::make_unique<QMainWindow>();
    janela->setObjectName(QStringLiteral("janelaPrincipal"));
    janela->setWindowTitle(QString::fromUtf8(kTituloJanela));
    janela->resize(kLarguraJanela, kAlturaJanela);
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        janela->move(tela->availableGeometry().center() - QPoint(kLarguraJanela / 2, kAlturaJanela / 2));
    }
    ExibirTelaInicial(janela.get());
    return janela;
}

}  // namespace ui
