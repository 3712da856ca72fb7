// The history section with long histories: 1,000, 10,000 and 100,000 entries (or the counts
// given as arguments) served by a scripted node on 127.0.0.1, loaded into the real section by
// a tap of its refresh button. For each size it reports
//   - the time from the tap until the rows are painted,
//   - the longest the UI thread went without serving its event loop meanwhile (a 1 ms
//     heartbeat timer; goal: under 50 ms at 100,000),
//   - scrolling from top to bottom in 400 steps, each painted at once (total and slowest),
//   - resident memory after the load, and the process's peak so far.
//
// Usage: bench_historico [entries...]. Draws with Qt's offscreen platform: no display needed.

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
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

bool esperarAte(const std::function<bool()>& condicao, int limiteMs = 60'000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::PrepararAplicacao(app);
    std::vector<std::size_t> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10)));
    if (tamanhos.empty()) tamanhos = {1'000, 10'000, 100'000};

    const auto chave = *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "7");
    const std::string endereco = wallet::ObterEnderecoHexString(chave);
    teste::NoFalso no(/*manterConexoes=*/true);
    no.Responder("GET", "/historico/*", 200, "[]");
    network::SetNodeURL(no.URL());

    QMainWindow janela;
    janela.resize(ui::kLarguraJanela, ui::kAlturaJanela);
    auto sessao = std::make_shared<ui::Sessao>(chave);
    sessao->janela = &janela;
    sessao->endereco = QString::fromStdString(endereco);
    ui::TrocarTela(&janela, ui::CriarAbaHistorico(sessao));
    janela.show();

    auto* lista = janela.findChild<QAbstractItemView*>(QStringLiteral("listaHistorico"));
    auto* vazio = janela.findChild<QLabel*>(QStringLiteral("rotuloHistoricoVazio"));
    auto* atualizar = janela.findChild<QPushButton*>(QStringLiteral("botaoAtualizarHistorico"));
    if (lista == nullptr || vazio == nullptr || atualizar == nullptr) {
        std::fprintf(stderr, "bench_historico: a seção não tem a lista esperada\n");
        return 1;
    }
    if (!esperarAte([&] { return !vazio->isHidden(); })) {
        std::fprintf(stderr, "bench_historico: a primeira carga não voltou\n");
        return 1;
    }
    std::printf("memória residente com a seção vazia: %ld KiB\n\n", statusKiB("VmRSS"));
    std::printf("%9s %10s %12s %14s %13s %12s %11s %11s\n", "entradas", "resposta", "toque→tela", "maior bloqueio",
                "rolagem total", "pior quadro", "VmRSS", "VmHWM");

    QElapsedTimer relogio;
    relogio.start();
    MarcadorPintura marcador(relogio);
    lista->viewport()->installEventFilter(&marcador);
    Batimento batimento(relogio);

    for (const std::size_t n : tamanhos) {
        const std::string corpo = HistoricoLongo(endereco, n);
        no.Responder("GET", "/historico/*", 200, corpo);

        batimento.iniciar();
        const qint64 toque = relogio.nsecsElapsed();
        atualizar->click();
        const bool chegou = esperarAte([&] {
            return static_cast<std::size_t>(lista->model()->rowCount()) == n || !vazio->isHidden();
        });
        marcador.armar();
        lista->viewport()->update();
        esperarAte([&] { return marcador.pintadoEm() >= 0; }, 5'000);
        const qint64 naTela = marcador.pintadoEm() - toque;
        esperarAte([] { return false; }, 50);  // whatever the load left queued
        const qint64 bloqueio = batimento.parar();
        if (!chegou || static_cast<std::size_t>(lista->model()->rowCount()) != n) {
            std::printf("%9zu %8.1fMB  a carga falhou (o nó cliente recusou a resposta); maior bloqueio %.1f ms\n", n,
                        static_cast<double>(corpo.size()) / 1e6, ms(bloqueio));
            continue;
        }

        // Top to bottom: 400 positions, each painted before the next.
        QScrollBar* barra = lista->verticalScrollBar();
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

        std::printf("%9zu %8.1fMB %10.1f ms %11.1f ms %10.1f ms %9.2f ms %8ld KiB %7ld KiB\n", n,
                    static_cast<double>(corpo.size()) / 1e6, ms(naTela), ms(bloqueio), ms(rolagem), ms(pior),
                    statusKiB("VmRSS"), statusKiB("VmHWM"));
    }
    ui::TrocarTela(&janela, new QWidget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
