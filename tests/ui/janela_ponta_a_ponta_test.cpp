// The first run of the real vobrix-wallet, start to finish, the way a user does it: in a real
// X server (Xvfb), against the real vobrix-devnode, reading the screen over the accessibility
// bus (AT-SPI) as a screen reader does, and typing with real key presses (xdotool).
//
// Create a wallet: copy the 12 words from the creation screen, answer the two the quiz asks,
// choose a password, save; the dashboard opens, the foundation's gift arrives and the balance
// card shows it. Close the window; start the program again, type the password and Enter: the
// same wallet opens and the dashboard asks the node for that account.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <signal.h>
#include <string>
#include <unistd.h>

#include "devnode_processo.h"
#include "leitor_atspi.h"
#include "wallet/chaves.h"
#include "xvfb.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }

namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using Leitura = std::vector<teste::NoAcessivel>;

const QString kTitulo = QStringLiteral("Vobrix Desktop Wallet | Next-Gen Fast Finality");
const QString kSenha = QStringLiteral("cofre vobrix 42");
constexpr auto kLimite = 30s;

// A private session bus in its own process group, with its own runtime directory: the
// accessibility bus it starts on demand (and that bus's registry) belong to the group, and
// all of them end with it.
class SessaoDBus {
public:
    SessaoDBus(const QString& display, const QString& home, const QString& runtime) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        processo_.setProcessEnvironment(env);
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.setChildProcessModifier([] { ::setpgid(0, 0); });
        processo_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                                 QStringLiteral("--print-address=1"),
                                 QStringLiteral("--address=unix:dir=") + runtime});
        if (!processo_.waitForStarted(5000)) return;
        grupo_ = static_cast<pid_t>(processo_.processId());
        QByteArray lido;
        const auto fim = Relogio::now() + kLimite;
        while (!lido.contains('\n') && processo_.state() == QProcess::Running && Relogio::now() < fim) {
            processo_.waitForReadyRead(100);
            lido += processo_.readAllStandardOutput();
        }
        if (lido.contains('\n')) endereco_ = QString::fromUtf8(lido.left(lido.indexOf('\n')).trimmed());
    }
    ~SessaoDBus() {
        if (grupo_ <= 0) return;
        // The bus first: the accessibility bus's launcher sees it go and ends what it started.
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished();
        }
        // Those processes are not this test's children, so it cannot wait for them: it looks
        // for the group until it is empty, and ends whatever is still there.
        const auto vazio = [this](std::chrono::milliseconds limite) {
            const auto fim = Relogio::now() + limite;
            while (::kill(-grupo_, 0) == 0) {
                if (Relogio::now() >= fim) return false;
                QThread::msleep(20);
            }
            return true;
        };
        if (vazio(5s)) return;
        ::kill(-grupo_, SIGTERM);
        if (!vazio(5s)) ::kill(-grupo_, SIGKILL);
    }
    SessaoDBus(const SessaoDBus&) = delete;
    SessaoDBus& operator=(const SessaoDBus&) = delete;

    // The bus's address; empty when it did not start.
    [[nodiscard]] const QString& endereco() const { return endereco_; }

private:
    QProcess processo_;
    pid_t grupo_ = 0;
    QString endereco_;
};

// The real program as a child process; whatever happens, it is gone when this is.
class Programa {
public:
    explicit Programa(const QProcessEnvironment& env, const QString& diretorio) {
        processo_.setProcessEnvironment(env);
        processo_.setWorkingDirectory(diretorio);
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QStringLiteral(VOBRIX_WALLET_BIN), {});
        processo_.waitForStarted(10000);
    }
    ~Programa() {
        if (processo_.state() == QProcess::NotRunning) return;
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished();
        }
    }
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    // Asks the system rather than the (event-driven) process state, which this test never
    // lets Qt update.
    [[nodiscard]] bool rodando() { return processo_.state() == QProcess::Running && !processo_.waitForFinished(0); }
    [[nodiscard]] long pid() const { return static_cast<long>(processo_.processId()); }
    // Waits for the program to end by itself; true when it ended normally with code 0.
    bool terminou(std::chrono::milliseconds limite) {
        if (processo_.state() != QProcess::NotRunning && !processo_.waitForFinished(static_cast<int>(limite.count()))) {
            return false;
        }
        return processo_.exitStatus() == QProcess::NormalExit && processo_.exitCode() == 0;
    }

private:
    QProcess processo_;
};

// --- Reading the screen ---------------------------------------------------------------------

bool ehJanela(const teste::NoAcessivel& no) { return no.pai < 0; }

// The index of the top-level window named `titulo`; -1 when it is not showing.
int janela(const Leitura& l, const QString& titulo) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (ehJanela(l[i]) && l[i].nome == titulo) return static_cast<int>(i);
    }
    return -1;
}

// The first object of window `j` with that role and name (or name matching `padrao`).
const teste::NoAcessivel* achar(const Leitura& l, int j, const QString& papel, const QString& nome) {
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.papel == papel && no.nome == nome) return &no;
    }
    return nullptr;
}
const teste::NoAcessivel* acharPadrao(const Leitura& l, int j, const QString& papel, const QRegularExpression& padrao) {
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.papel == papel && padrao.match(no.nome).hasMatch()) return &no;
    }
    return nullptr;
}

// Everything a window says, for the failure messages.
std::string descrever(const Leitura& l) {
    if (l.empty()) return "(the program shows nothing on the accessibility bus)";
    std::string s;
    for (const auto& no : l) {
        if (no.nome.isEmpty() && no.descricao.isEmpty() && !ehJanela(no)) continue;
        s += (ehJanela(no) ? "\n== " : "\n   ") + no.papel.toStdString() + " \"" + no.nome.toStdString() + "\"";
        if (!no.descricao.isEmpty()) s += " [" + no.descricao.toStdString() + "]";
        if (no.focado) s += " (focused)";
    }
    return s;
}

// Reads the program's windows until `condicao` holds for a reading (or the program ends, or
// `limite` passes). The last reading stays in `ultima` for what comes next and for messages.
bool esperar(const teste::LeitorAtspi& leitor, Programa& programa, Leitura& ultima,
             const std::function<bool(const Leitura&)>& condicao, std::chrono::milliseconds limite = kLimite) {
    const auto fim = Relogio::now() + limite;
    for (;;) {
        ultima = leitor.ler(programa.pid());
        if (condicao(ultima)) return true;
        if (!programa.rodando() || Relogio::now() >= fim) return false;
        QThread::msleep(100);
    }
}

// The words of the creation screen, in order: each card holds "#NN" and then the word.
QStringList palavrasNaTela(const Leitura& l, int j) {
    const QRegularExpression numero(QStringLiteral(R"(^#(\d\d)$)"));
    QStringList palavras;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const auto achou = numero.match(l[i].nome);
        if (l[i].janela != j || !achou.hasMatch()) continue;
        if (achou.captured(1).toInt() != palavras.size() + 1) return {};
        for (std::size_t k = i + 1; k < l.size(); ++k) {
            if (l[k].pai == l[i].pai && l[k].papel == u"label") {
                palavras << l[k].nome;
                break;
            }
        }
    }
    return palavras;
}

// The dashboard's address label: shortened on screen, the whole address as its description.
const QRegularExpression kEndereco(QStringLiteral("^[0-9a-f]{66}$"));
const teste::NoAcessivel* rotuloEndereco(const Leitura& l, int j) {
    for (const auto& no : l) {
        if (no.janela == j && j >= 0 && no.papel == u"label" && kEndereco.match(no.descricao).hasMatch()) return &no;
    }
    return nullptr;
}
QString enderecoNoDashboard(const Leitura& l, int j) {
    const teste::NoAcessivel* rotulo = rotuloEndereco(l, j);
    return rotulo != nullptr ? rotulo->descricao : QString();
}

// The balance card's amount: the object right after the "Saldo Disponível" label.
QString saldoNoCartao(const Leitura& l, int j) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i].janela != j || l[i].papel != u"label" || l[i].nome != u"Saldo Disponível") continue;
        for (std::size_t k = i + 1; k < l.size(); ++k) {
            if (l[k].pai == l[i].pai) return l[k].nome;
        }
    }
    return {};
}


// --- The test --------------------------------------------------------------------------------

class JanelaPontaAPonta : public ::testing::Test {
protected:
    // Runs an X client (xdotool) against the test's server; true when it succeeded.
    bool x(const QStringList& argumentos) const {
        return xvfb_.executar(QStringLiteral("xdotool"), argumentos).codigo == 0;
    }

    // The program's main window as the X server knows it (for focus and closing); 0 if none.
    quint32 janelaX() const {
        const auto saida = xvfb_.executar(QStringLiteral("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), QStringLiteral("^Vobrix Desktop Wallet")});
        return saida.codigo == 0 ? QString::fromLatin1(saida.texto).split(u'\n').value(0).trimmed().toUInt() : 0;
    }

    // Types `texto` with real key presses into the entry `nome` of the main window, and waits
    // until the entry holds as many characters. The X keyboard focus is already on the window.
    void digitar(const teste::LeitorAtspi& leitor, Programa& programa, Leitura& l, const QString& papel,
                 const QString& nome, const QString& texto) {
        const int j = janela(l, kTitulo);
        const teste::NoAcessivel* entrada = achar(l, j, papel, nome);
        ASSERT_NE(entrada, nullptr) << nome.toStdString() << descrever(l);
        if (!entrada->focado) {
            ASSERT_TRUE(teste::LeitorAtspi::focar(*entrada)) << nome.toStdString();
        }
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            const teste::NoAcessivel* e = achar(r, janela(r, kTitulo), papel, nome);
            return e != nullptr && e->focado;
        })) << nome.toStdString() << " never took the keyboard focus" << descrever(l);
        ASSERT_TRUE(x({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), texto}));
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            const teste::NoAcessivel* e = achar(r, janela(r, kTitulo), papel, nome);
            return e != nullptr && teste::LeitorAtspi::caracteres(*e) == texto.size();
        })) << nome.toStdString() << " did not get the " << texto.size() << " typed characters";
    }

    // Presses the main window's "📊  Visão Geral" until the balance card shows `saldo` (the
    // card reads the balance when it is drawn; the sidebar button draws the section again).
    bool verSaldo(const teste::LeitorAtspi& leitor, Programa& programa, Leitura& l, const QString& saldo) {
        const auto fim = Relogio::now() + kLimite;
        while (Relogio::now() < fim && programa.rodando()) {
            l = leitor.ler(programa.pid());
            const int j = janela(l, kTitulo);
            if (saldoNoCartao(l, j) == saldo) return true;
            if (const teste::NoAcessivel* b = achar(l, j, QStringLiteral("push button"), QStringLiteral("📊  Visão Geral"))) {
                teste::LeitorAtspi::agir(*b, "Press");
            }
            (void)esperar(leitor, programa, l, [&](const Leitura& r) { return saldoNoCartao(r, janela(r, kTitulo)) == saldo; },
                          1s);
            if (saldoNoCartao(l, janela(l, kTitulo)) == saldo) return true;
        }
        return false;
    }

    teste::Xvfb xvfb_;
};

TEST_F(JanelaPontaAPonta, CreateReadingTheWordsPassTheQuizSeeTheGiftThenReopenAndUnlock) {
    ASSERT_FALSE(xvfb_.display().isEmpty()) << "Xvfb could not be started (scripts/install-deps installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/install-deps installs it)";

    QTemporaryDir perfil;
    ASSERT_TRUE(perfil.isValid());
    const QString config = perfil.path() + QStringLiteral("/config");
    const QString runtime = perfil.path() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/io.vobrix.wallet")));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    teste::DevnodeProcesso no;
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    {
        QFile preferencias(config + QStringLiteral("/io.vobrix.wallet/preferencias.conf"));
        ASSERT_TRUE(preferencias.open(QIODevice::WriteOnly));
        preferencias.write("[General]\nrpc_url=" + no.url().toUtf8() + "\n");
    }

    const SessaoDBus sessao(xvfb_.display(), perfil.path(), runtime);
    ASSERT_FALSE(sessao.endereco().isEmpty()) << "no private D-Bus session (scripts/install-deps installs dbus)";
    // This process reads the screen through the same session (libatspi finds the accessibility
    // bus from the session bus or from a property the bus launcher sets on the X display, so
    // both point at this test's). Losing that bus when the test ends must not end this process,
    // which is libdbus's default for a shared connection.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessao.endereco().toLocal8Bit().constData(), 1);
    ::setenv("DISPLAY", xvfb_.display().toLocal8Bit().constData(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    if (DBusConnection* barramento = dbus_bus_get(DBUS_BUS_SESSION, nullptr)) {
        dbus_connection_set_exit_on_disconnect(barramento, FALSE);
        dbus_connection_unref(barramento);
    }
    const teste::LeitorAtspi leitor;
    ASSERT_TRUE(leitor.conectado()) << "no accessibility bus (scripts/install-deps installs at-spi2-core)";

    QProcessEnvironment env = xvfb_.ambientePrograma(perfil.path(), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessao.endereco());
    // Qt's own switch: expose the widgets on the accessibility bus even when no screen
    // reader has announced itself.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    for (const char* fora : {"AT_SPI_BUS_ADDRESS", "QT_IM_MODULE", "XMODIFIERS"}) {
        env.remove(QString::fromLatin1(fora));
    }

    const QString contaOk = QStringLiteral("GET /conta/%1 -> 200");
    QString endereco;
    QString arquivo;
    Leitura l;

    // --- First run: create ------------------------------------------------------------------
    {
        Programa programa(env, perfil.path());
        ASSERT_TRUE(programa.rodando());

        QStringList palavras;
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            palavras = palavrasNaTela(r, janela(r, kTitulo));
            return palavras.size() == 12;
        })) << "no creation screen with 12 words" << descrever(l);
        // What was read is the wallet's real mnemonic: words of the list, with a valid checksum.
        wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
        const std::string mnemonic = palavras.join(u' ').toStdString();
        ASSERT_TRUE(wallet::ValidarMnemonic(mnemonic)) << mnemonic;
        const auto chave = wallet::MnemonicParaChavePrivada(mnemonic);
        ASSERT_TRUE(chave.has_value());
        endereco = QString::fromStdString(wallet::ObterEnderecoHexString(*chave));

        const teste::NoAcessivel* anotei = achar(l, janela(l, kTitulo), QStringLiteral("push button"),
                                                 QStringLiteral("✅  Já anotei todas as 12 palavras com segurança"));
        ASSERT_NE(anotei, nullptr) << descrever(l);
        ASSERT_TRUE(teste::LeitorAtspi::agir(*anotei, "Press"));

        // The quiz: which two words it asks for, from the entries' names.
        const QRegularExpression pedida(QStringLiteral(R"(^Palavra #(\d+)$)"));
        std::vector<int> posicoes;
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            posicoes.clear();
            for (const auto& n : r) {
                const auto achou = pedida.match(n.nome);
                if (n.janela == janela(r, kTitulo) && n.papel == u"text" && achou.hasMatch()) {
                    posicoes.push_back(achou.captured(1).toInt());
                }
            }
            return posicoes.size() == 2 && achar(r, janela(r, kTitulo), QStringLiteral("password text"),
                                                  QStringLiteral("Confirme sua senha")) != nullptr;
        })) << "no quiz with two word entries and the password entries" << descrever(l);
        EXPECT_GE(posicoes[0], 1);
        EXPECT_LE(posicoes[0], 6);
        EXPECT_GE(posicoes[1], 7);
        EXPECT_LE(posicoes[1], 12);

        // No window manager: give the window the keyboard, then type as a user does.
        const quint32 idJanela = janelaX();
        ASSERT_NE(idJanela, 0U);
        ASSERT_TRUE(x({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(idJanela)}));
        for (const int p : posicoes) {
            const QString nome = QStringLiteral("Palavra #%1").arg(p);
            ASSERT_NO_FATAL_FAILURE(digitar(leitor, programa, l, QStringLiteral("text"), nome, palavras.value(p - 1)));
            const teste::NoAcessivel* e = achar(l, janela(l, kTitulo), QStringLiteral("text"), nome);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(teste::LeitorAtspi::texto(*e), palavras.value(p - 1));
        }
        ASSERT_NO_FATAL_FAILURE(digitar(leitor, programa, l, QStringLiteral("password text"),
                                        QStringLiteral("Nova Senha de Acesso"), kSenha));
        ASSERT_NO_FATAL_FAILURE(
            digitar(leitor, programa, l, QStringLiteral("password text"), QStringLiteral("Confirme sua senha"), kSenha));

        const teste::NoAcessivel* salvar = achar(l, janela(l, kTitulo), QStringLiteral("push button"),
                                                 QStringLiteral("🔒  Criptografar e Salvar Carteira"));
        ASSERT_NE(salvar, nullptr) << descrever(l);
        ASSERT_TRUE(teste::LeitorAtspi::agir(*salvar, "Press"));

        // The dashboard of that wallet, the dialog naming the file written, and the gift.
        const QString textoPronta = QStringLiteral("Carteira '%1' criada e criptografada com sucesso!");
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            const int pronta = janela(r, QStringLiteral("Carteira Pronta!"));
            arquivo.clear();
            for (const auto& n : r) {
                if (n.janela == pronta && pronta >= 0 && n.papel == u"label" && n.nome.startsWith(u"Carteira '")) {
                    arquivo = n.nome;
                }
            }
            return janela(r, QStringLiteral("Erro")) >= 0 ||
                   (!arquivo.isEmpty() && !enderecoNoDashboard(r, janela(r, kTitulo)).isEmpty());
        })) << "no dashboard after saving" << descrever(l);
        ASSERT_LT(janela(l, QStringLiteral("Erro")), 0) << descrever(l);
        EXPECT_EQ(enderecoNoDashboard(l, janela(l, kTitulo)), endereco);
        const QString nomeArquivo = QStringLiteral("carteira_") + endereco.left(6) + QStringLiteral(".dat");
        EXPECT_EQ(arquivo.toStdString(), textoPronta.arg(nomeArquivo).toStdString());
        EXPECT_TRUE(QFile::exists(config + QStringLiteral("/moeda_wallet/") + nomeArquivo));
        const teste::NoAcessivel* curto = rotuloEndereco(l, janela(l, kTitulo));
        ASSERT_NE(curto, nullptr) << descrever(l);
        EXPECT_EQ(curto->nome, endereco.left(8) + QStringLiteral("...") + endereco.right(8));

        // The claim's dialog waits for the one naming the file: a window shows one at a time.
        const auto fecharComOBotao = [&](const QString& titulo) {
            const int d = janela(l, titulo);
            const teste::NoAcessivel* ok = nullptr;
            for (const auto& n : l) {
                if (n.janela == d && d >= 0 && n.papel == u"push button") ok = &n;
            }
            ASSERT_NE(ok, nullptr) << titulo.toStdString() << descrever(l);
            ASSERT_TRUE(teste::LeitorAtspi::agir(*ok, "Press"));
        };
        const QString fundacao = QStringLiteral("👑 Fundação Oficial Consagrada!");
        EXPECT_TRUE(no.esperarSaida(QStringLiteral("POST /fundacao/reivindicar -> 200"), kLimite)) << no.saida().toStdString();
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            return janela(r, QStringLiteral("Carteira Pronta!")) >= 0;
        })) << descrever(l);
        EXPECT_LT(janela(l, fundacao), 0) << "two dialogs open at once" << descrever(l);
        ASSERT_NO_FATAL_FAILURE(fecharComOBotao(QStringLiteral("Carteira Pronta!")));
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) { return janela(r, fundacao) >= 0; }))
            << "the foundation's dialog never came" << descrever(l) << "\n" << no.saida().toStdString();
        EXPECT_NE(achar(l, janela(l, fundacao), QStringLiteral("label"),
                        QStringLiteral("A Fundação Vobrix enviou 1000 VBX para a sua carteira.")),
                  nullptr)
            << descrever(l);
        ASSERT_NO_FATAL_FAILURE(fecharComOBotao(fundacao));
        ASSERT_TRUE(esperar(leitor, programa, l, [](const Leitura& r) {
            int janelas = 0;
            for (const auto& n : r) janelas += ehJanela(n) ? 1 : 0;
            return janelas == 1 && janela(r, kTitulo) >= 0;
        })) << "the dialogs did not close" << descrever(l);

        // The gift arrives at a later poll; the card shows it when drawn again.
        ASSERT_TRUE(verSaldo(leitor, programa, l, QStringLiteral("1000.0000 VBX")))
            << "the balance card never showed the gift" << descrever(l) << "\n" << no.saida().toStdString();
        EXPECT_TRUE(no.esperarSaida(contaOk.arg(endereco), kLimite)) << no.saida().toStdString();
        // The sidebar drawn with that card says the node is online. (A reading is not atomic:
        // the one that saw the card may have read the sidebar just before it was redrawn.)
        EXPECT_TRUE(esperar(leitor, programa, l, [](const Leitura& r) {
            return acharPadrao(r, janela(r, kTitulo), QStringLiteral("label"),
                               QRegularExpression(QStringLiteral(R"(^🟢 Online \| Bloco #\d+$)"))) != nullptr;
        })) << descrever(l);

        // The user closes the window: the program ends, cleanly.
        ASSERT_TRUE(xvfb_.PedirParaFechar(janelaX()));
        EXPECT_TRUE(programa.terminou(kLimite)) << "the program did not end cleanly when its window was closed";
    }

    // --- Second run: unlock -------------------------------------------------------------------
    const auto consultas = [&] { return static_cast<int>(no.saida().count(contaOk.arg(endereco))); };
    const int consultasAntes = consultas();
    {
        Programa programa(env, perfil.path());
        ASSERT_TRUE(programa.rodando());
        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            const int j = janela(r, kTitulo);
            return achar(r, j, QStringLiteral("password text"), QStringLiteral("Senha de Acesso")) != nullptr;
        })) << "no login screen on the second start" << descrever(l);
        EXPECT_EQ(janela(l, QStringLiteral("Erro")), -1) << descrever(l);
        // The saved wallet is listed and chosen: the box shows its file.
        const teste::NoAcessivel* lista = acharPadrao(l, janela(l, kTitulo), QStringLiteral("combo box"),
                                                      QRegularExpression(QStringLiteral(".")));
        ASSERT_NE(lista, nullptr) << descrever(l);
        EXPECT_EQ(lista->nome.toStdString(),
                  (config + QStringLiteral("/moeda_wallet/carteira_") + endereco.left(6) + QStringLiteral(".dat")).toStdString());

        const quint32 idJanela = janelaX();
        ASSERT_NE(idJanela, 0U);
        ASSERT_TRUE(x({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(idJanela)}));
        ASSERT_NO_FATAL_FAILURE(
            digitar(leitor, programa, l, QStringLiteral("password text"), QStringLiteral("Senha de Acesso"), kSenha));
        EXPECT_EQ(consultas(), consultasAntes) << "nothing is unlocked before Enter";
        ASSERT_TRUE(x({QStringLiteral("key"), QStringLiteral("Return")}));

        ASSERT_TRUE(esperar(leitor, programa, l, [&](const Leitura& r) {
            return janela(r, QStringLiteral("Erro")) >= 0 || !enderecoNoDashboard(r, janela(r, kTitulo)).isEmpty();
        })) << "no dashboard after Enter" << descrever(l);
        ASSERT_EQ(janela(l, QStringLiteral("Erro")), -1) << descrever(l);
        EXPECT_EQ(enderecoNoDashboard(l, janela(l, kTitulo)), endereco);

        // The dashboard polls this account again, and its balance is the gift, claimed once.
        const auto fim = Relogio::now() + kLimite;
        while (consultas() <= consultasAntes && Relogio::now() < fim) {
        }
        EXPECT_GT(consultas(), consultasAntes) << no.saida().toStdString();
        EXPECT_TRUE(verSaldo(leitor, programa, l, QStringLiteral("1000.0000 VBX"))) << descrever(l);
        EXPECT_EQ(no.saida().count(QStringLiteral("/fundacao/reivindicar")), 1) << "an unlock never claims";

        ASSERT_TRUE(xvfb_.PedirParaFechar(janelaX()));
        EXPECT_TRUE(programa.terminou(kLimite)) << "the program did not end cleanly when its window was closed";
    }
}

}  // namespace
