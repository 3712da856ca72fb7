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

// A saved wallet, the real program pointed at `url`, its window shown, painted and given the
// keyboard, and the wallet's password typed (Enter not yet pressed).
struct CarteiraNaTela {
    QTemporaryDir perfil;
    QProcess carteira;
    QString janela;

    ~CarteiraNaTela() {
        if (carteira.state() != QProcess::NotRunning) {
            carteira.kill();
            carteira.waitForFinished();
        }
    }
};

void abrirEDigitarSenha(const teste::Xvfb& x, const QString& url, CarteiraNaTela& c) {
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb could not be started (scripts/install-deps installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/install-deps installs it)";

    const QString config = c.perfil.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/moeda_wallet")));
    ASSERT_TRUE(wallet::SalvarCarteira((config + QStringLiteral("/moeda_wallet/carteira_0279be.dat")).toStdString(),
                                       kChave, "senha123"));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/io.vobrix.wallet")));
    {
        QFile preferencias(config + QStringLiteral("/io.vobrix.wallet/preferencias.conf"));
        ASSERT_TRUE(preferencias.open(QIODevice::WriteOnly));
        preferencias.write("[General]\nrpc_url=" + url.toUtf8() + "\n");
    }

    QProcessEnvironment ambiente = x.ambientePrograma(c.perfil.path(), config);
    // Qt's painting log says when the first frame is on the screen.
    ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    c.carteira.setProcessEnvironment(ambiente);
    c.carteira.setWorkingDirectory(c.perfil.path());
    // A file, not a pipe: the log goes on with every paint, and nobody reads it after the first.
    const QString registroPintura = c.perfil.path() + QStringLiteral("/pintura.log");
    c.carteira.setStandardErrorFile(registroPintura);
    c.carteira.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    ASSERT_TRUE(c.carteira.waitForStarted(5000));

    const auto pintou = [&] {
        QFile registro(registroPintura);
        return registro.open(QIODevice::ReadOnly) && registro.readAll().contains("Painting and flushing dirty top level");
    };
    const auto fim = std::chrono::steady_clock::now() + 60s;
    while ((c.janela.isEmpty() || !pintou()) && std::chrono::steady_clock::now() < fim &&
           c.carteira.state() == QProcess::Running) {
        const auto [codigo, saida] = x.executar(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("Vobrix Desktop Wallet")});
        if (codigo == 0) c.janela = QString::fromUtf8(saida).split(u'\n').value(0).trimmed();
        QThread::msleep(50);
    }
    ASSERT_FALSE(c.janela.isEmpty()) << "no window with the wallet's title appeared";
    ASSERT_TRUE(pintou()) << "the window never painted";

    // No window manager: give the window the keyboard directly, then type as a user does.
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), c.janela})
                  .codigo,
              0);
    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                     QStringLiteral("30"), QStringLiteral("senha123")})
                  .codigo,
              0);
}

TEST(JanelaRealLogin, TypingThePasswordAndEnterOpensTheWallet) {
    const teste::Xvfb x;
    teste::DevnodeProcesso no({QStringLiteral("--fund"), QString::fromLatin1(kEndereco) + QStringLiteral("=42")});
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    CarteiraNaTela c;
    ASSERT_NO_FATAL_FAILURE(abrirEDigitarSenha(x, no.url(), c));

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
    EXPECT_EQ(c.carteira.state(), QProcess::Running);

    c.carteira.terminate();
    EXPECT_TRUE(c.carteira.waitForFinished(10000));
}

// Closing the window ends the program at once, even while the node it asks never answers:
// nothing on the way out waits for a request.
TEST(JanelaRealLogin, ClosingTheWindowEndsTheProgramAtOnceWhileTheNodeNeverAnswers) {
    const teste::Xvfb x;
    // Takes every request and never answers.
    teste::NoFalso no;
    no.Pendurar("GET", "/conta/*");
    no.Pendurar("GET", "/info");
    CarteiraNaTela c;
    ASSERT_NO_FATAL_FAILURE(abrirEDigitarSenha(x, QString::fromStdString(no.URL()), c));

    ASSERT_EQ(x.executar(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}).codigo, 0);
    const auto fim = std::chrono::steady_clock::now() + 30s;
    while (no.Recebidas().empty() && std::chrono::steady_clock::now() < fim) QThread::msleep(20);
    ASSERT_FALSE(no.Recebidas().empty()) << "the dashboard never asked the node";

    ASSERT_TRUE(x.PedirParaFechar(c.janela.toUInt()));
    // A generous bound that still tells a prompt exit from one that waits out the node's time
    // limit on a pending request.
    EXPECT_TRUE(c.carteira.waitForFinished(3000)) << "the program lingered after its window closed";
    EXPECT_EQ(c.carteira.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(c.carteira.exitCode(), 0);
}

}  // namespace
