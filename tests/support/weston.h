#pragma once
// A private Wayland compositor for tests of the real window: Debian's weston with its desktop
// shell, drawing into a private X server (Xvfb) through its X11 back-end.
//
// Why not the headless back-end: it has no seat. Without a seat no Wayland client ever gets
// the keyboard focus and none can own the clipboard (Qt refuses to set it, wl-paste reports
// "Missing a seat"), which is what these tests are about. The X11 back-end gives the
// compositor a seat whose keyboard and pointer are fed by the X server, so key presses sent
// to the compositor's window (with xdotool) reach the client the compositor chose, through
// wl_keyboard, the way a user's keyboard does. The program under test is given no X display:
// it is a Wayland client and nothing else.
//
// The compositor is started with its debug protocol, which lets an outside client take
// screenshots (weston-screenshooter), and logs every protocol request its clients make, so a
// test can see what the program told the compositor (titles, app id, which window a dialog
// belongs to).

#include <sys/types.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <vector>

namespace teste {

class Weston {
public:
    // `display`: the X server to draw into; `runtime`: the session's XDG_RUNTIME_DIR (mode
    // 0700), where the compositor puts its socket; `trabalho`: a directory for its
    // configuration and log.
    Weston(const QString& display, const QString& runtime, const QString& trabalho);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // The socket's name (WAYLAND_DISPLAY) once the compositor accepts clients; empty when it
    // could not be started.
    [[nodiscard]] const QString& socket() const { return socket_; }

    // The environment the real program runs in on this compositor: its socket through Qt's
    // Wayland platform plugin, no X display to fall back to, HOME and XDG_CONFIG_HOME on a
    // throw-away profile, the compositor's runtime directory.
    [[nodiscard]] QProcessEnvironment ambientePrograma(const QString& home,
                                                       const QString& configuracao) const;

    // The compositor's own window on the X server, whose X keyboard focus is its seat's
    // keyboard; 0 when it is not found.
    [[nodiscard]] quint32 janelaX() const;

    // What the compositor shows now (every surface on its output, panel included), as its
    // screenshooter reads it; a null image when it could not be taken.
    [[nodiscard]] QImage Capturar() const;

    // What the clipboard holds, as another Wayland client reads it (wl-paste); empty when it
    // holds nothing or could not be read.
    [[nodiscard]] QByteArray Colar() const;

    // A top-level window (xdg_toplevel) a client gave the compositor, as the client described
    // it in its requests.
    struct Janela {
        QString cliente;  // the client connection that made it, as the compositor names it
        QString titulo;
        QString appId;
        int pai = -1;  // index (in the same list) of the window it was made transient for
        bool fechada = false;
    };
    // Every top-level window of every client since the compositor started, in the order they
    // were first described.
    [[nodiscard]] std::vector<Janela> janelas() const;

private:
    [[nodiscard]] QProcessEnvironment ambienteCliente() const;

    QProcess processo_;
    pid_t grupo_ = 0;
    QString display_;
    QString runtime_;
    QString log_;
    QString socket_;
};

}  // namespace teste
