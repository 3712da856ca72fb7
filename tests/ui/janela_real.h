#pragma once
// The stage for tests of the real vobrix-wallet: a private X server (Xvfb), a throw-away
// profile (HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR), a private D-Bus session whose
// accessibility bus this process reads as a screen reader does (AT-SPI), and key presses
// from xdotool. A run of the program on it is driven as a user drives it and read back
// from the accessibility tree, by roles and the names a user sees.
//
// Everything started here (server, buses, program) ends when its object does, on every path
// out of a test, a failed assertion included. One stage per process: the accessibility
// library keeps its connection process-wide.
//
// A Wayland stage (Plataforma::Wayland) runs the program as a Wayland client of a compositor
// that draws into that X server (weston.h); the key presses go to the compositor's window and
// the compositor hands them to the program's window that has its keyboard focus.

#include <sys/types.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "leitor_atspi.h"
#include "weston.h"
#include "xvfb.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}

namespace teste {

using namespace std::chrono_literals;

using Leitura = std::vector<NoAcessivel>;

inline const QString kTituloJanela = QStringLiteral("Vobrix Desktop Wallet | Next-Gen Fast Finality");
inline constexpr std::chrono::milliseconds kLimite = 30s;

// --- Reading the screen ---------------------------------------------------------------------

[[nodiscard]] inline bool EhJanela(const NoAcessivel& no) { return no.pai < 0; }
// The index of the top-level window named `titulo`; -1 when it is not showing.
[[nodiscard]] int Janela(const Leitura& l, const QString& titulo);
// The first object of window `j` with that role and name (or name matching `padrao`).
[[nodiscard]] const NoAcessivel* Achar(const Leitura& l, int j, const QString& papel, const QString& nome);
[[nodiscard]] const NoAcessivel* AcharPadrao(const Leitura& l, int j, const QString& papel,
                                             const QRegularExpression& padrao);
// The object that has the keyboard focus, in any window; null when none says so. A list
// with the focus reports it on its current item.
[[nodiscard]] const NoAcessivel* Focado(const Leitura& l);
// Whether the main window shows an object named `nome` (a label, a button, a list's row).
[[nodiscard]] bool Mostra(const Leitura& l, const QString& nome);
// The dialog titled `titulo`: a window of its own other than the main one, named so or
// showing that title. Its index in the reading; -1 when it is not showing.
[[nodiscard]] int Dialogo(const Leitura& l, const QString& titulo);
// Everything the windows say, for the failure messages.
[[nodiscard]] std::string Descrever(const Leitura& l);

// The dashboard's address label: shortened on screen, the whole address as its description.
[[nodiscard]] const NoAcessivel* RotuloEndereco(const Leitura& l, int j);
[[nodiscard]] QString EnderecoNoDashboard(const Leitura& l, int j);
// The balance card's amount: the object right after the "Saldo Disponível" label.
[[nodiscard]] QString SaldoNoCartao(const Leitura& l, int j);

// --- Processes ------------------------------------------------------------------------------

// A private session bus in its own process group, with its own runtime directory: the
// accessibility bus it starts on demand (and that bus's registry) belong to the group, and
// all of them end with it.
class SessaoDBus {
public:
    SessaoDBus(const QString& display, const QString& home, const QString& runtime);
    ~SessaoDBus();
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
    Programa(const QProcessEnvironment& env, const QString& diretorio);
    ~Programa();
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    // Asks the system rather than the (event-driven) process state, which these tests never
    // let Qt update.
    [[nodiscard]] bool rodando();
    [[nodiscard]] long pid() const { return static_cast<long>(processo_.processId()); }
    // Waits for the program to end by itself; true when it ended normally with code 0.
    bool terminou(std::chrono::milliseconds limite);

private:
    QProcess processo_;
};

// --- The stage ------------------------------------------------------------------------------

// The window system the program runs on.
enum class Plataforma { X11, Wayland };

class Palco {
public:
    explicit Palco(Plataforma plataforma = Plataforma::X11);
    ~Palco();
    Palco(const Palco&) = delete;
    Palco& operator=(const Palco&) = delete;

    // What is missing when the stage could not be set up; empty when it is ready.
    [[nodiscard]] const QString& falha() const { return falha_; }

    [[nodiscard]] const Xvfb& x() const { return xvfb_; }
    // The compositor of a Wayland stage; null on X11.
    [[nodiscard]] const Weston* weston() const { return weston_.get(); }
    [[nodiscard]] const LeitorAtspi& leitor() const { return *leitor_; }
    // The profile's root (HOME, the program's working directory) and its XDG_CONFIG_HOME.
    [[nodiscard]] QString perfil() const { return perfil_.path(); }
    [[nodiscard]] QString config() const { return perfil_.path() + QStringLiteral("/config"); }
    [[nodiscard]] QString diretorioCarteiras() const { return config() + QStringLiteral("/moeda_wallet"); }
    [[nodiscard]] QString arquivoPreferencias() const {
        return config() + QStringLiteral("/io.vobrix.wallet/preferencias.conf");
    }
    // The environment the program runs in on this stage.
    [[nodiscard]] const QProcessEnvironment& ambiente() const { return ambiente_; }

    // Points the program's stored node preference at `url` (before it starts).
    [[nodiscard]] bool apontarPara(const QString& url) const;

    // Runs xdotool against the stage's server; true when it succeeded.
    [[nodiscard]] bool xdotool(const QStringList& argumentos) const;
    // The program's main window as the X server knows it (for focus and closing); 0 if none.
    // On Wayland, the compositor's window: given the X focus, it passes the keys on to the
    // program's window it chose (never ask it to close: the compositor would end).
    [[nodiscard]] quint32 janelaX() const;
    // What the screen shows now, as the user sees it (every window, dialogs included); on
    // Wayland, as the compositor shows it.
    [[nodiscard]] QImage capturarTela() const;

private:
    QString falha_;
    Xvfb xvfb_;
    QTemporaryDir perfil_;
    std::unique_ptr<Weston> weston_;
    std::unique_ptr<SessaoDBus> sessao_;
    std::unique_ptr<LeitorAtspi> leitor_;
    QProcessEnvironment ambiente_;
};

// --- One run of the program, driven as a user does --------------------------------------------
//
// The helpers that end in a gtest failure are void: call them in ASSERT_NO_FATAL_FAILURE.
// `l` always holds the last reading, for what comes next and for the failure messages.
class Execucao {
public:
    explicit Execucao(const Palco& palco);

    [[nodiscard]] Programa& programa() { return programa_; }
    [[nodiscard]] const Palco& palco() const { return palco_; }

    Leitura l;
    // The main window in the last reading.
    [[nodiscard]] int principal() const { return Janela(l, kTituloJanela); }

    // Reads the windows until `condicao` holds for a reading (or the program ends, or `limite`
    // passes).
    bool esperar(const std::function<bool(const Leitura&)>& condicao,
                 std::chrono::milliseconds limite = kLimite);

    // Gives the main window the X keyboard focus (there is no window manager to do it).
    void focarJanela();
    // Presses and releases keys ("Tab", "shift+Tab", "space", "Down", "ctrl+a") with xdotool.
    void tecla(const QString& teclas);
    // Moves the keyboard focus to the main window's object (`papel`, `nome`) and waits until
    // it has it.
    void focar(const QString& papel, const QString& nome);
    // Types `texto` with real key presses into the entry (`papel`, `nome`) of the main window,
    // after moving the focus to it, and waits until the entry holds that many characters more.
    void digitar(const QString& papel, const QString& nome, const QString& texto);
    // Empties the focused entry of the main window with Ctrl+A and BackSpace.
    void apagar(const QString& papel, const QString& nome);
    // Presses the main window's push button `nome` through its accessible action.
    void pressionar(const QString& nome);
    // Waits for the dialog titled `titulo` (see Dialogo), checks that it says `mensagem` when one is given,
    // and presses its button whose name matches `botao`; then waits until it is gone and gives the main
    // window the keyboard back.
    void responder(const QString& titulo, const QRegularExpression& mensagem,
                   const QRegularExpression& botao);
    // Opens the home section ("📊  Visão Geral") and waits until its balance card shows
    // `saldo`.
    bool verSaldo(const QString& saldo);

private:
    const Palco& palco_;
    Programa programa_;
};

// The creation screen, as a first-time user goes through it: reads the 12 words, presses
// "✅  Já anotei...", answers the two words the quiz asks for, types `senha` twice and
// presses "🔒  Criptografar e Salvar Carteira". `endereco` gets the address of the mnemonic
// read (checked against the word list). Dialogs that follow are left to the caller.
void CriarCarteiraPelaTela(Execucao& e, const QString& senha, QString& endereco);

// The OK button of an information or error dialog, in whatever language Qt labels it.
[[nodiscard]] QRegularExpression BotaoOk();
// Exactly `texto`, nothing before or after.
[[nodiscard]] QRegularExpression Exato(const QString& texto);
// Any message: the dialog's text is not checked.
[[nodiscard]] QRegularExpression QualquerMensagem();

}  // namespace teste
