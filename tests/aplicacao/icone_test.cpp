// The window's icon: an icon.png in the working directory first, then the icon theme's
// io.vobrix.wallet, then the copy built into the program; a shown window is never without one.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "qt_apoio.h"
#include "ui/aplicacao.h"

namespace {

// Two points of the artwork: high in the middle (the green badge) and low in the middle (the
// dark "V"). A one-colour icon shows its colour at both.
std::pair<std::string, std::string> CoresDoIcone(const QIcon& icone) {
    const QImage imagem = icone.pixmap(QSize(64, 64)).toImage();
    if (imagem.isNull()) return {};
    const auto cor = [&imagem](double x, double y) {
        return imagem.pixelColor(static_cast<int>(x * imagem.width()), static_cast<int>(y * imagem.height()))
            .name(QColor::HexArgb)
            .toStdString();
    };
    return {cor(0.5, 0.12), cor(0.5, 0.68)};
}

const std::pair<std::string, std::string> kEmbutido{"#ff10b981", "#ff060810"};

enum class IconePng { Nenhum, Valido, Ilegivel };

struct Caso {
    const char* nome;
    IconePng iconePng;
    bool iconeNoTema;
    std::pair<std::string, std::string> esperado;
};

// The case's name instead of its bytes in test listings.
void PrintTo(const Caso& caso, std::ostream* saida) { *saida << caso.nome; }

const std::pair<std::string, std::string> kCorPng{"#ffcc3333", "#ffcc3333"};
const std::pair<std::string, std::string> kCorTema{"#ff3366cc", "#ff3366cc"};

class Icone : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        caminhosAnteriores_ = QIcon::themeSearchPaths();
        temaAnterior_ = QIcon::themeName();
        // A theme of our own, so that neither the machine's themes nor an installed copy of
        // the package answer for it.
        const QString tema = perfil_.raiz() + QStringLiteral("/icones/teste");
        QDir().mkpath(tema + QStringLiteral("/48x48/apps"));
        QFile indice(tema + QStringLiteral("/index.theme"));
        ASSERT_TRUE(indice.open(QIODevice::WriteOnly));
        indice.write(
            "[Icon Theme]\nName=Teste\nDirectories=48x48/apps\n\n"
            "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
        indice.close();
        QIcon::setThemeSearchPaths({perfil_.raiz() + QStringLiteral("/icones")});
        QIcon::setThemeName(QStringLiteral("teste"));
        diretorioTema_ = tema + QStringLiteral("/48x48/apps");
    }
    void TearDown() override {
        QApplication::setWindowIcon(QIcon());
        QIcon::setThemeSearchPaths(caminhosAnteriores_);
        QIcon::setThemeName(temaAnterior_);
    }

    apoio::PerfilTemporario perfil_{/*mudarDiretorio=*/true};
    QString diretorioTema_;

private:
    QStringList caminhosAnteriores_;
    QString temaAnterior_;
};

TEST_P(Icone, WindowTakesTheFirstIconThatCanBeRead) {
    const Caso& caso = GetParam();
    if (caso.iconeNoTema) {
        QImage tema(48, 48, QImage::Format_ARGB32);
        tema.fill(QColor(QString::fromStdString(kCorTema.first)));
        ASSERT_TRUE(tema.save(diretorioTema_ + QStringLiteral("/io.vobrix.wallet.png"), "PNG"));
    }
    if (caso.iconePng == IconePng::Valido) {
        QImage png(16, 16, QImage::Format_ARGB32);
        png.fill(QColor(QString::fromStdString(kCorPng.first)));
        ASSERT_TRUE(png.save(QStringLiteral("icon.png"), "PNG"));
    } else if (caso.iconePng == IconePng::Ilegivel) {
        QFile lixo(QStringLiteral("icon.png"));
        ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
        lixo.write("\x89PNG mas truncado");
    }

    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    janela->show();
    ASSERT_TRUE(apoio::EsperarAte([&janela] { return !janela->windowIcon().isNull(); }))
        << "the window is shown without an icon";
    EXPECT_EQ(CoresDoIcone(janela->windowIcon()), caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Origens, Icone,
    ::testing::Values(Caso{"NothingButTheBuiltInCopy", IconePng::Nenhum, false, kEmbutido},
                      Caso{"TheThemesIcon", IconePng::Nenhum, true, kCorTema},
                      Caso{"IconPngBeforeTheTheme", IconePng::Valido, true, kCorPng},
                      Caso{"UnreadableIconPngIsPassedOver", IconePng::Ilegivel, false, kEmbutido}),
    [](const ::testing::TestParamInfo<Caso>& p) { return std::string(p.param.nome); });

}  // namespace
