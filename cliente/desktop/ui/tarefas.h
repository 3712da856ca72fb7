#pragma once
// Work off the UI thread, and the way back.
//
// EmSegundoPlano runs blocking work (node requests) on a pool sized for waiting, not for
// cores. A background task never touches a widget: it hands what it found to NaInterface,
// which runs the hand-over on the UI thread later, without waiting, and only if the
// context object still exists then. A result that arrives after its screen was replaced is
// dropped.
//
//     ui::EmSegundoPlano(tela, [] { return network::ObterHistorico(endereco); },
//                        [lista](auto resultado) { preencher(lista, resultado); });
//
// The context must be created and destroyed on the UI thread (any widget of the screen is a
// good one). The pool is for work that ends: a loop that never does gets its own thread.
//
// Nothing thrown ever ends the process: every place where control enters our code from Qt
// (a button, a selection, a dialog's answer, a hand-over, a pool task) runs it through
// ComBarreira, which shows the exception as an error dialog and drops what was under way.

#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ui {

// Reports an exception that reached a barrier: an error dialog over the main window, shown
// on the UI thread (queued when called from another thread). Any thread.
void RelatarExcecao(const char* oQue) noexcept;

// Runs `f`; whatever it throws is reported and goes no further.
template <typename F>
void ComBarreira(F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        RelatarExcecao(e.what());
    } catch (...) {
        RelatarExcecao(nullptr);
    }
}

// For functions that may only run on the UI thread; checked in debug builds.
void AfirmarThreadInterface();

// The pool background work runs on; waits for its tasks when the process ends.
[[nodiscard]] QThreadPool& PoolSegundoPlano();

// Runs `trabalho` on the pool.
void EmSegundoPlano(std::move_only_function<void()> trabalho);

// From any thread: runs `acao` on the UI thread if `contexto` still exists by then.
// `contexto` is a guard taken on the UI thread; copying it around is thread-safe, reading
// the object it points to is not, which is why it is only looked at on the UI thread.
void NaInterface(QPointer<QObject> contexto, std::move_only_function<void()> acao);

// `trabalho()` on the pool, then `entrega(resultado)` on the UI thread while `contexto` lives.
// Call from the UI thread.
template <typename Trabalho, typename Entrega>
void EmSegundoPlano(QObject* contexto, Trabalho trabalho, Entrega entrega) {
    QPointer<QObject> guarda(contexto);
    EmSegundoPlano([guarda = std::move(guarda), trabalho = std::move(trabalho),
                    entrega = std::move(entrega)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Trabalho&>>) {
            trabalho();
            NaInterface(guarda, [entrega = std::move(entrega)]() mutable { entrega(); });
        } else {
            auto resultado = trabalho();
            NaInterface(guarda, [entrega = std::move(entrega), resultado = std::move(resultado)]() mutable {
                entrega(std::move(resultado));
            });
        }
    });
}

}  // namespace ui
