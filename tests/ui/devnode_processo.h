#pragma once
// The real vobrix-devnode as a child process on a free port, for end-to-end tests. It prints
// one line per request it serves; the test reads them to see what the wallet asked for.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>

namespace teste {

class DevnodeProcesso {
public:
    explicit DevnodeProcesso(const QStringList& argumentos = {}) {
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start(QStringLiteral(VOBRIX_DEVNODE_BIN), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + argumentos);
        if (!processo_.waitForStarted(5000)) return;
        const QRegularExpression linha(QStringLiteral(R"(vobrix-devnode ouvindo em (http://127\.0\.0\.1:\d+))"));
        for (int i = 0; i < 100 && url_.isEmpty() && processo_.state() == QProcess::Running; ++i) {
            processo_.waitForReadyRead(100);
            saida_ += QString::fromUtf8(processo_.readAll());
            const auto achou = linha.match(saida_);
            if (achou.hasMatch()) url_ = achou.captured(1);
        }
    }
    ~DevnodeProcesso() {
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished();
        }
    }
    DevnodeProcesso(const DevnodeProcesso&) = delete;
    DevnodeProcesso& operator=(const DevnodeProcesso&) = delete;

    // "http://127.0.0.1:PORT"; empty when the node did not come up.
    [[nodiscard]] const QString& url() const { return url_; }

    // Everything the node printed so far. Drains the pipe itself: the test does not run an
    // event loop that would otherwise move the output into the process's buffer.
    [[nodiscard]] const QString& saida() {
        while (processo_.waitForReadyRead(0)) {
        }
        saida_ += QString::fromUtf8(processo_.readAll());
        return saida_;
    }

    // Waits (reading the output, not processing Qt events) until `texto` has been printed.
    bool esperarSaida(const QString& texto, std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (!saida().contains(texto)) {
            if (std::chrono::steady_clock::now() >= fim) return false;
            processo_.waitForReadyRead(50);
        }
        return true;
    }

private:
    QProcess processo_;
    QString url_;
    QString saida_;
};

}  // namespace teste
