#include "xvfb.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <chrono>

namespace teste {

Xvfb::Xvfb() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return;
    // -displayfd: the server chooses the first free display (taking its lock atomically) and
    // writes its number to our end of the pipe once it is ready. -noreset: by default the
    // server resets when its last client leaves, refusing connections meanwhile, so a short
    // client (xdotool, xwininfo) ending just as the program starts would make it fail.
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!processo_.waitForStarted(5000)) return;
    QByteArray lido;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!lido.contains('\n') && processo_.state() == QProcess::Running && std::chrono::steady_clock::now() < fim) {
        processo_.waitForReadyRead(100);
        lido += processo_.readAllStandardOutput();
    }
    bool ok = false;
    const int numero = lido.trimmed().toInt(&ok);
    if (lido.contains('\n') && ok && numero >= 0) display_ = QStringLiteral(":%1").arg(numero);
}

Xvfb::~Xvfb() {
    if (processo_.state() == QProcess::NotRunning) return;
    processo_.terminate();
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished();
    }
}

QProcessEnvironment Xvfb::ambientePrograma(const QString& home, const QString& configuracao) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracao);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

Xvfb::Saida Xvfb::executar(const QString& programa, const QStringList& argumentos) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(programa, argumentos);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

}  // namespace teste
