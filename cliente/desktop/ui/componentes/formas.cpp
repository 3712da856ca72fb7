/*
 * Widgets that paint plain shapes, text and pictures in the colours they were given, plus a badge
 * pixmap for places that take an image rather than a widget. Most of the shapes let mouse events
 * fall through to whatever lies beneath them, and their size hints come from a stored minimum, a
 * diameter or the text's font metrics. An image first tries a picture redrawn for the device
 * pixels it covers, cached until its pixel size or density changes, and otherwise scales its
 * stored picture. The first image ever built also teaches the accessibility layer to present
 * images as graphics.
 */
#include "ui/componentes/formas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/theme.h"

namespace ui {
namespace {

// Screen readers announce an Imagem as a picture, by its accessible name.
QAccessibleInterface* acessoImagem(const QString& classe, QObject* objeto) {
    // Compares the exact class name, so a subclass declaring its own Q_OBJECT does not match;
    // returning null leaves the object to the other factories and Qt's default.
    if (classe == QLatin1String(Imagem::staticMetaObject.className()) && objeto != nullptr && objeto->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(objeto), QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

// --- Painted shapes -------------------------------------------------------------------------

Retangulo::Retangulo(QColor preenchimento, QWidget* pai) : QWidget(pai), preenchimento_(preenchimento) {
    // Clicks and hovering go to the widget underneath, so a shape can sit behind or over controls.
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
    // Only the size hint changes, so the layout is told, not just a repaint.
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
    // Clamped to half the shorter side: a 40x20 area with raio 100 draws with radius 10, a pill.
    const qreal raio = std::min({raio_, r.width() / 2, r.height() / 2});
    p.drawRoundedRect(r, raio, raio);
}

Circulo::Circulo(QColor preenchimento, qreal diametroMinimo, QWidget* pai)
    : QWidget(pai), preenchimento_(preenchimento), diametro_(diametroMinimo) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Circulo::definirContorno(QColor cor, qreal largura) {
    contorno_ = cor;
    largura_ = largura;
    update();
}

QSize Circulo::sizeHint() const {
    // Rounded up so a diameter of 20.5 asks for 21 pixels, never fewer than the circle needs.
    const int d = static_cast<int>(std::ceil(diametro_));
    return {d, d};
}

void Circulo::paintEvent(QPaintEvent* /*evento*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal meia = largura_ > 0 && contorno_.alpha() > 0 ? largura_ / 2 : 0;
    // A 50x30 widget with a stroke of 4 gives meia 2 and d 26, so the circle sits at (12, 2) with
    // size 26x26.
    const qreal d = std::min(width(), height()) - 2 * meia;
    const QRectF r(QPointF(width() / 2.0 - d / 2, height() / 2.0 - d / 2), QSizeF(d, d));
    p.setPen(meia > 0 ? QPen(contorno_, largura_) : QPen(Qt::NoPen));
    p.setBrush(preenchimento_);
    p.drawEllipse(r);
}

TextoPintado::TextoPintado(QString texto, QColor cor, qreal tamanho, bool negrito, QWidget* pai)
    : QWidget(pai), texto_(std::move(texto)), cor_(cor), alinhamento_(Qt::AlignLeading | Qt::AlignVCenter) {
    QFont f = TemaInstalado().Fonte({.negrito = negrito});
    // Rounded to whole pixels and at least 1, so a size of 0.3 still yields a usable font.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(tamanho))));
    setFont(f);
    setAccessibleName(texto_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextoPintado::definirAlinhamento(Qt::Alignment alinhamento) {
    alinhamento_ = alinhamento;
    update();
}

void TextoPintado::definirTexto(const QString& texto) {
    // Unchanged text skips the relayout and repaint.
    if (texto == texto_) return;
    texto_ = texto;
    setAccessibleName(texto_);
    updateGeometry();
    update();
}

QSize TextoPintado::sizeHint() const {
    const QFontMetrics m(font());
    // No padding: exactly the text's advance and the font's line height.
    return {m.horizontalAdvance(texto_), m.height()};
}

void TextoPintado::paintEvent(QPaintEvent* /*evento*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(cor_);
    // Leading becomes left, or right in a right-to-left layout.
    p.drawText(rect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alinhamento_)), texto_);
}

Imagem::Imagem(QImage imagem, QSize minimo, QWidget* pai)
    : QWidget(pai), imagem_(std::move(imagem)), minimo_(minimo) {
    // A function-local static, so the factory is installed once per process, on the first Imagem
    // built.
    static const bool instalado = [] {
        QAccessible::installFactory(acessoImagem);
        return true;
    }();
    (void)instalado;
}

// Each dimension is the larger of the two: minimum 100x100 with a 64x200 image gives 100x200.
QSize Imagem::sizeHint() const { return minimo_.expandedTo(imagem_.size()); }

void Imagem::definirRedesenho(Redesenho redesenho) {
    redesenho_ = std::move(redesenho);
    // Dropping the cache makes the next paint call the new function.
    redesenhada_ = QImage();
    pixelsRedesenhada_ = QSize();
    escalaRedesenhada_ = 0;
    update();
}

bool Imagem::pintarRedesenhada(QPainter& p, QSize alvo) {
    // Only when nothing but the screen's density stands between the widget and its pixels.
    if (!redesenho_ || p.worldTransform().type() > QTransform::TxTranslate) return false;
    const qreal escala = p.device()->devicePixelRatioF();
    // Truncated: 101x101 at density 1.5 asks for 151x151.
    const QSize pixels(static_cast<int>(alvo.width() * escala), static_cast<int>(alvo.height() * escala));
    if (pixels.isEmpty()) return false;
    if (pixels != pixelsRedesenhada_ || escala != escalaRedesenhada_) {
        redesenhada_ = redesenho_(pixels);
        redesenhada_.setDevicePixelRatio(escala);
        pixelsRedesenhada_ = pixels;
        escalaRedesenhada_ = escala;
    }
    // A wrong-sized or null result stays cached, so the function is not called again until the
    // size or density changes.
    if (redesenhada_.size() != pixels) return false;
    const QSizeF lado = QSizeF(pixels) / escala;
    p.drawImage(QPointF((width() - lado.width()) / 2, (height() - lado.height()) / 2), redesenhada_);
    return true;
}

void Imagem::paintEvent(QPaintEvent* /*evento*/) {
    if (imagem_.isNull()) return;
    QPainter p(this);
    // Scales up as well as down: 200x100 in a 300x300 widget becomes 300x150.
    const QSize alvo = imagem_.size().scaled(size(), Qt::KeepAspectRatio);
    if (pintarRedesenhada(p, alvo)) return;
    // Sharp edges when drawn at its own size or larger (on a high-density screen too), so a
    // QR code keeps square modules; smoothing only helps when shrinking.
    const bool reduzindo = alvo.width() * devicePixelRatioF() < imagem_.width();
    p.setRenderHint(QPainter::SmoothPixmapTransform, reduzindo);
    const QRect r(QPoint((width() - alvo.width()) / 2, (height() - alvo.height()) / 2), alvo);
    p.drawImage(r, imagem_);
}

QPixmap PintarSelo(QColor fundo, QColor corSimbolo, const QString& simbolo, int lado, qreal escala) {
    // A density below 1 is treated as 1.
    escala = std::max<qreal>(escala, 1);
    // A side of 32 at density 1.5 needs a 48-pixel pixmap.
    const int fisico = static_cast<int>(std::ceil(lado * escala));
    QPixmap selo(fisico, fisico);
    selo.setDevicePixelRatio(escala);
    selo.fill(Qt::transparent);
    QPainter p(&selo);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF area(0, 0, lado, lado);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawEllipse(area);
    QFont f = TemaInstalado().Fonte({.negrito = true});
    // The symbol is 60% of the side: 32 gives 19.2, rounded to 19 pixels.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(lado * 0.6))));
    p.setFont(f);
    p.setPen(corSimbolo);
    p.drawText(area, Qt::AlignCenter, simbolo);
    return selo;
}

}  // namespace ui
