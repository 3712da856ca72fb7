#pragma once
// Reads QR codes back, with a decoder that shares nothing with the encoder under test.

#include <QImage>

#include <optional>
#include <string>

namespace apoio {

struct QRLido {
    std::string bytes;    // the content exactly as encoded, no character-set conversion
    std::string nivelEC;  // error-correction level: "L", "M", "Q" or "H"
};

// The one QR code in `imagem`; nullopt when none can be read.
[[nodiscard]] std::optional<QRLido> LerQRCode(const QImage& imagem);

}  // namespace apoio
