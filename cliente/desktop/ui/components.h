#pragma once
// The building blocks every screen is made of, and the shared cards.
//
// A screen is a function that builds one widget tree from these blocks and hands it to
// TrocarTela, which replaces the window's whole content (the old tree is deleted once
// control is back in the event loop, so a handler may replace the screen it belongs to).
// Every state the screen needs lives in the widgets it creates and in the lambdas that
// capture them; nothing is cached between builds.
//
//     using namespace Qt::StringLiterals;   // u"..."_s
//
//     void ExibirTelaExemplo(QMainWindow* janela) {
//         auto* nome = ui::Entrada(u"entradaNome"_s, u"Ex: Minha carteira"_s);
//         auto* senha = ui::EntradaSenha(u"entradaSenha"_s, u"Senha"_s);
//         auto* salvar = ui::Botao(u"💾  Salvar"_s, u"botaoSalvar"_s, [=] {
//             if (senha->text().size() < 8) {
//                 ui::MostrarErro(janela, u"A senha deve ter pelo menos 8 caracteres"_s);
//                 return;
//             }
//             ui::MostrarConfirmacao(janela, u"Confirmar"_s, u"Salvar agora?"_s, [=](bool sim) {
//                 if (sim) ExibirTelaInicial(janela);
//             });
//         }, ui::Importancia::Alta);
//
//         ui::TrocarTela(janela, ui::Centralizado(ui::CriarCardCustomizado(ui::Vertical({
//             ui::CriarLogoVobrix(42),
//             ui::Rotulo(u"Nova carteira"_s, {.tamanho = ui::TamanhoTexto::Titulo, .negrito = true}),
//             ui::RotuloDe(u"Nome"_s, nome), nome,      // the label names the field for screen readers
//             ui::RotuloDe(u"Senha"_s, senha), senha,
//             ui::Separador(),
//             ui::Horizontal({ui::Botao(u"Voltar"_s, u"botaoVoltar"_s, [=] { ExibirTelaInicial(janela); }),
//                             ui::Espacador, salvar}),
//         }))));
//     }
//
// Containers space their items by the theme's padding and add no margin of their own
// (ComMargem adds it). A null item is skipped, which keeps conditional rows short:
// `temaAtual() == u"light" ? ui::Rotulo(...) : nullptr`.
//
// Every entry, select and button takes a descriptive objectName (tests and screen readers
// find it by that) and gets an accessible name: the text of the label that RotuloDe ties
// to it, else its placeholder, else its caption. All of them take keyboard focus.
//
// Colours: labels, buttons and entries follow the scheme through the application's style
// sheet. Painted widgets (Retangulo, Circulo, TextoPintado) keep the colour they were given,
// so a screen that fills something by scheme reads temaAtual() / CorTema() while building.
//
// Work that waits on the network in the background, results back on the UI thread: ui/tarefas.h.
//
// All of it: UI thread only.

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

#include "comum/erro.h"

class QMessageBox;

namespace ui {

// --- The window -----------------------------------------------------------------------------

// Makes `tela` the window's whole content; the previous content is deleted later, when
// control is back in the event loop.
void TrocarTela(QMainWindow* janela, QWidget* tela);

// False on desktop builds; tests and the screenshot tool switch it to build the phone layout.
[[nodiscard]] bool EhDispositivoMovel();
void DefinirDispositivoMovel(bool movel);

// --- Containers -----------------------------------------------------------------------------

// An item of a box: a widget (null ones are skipped) or the flexible Espacador.
struct EspacoFlexivel {};
inline constexpr EspacoFlexivel Espacador{};

class Item {
public:
    Item(QWidget* widget) : widget_(widget) {}  // NOLINT: implicit on purpose, boxes read as lists
    Item(EspacoFlexivel) : espaco_(true) {}     // NOLINT
    [[nodiscard]] QWidget* widget() const noexcept { return widget_; }
    [[nodiscard]] bool espaco() const noexcept { return espaco_; }

private:
    QWidget* widget_ = nullptr;
    bool espaco_ = false;
};

// Items top to bottom / leading to trailing, the theme's padding between them.
[[nodiscard]] QWidget* Vertical(const std::vector<Item>& itens);
[[nodiscard]] QWidget* Horizontal(const std::vector<Item>& itens);

// The centre takes all the space the four edges leave; any of them may be null.
[[nodiscard]] QWidget* Borda(QWidget* topo, QWidget* base, QWidget* esquerda, QWidget* direita,
                             QWidget* centro);

// Row by row, `colunas` equal columns.
[[nodiscard]] QWidget* Grade(int colunas, const std::vector<QWidget*>& celulas);

// Equal cells: `quantas` columns while the window is wider than tall (landscape), `quantas`
// rows while it is taller than wide (portrait).
[[nodiscard]] QWidget* GradeAdaptativa(int quantas, const std::vector<QWidget*>& celulas);

// The content at its preferred size, centred in whatever space it gets.
[[nodiscard]] QWidget* Centralizado(QWidget* conteudo);

// The content with the theme's padding on every side.
[[nodiscard]] QWidget* ComMargem(QWidget* conteudo);

// Layers on the same area, the first at the bottom; every layer fills the whole area and
// the stack is as large as its largest layer wants.
[[nodiscard]] QWidget* Sobreposto(const std::vector<QWidget*>& camadas);

// Scrolls vertically when the content is taller than the space; never horizontally.
[[nodiscard]] QScrollArea* RolagemVertical(QWidget* conteudo);

[[nodiscard]] QFrame* Separador();

// --- Painted shapes (keep the colours they are given) --------------------------------------

class Retangulo : public QWidget {
    Q_OBJECT
public:
    explicit Retangulo(QColor preenchimento, QWidget* pai = nullptr);
    void definirContorno(QColor cor, qreal largura);
    void definirRaio(qreal raio);
    void definirTamanhoMinimo(QSize tamanho);
    [[nodiscard]] QColor preenchimento() const { return preenchimento_; }
    [[nodiscard]] QColor contorno() const { return contorno_; }
    [[nodiscard]] qreal raio() const { return raio_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor preenchimento_;
    QColor contorno_ = Qt::transparent;
    qreal largura_ = 0;
    qreal raio_ = 0;
    QSize minimo_{0, 0};
};

// A circle (the largest that fits, centred).
class Circulo : public QWidget {
    Q_OBJECT
public:
    Circulo(QColor preenchimento, qreal diametroMinimo, QWidget* pai = nullptr);
    void definirContorno(QColor cor, qreal largura);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor preenchimento_;
    QColor contorno_ = Qt::transparent;
    qreal largura_ = 0;
    qreal diametro_;
};

// One line of text in a fixed colour and size (in pixels), not themed.
class TextoPintado : public QWidget {
    Q_OBJECT
public:
    TextoPintado(QString texto, QColor cor, qreal tamanho, bool negrito = false, QWidget* pai = nullptr);
    void definirAlinhamento(Qt::Alignment alinhamento);
    [[nodiscard]] const QString& texto() const { return texto_; }
    [[nodiscard]] QColor cor() const { return cor_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString texto_;
    QColor cor_;
    Qt::Alignment alinhamento_ = Qt::AlignCenter;
};

// An image scaled to fit its area, keeping its proportions, never below `minimo`; at its own
// size when there is room. Screen readers see a picture named by setAccessibleName.
class Imagem : public QWidget {
    Q_OBJECT
public:
    Imagem(QImage imagem, QSize minimo, QWidget* pai = nullptr);
    [[nodiscard]] const QImage& imagem() const { return imagem_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return minimo_; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QImage imagem_;
    QSize minimo_;
};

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

inline constexpr char kPlaceholderSelecao[] = "(Select one)";

// Nothing chosen at first (the placeholder shows); `aoEscolher` gets the chosen text.
[[nodiscard]] QComboBox* Selecao(const QString& nomeObjeto, const QStringList& opcoes,
                                 std::function<void(const QString&)> aoEscolher = {});

enum class Importancia { Padrao, Alta, Perigo };

// The importance is the dynamic property "importancia" ("padrao", "alta", "perigo") that the
// style sheet selects on.
[[nodiscard]] QPushButton* Botao(const QString& texto, const QString& nomeObjeto, std::function<void()> aoClicar,
                                 Importancia importancia = Importancia::Padrao);

// --- Dialogs (window-modal, never blocking) -------------------------------------------------
//
// Each opens a QMessageBox over the window and returns at once; the box deletes itself when
// answered. Tests find the open one through these object names and click its buttons.

inline constexpr char kDialogoErro[] = "dialogoErro";
inline constexpr char kDialogoInformacao[] = "dialogoInformacao";
inline constexpr char kDialogoConfirmacao[] = "dialogoConfirmacao";

QMessageBox* MostrarErro(QWidget* janela, const QString& mensagem);
QMessageBox* MostrarErro(QWidget* janela, const vobrix::Erro& erro);
QMessageBox* MostrarInformacao(QWidget* janela, const QString& titulo, const QString& mensagem);
// `resposta` runs once: true for "Sim"; false for "Não", Escape or closing the box. It never
// runs if the window is gone first.
QMessageBox* MostrarConfirmacao(QWidget* janela, const QString& titulo, const QString& mensagem,
                                std::function<void(bool)> resposta);

// --- String binding -------------------------------------------------------------------------

class VinculoTexto : public QObject {
    Q_OBJECT
public:
    explicit VinculoTexto(QString inicial = {}, QObject* pai = nullptr);
    [[nodiscard]] const QString& valor() const { return valor_; }
    // Emits `mudou` only when the text really changes.
    void definir(const QString& valor);

signals:
    void mudou(const QString& valor);

private:
    QString valor_;
};

// A label that shows the binding's text and follows it while both exist.
[[nodiscard]] QLabel* RotuloVinculado(VinculoTexto* vinculo, EstiloTexto estilo = {});

// --- Cards and logo ---------------------------------------------------------------------------

// The square logo: a green rounded square with the dark initial, `tamanho` on each side.
[[nodiscard]] QWidget* CriarLogoVobrix(double tamanho);

// `conteudo` framed as a rounded card: filled with `preenchimento` (the theme's
// "inputBackground" when invalid), outlined in "separator", the theme's padding inside.
[[nodiscard]] QWidget* CriarCardCustomizado(QWidget* conteudo, QColor preenchimento = {});

// Longer than 16 characters: the first 8, "..." and the last 8; otherwise unchanged.
[[nodiscard]] QString EncurtarEndereco(const QString& endereco);

// The balance card of the home section. The texts are shown as given.
[[nodiscard]] QWidget* CriarCryptoCard(const QString& endereco, const QString& saldo, const QString& saldoTovrel,
                                       QMainWindow* janela, std::function<void()> enviar,
                                       std::function<void()> receber);

}  // namespace ui
