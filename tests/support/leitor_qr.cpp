// Converts a Qt image to 8-bit grey and gives ZXing a view of its rows, restricted to QR codes and
// its slower search. It returns the decoded bytes and error-correction level.
#define ZX_USE_UTF8 1
#include "leitor_qr.h"

#include <ZXing/ReadBarcode.h>

namespace apoio {

std::optional<QRLido> LerQRCode(const QImage& imagem) {
    if (imagem.isNull()) return std::nullopt;
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    // The row stride comes from bytesPerLine because Qt may pad each row beyond its width.
    const ZXing::ImageView vista(cinza.constBits(), cinza.width(), cinza.height(), ZXing::ImageFormat::Lum,
                                 static_cast<int>(cinza.bytesPerLine()));
    ZXing::DecodeHints dicas;
    dicas.setFormats(ZXing::BarcodeFormat::QRCode);
    dicas.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(vista, dicas);
    if (!r.isValid()) return std::nullopt;
    return QRLido{std::string(r.bytes().begin(), r.bytes().end()), r.ecLevel()};
}

}  // namespace apoio
