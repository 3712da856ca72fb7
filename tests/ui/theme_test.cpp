/*
 * Checks the Vobrix theme's colour and size lookups against a fixed table, and what DefinirTema
 * and AlternarTema do to the remembered name, the preferences file, the application palette and
 * buttons already on screen. A theme built for one variant answers that variant's colour whatever
 * variant the caller asks for. Names outside its table, misspellings included, go to TemaPadrao
 * with the theme's own variant. The fixture gives each test a temporary profile, so the
 * preferences file is written there, and TearDown sets dark again so the next test starts from the
 * dark palette.
 */
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "qt_apoio.h"
#include "ui/components.h"
#include "ui/preferencias.h"
#include "ui/theme.h"

namespace {

using ui::Variante;

// Comparisons go through rgba(), so the alpha has to match as well: menuBackground is checked at
// 248, not 255.
struct LinhaCor {
    const char16_t* nome;
    QColor escura;
    QColor clara;
};

// The scheme as the product's designers fixed it (R, G, B, A).
const LinhaCor kTabelaCores[] = {
    {u"background", {6, 8, 16, 255}, {248, 250, 252, 255}},
    {u"button", {18, 24, 46, 255}, {241, 245, 249, 255}},
    {u"disabled", {75, 85, 99, 255}, {148, 163, 184, 255}},
    {u"error", {239, 68, 68, 255}, {220, 38, 38, 255}},
    {u"foreground", {243, 244, 246, 255}, {15, 23, 42, 255}},
    {u"hover", {26, 35, 63, 255}, {226, 232, 240, 255}},
    {u"inputBackground", {12, 16, 32, 255}, {255, 255, 255, 255}},
    {u"menuBackground", {12, 16, 32, 248}, {255, 255, 255, 248}},
    {u"overlayBackground", {10, 14, 28, 250}, {255, 255, 255, 245}},
    {u"pressed", {5, 150, 105, 255}, {4, 120, 87, 255}},
    {u"primary", {16, 185, 129, 255}, {5, 150, 105, 255}},
    {u"separator", {255, 255, 255, 20}, {226, 232, 240, 255}},
    {u"shadow", {0, 0, 0, 144}, {0, 0, 0, 20}},
    {u"success", {16, 185, 129, 255}, {5, 150, 105, 255}},
    {u"warning", {245, 158, 11, 255}, {217, 119, 6, 255}},
};

// Turns a UTF-16 name into a std::string for SCOPED_TRACE and failure messages.
std::string nome(const char16_t* n) { return QString::fromUtf16(n).toStdString(); }

TEST(VobrixTheme, AnswersItsColourTableForItsOwnVariantWhateverIsAsked) {
    const auto escuro = ui::NovoVobrixTheme(Variante::Escura);
    const auto claro = ui::NovoVobrixTheme(Variante::Clara);
    for (const auto& linha : kTabelaCores) {
        SCOPED_TRACE(nome(linha.nome));
        // The expected value depends only on the theme, never on `pedida`: the dark theme asked
        // for Clara still gives background (6, 8, 16).
        for (const Variante pedida : {Variante::Escura, Variante::Clara}) {
            EXPECT_EQ(escuro->Cor(linha.nome, pedida).rgba(), linha.escura.rgba());
            EXPECT_EQ(claro->Cor(linha.nome, pedida).rgba(), linha.clara.rgba());
        }
    }
}

TEST(VobrixTheme, ColourNamesCompareExactly) {
    const auto escuro = ui::NovoVobrixTheme(Variante::Escura);
    const ui::TemaPadrao padrao;
    // A change of case or a trailing space must miss the table and give the base theme's dark
    // colour, so the lookup matches names exactly.
    for (const char16_t* quase : {u"Primary", u"primary ", u"inputbackground"}) {
        SCOPED_TRACE(nome(quase));
        EXPECT_EQ(escuro->Cor(quase).rgba(), padrao.Cor(quase, Variante::Escura).rgba());
    }
}

TEST(VobrixTheme, OtherColourNamesGoToTheBaseThemeWithTheOwnVariant) {
    const ui::TemaPadrao padrao;
    for (const Variante propria : {Variante::Escura, Variante::Clara}) {
        const auto tema = ui::NovoVobrixTheme(propria);
        // Asking with the opposite variant makes a theme that passed the caller's variant on to
        // the base fail: the dark theme asked for Clara must still give the base's dark
        // placeholder.
        const Variante outra = propria == Variante::Clara ? Variante::Escura : Variante::Clara;
        for (const char16_t* n : {u"focus", u"placeholder", u"hyperlink", u"selection", u"nadaDisso"}) {
            SCOPED_TRACE(nome(n));
            EXPECT_EQ(tema->Cor(n, outra).rgba(), padrao.Cor(n, propria).rgba());
        }
    }
    // The base does tell the variants apart, so the check above can fail.
    EXPECT_NE(padrao.Cor(u"placeholder", Variante::Escura), padrao.Cor(u"placeholder", Variante::Clara));
}

TEST(VobrixTheme, SizesAreTheSameInBothVariantsAndFallBackToTheBase) {
    const struct {
        const char16_t* nome;
        int valor;
    } tabela[] = {
        {u"text", 13},        {u"headingText", 22}, {u"subHeadingText", 16}, {u"helperText", 11},
        {u"padding", 10},     {u"innerPadding", 8}, {u"inputBorder", 1},     {u"inputRadius", 10},
        {u"buttonRadius", 10}, {u"cardRadius", 10},
    };
    for (const Variante v : {Variante::Escura, Variante::Clara}) {
        const auto tema = ui::NovoVobrixTheme(v);
        for (const auto& linha : tabela) {
            SCOPED_TRACE(nome(linha.nome));
            EXPECT_EQ(tema->Tamanho(linha.nome), linha.valor);
        }
        const ui::TemaPadrao padrao;
        // Sizes outside the table, including a name no theme knows, must equal the base theme's,
        // in both variants.
        for (const char16_t* n : {u"scrollBar", u"iconInline", u"semNome"}) {
            EXPECT_EQ(tema->Tamanho(n), padrao.Tamanho(n)) << nome(n);
        }
    }
}

class DefinirTemaTeste : public ::testing::Test {
protected:
    // Sets dark again after each test, so a test that ends on light cannot change the palette seen
    // by the next one.
    void TearDown() override { ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark")); }

    static QString temaGravado() {
        // Reads the "tema" key straight from the profile's preferences file, to check what was
        // written and not only what is held in memory.
        return QSettings(ui::ArquivoPreferencias(), QSettings::IniFormat).value(QStringLiteral("tema")).toString();
    }

    apoio::PerfilTemporario perfil;
};

TEST_F(DefinirTemaTeste, WithoutAnApplicationOnlyTheNameChanges) {
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
    // The file is removed first, so its absence afterwards shows that the call with no application
    // wrote nothing.
    QFile::remove(ui::ArquivoPreferencias());
    ui::DefinirTema(nullptr, QStringLiteral("light"));
    EXPECT_EQ(ui::temaAtual(), QStringLiteral("light"));
    EXPECT_FALSE(QFile::exists(ui::ArquivoPreferencias()));
    // The palette keeps the dark background set at the start of the test.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(6, 8, 16));
}

TEST_F(DefinirTemaTeste, AppliesRemembersAndWritesTheNameBackUnchanged) {
    const struct {
        QString nome;
        QColor fundo;
    } casos[] = {
        {QStringLiteral("light"), QColor(248, 250, 252)},
        {QStringLiteral("dark"), QColor(6, 8, 16)},
        {QStringLiteral(""), QColor(6, 8, 16)},
        {QStringLiteral("Light"), QColor(6, 8, 16)},
        {QStringLiteral("azul"), QColor(6, 8, 16)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome.toStdString());
        ui::DefinirTema(apoio::Aplicacao(), caso.nome);
        EXPECT_EQ(ui::temaAtual(), caso.nome);
        EXPECT_EQ(temaGravado(), caso.nome);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), caso.fundo);
        EXPECT_EQ(ui::CorTema(u"background"), caso.fundo);
    }
}

TEST_F(DefinirTemaTeste, AlternarFromAnUnrecognisedWordGoesDarkFirstThenLight) {
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("azul"));
    // From "azul" the toggle goes to dark first even though the palette already shows dark; traced
    // here, dark goes to light and light goes back to dark.
    EXPECT_EQ(ui::AlternarTema(apoio::Aplicacao()), QStringLiteral("dark"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(6, 8, 16));
    EXPECT_EQ(temaGravado(), QStringLiteral("dark"));
    EXPECT_EQ(ui::AlternarTema(apoio::Aplicacao()), QStringLiteral("light"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(248, 250, 252));
    EXPECT_EQ(temaGravado(), QStringLiteral("light"));
    EXPECT_EQ(ui::AlternarTema(apoio::Aplicacao()), QStringLiteral("dark"));
}

// A window already open is restyled: the high-importance button takes the new primary green.
TEST_F(DefinirTemaTeste, SwitchingRestylesOpenWindowsByButtonImportance) {
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("dark"));
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    QPushButton* alta = ui::Botao(QStringLiteral("Alta"), QStringLiteral("botaoAlta"), {}, ui::Importancia::Alta);
    QPushButton* perigo = ui::Botao(QStringLiteral("Perigo"), QStringLiteral("botaoPerigo"), {}, ui::Importancia::Perigo);
    QPushButton* padrao = ui::Botao(QStringLiteral("Padrão"), QStringLiteral("botaoPadrao"), {});
    for (QPushButton* b : {alta, perigo, padrao}) layout->addWidget(b);
    janela.resize(300, 200);
    janela.show();

    // A point inside the button, left of its caption and clear of the rounded corners.
    const auto cor = [](QPushButton* b) { return apoio::Renderizar(b).pixelColor(6, b->height() / 2); };
    // The dark values are the table's primary, error and button rows, read from a rendered pixel
    // of each button.
    EXPECT_EQ(cor(alta), QColor(16, 185, 129));
    EXPECT_EQ(cor(perigo), QColor(239, 68, 68));
    EXPECT_EQ(cor(padrao), QColor(18, 24, 46));

    // The same button objects, not rebuilt, must show the light table's primary, error and button
    // colours after the switch.
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("light"));
    EXPECT_EQ(cor(alta), QColor(5, 150, 105));
    EXPECT_EQ(cor(perigo), QColor(220, 38, 38));
    EXPECT_EQ(cor(padrao), QColor(241, 245, 249));
}

}  // namespace
