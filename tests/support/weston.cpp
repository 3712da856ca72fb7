#include "weston.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstring>

#include "grupo_processos.h"

namespace teste {
namespace {

using Relogio = std::chrono::steady_clock;

// Whether something accepts connections on the Unix socket at `caminho`. The compositor
// creates the socket before it runs its loop; a client that connects then is served once the
// loop starts, with every global (the seat, the shell) already there.
bool aceita(const QString& caminho) {
    const QByteArray nome = QFile::encodeName(caminho);
    sockaddr_un endereco{};
    if (nome.size() >= static_cast<qsizetype>(sizeof(endereco.sun_path))) return false;
    endereco.sun_family = AF_UNIX;
    std::memcpy(endereco.sun_path, nome.constData(), static_cast<std::size_t>(nome.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&endereco), sizeof(endereco)) == 0;
    ::close(s);
    return ok;
}

// Runs a Wayland client to its end (10 s at most); its standard output, or nothing when it
// failed.
QByteArray executar(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& env,
                    const QString& diretorio = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!diretorio.isEmpty()) p.setWorkingDirectory(diretorio);
    p.start(programa, argumentos);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

}  // namespace

Weston::Weston(const QString& display, const QString& runtime, const QString& trabalho)
    : display_(display), runtime_(runtime), log_(trabalho + QStringLiteral("/weston.log")) {
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty() || display.isEmpty()) return;
    // No on-screen keyboard: it would pop up over the window whenever an entry takes the
    // focus. No key repeat: a key a test holds down while it reads the screen is one press,
    // however long the reading takes. Nothing else differs from a default desktop.
    const QString configuracao = trabalho + QStringLiteral("/weston.ini");
    QFile ini(configuracao);
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[input-method]\npath=\n[keyboard]\nrepeat-rate=0\n") <= 0)
        return;
    ini.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_SOCKET"));
    processo_.setProcessEnvironment(env);
    processo_.setWorkingDirectory(trabalho);
    // Everything it says goes to its log; its own clients (the shell's panel) share its group
    // and end with it.
    processo_.setStandardOutputFile(QProcess::nullDevice());
    processo_.setStandardErrorFile(QProcess::nullDevice());
    processo_.setChildProcessModifier([] { ::setpgid(0, 0); });
    const QString nome = QStringLiteral("vobrix-teste");
    processo_.start(weston, {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--socket=") + nome,
                             QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                             QStringLiteral("--use-pixman"), QStringLiteral("--idle-time=0"),
                             QStringLiteral("--debug"), QStringLiteral("--config=") + configuracao,
                             QStringLiteral("--log=") + log_, QStringLiteral("--logger-scopes=log,proto")});
    if (!processo_.waitForStarted(5000)) return;
    grupo_ = static_cast<pid_t>(processo_.processId());
    const auto fim = Relogio::now() + std::chrono::seconds(30);
    while (processo_.state() == QProcess::Running && !processo_.waitForFinished(0)) {
        if (aceita(runtime + u'/' + nome)) {
            socket_ = nome;
            return;
        }
        if (Relogio::now() >= fim) return;
        QThread::msleep(50);
    }
}

Weston::~Weston() {
    if (grupo_ <= 0) return;
    if (processo_.state() != QProcess::NotRunning) {
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished();
        }
    }
    // Its clients are not this process's children.
    EncerrarGrupo(grupo_);
}

QProcessEnvironment Weston::ambienteCliente() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_SOCKET"));
    return env;
}

QProcessEnvironment Weston::ambientePrograma(const QString& home, const QString& configuracao) const {
    QProcessEnvironment env = ambienteCliente();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracao);
    // What a user's own settings may change about Qt on Wayland stays out of the test.
    for (const char* fora : {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "QT_WAYLAND_DECORATION",
                             "QT_WAYLAND_SHELL_INTEGRATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"}) {
        env.remove(QString::fromLatin1(fora));
    }
    return env;
}

quint32 Weston::janelaX() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // It names itself in _NET_WM_NAME only, which xdotool does not search; its class is plain.
    const QByteArray saida = executar(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^Weston Compositor$")}, env);
    return QString::fromLatin1(saida).split(u'\n').value(0).trimmed().toUInt();
}

QImage Weston::Capturar() const {
    // The screenshooter names its file after the current second, in its working directory.
    QTemporaryDir pasta;
    if (!pasta.isValid()) return {};
    (void)executar(QStringLiteral("weston-screenshooter"), {}, ambienteCliente(), pasta.path());
    const QStringList arquivos = QDir(pasta.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (arquivos.size() != 1) return {};
    return QImage(pasta.path() + u'/' + arquivos.first());
}

QByteArray Weston::Colar() const {
    return executar(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}, ambienteCliente());
}

std::vector<Weston::Janela> Weston::janelas() const {
    QFile arquivo(log_);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    // [time][proto] client 0x55d0c1a2b3c0 rq xdg_toplevel@19.set_title("...")
    const QRegularExpression pedido(
        QStringLiteral(R"(\[proto\] client (0x[0-9a-f]+) rq xdg_toplevel@(\d+)\.(\w+)\((.*)\)\s*$)"));
    const QRegularExpression texto(QStringLiteral(R"re(^"(.*)"$)re"));
    const QRegularExpression objeto(QStringLiteral(R"(^xdg_toplevel@(\d+)$)"));
    std::vector<Janela> lista;
    // A client's object ids are reused once destroyed: each id names its current window.
    QHash<QString, int> vivas;
    while (!arquivo.atEnd()) {
        const auto achou = pedido.match(QString::fromUtf8(arquivo.readLine()));
        if (!achou.hasMatch()) continue;
        const QString cliente = achou.captured(1);
        const QString chave = cliente + u'@' + achou.captured(2);
        const QString metodo = achou.captured(3);
        const QString argumento = achou.captured(4);
        if (!vivas.contains(chave)) {
            vivas.insert(chave, static_cast<int>(lista.size()));
            lista.emplace_back().cliente = cliente;
        }
        Janela& janela = lista[static_cast<std::size_t>(vivas.value(chave))];
        if (metodo == u"set_title") {
            janela.titulo = texto.match(argumento).captured(1);
        } else if (metodo == u"set_app_id") {
            janela.appId = texto.match(argumento).captured(1);
        } else if (metodo == u"set_parent") {
            const auto pai = objeto.match(argumento);
            janela.pai = pai.hasMatch() ? vivas.value(cliente + u'@' + pai.captured(1), -1) : -1;
        } else if (metodo == u"destroy") {
            janela.fechada = true;
            vivas.remove(chave);
        }
    }
    return lista;
}

}  // namespace teste
