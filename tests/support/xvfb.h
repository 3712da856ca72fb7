#pragma once
// A private X server (Xvfb) for tests of the real window. The server picks a free display
// itself and reports it once it accepts connections, so parallel runs never share one.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace teste {

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N"; empty when the server could not be started.
    [[nodiscard]] const QString& display() const { return display_; }

    struct Saida {
        int codigo = -1;  // -1 when the program did not run or did not end normally
        QByteArray texto;
    };
    // The environment the real program runs in on this server: this display through the X11
    // platform plugin, HOME and XDG_CONFIG_HOME on a throw-away profile, nothing of a Wayland
    // session the test itself may run in.
    [[nodiscard]] QProcessEnvironment ambientePrograma(const QString& home, const QString& configuracao) const;

    // Runs an X client against this server and waits (10 s at most) for it to end.
    [[nodiscard]] Saida executar(const QString& programa, const QStringList& argumentos) const;

    // Sends window `janela` what a window manager sends when the user closes it
    // (WM_DELETE_WINDOW). False when it could not be sent.
    [[nodiscard]] bool PedirParaFechar(quint32 janela) const;

    // The whole screen as it is shown now (what a user sees, every window on it); a null
    // image when it could not be read.
    [[nodiscard]] QImage Capturar() const;

private:
    QProcess processo_;
    QString display_;
};

}  // namespace teste
