/*
 * Holds one text and signals each real change of it; RotuloVinculado builds a label from the
 * current text and connects it so every later change is shown.
 */
#include "ui/componentes/vinculo.h"

#include <utility>

namespace ui {

// --- String binding ---------------------------------------------------------------------------

VinculoTexto::VinculoTexto(QString inicial, QObject* pai) : QObject(pai), valor_(std::move(inicial)) {}

void VinculoTexto::definir(const QString& valor) {
    if (valor == valor_) return;
    valor_ = valor;
    emit mudou(valor_);
}

QLabel* RotuloVinculado(VinculoTexto* vinculo, EstiloTexto estilo) {
    QLabel* rotulo = Rotulo(vinculo->valor(), estilo);
    QObject::connect(vinculo, &VinculoTexto::mudou, rotulo, &QLabel::setText);
    return rotulo;
}

}  // namespace ui
