// The real vobrix-wallet in a real X server (Xvfb): it starts, opens its one window with the
// right title and size, and paints the first screen in the scheme.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "xvfb.h"

namespace {

TEST(JanelaReal, OpensItsTitledWindowAndPaintsTheFirstScreen) {
    const teste::Xvfb x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb could not be started (scripts/install-deps installs it)";

    QTemporaryDir perfil;
    QDir(perfil.path()).mkpath(QStringLiteral("config"));
    QProcess carteira;
    carteira.setProcessEnvironment(x.ambientePrograma(perfil.path(), perfil.path() + QStringLiteral("/config")));
    carteira.setWorkingDirectory(perfil.path());
    carteira.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    carteira.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    ASSERT_TRUE(carteira.waitForStarted(5000));

    // The tree lists each window as: 0x400007 "title": ("class" "class")  1020x680+130+60  ...
    const QRegularExpression linha(
        QStringLiteral(R"((0x[0-9a-f]+) "Vobrix Desktop Wallet \| Next-Gen Fast Finality":.*\s(\d+)x(\d+)\+)"));
    QRegularExpressionMatch achou;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < fim && carteira.state() == QProcess::Running) {
        achou = linha.match(QString::fromUtf8(
            x.executar(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).texto));
        if (achou.hasMatch()) break;
        QThread::msleep(100);
    }
    ASSERT_TRUE(achou.hasMatch()) << "no window with the wallet's title appeared";
    EXPECT_EQ(achou.captured(2).toInt(), 1020);
    EXPECT_EQ(achou.captured(3).toInt(), 680);

    // Painted: the scheme's background in the corner and the card's many colours inside.
    const QString arquivo = perfil.path() + QStringLiteral("/janela.png");
    QImage imagem;
    for (int i = 0; i < 50; ++i) {
        (void)x.executar(QStringLiteral("import"),
                         {QStringLiteral("-window"), achou.captured(1), arquivo});
        if (imagem.load(arquivo)) {
            std::set<QRgb> cores;
            for (int y = 0; y < imagem.height(); y += 4) {
                for (int xx = 0; xx < imagem.width(); xx += 4) cores.insert(imagem.pixel(xx, y));
            }
            if (cores.size() > 20) break;
        }
        QThread::msleep(100);
    }
    ASSERT_FALSE(imagem.isNull());
    EXPECT_EQ(imagem.size(), QSize(1020, 680));
    EXPECT_EQ(QColor(imagem.pixel(2, 2)), QColor(6, 8, 16));
    EXPECT_EQ(QColor(imagem.pixel(imagem.width() / 2, imagem.height() / 2)).rgb() == QColor(6, 8, 16).rgb(), false)
        << "the middle of the window shows the first screen's card";

    carteira.terminate();
    EXPECT_TRUE(carteira.waitForFinished(10000));
}

}  // namespace
