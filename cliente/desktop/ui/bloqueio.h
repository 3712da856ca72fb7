#pragma once
// Says when an open wallet must lock: after a spell without the user's hand on the program,
// when the computer is about to sleep, when the desktop locks the user's session and when the
// desktop's screen saver comes on.
//
// Use: create one on the UI thread when a wallet is opened, as a child of the screen that shows
// it (so it goes when the wallet is locked), connect bloquear() to the very action of the
// settings lock button, and give it the chosen minutes:
//
//     auto* vigia = new ui::VigiaBloqueio(dashboard);
//     vigia->definirMinutos(minutos);   // 0 = "Nunca"
//     QObject::connect(vigia, &ui::VigiaBloqueio::bloquear, dashboard, [janela] { /* lock */ });
//
// It emits at most once until the next key or pointer input to the program: a wallet already
// locked needs no second lock, and a desktop that reports one lock in several ways is heard
// once. Input to other programs does not count, so the idle lock can come while the user works
// elsewhere. A bus or desktop service that is missing (no logind, no screen saver, no D-Bus at
// all) is simply not heard from; nothing fails and the idle lock still works. Without a
// QApplication nothing is watched but the buses.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QDBusConnection;

namespace ui {

class VigiaBloqueio final : public QObject {
    Q_OBJECT

public:
    // Watches the input to the whole application and the system and session buses the
    // environment names. Starts with no idle limit.
    explicit VigiaBloqueio(QObject* pai = nullptr);
    // The same on the buses given (a private bus in tests); a connection that is not connected
    // stands for a missing bus. The system bus carries logind's sleep and session signals, the
    // session bus the screen saver's.
    VigiaBloqueio(const QDBusConnection& sistema, const QDBusConnection& sessao, QObject* pai = nullptr);
    ~VigiaBloqueio() override;

    // Minutes without input before bloquear(); 0 or less means never. The idle spell starts
    // again from now.
    void definirMinutos(int minutos);
    // The same with any interval (tests use milliseconds); zero or less means never.
    void definirIntervalo(std::chrono::milliseconds intervalo);
    [[nodiscard]] std::chrono::milliseconds intervalo() const { return intervalo_; }

    // The logind session object whose Lock signal is heard: found on the system bus shortly
    // after construction (by XDG_SESSION_ID, else by this process's id); empty until then, and
    // for good when logind does not know this process.
    [[nodiscard]] const QString& caminhoSessao() const { return caminhoSessao_; }

signals:
    // The wallet must lock now.
    void bloquear();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private slots:
    void aoPrepararSuspensao(bool suspendendo);
    void aoBloquearSessao();
    void aoMudarProtecaoTela(bool ativa);

private:
    void procurarSessao(const QDBusConnection& sistema, bool porIdentificador);
    void esgotado();
    void pedirBloqueio();

    std::chrono::milliseconds intervalo_{0};
    QTimer relogio_;
    QElapsedTimer ultimaEntrada_;
    // Set once bloquear() is emitted, cleared by the next input.
    bool calado_ = false;
    QString caminhoSessao_;
};

// --- The choice of minutes, and the watcher of an open wallet -----------------------------------

inline constexpr char kPreferenciaBloqueioMinutos[] = "bloqueio_minutos";
inline constexpr int kBloqueioMinutosPadrao = 10;

// The idle minutes before an open wallet locks, as the user chose them (0: never). Read from
// the preference at start-up; the default is 10.
[[nodiscard]] int MinutosBloqueio();
void CarregarMinutosBloqueio();
// Stores the choice as the preference and gives it to every watcher already made.
void DefinirMinutosBloqueio(int minutos);

// The watcher of a wallet being opened, a child of `pai`, already given the chosen minutes.
[[nodiscard]] VigiaBloqueio* CriarVigiaBloqueio(QObject* pai);

// Tests: how CriarVigiaBloqueio makes its watcher (on private buses, say) and the idle interval
// it gives it instead of the minutes; empty and zero put the defaults back.
void DefinirFabricaVigia(std::function<VigiaBloqueio*(QObject* pai)> fabrica);
void DefinirIntervaloBloqueio(std::chrono::milliseconds intervalo);

}  // namespace ui
