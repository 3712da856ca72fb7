// vobrix-devnode: a local simulated node, so the wallet can be tried and tested on one
// machine without any network.
//
//   vobrix-devnode [--port N] [--fund ADDRESS=VBX]...
//
// Listens on 127.0.0.1 only. --port 0 picks a free port. The first line printed names the
// address it serves; then one line per request.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "no_simulado.h"

namespace {

constexpr const char* kUso =
    "uso: vobrix-devnode [--port N] [--fund ENDERECO=VBX]...\n"
    "  --port N              porta em 127.0.0.1 (padrão 8080; 0 escolhe uma livre)\n"
    "  --fund ENDERECO=VBX   começa com este saldo na conta (pode repetir)\n";

void imprimir(std::string_view linha) {
    std::cout << linha << std::endl;  // flushed: the output is often a pipe
}

int falhaDeUso(const std::string& mensagem) {
    std::cerr << "vobrix-devnode: " << mensagem << "\n" << kUso;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    devnode::Config config;
    config.registrar = imprimir;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto valor = [&](std::string_view nome) -> std::optional<std::string> {
            if (arg.starts_with(std::string(nome) + "=")) return std::string(arg.substr(nome.size() + 1));
            if (arg == nome && i + 1 < argc) return std::string(argv[++i]);
            return std::nullopt;
        };
        if (arg == "-h" || arg == "--help") {
            std::cout << kUso;
            return 0;
        }
        if (arg.starts_with("--port")) {
            const auto v = valor("--port");
            char* fim = nullptr;
            const long porta = v ? std::strtol(v->c_str(), &fim, 10) : -1;
            if (!v || v->empty() || *fim != '\0' || porta < 0 || porta > 65535) {
                return falhaDeUso("porta inválida");
            }
            config.porta = static_cast<int>(porta);
        } else if (arg.starts_with("--fund")) {
            const auto v = valor("--fund");
            const auto igual = v ? v->find('=') : std::string::npos;
            if (igual == std::string::npos) return falhaDeUso("use --fund ENDERECO=VBX");
            const auto quantia = devnode::VBXParaTovrel(std::string_view(*v).substr(igual + 1));
            if (!quantia) return falhaDeUso(quantia.error().mensagem());
            // Repeated --fund add up; a total a balance cannot hold is refused, never wrapped.
            std::uint64_t& saldo = config.saldosIniciais[v->substr(0, igual)];
            if (saldo > std::numeric_limits<std::uint64_t>::max() - *quantia) {
                return falhaDeUso(fmt::format("saldo inicial grande demais para {}", v->substr(0, igual)));
            }
            saldo += *quantia;
        } else {
            return falhaDeUso(fmt::format("argumento desconhecido: {}", arg));
        }
    }

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    devnode::NoSimulado no(config);
    const auto porta = no.Iniciar();
    if (!porta) {
        std::cerr << "vobrix-devnode: " << porta.error().mensagem() << "\n";
        return 1;
    }
    imprimir(fmt::format("vobrix-devnode ouvindo em {}", no.URL()));

    int sinal = 0;
    sigwait(&sinais, &sinal);
    imprimir("vobrix-devnode encerrado");
    // The ledger lives in memory only, so there is nothing to save; leaving at once spares
    // waiting for idle keep-alive connections of clients to time out.
    std::_Exit(0);
}
