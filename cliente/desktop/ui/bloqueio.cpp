#include "ui/bloqueio.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "ui/preferencias.h"

namespace ui {
namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kCaminhoGerente = QStringLiteral("/org/freedesktop/login1");
const QString kGerente = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessao = QStringLiteral("org.freedesktop.login1.Session");

// Where desktops announce their screen saver: the freedesktop name (on either path in use)
// and GNOME's own.
struct ProtecaoTela {
    const char* servico;
    const char* caminho;
    const char* interface;
};
constexpr ProtecaoTela kProtecoesTela[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

bool ehEntrada(const QEvent& evento) {
    switch (evento.type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

VigiaBloqueio::VigiaBloqueio(QObject* pai)
    : VigiaBloqueio(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), pai) {}

VigiaBloqueio::VigiaBloqueio(const QDBusConnection& sistema, const QDBusConnection& sessao, QObject* pai)
    : QObject(pai) {
    relogio_.setSingleShot(true);
    connect(&relogio_, &QTimer::timeout, this, &VigiaBloqueio::esgotado);
    ultimaEntrada_.start();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);

    // Connecting needs neither the service nor its object to exist yet: a screen saver or a
    // logind started later is heard from then on. On a missing bus these simply fail.
    QDBusConnection(sistema).connect(kLogin1, kCaminhoGerente, kGerente, QStringLiteral("PrepareForSleep"), this,
                                     SLOT(aoPrepararSuspensao(bool)));
    for (const ProtecaoTela& p : kProtecoesTela) {
        QDBusConnection(sessao).connect(QString::fromLatin1(p.servico), QString::fromLatin1(p.caminho),
                                        QString::fromLatin1(p.interface), QStringLiteral("ActiveChanged"), this,
                                        SLOT(aoMudarProtecaoTela(bool)));
    }
    if (sistema.isConnected()) procurarSessao(sistema, !qEnvironmentVariableIsEmpty("XDG_SESSION_ID"));
}

VigiaBloqueio::~VigiaBloqueio() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// logind emits Lock on the session's own object path, never on an alias such as
// ".../session/auto", so the path must be asked for. The session named in the environment
// comes first; a process started outside it (or a stale name) is looked up by its id.
void VigiaBloqueio::procurarSessao(const QDBusConnection& sistema, bool porIdentificador) {
    QDBusMessage pedido;
    if (porIdentificador) {
        pedido = QDBusMessage::createMethodCall(kLogin1, kCaminhoGerente, kGerente, QStringLiteral("GetSession"));
        pedido << QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID"));
    } else {
        pedido = QDBusMessage::createMethodCall(kLogin1, kCaminhoGerente, kGerente, QStringLiteral("GetSessionByPID"));
        pedido << static_cast<quint32>(QCoreApplication::applicationPid());
    }
    auto* espera = new QDBusPendingCallWatcher(QDBusConnection(sistema).asyncCall(pedido), this);
    connect(espera, &QDBusPendingCallWatcher::finished, this, [this, sistema, porIdentificador](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> resposta = *w;
        if (resposta.isError()) {
            if (porIdentificador) procurarSessao(sistema, false);
            return;
        }
        const QString caminho = resposta.value().path();
        if (QDBusConnection(sistema).connect(kLogin1, caminho, kSessao, QStringLiteral("Lock"), this,
                                             SLOT(aoBloquearSessao()))) {
            caminhoSessao_ = caminho;
        }
    });
}

void VigiaBloqueio::definirMinutos(int minutos) {
    definirIntervalo(std::chrono::minutes(std::max(minutos, 0)));
}

void VigiaBloqueio::definirIntervalo(std::chrono::milliseconds intervalo) {
    // QTimer counts in int milliseconds (about 24 days); a longer wait is as good as never
    // ending, but must not wrap around into a short one.
    const std::chrono::milliseconds maximo(std::numeric_limits<int>::max());
    intervalo_ = std::clamp(intervalo, std::chrono::milliseconds(0), maximo);
    ultimaEntrada_.start();
    if (intervalo_.count() > 0 && !calado_) {
        relogio_.start(intervalo_);
    } else {
        relogio_.stop();
    }
}

// Input only notes the time: a pointer moving across the window sends a stream of events, and
// reading the clock is all each of them costs. The timer checks that time when it runs out.
bool VigiaBloqueio::eventFilter(QObject* objeto, QEvent* evento) {
    // Events the program sends itself are not the user's hand.
    if (evento->spontaneous() && ehEntrada(*evento)) {
        ultimaEntrada_.start();
        if (calado_) {
            calado_ = false;
            if (intervalo_.count() > 0) relogio_.start(intervalo_);
        }
    }
    return QObject::eventFilter(objeto, evento);
}

void VigiaBloqueio::esgotado() {
    if (intervalo_.count() <= 0 || calado_) return;
    const std::chrono::milliseconds parado(ultimaEntrada_.elapsed());
    if (parado < intervalo_) {
        relogio_.start(intervalo_ - parado);
        return;
    }
    pedirBloqueio();
}

void VigiaBloqueio::pedirBloqueio() {
    if (calado_) return;
    calado_ = true;
    relogio_.stop();
    emit bloquear();
}

void VigiaBloqueio::aoPrepararSuspensao(bool suspendendo) {
    // The same signal says false on waking up, when there is nothing left to do.
    if (suspendendo) pedirBloqueio();
}

void VigiaBloqueio::aoBloquearSessao() { pedirBloqueio(); }

void VigiaBloqueio::aoMudarProtecaoTela(bool ativa) {
    if (ativa) pedirBloqueio();
}

// --- The choice of minutes ---------------------------------------------------------------------

namespace {

int minutosEscolhidos = kBloqueioMinutosPadrao;
std::chrono::milliseconds intervaloTeste{0};

std::function<VigiaBloqueio*(QObject*)>& fabricaVigia() {
    static std::function<VigiaBloqueio*(QObject*)> f;
    return f;
}

// Every watcher alive, so a new choice reaches the open wallet at once.
std::vector<QPointer<VigiaBloqueio>>& vigias() {
    static std::vector<QPointer<VigiaBloqueio>> v;
    std::erase_if(v, [](const QPointer<VigiaBloqueio>& p) { return p.isNull(); });
    return v;
}

void aplicarEscolha(VigiaBloqueio& v) {
    if (intervaloTeste > std::chrono::milliseconds::zero()) {
        v.definirIntervalo(intervaloTeste);
    } else {
        v.definirMinutos(minutosEscolhidos);
    }
}

}  // namespace

int MinutosBloqueio() { return minutosEscolhidos; }

void CarregarMinutosBloqueio() {
    bool ok = false;
    const int lidos = LerPreferencia(QString::fromLatin1(kPreferenciaBloqueioMinutos), QString()).toInt(&ok);
    // A stored text that is no count of minutes is no choice: the default stands.
    minutosEscolhidos = ok && lidos >= 0 ? lidos : kBloqueioMinutosPadrao;
}

void DefinirMinutosBloqueio(int minutos) {
    minutosEscolhidos = std::max(0, minutos);
    GravarPreferencia(QString::fromLatin1(kPreferenciaBloqueioMinutos), QString::number(minutosEscolhidos));
    for (const QPointer<VigiaBloqueio>& v : vigias()) aplicarEscolha(*v);
}

VigiaBloqueio* CriarVigiaBloqueio(QObject* pai) {
    VigiaBloqueio* v = fabricaVigia() ? fabricaVigia()(pai) : new VigiaBloqueio(pai);
    vigias().emplace_back(v);
    aplicarEscolha(*v);
    return v;
}

void DefinirFabricaVigia(std::function<VigiaBloqueio*(QObject* pai)> fabrica) { fabricaVigia() = std::move(fabrica); }

void DefinirIntervaloBloqueio(std::chrono::milliseconds intervalo) { intervaloTeste = intervalo; }

}  // namespace ui
