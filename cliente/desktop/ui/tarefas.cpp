#include "ui/tarefas.h"

#include <QCoreApplication>
#include <QThread>

namespace ui {
namespace {

class Tarefa final : public QRunnable {
public:
    explicit Tarefa(std::move_only_function<void()> f) : f_(std::move(f)) { setAutoDelete(true); }
    void run() override { f_(); }

private:
    std::move_only_function<void()> f_;
};

// Hand-overs are posted to this object, which lives on the UI thread and is never deleted:
// unlike a screen's widgets it cannot disappear between a background thread looking at it and
// the event being queued. The guard is then checked on the UI thread, where the screen's
// widgets are deleted, so the check and the deletion cannot race.
QObject& carteiro() {
    static QObject* const objeto = [] {
        auto* o = new QObject;
        o->moveToThread(QCoreApplication::instance()->thread());
        return o;
    }();
    return *objeto;
}

}  // namespace

QThreadPool& PoolSegundoPlano() {
    // Threads mostly wait on the network here, so far more of them than cores is right.
    static QThreadPool pool;
    static const bool configurado = [] {
        pool.setMaxThreadCount(16);
        pool.setObjectName(QStringLiteral("poolSegundoPlano"));
        return true;
    }();
    (void)configurado;
    return pool;
}

void EmSegundoPlano(std::move_only_function<void()> trabalho) {
    (void)carteiro();  // created here on the UI thread before any task can need it
    PoolSegundoPlano().start(new Tarefa(std::move(trabalho)));
}

void NaInterface(QPointer<QObject> contexto, std::move_only_function<void()> acao) {
    auto entrega = std::make_shared<std::move_only_function<void()>>(std::move(acao));
    QMetaObject::invokeMethod(
        &carteiro(),
        [contexto = std::move(contexto), entrega] {
            if (!contexto.isNull()) (*entrega)();
        },
        Qt::QueuedConnection);
}

}  // namespace ui
