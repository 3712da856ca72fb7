// The dashboard at rest: CPU the process spends while the status poll runs against a devnode
// (goal: under 1 % of one core), and memory after many lock/unlock cycles compared to after
// one (goal: no growth beyond noise).
//
// Usage: bench_dashboard [seconds=60]. Starts its own vobrix-devnode on a free port and draws
// with Qt's offscreen platform, so it needs no display.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "network/api_cliente.h"
#include "ui/aplicacao.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"

namespace {

double segundosDeCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(uso.ru_utime) + s(uso.ru_stime);
}

long residenteKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);) {
        if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
    }
    return -1;
}

// Runs the event loop for `ms`, idle as the real program would be, and then carries out the
// deletions it deferred (this harness runs outside QApplication::exec).
void esperar(int ms) {
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::PrepararAplicacao(app);
    const int segundos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    QProcess devnode;
    devnode.start(QStringLiteral(VOBRIX_DEVNODE_BIN), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!devnode.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "bench_dashboard: vobrix-devnode não respondeu\n");
        return 1;
    }
    // First line: "vobrix-devnode ouvindo em http://127.0.0.1:PORT"
    const QString url = QString::fromUtf8(devnode.readLine()).trimmed().section(u' ', -1);
    network::SetNodeURL(url.toStdString());

    const auto chave = *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "7");
    QMainWindow janela;
    janela.resize(ui::kLarguraJanela, ui::kAlturaJanela);
    janela.show();

    // Memory: open and replace the frame, as unlocking and locking do.
    long depoisDeUm = 0;
    for (int ciclo = 1; ciclo <= 10; ++ciclo) {
        ui::ExibirDashboard(&janela, chave, QStringLiteral("carteira_bench.dat"));
        esperar(300);  // the first poll comes back
        ui::TrocarTela(&janela, new QWidget);
        esperar(100);
        if (ciclo == 1) depoisDeUm = residenteKiB();
    }
    const long depoisDeDez = residenteKiB();

    // CPU: the frame left open, polling.
    ui::ExibirDashboard(&janela, chave, QStringLiteral("carteira_bench.dat"));
    esperar(500);
    const double cpuAntes = segundosDeCpu();
    QElapsedTimer relogio;
    relogio.start();
    esperar(segundos * 1000);
    const double cpu = segundosDeCpu() - cpuAntes;
    const double parede = static_cast<double>(relogio.elapsed()) / 1000.0;

    std::printf("polling: %.3f s de CPU em %.1f s = %.3f %% de um núcleo (meta: < 1 %%)\n", cpu, parede,
                100.0 * cpu / parede);
    std::printf("memória residente: %ld KiB após 1 ciclo, %ld KiB após 10 (diferença %+ld KiB)\n", depoisDeUm,
                depoisDeDez, depoisDeDez - depoisDeUm);
    std::printf("polls ativos no fim: %d\n", ui::PollsAtivos());

    ui::TrocarTela(&janela, new QWidget);
    devnode.terminate();
    devnode.waitForFinished(5000);
    return 0;
}
