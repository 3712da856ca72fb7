#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qt_apoio.h"
#include "ui/components.h"
#include "ui/theme.h"

namespace {

// The message boxes on screen, of every window.
std::vector<QMessageBox*> abertas() {
    std::vector<QMessageBox*> caixas;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* caixa = qobject_cast<QMessageBox*>(w);
        if (caixa != nullptr && caixa->isVisible()) caixas.push_back(caixa);
    }
    return caixas;
}

std::string titulosAbertos() {
    std::string s;
    for (const QMessageBox* c : abertas()) s += '[' + c->windowTitle().toStdString() + ']';
    return s.empty() ? "nenhum" : s;
}

// WCAG's contrast ratio: 1 for the same luminance, 21 for black on white.
double contraste(const QColor& a, const QColor& b) {
    const auto luminancia = [](const QColor& c) {
        const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Dialogos : public ::testing::Test {
protected:
    void SetUp() override { ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark")); }
    void TearDown() override {
        apoio::FecharTodosDialogos();
        ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
    }

    apoio::PerfilTemporario perfil;  // the scheme is written to the preferences
};

// The claim's dialog used to land on top of "Carteira Pronta!": now each waits for the one
// before it, and one asked for while others wait goes behind them.
TEST_F(Dialogos, AWindowShowsOneAtATimeInTheOrderAsked) {
    QMainWindow janela;
    QLineEdit* campo = ui::Entrada(QStringLiteral("entradaQuantia"));
    ui::TrocarTela(&janela, campo);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    campo->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(apoio::EsperarAte([&] { return QApplication::focusWidget() == campo; }));
    std::vector<bool> respostas;
    ui::MostrarInformacao(&janela, QStringLiteral("Carteira Pronta!"), QStringLiteral("Carteira 'a.dat' criada"));
    ui::MostrarErro(&janela, QStringLiteral("Falha ao salvar arquivo: disco cheio"));
    ui::MostrarConfirmacao(&janela, QStringLiteral("Confirmar Envio"), QStringLiteral("Enviar 1 VBX?"), [&](bool sim) {
        respostas.push_back(sim);
        ui::MostrarInformacao(&janela, QStringLiteral("Sucesso!"), QStringLiteral("Transação transmitida"));
    });
    ui::MostrarInformacao(&janela, QStringLiteral("👑 Fundação Oficial Consagrada!"), QStringLiteral("1000 VBX"));

    const struct {
        const char* nome;
        QString titulo;
        QMessageBox::StandardButton botao;
    } ordem[] = {
        {ui::kDialogoInformacao, QStringLiteral("Carteira Pronta!"), QMessageBox::Ok},
        {ui::kDialogoErro, QStringLiteral("Erro"), QMessageBox::Ok},
        {ui::kDialogoConfirmacao, QStringLiteral("Confirmar Envio"), QMessageBox::Yes},
        {ui::kDialogoInformacao, QStringLiteral("👑 Fundação Oficial Consagrada!"), QMessageBox::Ok},
        {ui::kDialogoInformacao, QStringLiteral("Sucesso!"), QMessageBox::Ok},
    };
    for (const auto& passo : ordem) {
        SCOPED_TRACE(passo.titulo.toStdString());
        ASSERT_TRUE(apoio::EsperarAte([&] {
            const auto caixas = abertas();
            return caixas.size() == 1 && caixas.front()->windowTitle() == passo.titulo;
        })) << titulosAbertos();
        EXPECT_EQ(abertas().front()->objectName(), QLatin1String(passo.nome));
        EXPECT_EQ(abertas().front()->parentWidget(), &janela);
        ASSERT_TRUE(apoio::ResponderDialogo(passo.nome, passo.botao));
    }
    EXPECT_TRUE(apoio::EsperarAte([] { return abertas().empty(); })) << titulosAbertos();
    EXPECT_EQ(respostas, std::vector<bool>{true});
    // The keyboard is back where the user was typing before the first one opened.
    EXPECT_TRUE(apoio::EsperarAte([&] { return QApplication::focusWidget() == campo; }));
}

TEST_F(Dialogos, EachWindowHasALineOfItsOwn) {
    QMainWindow uma;
    QMainWindow outra;
    uma.show();
    outra.show();
    ui::MostrarInformacao(&uma, QStringLiteral("Copiado!"), QStringLiteral("1"));
    ui::MostrarInformacao(&uma, QStringLiteral("Salvo"), QStringLiteral("2"));
    ui::MostrarErro(&outra, QStringLiteral("3"));
    QCoreApplication::processEvents();
    std::vector<QString> titulos;
    for (const QMessageBox* c : abertas()) titulos.push_back(c->windowTitle());
    std::ranges::sort(titulos);
    EXPECT_EQ(titulos, (std::vector<QString>{QStringLiteral("Copiado!"), QStringLiteral("Erro")}));
}

// An exception reported while a box's answer runs finds that box as the active window: the
// report goes to the window under it, behind the box, rather than going down with the box.
TEST_F(Dialogos, ADialogAskedForOverABoxJoinsTheLineOfTheWindowUnder) {
    QMainWindow janela;
    janela.show();
    QMessageBox* confirmacao =
        ui::MostrarConfirmacao(&janela, QStringLiteral("Confirmar Envio"), QStringLiteral("Enviar?"), [](bool) {});
    QMessageBox* erro = ui::MostrarErro(confirmacao, QStringLiteral("Ocorreu um erro inesperado"));
    ASSERT_NE(erro, nullptr);
    EXPECT_EQ(erro->parentWidget(), &janela);
    EXPECT_EQ(titulosAbertos(), "[Confirmar Envio]");
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::No));
    EXPECT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoErro) != nullptr; })) << titulosAbertos();
}

// The window goes while its dialogs wait: while the first is open, or between its answer and
// the next one's turn. What waited is gone with it, a confirmation never answers, and nothing
// touches the window afterwards (the sanitizer build turns a touch into a failure).
TEST_F(Dialogos, DialogsWaitingOnAWindowThatIsDestroyedAreDropped) {
    for (const bool respondida : {false, true}) {
        SCOPED_TRACE(respondida ? "first one answered" : "first one open");
        int respostas = 0;
        auto* janela = new QMainWindow;
        janela->show();
        const QPointer<QMessageBox> primeira =
            ui::MostrarInformacao(janela, QStringLiteral("Copiado!"), QStringLiteral("Endereço copiado"));
        const QPointer<QMessageBox> confirmacao = ui::MostrarConfirmacao(
            janela, QStringLiteral("Confirmar Envio"), QStringLiteral("Enviar?"), [&](bool) { ++respostas; });
        const QPointer<QMessageBox> erro = ui::MostrarErro(janela, QStringLiteral("Falha"));
        ASSERT_FALSE(primeira.isNull());
        ASSERT_EQ(abertas().size(), 1U) << titulosAbertos();
        if (respondida) primeira->button(QMessageBox::Ok)->click();  // the next one's turn is due
        delete janela;
        EXPECT_TRUE(apoio::EsperarAte([&] { return primeira.isNull() && confirmacao.isNull() && erro.isNull(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(abertas().empty()) << titulosAbertos();
        EXPECT_EQ(respostas, 0);
    }
    // Nothing of it holds up another window.
    QMainWindow outra;
    outra.show();
    ui::MostrarInformacao(&outra, QStringLiteral("Salvo"), QStringLiteral("ok"));
    EXPECT_EQ(titulosAbertos(), "[Salvo]");
}

// In the light scheme the box opens over white cards and its own surface is nearly white: the
// frame is what sets it apart, in both schemes, from the card behind and from its own surface.
TEST_F(Dialogos, TheFrameStandsOutFromTheCardBehindAndTheSurfaceWithin) {
    for (const QString& esquema : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(esquema.toStdString());
        ui::DefinirTema(apoio::Aplicacao(), esquema);
        QMainWindow janela;
        ui::TrocarTela(&janela, ui::CriarCardCustomizado(ui::Rotulo(QStringLiteral("conteúdo"))));
        janela.show();
        const auto* fundoCard = janela.centralWidget()->findChild<ui::Retangulo*>(QStringLiteral("fundoCard"));
        ASSERT_NE(fundoCard, nullptr);

        QMessageBox* caixa = ui::MostrarInformacao(&janela, QStringLiteral("Copiado!"), QStringLiteral("Endereço"));
        const QImage imagem = apoio::Renderizar(caixa);
        const QColor superficie = imagem.pixelColor(imagem.width() - 4, 3);
        for (const QPoint borda : {QPoint(0, imagem.height() / 2), QPoint(imagem.width() / 2, 0),
                                   QPoint(imagem.width() - 1, imagem.height() / 2),
                                   QPoint(imagem.width() / 2, imagem.height() - 1)}) {
            const QColor cor = imagem.pixelColor(borda);
            EXPECT_GE(contraste(cor, fundoCard->preenchimento()), 2.0)
                << borda.x() << "," << borda.y() << " " << cor.name().toStdString() << " on the card "
                << fundoCard->preenchimento().name().toStdString();
            EXPECT_GE(contraste(cor, superficie), 2.0) << cor.name().toStdString() << " within "
                                                        << superficie.name().toStdString();
        }
        apoio::FecharTodosDialogos();
    }
}

// Flat badges in the scheme's colours instead of the platform's stock icons: green "i" for
// information, red "!" for an error, amber "?" for a question.
TEST_F(Dialogos, EachKindWearsABadgeInTheSchemesColour) {
    const struct {
        const char* nome;
        std::function<QMessageBox*(QWidget*)> abrir;
        const char16_t* cor;
    } tipos[] = {
        {ui::kDialogoInformacao,
         [](QWidget* j) { return ui::MostrarInformacao(j, QStringLiteral("Salvo"), QStringLiteral("ok")); }, u"primary"},
        {ui::kDialogoErro, [](QWidget* j) { return ui::MostrarErro(j, QStringLiteral("Falha")); }, u"error"},
        {ui::kDialogoConfirmacao,
         [](QWidget* j) {
             return ui::MostrarConfirmacao(j, QStringLiteral("Confirmar Envio"), QStringLiteral("?"), [](bool) {});
         },
         u"warning"},
    };
    for (const QString& esquema : {QStringLiteral("dark"), QStringLiteral("light")}) {
        ui::DefinirTema(apoio::Aplicacao(), esquema);
        QMainWindow janela;
        janela.show();
        for (const auto& tipo : tipos) {
            SCOPED_TRACE(esquema.toStdString() + " " + tipo.nome);
            QMessageBox* caixa = tipo.abrir(&janela);
            ASSERT_NE(apoio::DialogoAberto(tipo.nome), nullptr);
            const QPixmap selo = caixa->iconPixmap();
            ASSERT_FALSE(selo.isNull());
            EXPECT_EQ(selo.devicePixelRatio(), caixa->devicePixelRatioF());
            const QImage imagem = selo.toImage();
            // Left of the symbol, inside the circle.
            EXPECT_EQ(imagem.pixelColor(imagem.width() / 5, imagem.height() / 2), ui::CorTema(tipo.cor));
            // Outside the circle, the box shows through.
            EXPECT_EQ(imagem.pixelColor(0, 0).alpha(), 0);
            int simbolo = 0;
            for (int y = 0; y < imagem.height(); ++y) {
                for (int x = 0; x < imagem.width(); ++x) simbolo += imagem.pixelColor(x, y) == ui::CorTema(u"background");
            }
            EXPECT_GT(simbolo, 0) << "the symbol is missing";
            apoio::FecharTodosDialogos();
        }
    }
}

}  // namespace
