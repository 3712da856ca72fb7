/*
 * Test helpers that run the real wallet program on a private stage and read its screen through the
 * accessibility bus. A Leitura is a flat list of accessible nodes: each node carries the index of
 * its window (`janela`), its parent (`pai`), its role, name, description and whether it is
 * focused. The free functions search one such reading. Palco brings up the X server, Weston when
 * asked for, a private D-Bus session and the AT-SPI reader, in that order, and builds the
 * program's environment; tests must check that falha() is empty before using it. Execucao starts
 * one program on that stage and keeps the latest reading in `l`, which each action refreshes
 * through esperar and which focar and digitar then search.
 */
#include "janela_real.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>

#include "grupo_processos.h"
#include "wallet/chaves.h"

namespace teste {
namespace {

using Relogio = std::chrono::steady_clock;

// Sixty-six lowercase hex characters, matched against a label's description: the name holds the
// shortened form (first 8, "...", last 8).
const QRegularExpression kEndereco(QStringLiteral("^[0-9a-f]{66}$"));

}  // namespace

// --- Reading the screen ---------------------------------------------------------------------

int Janela(const Leitura& l, const QString& titulo) {
    // The result is the node's index in the reading, the same number other nodes carry in
    // `janela`; the first matching window wins.
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (EhJanela(l[i]) && l[i].nome == titulo) return static_cast<int>(i);
    }
    // -1 means no such window, and every search below that is given it finds nothing.
    return -1;
}

// The `j >= 0` test keeps a missing window (-1) from matching nodes whose own `janela` is -1.
const NoAcessivel* Achar(const Leitura& l, int j, const QString& papel, const QString& nome) {
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.papel == papel && no.nome == nome) return &no;
    }
    return nullptr;
}

// Same search as Achar, but the name only has to match the pattern; the pattern is not anchored
// unless it anchors itself, as Exato and BotaoOk do.
const NoAcessivel* AcharPadrao(const Leitura& l, int j, const QString& papel,
                               const QRegularExpression& padrao) {
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.papel == papel && padrao.match(no.nome).hasMatch()) return &no;
    }
    return nullptr;
}

const NoAcessivel* Focado(const Leitura& l) {
    // A window (and a panel around the widget) is focused along with the widget inside it:
    // the innermost one is meant. Qt marks a list's current item focused whether the list has
    // the focus or not: the item counts only when no widget says it has the focus.
    const NoAcessivel* widget = nullptr;
    // Nodes later in the reading override earlier ones, so of several focused widgets the last one
    // read is returned.
    const NoAcessivel* item = nullptr;
    for (const auto& no : l) {
        if (!no.focado || EhJanela(no)) continue;
        (no.papel == u"list item" ? item : widget) = &no;
    }
    // A focused list item is returned only when no other non-window node is focused.
    return widget != nullptr ? widget : item;
}

// Any role counts; only the main window is searched, so text shown in a dialog does not make this
// true.
bool Mostra(const Leitura& l, const QString& nome) {
    const int j = Janela(l, kTituloJanela);
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.nome == nome) return true;
    }
    return false;
}

// The main window is skipped, so a dialog is found by its title or by a label inside it that
// carries that text.
int Dialogo(const Leitura& l, const QString& titulo) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (!EhJanela(l[i]) || l[i].nome == kTituloJanela) continue;
        const int d = static_cast<int>(i);
        if (l[i].nome == titulo || Achar(l, d, QStringLiteral("label"), titulo) != nullptr) return d;
    }
    return -1;
}

// Nodes with no name, no description and no focus are left out to keep failure messages short;
// windows start a new "==" line.
std::string Descrever(const Leitura& l) {
    if (l.empty()) return "(the program shows nothing on the accessibility bus)";
    std::string s;
    for (const auto& no : l) {
        if (no.nome.isEmpty() && no.descricao.isEmpty() && !EhJanela(no) && !no.focado) continue;
        s += (EhJanela(no) ? "\n== " : "\n   ") + no.papel.toStdString() + " \"" + no.nome.toStdString() +
             "\"";
        if (!no.descricao.isEmpty()) s += " [" + no.descricao.toStdString() + "]";
        if (no.focado) s += " (focused)";
    }
    return s;
}

// Returns the first label in window `j` whose description is a full address, or null while the
// dashboard is not shown.
const NoAcessivel* RotuloEndereco(const Leitura& l, int j) {
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.papel == u"label" && kEndereco.match(no.descricao).hasMatch())
            return &no;
    }
    return nullptr;
}

QString EnderecoNoDashboard(const Leitura& l, int j) {
    const NoAcessivel* rotulo = RotuloEndereco(l, j);
    // An empty string means no dashboard address was read, which the tests treat as "not there
    // yet".
    return rotulo != nullptr ? rotulo->descricao : QString();
}

// The balance is the first node after the "Saldo Disponível" label that has the same parent; the
// result is empty when the card is not on screen.
QString SaldoNoCartao(const Leitura& l, int j) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i].janela != j || l[i].papel != u"label" || l[i].nome != u"Saldo Disponível") continue;
        for (std::size_t k = i + 1; k < l.size(); ++k) {
            // Only the first later sibling is taken, so the value label must come right after the
            // caption in reading order.
            if (l[k].pai == l[i].pai) return l[k].nome;
        }
    }
    return {};
}

// The optional '&' accepts a button name that still carries Qt's mnemonic marker.
QRegularExpression BotaoOk() { return QRegularExpression(QStringLiteral("^&?OK$")); }
QRegularExpression Exato(const QString& texto) {
    // Escaping makes characters such as '!', '(' or '.' in a message literal; the anchors demand
    // the whole label and nothing more.
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(texto) + QLatin1Char('$'));
}
// Matches any text, the empty text included, for dialogs whose wording the caller does not check.
QRegularExpression QualquerMensagem() { return QRegularExpression(QStringLiteral(".?")); }

// --- Processes ------------------------------------------------------------------------------

SessaoDBus::SessaoDBus(const QString& display, const QString& home, const QString& runtime) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Without dbus-daemon endereco() stays empty, which Palco reports as a failure.
    if (daemon.isEmpty()) return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Dropping the inherited addresses keeps the daemon and whatever it starts off the host's own
    // session and accessibility buses.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    processo_.setProcessEnvironment(env);
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its own process group lets the destructor end the daemon together with the processes it
    // launches, which are not this process's children.
    processo_.setChildProcessModifier([] { ::setpgid(0, 0); });
    processo_.start(daemon,
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                     QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:dir=") + runtime});
    if (!processo_.waitForStarted(5000)) return;
    // After setpgid the daemon's pid is also its process group's id.
    grupo_ = static_cast<pid_t>(processo_.processId());
    QByteArray lido;
    const auto fim = Relogio::now() + kLimite;
    // Reads until a full line arrives, the daemon exits, or kLimite passes; any of these ends the
    // wait.
    while (!lido.contains('\n') && processo_.state() == QProcess::Running && Relogio::now() < fim) {
        processo_.waitForReadyRead(100);
        lido += processo_.readAllStandardOutput();
    }
    // With no full line the address stays empty and Palco stops there.
    if (lido.contains('\n')) endereco_ = QString::fromUtf8(lido.left(lido.indexOf('\n')).trimmed());
}

SessaoDBus::~SessaoDBus() {
    // grupo_ stays at its initial value when the daemon never started, and nothing needs ending.
    if (grupo_ <= 0) return;
    // The bus first: the accessibility bus's launcher sees it go and ends what it started.
    processo_.terminate();
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished();
    }
    // Those processes are not this process's children.
    teste::EncerrarGrupo(grupo_);
}

Programa::Programa(const QProcessEnvironment& env, const QString& diretorio) {
    processo_.setProcessEnvironment(env);
    processo_.setWorkingDirectory(diretorio);
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo_.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
    // Whether it started is not checked here; callers ask rodando().
    processo_.waitForStarted(10000);
}

Programa::~Programa() {
    if (processo_.state() == QProcess::NotRunning) return;
    processo_.terminate();
    // Five seconds after terminate the program is killed, so a hung program cannot stall the
    // test's end.
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished();
    }
}

// waitForFinished(0) lets QProcess take in an exit that already happened, so a program that just
// died is not reported as running.
bool Programa::rodando() { return processo_.state() == QProcess::Running && !processo_.waitForFinished(0); }

// True only for a normal exit with code 0 within `limite`; a crash, a nonzero code or still
// running at the limit give false.
bool Programa::terminou(std::chrono::milliseconds limite) {
    if (processo_.state() != QProcess::NotRunning &&
        !processo_.waitForFinished(static_cast<int>(limite.count()))) {
        return false;
    }
    // A program that had already ended before the call is judged by the same exit status and code.
    return processo_.exitStatus() == QProcess::NormalExit && processo_.exitCode() == 0;
}

// --- The stage ------------------------------------------------------------------------------

Palco::Palco(Plataforma plataforma) {
    // Each failed step records why in falha_ and returns, leaving the later members unset.
    if (xvfb_.display().isEmpty()) {
        falha_ = QStringLiteral("Xvfb could not be started (scripts/install-deps installs it)");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        falha_ = QStringLiteral("xdotool is missing (scripts/install-deps installs it)");
        return;
    }
    // The runtime directory gets owner-only permissions; failing to set them counts as no profile.
    const QString runtime = perfil_.path() + QStringLiteral("/run");
    if (!perfil_.isValid() || !QDir().mkpath(config() + QStringLiteral("/io.vobrix.wallet")) ||
        !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        falha_ = QStringLiteral("no temporary profile");
        return;
    }
    if (plataforma == Plataforma::Wayland) {
        const QString trabalho = perfil_.path() + QStringLiteral("/weston");
        // Weston runs on the Xvfb display, so the X server is still needed on this path.
        if (QDir().mkpath(trabalho)) weston_ = std::make_unique<Weston>(xvfb_.display(), runtime, trabalho);
        if (weston_ == nullptr || weston_->socket().isEmpty()) {
            falha_ = QStringLiteral("weston could not be started (scripts/install-deps installs it)");
            return;
        }
    }
    // The session comes after the compositor and gets the X display, which its accessibility
    // launcher uses.
    sessao_ = std::make_unique<SessaoDBus>(xvfb_.display(), perfil_.path(), runtime);
    if (sessao_->endereco().isEmpty()) {
        falha_ = QStringLiteral("no private D-Bus session (scripts/install-deps installs dbus)");
        return;
    }
    // This process reads the screen through the same session (libatspi finds the accessibility
    // bus from the session bus or from a property the bus launcher sets on the X display, so
    // both point at this stage's). Losing that bus when the stage ends must not end this
    // process, which is libdbus's default for a shared connection.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessao_->endereco().toLocal8Bit().constData(), 1);
    ::setenv("DISPLAY", xvfb_.display().toLocal8Bit().constData(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    // dbus_bus_get hands back this process's shared session connection; turning off
    // exit-on-disconnect there keeps the stage's teardown from ending the test process.
    if (DBusConnection* barramento = dbus_bus_get(DBUS_BUS_SESSION, nullptr)) {
        dbus_connection_set_exit_on_disconnect(barramento, FALSE);
        dbus_connection_unref(barramento);
    }
    // Built only after the environment above is set, so the reader connects to this stage's buses.
    leitor_ = std::make_unique<LeitorAtspi>();
    if (!leitor_->conectado()) {
        falha_ = QStringLiteral("no accessibility bus (scripts/install-deps installs at-spi2-core)");
        return;
    }

    // The program's environment comes from the compositor when there is one, else from the X
    // server.
    ambiente_ = weston_ != nullptr ? weston_->ambientePrograma(perfil_.path(), config())
                                   : xvfb_.ambientePrograma(perfil_.path(), config());
    ambiente_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ambiente_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessao_->endereco());
    // Qt's own switch: expose the widgets on the accessibility bus even when no screen reader
    // has announced itself.
    ambiente_.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The accessibility address is left for the program to find through the session bus; the input
    // method settings are dropped so no host input method stands between xdotool's keys and the
    // widgets.
    for (const char* fora : {"AT_SPI_BUS_ADDRESS", "QT_IM_MODULE", "XMODIFIERS"}) {
        ambiente_.remove(QString::fromLatin1(fora));
    }
}

// The reader goes before the bus it reads, the bus before the X server it names.
Palco::~Palco() {
    // Explicit resets fix this order whatever the members' declaration order.
    leitor_.reset();
    sessao_.reset();
}

// Overwrites the preferences file; true only if it opened and the write wrote something.
bool Palco::apontarPara(const QString& url) const {
    QFile preferencias(arquivoPreferencias());
    return preferencias.open(QIODevice::WriteOnly) &&
           preferencias.write("[General]\nrpc_url=" + url.toUtf8() + "\n") > 0;
}

bool Palco::xdotool(const QStringList& argumentos) const {
    // Every xdotool call runs against this stage's display, not the test process's own.
    return xvfb_.executar(QStringLiteral("xdotool"), argumentos).codigo == 0;
}

quint32 Palco::janelaX() const {
    // Under Weston the window id comes from the compositor, not from an X search.
    if (weston_ != nullptr) return weston_->janelaX();
    const auto saida = xvfb_.executar(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("^Vobrix Desktop Wallet")});
    // Takes the first id xdotool lists; 0 means no visible window yet, which focarJanela keeps
    // waiting on.
    return saida.codigo == 0 ? QString::fromLatin1(saida.texto).split(u'\n').value(0).trimmed().toUInt() : 0;
}

QImage Palco::capturarTela() const { return weston_ != nullptr ? weston_->Capturar() : xvfb_.Capturar(); }

// --- One run of the program -------------------------------------------------------------------

Execucao::Execucao(const Palco& palco) : palco_(palco), programa_(palco.ambiente(), palco.perfil()) {}

bool Execucao::esperar(const std::function<bool(const Leitura&)>& condicao,
                       std::chrono::milliseconds limite) {
    // The screen is read at least once, so the condition is tested even if the program has already
    // ended.
    const auto fim = Relogio::now() + limite;
    for (;;) {
        // `l` always ends holding the last reading taken: the one that met the condition, or the
        // one seen at the time limit.
        l = palco_.leitor().ler(programa_.pid());
        if (condicao(l)) return true;
        // A program that is no longer running ends the wait at once, not at the time limit.
        if (!programa_.rodando() || Relogio::now() >= fim) return false;
        QThread::msleep(100);
    }
}

void Execucao::focarJanela() {
    quint32 id = 0;
    // Waits until a main window id exists, then --sync blocks until the focus has actually moved.
    ASSERT_TRUE(esperar([&](const Leitura&) { return (id = palco_.janelaX()) != 0; })) << "no main window";
    ASSERT_TRUE(
        palco_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)}));
}

void Execucao::tecla(const QString& teclas) {
    // --clearmodifiers keeps a modifier left held down from changing the keys sent.
    ASSERT_TRUE(palco_.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), teclas}))
        << teclas.toStdString();
}

void Execucao::focar(const QString& papel, const QString& nome) {
    // Searches the reading already in `l`, so a prior esperar must have seen the target.
    const NoAcessivel* alvo = Achar(l, principal(), papel, nome);
    ASSERT_NE(alvo, nullptr) << nome.toStdString() << Descrever(l);
    if (!alvo->focado) {
        // Focus is asked for through AT-SPI only when the node is not already focused.
        ASSERT_TRUE(LeitorAtspi::focar(*alvo)) << nome.toStdString();
    }
    ASSERT_TRUE(esperar([&](const Leitura& r) {
        const NoAcessivel* a = Achar(r, Janela(r, kTituloJanela), papel, nome);
        return a != nullptr && a->focado;
    })) << nome.toStdString()
        << " never took the keyboard focus" << Descrever(l);
}

void Execucao::digitar(const QString& papel, const QString& nome, const QString& texto) {
    ASSERT_NO_FATAL_FAILURE(focar(papel, nome));
    const NoAcessivel* entrada = Achar(l, principal(), papel, nome);
    ASSERT_NE(entrada, nullptr);
    // The count before typing is the baseline: text already in the entry stays, and typing
    // appends.
    const int antes = LeitorAtspi::caracteres(*entrada);
    ASSERT_GE(antes, 0) << nome.toStdString() << " has no text";
    ASSERT_TRUE(
        palco_.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), texto}));
    ASSERT_TRUE(esperar([&](const Leitura& r) {
        const NoAcessivel* e = Achar(r, Janela(r, kTituloJanela), papel, nome);
        // Done when the count has grown by exactly the typed length: for "senha forte 9" that is
        // 13 characters more than `antes`.
        return e != nullptr && LeitorAtspi::caracteres(*e) == antes + texto.size();
    })) << nome.toStdString()
        << " did not get the " << texto.size() << " typed characters" << Descrever(l);
}

void Execucao::apagar(const QString& papel, const QString& nome) {
    ASSERT_NO_FATAL_FAILURE(focar(papel, nome));
    // Select all, then BackSpace, removes the whole content in one deletion.
    ASSERT_NO_FATAL_FAILURE(tecla(QStringLiteral("ctrl+a")));
    ASSERT_NO_FATAL_FAILURE(tecla(QStringLiteral("BackSpace")));
    ASSERT_TRUE(esperar([&](const Leitura& r) {
        const NoAcessivel* e = Achar(r, Janela(r, kTituloJanela), papel, nome);
        return e != nullptr && LeitorAtspi::caracteres(*e) == 0;
    })) << nome.toStdString()
        << " was not emptied" << Descrever(l);
}

void Execucao::pressionar(const QString& nome) {
    const NoAcessivel* botao = nullptr;
    // The button is looked up in fresh readings until it appears in the main window.
    ASSERT_TRUE(esperar([&](const Leitura& r) {
        return (botao = Achar(r, Janela(r, kTituloJanela), QStringLiteral("push button"), nome)) != nullptr;
    })) << "no button "
        << nome.toStdString() << Descrever(l);
    // Only the press is sent; what follows must be awaited by the caller.
    ASSERT_TRUE(LeitorAtspi::agir(*botao, "Press")) << nome.toStdString();
}

void Execucao::responder(const QString& titulo, const QRegularExpression& mensagem,
                         const QRegularExpression& botao) {
    // When the dialog sought is not "Erro", an error window also ends the wait, so the failure
    // message shows the error instead of timing out.
    const bool erroEsperado = titulo == u"Erro";
    ASSERT_TRUE(esperar([&](const Leitura& r) {
        return Dialogo(r, titulo) >= 0 || (!erroEsperado && Janela(r, QStringLiteral("Erro")) >= 0);
    })) << "no dialog \""
        << titulo.toStdString() << "\"" << Descrever(l);
    const int d = Dialogo(l, titulo);
    // Fails here when the wait ended on an error window or on the time limit.
    ASSERT_GE(d, 0) << "instead of \"" << titulo.toStdString() << "\":" << Descrever(l);
    bool disse = false;
    for (const auto& no : l) {
        // The label equal to the title is skipped, since Dialogo may have found the dialog by that
        // label alone.
        if (no.janela == d && no.papel == u"label" && no.nome != titulo &&
            mensagem.match(no.nome).hasMatch()) {
            disse = true;
        }
    }
    EXPECT_TRUE(disse) << "\"" << titulo.toStdString() << "\" does not say "
                       << mensagem.pattern().toStdString() << Descrever(l);
    // The button pattern is searched only inside dialog `d`.
    const NoAcessivel* b = AcharPadrao(l, d, QStringLiteral("push button"), botao);
    ASSERT_NE(b, nullptr) << "no button " << botao.pattern().toStdString() << " in \"" << titulo.toStdString()
                          << "\"" << Descrever(l);
    ASSERT_TRUE(LeitorAtspi::agir(*b, "Press"));
    // The dialog must leave the reading before focus goes back to the main window.
    ASSERT_TRUE(esperar([&](const Leitura& r) { return Dialogo(r, titulo) < 0; }))
        << "\"" << titulo.toStdString() << "\" did not close" << Descrever(l);
    // What a window manager does when a dialog closes: the window under it gets the keyboard.
    ASSERT_NO_FATAL_FAILURE(focarJanela());
}

bool Execucao::verSaldo(const QString& saldo) {
    l = palco_.leitor().ler(programa_.pid());
    // An empty balance means the overview is not showing: pressing its sidebar button brings the
    // card up.
    if (SaldoNoCartao(l, principal()).isEmpty()) {
        const NoAcessivel* b =
            Achar(l, principal(), QStringLiteral("push button"), QStringLiteral("📊  Visão Geral"));
        // No overview button, or a press that fails, ends the check at once with false.
        if (b == nullptr || !LeitorAtspi::agir(*b, "Press")) return false;
    }
    // Then waits for the card to show exactly `saldo`, e.g. "1000.0000 VBX".
    return esperar([&](const Leitura& r) { return SaldoNoCartao(r, Janela(r, kTituloJanela)) == saldo; });
}

// --- Flows ----------------------------------------------------------------------------------

namespace {

// The words of the creation screen, in order: each card holds "#NN" and then the word.
QStringList palavrasNaTela(const Leitura& l, int j) {
    // The card numbers are two digits, "#01" to "#12".
    const QRegularExpression numero(QStringLiteral(R"(^#(\d\d)$)"));
    QStringList palavras;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const auto achou = numero.match(l[i].nome);
        if (l[i].janela != j || !achou.hasMatch()) continue;
        // Numbers must arrive as 1, 2, 3... in reading order; any gap or reordering returns an
        // empty list, so a partial reading never yields misplaced words.
        if (achou.captured(1).toInt() != palavras.size() + 1) return {};
        for (std::size_t k = i + 1; k < l.size(); ++k) {
            // The word is the first later label sharing the number's parent; a number with no such
            // label adds nothing, and the next number then breaks the sequence.
            if (l[k].pai == l[i].pai && l[k].papel == u"label") {
                palavras << l[k].nome;
                break;
            }
        }
    }
    return palavras;
}

}  // namespace

void CriarCarteiraPelaTela(Execucao& e, const QString& senha, QString& endereco) {
    QStringList palavras;
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        palavras = palavrasNaTela(r, Janela(r, kTituloJanela));
        // Only a complete reading of all 12 words ends the wait; the words from that reading are
        // kept.
        return palavras.size() == 12;
    })) << "no creation screen with 12 words"
        << Descrever(e.l);
    // What was read is the wallet's real mnemonic: words of the list, with a valid checksum.
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
    const std::string mnemonic = palavras.join(u' ').toStdString();
    ASSERT_TRUE(wallet::ValidarMnemonic(mnemonic)) << mnemonic;
    const auto chave = wallet::MnemonicParaChavePrivada(mnemonic);
    ASSERT_TRUE(chave.has_value());
    // The address is derived here from the words read, independently of the program, so callers
    // can compare it with the dashboard.
    endereco = QString::fromStdString(wallet::ObterEnderecoHexString(*chave));

    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("✅  Já anotei todas as 12 palavras com segurança")));

    // The quiz: which two words it asks for, from the entries' names.
    const QRegularExpression pedida(QStringLiteral(R"(^Palavra #(\d+)$)"));
    std::vector<int> posicoes;
    // Positions are gathered again from each reading, in reading order, and the wait also requires
    // the password confirmation entry so the whole form is on screen.
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        posicoes.clear();
        for (const auto& n : r) {
            const auto achou = pedida.match(n.nome);
            if (n.janela == Janela(r, kTituloJanela) && n.papel == u"text" && achou.hasMatch()) {
                posicoes.push_back(achou.captured(1).toInt());
            }
        }
        return posicoes.size() == 2 && Achar(r, Janela(r, kTituloJanela), QStringLiteral("password text"),
                                             QStringLiteral("Confirme sua senha")) != nullptr;
    })) << "no quiz with two word entries and the password entries"
        << Descrever(e.l);
    // The first asked word comes from 1 to 6 and the second from 7 to 12, assuming the entries
    // appear in that order in the reading.
    EXPECT_GE(posicoes[0], 1);
    EXPECT_LE(posicoes[0], 6);
    EXPECT_GE(posicoes[1], 7);
    EXPECT_LE(posicoes[1], 12);

    ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    for (const int p : posicoes) {
        const QString nome = QStringLiteral("Palavra #%1").arg(p);
        // Positions are 1-based; value() returns an empty string rather than failing for a
        // position outside the list.
        ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("text"), nome, palavras.value(p - 1)));
        const NoAcessivel* entrada = Achar(e.l, e.principal(), QStringLiteral("text"), nome);
        ASSERT_NE(entrada, nullptr);
        // The text read back must equal the word, not just have the same length.
        EXPECT_EQ(LeitorAtspi::texto(*entrada).toStdString(), palavras.value(p - 1).toStdString());
    }
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("password text"), QStringLiteral("Nova Senha de Acesso"), senha));
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("password text"), QStringLiteral("Confirme sua senha"), senha));
    // The save is only pressed; the caller waits for the dashboard or an error.
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔒  Criptografar e Salvar Carteira")));
}

}  // namespace teste
