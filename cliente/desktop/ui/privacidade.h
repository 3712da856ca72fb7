#pragma once
// Amounts kept off the screen: when the user hides them, every amount a screen shows (the
// balance card, the history, the send section's balance texts) reads "••••" instead, and a
// screen reader says "Saldo oculto". The choice is the preference "ocultar_saldos".
//
// Screens show an amount through TextoSaldo and follow Privacidade::mudou to show it again
// when the choice changes. UI thread only.

#include <QObject>
#include <QString>

namespace ui {

inline constexpr char kPreferenciaOcultarSaldos[] = "ocultar_saldos";

// What a hidden amount shows, and what a screen reader says for it.
inline const QString kSaldoOculto = QStringLiteral("••••");
inline const QString kSaldoOcultoFalado = QStringLiteral("Saldo oculto");

class Privacidade final : public QObject {
    Q_OBJECT
public:
    // The process's one instance.
    [[nodiscard]] static Privacidade& instancia();

    // Reads the preference (absent: shown). At start-up, like the other preferences.
    void carregar();

    [[nodiscard]] bool saldosOcultos() const { return ocultos_; }
    // Stores the choice as the preference and tells every screen.
    void definirSaldosOcultos(bool ocultos);

signals:
    void mudou(bool ocultos);

private:
    Privacidade() = default;
    bool ocultos_ = false;
};

// `texto` (an amount as it would be shown), or kSaldoOculto while amounts are hidden.
[[nodiscard]] QString TextoSaldo(const QString& texto);
// What a screen reader should say for that amount: `texto`, or kSaldoOcultoFalado while
// amounts are hidden (the dots would be read out one by one).
[[nodiscard]] QString TextoSaldoFalado(const QString& texto);

}  // namespace ui
