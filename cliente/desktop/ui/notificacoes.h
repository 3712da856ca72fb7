#pragma once
// Coins that come in while the user looks elsewhere: a desktop notification.
//
// The signed-in frame's status poll reads the balance every few seconds. When a reading is
// higher than the one before and the window is not the active one, the desktop is told through
// the freedesktop notification service on the session bus: "Recebido +%s VBX". Without a
// session bus, or without that service on it, nothing happens: the call is sent and its answer
// never awaited, so the window never waits on the desktop.
//
// While amounts are hidden, the notification hides the amount too.
//
// UI thread only.

#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace ui {

// The D-Bus name, object and interface of the desktop's notification service.
inline constexpr char kServicoNotificacoes[] = "org.freedesktop.Notifications";
inline constexpr char kCaminhoNotificacoes[] = "/org/freedesktop/Notifications";

// What one signed-in frame remembers of the balance: a child of the frame, so that each
// session starts from its own first reading (which is never news).
class AvisoRecebimento final : public QObject {
public:
    explicit AvisoRecebimento(QWidget* quadro);

    // A poll read the balance `tovrel`.
    void saldoLido(std::uint64_t tovrel);

private:
    QWidget* quadro_;
    std::optional<std::uint64_t> anterior_;
};

// "Recebido +%s VBX" for `tovrel` more: exact, with 4 to 8 decimals (trailing zeros beyond the
// fourth dropped), or "••••" for the amount while amounts are hidden.
[[nodiscard]] QString TextoRecebido(std::uint64_t tovrel);

// Sends one notification with `resumo` to the session bus's notification service, never
// waiting for its answer.
void NotificarDesktop(const QString& resumo);

}  // namespace ui
