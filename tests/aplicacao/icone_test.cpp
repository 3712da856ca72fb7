// The window's icon: an icon.png in the working directory first, then the icon theme's
// io.vobrix.wallet, then the copy built into the program; a shown window is never without one.
// Whatever sits in the working directory under that name (a FIFO, a link to a device, a huge
// file) neither holds up the start nor gets read beyond an icon's size.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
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

enum class IconePng {
    Nenhum,
    Valido,
    Ilegivel,
    Fifo,               // would block a plain open until a writer came
    LigacaoParaZero,    // a link to /dev/zero: endless bytes
    LigacaoParaPng,     // a link to a good PNG elsewhere
    GrandeDemais,       // a good PNG, padded past the size an icon may have
};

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
    QByteArray png;
    {
        QImage imagem(16, 16, QImage::Format_ARGB32);
        imagem.fill(QColor(QString::fromStdString(kCorPng.first)));
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(imagem.save(&buffer, "PNG"));
    }
    const auto escrever = [](const QString& nome, const QByteArray& bytes) {
        QFile arquivo(nome);
        return arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size();
    };
    switch (caso.iconePng) {
        case IconePng::Nenhum: break;
        case IconePng::Valido: ASSERT_TRUE(escrever(QStringLiteral("icon.png"), png)); break;
        case IconePng::Ilegivel: ASSERT_TRUE(escrever(QStringLiteral("icon.png"), "\x89PNG mas truncado")); break;
        case IconePng::Fifo: ASSERT_EQ(::mkfifo("icon.png", 0600), 0); break;
        case IconePng::LigacaoParaZero: ASSERT_EQ(::symlink("/dev/zero", "icon.png"), 0); break;
        case IconePng::LigacaoParaPng:
            ASSERT_TRUE(QDir().mkpath(QStringLiteral("arte")));
            ASSERT_TRUE(escrever(QStringLiteral("arte/vobrix.png"), png));
            ASSERT_EQ(::symlink("arte/vobrix.png", "icon.png"), 0);
            break;
        case IconePng::GrandeDemais: {
            // Still a PNG that loads (what follows IEND is ignored): only its size is wrong.
            const QByteArray grande = png + QByteArray((1 << 20) + 1 - png.size(), '\0');
            ASSERT_TRUE(QPixmap().loadFromData(grande, "PNG"));
            ASSERT_TRUE(escrever(QStringLiteral("icon.png"), grande));
            break;
        }
    }

    // Should the start block on the FIFO after all, a writer comes after a while and lets it
    // go on, so that the test fails on its time instead of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool iniciado = false;
    std::thread vigia([&] {
        std::unique_lock trava(m);
        if (cv.wait_for(trava, std::chrono::seconds(10), [&] { return iniciado; })) return;
        const int fd = ::open("icon.png", O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const auto inicio = std::chrono::steady_clock::now();
    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    const auto levou = std::chrono::steady_clock::now() - inicio;
    {
        const std::lock_guard trava(m);
        iniciado = true;
    }
    cv.notify_all();
    vigia.join();
    EXPECT_LT(levou, std::chrono::seconds(5)) << "the start waited on icon.png";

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
                      Caso{"UnreadableIconPngIsPassedOver", IconePng::Ilegivel, false, kEmbutido},
                      Caso{"FifoIsNeverWaitedOn", IconePng::Fifo, false, kEmbutido},
                      Caso{"LinkToDevZeroIsNotRead", IconePng::LigacaoParaZero, false, kEmbutido},
                      Caso{"LinkToAPngIsFollowed", IconePng::LigacaoParaPng, false, kCorPng},
                      Caso{"IconPngLargerThanAnIconIsPassedOver", IconePng::GrandeDemais, false, kEmbutido}),
    [](const ::testing::TestParamInfo<Caso>& p) { return std::string(p.param.nome); });

}  // namespace
