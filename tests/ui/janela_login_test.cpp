// The real vobrix-wallet in a real X server (Xvfb), against the real vobrix-devnode, driven by
// real key presses (xdotool): with a wallet on disk it opens on the login screen with the
// password entry ready, and typing the password and Enter opens that wallet, whose balance the
// dashboard then asks the node for.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

#include "devnode_processo.h"
#include "network/api_cliente.h"
#include "no_falso.h"
#include "wallet/storage.h"
#include "xvfb.h"

namespace {

using namespace std::chrono_literals;

const char kChave[] = "0000000000000000000000000000000000000000000000000000000000000001";
const char kEndereco[] = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";

TEST(JanelaRealLogin, TypingThePasswordAndEnterOpensTheWallet) {
    const teste::Xvfb x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb could not be started (scripts/install-deps installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/install-deps installs it)";

    QTemporaryDir perfil;
    const QString config = perfil.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/moeda_wallet")));
    ASSERT_TRUE(wallet::SalvarCarteira((config + QStringLiteral("/moeda_wallet/carteira_0279be.dat")).toStdString(),
                                       kChave, "senha123"));
    teste::DevnodeProcesso no({QStringLiteral("--fund"), QString::fromLatin1(kEndereco) + QStringLiteral("=42")});
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/io.vobrix.wallet")));
    {
        QFile preferencias(config + QStringLiteral("/io.vobrix.wallet/preferencias.conf"));
        ASSERT_TRUE(preferencias.open(QIODevice::WriteOnly));
        preferencias.write("[General]\nrpc_url=" + no.url().toUtf8() + "\n");
    }

    QProcess carteira;
    QProcessEnvironment ambiente = x.ambientePrograma(perfil.path(), config);
    // Qt's painting log says when the first frame is on the screen.
    ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    carteira.setProcessEnvironment(ambiente);
    carteira.setWorkingDirectory(perfil.path());
    // A file, not a pipe: the log goes on with every paint, and nobody reads it after the first.
    const QString registroPintura = perfil.path() + QStringLiteral("/pintura.log");
    carteira.setStandardErrorFile(registroPintura);
    carteira.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    ASSERT_TRUE(carteira.waitForStarted(5000));

    QString janela;
    const auto fim = std::chrono::steady_clock::now() + 60s;
    while (janela.isEmpty() && std::chrono::steady_clock::now() < fim && carteira.state() == QProcess::Running) {
        const auto [codigo, saida] = x.executar(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("Vobrix Desktop Wallet")});
        if (codigo == 0) janela = QString::fromUtf8(saida).split(u'\n').value(0).trimmed();
        if (janela.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(janela.isEmpty()) << "no window with the wallet's title appeared";
    const auto pintou = [&] {
        QFile registro(registroPintura);
        return registro.open(QIODevice::ReadOnly) && registro.readAll().contains("Painting and flushing dirty top level");
    };
    while (!pintou() && std::chrono::steady_clock::now() < fim && carteira.state() == QProcess::Running) {
        QThread::msleep(50);
    }
    ASSERT_TRUE(pintou()) << "the window never painted";

    // No window manager: give the window the keyboard directly, then type as a user does.
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), janela}).codigo, 0);
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                     QStringLiteral("30"), QStringLiteral("senha123")})
                  .codigo,
              0);
    // A mark in the node's log between the password and Enter: the wallet itself never asks
    // for the fee on these screens.
    network::SetNodeURL(no.url().toStdString());
    (void)network::ObterTaxaRede();
    ASSERT_TRUE(no.esperarSaida(QStringLiteral("GET /taxa"), 10s)) << no.saida().toStdString();
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}).codigo, 0);

    // The dashboard's status poll asks for this wallet's account, and only after the mark.
    EXPECT_TRUE(no.esperarSaida(QStringLiteral("GET /conta/%1 -> 200").arg(QString::fromLatin1(kEndereco)), 30s))
        << no.saida().toStdString();
    EXPECT_GT(no.saida().indexOf(QStringLiteral("/conta/")), no.saida().indexOf(QStringLiteral("GET /taxa")))
        << "nothing is unlocked before the password";
    EXPECT_FALSE(no.saida().contains(QStringLiteral("/fundacao/"))) << "an unlock never claims";
    EXPECT_EQ(carteira.state(), QProcess::Running);

    carteira.terminate();
    EXPECT_TRUE(carteira.waitForFinished(10000));
}

// Closing the window ends the program at once, even while the node it asks never answers:
// nothing on the way out waits for a request.
TEST(JanelaRealLogin, ClosingTheWindowEndsTheProgramAtOnceWhileTheNodeNeverAnswers) {
    const teste::Xvfb x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb could not be started (scripts/install-deps installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/install-deps installs it)";

    // Takes every request and never answers.
    teste::NoFalso no;
    no.Pendurar("GET", "/conta/*");
    no.Pendurar("GET", "/info");

    QTemporaryDir perfil;
    const QString config = perfil.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/moeda_wallet")));
    ASSERT_TRUE(wallet::SalvarCarteira((config + QStringLiteral("/moeda_wallet/carteira_0279be.dat")).toStdString(),
                                       kChave, "senha123"));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/io.vobrix.wallet")));
    {
        QFile preferencias(config + QStringLiteral("/io.vobrix.wallet/preferencias.conf"));
        ASSERT_TRUE(preferencias.open(QIODevice::WriteOnly));
        preferencias.write("[General]\nrpc_url=" + QByteArray::fromStdString(no.URL()) + "\n");
    }

    QProcess carteira;
    QProcessEnvironment ambiente = x.ambientePrograma(perfil.path(), config);
    ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    carteira.setProcessEnvironment(ambiente);
    carteira.setWorkingDirectory(perfil.path());
    const QString registroPintura = perfil.path() + QStringLiteral("/pintura.log");
    carteira.setStandardErrorFile(registroPintura);
    carteira.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    ASSERT_TRUE(carteira.waitForStarted(5000));

    QString janela;
    const auto fim = std::chrono::steady_clock::now() + 60s;
    const auto pintou = [&] {
        QFile registro(registroPintura);
        return registro.open(QIODevice::ReadOnly) && registro.readAll().contains("Painting and flushing dirty top level");
    };
    while ((janela.isEmpty() || !pintou()) && std::chrono::steady_clock::now() < fim &&
           carteira.state() == QProcess::Running) {
        const auto [codigo, saida] = x.executar(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("Vobrix Desktop Wallet")});
        if (codigo == 0) janela = QString::fromUtf8(saida).split(u'\n').value(0).trimmed();
        QThread::msleep(50);
    }
    ASSERT_TRUE(!janela.isEmpty() && pintou()) << "the window never showed";
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), janela}).codigo, 0);
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                     QStringLiteral("30"), QStringLiteral("senha123")})
                  .codigo,
              0);
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}).codigo, 0);
    while (no.Recebidas().empty() && std::chrono::steady_clock::now() < fim) QThread::msleep(20);
    ASSERT_FALSE(no.Recebidas().empty()) << "the dashboard never asked the node";

    ASSERT_TRUE(x.PedirParaFechar(janela.toUInt()));
    // A generous bound that still tells a prompt exit from one that waits out the node's time
    // limit on a pending request.
    EXPECT_TRUE(carteira.waitForFinished(3000)) << "the program lingered after its window closed";
    EXPECT_EQ(carteira.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(carteira.exitCode(), 0);
    if (carteira.state() != QProcess::NotRunning) {
        carteira.kill();
        carteira.waitForFinished();
    }
}

}  // namespace
