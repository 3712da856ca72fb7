// The history section with long histories: 1,000, 10,000, 100,000 and 1,000,000 entries (or
// the counts given as arguments), each served by a scripted node in a child process on
// 127.0.0.1 (so that the reply's hundreds of megabytes are not counted as the window's),
// loaded into the real section by a tap of its refresh button. For each size it reports
//   - the time from the tap until the first rows are painted, and until all of them are,
//   - the longest the UI thread went without serving its event loop meanwhile (a 1 ms
//     heartbeat timer; goal: under 50 ms),
//   - scrolling from top to bottom in 400 steps, each painted at once (total and slowest),
//   - the resident memory the loaded rows take, per entry (goal: under 150 bytes), and the
//     peak during the load over the same starting point.
// Before each size the section is built anew, so the previous size's rows are gone.
//
// Usage: bench_historico [entries...]. Draws with Qt's offscreen platform: no display needed.
// (bench_historico --no <entries> is the child: it serves the reply and prints its port.)

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <arpa/inet.h>
#include <malloc.h>
#include <time.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "historico_longo.h"
#include "network/api_cliente.h"
#include "no_falso.h"
#include "ui/aplicacao.h"
#include "ui/components.h"
#include "ui/secoes.h"
#include "wallet/chaves.h"

namespace {

long statusKiB(const char* campo) {
    std::ifstream status("/proc/self/status");
    const std::string prefixo = std::string(campo) + ":";
    for (std::string linha; std::getline(status, linha);) {
        if (linha.rfind(prefixo, 0) == 0) return std::stol(linha.substr(prefixo.size()));
    }
    return -1;
}

// Starts the process's peak resident memory (VmHWM) again from the current figure.
void zerarPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Notes when the viewport has been painted: the stamp is taken once the paint has returned.
class MarcadorPintura final : public QObject {
public:
    explicit MarcadorPintura(const QElapsedTimer& relogio) : relogio_(relogio) {}
    void armar() { pintadoEm_ = -1; armado_ = true; }
    [[nodiscard]] qint64 pintadoEm() const { return pintadoEm_; }

protected:
    bool eventFilter(QObject* /*alvo*/, QEvent* evento) override {
        if (armado_ && evento->type() == QEvent::Paint) {
            armado_ = false;
            QTimer::singleShot(0, this, [this] { pintadoEm_ = relogio_.nsecsElapsed(); });
        }
        return false;
    }

private:
    const QElapsedTimer& relogio_;
    bool armado_ = false;
    qint64 pintadoEm_ = -1;
};

// The longest gap between two ticks of a 1 ms timer: how long the UI thread was busy in one go.
class Batimento final : public QObject {
public:
    explicit Batimento(const QElapsedTimer& relogio) : relogio_(relogio) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 agora = relogio_.nsecsElapsed();
            maior_ = std::max(maior_, agora - ultimo_);
            ultimo_ = agora;
        });
    }
    void iniciar() {
        ultimo_ = relogio_.nsecsElapsed();
        maior_ = 0;
        timer_.start();
    }
    qint64 parar() {
        timer_.stop();
        return std::max(maior_, relogio_.nsecsElapsed() - ultimo_);
    }

private:
    const QElapsedTimer& relogio_;
    QTimer timer_;
    qint64 ultimo_ = 0;
    qint64 maior_ = 0;
};

// The application, noting the slowest single event it delivers while asked to: which part of
// the UI thread's work a long block came from.
class AplicacaoMedida final : public QApplication {
public:
    using QApplication::QApplication;
    void medir(bool sim) {
        medindo_ = sim;
        if (sim) {
            maisLento_ = cpuMaisLento_ = maiorCpu_ = 0;
            qual_.clear();
        }
    }
    [[nodiscard]] qint64 maisLento() const { return maisLento_; }
    // The UI thread's own CPU time in that event: the rest of it the thread waited for a core.
    [[nodiscard]] qint64 cpuMaisLento() const { return cpuMaisLento_; }
    // The most CPU time any one event took.
    [[nodiscard]] qint64 maiorCpu() const { return maiorCpu_; }
    [[nodiscard]] const std::string& qual() const { return qual_; }

    bool notify(QObject* alvo, QEvent* evento) override {
        if (!medindo_ || profundidade_ > 0) return QApplication::notify(alvo, evento);
        ++profundidade_;
        const int tipo = evento->type();
        const char* classe = alvo->metaObject()->className();
        QElapsedTimer relogio;
        relogio.start();
        const qint64 cpuAntes = cpuDaThread();
        const bool r = QApplication::notify(alvo, evento);
        const qint64 ns = relogio.nsecsElapsed();
        const qint64 cpu = cpuDaThread() - cpuAntes;
        --profundidade_;
        if (ns > maisLento_) {
            maisLento_ = ns;
            cpuMaisLento_ = cpu;
            qual_ = std::string(classe) + "/" + std::to_string(tipo);
        }
        maiorCpu_ = std::max(maiorCpu_, cpu);
        return r;
    }

private:
    bool medindo_ = false;
    int profundidade_ = 0;
    qint64 maisLento_ = 0;
    qint64 cpuMaisLento_ = 0;
    qint64 maiorCpu_ = 0;
    std::string qual_;

    static qint64 cpuDaThread() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
};

bool esperarAte(const std::function<bool()>& condicao, int limiteMs = 600'000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// The child: serves `entradas` entries for `endereco` to every request, one connection at a
// time, until its standard input closes. A bare socket server, so that the reply starts at
// once and its body flows as fast as the client reads it: what is timed is the wallet.
int servir(std::size_t entradas, const std::string& endereco) {
    const std::string corpo = HistoricoLongo(endereco, entradas);
    const int escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanhoLocal = sizeof local;
    if (escuta < 0 || ::bind(escuta, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(escuta, 8) != 0 || ::getsockname(escuta, reinterpret_cast<sockaddr*>(&local), &tamanhoLocal) != 0) {
        return 1;
    }
    std::cout << ntohs(local.sin_port) << ' ' << corpo.size() << std::endl;
    std::thread([escuta, &corpo] {
        const std::string cabecalhos = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                       std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n";
        for (;;) {
            const int conexao = ::accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (conexao < 0) continue;
            // The request itself does not matter: its headers end in a blank line.
            std::string pedido;
            char buffer[4096];
            while (pedido.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(conexao, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                pedido.append(buffer, static_cast<std::size_t>(n));
            }
            for (const std::string_view parte : {std::string_view(cabecalhos), std::string_view(corpo)}) {
                std::size_t enviado = 0;
                while (enviado < parte.size()) {
                    const ssize_t n = ::send(conexao, parte.data() + enviado, parte.size() - enviado, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    enviado += static_cast<std::size_t>(n);
                }
            }
            ::close(conexao);
        }
    }).detach();
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// A child node serving `entradas` entries; gone with the object.
class NoFilho {
public:
    NoFilho(const char* programa, std::size_t entradas) {
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QString::fromLocal8Bit(programa), {QStringLiteral("--no"), QString::number(entradas)});
        if (processo_.waitForReadyRead(600'000)) {
            const QStringList partes = QString::fromLatin1(processo_.readLine()).trimmed().split(u' ');
            porta_ = partes.value(0).toInt();
            bytes_ = partes.value(1).toLongLong();
        }
    }
    ~NoFilho() {
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(10'000)) processo_.kill();
    }
    [[nodiscard]] std::string URL() const { return "http://127.0.0.1:" + std::to_string(porta_); }
    [[nodiscard]] bool pronto() const { return porta_ > 0; }
    [[nodiscard]] double megabytes() const { return static_cast<double>(bytes_) / 1e6; }

private:
    QProcess processo_;
    int porta_ = 0;
    long long bytes_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    const auto chave = *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "7");
    const std::string endereco = wallet::ObterEnderecoHexString(chave);
    if (argc == 3 && std::strcmp(argv[1], "--no") == 0) {
        return servir(static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)), endereco);
    }

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    AplicacaoMedida app(argc, argv);
    ui::PrepararAplicacao(app);
    std::vector<std::size_t> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10)));
    if (tamanhos.empty()) tamanhos = {1'000, 10'000, 100'000, 1'000'000};

    teste::NoFalso vazio(/*manterConexoes=*/true);
    vazio.Responder("GET", "/historico/*", 200, "[]");

    QMainWindow janela;
    janela.resize(ui::kLarguraJanela, ui::kAlturaJanela);
    auto sessao = std::make_shared<ui::Sessao>(chave);
    sessao->janela = &janela;
    sessao->endereco = QString::fromStdString(endereco);
    janela.show();

    std::printf("%9s %9s %11s %12s %14s %13s %11s %12s %12s\n", "entradas", "resposta", "1ª linha", "todas",
                "maior bloqueio", "rolagem total", "pior quadro", "B/entrada", "pico B/ent.");
    std::printf("%s\n", "   (then: the slowest single event delivered during the load, the UI thread's CPU time in it, receiver/type)");

    QElapsedTimer relogio;
    relogio.start();
    Batimento batimento(relogio);

    for (const std::size_t n : tamanhos) {
        NoFilho no(argv[0], n);
        if (!no.pronto()) {
            std::fprintf(stderr, "bench_historico: o nó de %zu entradas não respondeu\n", n);
            return 1;
        }

        // A fresh section, loaded with nothing, and memory handed back, before each size.
        network::SetNodeURL(vazio.URL());
        ui::TrocarTela(&janela, ui::CriarAbaHistorico(sessao));
        auto* lista = janela.centralWidget()->findChild<QAbstractItemView*>(QStringLiteral("listaHistorico"));
        auto* rotuloVazio = janela.centralWidget()->findChild<QLabel*>(QStringLiteral("rotuloHistoricoVazio"));
        auto* atualizar = janela.centralWidget()->findChild<QPushButton*>(QStringLiteral("botaoAtualizarHistorico"));
        if (lista == nullptr || rotuloVazio == nullptr || atualizar == nullptr) {
            std::fprintf(stderr, "bench_historico: a seção não tem a lista esperada\n");
            return 1;
        }
        if (!esperarAte([&] { return !rotuloVazio->isHidden(); }, 10'000)) {
            std::fprintf(stderr, "bench_historico: a primeira carga não voltou\n");
            return 1;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        esperarAte([] { return false; }, 100);
        malloc_trim(0);
        const long base = statusKiB("VmRSS");
        zerarPico();
        network::SetNodeURL(no.URL());

        MarcadorPintura marcador(relogio);
        lista->viewport()->installEventFilter(&marcador);
        batimento.iniciar();
        app.medir(true);
        const qint64 toque = relogio.nsecsElapsed();
        atualizar->click();

        // The first rows: painted as soon as they are in the list.
        const bool comecou = esperarAte([&] { return lista->model()->rowCount() > 0 || !rotuloVazio->isHidden(); });
        marcador.armar();
        esperarAte([&] { return marcador.pintadoEm() >= 0; }, 5'000);
        const qint64 primeira = marcador.pintadoEm() - toque;

        const bool chegou = comecou && esperarAte([&] {
            return static_cast<std::size_t>(lista->model()->rowCount()) == n || !rotuloVazio->isHidden();
        });
        marcador.armar();
        lista->viewport()->update();
        esperarAte([&] { return marcador.pintadoEm() >= 0; }, 5'000);
        const qint64 todas = marcador.pintadoEm() - toque;
        esperarAte([] { return false; }, 50);  // whatever the load left queued
        const qint64 bloqueio = batimento.parar();
        app.medir(false);
        lista->viewport()->removeEventFilter(&marcador);
        if (!chegou || static_cast<std::size_t>(lista->model()->rowCount()) != n) {
            std::printf("%9zu  a carga falhou (o nó cliente recusou a resposta); maior bloqueio %.1f ms\n", n,
                        ms(bloqueio));
            continue;
        }
        const long depois = statusKiB("VmRSS");
        const long pico = statusKiB("VmHWM");

        // Top to bottom: 400 positions, each painted before the next, once the view has laid
        // out every row (it does so in batches between events).
        QScrollBar* barra = lista->verticalScrollBar();
        const long long alturaLinha = lista->sizeHintForRow(0);
        esperarAte([&] {
            return barra->maximum() >= static_cast<long long>(n) * alturaLinha - lista->viewport()->height() - alturaLinha;
        }, 60'000);
        barra->setValue(0);
        QCoreApplication::processEvents();
        constexpr int kPassos = 400;
        qint64 pior = 0;
        const qint64 inicioRolagem = relogio.nsecsElapsed();
        for (int passo = 1; passo <= kPassos; ++passo) {
            const qint64 antes = relogio.nsecsElapsed();
            barra->setValue(static_cast<int>(static_cast<long long>(barra->maximum()) * passo / kPassos));
            lista->viewport()->repaint();
            pior = std::max(pior, relogio.nsecsElapsed() - antes);
        }
        const qint64 rolagem = relogio.nsecsElapsed() - inicioRolagem;
        barra->setValue(0);

        const double porEntrada = static_cast<double>(depois - base) * 1024.0 / static_cast<double>(n);
        const double picoPorEntrada = static_cast<double>(pico - base) * 1024.0 / static_cast<double>(n);
        std::printf("%9zu %7.1fMB %8.1f ms %9.1f ms %11.1f ms %10.1f ms %8.2f ms %12.0f %12.0f   %.1f ms (%.1f ms CPU) %s; most CPU in one event %.1f ms\n", n,
                    no.megabytes(), ms(primeira), ms(todas), ms(bloqueio), ms(rolagem), ms(pior),
                    porEntrada, picoPorEntrada, ms(app.maisLento()), ms(app.cpuMaisLento()), app.qual().c_str(),
                    ms(app.maiorCpu()));
        std::fflush(stdout);
    }
    ui::TrocarTela(&janela, new QWidget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
