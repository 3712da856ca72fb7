/*
 * Tests what starting the wallet UI does with a fresh or prepared temporary profile. It covers the
 * colour scheme and node URL taken from the INI preferences file, the hidden-amounts flag, the
 * main window's title, size and first screen, and the icon loaded from icon.png. Every test starts
 * through ui::Iniciar on the one shared QApplication. The palette, theme, privacy flag, node URL
 * and window icon are therefore process-wide and outlive each test. TearDown and the tests
 * themselves put them back, so the next start sees the defaults.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "network/api_cliente.h"
#include "qt_apoio.h"
#include "ui/aplicacao.h"
#include "ui/preferencias.h"
#include "ui/privacidade.h"
#include "ui/telas.h"
#include "ui/theme.h"

namespace {

class Inicio : public ::testing::Test {
protected:
    // Runs after every test because the theme and the hidden-amounts flag live outside the window;
    // a test that ended in light or with amounts hidden would change what the next test's start
    // reports.
    void TearDown() override {
        ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
        ui::Privacidade::instancia().definirSaldosOcultos(false);
    }

    // A new profile is made for each test, so every test begins with no preferences file and no
    // wallet file unless it writes one itself.
    apoio::PerfilTemporario perfil{/*mudarDiretorio=*/true};
};

// With no preferences file, the start falls back to dark and the default node, and the QSettings
// read shows that the chosen scheme was also saved to the file.
TEST_F(Inicio, FirstRunIsDarkOnTheDefaultNodeWithTheCreationScreen) {
    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    EXPECT_EQ(ui::temaAtual(), QStringLiteral("dark"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(6, 8, 16));
    EXPECT_EQ(network::GetNodeURL(), std::string(network::kNodeURLPadrao));
    EXPECT_EQ(QSettings(ui::ArquivoPreferencias(), QSettings::IniFormat).value(QStringLiteral("tema")),
              QStringLiteral("dark"));

    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Vobrix Desktop Wallet | Next-Gen Fast Finality"));
    EXPECT_EQ(janela->size(), QSize(1020, 680));
    ASSERT_NE(janela->centralWidget(), nullptr);
    EXPECT_EQ(janela->centralWidget()->objectName(), QStringLiteral("telaSetup"));
    // Passes only because nothing put an icon.png where the start looks for it; the icon tests
    // below write one and reset the icon themselves.
    EXPECT_TRUE(QApplication::windowIcon().isNull()) << "no icon.png in the working directory";
}

TEST_F(Inicio, StoredPreferencesChooseTheSchemeAndTheNode) {
    // Written before Iniciar, so the light palette and the local node can only come from reading
    // both keys of this file.
    perfil.escreverConfiguracao(QStringLiteral("io.vobrix.wallet/preferencias.conf"),
                                "[General]\ntema=light\nrpc_url=http://127.0.0.1:18080\n");
    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    EXPECT_EQ(ui::temaAtual(), QStringLiteral("light"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(248, 250, 252));
    EXPECT_EQ(network::GetNodeURL(), "http://127.0.0.1:18080");
    // The node URL is global and TearDown does not reset it, so this test puts the default back
    // itself.
    network::SetNodeURL(network::kNodeURLPadrao);
}

// Amounts hidden last time are hidden from the start; without the choice stored, shown.
TEST_F(Inicio, StoredChoiceToHideAmountsIsReadAtStart) {
    // The third case has no ocultar_saldos key at all, which must read as amounts shown.
    const struct {
        const char* preferencias;
        bool ocultos;
    } casos[] = {
        {"[General]\nocultar_saldos=true\n", true},
        {"[General]\nocultar_saldos=false\n", false},
        {"[General]\ntema=dark\n", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.preferencias);
        // The opposite in memory first, so only reading the file can give the right answer.
        ui::Privacidade::instancia().definirSaldosOcultos(!caso.ocultos);
        perfil.escreverConfiguracao(QStringLiteral("io.vobrix.wallet/preferencias.conf"), caso.preferencias);
        // The window is destroyed at the end of each pass, so every iteration is a separate start
        // reading the file just written.
        const auto janela = ui::Iniciar(*apoio::Aplicacao());
        EXPECT_EQ(ui::Privacidade::instancia().saldosOcultos(), caso.ocultos);
    }
}

// Each start applies the stored scheme; the file is only written when something changes.
TEST_F(Inicio, StartingRewritesNoPreferenceAlreadyStored) {
    // The same relative path that escreverConfiguracao writes under the profile's configuration
    // directory.
    const QString arquivo = perfil.configuracao() + QStringLiteral("/io.vobrix.wallet/preferencias.conf");
    // The inode names the file itself, so a rewrite that replaces the file by rename gives a
    // different number; 0 stands for stat failing, which the assertion below rules out before the
    // start.
    const auto inode = [&arquivo] {
        struct stat st {};
        return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    perfil.escreverConfiguracao(QStringLiteral("io.vobrix.wallet/preferencias.conf"), "[General]\ntema=light\n");
    const ino_t antes = inode();
    ASSERT_NE(antes, ino_t{0});
    {
        const auto janela = ui::Iniciar(*apoio::Aplicacao());
        EXPECT_EQ(ui::temaAtual(), QStringLiteral("light"));
    }
    EXPECT_EQ(inode(), antes) << "the file was written again";

    // A change is still saved.
    ui::AlternarTema(apoio::Aplicacao());
    // Toggling from the stored light gives dark, and reading the file back shows that a real
    // change still reaches disk.
    EXPECT_EQ(QSettings(arquivo, QSettings::IniFormat).value(QStringLiteral("tema")), QStringLiteral("dark"));
}

TEST_F(Inicio, AWalletFileLeadsToTheLoginScreenOnEveryCall) {
    // A bare QMainWindow suffices, since ExibirTelaInicial sets its central widget from what it
    // finds on disk at the time of the call.
    QMainWindow janela;
    ui::ExibirTelaInicial(&janela);
    EXPECT_EQ(janela.centralWidget()->objectName(), QStringLiteral("telaSetup"));

    // A wallet appears (as after a creation): the same call now picks the login screen.
    perfil.escreverConfiguracao(QStringLiteral("moeda_wallet/carteira_02a1b2.dat"), "{}");
    ui::ExibirTelaInicial(&janela);
    EXPECT_EQ(janela.centralWidget()->objectName(), QStringLiteral("telaLogin"));
}

TEST_F(Inicio, ReadableIconPngBecomesTheApplicationIcon) {
    QImage quadrado(16, 16, QImage::Format_ARGB32);
    quadrado.fill(QColor(0x10, 0xB9, 0x81));
    // Written by a relative path, so it lands in the same working directory the start reads
    // icon.png from.
    ASSERT_TRUE(quadrado.save(QStringLiteral("icon.png"), "PNG"));
    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The window icon is application-wide, so it is cleared for the tests that expect none.
    QApplication::setWindowIcon(QIcon());
}

TEST_F(Inicio, UnreadableIconPngIsSkipped) {
    QFile lixo(QStringLiteral("icon.png"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    // Text bytes that no image reader accepts; the start must skip the icon and still build its
    // first screen.
    lixo.write("isto não é um PNG");
    lixo.close();
    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    EXPECT_NE(janela->centralWidget(), nullptr);
}

}  // namespace
