/*
 * Tests the shared UI component builders with GoogleTest on a live Qt application, covering the
 * balance card, plain cards and their outline, the logo and painted badge, form fields, buttons,
 * selects, dialogs, bound labels, adaptive grids, box packing and wrapping labels. Most tests use
 * the ComponentesTeste fixture, which starts each test in the dark scheme and afterwards closes
 * any dialog still open, restores the scheme and shows balances again. This cleanup is needed
 * because the scheme and the Privacidade singleton are process-wide state that every test shares.
 * Dialogs are found and answered through apoio helpers keyed by the dialog kind constants. Pixel
 * checks render widgets with apoio::Renderizar and compare exact colours or sums of channel
 * differences.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "qt_apoio.h"
#include "ui/components.h"
#include "ui/preferencias.h"
#include "ui/privacidade.h"
#include "ui/telas/aba_inicio.h"
#include "ui/theme.h"

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }

namespace {

// Sixty-six characters long, far over the 16 that EncurtarEndereco keeps whole, so every card
// built from it shows the shortened form; the copy test also checks the clipboard holds all 66.
const QString kEndereco66 = QStringLiteral("02a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9a");

// Every TEST_F below shares this fixture, so each one starts in the dark scheme with balances
// shown, whatever the test before it changed.
class ComponentesTeste : public ::testing::Test {
protected:
    void SetUp() override { ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark")); }
    void TearDown() override {
        // A dialog a failed check left open must not answer the next test.
        apoio::FecharTodosDialogos();
        ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
        // Privacidade is a single instance for the whole process, so a test that hid balances
        // would otherwise start the next test hidden.
        ui::Privacidade::instancia().definirSaldosOcultos(false);
    }

    // Built before SetUp and destroyed after TearDown; the preference tests rely on it starting
    // with no stored hide choice, which preferenciaOcultar reports as "<ausente>".
    apoio::PerfilTemporario perfil;
};

// Strings of up to 16 characters come back unchanged, empty included; longer ones become first 8 +
// "..." + last 8, e.g. the 17-character "0123456789abcdefg" gives "01234567" + "..." + "9abcdefg",
// 19 characters.
TEST(EncurtarEndereco, KeepsUpTo16CharactersAndShortensLongerOnes) {
    const struct {
        QString entrada;
        QString esperado;
    } casos[] = {
        {QString(), QString()},
        {QStringLiteral("0123456789abcdef"), QStringLiteral("0123456789abcdef")},
        {QStringLiteral("0123456789abcdefg"), QStringLiteral("01234567...9abcdefg")},
        {kEndereco66, QStringLiteral("02a1b2c3...6d7e8f9a")},
    };
    for (const auto& caso : casos) {
        // Streaming the input names the failing case, since the loop otherwise reports only the
        // line.
        EXPECT_EQ(ui::EncurtarEndereco(caso.entrada), caso.esperado) << caso.entrada.toStdString();
    }
}

// Owns a window holding one balance card, the two text bindings it shows, and counters for its two
// actions. The action lambdas capture this, so the counters must live as long as the card does.
struct CartaoNaJanela {
    QMainWindow janela;
    ui::VinculoTexto saldo{QStringLiteral("12.5000 VBX")};
    ui::VinculoTexto saldoTovrel{QStringLiteral("1250000000 tovrel")};
    int enviar = 0;
    int receber = 0;

    explicit CartaoNaJanela(const QString& endereco) {
        // The card becomes the window's central widget, which is what cartao() returns for the
        // lookups by object name.
        ui::TrocarTela(&janela, ui::CriarCryptoCard(endereco, &saldo, &saldoTovrel, &janela,
                                                    [this] { ++enviar; }, [this] { ++receber; }));
        // A landscape desktop size; the button test relies on it to find the two action cells side
        // by side.
        janela.resize(1020, 680);
        janela.show();
    }
    QWidget* cartao() const { return janela.centralWidget(); }
};

TEST_F(ComponentesTeste, BalanceCardShowsTheShortAddressAndCopiesTheWholeOne) {
    CartaoNaJanela c(kEndereco66);
    const auto* curto = apoio::Achar<QLabel>(c.cartao(), QStringLiteral("rotuloEnderecoCurto"));
    ASSERT_NE(curto, nullptr);
    EXPECT_EQ(curto->text(), QStringLiteral("02a1b2c3...6d7e8f9a"));

    // Seeding the clipboard with other text makes a copy that did nothing fail, instead of passing
    // on text a previous test left.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    auto* copiar = apoio::Achar<QPushButton>(c.cartao(), QStringLiteral("botaoCopiarEndereco"));
    ASSERT_NE(copiar, nullptr);
    EXPECT_EQ(copiar->text(), QStringLiteral("📋 Copiar"));
    copiar->click();

    EXPECT_EQ(QGuiApplication::clipboard()->text(), kEndereco66);
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 66);
    // The confirmation must be modal to the card's window and parented to it, not a free top-level
    // box.
    QMessageBox* dialogo = apoio::DialogoAberto(ui::kDialogoInformacao);
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Copiado"));
    EXPECT_EQ(dialogo->text(), QStringLiteral("Chave pública copiada para a área de transferência!"));
    EXPECT_EQ(dialogo->parentWidget(), &c.janela);
    EXPECT_EQ(dialogo->windowModality(), Qt::WindowModal);
    // Answering with Ok closes the box, so none of that kind is found open afterwards.
    EXPECT_TRUE(apoio::ResponderDialogo(ui::kDialogoInformacao, QMessageBox::Ok));
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
}

TEST_F(ComponentesTeste, BalanceCardButtonsRunTheirActions) {
    CartaoNaJanela c(kEndereco66);
    auto* enviar = apoio::Achar<QPushButton>(c.cartao(), QStringLiteral("botaoEnviarVobrix"));
    auto* receber = apoio::Achar<QPushButton>(c.cartao(), QStringLiteral("botaoReceberFundos"));
    ASSERT_NE(enviar, nullptr);
    ASSERT_NE(receber, nullptr);
    EXPECT_EQ(enviar->text(), QString::fromUtf8("\u2197\uFE0F  Enviar Vobrix"));
    EXPECT_EQ(receber->text(), QString::fromUtf8("\u2199\uFE0F  Receber Fundos"));
    // The two buttons differ by the string property "importancia", high for send and default for
    // receive.
    EXPECT_EQ(enviar->property("importancia").toString(), QStringLiteral("alta"));
    EXPECT_EQ(receber->property("importancia").toString(), QStringLiteral("padrao"));
    // Each click bumps only its own counter, so the callbacks are not crossed.
    enviar->click();
    EXPECT_EQ(c.enviar, 1);
    EXPECT_EQ(c.receber, 0);
    receber->click();
    EXPECT_EQ(c.receber, 1);
    // Landscape window: the two cells side by side, equally wide.
    EXPECT_EQ(enviar->y(), receber->y());
    EXPECT_LT(enviar->x(), receber->x());
    EXPECT_EQ(enviar->width(), receber->width());
}

// The fill is chosen by the scheme name when the card is built and kept afterwards.
TEST_F(ComponentesTeste, BalanceCardFillFollowsTheSchemeNameAtBuildTime) {
    // Any name other than "light" gets the dark fill here, as "azul" shows; each card is built
    // fresh after the scheme is set.
    const struct {
        QString tema;
        QColor fundo;
    } casos[] = {
        {QStringLiteral("light"), QColor(0xEE, 0xF2, 0xF6)},
        {QStringLiteral("dark"), QColor(0x0C, 0x10, 0x24)},
        {QStringLiteral("azul"), QColor(0x0C, 0x10, 0x24)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tema.toStdString());
        ui::DefinirTema(apoio::Aplicacao(), caso.tema);
        CartaoNaJanela c(kEndereco66);
        QWidget* cartao = c.cartao();
        // Inside the outline, in the padding left of the content.
        const QPoint dentro(5, cartao->height() / 2);
        EXPECT_EQ(apoio::Renderizar(cartao).pixelColor(dentro), caso.fundo);

        // Switching the scheme after building must leave the fill as it was when the card was
        // built.
        ui::AlternarTema(apoio::Aplicacao());
        EXPECT_EQ(apoio::Renderizar(cartao).pixelColor(dentro), caso.fundo);
    }
}

// What a screen reader is told the widget is called.
QString nomeFalado(QWidget* w) {
    QAccessibleInterface* acesso = QAccessible::queryAccessibleInterface(w);
    return acesso != nullptr ? acesso->text(QAccessible::Name) : QStringLiteral("<sem interface>");
}

// Reads the INI file directly rather than asking Privacidade, so the test checks what is really
// stored; the "<ausente>" default tells never stored apart from false.
QString preferenciaOcultar() {
    return QSettings(ui::ArquivoPreferencias(), QSettings::IniFormat)
        .value(QString::fromLatin1(ui::kPreferenciaOcultarSaldos), QStringLiteral("<ausente>"))
        .toString();
}

// The card built while amounts are hidden paints the hidden mark for both balances and a screen
// reader hears "Saldo oculto", while the balances go on changing underneath. The eye then shows
// the amounts of that moment, to the eye and to the ear. In both schemes: the card is built
// anew when the scheme changes.
TEST_F(ComponentesTeste, BalanceCardHidesBothAmountsUntilTheEyeShowsThemAgain) {
    // Hidden is set before each card is built, so the card must start hidden rather than react to
    // a change.
    for (const QString& tema : {QStringLiteral("dark"), QStringLiteral("light")}) {
        SCOPED_TRACE(tema.toStdString());
        ui::DefinirTema(apoio::Aplicacao(), tema);
        ui::Privacidade::instancia().definirSaldosOcultos(true);
        CartaoNaJanela c(kEndereco66);
        auto* valor = apoio::Achar<ui::TextoPintado>(c.cartao(), QStringLiteral("textoSaldo"));
        auto* tovrel = apoio::Achar<ui::TextoPintado>(c.cartao(), QStringLiteral("textoSaldoTovrel"));
        auto* olho = apoio::Achar<ui::BotaoOlho>(c.cartao(), QStringLiteral("botaoOcultarSaldos"));
        ASSERT_NE(valor, nullptr);
        ASSERT_NE(tovrel, nullptr);
        ASSERT_NE(olho, nullptr);

        // The balances change while hidden; the mask must stay, and after the eye is pressed these
        // new values, not the initial ones, must appear.
        c.saldo.definir(QStringLiteral("99.0000 VBX"));
        c.saldoTovrel.definir(QStringLiteral("9900000000 tovrel"));
        for (ui::TextoPintado* texto : {valor, tovrel}) {
            EXPECT_EQ(texto->texto(), QStringLiteral("••••")) << texto->objectName().toStdString();
            EXPECT_EQ(nomeFalado(texto), QStringLiteral("Saldo oculto")) << texto->objectName().toStdString();
        }
        // Struck through means hidden; the tooltip and spoken name describe what pressing will do,
        // so they flip with the state.
        EXPECT_TRUE(olho->riscado());
        EXPECT_EQ(nomeFalado(olho), QStringLiteral("Mostrar saldos"));
        EXPECT_EQ(olho->toolTip(), QStringLiteral("Mostrar saldos"));

        olho->click();
        EXPECT_FALSE(ui::Privacidade::instancia().saldosOcultos());
        EXPECT_EQ(valor->texto(), QStringLiteral("99.0000 VBX"));
        EXPECT_EQ(nomeFalado(valor), QStringLiteral("99.0000 VBX"));
        EXPECT_EQ(tovrel->texto(), QStringLiteral("9900000000 tovrel"));
        EXPECT_EQ(nomeFalado(tovrel), QStringLiteral("9900000000 tovrel"));
        EXPECT_FALSE(olho->riscado());
        EXPECT_EQ(nomeFalado(olho), QStringLiteral("Ocultar saldos"));
        EXPECT_EQ(olho->toolTip(), QStringLiteral("Ocultar saldos"));
    }
}

// The choice is the whole program's: the eye of one card switches every card open, in place
// (the same widgets, nothing built again), and stores the choice each time.
TEST_F(ComponentesTeste, EyeSwitchesEveryOpenCardInPlaceAndStoresTheChoice) {
    // Two cards on one shared privacy state: pressing A's eye must change B.
    CartaoNaJanela a(kEndereco66);
    CartaoNaJanela b(kEndereco66);
    // QPointer turns null if the card is deleted, and comparing data() with the current central
    // widget shows B was not rebuilt.
    const QPointer<QWidget> cartaoB = b.cartao();
    const QPointer<ui::TextoPintado> saldoB = apoio::Achar<ui::TextoPintado>(b.cartao(), QStringLiteral("textoSaldo"));
    auto* olhoA = apoio::Achar<ui::BotaoOlho>(a.cartao(), QStringLiteral("botaoOcultarSaldos"));
    auto* olhoB = apoio::Achar<ui::BotaoOlho>(b.cartao(), QStringLiteral("botaoOcultarSaldos"));
    ASSERT_NE(saldoB, nullptr);
    ASSERT_NE(olhoA, nullptr);
    ASSERT_NE(olhoB, nullptr);
    ASSERT_EQ(saldoB->texto(), QStringLiteral("12.5000 VBX"));
    // No choice stored yet: the fixture's profile starts empty.
    EXPECT_EQ(preferenciaOcultar(), QStringLiteral("<ausente>"));

    olhoA->click();
    EXPECT_EQ(b.cartao(), cartaoB.data());
    EXPECT_EQ(apoio::Achar<ui::TextoPintado>(b.cartao(), QStringLiteral("textoSaldo")), saldoB.data());
    EXPECT_EQ(saldoB->texto(), QStringLiteral("••••"));
    EXPECT_EQ(nomeFalado(olhoB), QStringLiteral("Mostrar saldos"));
    // Each press writes the new value, true here and false after B's eye below.
    EXPECT_EQ(preferenciaOcultar(), QStringLiteral("true"));

    olhoB->click();
    EXPECT_EQ(saldoB->texto(), QStringLiteral("12.5000 VBX"));
    EXPECT_EQ(apoio::Achar<ui::TextoPintado>(a.cartao(), QStringLiteral("textoSaldo"))->texto(),
              QStringLiteral("12.5000 VBX"));
    EXPECT_EQ(nomeFalado(olhoA), QStringLiteral("Ocultar saldos"));
    EXPECT_EQ(preferenciaOcultar(), QStringLiteral("false"));
}

// What the eye stores is what the next start reads: in the profile it wrote to, amounts start
// hidden; in a profile without the choice, shown.
TEST_F(ComponentesTeste, ChoiceStoredByTheEyeIsReadAtTheNextStart) {
    {
        // Pressing the eye in the fixture's profile stores true there before the card goes away.
        CartaoNaJanela c(kEndereco66);
        apoio::Achar<ui::BotaoOlho>(c.cartao(), QStringLiteral("botaoOcultarSaldos"))->click();
    }
    {
        // A second, nested profile without the choice: reloading from it must give shown amounts.
        apoio::PerfilTemporario outro;
        ui::Privacidade::instancia().carregar();
        EXPECT_FALSE(ui::Privacidade::instancia().saldosOcultos());
        CartaoNaJanela c(kEndereco66);
        EXPECT_EQ(apoio::Achar<ui::TextoPintado>(c.cartao(), QStringLiteral("textoSaldo"))->texto(),
                  QStringLiteral("12.5000 VBX"));
    }
    // Once outro is destroyed, carregar reads the fixture's profile again, which holds the true
    // stored by the first block.
    ui::Privacidade::instancia().carregar();
    EXPECT_TRUE(ui::Privacidade::instancia().saldosOcultos());
    CartaoNaJanela c(kEndereco66);
    EXPECT_EQ(apoio::Achar<ui::TextoPintado>(c.cartao(), QStringLiteral("textoSaldo"))->texto(), QStringLiteral("••••"));
}

// Keyboard users reach the eye with Tab (it comes just before the copy button) and press it
// with Space or Enter, like any other button.
TEST_F(ComponentesTeste, EyeIsOnTheTabChainAndPressedBySpaceOrEnter) {
    CartaoNaJanela c(kEndereco66);
    // Keyboard focus only moves in the active window, so the test waits for activation before
    // pressing Tab.
    c.janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c.janela));
    auto* olho = apoio::Achar<ui::BotaoOlho>(c.cartao(), QStringLiteral("botaoOcultarSaldos"));
    auto* copiar = apoio::Achar<QPushButton>(c.cartao(), QStringLiteral("botaoCopiarEndereco"));
    ASSERT_NE(olho, nullptr);
    ASSERT_NE(copiar, nullptr);
    copiar->setFocus();
    // Shift+Backtab from the copy button lands on the eye and Tab returns, so the eye is right
    // before the copy button in the chain.
    QTest::keyClick(copiar, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), olho);
    QTest::keyClick(olho, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), copiar);
    olho->setFocus();

    const struct {
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
    } teclas[] = {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    // Starts false because the fixture shows balances; each key in the list toggles once, so the
    // expected state alternates.
    bool ocultos = false;
    for (const auto& t : teclas) {
        SCOPED_TRACE(t.tecla);
        QTest::keyClick(olho, t.tecla, t.modificadores);
        ocultos = !ocultos;
        // Polled, because a key press can lead to the click only later, as the button test below
        // shows.
        EXPECT_TRUE(apoio::EsperarAte([&] { return ui::Privacidade::instancia().saldosOcultos() == ocultos; }));
        EXPECT_EQ(olho->riscado(), ocultos);
    }
    QAccessibleInterface* acesso = QAccessible::queryAccessibleInterface(olho);
    ASSERT_NE(acesso, nullptr);
    EXPECT_EQ(acesso->role(), QAccessible::Button);
}

// The eye is drawn in the scheme's own text colour, so it reads on the dark card and on the
// light one; struck through it looks different from open; the keyboard's focus shows as an
// outline in the primary colour.
TEST_F(ComponentesTeste, EyeIsDrawnInTheSchemesTextColourAndShowsFocus) {
    // Sum of absolute channel differences up to 12 counts as the same colour, e.g. (10,10,10)
    // against (14,14,14) gives 12 and matches, absorbing antialiasing.
    const auto perto = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    for (const QString& tema : {QStringLiteral("dark"), QStringLiteral("light")}) {
        SCOPED_TRACE(tema.toStdString());
        ui::DefinirTema(apoio::Aplicacao(), tema);
        const QColor texto = ui::CorTema(u"foreground");
        const QColor primaria = ui::CorTema(u"primary");
        QMainWindow janela;
        auto* olho = new ui::BotaoOlho;
        olho->setObjectName(QStringLiteral("botaoOlho"));
        // A second focusable button holds focus first, so the eye is rendered unfocused before the
        // focus check.
        auto* outro = ui::Botao(QStringLiteral("Outro"), QStringLiteral("botaoOutro"), {});
        ui::TrocarTela(&janela, ui::Horizontal({olho, outro}));
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        outro->setFocus();

        // Indexed by the bool: imagens[false] is the open eye, imagens[true] the struck one.
        QImage imagens[2];
        for (const bool riscado : {false, true}) {
            olho->definirRiscado(riscado);
            imagens[riscado] = apoio::Renderizar(olho);
            int tracos = 0;
            for (int y = 0; y < imagens[riscado].height(); ++y) {
                for (int x = 0; x < imagens[riscado].width(); ++x) tracos += perto(imagens[riscado].pixelColor(x, y), texto);
            }
            // At least 20 pixels in the text colour means the eye was drawn in that colour, not
            // merely present.
            EXPECT_GE(tracos, 20) << "struck " << riscado;
            EXPECT_FALSE(perto(imagens[riscado].pixelColor(0, 0), texto)) << "the corner is background";
        }
        EXPECT_NE(imagens[0], imagens[1]);

        // Left edge, half way down, is where the focus outline must show; it must be absent before
        // focus and in the primary colour after.
        const QPoint borda(0, olho->height() / 2);
        EXPECT_FALSE(perto(apoio::Renderizar(olho).pixelColor(borda), primaria));
        olho->setFocus();
        EXPECT_TRUE(perto(apoio::Renderizar(olho).pixelColor(borda), primaria))
            << apoio::Renderizar(olho).pixelColor(borda).name().toStdString();
    }
}

TEST_F(ComponentesTeste, PlainCardTakesTheInputBackgroundInForceWhenBuilt) {
    // With no colour given, the card takes the input background of the scheme in force when built:
    // (12,16,32) in dark, white in light.
    for (const auto& [tema, esperado] : {std::pair{QStringLiteral("dark"), QColor(12, 16, 32)},
                                         std::pair{QStringLiteral("light"), QColor(255, 255, 255)}}) {
        ui::DefinirTema(apoio::Aplicacao(), tema);
        QWidget* card = ui::CriarCardCustomizado(ui::Rotulo(QStringLiteral("conteúdo")));
        card->resize(200, 80);
        EXPECT_EQ(apoio::Renderizar(card).pixelColor(5, 40), esperado) << tema.toStdString();
        // An explicit colour overrides the scheme's input background.
        const QImage outra = apoio::Renderizar(ui::CriarCardCustomizado(ui::Rotulo(QStringLiteral("x")),
                                                                         QColor(0x12, 0x34, 0x56)));
        EXPECT_EQ(outra.pixelColor(5, outra.height() / 2), QColor(0x12, 0x34, 0x56));
        delete card;
    }
}

// Fill, then outline, then content, bottom to top: the outline shows around the fill.
TEST_F(ComponentesTeste, CardOutlineIsDrawnOverItsFill) {
    // Light and dark schemes, each with an explicit fill and light also with white, so the outline
    // is checked over different fills.
    for (const auto& [tema, preenchimento] : {std::pair{QStringLiteral("light"), QColor(255, 255, 255)},
                                              std::pair{QStringLiteral("light"), QColor(0x12, 0x34, 0x56)},
                                              std::pair{QStringLiteral("dark"), QColor(0x12, 0x34, 0x56)}}) {
        SCOPED_TRACE(tema.toStdString());
        ui::DefinirTema(apoio::Aplicacao(), tema);
        std::unique_ptr<QWidget> card(ui::CriarCardCustomizado(ui::Rotulo(QStringLiteral("conteúdo")), preenchimento));
        card->resize(200, 80);
        const QImage imagem = apoio::Renderizar(card.get());
        // The 1-pixel stroke over the fill, blended as the painter blends it.
        QColor contorno = ui::CorTema(u"separator");
        // Expected stroke colour after alpha blending per channel, stroke·a + fill·(1−a); e.g.
        // alpha 0.5, stroke red 1.0 over fill red 0.0 gives 0.5.
        const double a = contorno.alphaF();
        contorno = QColor::fromRgbF(static_cast<float>(contorno.redF() * a + preenchimento.redF() * (1 - a)),
                                    static_cast<float>(contorno.greenF() * a + preenchimento.greenF() * (1 - a)),
                                    static_cast<float>(contorno.blueF() * a + preenchimento.blueF() * (1 - a)));
        // The middle of each edge of the 200×80 card: left x = 0, right x = 199, top y = 0, bottom
        // y = 79; a total difference of up to 6 allows for rounding.
        for (const QPoint borda : {QPoint(0, 40), QPoint(199, 40), QPoint(100, 0), QPoint(100, 79)}) {
            const QColor visto = imagem.pixelColor(borda);
            EXPECT_LE(std::abs(visto.red() - contorno.red()) + std::abs(visto.green() - contorno.green()) +
                          std::abs(visto.blue() - contorno.blue()),
                      6)
                << borda.x() << "," << borda.y() << ": " << visto.name().toStdString() << " instead of "
                << contorno.name().toStdString();
        }
        // One step inside the outline, the fill shows exactly.
        EXPECT_EQ(imagem.pixelColor(5, 40), preenchimento);
    }
}

TEST_F(ComponentesTeste, LogoIsAGreenSquareOfTheAskedSizeWithADarkInitial) {
    for (const double lado : {28.0, 56.0}) {
        std::unique_ptr<QWidget> logo(ui::CriarLogoVobrix(lado));
        const QImage imagem = apoio::Renderizar(logo.get());
        EXPECT_EQ(logo->size(), QSize(static_cast<int>(lado), static_cast<int>(lado)));
        // Top edge middle, one pixel down, is inside the rounded square and must be the green
        // exactly.
        EXPECT_EQ(imagem.pixelColor(static_cast<int>(lado / 2), 1), QColor(0x10, 0xB9, 0x81));
        // Rounded: the very corner shows what is behind.
        EXPECT_NE(imagem.pixelColor(0, 0), QColor(0x10, 0xB9, 0x81));
        int escuros = 0;
        for (int y = 0; y < imagem.height(); ++y) {
            // Counts pixels exactly equal to the letter's colour; any at all proves the initial
            // was painted.
            for (int x = 0; x < imagem.width(); ++x) escuros += imagem.pixelColor(x, y) == QColor(0x06, 0x08, 0x10);
        }
        EXPECT_GT(escuros, 0) << "the letter is missing at size " << lado;
    }
}

// Painted for the screen's density, not scaled up from a low-density picture: as many device
// pixels as the density asks for, the fill exact inside, the symbol on it, clear outside.
TEST(PintarSelo, PaintsAtTheDensityItIsAskedFor) {
    const QColor fundo(5, 150, 105);
    const QColor simbolo(248, 250, 252);
    // Backing sizes are ceil(32·scale): 32, 48, 64 and 96 device pixels for these four scales.
    for (const qreal escala : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(escala);
        const QPixmap selo = ui::PintarSelo(fundo, simbolo, QStringLiteral("i"), 32, escala);
        EXPECT_EQ(selo.devicePixelRatio(), escala);
        EXPECT_EQ(selo.deviceIndependentSize(), QSizeF(32, 32));
        const QImage imagem = selo.toImage();
        EXPECT_EQ(imagem.size(), QSize(static_cast<int>(std::ceil(32 * escala)), static_cast<int>(std::ceil(32 * escala))));
        // One fifth across, half way down, lies left of the symbol on plain fill, e.g. at scale 2
        // the pixel (12, 32).
        EXPECT_EQ(imagem.pixelColor(imagem.width() / 5, imagem.height() / 2), fundo);
        EXPECT_EQ(imagem.pixelColor(0, 0).alpha(), 0);
        // The stem of the "i" runs down the middle.
        EXPECT_EQ(imagem.pixelColor(imagem.width() / 2, imagem.height() * 3 / 5), simbolo);
    }
}

// Every field of a screen can be reached with Tab and says what it is.
TEST_F(ComponentesTeste, FieldsAreNamedAndReachableByKeyboard) {
    QMainWindow janela;
    QLineEdit* nome = ui::Entrada(QStringLiteral("entradaNome"), QStringLiteral("Ex: Minha carteira"));
    QLineEdit* senha = ui::EntradaSenha(QStringLiteral("entradaSenha"), QStringLiteral("Senha"));
    QPlainTextEdit* palavras = ui::EntradaMultilinha(QStringLiteral("entradaPalavras"), QStringLiteral("12 palavras"));
    QComboBox* contato = ui::Selecao(QStringLiteral("selecaoContato"), {QStringLiteral("Ana"), QStringLiteral("Bia")});
    QPushButton* salvar = ui::Botao(QStringLiteral("💾  Salvar"), QStringLiteral("botaoSalvar"), {}, ui::Importancia::Alta);
    // RotuloDe makes the label the field's buddy, and the field's accessible name is the label
    // text without its trailing colon.
    QLabel* rotuloNome = ui::RotuloDe(QStringLiteral("Nome da carteira:"), nome);
    ui::TrocarTela(&janela, ui::Vertical({rotuloNome, nome, senha, palavras, contato, salvar}));
    janela.resize(500, 500);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    EXPECT_EQ(rotuloNome->buddy(), nome);
    const struct {
        QWidget* campo;
        QString nomeAcessivel;
    } esperados[] = {
        {nome, QStringLiteral("Nome da carteira")},
        {senha, QStringLiteral("Senha")},
        {palavras, QStringLiteral("12 palavras")},
        {contato, QStringLiteral("(Select one)")},
        {salvar, QStringLiteral("💾  Salvar")},
    };
    // Tab order follows layout order: starting from nome, one Tab moves to each next field, and
    // the fifth wraps back to nome.
    nome->setFocus();
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.campo->objectName().toStdString());
        EXPECT_FALSE(e.campo->objectName().isEmpty());
        EXPECT_EQ(e.campo->accessibleName(), e.nomeAcessivel);
        EXPECT_EQ(QApplication::focusWidget(), e.campo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), nome) << "Tab goes round to the first field again";

    // A multi-line entry lets Tab move on instead of typing it.
    EXPECT_EQ(palavras->toPlainText(), QString());
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
}

// A focused button is pressed by Space, Return and the keypad's Enter alike, once per key
// press however long it is held; a modified Enter is left to whoever listens for it.
TEST_F(ComponentesTeste, FocusedButtonIsPressedByEnterAsBySpace) {
    int cliques = 0;
    std::unique_ptr<QPushButton> botao(
        ui::Botao(QStringLiteral("Enviar"), QStringLiteral("botaoEnviar"), [&] { ++cliques; }));
    botao->show();
    const struct {
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        bool repetida;
        int cliques;
    } casos[] = {
        {Qt::Key_Space, Qt::NoModifier, false, 1},
        {Qt::Key_Return, Qt::NoModifier, false, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {Qt::Key_Return, Qt::NoModifier, true, 0},
        {Qt::Key_Return, Qt::ControlModifier, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(::testing::Message() << "key " << c.tecla << " repeated " << c.repetida);
        cliques = 0;
        // Space is pressed and released, while the other keys get only a KeyPress, so Return and
        // Enter must click on the press alone.
        if (c.tecla == Qt::Key_Space) {
            QTest::keyClick(botao.get(), c.tecla, c.modificadores);
        } else {
            QKeyEvent evento(QEvent::KeyPress, c.tecla, c.modificadores, QString(), c.repetida);
            QApplication::sendEvent(botao.get(), &evento);
        }
        if (c.cliques == 0) {
            // A press shows at once, the click follows it: nothing down means nothing comes.
            EXPECT_FALSE(botao->isDown());
            EXPECT_EQ(cliques, 0);
        } else {
            // A click takes place after the press, so it is polled until one click is counted and
            // the button is up again.
            EXPECT_TRUE(apoio::EsperarAte([&] { return cliques == c.cliques && !botao->isDown(); }))
                << cliques;
        }
    }
}

TEST_F(ComponentesTeste, SelectStartsOnItsPlaceholderAndReportsTheChoice) {
    std::vector<QString> escolhas;
    std::unique_ptr<QComboBox> selecao(ui::Selecao(QStringLiteral("selecaoRede"),
                                                   {QStringLiteral("Mainnet"), QStringLiteral("Devnet")},
                                                   [&](const QString& t) { escolhas.push_back(t); }));
    // Index −1 means no item chosen, so the placeholder shows.
    EXPECT_EQ(selecao->currentIndex(), -1);
    EXPECT_EQ(selecao->placeholderText(), QStringLiteral("(Select one)"));
    // The callback gets the text of each new choice in order, one call per change.
    selecao->setCurrentIndex(1);
    selecao->setCurrentIndex(0);
    EXPECT_EQ(escolhas, (std::vector<QString>{QStringLiteral("Devnet"), QStringLiteral("Mainnet")}));
}

TEST_F(ComponentesTeste, ConfirmationAnswersOnceWithTheButtonChosen) {
    // Only Yes answers true; No, Escape, Return and closing the box all answer false.
    const struct {
        const char* caso;
        std::function<void(QMessageBox*)> responder;
        bool esperado;
    } casos[] = {
        {"Sim", [](QMessageBox* c) { c->button(QMessageBox::Yes)->click(); }, true},
        {"Não", [](QMessageBox* c) { c->button(QMessageBox::No)->click(); }, false},
        {"Escape", [](QMessageBox* c) { QTest::keyClick(c, Qt::Key_Escape); }, false},
        {"Enter", [](QMessageBox* c) { QTest::keyClick(c, Qt::Key_Return); }, false},
        {"fechar", [](QMessageBox* c) { c->close(); }, false},
    };
    QMainWindow janela;
    janela.show();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Collecting every answer proves the callback runs exactly once per box.
        std::vector<bool> respostas;
        ui::MostrarConfirmacao(&janela, QStringLiteral("Confirmar envio"), QStringLiteral("Enviar 1 VBX?"),
                               [&](bool sim) { respostas.push_back(sim); });
        QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoConfirmacao);
        ASSERT_NE(caixa, nullptr);
        // The & mnemonic markers are removed before comparing the visible labels.
        EXPECT_EQ(caixa->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"));
        EXPECT_EQ(caixa->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Não"));
        // Watches the box so the test can see it delete itself after answering.
        QPointer<QMessageBox> guarda(caixa);
        caso.responder(caixa);
        EXPECT_TRUE(apoio::EsperarAte([&] { return guarda.isNull(); })) << "the box deletes itself";
        EXPECT_EQ(respostas, std::vector<bool>{caso.esperado});
    }
}

TEST_F(ComponentesTeste, ConfirmationNeverAnswersWhenItsWindowIsGone) {
    int respostas = 0;
    // On the heap so it can be deleted while its confirmation is still open.
    auto* janela = new QMainWindow;
    janela->show();
    ui::MostrarConfirmacao(janela, QStringLiteral("Sair"), QStringLiteral("Sair?"), [&](bool) { ++respostas; });
    ASSERT_NE(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
    delete janela;
    // Lets pending deletions and events run before checking that the box is gone and nothing
    // answered.
    QCoreApplication::processEvents();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
    EXPECT_EQ(respostas, 0);
}

TEST_F(ComponentesTeste, ErrorDialogShowsTheMessageAsPlainText) {
    QMainWindow janela;
    janela.show();
    // Looks like HTML but must appear literally: the box keeps the raw string and uses plain text
    // format, so no markup is interpreted.
    const QString resposta = QStringLiteral("<b>saldo insuficiente</b>");
    ui::MostrarErro(&janela, vobrix::Erro(resposta.toStdString()));
    QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoErro);
    ASSERT_NE(caixa, nullptr);
    EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Erro"));
    EXPECT_EQ(caixa->text(), resposta);
    EXPECT_EQ(caixa->textFormat(), Qt::PlainText);
    EXPECT_EQ(caixa->button(QMessageBox::Ok)->text().remove(u'&'), QStringLiteral("OK"));
    EXPECT_TRUE(apoio::ResponderDialogo(ui::kDialogoErro, QMessageBox::Ok));
}

TEST_F(ComponentesTeste, BoundLabelFollowsItsBindingWhileBothLive) {
    ui::VinculoTexto vinculo(QStringLiteral("Sincronizando..."));
    QSignalSpy mudancas(&vinculo, &ui::VinculoTexto::mudou);
    std::unique_ptr<QLabel> rotulo(ui::RotuloVinculado(&vinculo));
    EXPECT_EQ(rotulo->text(), QStringLiteral("Sincronizando..."));
    vinculo.definir(QStringLiteral("Bloco 42"));
    EXPECT_EQ(rotulo->text(), QStringLiteral("Bloco 42"));
    // Setting the same value again emits nothing, so the count stays at 1.
    vinculo.definir(QStringLiteral("Bloco 42"));
    EXPECT_EQ(mudancas.count(), 1);
    rotulo.reset();
    vinculo.definir(QStringLiteral("Bloco 43"));  // must not reach the deleted label
    // The binding still emits after the label is gone, counting 2.
    EXPECT_EQ(mudancas.count(), 2);
}

// Only a phone in portrait stacks the cells; a tall desktop window and a landscape phone keep them
// side by side.
TEST_F(ComponentesTeste, AdaptiveGridTurnsColumnsIntoRowsOnlyOnAPhoneInPortrait) {
    const struct {
        bool movel;
        QSize tamanho;
        bool ladoALado;
    } casos[] = {
        {false, QSize(1020, 680), true},
        {false, QSize(390, 800), true},  // a tall desktop window is still a desktop
        {true, QSize(390, 800), false},
        {true, QSize(800, 390), true},
    };
    for (const auto& c : casos) {
        // A process-wide switch, turned off again before the check so a failing case cannot leave
        // later tests in phone mode.
        ui::DefinirDispositivoMovel(c.movel);
        QMainWindow janela;
        QPushButton* a = ui::Botao(QStringLiteral("A"), QStringLiteral("botaoA"), {});
        QPushButton* b = ui::Botao(QStringLiteral("B"), QStringLiteral("botaoB"), {});
        ui::TrocarTela(&janela, ui::GradeAdaptativa(2, {a, b}));
        janela.resize(c.tamanho);
        janela.show();
        // Polled because the layout settles only after the window is shown and resized.
        const bool certo = apoio::EsperarAte([&] {
            return c.ladoALado ? (a->y() == b->y() && a->x() < b->x()) : (a->x() == b->x() && a->y() < b->y());
        });
        ui::DefinirDispositivoMovel(false);
        EXPECT_TRUE(certo) << (c.movel ? "phone " : "desktop ") << c.tamanho.width() << "x" << c.tamanho.height()
                           << ": a=" << a->x() << "," << a->y() << " b=" << b->x() << "," << b->y();
    }
}

TEST_F(ComponentesTeste, BoxesPackAtTheStartUnlessToldOtherwise) {
    QMainWindow janela;
    QLabel* rotulo = ui::Rotulo(QStringLiteral("Endereço:"));
    QPushButton* junto = ui::Botao(QStringLiteral("Junto"), QStringLiteral("botaoJunto"), {});
    QPushButton* fim = ui::Botao(QStringLiteral("Fim"), QStringLiteral("botaoFim"), {});
    QLineEdit* cresce = ui::Entrada(QStringLiteral("entradaCresce"));
    // Row 1 packs at the start, row 2 has Espacador push fim to the right edge, and in row 3 the
    // entry followed by nullptr takes the whole width.
    QWidget* linha1 = ui::Horizontal({rotulo, junto});
    QWidget* linha2 = ui::Horizontal({ui::Rotulo(QStringLiteral("x")), ui::Espacador, fim});
    QWidget* linha3 = ui::Horizontal({cresce, nullptr});
    ui::TrocarTela(&janela, ui::Vertical({linha1, linha2, linha3}));
    janela.resize(600, 300);
    janela.show();
    // Lets the layouts run so the geometries below are final.
    QCoreApplication::processEvents();
    const int largura = janela.centralWidget()->width();
    EXPECT_LT(junto->geometry().right(), largura / 2);
    // The gap between label and button is the theme padding, e.g. a label ending at x = 79 with
    // padding 8 puts the button at x = 88.
    EXPECT_EQ(junto->x(), rotulo->geometry().right() + 1 + ui::TamanhoTema(u"padding"));
    EXPECT_EQ(fim->geometry().right(), largura - 1);
    EXPECT_EQ(cresce->width(), largura);
    // The column packs at the top too.
    EXPECT_LT(linha3->geometry().bottom(), janela.centralWidget()->height() / 2);
}

// Wrapping labels remember their heights: every change that moves the text must be seen. After
// each change the label answers what a new label built in that state answers.
TEST_F(ComponentesTeste, WrappingLabelsMeasureAgainAfterEveryChange) {
    const QString curto = QStringLiteral("⚠️ Anote as palavras.");
    const QString longo = QStringLiteral("⚠️ ATENÇÃO: As 12 palavras abaixo representam a posse total dos seus fundos. "
                                         "Anote-as em ordem em um local offline seguro.");
    struct Mudanca {
        const char* nome;
        std::function<void(QLabel*)> aplicar;
    };
    // Each change alters the height for a given width without changing the label's text in most
    // cases, so a stale cached height would show.
    const Mudanca mudancas[] = {
        {"text", [&](QLabel* r) { r->setText(longo); }},
        {"font", [](QLabel* r) { QFont f = r->font(); f.setPixelSize(f.pixelSize() * 2); r->setFont(f); }},
        {"contents margins", [](QLabel* r) { r->setContentsMargins(40, 7, 40, 9); }},
        {"margin", [](QLabel* r) { r->setMargin(25); }},
        {"indent", [](QLabel* r) { r->setIndent(60); }},
        {"word wrap off", [](QLabel* r) { r->setWordWrap(false); }},
        {"minimum width", [](QLabel* r) { r->setMinimumWidth(350); }},
        {"frame", [](QLabel* r) { r->setFrameStyle(QFrame::Box | QFrame::Plain); r->setLineWidth(6); }},
    };
    // Both wrap modes: at word boundaries and at any point.
    for (const ui::EstiloTexto estilo : {ui::EstiloTexto{.quebra = true}, ui::EstiloTexto{.quebraEmQualquerPonto = true}}) {
        for (const Mudanca& m : mudancas) {
            SCOPED_TRACE(testing::Message() << m.nome << (estilo.quebra ? ", word wrap" : ", wrap anywhere"));
            std::unique_ptr<QLabel> medido(ui::Rotulo(curto, estilo));
            // Asking these heights first fills any cached measurement before the change is
            // applied.
            for (const int largura : {90, 160, 400}) (void)medido->heightForWidth(largura);
            m.aplicar(medido.get());
            // A label built and changed the same way is the reference: measurements after the
            // change must agree at every width.
            std::unique_ptr<QLabel> novo(ui::Rotulo(curto, estilo));
            m.aplicar(novo.get());
            for (const int largura : {90, 160, 400}) {
                EXPECT_EQ(medido->heightForWidth(largura), novo->heightForWidth(largura)) << largura;
            }
        }
    }
    // And one that no change touched keeps answering the same.
    std::unique_ptr<QLabel> r(ui::Rotulo(longo, {.quebra = true}));
    const int antes = r->heightForWidth(120);
    EXPECT_GT(antes, r->heightForWidth(600));
    EXPECT_EQ(r->heightForWidth(120), antes);
}

}  // namespace
