#pragma once
// The one QR code maker of the program: a text to an in-memory PNG.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

#include "comum/erro.h"

namespace ui {

// The side of the image when the caller asks for zero or less.
inline constexpr int kLadoQRCodePadrao = 256;

// An in-memory image resource: a name and its PNG bytes, with the image those bytes hold
// (already decoded, ready to show).
struct RecursoImagem {
    QString nome;
    QByteArray png;
    QImage imagem;
};

// The UTF-8 bytes of `texto` as a QR code at error-correction level M (version, mode and mask
// as the encoder chooses), drawn as a square "qrcode.png" of `lado` pixels, or larger when the
// symbol with its 4-module quiet zone needs more; `lado` <= 0 means kLadoQRCodePadrao. Every
// module is a whole square of pixels, dark on light, the symbol centred: nothing is smoothed,
// so the code reads back exactly at any size it is shown at.
// Fails with "falha ao gerar qrcode: %v" when the text does not fit any version at level M.
// No shared state: any thread.
[[nodiscard]] vobrix::Resultado<RecursoImagem> GerarQRCodeResource(const QString& texto, int lado);

// The same drawing without the PNG: what a screen needs to draw the code again at another size.
[[nodiscard]] vobrix::Resultado<QImage> DesenharQRCode(const QString& texto, int lado);

// For Imagem::definirRedesenho: the code of `texto` drawn anew for the device pixels it is
// shown on, the smaller side of `pixels`, so each module covers a whole, equal number of them
// at any screen density; a null image when the text fits no symbol.
[[nodiscard]] std::function<QImage(QSize pixels)> RedesenhoQRCode(const QString& texto);

}  // namespace ui
