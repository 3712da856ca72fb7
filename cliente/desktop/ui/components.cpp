/*
 * Builds the widgets that screens are made of: box, grid, border, stacked and scroll containers,
 * painted shapes and text, labels, entries, selects, buttons, window-modal message boxes, and the
 * wallet cards assembled from them. Each container wraps a layout in a bare widget with zero
 * layout margins and spacing taken from the theme's padding, so containers nest without extra
 * borders. Private layout and widget subclasses change how Qt measures items: an adaptive grid
 * swaps rows and columns with the window's orientation, one label wraps inside words, and one
 * multi-line entry sizes itself by line count. Button, select and confirmation callbacks are run
 * inside ComBarreira.
 */
#include "ui/components.h"
#include "ui/tarefas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "comum/texto.h"
#include "ui/theme.h"

namespace ui {
namespace {

// The one value behind EhDispositivoMovel and DefinirDispositivoMovel; it stays false until a
// caller sets it.
bool movelGlobal = false;

// Looked up from the theme each time a container is built rather than stored here.
int espacamento() { return TamanhoTema(u"padding"); }

// The new widget takes ownership of the layout. The zero margins let containers nest without
// adding borders; ComMargem sets its own margins after this call.
QWidget* recipiente(QLayout* layout) {
    auto* w = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

// Boxes pack their items at the start, as the screens are described: without a spacer or an
// item that wants to grow along the box, the leftover space goes after the last item.
QWidget* caixa(QBoxLayout::Direction direcao, const std::vector<Item>& itens) {
    auto* layout = new QBoxLayout(direcao);
    layout->setSpacing(espacamento());
    // Only LeftToRight counts as horizontal (Vertical passes TopToBottom), so the growth check
    // reads each widget's policy along the box's own axis.
    const bool horizontal = direcao == QBoxLayout::LeftToRight;
    bool algoCresce = false;
    for (const Item& item : itens) {
        // Each spacer adds a stretch factor of 1, so two spacers split the leftover space evenly
        // between them.
        if (item.espaco()) {
            layout->addStretch(1);
            algoCresce = true;
        } else if (QWidget* w = item.widget()) {
            layout->addWidget(w);
            const QSizePolicy::Policy p =
                horizontal ? w->sizePolicy().horizontalPolicy() : w->sizePolicy().verticalPolicy();
            // ExpandFlag is part of Expanding and MinimumExpanding. For example, a RolagemVertical
            // area (Expanding both ways) in a Vertical box takes the leftover height, and no
            // trailing stretch is added.
            algoCresce = algoCresce || (p & QSizePolicy::ExpandFlag) != 0;
        }
    }
    // Example: Horizontal({label, button}) with only fixed or preferred items gets a stretch after
    // the button, so both sit at the start of the row.
    if (!algoCresce) layout->addStretch(1);
    return recipiente(layout);
}

// Equal cells in `quantas` columns (landscape window) or `quantas` rows (portrait window).
class LayoutGradeAdaptativa final : public QLayout {
public:
    // Clamped to at least 1 so that grade() never divides by zero.
    explicit LayoutGradeAdaptativa(int quantas) : quantas_(std::max(1, quantas)) {}
    // Deletes the layout items it owns; the widgets they wrap stay children of the container
    // widget.
    ~LayoutGradeAdaptativa() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    LayoutGradeAdaptativa(const LayoutGradeAdaptativa&) = delete;
    LayoutGradeAdaptativa& operator=(const LayoutGradeAdaptativa&) = delete;

    void addItem(QLayoutItem* item) override { itens_.append(item); }
    [[nodiscard]] int count() const override { return static_cast<int>(itens_.size()); }
    // QList::value gives null for an out-of-range index, which ends QLayout's item iteration.
    [[nodiscard]] QLayoutItem* itemAt(int i) const override { return itens_.value(i); }
    QLayoutItem* takeAt(int i) override {
        return i >= 0 && i < itens_.size() ? itens_.takeAt(i) : nullptr;
    }
    // Only horizontal growth is claimed, so an enclosing box gives the grid spare width but not
    // spare height.
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] QSize sizeHint() const override { return total(&QLayoutItem::sizeHint); }

    // Wrapped labels need more lines in a narrow cell: the height follows the width.
    [[nodiscard]] bool hasHeightForWidth() const override {
        return std::any_of(itens_.begin(), itens_.end(), [](const QLayoutItem* i) { return i->hasHeightForWidth(); });
    }
    // Example: width 400, no margins, spacing 8, 2 columns and 1 row: each cell is (400 - 8) / 2 =
    // 196 wide, and the result is the tallest item's height at 196.
    [[nodiscard]] int heightForWidth(int largura) const override {
        const auto [colunas, linhas] = grade();
        const QMargins m = contentsMargins();
        const int esp = spacing();
        const int celula = (largura - m.left() - m.right() - (colunas - 1) * esp) / colunas;
        int altura = 0;
        for (const QLayoutItem* item : itens_) {
            altura = std::max(altura, item->hasHeightForWidth() ? item->heightForWidth(celula) : item->sizeHint().height());
        }
        return linhas * altura + (linhas - 1) * esp + m.top() + m.bottom();
    }
    [[nodiscard]] QSize minimumSize() const override { return total(&QLayoutItem::minimumSize); }

    void setGeometry(const QRect& area) override {
        // Stores the rectangle so that contentsRect() below reflects it.
        QLayout::setGeometry(area);
        const bool retrato = emRetrato();
        // retratoAnterior_ starts false, so the first pass in a portrait window also queues an
        // invalidate.
        if (retrato != retratoAnterior_) {
            retratoAnterior_ = retrato;
            // Our size hint changed with the orientation; ask for a new layout pass later
            // rather than from inside this one.
            QMetaObject::invokeMethod(this, [this] { invalidate(); }, Qt::QueuedConnection);
        }
        const auto [colunas, linhas] = grade();
        const QRect r = contentsRect();
        const int esp = spacing();
        // Integer division: width 401, spacing 8 and 2 columns gives 196 per cell, and the 1
        // leftover pixel stays unused at the far edge.
        const int largura = (r.width() - (colunas - 1) * esp) / colunas;
        const int altura = (r.height() - (linhas - 1) * esp) / linhas;
        // Cells fill row by row: with 3 columns, item 4 lands at row 1, column 1.
        for (int i = 0; i < count(); ++i) {
            const int coluna = i % colunas;
            const int linha = i / colunas;
            itens_[i]->setGeometry(
                QRect(r.x() + coluna * (largura + esp), r.y() + linha * (altura + esp), largura, altura));
        }
    }

private:
    // Orientation is judged from the top-level window, not from this layout's rectangle; a square
    // window, or a layout with no parent widget yet, counts as landscape.
    [[nodiscard]] bool emRetrato() const {
        const QWidget* dono = parentWidget();
        if (dono == nullptr) return false;
        const QWidget* janela = dono->window();
        return janela->height() > janela->width();
    }

    // Example: quantas_ 2 with 5 items gives outras = 3, that is 2 columns by 3 rows in landscape
    // and 3 columns by 2 rows in portrait; an empty grid is treated as one item.
    [[nodiscard]] std::pair<int, int> grade() const {
        const int n = std::max(1, count());
        const int outras = (n + quantas_ - 1) / quantas_;
        return emRetrato() ? std::pair{outras, quantas_} : std::pair{quantas_, outras};
    }

    // Every cell takes the largest item's measure. Items of 100×30 and 80×40 in 2 columns, spacing
    // 8, no margins, give 2·100 + 8 = 208 wide by 40 high.
    [[nodiscard]] QSize total(QSize (QLayoutItem::*medida)() const) const {
        QSize celula(0, 0);
        for (const QLayoutItem* item : itens_) celula = celula.expandedTo((item->*medida)());
        const auto [colunas, linhas] = grade();
        const int esp = spacing();
        const QMargins m = contentsMargins();
        return {colunas * celula.width() + (colunas - 1) * esp + m.left() + m.right(),
                linhas * celula.height() + (linhas - 1) * esp + m.top() + m.bottom()};
    }

    QList<QLayoutItem*> itens_;
    int quantas_;
    bool retratoAnterior_ = false;
};

// A multi-line entry as tall as the lines it should show, not Qt's fixed default.
class EditorLinhas final : public QPlainTextEdit {
public:
    // EntradaMultilinha passes at least 1.
    explicit EditorLinhas(int linhas) : linhas_(linhas) {}
    [[nodiscard]] QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        // Example: 3 lines at lineSpacing 18, documentMargin 4 and 1-pixel frame margins give 54 +
        // 8 + 2 = 64.
        const int altura = linhas_ * fontMetrics().lineSpacing() +
                           2 * static_cast<int>(document()->documentMargin()) + m.top() + m.bottom();
        return {QPlainTextEdit::sizeHint().width(), altura};
    }
    // Layouts can never give it less than the hint in either direction, so the requested line
    // count always stays visible.
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int linhas_;
};

// A label that wraps anywhere, inside a word too: a 66-character address or a hash has no
// word boundary, and a word-wrapping label would cut it at the edge of a narrow window.
class RotuloQuebraLivre final : public QLabel {
public:
    explicit RotuloQuebraLivre(const QString& texto) : QLabel(texto) {
        // Tells the layouts that the height depends on the width.
        setWordWrap(true);
    }

    // Measures with the same flags paintEvent uses, in a box of the usable width (at least 1) and
    // a height of 2^20 pixels, so height never limits the wrapping.
    [[nodiscard]] int heightForWidth(int largura) const override {
        const QMargins m = contentsMargins();
        const int util = std::max(1, largura - m.left() - m.right() - 2 * margin());
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, util, 1 << 20), bandeiras(), text());
        return r.height() + m.top() + m.bottom() + 2 * margin();
    }
    // One line when there is room for it...
    [[nodiscard]] QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        // One pixel over the text's advance, so heightForWidth measured at this width keeps the
        // text on a single line.
        const int largura = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        return {largura, heightForWidth(largura)};
    }
    // ...and down to a few characters per line when there is not. As for any wrapping label,
    // the minimum height is one line: the layouts ask heightForWidth for the real one.
    [[nodiscard]] QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        // The narrowest width offered is four 'W' characters plus margins.
        const int largura = 4 * fontMetrics().horizontalAdvance(u'W') + m.left() + m.right() + 2 * margin();
        return {largura, sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent* /*evento*/) override {
        QPainter p(this);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // Painted through the style with the same flags as the measurement; QLabel's own painting
        // breaks lines only at word boundaries.
        style()->drawItemText(&p, area, bandeiras(), palette(), isEnabled(), text(), foregroundRole());
    }

private:
    [[nodiscard]] int bandeiras() const {
        // visualAlignment turns AlignLeading or AlignTrailing into left or right for the layout
        // direction before the flags are used.
        return static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWrapAnywhere;
    }
};

// Screen readers announce an Imagem as a picture, by its accessible name.
QAccessibleInterface* acessoImagem(const QString& classe, QObject* objeto) {
    // Returning null for every other class lets Qt fall back to its other factories and its
    // default interfaces.
    if (classe == QLatin1String(Imagem::staticMetaObject.className()) && objeto != nullptr && objeto->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(objeto), QAccessible::Graphic);
    }
    return nullptr;
}

// Strips mnemonic markers, so "&Salvar" is read as "Salvar".
QString semAtalho(QString texto) { return texto.remove(u'&'); }

void acessivel(QWidget* w, const QString& nomeObjeto, const QString& nomeAcessivel) {
    w->setObjectName(nomeObjeto);
    w->setAccessibleName(nomeAcessivel);
    w->setFocusPolicy(Qt::StrongFocus);
}

QFont fonteTexto(EstiloTexto estilo) {
    // Normal keeps the "text" key; each other size picks its own theme key. The pixel size set
    // next replaces whatever size the theme font carried.
    QFont f = TemaInstalado().Fonte({estilo.negrito, estilo.italico, estilo.monoespacado});
    const char16_t* nome = u"text";
    switch (estilo.tamanho) {
        case TamanhoTexto::Normal: break;
        case TamanhoTexto::Titulo: nome = u"headingText"; break;
        case TamanhoTexto::Subtitulo: nome = u"subHeadingText"; break;
        case TamanhoTexto::Ajuda: nome = u"helperText"; break;
    }
    f.setPixelSize(TamanhoTema(nome));
    return f;
}

QMessageBox* abrirDialogo(QWidget* janela, QMessageBox::Icon icone, const char* nomeObjeto, const QString& titulo,
                          const QString& mensagem, QMessageBox::StandardButtons botoes) {
    auto* caixa = new QMessageBox(icone, titulo, mensagem, botoes, janela);
    caixa->setObjectName(QString::fromLatin1(nomeObjeto));
    caixa->setWindowModality(Qt::WindowModal);
    // Together with open(), which does not block, the box is deleted after it closes, so the
    // returned pointer is valid only while it is shown.
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    caixa->setTextFormat(Qt::PlainText);  // messages may carry a node's reply: never markup
    caixa->open();
    return caixa;
}

}  // namespace

// --- The window -----------------------------------------------------------------------------

void TrocarTela(QMainWindow* janela, QWidget* tela) { janela->setCentralWidget(tela); }

bool EhDispositivoMovel() { return movelGlobal; }

void DefinirDispositivoMovel(bool movel) { movelGlobal = movel; }

// --- Containers -----------------------------------------------------------------------------

QWidget* Vertical(const std::vector<Item>& itens) { return caixa(QBoxLayout::TopToBottom, itens); }

QWidget* Horizontal(const std::vector<Item>& itens) { return caixa(QBoxLayout::LeftToRight, itens); }

QWidget* Borda(QWidget* topo, QWidget* base, QWidget* esquerda, QWidget* direita, QWidget* centro) {
    auto* grade = new QGridLayout;
    grade->setSpacing(espacamento());
    // Top and bottom span all three columns. Row 1 and column 1 take the stretch, so the centre
    // grows while the sides and edges keep their hints; a null piece leaves its cell empty.
    if (topo != nullptr) grade->addWidget(topo, 0, 0, 1, 3);
    if (esquerda != nullptr) grade->addWidget(esquerda, 1, 0);
    if (centro != nullptr) grade->addWidget(centro, 1, 1);
    if (direita != nullptr) grade->addWidget(direita, 1, 2);
    if (base != nullptr) grade->addWidget(base, 2, 0, 1, 3);
    grade->setRowStretch(1, 1);
    grade->setColumnStretch(1, 1);
    return recipiente(grade);
}

QWidget* Grade(int colunas, const std::vector<QWidget*>& celulas) {
    // Clamped to at least 1 so the division and modulo below are defined.
    colunas = std::max(1, colunas);
    auto* grade = new QGridLayout;
    grade->setSpacing(espacamento());
    int i = 0;
    for (QWidget* w : celulas) {
        // A null cell leaves no gap: the next widget takes its position. With 3 columns, the 4th
        // non-null widget lands at row 1, column 0.
        if (w == nullptr) continue;
        grade->addWidget(w, i / colunas, i % colunas);
        ++i;
    }
    // Equal stretch on every column, so the columns share the width evenly.
    for (int c = 0; c < colunas; ++c) grade->setColumnStretch(c, 1);
    return recipiente(grade);
}

QWidget* GradeAdaptativa(int quantas, const std::vector<QWidget*>& celulas) {
    // The layout itself clamps quantas to at least 1.
    auto* grade = new LayoutGradeAdaptativa(quantas);
    grade->setSpacing(espacamento());
    for (QWidget* w : celulas) {
        if (w != nullptr) grade->addWidget(w);
    }
    return recipiente(grade);
}

QWidget* Centralizado(QWidget* conteudo) {
    auto* grade = new QGridLayout;
    // AlignCenter keeps the content at its size hint instead of letting it fill the cell.
    grade->addWidget(conteudo, 0, 0, Qt::AlignCenter);
    return recipiente(grade);
}

QWidget* ComMargem(QWidget* conteudo) {
    auto* layout = new QVBoxLayout;
    layout->addWidget(conteudo);
    QWidget* w = recipiente(layout);
    const int m = espacamento();
    // Must come after recipiente, which sets the margins to zero.
    layout->setContentsMargins(m, m, m, m);
    return w;
}

QWidget* Sobreposto(const std::vector<QWidget*>& camadas) {
    auto* pilha = new QStackedLayout;
    // StackAll shows every layer at once, each with the full size of the container.
    pilha->setStackingMode(QStackedLayout::StackAll);
    for (QWidget* w : camadas) {
        if (w != nullptr) pilha->addWidget(w);
    }
    // StackAll raises the current layer: keep the last one on top.
    if (pilha->count() > 0) pilha->setCurrentIndex(pilha->count() - 1);
    return recipiente(pilha);
}

QScrollArea* RolagemVertical(QWidget* conteudo) {
    auto* area = new QScrollArea;
    // The content is resized to the viewport, so with the horizontal bar off, its width follows
    // the area and only vertical scrolling is offered.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Unnamed content gets a name; a name the caller set is kept.
    conteudo->setObjectName(conteudo->objectName().isEmpty() ? QStringLiteral("conteudoRolagem")
                                                             : conteudo->objectName());
    area->setWidget(conteudo);
    // Neither the viewport nor the content fills its background, so what lies behind the area
    // shows through.
    area->viewport()->setAutoFillBackground(false);
    conteudo->setAutoFillBackground(false);
    return area;
}

QFrame* Separador() {
    auto* linha = new QFrame;
    linha->setFrameShape(QFrame::NoFrame);
    // A dynamic property that a style sheet rule can match; with NoFrame the widget draws no line
    // of its own.
    linha->setProperty("separador", true);
    linha->setFixedHeight(1);
    linha->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return linha;
}

// --- Painted shapes -------------------------------------------------------------------------

Retangulo::Retangulo(QColor preenchimento, QWidget* pai) : QWidget(pai), preenchimento_(preenchimento) {
    // Lets clicks pass to the widgets beneath it, which matters when it is a background layer in
    // Sobreposto.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Retangulo::definirContorno(QColor cor, qreal largura) {
    contorno_ = cor;
    largura_ = largura;
    update();
}

void Retangulo::definirRaio(qreal raio) {
    raio_ = raio;
    update();
}

void Retangulo::definirTamanhoMinimo(QSize tamanho) {
    minimo_ = tamanho;
    // Both size hints return minimo_, so the layout has to be told that they changed.
    updateGeometry();
}

QSize Retangulo::sizeHint() const { return minimo_; }

QSize Retangulo::minimumSizeHint() const { return minimo_; }

void Retangulo::paintEvent(QPaintEvent* /*evento*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is drawn inside the area so that none of it is clipped.
    const qreal meia = largura_ > 0 && contorno_.alpha() > 0 ? largura_ / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(meia, meia, -meia, -meia);
    p.setPen(meia > 0 ? QPen(contorno_, largura_) : QPen(Qt::NoPen));
    p.setBrush(preenchimento_);
    // The radius is capped at half the shorter side: radius 12 on a rectangle 20 pixels high
    // becomes 10, which gives round ends.
    const qreal raio = std::min({raio_, r.width() / 2, r.height() / 2});
    p.drawRoundedRect(r, raio, raio);
}

Circulo::Circulo(QColor preenchimento, qreal diametroMinimo, QWidget* pai)
    : QWidget(pai), preenchimento_(preenchimento), diametro_(diametroMinimo) {
    // Ignores the mouse like Retangulo, so it can sit over clickable widgets.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Circulo::definirContorno(QColor cor, qreal largura) {
    contorno_ = cor;
    largura_ = largura;
    update();
}

QSize Circulo::sizeHint() const {
    // Rounded up so that a fractional diameter such as 9.5 still gets a 10-pixel square.
    const int d = static_cast<int>(std::ceil(diametro_));
    return {d, d};
}

void Circulo::paintEvent(QPaintEvent* /*evento*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal meia = largura_ > 0 && contorno_.alpha() > 0 ? largura_ / 2 : 0;
    // The circle fits the shorter side minus the stroke and is centred in the widget, so a
    // non-square widget gets a centred circle rather than an ellipse.
    const qreal d = std::min(width(), height()) - 2 * meia;
    const QRectF r(QPointF(width() / 2.0 - d / 2, height() / 2.0 - d / 2), QSizeF(d, d));
    p.setPen(meia > 0 ? QPen(contorno_, largura_) : QPen(Qt::NoPen));
    p.setBrush(preenchimento_);
    p.drawEllipse(r);
}

TextoPintado::TextoPintado(QString texto, QColor cor, qreal tamanho, bool negrito, QWidget* pai)
    : QWidget(pai), texto_(std::move(texto)), cor_(cor), alinhamento_(Qt::AlignLeading | Qt::AlignVCenter) {
    QFont f = TemaInstalado().Fonte({.negrito = negrito});
    // Rounded to whole pixels and at least 1: size 0.4 rounds to 0 and becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(tamanho))));
    setFont(f);
    // The painted text doubles as the accessible name, since nothing else exposes it to screen
    // readers.
    setAccessibleName(texto_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextoPintado::definirAlinhamento(Qt::Alignment alinhamento) {
    alinhamento_ = alinhamento;
    update();
}

QSize TextoPintado::sizeHint() const {
    const QFontMetrics m(font());
    // One unwrapped line with no margins; paintEvent draws into the whole rect with the chosen
    // alignment.
    return {m.horizontalAdvance(texto_), m.height()};
}

void TextoPintado::paintEvent(QPaintEvent* /*evento*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(cor_);
    p.drawText(rect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alinhamento_)), texto_);
}

Imagem::Imagem(QImage imagem, QSize minimo, QWidget* pai)
    : QWidget(pai), imagem_(std::move(imagem)), minimo_(minimo) {
    // A function-local static, so the factory is installed once, when the first Imagem is built.
    static const bool instalado = [] {
        QAccessible::installFactory(acessoImagem);
        return true;
    }();
    (void)instalado;
}

// The larger of the minimum and the image in each dimension.
QSize Imagem::sizeHint() const { return minimo_.expandedTo(imagem_.size()); }

void Imagem::paintEvent(QPaintEvent* /*evento*/) {
    if (imagem_.isNull()) return;
    QPainter p(this);
    // The image is scaled to fit while keeping its aspect ratio, then centred below.
    const QSize alvo = imagem_.size().scaled(size(), Qt::KeepAspectRatio);
    // Sharp edges when drawn at its own size or larger (on a high-density screen too), so a
    // QR code keeps square modules; smoothing only helps when shrinking.
    const bool reduzindo = alvo.width() * devicePixelRatioF() < imagem_.width();
    p.setRenderHint(QPainter::SmoothPixmapTransform, reduzindo);
    const QRect r(QPoint((width() - alvo.width()) / 2, (height() - alvo.height()) / 2), alvo);
    p.drawImage(r, imagem_);
}

// --- Labels ---------------------------------------------------------------------------------

QLabel* Rotulo(const QString& texto, EstiloTexto estilo) {
    // RotuloQuebraLivre is used only when wrapping inside words is asked for.
    auto* rotulo = estilo.quebraEmQualquerPonto ? new RotuloQuebraLivre(texto) : new QLabel(texto);
    // Plain text, so markup in the text is shown as is.
    rotulo->setTextFormat(Qt::PlainText);
    Qt::Alignment alinhamento = estilo.alinhamento;
    // Vertical centring is added only when the style gave no vertical flag.
    if ((alinhamento & Qt::AlignVertical_Mask) == 0) alinhamento |= Qt::AlignVCenter;
    rotulo->setAlignment(alinhamento);
    rotulo->setFont(fonteTexto(estilo));
    // Always true for a RotuloQuebraLivre, which is how layouts learn that its height follows its
    // width.
    rotulo->setWordWrap(estilo.quebra || estilo.quebraEmQualquerPonto);
    if (estilo.corTema != nullptr) rotulo->setProperty("corTema", QString::fromLatin1(estilo.corTema));
    if (estilo.selecionavel) {
        rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    return rotulo;
}

QLabel* RotuloDe(const QString& texto, QWidget* campo, EstiloTexto estilo) {
    QLabel* rotulo = Rotulo(texto, estilo);
    rotulo->setBuddy(campo);
    // Example: "&Nome:" loses the '&', is trimmed, and loses the trailing colon, giving "Nome".
    QString nome = semAtalho(texto).trimmed();
    if (nome.endsWith(u':')) nome.chop(1);
    // Replaces the placeholder name that Entrada or Selecao set earlier, since the accessible name
    // is set again here.
    campo->setAccessibleName(nome.trimmed());
    return rotulo;
}

// --- Entries, selects, buttons --------------------------------------------------------------

QLineEdit* Entrada(const QString& nomeObjeto, const QString& placeholder) {
    auto* entrada = new QLineEdit;
    entrada->setPlaceholderText(placeholder);
    // The placeholder serves as the accessible name until RotuloDe gives it one from a label.
    acessivel(entrada, nomeObjeto, placeholder);
    return entrada;
}

QLineEdit* EntradaSenha(const QString& nomeObjeto, const QString& placeholder) {
    QLineEdit* entrada = Entrada(nomeObjeto, placeholder);
    entrada->setEchoMode(QLineEdit::Password);
    // These hints tell input methods and on-screen keyboards not to predict, store or capitalise
    // what is typed.
    entrada->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    return entrada;
}

QPlainTextEdit* EntradaMultilinha(const QString& nomeObjeto, const QString& placeholder, int linhasVisiveis) {
    auto* entrada = new EditorLinhas(std::max(1, linhasVisiveis));
    entrada->setPlaceholderText(placeholder);
    // Tab moves focus on instead of inserting a tab character, matching the other entries.
    entrada->setTabChangesFocus(true);
    // Grows when a layout offers room, but does not claim the leftover space of a column.
    entrada->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    acessivel(entrada, nomeObjeto, placeholder);
    return entrada;
}

QComboBox* Selecao(const QString& nomeObjeto, const QStringList& opcoes,
                   std::function<void(const QString&)> aoEscolher) {
    auto* selecao = new QComboBox;
    const QString placeholder = QString::fromLatin1(kPlaceholderSelecao);
    selecao->setPlaceholderText(placeholder);
    selecao->addItems(opcoes);
    // Nothing is selected at first, so the placeholder shows and choosing even the first item
    // emits currentIndexChanged.
    selecao->setCurrentIndex(-1);
    acessivel(selecao, nomeObjeto, placeholder);
    if (aoEscolher) {
        QObject::connect(selecao, &QComboBox::currentIndexChanged, selecao,
                         [selecao, aoEscolher = std::move(aoEscolher)](int indice) {
                             // Index -1, which comes from clearing the box or going back to the
                             // placeholder, never reaches the callback.
                             if (indice >= 0) ComBarreira([&] { aoEscolher(selecao->itemText(indice)); });
                         });
    }
    return selecao;
}

QPushButton* Botao(const QString& texto, const QString& nomeObjeto, std::function<void()> aoClicar,
                   Importancia importancia) {
    auto* botao = new QPushButton(texto);
    acessivel(botao, nomeObjeto, semAtalho(texto).trimmed());
    switch (importancia) {
        case Importancia::Padrao: botao->setProperty("importancia", QStringLiteral("padrao")); break;
        case Importancia::Alta: botao->setProperty("importancia", QStringLiteral("alta")); break;
        case Importancia::Perigo: botao->setProperty("importancia", QStringLiteral("perigo")); break;
    }
    // Keeps the button from becoming the default when it gains focus inside a dialog, so Enter
    // does not press it.
    botao->setAutoDefault(false);
    // The button is the connection's context, so the callback is released together with the
    // button.
    if (aoClicar) QObject::connect(botao, &QPushButton::clicked, botao, [f = std::move(aoClicar)] { ComBarreira(f); });
    return botao;
}

// --- Dialogs ----------------------------------------------------------------------------------

QMessageBox* MostrarErro(QWidget* janela, const QString& mensagem) {
    return abrirDialogo(janela, QMessageBox::Critical, kDialogoErro, QStringLiteral("Erro"), mensagem,
                        QMessageBox::Ok);
}

QMessageBox* MostrarErro(QWidget* janela, const vobrix::Erro& erro) {
    // Converted from UTF-8 and shown with the same title and icon as any other error.
    return MostrarErro(janela, QString::fromStdString(erro.mensagem()));
}

QMessageBox* MostrarInformacao(QWidget* janela, const QString& titulo, const QString& mensagem) {
    return abrirDialogo(janela, QMessageBox::Information, kDialogoInformacao, titulo, mensagem, QMessageBox::Ok);
}

QMessageBox* MostrarConfirmacao(QWidget* janela, const QString& titulo, const QString& mensagem,
                                std::function<void(bool)> resposta) {
    QMessageBox* caixa = abrirDialogo(janela, QMessageBox::Question, kDialogoConfirmacao, titulo, mensagem,
                                      QMessageBox::Yes | QMessageBox::No);
    // A stray Enter must not confirm a transfer: "Não" is the default.
    caixa->setDefaultButton(QMessageBox::No);
    // Escape also counts as "Não".
    caixa->setEscapeButton(QMessageBox::No);
    // `finished` comes exactly once however the box is closed.
    QObject::connect(caixa, &QDialog::finished, caixa, [caixa, resposta = std::move(resposta)](int) {
        // Only a press on "Sim" gives true; every other way of closing gives false.
        const bool sim = caixa->clickedButton() == caixa->button(QMessageBox::Yes);
        if (resposta) ComBarreira([&] { resposta(sim); });
    });
    return caixa;
}

// --- String binding ---------------------------------------------------------------------------

VinculoTexto::VinculoTexto(QString inicial, QObject* pai) : QObject(pai), valor_(std::move(inicial)) {}

// Setting the same text again emits nothing, so bound labels are not reset.
void VinculoTexto::definir(const QString& valor) {
    if (valor == valor_) return;
    valor_ = valor;
    emit mudou(valor_);
}

QLabel* RotuloVinculado(VinculoTexto* vinculo, EstiloTexto estilo) {
    QLabel* rotulo = Rotulo(vinculo->valor(), estilo);
    // The label is the receiver, so the connection ends when either the binding or the label is
    // destroyed.
    QObject::connect(vinculo, &VinculoTexto::mudou, rotulo, &QLabel::setText);
    return rotulo;
}

// --- Cards and logo ---------------------------------------------------------------------------

QWidget* CriarLogoVobrix(double tamanho) {
    auto* quadrado = new Retangulo(QColor(0x10, 0xB9, 0x81));
    // Corners at one third of the size; Retangulo caps the radius at half a side.
    quadrado->definirRaio(tamanho / 3);
    const int lado = static_cast<int>(std::ceil(tamanho));
    quadrado->definirTamanhoMinimo({lado, lado});
    // The letter's pixel size is 65% of the logo's side.
    auto* letra = new TextoPintado(QStringLiteral("V"), QColor(0x06, 0x08, 0x10), 0.65 * tamanho, true);
    letra->definirAlinhamento(Qt::AlignCenter);
    // The square is the bottom layer; Centralizado keeps the letter at its size hint in the middle
    // of it.
    QWidget* logo = Sobreposto({quadrado, Centralizado(letra)});
    logo->setObjectName(QStringLiteral("logoVobrix"));
    logo->setAccessibleName(QStringLiteral("Vobrix"));
    // A fixed size, so layouts never stretch or squeeze the logo away from its square.
    logo->setFixedSize(lado, lado);
    return logo;
}

QWidget* CriarCardCustomizado(QWidget* conteudo, QColor preenchimento) {
    constexpr qreal kRaio = 12;
    // An invalid colour, such as a default-constructed QColor, falls back to the theme's input
    // background.
    auto* fundo = new Retangulo(preenchimento.isValid() ? preenchimento : CorTema(u"inputBackground"));
    fundo->setObjectName(QStringLiteral("fundoCard"));
    fundo->definirRaio(kRaio);
    auto* contorno = new Retangulo(Qt::transparent);
    contorno->setObjectName(QStringLiteral("contornoCard"));
    contorno->definirContorno(CorTema(u"separator"), 1);
    contorno->definirRaio(kRaio);
    // Fill at the bottom, outline over it, content on top; both rectangles let mouse events
    // through, and the outline stays transparent inside.
    return Sobreposto({fundo, contorno, ComMargem(conteudo)});
}

QString EncurtarEndereco(const QString& endereco) {
    return QString::fromStdString(vobrix::texto::Encurtar(endereco.toStdString(), 16, 8, 8));
}

QWidget* CriarCryptoCard(const QString& endereco, const QString& saldo, const QString& saldoTovrel,
                         QMainWindow* janela, std::function<void()> enviar, std::function<void()> receber) {
    QLabel* rede = Rotulo(QStringLiteral("VOBRIX MAINNET"), {.negrito = true});
    QLabel* finalidade = Rotulo(QStringLiteral("⚡ Fast Finality PoH"), {.alinhamento = Qt::AlignTrailing, .italico = true});

    auto* valor = new TextoPintado(saldo, QColor(0x10, 0xB9, 0x81), 28, true);
    valor->setObjectName(QStringLiteral("textoSaldo"));
    auto* valorTovrel = new TextoPintado(saldoTovrel, CorTema(u"disabled"), 12);
    valorTovrel->setObjectName(QStringLiteral("textoSaldoTovrel"));

    QLabel* curto = Rotulo(EncurtarEndereco(endereco), {.monoespacado = true});
    curto->setObjectName(QStringLiteral("rotuloEnderecoCurto"));
    // The shortened text is shown, and the full address stays reachable through the tooltip.
    curto->setToolTip(endereco);
    // Captures the full address by value, so the button copies it even after this function
    // returns.
    QPushButton* copiar = Botao(QStringLiteral("📋 Copiar"), QStringLiteral("botaoCopiarEndereco"), [endereco, janela] {
        QGuiApplication::clipboard()->setText(endereco);
        MostrarInformacao(janela, QStringLiteral("Copiado"),
                          QStringLiteral("Chave pública copiada para a área de transferência!"));
    });
    copiar->setAccessibleDescription(QStringLiteral("Copiar o endereço completo"));

    QWidget* lista = Vertical({
        Horizontal({CriarLogoVobrix(32), rede, Espacador, finalidade}),
        Separador(),
        Rotulo(QStringLiteral("Saldo Disponível")),
        valor,
        valorTovrel,
        Rotulo(QString()),
        Horizontal({Rotulo(QStringLiteral("Endereço:")), curto, copiar}),
        Rotulo(QString()),
        GradeAdaptativa(2, {Botao(QStringLiteral("↗️  Enviar Vobrix"), QStringLiteral("botaoEnviarVobrix"),
                                  std::move(enviar), Importancia::Alta),
                            Botao(QStringLiteral("↙️  Receber Fundos"), QStringLiteral("botaoReceberFundos"),
                                  std::move(receber))}),
    });
    // The fill is chosen once while building; the card keeps it even if the theme changes later.
    QWidget* card = CriarCardCustomizado(
        lista, temaAtual() == u"light" ? QColor(0xEE, 0xF2, 0xF6) : QColor(0x0C, 0x10, 0x24));
    card->setObjectName(QStringLiteral("cryptoCard"));
    return card;
}

}  // namespace ui
