// Starts a program and reports when its window first shows on the X server: the time from
// starting the process to the map of its first top-level window, and to the first XDamage
// event on a top-level window after it was mapped, as seen by this separate X client. Then,
// after a pause, the program's peak memory (VmHWM), and the program is ended.
//
// Usage: bench_primeira_pintura PAUSE_MS PROGRAM [ARGS...]     (DISPLAY names the server)
// Prints one line: "map_ms paint_ms peak_kB".
//
// Meant for a private server (bench/inicio_janela.sh starts Xvfb): every top-level window on
// it is taken for the program's.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

struct Janela {
    xcb_damage_damage_t dano = XCB_NONE;
    bool mapeada = false;
};

long picoMemoriaKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string linha;
    while (std::getline(status, linha)) {
        if (linha.rfind("VmHWM:", 0) == 0) return std::strtol(linha.c_str() + 6, nullptr, 10);
    }
    return -1;
}

double ms(Relogio::time_point de, Relogio::time_point ate) {
    return std::chrono::duration<double, std::milli>(ate - de).count();
}

int falhar(const char* motivo, pid_t filho) {
    std::fprintf(stderr, "bench_primeira_pintura: %s\n", motivo);
    if (filho > 0) {
        kill(filho, SIGKILL);
        waitpid(filho, nullptr, 0);
    }
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PAUSE_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const auto pausa = std::chrono::milliseconds(std::strtol(argv[1], nullptr, 10));

    int numeroTela = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> conexao(xcb_connect(nullptr, &numeroTela),
                                                                               &xcb_disconnect);
    xcb_connection_t* c = conexao.get();
    if (xcb_connection_has_error(c) != 0) return falhar("cannot connect to the X server", 0);
    // The program started below must not inherit this connection.
    fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);

    const xcb_query_extension_reply_t* extensao = xcb_get_extension_data(c, &xcb_damage_id);
    if (extensao == nullptr || extensao->present == 0) return falhar("the server has no DAMAGE extension", 0);
    const std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&std::free)> versao(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr), &std::free);
    if (!versao) return falhar("DAMAGE version query failed", 0);
    const auto eventoDano = static_cast<std::uint8_t>(extensao->first_event + XCB_DAMAGE_NOTIFY);

    xcb_screen_iterator_t telas = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < numeroTela; ++i) xcb_screen_next(&telas);
    const xcb_window_t raiz = telas.data->root;
    const std::uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the selection is in force before the program starts.
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> erro(
            xcb_request_check(c, xcb_change_window_attributes_checked(c, raiz, XCB_CW_EVENT_MASK, &mascara)),
            &std::free);
        erro) {
        return falhar("cannot watch the root window", 0);
    }

    const Relogio::time_point inicio = Relogio::now();
    const pid_t filho = fork();
    if (filho < 0) return falhar("fork failed", 0);
    if (filho == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }

    std::map<xcb_window_t, Janela> janelas;
    // Watched from its creation, before it can be mapped and drawn on.
    const auto observar = [&](xcb_window_t janela) -> Janela& {
        Janela& j = janelas[janela];
        if (j.dano == XCB_NONE) {
            j.dano = xcb_generate_id(c);
            xcb_damage_create(c, j.dano, janela, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c);
        }
        return j;
    };

    std::optional<Relogio::time_point> mapa;
    std::optional<Relogio::time_point> pintura;
    const Relogio::time_point limite = inicio + std::chrono::seconds(60);
    while (!pintura) {
        if (Relogio::now() > limite) return falhar("no painted window within 60 s", filho);
        if (waitpid(filho, nullptr, WNOHANG) == filho) return falhar("the program ended before painting", 0);
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, 100);
        while (xcb_generic_event_t* bruto = xcb_poll_for_event(c)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> evento(bruto, &std::free);
            const auto tipo = static_cast<std::uint8_t>(evento->response_type & 0x7F);
            const Relogio::time_point agora = Relogio::now();
            if (tipo == XCB_CREATE_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(bruto);
                if (e->override_redirect == 0) observar(e->window);
            } else if (tipo == XCB_MAP_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(bruto);
                if (e->override_redirect != 0) continue;
                observar(e->window).mapeada = true;
                if (!mapa) mapa = agora;
            } else if (tipo == XCB_UNMAP_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(bruto);
                if (auto j = janelas.find(e->window); j != janelas.end()) j->second.mapeada = false;
            } else if (tipo == eventoDano) {
                const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(bruto);
                auto j = janelas.find(e->drawable);
                if (j == janelas.end()) continue;
                if (j->second.mapeada) {
                    pintura = agora;
                    break;
                }
                // Drawn on before being mapped: not shown yet. Emptied, so that the next
                // drawing is reported again.
                xcb_damage_subtract(c, j->second.dano, XCB_NONE, XCB_NONE);
                xcb_flush(c);
            }
            // Errors (a window gone before it could be watched) change nothing.
        }
        if (xcb_connection_has_error(c) != 0) return falhar("lost the X server", filho);
    }

    std::this_thread::sleep_for(pausa);
    const long pico = picoMemoriaKb(filho);
    kill(filho, SIGTERM);
    waitpid(filho, nullptr, 0);
    std::printf("%.1f %.1f %ld\n", ms(inicio, *mapa), ms(inicio, *pintura), pico);
    return 0;
}
