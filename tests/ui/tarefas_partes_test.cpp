// Tarefa::iniciarComPartes: what a run hands over before it ends.

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "qt_apoio.h"
#include "ui/tarefas.h"

namespace {

using namespace std::chrono_literals;

// A count the test raises and the work waits on.
class Sinal {
public:
    void subir() {
        const std::lock_guard trava(m_);
        ++n_;
        cv_.notify_all();
    }
    bool esperar(int n) {
        std::unique_lock trava(m_);
        return cv_.wait_for(trava, 10s, [&] { return n_ >= n; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int n_ = 0;
};

TEST(TarefaComPartes, PartesChegamNaOrdemNaInterfaceEAntesDaEntrega) {
    QLabel contexto;
    auto* tarefa = new ui::Tarefa(&contexto);
    std::vector<std::string> chegadas;
    bool foraDaInterface = false;
    tarefa->iniciarComPartes<int>(
        [](std::stop_token, const ui::Tarefa::Remessa<int>& enviar) {
            for (int i = 1; i <= 50; ++i) enviar(i);
            return 99;
        },
        [&](int parte) {
            foraDaInterface |= QThread::currentThread() != QCoreApplication::instance()->thread();
            chegadas.push_back(std::to_string(parte));
        },
        [&](int resultado) { chegadas.push_back("fim " + std::to_string(resultado)); });
    ASSERT_TRUE(apoio::EsperarAte([&] { return !chegadas.empty() && chegadas.back().starts_with("fim"); }));

    std::vector<std::string> esperadas;
    for (int i = 1; i <= 50; ++i) esperadas.push_back(std::to_string(i));
    esperadas.push_back("fim 99");
    EXPECT_EQ(chegadas, esperadas);
    EXPECT_FALSE(foraDaInterface);
}

// A newer run replaces the older one while its parts are on their way to the UI thread: none
// of them shows up after that, neither those already sent nor those sent later.
TEST(TarefaComPartes, PartesDeUmaExecucaoSubstituidaSaoDescartadas) {
    QLabel contexto;
    auto* tarefa = new ui::Tarefa(&contexto);
    auto enviouPrimeiras = std::make_shared<Sinal>();
    auto podeSeguir = std::make_shared<Sinal>();
    std::vector<std::string> chegadas;
    bool antigaTerminou = false;
    tarefa->iniciarComPartes<std::string>(
        [enviouPrimeiras, podeSeguir, &antigaTerminou](std::stop_token parar,
                                                       const ui::Tarefa::Remessa<std::string>& enviar) {
            enviar("antiga 1");
            enviar("antiga 2");
            enviouPrimeiras->subir();
            podeSeguir->esperar(1);
            enviar("antiga 3");  // after the replacement: never sent
            antigaTerminou = parar.stop_requested();
            return 0;
        },
        [&](std::string parte) { chegadas.push_back(std::move(parte)); },
        [&](int) { chegadas.push_back("fim antiga"); });
    // The first two are queued for the UI thread, not yet delivered: no event has run.
    ASSERT_TRUE(enviouPrimeiras->esperar(1));

    tarefa->iniciarComPartes<std::string>(
        [](std::stop_token, const ui::Tarefa::Remessa<std::string>& enviar) {
            enviar("nova");
            return 1;
        },
        [&](std::string parte) { chegadas.push_back(std::move(parte)); },
        [&](int) { chegadas.push_back("fim nova"); });
    podeSeguir->subir();

    ASSERT_TRUE(apoio::EsperarAte([&] { return !chegadas.empty() && chegadas.back() == "fim nova"; }));
    ui::PoolSegundoPlano().waitForDone();
    apoio::EsperarAte([] { return false; }, 100ms);  // whatever is still queued
    EXPECT_EQ(chegadas, (std::vector<std::string>{"nova", "fim nova"}));
    EXPECT_TRUE(antigaTerminou) << "the replaced run was not told to stop";
}

// Cancelling (as leaving the section does) drops the parts on their way too.
TEST(TarefaComPartes, CancelarDescartaAsPartesPendentes) {
    QLabel contexto;
    auto* tarefa = new ui::Tarefa(&contexto);
    auto enviou = std::make_shared<Sinal>();
    int chegadas = 0;
    bool entregue = false;
    tarefa->iniciarComPartes<int>(
        [enviou](std::stop_token, const ui::Tarefa::Remessa<int>& enviar) {
            for (int i = 0; i < 10; ++i) enviar(i);
            enviou->subir();
            return 0;
        },
        [&](int) { ++chegadas; }, [&](int) { entregue = true; });
    ASSERT_TRUE(enviou->esperar(1));
    tarefa->cancelar();
    ui::PoolSegundoPlano().waitForDone();
    apoio::EsperarAte([] { return false; }, 100ms);
    EXPECT_EQ(chegadas, 0);
    EXPECT_FALSE(entregue);
}

}  // namespace
