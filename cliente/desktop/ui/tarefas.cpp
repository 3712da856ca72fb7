#include "ui/tarefas.h"

#include <QApplication>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace ui {
namespace {

class Execucao final : public QRunnable {
public:
    explicit Execucao(std::move_only_function<void()> f) : f_(std::move(f)) { setAutoDelete(true); }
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

std::function<void(const QString&)>& relator() {
    static std::function<void(const QString&)> f;
    return f;
}

}  // namespace

void DefinirRelatorExcecoes(std::function<void(const QString& mensagem)> f) { relator() = std::move(f); }

void RelatarExcecao(const char* oQue) noexcept {
    try {
        QString mensagem = QStringLiteral("Ocorreu um erro inesperado; a operação foi cancelada.");
        if (oQue != nullptr && *oQue != '\0') mensagem += QStringLiteral("\n\n") + QString::fromUtf8(oQue).left(500);
        auto mostrar = [mensagem] {
            if (relator()) relator()(mensagem);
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
    PoolSegundoPlano().start(new Execucao(std::move(trabalho)));
}

bool EncerrarSegundoPlano(std::chrono::milliseconds limite) {
    AfirmarThreadInterface();
    CancelarTarefas(QCoreApplication::instance());
    for (const QWidget* janela : QApplication::topLevelWidgets()) CancelarTarefas(janela);
    QThreadPool& pool = PoolSegundoPlano();
    pool.clear();
    return pool.waitForDone(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limite.count(), 0, INT_MAX)));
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

void AoPressionar(QPushButton* botao, std::function<void()> acao) {
    QObject::connect(botao, &QPushButton::clicked, botao, [acao = std::move(acao)] { ComBarreira(acao); });
}

// --- Ocupado ---------------------------------------------------------------------------------

namespace {
constexpr char kContagemOcupado[] = "_vobrixOcupado";
constexpr char kContagemLegenda[] = "_vobrixOcupadoLegenda";
constexpr char kLegendaOriginal[] = "_vobrixLegendaOriginal";
constexpr char kContagemCursor[] = "_vobrixOcupadoCursor";

// Busy states are counted on the widget, so that two over one widget (a run replaced by the
// next) give it back only when the last one ends. Returns the count after the change.
int contar(QWidget* w, const char* nome, int passo) {
    const int n = std::max(0, w->property(nome).toInt() + passo);
    w->setProperty(nome, n > 0 ? QVariant(n) : QVariant());
    return n;
}
}  // namespace

Ocupado Ocupado::Botao(QPushButton* botao, const QString& legenda, std::vector<QWidget*> desabilitar) {
    Ocupado o;
    if (desabilitar.empty()) desabilitar.push_back(botao);
    QWidget* foco = QApplication::focusWidget();
    for (QWidget* alvo : desabilitar) {
        if (foco != nullptr && (foco == alvo || alvo->isAncestorOf(foco))) o.foco_ = foco;
    }
    o.botao_ = botao;
    if (!legenda.isEmpty()) {
        // The caption before any busy state, even when another one is still on the button.
        if (contar(botao, kContagemLegenda, +1) == 1) botao->setProperty(kLegendaOriginal, botao->text());
        o.trocouLegenda_ = true;
        botao->setText(legenda);
    }
    for (QWidget* alvo : desabilitar) {
        contar(alvo, kContagemOcupado, +1);
        o.desabilitados_.emplace_back(alvo);
        alvo->setEnabled(false);
    }
    return o;
}

Ocupado Ocupado::Cursor(QWidget* widget) {
    Ocupado o;
    o.cursor_ = widget;
    contar(widget, kContagemCursor, +1);
    widget->setCursor(Qt::BusyCursor);
    return o;
}

Ocupado::Ocupado(Ocupado&& outro) noexcept
    : botao_(std::move(outro.botao_)),
      trocouLegenda_(std::exchange(outro.trocouLegenda_, false)),
      desabilitados_(std::exchange(outro.desabilitados_, {})),
      cursor_(std::move(outro.cursor_)),
      foco_(std::move(outro.foco_)) {
    outro.botao_.clear();
    outro.cursor_.clear();
    outro.foco_.clear();
}

Ocupado& Ocupado::operator=(Ocupado&& outro) noexcept {
    if (this != &outro) {
        desfazer();
        botao_ = std::exchange(outro.botao_, nullptr);
        trocouLegenda_ = std::exchange(outro.trocouLegenda_, false);
        desabilitados_ = std::exchange(outro.desabilitados_, {});
        cursor_ = std::exchange(outro.cursor_, nullptr);
        foco_ = std::exchange(outro.foco_, nullptr);
    }
    return *this;
}

Ocupado::~Ocupado() { desfazer(); }

void Ocupado::esquecerFoco() { foco_.clear(); }

void Ocupado::desfazer() noexcept {
    if (trocouLegenda_ && botao_ != nullptr) {
        if (contar(botao_, kContagemLegenda, -1) == 0) {
            botao_->setText(botao_->property(kLegendaOriginal).toString());
            botao_->setProperty(kLegendaOriginal, QVariant());
        }
    }
    trocouLegenda_ = false;
    for (const QPointer<QWidget>& w : desabilitados_) {
        if (w != nullptr && contar(w, kContagemOcupado, -1) == 0) w->setEnabled(true);
    }
    if (cursor_ != nullptr && contar(cursor_, kContagemCursor, -1) == 0) cursor_->unsetCursor();
    // Disabling moved the focus on; a keyboard user gets it back where it was.
    if (QWidget* foco = foco_.data(); foco != nullptr && foco->isEnabled() && foco->isVisible()) {
        foco->setFocus(Qt::OtherFocusReason);
    }
    botao_.clear();
    desabilitados_.clear();
    cursor_.clear();
    foco_.clear();
}

// --- Tarefa ----------------------------------------------------------------------------------

Tarefa::Tarefa(QObject* contexto) : QObject(contexto) {}

Tarefa::~Tarefa() {
    // The screen is going away: nothing of it is to be focused any more.
    if (ocupado_) ocupado_->esquecerFoco();
    cancelar();
}

void Tarefa::cancelar() {
    fonte_.request_stop();
    ++geracao_;
    emAndamento_ = false;
    ocupado_.reset();
}

void CancelarTarefas(const QObject* raiz) {
    if (raiz == nullptr) return;
    for (Tarefa* t : raiz->findChildren<Tarefa*>()) t->cancelar();
}

bool Tarefa::concluir(std::uint64_t geracao) {
    if (geracao != geracao_) return false;
    emAndamento_ = false;
    ocupado_.reset();
    if (avulsa_) deleteLater();
    return true;
}

}  // namespace ui
