/*
 * Builds the logo and the section cards by stacking shape widgets with Sobreposto, where each
 * later layer paints over the ones before it, takes their fills from the theme or from fixed
 * colours, and shortens addresses for display.
 */
#include "ui/componentes/cards.h"

#include <cmath>

#include "comum/texto.h"
#include "ui/componentes/containers.h"
#include "ui/componentes/formas.h"
#include "ui/theme.h"

namespace ui {

// --- Cards and logo ---------------------------------------------------------------------------

QWidget* CriarLogoVobrix(double tamanho) {
    auto* quadrado = new Retangulo(QColor(0x10, 0xB9, 0x81));
    quadrado->definirRaio(tamanho / 3);
    // Rounded up, so a fractional size such as 40.5 gives a 41-pixel box that both the square's
    // minimum and the stack's fixed size share.
    const int lado = static_cast<int>(std::ceil(tamanho));
    quadrado->definirTamanhoMinimo({lado, lado});
    auto* letra = new TextoPintado(QStringLiteral("V"), QColor(0x06, 0x08, 0x10), 0.65 * tamanho, true);
    letra->definirAlinhamento(Qt::AlignCenter);
    QWidget* logo = Sobreposto({quadrado, Centralizado(letra)});
    logo->setObjectName(QStringLiteral("logoVobrix"));
    logo->setAccessibleName(QStringLiteral("Vobrix"));
    logo->setFixedSize(lado, lado);
    return logo;
}

QWidget* CriarCardCustomizado(QWidget* conteudo, QColor preenchimento) {
    constexpr qreal kRaio = 12;
    auto* fundo = new Retangulo(preenchimento.isValid() ? preenchimento : CorTema(u"inputBackground"));
    fundo->setObjectName(QStringLiteral("fundoCard"));
    fundo->definirRaio(kRaio);
    // The outline is a transparent layer of its own, with the fill's radius, so its border lines
    // up with the fill's edge.
    auto* contorno = new Retangulo(Qt::transparent);
    contorno->setObjectName(QStringLiteral("contornoCard"));
    contorno->definirContorno(CorTema(u"separator"), 1);
    contorno->definirRaio(kRaio);
    return Sobreposto({fundo, contorno, ComMargem(conteudo)});
}

QColor CorCardSecao() { return temaAtual() == u"light" ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0C, 0x10, 0x22); }

QString EncurtarEndereco(const QString& endereco) {
    return QString::fromStdString(vobrix::texto::Encurtar(endereco.toStdString(), 16, 8, 8));
}

}  // namespace ui
