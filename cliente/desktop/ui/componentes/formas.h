#pragma once
// Painted shapes: rectangles, circles, fixed-colour text and images.
//
// UI thread only. Included through ui/components.h.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace ui {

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
    void definirTexto(const QString& texto);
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

    // Draws the picture anew for the device pixels it covers, `redesenho(pixels)`, instead of
    // scaling `imagem`: scaled by 1.5, a QR code's modules come out of unequal widths, and one
    // drawn for a plain screen and doubled has smaller modules than the space allows. A null
    // picture, or one of another size than asked for, is scaled as `imagem` is.
    using Redesenho = std::function<QImage(QSize pixels)>;
    void definirRedesenho(Redesenho redesenho);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    bool pintarRedesenhada(QPainter& p, QSize alvo);

    QImage imagem_;
    QSize minimo_;
    Redesenho redesenho_;
    QImage redesenhada_;           // the last drawing made for the screen...
    QSize pixelsRedesenhada_;      // ...the device pixels it was asked for...
    qreal escalaRedesenhada_ = 0;  // ...and the density it was made at
};

// A flat round badge: a filled circle `lado` pixels wide with `simbolo` centred on it in bold,
// painted for `escala` device pixels per pixel so that it stays sharp on a high-density screen
// (for places that take a pixmap rather than a widget, like a message box's icon).
[[nodiscard]] QPixmap PintarSelo(QColor fundo, QColor corSimbolo, const QString& simbolo, int lado, qreal escala);

}  // namespace ui
