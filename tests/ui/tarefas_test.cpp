#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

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
    QThread* trabalhou = nullptr;
    QThread* entregou = nullptr;
    ui::EmSegundoPlano(
        &contexto, [] { return QThread::currentThread(); },
        [&](QThread* t) {
            trabalhou = t;
            entregou = QThread::currentThread();
        });
    ASSERT_TRUE(apoio::EsperarAte([&] { return entregou != nullptr; }));
    EXPECT_NE(trabalhou, QCoreApplication::instance()->thread());
    EXPECT_EQ(entregou, QCoreApplication::instance()->thread());
}

// The screen is replaced while its request is still running: the late result must be dropped
// without touching the deleted label (the sanitizer build turns a touch into a failure).
TEST(Tarefas, LateResultForAReplacedScreenIsDropped) {
    QMainWindow janela;
    auto* saldo = new QLabel(QStringLiteral("Carregando..."));
    ui::TrocarTela(&janela, saldo);
    janela.show();

    auto portao = std::make_shared<Portao>();
    std::atomic<bool> terminou = false;
    bool entregue = false;
    ui::EmSegundoPlano(
        saldo,
        [portao, &terminou] {
            portao->esperar();
            terminou = true;
            return std::make_unique<QString>(QStringLiteral("12.0000 VBX"));
        },
        [saldo, &entregue](std::unique_ptr<QString> texto) {
            entregue = true;
            saldo->setText(*texto);
        });

    QPointer<QLabel> guarda(saldo);
    ui::TrocarTela(&janela, new QLabel(QStringLiteral("Outra tela")));
    ASSERT_TRUE(apoio::EsperarAte([&] { return guarda.isNull(); }));

    portao->abrir();
    ASSERT_TRUE(ui::PoolSegundoPlano().waitForDone(10000));
    EXPECT_TRUE(terminou);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(entregue);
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
             ui::EmSegundoPlano(
                 contexto, []() -> int { throw std::runtime_error("falhou na tarefa"); },
                 [&entregue](int) { entregue = true; });
         }},
        {"entrega",
         [](QWidget* contexto, bool&) {
             ui::EmSegundoPlano(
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
