#include "ui/componentes/containers.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QEvent>
#include <QLayout>
#include <QPointer>

#include <algorithm>
#include <utility>

#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {
namespace {

bool movelGlobal = false;

int espacamento() { return TamanhoTema(u"padding"); }

// A new widget with a new layout of type L already set on it. The layout gets its widget
// before any item: a widget added to a layout without one is left without a parent, and one
// that the layout then shows (a stack shows its current layer) becomes a top-level window
// that is mapped and withdrawn again when the layout finally gets its widget.
template <typename L, typename... Args>
std::pair<QWidget*, L*> recipiente(Args&&... args) {
    auto* w = new QWidget;
    auto* layout = new L(std::forward<Args>(args)...);
    w->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    return {w, layout};
}

// Boxes pack their items at the start, as the screens are described: without a spacer or an
// item that wants to grow along the box, the leftover space goes after the last item.
QWidget* caixa(QBoxLayout::Direction direcao, const std::vector<Item>& itens) {
    auto [w0, layout] = recipiente<QBoxLayout>(direcao);
    layout->setSpacing(espacamento());
    const bool horizontal = direcao == QBoxLayout::LeftToRight;
    bool algoCresce = false;
    for (const Item& item : itens) {
        if (item.espaco()) {
            layout->addStretch(1);
            algoCresce = true;
        } else if (QWidget* w = item.widget()) {
            layout->addWidget(w);
            const QSizePolicy::Policy p =
                horizontal ? w->sizePolicy().horizontalPolicy() : w->sizePolicy().verticalPolicy();
            algoCresce = algoCresce || (p & QSizePolicy::ExpandFlag) != 0;
        }
    }
    if (!algoCresce) layout->addStretch(1);
    return w0;
}

// A layout that keeps its items in a plain list, in the order added.
class LayoutLista : public QLayout {
public:
    LayoutLista() = default;
    ~LayoutLista() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    LayoutLista(const LayoutLista&) = delete;
    LayoutLista& operator=(const LayoutLista&) = delete;

    void addItem(QLayoutItem* item) override { itens_.append(item); }
    [[nodiscard]] int count() const override { return static_cast<int>(itens_.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int i) const override { return itens_.value(i); }
    QLayoutItem* takeAt(int i) override {
        return i >= 0 && i < itens_.size() ? itens_.takeAt(i) : nullptr;
    }
    // Wrapped labels need more lines when narrower: the height follows the width.
    [[nodiscard]] bool hasHeightForWidth() const override {
        return std::any_of(itens_.begin(), itens_.end(), [](const QLayoutItem* i) { return i->hasHeightForWidth(); });
    }

protected:
    QList<QLayoutItem*> itens_;
};

// Equal cells in `quantas` columns (landscape window) or `quantas` rows (portrait window).
class LayoutGradeAdaptativa final : public LayoutLista {
public:
    explicit LayoutGradeAdaptativa(int quantas) : quantas_(std::max(1, quantas)) {}

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] QSize sizeHint() const override { return total(&QLayoutItem::sizeHint); }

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
        QLayout::setGeometry(area);
        const bool retrato = emRetrato();
        if (retrato != retratoAnterior_) {
            retratoAnterior_ = retrato;
            // Our size hint changed with the orientation; ask for a new layout pass later
            // rather than from inside this one.
            QMetaObject::invokeMethod(this, [this] { invalidate(); }, Qt::QueuedConnection);
        }
        const auto [colunas, linhas] = grade();
        const QRect r = contentsRect();
        const int esp = spacing();
        const int largura = (r.width() - (colunas - 1) * esp) / colunas;
        const int altura = (r.height() - (linhas - 1) * esp) / linhas;
        for (int i = 0; i < count(); ++i) {
            const int coluna = i % colunas;
            const int linha = i / colunas;
            itens_[i]->setGeometry(
                QRect(r.x() + coluna * (largura + esp), r.y() + linha * (altura + esp), largura, altura));
        }
    }

private:
    // A desktop is always landscape, however its window is shaped; only a phone turns.
    [[nodiscard]] bool emRetrato() const {
        if (!EhDispositivoMovel()) return false;
        const QWidget* dono = parentWidget();
        if (dono == nullptr) return false;
        const QWidget* janela = dono->window();
        return janela->height() > janela->width();
    }

    [[nodiscard]] std::pair<int, int> grade() const {
        const int n = std::max(1, count());
        const int outras = (n + quantas_ - 1) / quantas_;
        return emRetrato() ? std::pair{outras, quantas_} : std::pair{quantas_, outras};
    }

    [[nodiscard]] QSize total(QSize (QLayoutItem::*medida)() const) const {
        QSize celula(0, 0);
        for (const QLayoutItem* item : itens_) celula = celula.expandedTo((item->*medida)());
        const auto [colunas, linhas] = grade();
        const int esp = spacing();
        const QMargins m = contentsMargins();
        return {colunas * celula.width() + (colunas - 1) * esp + m.left() + m.right(),
                linhas * celula.height() + (linhas - 1) * esp + m.top() + m.bottom()};
    }

    int quantas_;
    bool retratoAnterior_ = false;
};

// Every item over the whole area, in the order added (the last on top), sized to the largest
// item. Unlike QStackedLayout it shows none of its widgets: a widget shown before its window is
// polished there and then, and polished again, with all its children, each time the tree it
// sits in is put into another container, which is how the screens are built.
class LayoutSobreposto final : public LayoutLista {
public:
    // Measured as QStackedLayout measures: the widgets themselves, hidden ones included.
    [[nodiscard]] QSize sizeHint() const override {
        QSize s(0, 0);
        for (const QLayoutItem* item : itens_) {
            if (const QWidget* w = item->widget()) {
                QSize ws = w->sizeHint();
                if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) ws.setWidth(0);
                if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored) ws.setHeight(0);
                s = s.expandedTo(ws);
            }
        }
        return s;
    }
    [[nodiscard]] QSize minimumSize() const override {
        QSize s(0, 0);
        for (const QLayoutItem* item : itens_) s = s.expandedTo(item->minimumSize());
        return s;
    }
    [[nodiscard]] int heightForWidth(int largura) const override {
        int altura = 0;
        for (const QLayoutItem* item : itens_) {
            if (const QWidget* w = item->widget()) altura = std::max(altura, w->heightForWidth(largura));
        }
        return std::max(altura, minimumSize().height());
    }

    void setGeometry(const QRect& area) override {
        QLayout::setGeometry(area);
        for (QLayoutItem* item : itens_) {
            if (QWidget* w = item->widget()) w->setGeometry(area);
        }
    }
};

// Takes its content only when it is polished, which is when the window that holds it is
// shown: QScrollArea::setWidget lays the content out and shows it, so the whole tree would be
// polished there and then, and polished again each time the area is put into another container
// on the way to the window. Until then the content is already its child, so nothing is lost
// if the area never shows.
class AreaRolagem final : public QScrollArea {
public:
    explicit AreaRolagem(QWidget* conteudo) : conteudo_(conteudo) { conteudo->setParent(viewport()); }

protected:
    bool event(QEvent* evento) override {
        const bool tratado = QScrollArea::event(evento);
        if (evento->type() == QEvent::Polish && conteudo_ != nullptr && widget() == nullptr) {
            setWidget(conteudo_);
            conteudo_->setAutoFillBackground(false);
        }
        return tratado;
    }

private:
    QPointer<QWidget> conteudo_;
};

}  // namespace

// --- The window -----------------------------------------------------------------------------

void TrocarTela(QMainWindow* janela, QWidget* tela) {
    // The old screen is deleted only later; what it asked for must not arrive in between.
    CancelarTarefas(janela->centralWidget());
    janela->setCentralWidget(tela);
}

bool EhDispositivoMovel() { return movelGlobal; }

void DefinirDispositivoMovel(bool movel) { movelGlobal = movel; }

// --- Containers -----------------------------------------------------------------------------

QWidget* Vertical(const std::vector<Item>& itens) { return caixa(QBoxLayout::TopToBottom, itens); }

QWidget* Horizontal(const std::vector<Item>& itens) { return caixa(QBoxLayout::LeftToRight, itens); }

QWidget* Borda(QWidget* topo, QWidget* base, QWidget* esquerda, QWidget* direita, QWidget* centro) {
    auto [w, grade] = recipiente<QGridLayout>();
    grade->setSpacing(espacamento());
    if (topo != nullptr) grade->addWidget(topo, 0, 0, 1, 3);
    if (esquerda != nullptr) grade->addWidget(esquerda, 1, 0);
    if (centro != nullptr) grade->addWidget(centro, 1, 1);
    if (direita != nullptr) grade->addWidget(direita, 1, 2);
    if (base != nullptr) grade->addWidget(base, 2, 0, 1, 3);
    grade->setRowStretch(1, 1);
    grade->setColumnStretch(1, 1);
    return w;
}

QWidget* Grade(int colunas, const std::vector<QWidget*>& celulas) {
    colunas = std::max(1, colunas);
    auto [w0, grade] = recipiente<QGridLayout>();
    grade->setSpacing(espacamento());
    int i = 0;
    for (QWidget* w : celulas) {
        if (w == nullptr) continue;
        grade->addWidget(w, i / colunas, i % colunas);
        ++i;
    }
    for (int c = 0; c < colunas; ++c) grade->setColumnStretch(c, 1);
    return w0;
}

QWidget* GradeAdaptativa(int quantas, const std::vector<QWidget*>& celulas) {
    auto [w0, grade] = recipiente<LayoutGradeAdaptativa>(quantas);
    grade->setSpacing(espacamento());
    for (QWidget* w : celulas) {
        if (w != nullptr) grade->addWidget(w);
    }
    return w0;
}

QWidget* Centralizado(QWidget* conteudo) {
    auto [w, grade] = recipiente<QGridLayout>();
    grade->addWidget(conteudo, 0, 0, Qt::AlignCenter);
    return w;
}

QWidget* ComMargem(QWidget* conteudo) {
    auto [w, layout] = recipiente<QVBoxLayout>();
    layout->addWidget(conteudo);
    const int m = espacamento();
    layout->setContentsMargins(m, m, m, m);
    return w;
}

QWidget* Sobreposto(const std::vector<QWidget*>& camadas) {
    auto [w0, pilha] = recipiente<LayoutSobreposto>();
    // Each layer is put on top of the ones before it.
    for (QWidget* w : camadas) {
        if (w != nullptr) pilha->addWidget(w);
    }
    return w0;
}

QScrollArea* RolagemVertical(QWidget* conteudo) {
    auto* area = new AreaRolagem(conteudo);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Not a stop of its own in the Tab order: focusing a field inside scrolls it into view.
    area->setFocusPolicy(Qt::NoFocus);
    conteudo->setObjectName(conteudo->objectName().isEmpty() ? QStringLiteral("conteudoRolagem")
                                                             : conteudo->objectName());
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QFrame* Separador() {
    auto* linha = new QFrame;
    linha->setFrameShape(QFrame::NoFrame);
    linha->setProperty("separador", true);
    linha->setFixedHeight(1);
    linha->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return linha;
}

}  // namespace ui
