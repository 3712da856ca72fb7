#include "ui/componentes/campos.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <utility>

#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {
namespace {

// Enter presses a focused button as Space does: a keyboard user expects either. Qt leaves it
// to buttons of dialogs, and these live in the main window. A key held down presses once.
// False for any other key, which the button handles as usual.
bool pressionarComEnter(QAbstractButton* botao, QKeyEvent* evento) {
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    const bool semModificador = (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!enter || !semModificador) return false;
    if (!evento->isAutoRepeat()) botao->animateClick();
    evento->accept();
    return true;
}

class BotaoTeclado final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* evento) override {
        if (!pressionarComEnter(this, evento)) QPushButton::keyPressEvent(evento);
    }
};

// A multi-line entry as tall as the lines it should show, not Qt's fixed default.
class EditorLinhas final : public QPlainTextEdit {
public:
    explicit EditorLinhas(int linhas) : linhas_(linhas) {}
    [[nodiscard]] QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int altura = linhas_ * fontMetrics().lineSpacing() +
                           2 * static_cast<int>(document()->documentMargin()) + m.top() + m.bottom();
        return {QPlainTextEdit::sizeHint().width(), altura};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int linhas_;
};

// A wrapping label that remembers its last few heights. Layouts ask a wrapping label for its
// height at several widths, and again each time anything around it moves; every answer lays
// the whole text out anew, and a colour emoji in it costs a PNG decode each time (the font
// engine never keeps the colour glyph's metrics). The key holds everything the height depends
// on that can change without an event; what comes with one (a new font, style, direction,
// frame or contents margins, a polish) clears it.
class RotuloQuebra : public QLabel {
public:
    explicit RotuloQuebra(const QString& texto) : QLabel(texto) {}

    [[nodiscard]] int heightForWidth(int largura) const override {
        const Chave chave{largura, text(), textFormat(), margin(), indent(), alignment(), wordWrap(), minimumSize()};
        for (const Medida& m : medidas_) {
            if (m.valida && m.chave == chave) return m.altura;
        }
        Medida& nova = medidas_[proxima_++ % medidas_.size()];
        nova = {chave, medirAltura(largura), true};
        return nova.altura;
    }

protected:
    // What a subclass measures instead of QLabel.
    [[nodiscard]] virtual int medirAltura(int largura) const { return QLabel::heightForWidth(largura); }

    void changeEvent(QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::LayoutDirectionChange:
                esquecer();
                break;
            default:
                break;
        }
        QLabel::changeEvent(evento);
    }
    bool event(QEvent* evento) override {
        if (evento->type() == QEvent::ContentsRectChange || evento->type() == QEvent::Polish) esquecer();
        return QLabel::event(evento);
    }

private:
    struct Chave {
        int largura;
        QString texto;
        Qt::TextFormat formato;
        int margem;
        int recuo;
        Qt::Alignment alinhamento;
        bool quebra;
        QSize minimo;
        bool operator==(const Chave&) const = default;
    };
    struct Medida {
        Chave chave{};
        int altura = 0;
        bool valida = false;
    };

    void esquecer() {
        for (Medida& m : medidas_) m.valida = false;
    }

    // A screen going up asks for five widths or so (the form's, the scrolled area's with and
    // without its bar...), and some of them again.
    mutable std::array<Medida, 8> medidas_{};
    mutable std::size_t proxima_ = 0;
};

// A label that wraps anywhere, inside a word too: a 66-character address or a hash has no
// word boundary, and a word-wrapping label would cut it at the edge of a narrow window.
class RotuloQuebraLivre final : public RotuloQuebra {
public:
    explicit RotuloQuebraLivre(const QString& texto) : RotuloQuebra(texto) {
        // Tells the layouts that the height depends on the width.
        setWordWrap(true);
    }

    // One line when there is room for it...
    [[nodiscard]] QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int largura = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        return {largura, heightForWidth(largura)};
    }
    // ...and down to a few characters per line when there is not. As for any wrapping label,
    // the minimum height is one line: the layouts ask heightForWidth for the real one.
    [[nodiscard]] QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        const int largura = 4 * fontMetrics().horizontalAdvance(u'W') + m.left() + m.right() + 2 * margin();
        return {largura, sizeHint().height()};
    }

protected:
    [[nodiscard]] int medirAltura(int largura) const override {
        const QMargins m = contentsMargins();
        const int util = std::max(1, largura - m.left() - m.right() - 2 * margin());
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, util, 1 << 20), bandeiras(), text());
        return r.height() + m.top() + m.bottom() + 2 * margin();
    }

    void paintEvent(QPaintEvent* /*evento*/) override {
        QPainter p(this);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        style()->drawItemText(&p, area, bandeiras(), palette(), isEnabled(), text(), foregroundRole());
    }

private:
    [[nodiscard]] int bandeiras() const {
        return static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWrapAnywhere;
    }
};

// One line that, when its column is narrower than the text, is drawn in a smaller size, down to
// 70 % of its own, instead of pushing the column past the window's edge: a recovery word on a
// phone must be read whole, never cut.
class RotuloEncolhivel final : public QLabel {
public:
    using QLabel::QLabel;

    [[nodiscard]] QSize minimumSizeHint() const override {
        const QMargins m = contentsMargins();
        const int largura = QFontMetrics(fonteMenor()).horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        return {largura, sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent* /*evento*/) override {
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        QFont f = font();
        const int menor = fonteMenor().pixelSize();
        while (f.pixelSize() > menor && QFontMetrics(f).horizontalAdvance(text()) > area.width()) {
            f.setPixelSize(f.pixelSize() - 1);
        }
        QPainter p(this);
        p.setFont(f);
        const auto alinhamento = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
        style()->drawItemText(&p, area, alinhamento, palette(), isEnabled(), text(), foregroundRole());
    }

private:
    [[nodiscard]] QFont fonteMenor() const {
        QFont f = font();
        if (f.pixelSize() > 0) f.setPixelSize(std::max(1, f.pixelSize() * 7 / 10));
        return f;
    }
};

QString semAtalho(QString texto) { return texto.remove(u'&'); }

void acessivel(QWidget* w, const QString& nomeObjeto, const QString& nomeAcessivel) {
    w->setObjectName(nomeObjeto);
    w->setAccessibleName(nomeAcessivel);
    w->setFocusPolicy(Qt::StrongFocus);
}

// An entry named by its label still has its placeholder's hint to tell: screen readers get it
// as the description.
void acessivelComDica(QWidget* w, const QString& nomeObjeto, const QString& placeholder) {
    acessivel(w, nomeObjeto, placeholder);
    w->setAccessibleDescription(placeholder);
}

QFont fonteTexto(EstiloTexto estilo) {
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

}  // namespace

// --- Labels ---------------------------------------------------------------------------------

QLabel* Rotulo(const QString& texto, EstiloTexto estilo) {
    QLabel* rotulo = nullptr;
    if (estilo.quebraEmQualquerPonto) {
        rotulo = new RotuloQuebraLivre(texto);
    } else if (estilo.encolherParaCaber) {
        rotulo = new RotuloEncolhivel(texto);
    } else if (estilo.quebra) {
        rotulo = new RotuloQuebra(texto);
    } else {
        rotulo = new QLabel(texto);
    }
    rotulo->setTextFormat(Qt::PlainText);
    Qt::Alignment alinhamento = estilo.alinhamento;
    if ((alinhamento & Qt::AlignVertical_Mask) == 0) alinhamento |= Qt::AlignVCenter;
    rotulo->setAlignment(alinhamento);
    rotulo->setFont(fonteTexto(estilo));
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
    QString nome = semAtalho(texto).trimmed();
    if (nome.endsWith(u':')) nome.chop(1);
    campo->setAccessibleName(nome.trimmed());
    return rotulo;
}

// --- Entries, selects, buttons --------------------------------------------------------------

QLineEdit* Entrada(const QString& nomeObjeto, const QString& placeholder) {
    auto* entrada = new QLineEdit;
    entrada->setPlaceholderText(placeholder);
    acessivelComDica(entrada, nomeObjeto, placeholder);
    return entrada;
}

QLineEdit* EntradaSenha(const QString& nomeObjeto, const QString& placeholder) {
    QLineEdit* entrada = Entrada(nomeObjeto, placeholder);
    entrada->setEchoMode(QLineEdit::Password);
    entrada->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    return entrada;
}

QPlainTextEdit* EntradaMultilinha(const QString& nomeObjeto, const QString& placeholder, int linhasVisiveis) {
    auto* entrada = new EditorLinhas(std::max(1, linhasVisiveis));
    entrada->setPlaceholderText(placeholder);
    entrada->setTabChangesFocus(true);
    // Grows when a layout offers room, but does not claim the leftover space of a column.
    entrada->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    acessivelComDica(entrada, nomeObjeto, placeholder);
    return entrada;
}

QString TextoDica(const QString& texto) {
    return Qt::mightBeRichText(texto) ? Qt::convertFromPlainText(texto, Qt::WhiteSpaceNormal) : texto;
}

CaixaSelecao::CaixaSelecao(QWidget* pai) : QComboBox(pai) {
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& texto) {
        setToolTip(TextoDica(texto));
        setAccessibleDescription(texto);
    });
}

QString CaixaSelecao::encurtar(const QString& texto, const QStyleOptionComboBox& opcao) const {
    const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(texto, Qt::ElideMiddle, campo.width());
}

QString CaixaSelecao::textoExibido() const {
    QStyleOptionComboBox opcao;
    initStyleOption(&opcao);
    return encurtar(currentIndex() < 0 ? placeholderText() : opcao.currentText, opcao);
}

// QComboBox's own painting, with the text shortened in the middle instead of cut at the end.
void CaixaSelecao::paintEvent(QPaintEvent* /*evento*/) {
    QStylePainter p(this);
    p.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opcao;
    initStyleOption(&opcao);
    p.drawComplexControl(QStyle::CC_ComboBox, opcao);
    if (currentIndex() < 0) opcao.palette.setBrush(QPalette::ButtonText, opcao.palette.placeholderText());
    opcao.currentText = textoExibido();
    p.drawControl(QStyle::CE_ComboBoxLabel, opcao);

    // A flat chevron in the text colour: without a visible arrow the box reads as a text field.
    const QRectF seta = style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxArrow, this);
    const QPointF c = seta.center();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text), 1.6,
                  Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({c + QPointF(-5, -2.5), c + QPointF(0, 2.5), c + QPointF(5, -2.5)}));
}

QComboBox* Selecao(const QString& nomeObjeto, const QStringList& opcoes,
                   std::function<void(const QString&)> aoEscolher) {
    auto* selecao = new CaixaSelecao;
    const QString placeholder = QString::fromLatin1(kPlaceholderSelecao);
    selecao->setPlaceholderText(placeholder);
    selecao->addItems(opcoes);
    selecao->setCurrentIndex(-1);
    acessivel(selecao, nomeObjeto, placeholder);
    if (aoEscolher) {
        QObject::connect(selecao, &QComboBox::currentIndexChanged, selecao,
                         [selecao, aoEscolher = std::move(aoEscolher)](int indice) {
                             if (indice >= 0) ComBarreira([&] { aoEscolher(selecao->itemText(indice)); });
                         });
    }
    return selecao;
}

QPushButton* Botao(const QString& texto, const QString& nomeObjeto, std::function<void()> aoClicar,
                   Importancia importancia) {
    auto* botao = new BotaoTeclado(texto);
    acessivel(botao, nomeObjeto, semAtalho(texto).trimmed());
    switch (importancia) {
        case Importancia::Padrao: botao->setProperty("importancia", QStringLiteral("padrao")); break;
        case Importancia::Alta: botao->setProperty("importancia", QStringLiteral("alta")); break;
        case Importancia::Perigo: botao->setProperty("importancia", QStringLiteral("perigo")); break;
    }
    botao->setAutoDefault(false);
    if (aoClicar) QObject::connect(botao, &QPushButton::clicked, botao, [f = std::move(aoClicar)] { ComBarreira(f); });
    return botao;
}

BotaoOlho::BotaoOlho(QWidget* pai) : QAbstractButton(pai) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);  // repainted as the pointer comes and goes
}

void BotaoOlho::definirRiscado(bool riscado) {
    if (riscado == riscado_) return;
    riscado_ = riscado;
    update();
}

QSize BotaoOlho::sizeHint() const {
    // As tall as a line of text plus a button's breathing room, and square.
    const int lado = fontMetrics().height() + 10;
    return {lado, lado};
}

void BotaoOlho::keyPressEvent(QKeyEvent* evento) {
    if (!pressionarComEnter(this, evento)) QAbstractButton::keyPressEvent(evento);
}

void BotaoOlho::paintEvent(QPaintEvent* /*evento*/) {
    const QPalette& cores = palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The states every other button shows: a fill under the pointer or while pressed, an
    // outline in the primary colour while the keyboard is on it.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal raio = std::min<qreal>(TamanhoTema(u"buttonRadius"), area.height() / 2);
    p.setPen(hasFocus() ? QPen(cores.color(QPalette::Highlight), 1) : QPen(Qt::NoPen));
    p.setBrush(isDown() || underMouse() ? cores.brush(QPalette::Midlight) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(area, raio, raio);

    const qreal lado = std::min(width(), height());
    const QPointF centro = QRectF(rect()).center();
    const qreal meiaLargura = lado * 0.3;
    const qreal meiaAltura = meiaLargura * 0.6;
    const qreal traco = std::max<qreal>(1.5, lado / 18);
    const QColor cor = cores.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);

    // Two curves whose control points sit 4/3 of the half-height out reach exactly the
    // half-height: an almond as wide as 60 % of the button.
    const qreal alcance = meiaAltura * 4 / 3;
    QPainterPath contorno(centro + QPointF(-meiaLargura, 0));
    contorno.cubicTo(centro + QPointF(-meiaLargura * 0.55, -alcance), centro + QPointF(meiaLargura * 0.55, -alcance),
                     centro + QPointF(meiaLargura, 0));
    contorno.cubicTo(centro + QPointF(meiaLargura * 0.55, alcance), centro + QPointF(-meiaLargura * 0.55, alcance),
                     centro + QPointF(-meiaLargura, 0));

    // The eye is drawn on a layer of its own, so that the stroke across it can cut a clean gap
    // through the outline beneath, whatever the button sits on.
    const qreal escala = devicePixelRatioF();
    QImage camada((QSizeF(size()) * escala).toSize(), QImage::Format_ARGB32_Premultiplied);
    camada.setDevicePixelRatio(escala);
    camada.fill(Qt::transparent);
    QPainter q(&camada);
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(QPen(cor, traco, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    q.setBrush(Qt::NoBrush);
    q.drawPath(contorno);
    q.setPen(Qt::NoPen);
    q.setBrush(cor);
    q.drawEllipse(centro, meiaAltura * 0.55, meiaAltura * 0.55);
    if (riscado_) {
        const QLineF risco(centro + QPointF(-meiaLargura * 0.8, -meiaLargura * 0.8),
                           centro + QPointF(meiaLargura * 0.8, meiaLargura * 0.8));
        q.setCompositionMode(QPainter::CompositionMode_Clear);
        q.setPen(QPen(Qt::transparent, traco * 3, Qt::SolidLine, Qt::RoundCap));
        q.drawLine(risco);
        q.setCompositionMode(QPainter::CompositionMode_SourceOver);
        q.setPen(QPen(cor, traco, Qt::SolidLine, Qt::RoundCap));
        q.drawLine(risco);
    }
    q.end();
    p.drawImage(QPointF(0, 0), camada);
}

}  // namespace ui
