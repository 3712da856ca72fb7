// The real vobrix-wallet in a real X server, started as from the menu (no icon.png where it
// runs): its window carries an icon (_NET_WM_ICON) for docks and task switchers, the theme's
// when the theme has one, else the program's own; and the class by which they match the window
// to the launcher entry.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "xvfb.h"

namespace {

// The window with the wallet's title, as "0x…"; empty when none appeared in time.
QString EsperarJanela(const teste::Xvfb& x, const QProcess& carteira) {
    const QRegularExpression linha(
        QStringLiteral(R"((0x[0-9a-f]+) "Vobrix Desktop Wallet \| Next-Gen Fast Finality":)"));
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < fim && carteira.state() == QProcess::Running) {
        const auto achou = linha.match(QString::fromUtf8(
            x.executar(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                .texto));
        if (achou.hasMatch()) return achou.captured(1);
        QThread::msleep(100);
    }
    return {};
}

// _NET_WM_ICON as xprop reads it: width, height, then width × height ARGB pixels, repeated
// for each size the program offers.
std::vector<QImage> LerIcones(const teste::Xvfb& x, const QString& janela) {
    const auto saida =
        x.executar(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), janela, QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"),
                    QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
    const QString texto = QString::fromUtf8(saida.texto);
    const qsizetype igual = texto.indexOf(QLatin1Char('='));
    if (saida.codigo != 0 || igual < 0) return {};
    std::vector<quint32> numeros;
    for (const QString& parte : texto.mid(igual + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        numeros.push_back(parte.trimmed().toUInt(&ok));
        if (!ok) return {};
    }
    std::vector<QImage> icones;
    for (std::size_t i = 0; i + 2 <= numeros.size();) {
        const quint32 largura = numeros[i];
        const quint32 altura = numeros[i + 1];
        const std::size_t pixels = std::size_t{largura} * altura;
        if (largura == 0 || altura == 0 || i + 2 + pixels > numeros.size()) return {};
        QImage icone(static_cast<int>(largura), static_cast<int>(altura), QImage::Format_ARGB32);
        for (std::size_t p = 0; p < pixels; ++p) {
            icone.setPixel(static_cast<int>(p % largura), static_cast<int>(p / largura), numeros[i + 2 + p]);
        }
        icones.push_back(icone);
        i += 2 + pixels;
    }
    return icones;
}

// The class (second part of WM_CLASS) the window tells the window manager.
QString LerClasse(const teste::Xvfb& x, const QString& janela) {
    const auto saida =
        x.executar(QStringLiteral("xprop"), {QStringLiteral("-id"), janela, QStringLiteral("WM_CLASS")});
    // WM_CLASS(STRING) = "vobrix-wallet", "io.vobrix.wallet"
    const QRegularExpression classe(QStringLiteral(R"re(= "[^"]*", "([^"]*)")re"));
    const auto achou = classe.match(QString::fromUtf8(saida.texto));
    return achou.hasMatch() ? achou.captured(1) : QString();
}

// What the launcher entry says docks should match the window by.
QString ClasseDoLancador() {
    QFile arquivo(QStringLiteral(VOBRIX_DESKTOP_FILE));
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    const auto achou =
        QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(arquivo.readAll()));
    return achou.hasMatch() ? achou.captured(1).trimmed() : QString();
}

struct Caso {
    const char* nome;
    bool iconeNoTema;
    // Two points of the largest icon: high in the middle and low in the middle.
    std::pair<std::string, std::string> esperado;
};

// The case's name instead of its bytes in test listings.
void PrintTo(const Caso& caso, std::ostream* saida) { *saida << caso.nome; }

class JanelaIcone : public ::testing::TestWithParam<Caso> {};

TEST_P(JanelaIcone, WindowCarriesItsIconAndTheLaunchersClass) {
    const Caso& caso = GetParam();
    const teste::Xvfb x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb could not be started (scripts/install-deps installs it)";

    QTemporaryDir perfil;
    QDir(perfil.path()).mkpath(QStringLiteral("config"));
    // The only data directory the program sees: whatever icon a theme on this machine (or an
    // installed copy of the package) has stays out of the picture.
    const QString dados = perfil.path() + QStringLiteral("/dados");
    const QString tema = dados + QStringLiteral("/icons/hicolor");
    QDir().mkpath(tema + QStringLiteral("/48x48/apps"));
    if (caso.iconeNoTema) {
        QFile indice(tema + QStringLiteral("/index.theme"));
        ASSERT_TRUE(indice.open(QIODevice::WriteOnly));
        indice.write(
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
            "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
        indice.close();
        QImage icone(48, 48, QImage::Format_ARGB32);
        icone.fill(QColor(QString::fromStdString(caso.esperado.first)));
        ASSERT_TRUE(icone.save(tema + QStringLiteral("/48x48/apps/io.vobrix.wallet.png"), "PNG"));
    }

    QProcess carteira;
    auto ambiente = x.ambientePrograma(perfil.path(), perfil.path() + QStringLiteral("/config"));
    ambiente.insert(QStringLiteral("XDG_DATA_DIRS"), dados);
    carteira.setProcessEnvironment(ambiente);
    carteira.setWorkingDirectory(perfil.path());
    carteira.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    carteira.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    ASSERT_TRUE(carteira.waitForStarted(5000));

    const QString janela = EsperarJanela(x, carteira);
    ASSERT_FALSE(janela.isEmpty()) << "no window with the wallet's title appeared";
    std::vector<QImage> icones;
    for (int i = 0; i < 50 && icones.empty(); ++i) {
        icones = LerIcones(x, janela);
        if (icones.empty()) QThread::msleep(100);
    }
    ASSERT_FALSE(icones.empty()) << "the window has no _NET_WM_ICON";
    const QImage* maior = &icones.front();
    for (const QImage& icone : icones) {
        if (icone.width() > maior->width()) maior = &icone;
    }
    const auto cor = [maior](double px, double py) {
        return maior
            ->pixelColor(static_cast<int>(px * maior->width()), static_cast<int>(py * maior->height()))
            .name(QColor::HexArgb)
            .toStdString();
    };
    EXPECT_EQ(std::make_pair(cor(0.5, 0.12), cor(0.5, 0.68)), caso.esperado) << maior->width() << " px";

    const QString classe = ClasseDoLancador();
    ASSERT_FALSE(classe.isEmpty()) << "the launcher entry names no StartupWMClass";
    EXPECT_EQ(LerClasse(x, janela).toStdString(), classe.toStdString());

    carteira.terminate();
    EXPECT_TRUE(carteira.waitForFinished(10000));
}

INSTANTIATE_TEST_SUITE_P(
    Origens, JanelaIcone,
    ::testing::Values(Caso{"TheBuiltInCopyWithoutATheme", false, {"#ff10b981", "#ff060810"}},
                      Caso{"TheThemesIcon", true, {"#ff3366cc", "#ff3366cc"}}),
    [](const ::testing::TestParamInfo<Caso>& p) { return std::string(p.param.nome); });

}  // namespace
