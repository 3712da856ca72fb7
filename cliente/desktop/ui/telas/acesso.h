#pragma once
// What the access screens (login, creation, quiz, restore) share: their root widget, which
// empties the entries that held a password or secret words when the screen goes away, and
// the reading of such entries into wiping containers.
//
// UI thread only.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <string_view>
#include <vector>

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

// Where an access screen's card sits: at its natural size in the middle of the window on the
// desktop; across the whole width, in the middle of the height, on a phone.
[[nodiscard]] QWidget* Posicionar(QWidget* cartao);

// The card fill of every access screen.
[[nodiscard]] QColor CorCartao();

// `texto` as UTF-8 in a container that wipes itself; the intermediate copy is wiped too.
[[nodiscard]] wallet::TextoSecreto LerSegredo(const QString& texto);

// Characters (code points) of a UTF-8 text.
[[nodiscard]] std::size_t ContarCaracteres(std::string_view utf8);

// Empties the entry and overwrites the text it held, now that nothing else shares it.
void ApagarEntrada(QLineEdit* entrada);

}  // namespace ui::acesso
