#pragma once
// What the access screens (login, creation, quiz, restore) share: their root widget, which
// empties the entries that held a password or secret words when the screen goes away, and
// the reading of such entries into wiping containers.
//
// UI thread only.

#include <QMainWindow>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comum/erro.h"
#include "ui/tarefas.h"
#include "wallet/chaves.h"
#include "wallet/segredo.h"

namespace ui::acesso {

// The root of an access screen: `conteudo`, scrolling vertically when the window is too short
// for it. Whatever was registered with proteger() is emptied, and the buffer its text lived in
// overwritten, before the widgets are deleted.
class TelaAcesso final : public QWidget {
public:
    TelaAcesso(const QString& nomeObjeto, QWidget* conteudo);
    ~TelaAcesso() override;
    TelaAcesso(const TelaAcesso&) = delete;
    TelaAcesso& operator=(const TelaAcesso&) = delete;

    void proteger(QLineEdit* entrada);
    void proteger(QPlainTextEdit* editor);
    void proteger(QLabel* rotulo);

private:
    std::vector<QPointer<QLineEdit>> entradas_;
    std::vector<QPointer<QPlainTextEdit>> editores_;
    std::vector<QPointer<QLabel>> rotulos_;
};

// A new or restored wallet, ready to be saved.
struct NovaCarteira {
    std::string endereco;
    wallet::TextoSecreto segredo;
    wallet::TextoSecreto senha;
    wallet::ChavePrivada chave;
};

// Saves `nova` (a scrypt derivation, long for a frame: off the UI thread, while the whole
// screen `tela` waits and `botao` reads `legenda`) under a name that never replaces another
// wallet's file, then opens it: `aoSalvar(endereco, arquivo)` runs and the dashboard shows the
// wallet. A failure is shown as `falha` (with "%1" for the reason) and leaves the screen as it
// was. If the screen is gone by then, nothing runs; the secrets wipe themselves on every path.
void SalvarEAbrir(QMainWindow* janela, QWidget* tela, QPushButton* botao, const QString& legenda, NovaCarteira nova,
                  const QString& falha, std::function<void(const std::string& endereco, const QString& arquivo)> aoSalvar);

// Where an access screen's card sits: at its natural size in the middle of the window on the
// desktop; across the whole width, in the middle of the height, on a phone.
[[nodiscard]] QWidget* Posicionar(QWidget* cartao);

// `texto` as UTF-8 in a container that wipes itself. `texto` is then overwritten with zeros
// (its size kept): pass the copy just read from a widget, and nothing of it outlives the read.
// A buffer it still shares with the widget is left to the widget (the copy made to write on is
// what gets wiped): the entry keeps its text until ApagarEntrada.
[[nodiscard]] wallet::TextoSecreto LerSegredo(QString&& texto);

// The same for a word the user typed: without the white space around it and in lower case.
[[nodiscard]] wallet::TextoSecreto LerPalavra(QString&& texto);

// Overwrites the characters of `texto` with zeros where they lie (after making the buffer its
// own, so a buffer shared with another string is never touched).
void Sobrescrever(QString& texto);

// Empties the entry and overwrites the text it held, now that nothing else shares it.
void ApagarEntrada(QLineEdit* entrada);

}  // namespace ui::acesso
