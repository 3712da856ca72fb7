#pragma once
// Work off the UI thread, and the way back.
//
// A screen's background work goes through one helper, Tarefa: it belongs to a context object
// (the section's root, the screen, or the window for an outcome the user must see whatever
// screen shows by then), runs the work on a pool sized for waiting, not for cores, and hands
// the result back on the UI thread. The work gets a std::stop_token, which the node client
// passes on to libcurl: the request is cancelled when the context goes, or when a newer run of
// the same task starts, and the result of a cancelled run is dropped, never delivered.
//
//     auto* carga = new Tarefa(secao);
//     carga->iniciar([endereco](std::stop_token parar) { return network::ObterHistorico(endereco, parar); },
//                    [lista](auto resultado) { preencher(lista, resultado); },
//                    Ocupado::Botao(atualizar, u"⏳  Atualizando..."_s));
//
// While a run is under way its Ocupado shows it (a disabled button with a working caption, or
// a busy cursor); it is undone on every path, before the result is delivered, when the run is
// cancelled, or when its task is destroyed.
//
// Nothing thrown ever ends the process: every place where control enters our code from Qt
// (a button, a selection, a dialog's answer, a hand-over, a pool task) runs it through
// ComBarreira, which reports the exception and drops what was under way.
//
// UI thread only, except where said otherwise. The pool is for work that ends: a loop that
// never does gets its own thread.

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

// --- The exception barrier -----------------------------------------------------------------

// Reports an exception that reached a barrier through the reporter the application installed
// (an error dialog over the main window), on the UI thread (queued when called from another
// thread). Any thread.
void RelatarExcecao(const char* oQue) noexcept;

// Installs what RelatarExcecao calls with the message to show. UI thread, at start-up.
void DefinirRelatorExcecoes(std::function<void(const QString& mensagem)> relator);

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

// `acao` on every press of `botao`, behind the barrier.
void AoPressionar(QPushButton* botao, std::function<void()> acao);

// For functions that may only run on the UI thread; checked in debug builds.
void AfirmarThreadInterface();

// --- The pool and the way back --------------------------------------------------------------

// The pool background work runs on; waits for its tasks when the process ends.
[[nodiscard]] QThreadPool& PoolSegundoPlano();

// Runs `trabalho` on the pool, behind the barrier. Any thread.
void EmSegundoPlano(std::move_only_function<void()> trabalho);

// For the end of the program, once the event loop has returned: cancels every task of every
// window, drops the work not started yet and waits up to `limite` for what is running to end.
// False when something is still running by then. Work left running while the process exits
// would find the libraries it uses (OpenSSL, libcurl) already torn down by the exit-time
// clean-up, so main returns only after this says true.
[[nodiscard]] bool EncerrarSegundoPlano(std::chrono::milliseconds limite);

// From any thread: runs `acao` on the UI thread if `contexto` still exists by then.
// `contexto` is a guard taken on the UI thread; copying it around is thread-safe, reading
// the object it points to is not, which is why it is only looked at on the UI thread.
void NaInterface(QPointer<QObject> contexto, std::move_only_function<void()> acao);

// --- Busy state -----------------------------------------------------------------------------

// What shows that a run is under way, undone when this is destroyed or reset: whatever was
// changed is put back as it was, and the keyboard focus goes back to where it was if disabling
// took it away. Holds no widget alive: one deleted meanwhile is simply skipped. UI thread only.
class Ocupado {
public:
    Ocupado() = default;
    // `botao` captioned `legenda` (an empty one keeps the caption) and disabled, or instead the
    // widgets `desabilitar` when given (an access screen disables all of itself, so nothing
    // can be changed under its work; a form, every button that would start another request).
    [[nodiscard]] static Ocupado Botao(QPushButton* botao, const QString& legenda = {},
                                       std::vector<QWidget*> desabilitar = {});
    // A busy cursor over `widget`, which stays usable: for work that a new press restarts.
    [[nodiscard]] static Ocupado Cursor(QWidget* widget);

    Ocupado(Ocupado&& outro) noexcept;
    Ocupado& operator=(Ocupado&& outro) noexcept;
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;
    ~Ocupado();

    // Undoes the rest but leaves the focus alone: for when the screen is going away.
    void esquecerFoco();

private:
    void desfazer() noexcept;

    QPointer<QPushButton> botao_;
    bool trocouLegenda_ = false;
    std::vector<QPointer<QWidget>> desabilitados_;
    QPointer<QWidget> cursor_;
    QPointer<QWidget> foco_;
};

// --- Tasks ----------------------------------------------------------------------------------

// A background task of a screen, run as often as asked. It is a child of its context and goes
// with it; going cancels what is in flight. UI thread only.
class Tarefa final : public QObject {
    Q_OBJECT
public:
    explicit Tarefa(QObject* contexto);
    ~Tarefa() override;
    Tarefa(const Tarefa&) = delete;
    Tarefa& operator=(const Tarefa&) = delete;

    // Cancels the run before it (its result is dropped and its busy state undone), then runs
    // `trabalho` on the pool, passing it a std::stop_token when it takes one, and afterwards
    // `entrega(resultado)` on the UI thread (`entrega()` for work that returns nothing), unless
    // cancelled meanwhile. `ocupado` lasts until then. Whatever `trabalho` throws is reported
    // by the barrier on the UI thread, after the busy state is undone.
    template <typename Trabalho, typename Entrega>
    void iniciar(Trabalho trabalho, Entrega entrega, Ocupado ocupado = {});

    // The same, for work that has something to show before it ends (a long list while it
    // arrives): `trabalho` also gets a `const Remessa<Parte>&` and calls it with each part,
    // from its own thread; `parcial(parte)` then runs on the UI thread, in the order sent and
    // before `entrega`. Parts of a run cancelled or replaced meanwhile are dropped, never
    // delivered, whether still to be sent or already on their way.
    template <typename Parte>
    using Remessa = std::function<void(Parte)>;
    template <typename Parte, typename Trabalho, typename Parcial, typename Entrega>
    void iniciarComPartes(Trabalho trabalho, Parcial parcial, Entrega entrega, Ocupado ocupado = {});

    // A run that nothing restarts: the task is made for it and deletes itself after it.
    template <typename Trabalho, typename Entrega>
    static void Avulsa(QObject* contexto, Trabalho trabalho, Entrega entrega, Ocupado ocupado = {}) {
        auto* tarefa = new Tarefa(contexto);
        tarefa->avulsa_ = true;
        tarefa->iniciar(std::move(trabalho), std::move(entrega), std::move(ocupado));
    }

    // Cancels the run in flight, if any: its request is stopped, its result dropped and its
    // busy state undone at once.
    void cancelar();

    [[nodiscard]] bool emAndamento() const { return emAndamento_; }

private:
    template <typename Trabalho>
    static auto executar(Trabalho& trabalho, const std::stop_token& parar) {
        if constexpr (std::is_invocable_v<Trabalho&, std::stop_token>) {
            return trabalho(parar);
        } else {
            return trabalho();
        }
    }

    template <typename Trabalho>
    using Retorno = decltype(executar(std::declval<Trabalho&>(), std::declval<const std::stop_token&>()));

    // What comes back from the pool: the value, or what was thrown instead.
    template <typename T>
    struct Saida {
        std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> valor;
        std::exception_ptr falha;
    };

    // On the UI thread, for run `geracao`: false when that run was cancelled or replaced.
    bool concluir(std::uint64_t geracao);

    std::stop_source fonte_{std::nostopstate};
    std::uint64_t geracao_ = 0;
    std::optional<Ocupado> ocupado_;
    bool emAndamento_ = false;
    bool avulsa_ = false;
};

// Cancels every task under `raiz`: for a screen or section that is taken off the window now
// and deleted only later, so that nothing it asked for is delivered in between.
void CancelarTarefas(const QObject* raiz);

template <typename Trabalho, typename Entrega>
void Tarefa::iniciar(Trabalho trabalho, Entrega entrega, Ocupado ocupado) {
    AfirmarThreadInterface();
    cancelar();
    fonte_ = std::stop_source();
    ocupado_.emplace(std::move(ocupado));
    emAndamento_ = true;
    using T = Retorno<Trabalho>;
    EmSegundoPlano([guarda = QPointer<QObject>(this), geracao = geracao_, parar = fonte_.get_token(),
                    trabalho = std::move(trabalho), entrega = std::move(entrega)]() mutable {
        Saida<T> saida;
        try {
            if constexpr (std::is_void_v<T>) {
                executar(trabalho, parar);
                saida.valor.emplace();
            } else {
                saida.valor.emplace(executar(trabalho, parar));
            }
        } catch (...) {
            saida.falha = std::current_exception();
        }
        // A run cancelled meanwhile is dropped on arrival: its result (a long history, say) is
        // let go here rather than on the UI thread. The hand-over still goes there, since that
        // is where what `entrega` captured may be destroyed.
        if (parar.stop_requested()) saida = {};
        NaInterface(guarda, [guarda, geracao, saida = std::move(saida), entrega = std::move(entrega)]() mutable {
            // NaInterface runs this only while the task exists.
            if (!static_cast<Tarefa*>(guarda.data())->concluir(geracao)) return;
            if (saida.falha) std::rethrow_exception(saida.falha);
            if constexpr (std::is_void_v<T>) {
                entrega();
            } else {
                entrega(std::move(*saida.valor));
            }
        });
    });
}

template <typename Parte, typename Trabalho, typename Parcial, typename Entrega>
void Tarefa::iniciarComPartes(Trabalho trabalho, Parcial parcial, Entrega entrega, Ocupado ocupado) {
    // Every copy of `parcial` lives in what goes to the UI thread, the last one in the final
    // hand-over, so it is destroyed there like `entrega`.
    auto receptor = std::make_shared<Parcial>(std::move(parcial));
    const QPointer<QObject> guarda(this);
    const std::uint64_t geracao = geracao_ + 1;  // the run iniciar is about to start
    iniciar(
        [trabalho = std::move(trabalho), receptor, guarda, geracao](std::stop_token parar) mutable {
            // This thread lets go of its copy before the final hand-over can run.
            struct Soltar {
                std::shared_ptr<Parcial>& r;
                ~Soltar() { r.reset(); }
            } soltar{receptor};
            const Remessa<Parte> enviar = [&receptor, &guarda, geracao, &parar](Parte parte) {
                if (parar.stop_requested()) return;
                NaInterface(guarda, [guarda, geracao, receptor, parte = std::move(parte)]() mutable {
                    const auto* tarefa = static_cast<const Tarefa*>(guarda.data());
                    if (tarefa == nullptr || tarefa->geracao_ != geracao) return;
                    (*receptor)(std::move(parte));
                });
            };
            return trabalho(parar, enviar);
        },
        [entrega = std::move(entrega), receptor]<typename... R>(R&&... resultado) mutable {
            receptor.reset();
            entrega(std::forward<R>(resultado)...);
        },
        std::move(ocupado));
}

}  // namespace ui
