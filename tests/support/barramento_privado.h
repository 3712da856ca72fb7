#pragma once
// A D-Bus bus of a test's own: a dbus-daemon with the session configuration and its socket in a
// temporary directory, stopped with the object together with the connections made to it.

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace teste {

class BarramentoPrivado {
public:
    // `nome` tells this bus's connections apart from another private bus's.
    explicit BarramentoPrivado(QString nome);
    ~BarramentoPrivado();
    BarramentoPrivado(const BarramentoPrivado&) = delete;
    BarramentoPrivado& operator=(const BarramentoPrivado&) = delete;

    // The daemon's address; empty when it did not start.
    [[nodiscard]] const QString& endereco() const { return endereco_; }
    // What the daemon said on its error output, for a failure message.
    [[nodiscard]] QByteArray erros() { return processo_.readAllStandardError(); }

    // A new connection to this bus.
    QDBusConnection conectar(const QString& quem);

private:
    QString nome_;
    QTemporaryDir dir_;
    QProcess processo_;
    QString endereco_;
    std::vector<QString> conexoes_;
};

}  // namespace teste
