#include "ui/tarefas.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>

#include "ui/components.h"

namespace ui {
namespace {

class Tarefa final : public QRunnable {
public:
    explicit Tarefa(std::move_only_function<void()> f) : f_(std::move(f)) { setAutoDelete(true); }
    void run() override { ComBarreira(f_); }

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

void RelatarExcecao(const char* oQue) noexcept {
    try {
        QString mensagem = QStringLiteral("Ocorreu um erro inesperado; a operação foi cancelada.");
        if (oQue != nullptr && *oQue != '\0') mensagem += QStringLiteral("\n\n") + QString::fromUtf8(oQue).left(500);
        auto mostrar = [mensagem] {
            QWidget* janela = QApplication::activeWindow();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (janela == nullptr && qobject_cast<QMainWindow*>(w) != nullptr) janela = w;
            }
            MostrarErro(janela, mensagem);
        };
        if (QThread::currentThread() == carteiro().thread()) {
            mostrar();
        } else {
            QMetaObject::invokeMethod(&carteiro(), mostrar, Qt::QueuedConnection);
        }
    } catch (...) {
        // Nothing left to say it with (out of memory, most likely); the action is dropped all the same.
    }
}

void AfirmarThreadInterface() {
    Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "AfirmarThreadInterface",
               "called off the UI thread");
}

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
            if (!contexto.isNull()) ComBarreira(*entrega);
        },
        Qt::QueuedConnection);
}

}  // namespace ui
