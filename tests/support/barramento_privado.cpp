/*
 * Starts a dbus-daemon child whose socket lives in the object's temporary directory, reads the bus
 * address it prints and hands out named connections to that address. The destructor first drops
 * every connection it named, then stops the daemon, killing it if it outlives 5 s.
 */
#include "barramento_privado.h"

#include <QElapsedTimer>

#include <utility>

namespace teste {

BarramentoPrivado::BarramentoPrivado(QString nome) : nome_(std::move(nome)) {
    processo_.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                     QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:dir=") + dir_.path()});
    // If the daemon has not started within 5 s, endereco_ stays empty; that is the failure the
    // header reports.
    if (!processo_.waitForStarted(5000)) return;
    QByteArray lido;
    QElapsedTimer espera;
    espera.start();
    // --print-address=1 makes the address the first line on standard output, so this reads until a
    // whole line is in, the daemon exits, or 10 s pass.
    while (!lido.contains('\n') && processo_.state() == QProcess::Running && espera.elapsed() < 10000) {
        processo_.waitForReadyRead(100);
        lido += processo_.readAllStandardOutput();
    }
    if (lido.contains('\n')) endereco_ = QString::fromUtf8(lido.left(lido.indexOf('\n')).trimmed());
}

BarramentoPrivado::~BarramentoPrivado() {
    for (const QString& n : conexoes_) QDBusConnection::disconnectFromBus(n);
    processo_.terminate();
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished();
    }
}

QDBusConnection BarramentoPrivado::conectar(const QString& quem) {
    static int serie = 0;
    // The counter is static, so it is shared by every bus in the process; names stay distinct even
    // when nome and quem repeat, and connectToBus does not hand back an older connection of the
    // same name.
    const QString n = QStringLiteral("vobrix-teste-%1-%2-%3").arg(nome_, quem).arg(++serie);
    conexoes_.push_back(n);
    return QDBusConnection::connectToBus(endereco_, n);
}

}  // namespace teste
