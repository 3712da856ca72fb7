/*
 * Runs a private Xvfb X server for the lifetime of the object and gives tests ways to use it. The
 * constructor starts the server with -displayfd and reads the display number it writes to standard
 * output; `display_` stays empty unless that number arrives. The other methods build on
 * `display_`: an environment for the program under test, a runner for short X clients, a
 * WM_DELETE_WINDOW sender and a full-screen capture, the last two over their own short xcb
 * connection. The destructor stops the server.
 */
#include "xvfb.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace teste {

Xvfb::Xvfb() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    // -displayfd: the server chooses the first free display (taking its lock atomically) and
    // writes its number to our end of the pipe once it is ready. -noreset: by default the
    // server resets when its last client leaves, refusing connections meanwhile, so a short
    // client (xdotool, xwininfo) ending just as the program starts would make it fail.
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!processo_.waitForStarted(5000)) return;
    QByteArray lido;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads in 100 ms slices until a full line arrives, the server exits or 30 s pass; partial
    // reads accumulate in `lido`.
    while (!lido.contains('\n') && processo_.state() == QProcess::Running && std::chrono::steady_clock::now() < fim) {
        processo_.waitForReadyRead(100);
        lido += processo_.readAllStandardOutput();
    }
    bool ok = false;
    // Only a complete, non-negative line counts: "3\n" gives ":3", while no newline or text such
    // as "x\n" leaves the display empty.
    const int numero = lido.trimmed().toInt(&ok);
    if (lido.contains('\n') && ok && numero >= 0) display_ = QStringLiteral(":%1").arg(numero);
}

Xvfb::~Xvfb() {
    // Nothing to stop when the server never started or already ended; otherwise a polite
    // terminate, then kill after 5 s.
    if (processo_.state() == QProcess::NotRunning) return;
    processo_.terminate();
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished();
    }
}

QProcessEnvironment Xvfb::ambientePrograma(const QString& home, const QString& configuracao) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracao);
    // WAYLAND_DISPLAY is removed so Qt's xcb plugin is not steered toward a Wayland session the
    // test may run inside.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// A child that times out is killed and gives the default Saida (code -1, no text); one that
// crashes gives -1 with whatever it printed.
Xvfb::Saida Xvfb::executar(const QString& programa, const QStringList& argumentos) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(programa, argumentos);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

bool Xvfb::PedirParaFechar(quint32 janela) const {
    int tela = 0;
    // A fresh connection per call; xcb_connect returns an error-state connection rather than null,
    // which still has to be disconnected.
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), &tela);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    // Interns an atom by name, creating it if absent; a failed reply yields XCB_ATOM_NONE, which
    // the result check below catches.
    const auto atomo = [c](const char* nome) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t evento{};
    evento.response_type = XCB_CLIENT_MESSAGE;
    // The ICCCM close request: a 32-bit ClientMessage of type WM_PROTOCOLS whose first word is
    // WM_DELETE_WINDOW and whose second is the timestamp.
    evento.format = 32;
    evento.window = janela;
    evento.type = atomo("WM_PROTOCOLS");
    evento.data.data32[0] = atomo("WM_DELETE_WINDOW");
    evento.data.data32[1] = XCB_CURRENT_TIME;
    // Sent straight to the window with no event mask and no propagation, so only that window's
    // owner receives it; the checked request makes an invalid window id surface as an error here.
    xcb_generic_error_t* erro = xcb_request_check(
        c, xcb_send_event_checked(c, 0, janela, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&evento)));
    // Succeeds only when the server accepted the send and both atoms were resolved.
    const bool ok = erro == nullptr && evento.type != XCB_ATOM_NONE && evento.data.data32[0] != XCB_ATOM_NONE;
    std::free(erro);
    xcb_disconnect(c);
    return ok;
}

QImage Xvfb::Capturar() const {
    int numeroTela = 0;
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), &numeroTela);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return {};
    }
    xcb_screen_iterator_t telas = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps the roots iterator to the screen number xcb_connect reported, stopping if the server
    // lists fewer screens.
    for (int i = 0; i < numeroTela && telas.rem > 0; ++i) xcb_screen_next(&telas);
    const xcb_screen_t* tela = telas.data;
    QImage imagem;
    // The server was started with a 24-bit screen: ZPixmap pixels are then 32-bit BGRx words
    // in the server's byte order, which on this machine is the host's.
    if (tela != nullptr && tela->root_depth == 24) {
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, tela->root, 0, 0, tela->width_in_pixels,
                          tela->height_in_pixels, ~0U),
            nullptr);
        if (r != nullptr) {
            const int largura = tela->width_in_pixels;
            const int altura = tela->height_in_pixels;
            const auto tamanho = static_cast<std::size_t>(xcb_get_image_data_length(r));
            // The reply must hold at least 4 bytes per pixel: a 1280x800 screen needs 4,096,000
            // bytes.
            if (tamanho >= static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura) * 4) {
                // The QImage only wraps the reply's buffer, which is freed just after, so the copy
                // is what survives.
                imagem = QImage(xcb_get_image_data(r), largura, altura, largura * 4, QImage::Format_RGB32).copy();
            }
            std::free(r);
        }
    }
    xcb_disconnect(c);
    return imagem;
}

}  // namespace teste
