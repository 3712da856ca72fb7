// The real vobrix-wallet, started the way a shell with core files allowed would start it,
// turns them off for itself before it does anything else.

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// "cur/max" of the core-file limit of process `pid`, as /proc reports it; empty if unreadable.
QString LimiteCore(qint64 pid) {
    // Reads the "Max core file size" row of /proc/<pid>/limits and joins its soft and hard
    // columns, so a program that turned core files off gives "0/0" and one left as the shell set
    // it might give "unlimited/unlimited".
    QFile limites(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limites.open(QIODevice::ReadOnly)) return {};
    const auto achou = QRegularExpression(QStringLiteral(R"(^Max core file size\s+(\S+)\s+(\S+))"),
                                          QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(limites.readAll()));
    return achou.hasMatch() ? achou.captured(1) + u'/' + achou.captured(2) : QString();
}

TEST(Processo, TheProgramTurnsCoreFilesOffForItself) {
    QTemporaryDir perfil;
    ASSERT_TRUE(QDir(perfil.path()).mkpath(QStringLiteral("config")));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("HOME"), perfil.path());
    ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), perfil.path() + QStringLiteral("/config"));
    QProcess carteira;
    carteira.setProcessEnvironment(ambiente);
    carteira.setWorkingDirectory(perfil.path());
    // Runs in the child between fork and exec, so the wallet starts with core files allowed. If
    // raising the hard limit to infinity is refused, the soft limit is raised to whatever hard
    // limit is already in place.
    carteira.setChildProcessModifier([] {
        const rlimit ilimitado{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_CORE, &ilimitado) != 0) {
            rlimit atual{};
            (void)::getrlimit(RLIMIT_CORE, &atual);
            atual.rlim_cur = atual.rlim_max;
            (void)::setrlimit(RLIMIT_CORE, &atual);
        }
    });
    carteira.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    ASSERT_TRUE(carteira.waitForStarted(5000));

    QString limite;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms for up to 20 s and stops early on "0/0" or when the process leaves the
    // Running state. The last reading stays in limite, so a failure shows what was seen.
    while (std::chrono::steady_clock::now() < fim && carteira.state() == QProcess::Running) {
        limite = LimiteCore(carteira.processId());
        if (limite == u"0/0") break;
        QThread::msleep(20);
    }
    EXPECT_EQ(limite.toStdString(), "0/0") << "core file limit (soft/hard) of the running program";
    // Makes sure the "0/0" came from the running wallet and not from a process that was about to
    // exit.
    EXPECT_EQ(carteira.state(), QProcess::Running) << "the program did not keep running";

    // kill, not terminate, so teardown does not depend on how the program handles SIGTERM.
    carteira.kill();
    carteira.waitForFinished(5000);
}

}  // namespace
