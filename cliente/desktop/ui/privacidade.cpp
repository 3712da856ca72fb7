/*
 * Holds the process's one hide-amounts choice, loaded from and stored to the preferences file, and
 * swaps amount texts for the hidden mark while it is set.
 */
#include "ui/privacidade.h"

#include "ui/preferencias.h"

namespace ui {

Privacidade& Privacidade::instancia() {
    static Privacidade* const unica = new Privacidade;  // lives as long as the process
    return *unica;
}

void Privacidade::carregar() {
    // Any stored text but exactly "true" leaves amounts shown.
    ocultos_ = LerPreferencia(QString::fromLatin1(kPreferenciaOcultarSaldos), QStringLiteral("false")) ==
               QStringLiteral("true");
}

void Privacidade::definirSaldosOcultos(bool ocultos) {
    GravarPreferencia(QString::fromLatin1(kPreferenciaOcultarSaldos),
                      ocultos ? QStringLiteral("true") : QStringLiteral("false"));
    // The choice is stored either way, but screens are told only on a real change.
    if (ocultos == ocultos_) return;
    ocultos_ = ocultos;
    emit mudou(ocultos_);
}

QString TextoSaldo(const QString& texto) { return Privacidade::instancia().saldosOcultos() ? kSaldoOculto : texto; }

QString TextoSaldoFalado(const QString& texto) {
    return Privacidade::instancia().saldosOcultos() ? kSaldoOcultoFalado : texto;
}

}  // namespace ui
