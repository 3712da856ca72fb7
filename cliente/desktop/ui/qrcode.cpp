#include "ui/qrcode.h"

#include <QBuffer>

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace ui {

namespace {

// The standard's light border around the symbol, in modules.
constexpr int kZonaSilenciosa = 4;

struct LiberarQRcode {
    void operator()(QRcode* codigo) const noexcept { QRcode_free(codigo); }
};

// The encoder reports failures through errno only.
std::string motivoFalha(int erro) {
    switch (erro) {
        case ERANGE: return "texto grande demais para um qrcode de nivel M";
        case EINVAL: return "entrada invalida";
        case ENOMEM: return "memoria insuficiente";
        default: return std::strerror(erro);
    }
}

}  // namespace

vobrix::Resultado<QImage> DesenharQRCode(const QString& texto, int lado) {
    if (lado <= 0) lado = kLadoQRCodePadrao;
    const QByteArray bytes = texto.toUtf8();

    errno = 0;
    std::unique_ptr<QRcode, LiberarQRcode> codigo;
    if (bytes.contains('\0')) {
        // The string entry point would stop at the first NUL: encode every byte as 8-bit data.
        codigo.reset(QRcode_encodeData(static_cast<int>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M));
    } else {
        // Version 0 lets the encoder pick the smallest that fits; with the 8-bit hint it still
        // switches to numeric and alphanumeric segments where they are shorter.
        codigo.reset(QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    }
    if (!codigo) {
        const int erro = errno != 0 ? errno : EINVAL;
        return vobrix::falha("falha ao gerar qrcode: " + motivoFalha(erro));
    }

    const int modulos = codigo->width;
    const int total = modulos + 2 * kZonaSilenciosa;
    lado = std::max(lado, total);
    // Whole pixels per module; what is left over widens the quiet zone evenly.
    const int escala = lado / total;
    const int inicio = (lado - escala * modulos) / 2;

    QImage imagem(lado, lado, QImage::Format_Grayscale8);
    if (imagem.isNull()) return vobrix::falha("falha ao gerar qrcode: " + motivoFalha(ENOMEM));
    imagem.fill(0xFF);
    for (int y = 0; y < modulos; ++y) {
        const unsigned char* linha = codigo->data + static_cast<std::ptrdiff_t>(y) * modulos;
        for (int x = 0; x < modulos; ++x) {
            if ((linha[x] & 1U) == 0) continue;  // bit 0: dark module
            for (int dy = 0; dy < escala; ++dy) {
                uchar* pixels = imagem.scanLine(inicio + y * escala + dy);
                std::memset(pixels + inicio + x * escala, 0, static_cast<std::size_t>(escala));
            }
        }
    }

    return imagem;
}

vobrix::Resultado<RecursoImagem> GerarQRCodeResource(const QString& texto, int lado) {
    auto imagem = DesenharQRCode(texto, lado);
    if (!imagem) return vobrix::falha(imagem.error());
    QByteArray png;
    QBuffer saida(&png);
    saida.open(QIODevice::WriteOnly);
    if (!imagem->save(&saida, "PNG")) return vobrix::falha("falha ao gerar qrcode: falha ao codificar PNG");
    return RecursoImagem{QStringLiteral("qrcode.png"), std::move(png), std::move(*imagem)};
}

std::function<QImage(QSize)> RedesenhoQRCode(const QString& texto) {
    return [texto](QSize pixels) {
        auto imagem = DesenharQRCode(texto, std::min(pixels.width(), pixels.height()));
        return imagem ? std::move(*imagem) : QImage();
    };
}

}  // namespace ui
