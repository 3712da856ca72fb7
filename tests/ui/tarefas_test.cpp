#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

#include "qt_apoio.h"
#include "ui/components.h"
#include "ui/tarefas.h"

namespace {

// Lets a test decide when background work may finish.
class Portao {
public:
    void abrir() {
        const std::lock_guard trava(m_);
        aberto_ = true;
        cv_.notify_all();
    }
    bool esperar(std::chrono::seconds limite = std::chrono::seconds(10)) {
        std::unique_lock trava(m_);
        return cv_.wait_for(trava, limite, [this] { return aberto_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool aberto_ = false;
};

TEST(Tarefas, ResultIsHandedToTheUiThread) {
    QLabel contexto;
    auto* tarefa = new ui::Tarefa(&contexto);
    QThread* trabalhou = nullptr;
    QThread* entregou = nullptr;
    tarefa->iniciar([] { return QThread::currentThread(); },
                    [&](QThread* t) {
                        trabalhou = t;
                        entregou = QThread::currentThread();
                    });
    ASSERT_TRUE(apoio::EsperarAte([&] { return entregou != nullptr; }));
    EXPECT_NE(trabalhou, QCoreApplication::instance()->thread());
    EXPECT_EQ(entregou, QCoreApplication::instance()->thread());
    EXPECT_FALSE(tarefa->emAndamento());
}

// The screen is replaced while its request is still running: the request is told to stop at
// once, and its late result is dropped without touching the deleted label.
TEST(Tarefas, ReplacedScreenCancelsItsWorkAndDropsTheResult) {
    QMainWindow janela;
    auto* saldo = new QLabel(QStringLiteral("Carregando..."));
    ui::TrocarTela(&janela, saldo);
    janela.show();

    auto portao = std::make_shared<Portao>();
    std::atomic<bool> viuParar = false;
    bool entregue = false;
    auto* tarefa = new ui::Tarefa(saldo);
    tarefa->iniciar(
        [portao, &viuParar](std::stop_token parar) {
            std::stop_callback aoParar(parar, [portao] { portao->abrir(); });
            portao->esperar();
            viuParar = parar.stop_requested();
            return std::make_unique<QString>(QStringLiteral("12.0000 VBX"));
        },
        [saldo, &entregue](std::unique_ptr<QString> texto) {
            entregue = true;
            saldo->setText(*texto);
        });

    QPointer<QLabel> guarda(saldo);
    ui::TrocarTela(&janela, new QLabel(QStringLiteral("Outra tela")));
    ASSERT_TRUE(apoio::EsperarAte([&] { return guarda.isNull(); }));

    // Nothing else opens the gate: the work ends only because it was told to stop.
    ASSERT_TRUE(ui::PoolSegundoPlano().waitForDone(10000));
    EXPECT_TRUE(viuParar);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(entregue);
}

// A newer run replaces the one in flight: the older is told to stop and its result never
// arrives, even when it finishes last; the button is busy until the newer one ends.
TEST(Tarefas, NewerRunCancelsTheOneBeforeIt) {
    QWidget contexto;
    auto* botao = new QPushButton(QStringLiteral("🔄  Atualizar"), &contexto);
    auto* tarefa = new ui::Tarefa(&contexto);
    auto primeiro = std::make_shared<Portao>();
    auto segundo = std::make_shared<Portao>();
    std::atomic<bool> primeiroViuParar = false;
    std::vector<int> entregues;

    tarefa->iniciar(
        [primeiro, &primeiroViuParar](std::stop_token parar) {
            primeiro->esperar();
            primeiroViuParar = parar.stop_requested();
            return 1;
        },
        [&](int n) { entregues.push_back(n); }, ui::Ocupado::Botao(botao, QStringLiteral("⏳  Atualizando...")));
    EXPECT_FALSE(botao->isEnabled());
    tarefa->iniciar(
        [segundo] {
            segundo->esperar();
            return 2;
        },
        [&](int n) { entregues.push_back(n); }, ui::Ocupado::Botao(botao, QStringLiteral("⏳  Atualizando...")));
    // Still busy for the second run, though the first one's busy state was undone.
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_EQ(botao->text(), QStringLiteral("⏳  Atualizando..."));

    segundo->abrir();
    ASSERT_TRUE(apoio::EsperarAte([&] { return !entregues.empty(); }));
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_EQ(botao->text(), QStringLiteral("🔄  Atualizar"));

    primeiro->abrir();  // the older one ends last
    ASSERT_TRUE(ui::PoolSegundoPlano().waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(primeiroViuParar);
    EXPECT_EQ(entregues, std::vector<int>{2});
}

// The busy state is undone on every path: delivery, a throwing work, an explicit cancel; and
// the keyboard focus taken by disabling comes back.
TEST(Tarefas, BusyStateIsUndoneOnEveryPath) {
    QMainWindow janela;
    auto* tela = new QWidget;
    auto* botao = new QPushButton(QStringLiteral("Desbloquear"), tela);
    auto* entrada = new QLineEdit(tela);
    auto* caixa = new QVBoxLayout(tela);
    caixa->addWidget(entrada);
    caixa->addWidget(botao);
    ui::TrocarTela(&janela, tela);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(apoio::EsperarAte([&] { return QApplication::activeWindow() == &janela; }));

    const struct {
        const char* nome;
        std::function<void(ui::Tarefa&, ui::Ocupado, std::shared_ptr<Portao>)> disparar;
        bool relatado;
    } casos[] = {
        {"entrega",
         [](ui::Tarefa& t, ui::Ocupado o, std::shared_ptr<Portao> p) {
             t.iniciar([p] { p->esperar(); }, [] {}, std::move(o));
         },
         false},
        {"trabalho que lança",
         [](ui::Tarefa& t, ui::Ocupado o, std::shared_ptr<Portao> p) {
             t.iniciar([p]() -> int { p->esperar(); throw std::runtime_error("falhou no trabalho"); }, [](int) {},
                       std::move(o));
         },
         true},
        {"cancelada",
         [](ui::Tarefa& t, ui::Ocupado o, std::shared_ptr<Portao> p) {
             t.iniciar([p] { p->esperar(); }, [] {}, std::move(o));
             t.cancelar();
         },
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        entrada->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(apoio::EsperarAte([&] { return entrada->hasFocus(); }));
        auto portao = std::make_shared<Portao>();
        auto* tarefa = new ui::Tarefa(tela);
        c.disparar(*tarefa, ui::Ocupado::Botao(botao, QStringLiteral("Desbloqueando..."), {tela}), portao);
        if (tarefa->emAndamento()) {
            EXPECT_FALSE(tela->isEnabled());
            EXPECT_EQ(botao->text(), QStringLiteral("Desbloqueando..."));
        }
        portao->abrir();
        ASSERT_TRUE(apoio::EsperarAte([&] { return !tarefa->emAndamento(); }));
        ASSERT_TRUE(ui::PoolSegundoPlano().waitForDone(10000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(tela->isEnabled());
        EXPECT_EQ(botao->text(), QStringLiteral("Desbloquear"));
        if (c.relatado) {
            ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoErro) != nullptr; }));
            ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoErro, QMessageBox::Ok));
        }
        EXPECT_TRUE(apoio::EsperarAte([&] { return entrada->hasFocus(); }));
        delete tarefa;
    }
}

// A run of its own outlives nothing: its task goes away once the result is in.
TEST(Tarefas, RunOfItsOwnDeletesItsTask) {
    QWidget contexto;
    bool entregue = false;
    ui::Tarefa::Avulsa(&contexto, [] { return 7; }, [&](int n) { entregue = n == 7; });
    EXPECT_EQ(contexto.findChildren<ui::Tarefa*>().size(), 1);
    ASSERT_TRUE(apoio::EsperarAte([&] { return entregue && contexto.findChildren<ui::Tarefa*>().isEmpty(); }));
}

// Node requests mostly wait: many of them must be able to wait at the same time even on a
// two-core machine, or one slow node would hold every other request back.
TEST(Tarefas, PoolRunsMoreWaitingTasksAtOnceThanThereAreCores) {
    constexpr int kTarefas = 8;
    std::atomic<int> comecaram = 0;
    std::atomic<int> viramTodas = 0;
    auto todas = std::make_shared<Portao>();
    for (int i = 0; i < kTarefas; ++i) {
        ui::EmSegundoPlano([&, todas] {
            if (++comecaram == kTarefas) todas->abrir();
            if (todas->esperar(std::chrono::seconds(5))) ++viramTodas;
        });
    }
    ASSERT_TRUE(ui::PoolSegundoPlano().waitForDone(20000));
    EXPECT_EQ(viramTodas, kTarefas);
}

// On the way out of the program: a request still waiting is told to stop and ends at once,
// work that cannot be cancelled (a file being written) is waited for, and only then does
// main go on into the exit-time clean-up that takes OpenSSL and libcurl away.
TEST(Tarefas, EndingTheProgramCancelsRequestsAndWaitsForTheRest) {
    using namespace std::chrono_literals;
    QMainWindow janela;
    auto* tela = new QLabel(QStringLiteral("Carregando..."));
    ui::TrocarTela(&janela, tela);

    auto portao = std::make_shared<Portao>();
    auto comecou = std::make_shared<Portao>();
    auto viuParar = std::make_shared<std::atomic<bool>>(false);
    auto* pedido = new ui::Tarefa(tela);
    pedido->iniciar(
        [portao, comecou, viuParar](std::stop_token parar) {
            std::stop_callback aoParar(parar, [portao] { portao->abrir(); });
            comecou->abrir();
            portao->esperar(std::chrono::seconds(30));  // a node that never answers
            *viuParar = parar.stop_requested();
        },
        [] {});
    auto gravou = std::make_shared<std::atomic<bool>>(false);
    ui::EmSegundoPlano([gravou] {
        std::this_thread::sleep_for(300ms);
        *gravou = true;
    });
    ASSERT_TRUE(comecou->esperar());

    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_TRUE(ui::EncerrarSegundoPlano(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s) << "waited for the request instead of stopping it";
    EXPECT_TRUE(*viuParar);
    EXPECT_TRUE(*gravou) << "returned while work was still running";
}

// Something that never ends does not hold the program forever: the wait has its bound.
TEST(Tarefas, EndingTheProgramWaitsNoLongerThanItsBound) {
    using namespace std::chrono_literals;
    auto portao = std::make_shared<Portao>();
    ui::EmSegundoPlano([portao] { portao->esperar(std::chrono::seconds(30)); });

    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(ui::EncerrarSegundoPlano(300ms));
    const auto levou = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(levou, 300ms);
    EXPECT_LT(levou, 3s);
    portao->abrir();
    EXPECT_TRUE(ui::PoolSegundoPlano().waitForDone(10000));
}

}  // namespace

namespace {

// Whatever a handler or a task throws is shown and dropped; the process goes on.
TEST(Barreira, ExcecaoNumBotaoNumaTarefaOuNumaEntregaViraDialogoDeErro) {
    QMainWindow janela;
    janela.show();
    const struct {
        const char* nome;
        std::function<void(QWidget* contexto, bool& entregue)> disparar;
    } casos[] = {
        {"botão",
         [](QWidget* contexto, bool&) {
             auto* b = ui::Botao(QStringLiteral("x"), QStringLiteral("botaoQueFalha"),
                                 [] { throw std::runtime_error("falhou no botão"); });
             b->setParent(contexto);
             b->click();
         }},
        {"tarefa",
         [](QWidget* contexto, bool& entregue) {
             ui::Tarefa::Avulsa(
                 contexto, []() -> int { throw std::runtime_error("falhou na tarefa"); },
                 [&entregue](int) { entregue = true; });
         }},
        {"entrega",
         [](QWidget* contexto, bool&) {
             ui::Tarefa::Avulsa(
                 contexto, [] { return 1; }, [](int) { throw std::logic_error("falhou na entrega"); });
         }},
        // The box answered is the active window then; the report must not go down with it.
        {"resposta",
         [](QWidget* contexto, bool&) {
             QMessageBox* caixa = ui::MostrarConfirmacao(contexto->window(), QStringLiteral("Confirmar Envio"),
                                                         QStringLiteral("Enviar?"),
                                                         [](bool) { throw std::runtime_error("falhou na resposta"); });
             caixa->activateWindow();
             ASSERT_TRUE(apoio::EsperarAte([caixa] { return QApplication::activeWindow() == caixa; }));
             caixa->button(QMessageBox::Yes)->click();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget contexto(&janela);
        bool entregue = false;
        c.disparar(&contexto, entregue);
        ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoErro) != nullptr; }));
        EXPECT_TRUE(apoio::DialogoAberto(ui::kDialogoErro)->text().contains(QStringLiteral("falhou n")))
            << apoio::DialogoAberto(ui::kDialogoErro)->text().toStdString();
        EXPECT_FALSE(entregue);  // a task that threw hands nothing over
        ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoErro, QMessageBox::Ok));
    }
}

}  // namespace
