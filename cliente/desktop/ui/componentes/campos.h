#pragma once
// Labels, entries, selects and buttons.
//
// UI thread only. Included through ui/components.h.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStyleOptionComboBox>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string_view>

namespace ui {

// --- Labels ---------------------------------------------------------------------------------

enum class TamanhoTexto { Normal, Titulo, Subtitulo, Ajuda };

struct EstiloTexto {
    Qt::Alignment alinhamento = Qt::AlignLeading;
    TamanhoTexto tamanho = TamanhoTexto::Normal;
    bool negrito = false;
    bool italico = false;
    bool monoespacado = false;
    bool quebra = false;           // wrap at word boundaries
    bool quebraEmQualquerPonto = false;  // wrap anywhere, inside a word too (addresses, hashes)
    bool encolherParaCaber = false;  // one line drawn smaller, not cut, when its column is narrow
    const char* corTema = nullptr;  // "primary", "success", "error", "warning" or "disabled"
    bool selecionavel = false;     // the user may select and copy the text
};

[[nodiscard]] QLabel* Rotulo(const QString& texto, EstiloTexto estilo = {});

// A label that names `campo`: it becomes the field's buddy (Alt+key focuses it) and its
// text the field's accessible name.
[[nodiscard]] QLabel* RotuloDe(const QString& texto, QWidget* campo, EstiloTexto estilo = {});

// --- Entries, selects, buttons --------------------------------------------------------------

[[nodiscard]] QLineEdit* Entrada(const QString& nomeObjeto, const QString& placeholder = {});
// Hidden text; input methods are told not to learn or suggest it, copying is disabled.
[[nodiscard]] QLineEdit* EntradaSenha(const QString& nomeObjeto, const QString& placeholder = {});
// Tab moves the focus on instead of typing a tab.
[[nodiscard]] QPlainTextEdit* EntradaMultilinha(const QString& nomeObjeto, const QString& placeholder = {},
                                                int linhasVisiveis = 4);

// UTF-8 text from the lower layers (node records, wallet files) as Qt text.
[[nodiscard]] inline QString ParaQString(std::string_view texto) {
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

// What a tooltip should be given to show `texto` as it is. A tooltip draws its text as markup
// whenever the text looks like markup, so a contact named "<font size=6>…" would be drawn
// large, or an image loaded: such a text comes back escaped (it still reads as written), any
// other unchanged. Every tooltip that may hold a text from outside is set through it.
[[nodiscard]] QString TextoDica(const QString& texto);

inline constexpr char kPlaceholderSelecao[] = "(Select one)";

// A select whose closed box, when too narrow for the chosen text, cuts it in the middle, so
// both ends (a path's folder and its file name) stay visible; the whole text is its tooltip
// and accessible description.
class CaixaSelecao : public QComboBox {
    Q_OBJECT
public:
    explicit CaixaSelecao(QWidget* pai = nullptr);
    // What the closed box shows: the chosen text (or the placeholder), shortened to fit.
    [[nodiscard]] QString textoExibido() const;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    [[nodiscard]] QString encurtar(const QString& texto, const QStyleOptionComboBox& opcao) const;
};

// Nothing chosen at first (the placeholder shows); `aoEscolher` gets the chosen text.
[[nodiscard]] QComboBox* Selecao(const QString& nomeObjeto, const QStringList& opcoes,
                                 std::function<void(const QString&)> aoEscolher = {});

enum class Importancia { Padrao, Alta, Perigo };

// The importance is the dynamic property "importancia" ("padrao", "alta", "perigo") that the
// style sheet selects on.
[[nodiscard]] QPushButton* Botao(const QString& texto, const QString& nomeObjeto, std::function<void()> aoClicar,
                                 Importancia importancia = Importancia::Padrao);

// A small flat button with a drawn eye, open or struck through, for showing and hiding
// something in place. It has no caption: whoever makes it gives it an object name and an
// accessible name (its tooltip too) that say what pressing it does. Drawn in the text colour
// of the scheme in force, with the other buttons' hover fill and focus outline; Space and
// Enter press it.
class BotaoOlho final : public QAbstractButton {
    Q_OBJECT
public:
    explicit BotaoOlho(QWidget* pai = nullptr);
    void definirRiscado(bool riscado);
    [[nodiscard]] bool riscado() const { return riscado_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool riscado_ = false;
};

}  // namespace ui
