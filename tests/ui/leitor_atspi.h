#pragma once
// Reads a running program's windows the way a screen reader does: over the accessibility bus
// (AT-SPI), from outside the process. Each reading is a fresh copy of the tree (nothing cached
// between readings), so a test can poll it until the screen shows what it waits for.

#include <QString>

#include <memory>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace teste {

// One accessible object of a reading, with what a screen reader announces for it.
struct NoAcessivel {
    std::shared_ptr<AtspiAccessible> objeto;
    QString papel;      // the role's name: "label", "push button", "text", "password text", ...
    QString nome;       // the accessible name: a label's text, a button's caption, an entry's name
    QString descricao;  // the accessible description (Qt falls back to the tool tip)
    bool focado = false;
    int janela = -1;  // index of the top-level window (in the reading) it belongs to
    int pai = -1;     // index of its parent in the reading; -1 for a top-level window
};

class LeitorAtspi {
public:
    // Connects to the accessibility bus named by the session bus in DBUS_SESSION_BUS_ADDRESS.
    LeitorAtspi();
    ~LeitorAtspi();
    LeitorAtspi(const LeitorAtspi&) = delete;
    LeitorAtspi& operator=(const LeitorAtspi&) = delete;

    [[nodiscard]] bool conectado() const { return conectado_; }

    // Every showing object of the application run by process `pid`, windows first-to-last,
    // each subtree in depth-first order. Empty while the application is not on the bus (yet)
    // or does not answer.
    [[nodiscard]] std::vector<NoAcessivel> ler(long pid) const;

    // What the object's text interface holds, and how many characters (a password entry
    // reports its length but not its text). Empty / -1 on failure.
    [[nodiscard]] static QString texto(const NoAcessivel& no);
    [[nodiscard]] static int caracteres(const NoAcessivel& no);
    // Runs the object's action named `acao` ("Press" for a button). False when it has none.
    static bool agir(const NoAcessivel& no, const char* acao);
    // Asks for the keyboard focus to move to the object.
    static bool focar(const NoAcessivel& no);

private:
    bool conectado_ = false;
};

}  // namespace teste
