#pragma once
// Observable texts and the labels that follow them.
//
// UI thread only. Included through ui/components.h.

#include <QLabel>
#include <QObject>
#include <QString>

#include "ui/componentes/campos.h"

namespace ui {

// --- String binding -------------------------------------------------------------------------

class VinculoTexto : public QObject {
    Q_OBJECT
public:
    explicit VinculoTexto(QString inicial = {}, QObject* pai = nullptr);
    [[nodiscard]] const QString& valor() const { return valor_; }
    // Emits `mudou` only when the text really changes.
    void definir(const QString& valor);

signals:
    void mudou(const QString& valor);

private:
    QString valor_;
};

// A label that shows the binding's text and follows it while both exist.
[[nodiscard]] QLabel* RotuloVinculado(VinculoTexto* vinculo, EstiloTexto estilo = {});

}  // namespace ui
