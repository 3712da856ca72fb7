/*
 * Supplies the colours, sizes, fonts and icons the UI draws with, in two layers: a base theme
 * built on Qt palettes, and the Vobrix theme, which answers from its own tables of named colours
 * and sizes and hands other names, and all fonts and icons, to the base. The current scheme name
 * and one installed Vobrix theme live in file-level globals; CorTema and TamanhoTema read through
 * the installed theme, creating a dark one on first use. DefinirTema records the name and, given
 * an application, saves the preference, builds a new theme and applies a palette and a style sheet
 * derived from it. The style sheet is a template whose %name% markers are replaced by theme
 * values.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <array>
#include <utility>

#include "ui/preferencias.h"

namespace ui {
namespace {

// One named colour with its dark and light values; VobrixTheme::Cor matches the name exactly, case
// included.
struct CorNomeada {
    const char16_t* nome;
    QColor escura;
    QColor clara;
};

// clang-format off
const std::array<CorNomeada, 15> kCores{{
    {u"background",        QColor(6, 8, 16, 255),       QColor(248, 250, 252, 255)},
    {u"button",            QColor(18, 24, 46, 255),     QColor(241, 245, 249, 255)},
    {u"disabled",          QColor(75, 85, 99, 255),     QColor(148, 163, 184, 255)},
    {u"error",             QColor(239, 68, 68, 255),    QColor(220, 38, 38, 255)},
    {u"foreground",        QColor(243, 244, 246, 255),  QColor(15, 23, 42, 255)},
    {u"hover",             QColor(26, 35, 63, 255),     QColor(226, 232, 240, 255)},
    {u"inputBackground",   QColor(12, 16, 32, 255),     QColor(255, 255, 255, 255)},
    {u"menuBackground",    QColor(12, 16, 32, 248),     QColor(255, 255, 255, 248)},
    {u"overlayBackground", QColor(10, 14, 28, 250),     QColor(255, 255, 255, 245)},
    {u"pressed",           QColor(5, 150, 105, 255),    QColor(4, 120, 87, 255)},
    {u"primary",           QColor(16, 185, 129, 255),   QColor(5, 150, 105, 255)},
    {u"separator",         QColor(255, 255, 255, 20),   QColor(226, 232, 240, 255)},
    {u"shadow",            QColor(0, 0, 0, 144),        QColor(0, 0, 0, 20)},
    {u"success",           QColor(16, 185, 129, 255),   QColor(5, 150, 105, 255)},
    {u"warning",           QColor(245, 158, 11, 255),   QColor(217, 119, 6, 255)},
}};

// A named integer size; FolhaDeEstilo turns the radius and border ones into pixel values.
struct TamanhoNomeado {
    const char16_t* nome;
    int valor;
};

// Names here win over the base theme: "padding" answers 10 here where the base would give 6, while
// a name not listed, such as "scrollBar", falls through to the base.
const std::array<TamanhoNomeado, 10> kTamanhos{{
    {u"text", 13}, {u"headingText", 22}, {u"subHeadingText", 16}, {u"helperText", 11},
    {u"padding", 10}, {u"innerPadding", 8}, {u"inputBorder", 1}, {u"inputRadius", 10},
    {u"buttonRadius", 10}, {u"cardRadius", 10},
}};
// clang-format on

// The base theme's names and the palette role each one is read from.
struct PapelNomeado {
    // Several names may share one role: "primary", "focus" and "selection" all read Highlight.
    const char16_t* nome;
    QPalette::ColorGroup grupo;
    QPalette::ColorRole papel;
};

// Only reached for names the fixed signal colours in TemaPadrao::Cor do not catch; under a Vobrix
// theme, names found in kCores never get here, so in practice this list serves names such as
// "focus", "headerBackground" or "placeholder".
const std::array<PapelNomeado, 19> kPapeis{{
    {u"background", QPalette::Active, QPalette::Window},
    {u"foreground", QPalette::Active, QPalette::WindowText},
    {u"button", QPalette::Active, QPalette::Button},
    {u"inputBackground", QPalette::Active, QPalette::Base},
    {u"menuBackground", QPalette::Active, QPalette::Base},
    {u"overlayBackground", QPalette::Active, QPalette::Window},
    {u"headerBackground", QPalette::Active, QPalette::AlternateBase},
    {u"primary", QPalette::Active, QPalette::Highlight},
    {u"focus", QPalette::Active, QPalette::Highlight},
    {u"selection", QPalette::Active, QPalette::Highlight},
    {u"foregroundOnPrimary", QPalette::Active, QPalette::HighlightedText},
    {u"hyperlink", QPalette::Active, QPalette::Link},
    {u"placeholder", QPalette::Active, QPalette::PlaceholderText},
    {u"disabled", QPalette::Disabled, QPalette::WindowText},
    {u"hover", QPalette::Active, QPalette::Midlight},
    {u"pressed", QPalette::Active, QPalette::Dark},
    {u"separator", QPalette::Active, QPalette::Mid},
    {u"inputBorder", QPalette::Active, QPalette::Mid},
    {u"shadow", QPalette::Active, QPalette::Shadow},
}};

// Styles need a QApplication, so Fusion is asked for only then; with a bare core or GUI
// application, or if Fusion cannot be created, one light grey button colour is given and Qt
// derives the other roles from it.
QPalette paletaClaraPadrao() {
    // Qt's own standard palette; Fusion's is the same on every platform.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        // The style is borrowed only for its palette; the unique_ptr deletes it on return.
        if (std::unique_ptr<QStyle> estilo{QStyleFactory::create(QStringLiteral("Fusion"))}) {
            return estilo->standardPalette();
        }
    }
    return QPalette(QColor(239, 239, 239));
}

// Qt offers no dark standard palette; this is its neutral counterpart.
QPalette paletaEscuraPadrao() {
    // The constructor takes button and window colours and derives the rest; the lines after
    // override the text roles and the roles kPapeis reads, so light text sits on dark greys.
    QPalette p(QColor(53, 53, 53), QColor(45, 45, 45));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(36, 36, 36));
    p.setColor(QPalette::AlternateBase, QColor(60, 60, 60));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    p.setColor(QPalette::PlaceholderText, QColor(230, 230, 230, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return p;
}

// Both palettes are built once, on the first call, and kept for the program's life, so the light
// one stays whatever was available at that first call, Fusion's or the plain grey one.
const QPalette& paletaPadrao(Variante variante) {
    static const QPalette clara = paletaClaraPadrao();
    static const QPalette escura = paletaEscuraPadrao();
    return variante == Variante::Clara ? clara : escura;
}

// Starts as "dark", matching the dark theme TemaInstalado builds when none is installed.
QString temaAtualGlobal = QStringLiteral("dark");
// Null until TemaInstalado or DefinirTema with an application fills it; replacing it destroys the
// old theme unless someone else holds it.
std::shared_ptr<const VobrixTheme> temaInstaladoGlobal;

// Qt style sheet colour text with alpha on the 0–255 scale: QColor(255, 255, 255, 20) becomes
// "rgba(255, 255, 255, 20)".
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Maps theme colours onto the roles of the active, inactive and disabled groups alike; only the
// three text roles differ, taking "disabled" in the disabled group. "foregroundOnPrimary" and
// "placeholder" are not in kCores, so they come from the base theme's palette.
QPalette paletaDe(const VobrixTheme& t) {
    QPalette p;
    const QColor fundo = t.Cor(u"background");
    const QColor texto = t.Cor(u"foreground");
    const QColor desativado = t.Cor(u"disabled");
    for (const auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool ativo = grupo != QPalette::Disabled;
        p.setColor(grupo, QPalette::Window, fundo);
        p.setColor(grupo, QPalette::WindowText, ativo ? texto : desativado);
        p.setColor(grupo, QPalette::Base, t.Cor(u"inputBackground"));
        p.setColor(grupo, QPalette::AlternateBase, t.Cor(u"hover"));
        p.setColor(grupo, QPalette::Text, ativo ? texto : desativado);
        p.setColor(grupo, QPalette::Button, t.Cor(u"button"));
        p.setColor(grupo, QPalette::ButtonText, ativo ? texto : desativado);
        p.setColor(grupo, QPalette::BrightText, t.Cor(u"error"));
        p.setColor(grupo, QPalette::Highlight, t.Cor(u"primary"));
        p.setColor(grupo, QPalette::HighlightedText, t.Cor(u"foregroundOnPrimary"));
        p.setColor(grupo, QPalette::Link, t.Cor(u"primary"));
        p.setColor(grupo, QPalette::LinkVisited, t.Cor(u"pressed"));
        p.setColor(grupo, QPalette::PlaceholderText, t.Cor(u"placeholder"));
        p.setColor(grupo, QPalette::ToolTipBase, t.Cor(u"menuBackground"));
        p.setColor(grupo, QPalette::ToolTipText, texto);
        p.setColor(grupo, QPalette::Light, t.Cor(u"hover"));
        p.setColor(grupo, QPalette::Midlight, t.Cor(u"hover"));
        p.setColor(grupo, QPalette::Mid, t.Cor(u"separator"));
        p.setColor(grupo, QPalette::Dark, t.Cor(u"pressed"));
        p.setColor(grupo, QPalette::Shadow, t.Cor(u"shadow"));
    }
    return p;
}

}  // namespace

// Fixed signal colours first, then the palette role list, then full transparency, so an unknown or
// misspelt name paints nothing rather than failing.
QColor TemaPadrao::Cor(QStringView nome, Variante variante) const {
    const bool clara = variante == Variante::Clara;
    // The palette has no roles for states; these are the usual signal colours.
    if (nome == u"error") return clara ? QColor(200, 30, 30) : QColor(240, 80, 80);
    if (nome == u"warning") return clara ? QColor(200, 120, 0) : QColor(240, 160, 40);
    if (nome == u"success") return clara ? QColor(30, 140, 60) : QColor(70, 190, 100);
    // Black or white at alpha 90, so the bar shows over light and dark backgrounds alike.
    if (nome == u"scrollBar") return clara ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90);
    // The first matching name wins; the variant picks which cached palette is read.
    for (const auto& p : kPapeis) {
        if (nome == p.nome) return paletaPadrao(variante).color(p.grupo, p.papel);
    }
    return QColor(Qt::transparent);
}

// Starts from the application font, so the size follows the platform; in the monospaced case the
// families are tried in order: a named mono font, the system's fixed font, then an emoji font for
// glyphs the others lack.
QFont TemaPadrao::Fonte(EstiloFonte estilo) const {
    QFont fonte = QGuiApplication::font();
    if (estilo.monoespacado) {
        const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fonte.setFamilies({QStringLiteral("Noto Sans Mono"), fixa.family(), QStringLiteral("Noto Color Emoji")});
        fonte.setStyleHint(QFont::Monospace);
    }
    fonte.setBold(estilo.negrito);
    fonte.setItalic(estilo.italico);
    return fonte;
}

// Icons come from the platform icon theme; an unknown name yields a null icon.
QIcon TemaPadrao::Icone(QStringView nome) const { return QIcon::fromTheme(nome.toString()); }

// Any name not listed answers 0.
int TemaPadrao::Tamanho(QStringView nome) const {
    if (nome == u"text") return 13;
    if (nome == u"padding" || nome == u"innerPadding") return 6;
    if (nome == u"scrollBar") return 12;
    if (nome == u"scrollBarSmall") return 4;
    if (nome == u"separatorThickness" || nome == u"inputBorder") return 1;
    if (nome == u"iconInline") return 20;
    if (nome == u"lineSpacing") return 4;
    return 0;
}

// A null base is replaced by the default base theme, so base_ is never null and the fall-through
// calls in Cor and Tamanho need no check.
VobrixTheme::VobrixTheme(std::shared_ptr<const Tema> base, Variante variante)
    : base_(base ? std::move(base) : std::make_shared<const TemaPadrao>()), variante_(variante) {}

// The variant argument is ignored: the theme answers for the variant it was built with and passes
// that one to its base.
QColor VobrixTheme::Cor(QStringView nome, Variante /*variante*/) const {
    for (const auto& c : kCores) {
        if (nome == c.nome) return variante_ == Variante::Clara ? c.clara : c.escura;
    }
    return base_->Cor(nome, variante_);
}

QFont VobrixTheme::Fonte(EstiloFonte estilo) const { return base_->Fonte(estilo); }

QIcon VobrixTheme::Icone(QStringView nome) const { return base_->Icone(nome); }

// Same order as Cor: its own table first, then the base.
int VobrixTheme::Tamanho(QStringView nome) const {
    for (const auto& t : kTamanhos) {
        if (nome == t.nome) return t.valor;
    }
    return base_->Tamanho(nome);
}

// Reuses the installed theme's base, so a scheme switch keeps whatever base the installed theme
// has; with nothing installed a default base is made.
std::shared_ptr<const VobrixTheme> NovoVobrixTheme(Variante variante) {
    std::shared_ptr<const Tema> base =
        temaInstaladoGlobal ? temaInstaladoGlobal->base() : std::make_shared<const TemaPadrao>();
    return std::make_shared<const VobrixTheme>(std::move(base), variante);
}

const QString& temaAtual() { return temaAtualGlobal; }

// Installs a dark theme lazily but applies no palette or style sheet; the reference is only good
// until DefinirTema replaces the global, so callers should not keep it.
const VobrixTheme& TemaInstalado() {
    if (!temaInstaladoGlobal) temaInstaladoGlobal = NovoVobrixTheme(Variante::Escura);
    return *temaInstaladoGlobal;
}

QColor CorTema(QStringView nome) { return TemaInstalado().Cor(nome); }

int TamanhoTema(QStringView nome) { return TemaInstalado().Tamanho(nome); }

// With a null application only the name changes: no preference is written and the installed theme
// stays, so temaAtual and the colours in use may disagree until a later call with an application.
void DefinirTema(QApplication* app, const QString& nome) {
    temaAtualGlobal = nome;
    if (app == nullptr) return;
    GravarPreferencia(QString::fromLatin1(kPreferenciaTema), nome);
    // Any name other than "light" builds the dark variant.
    temaInstaladoGlobal = NovoVobrixTheme(nome == u"light" ? Variante::Clara : Variante::Escura);
    // The palette reaches what the style sheet does not name (painted widgets, focus
    // frames); setting the sheet re-polishes every widget of every open window.
    QApplication::setPalette(paletaDe(*temaInstaladoGlobal));
    // Built from the new theme, since the global was replaced just above.
    app->setStyleSheet(FolhaDeEstilo(*temaInstaladoGlobal));
}

// Flips "dark" to "light" and anything else, including an unknown name, to "dark", then returns
// the new name.
QString AlternarTema(QApplication* app) {
    DefinirTema(app, temaAtualGlobal == u"dark" ? QStringLiteral("light") : QStringLiteral("dark"));
    return temaAtualGlobal;
}

// Builds the whole sheet by text replacement: each %name% marker in the template becomes a css
// colour, a pixel size or a fixed colour text.
QString FolhaDeEstilo(const VobrixTheme& t) {
    const auto c = [&t](const char16_t* nome) { return css(t.Cor(nome)); };
    const auto px = [&t](const char16_t* nome) { return QString::number(t.Tamanho(nome)) + QStringLiteral("px"); };
    const bool clara = t.variante() == Variante::Clara;
    // High-importance buttons sit on the primary green: dark text reads best on the
    // bright green of the dark scheme, white on the deeper green of the light one.
    const QString sobrePrimaria = clara ? QStringLiteral("#ffffff") : QStringLiteral("#060810");
    const QColor primaria = t.Cor(u"primary");
    const QColor erro = t.Cor(u"error");
    // Borders of inputs, buttons, menus and tooltips: the light scheme uses its separator colour,
    // the dark one a fixed white at alpha 38, brighter than its separator at alpha 20.
    const QColor bordaEntrada = clara ? t.Cor(u"separator") : QColor(255, 255, 255, 38);

    QString s;
    s += QString::fromUtf8(R"(
QMainWindow, QDialog, QMessageBox { background-color: %background%; }
QToolTip { color: %foreground%; background-color: %menuBackground%; border: 1px solid %borda%; padding: 4px; }
QPushButton {
    color: %foreground%; background-color: %button%; border: 1px solid %borda%;
    border-radius: %buttonRadius%; padding: 8px 16px; min-height: 18px;
}
QPushButton:hover { background-color: %hover%; }
QPushButton:pressed { background-color: %pressed%; color: %sobrePrimaria%; }
QPushButton:focus { border: 1px solid %primary%; }
QPushButton:disabled { color: %disabled%; }
QPushButton[importancia="alta"] { color: %sobrePrimaria%; background-color: %primary%; border: 1px solid %primary%; font-weight: bold; }
QPushButton[importancia="alta"]:hover { background-color: %primariaHover%; }
QPushButton[importancia="alta"]:pressed { background-color: %pressed%; }
QPushButton[importancia="alta"]:focus { border: 1px solid %foreground%; }
QPushButton[importancia="perigo"] { color: #ffffff; background-color: %error%; border: 1px solid %error%; font-weight: bold; }
QPushButton[importancia="perigo"]:hover { background-color: %erroHover%; }
QPushButton[importancia="perigo"]:focus { border: 1px solid %foreground%; }
QPushButton[importancia="alta"]:disabled, QPushButton[importancia="perigo"]:disabled {
    color: %foreground%; background-color: %disabled%; border: 1px solid %disabled%;
}
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox {
    color: %foreground%; background-color: %inputBackground%;
    border: %inputBorder% solid %borda%; border-radius: %inputRadius%;
    padding: 7px 10px; selection-background-color: %primary%; selection-color: %sobrePrimaria%;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: %inputBorder% solid %primary%; }
QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled { color: %disabled%; }
QComboBox::drop-down { border: none; width: 28px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: none; width: 10px; height: 6px; }
QComboBox QAbstractItemView {
    color: %foreground%; background-color: %menuBackground%; border: 1px solid %borda%;
    selection-background-color: %hover%; selection-color: %foreground%; outline: none; padding: 4px;
}
QFrame[separador="true"] { background-color: %separator%; border: none; min-height: 1px; max-height: 1px; }
QScrollArea, QScrollArea > QWidget > QWidget#conteudoRolagem { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: %disabled%; border-radius: 3px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: %primary%; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QMenu { color: %foreground%; background-color: %menuBackground%; border: 1px solid %borda%; padding: 4px; }
QMenu::item { padding: 6px 18px; border-radius: 6px; }
QMenu::item:selected { background-color: %hover%; }
QMenu::item:disabled { color: %disabled%; }
QMenu::separator { height: 1px; background: %separator%; margin: 4px 6px; }
/* A box opens over cards of nearly its own colour: the frame sets it apart. */
QMessageBox { border: 1px solid %disabled%; }
QMessageBox QLabel { color: %foreground%; }
QMessageBox QPushButton { min-width: 72px; }
QLabel[corTema="primary"] { color: %primary%; }
QLabel[corTema="success"] { color: %success%; }
QLabel[corTema="error"] { color: %error%; }
QLabel[corTema="warning"] { color: %warning%; }
QLabel[corTema="disabled"] { color: %disabled%; }
)");
    // Every marker is closed by %, so none can match inside another and the order of replacement
    // does not matter; a marker used in the template but left out of this list would stay in the
    // sheet as literal text. lighter(112) asks Qt for a colour 12% brighter, used for hover on
    // high-importance and danger buttons.
    const std::pair<const char16_t*, QString> trocas[] = {
        {u"%background%", c(u"background")},
        {u"%foreground%", c(u"foreground")},
        {u"%button%", c(u"button")},
        {u"%hover%", c(u"hover")},
        {u"%pressed%", c(u"pressed")},
        {u"%primary%", c(u"primary")},
        {u"%success%", c(u"success")},
        {u"%warning%", c(u"warning")},
        {u"%error%", c(u"error")},
        {u"%disabled%", c(u"disabled")},
        {u"%separator%", c(u"separator")},
        {u"%inputBackground%", c(u"inputBackground")},
        {u"%menuBackground%", c(u"menuBackground")},
        {u"%primariaHover%", css(clara ? primaria.lighter(115) : primaria.lighter(112))},
        {u"%erroHover%", css(erro.lighter(112))},
        {u"%borda%", css(bordaEntrada)},
        {u"%sobrePrimaria%", sobrePrimaria},
        {u"%buttonRadius%", px(u"buttonRadius")},
        {u"%inputRadius%", px(u"inputRadius")},
        {u"%inputBorder%", px(u"inputBorder")},
    };
    // replace is case-sensitive and swaps every occurrence of the marker across the whole sheet.
    for (const auto& [marca, valor] : trocas) s.replace(QStringView(marca).toString(), valor);
    return s;
}

}  // namespace ui
