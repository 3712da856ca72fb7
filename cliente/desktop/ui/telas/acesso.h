#pragma once
// What the access screens (login, creation, quiz, restore) share: their root widget, which
// empties the entries that held a password or secret words when the screen goes away, and
// the reading of such entries into wiping containers.
//
// UI thread only.

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "comum/erro.h"
#include "ui/tarefas.h"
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

// The access screen `botao` belongs to; `botao` itself when it is on none.
[[nodiscard]] QWidget* TelaDe(QWidget* botao);

// Runs `trabalho` (an unlock or a save: a scrypt derivation, long for a frame) off the UI
// thread, then `entrega(resultado)` on it. Meanwhile the whole screen is disabled, so nothing
// can be pressed twice or changed under the work, and `botao` reads `legenda`; caption,
// screen and keyboard focus are back as they were before `entrega` runs. If the screen is gone
// by then, nothing runs: the result is destroyed, and the secret types it holds (like those
// `trabalho` captured) wipe themselves on every path.
template <typename Trabalho, typename Entrega>
void Trabalhar(QPushButton* botao, const QString& legenda, Trabalho trabalho, Entrega entrega) {
    // What was thrown comes back too, so the screen is usable again before the barrier
    // reports it.
    struct Saida {
        std::optional<std::invoke_result_t<Trabalho&>> valor;
        std::exception_ptr falha;
    };
    QWidget* tela = TelaDe(botao);
    const QString legendaOriginal = botao->text();
    const QPointer<QWidget> foco = QApplication::focusWidget();
    tela->setEnabled(false);
    botao->setText(legenda);
    EmSegundoPlano(
        tela,
        [trabalho = std::move(trabalho)]() mutable {
            Saida saida;
            try {
                saida.valor.emplace(trabalho());
            } catch (...) {
                saida.falha = std::current_exception();
            }
            return saida;
        },
        [tela, botao, legendaOriginal, foco, entrega = std::move(entrega)](Saida saida) mutable {
            tela->setEnabled(true);
            botao->setText(legendaOriginal);
            if (foco != nullptr) foco->setFocus(Qt::OtherFocusReason);
            if (saida.falha) std::rethrow_exception(saida.falha);
            entrega(std::move(*saida.valor));
        });
}

// `acao` on every press of `botao`, behind the exception barrier: for an action that needs
// its own button, which must exist before the action does.
void AoPressionar(QPushButton* botao, std::function<void()> acao);

// Saves a new or restored wallet: picks its file name (never another wallet's file) and
// writes `segredo` under `senha`. Returns the name. Runs scrypt at least once: call it off
// the UI thread, with the screen disabled (see storage.h on the active word list).
[[nodiscard]] vobrix::Resultado<std::string> SalvarNovaCarteira(const std::string& endereco,
                                                               const wallet::TextoSecreto& segredo,
                                                               const wallet::TextoSecreto& senha);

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

// Characters (code points) of a UTF-8 text.
[[nodiscard]] std::size_t ContarCaracteres(std::string_view utf8);

// Empties the entry and overwrites the text it held, now that nothing else shares it.
void ApagarEntrada(QLineEdit* entrada);

}  // namespace ui::acesso
