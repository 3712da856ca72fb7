/*
 * Builds a window-modal dialog that asks for the current password, a new password and its
 * confirmation, then re-encrypts the wallet file with the new one. The press handler reads each
 * entry into a wiping container and checks the values in a fixed order, stopping at the first
 * failure. Only when every check passes does the re-encryption run off the UI thread. Its result
 * is reported over the main window, and the dialog accepts itself only if it still exists. When
 * the dialog is destroyed, every entry in it is emptied and its text overwritten.
 */
#include "ui/telas/alterar_senha.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "ui/components.h"
#include "ui/tarefas.h"
#include "ui/telas/acesso.h"
#include "ui/theme.h"
#include "wallet/storage.h"

namespace ui {
namespace {

// Its entries hold passwords: emptied, and their buffers overwritten, when it goes.
class DialogoSenha final : public QDialog {
public:
    explicit DialogoSenha(QWidget* pai) : QDialog(pai) {}
    ~DialogoSenha() override {
        // findChildren searches recursively, so the entries inside the layout's inner widget are
        // found and wiped before QDialog deletes them.
        for (QLineEdit* e : findChildren<QLineEdit*>()) acesso::ApagarEntrada(e);
    }
};

}  // namespace

QDialog* AbrirAlterarSenha(QMainWindow* janela, const QString& nomeArquivo) {
    // WA_DeleteOnClose means the dialog deletes itself on accept, reject or close, so later code
    // reaches it only through a QPointer.
    auto* dialogo = new DialogoSenha(janela);
    dialogo->setObjectName(QString::fromLatin1(kDialogoAlterarSenha));
    dialogo->setWindowTitle(QStringLiteral("Alterar Senha"));
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowModality(Qt::WindowModal);

    QLineEdit* atual = EntradaSenha(QStringLiteral("entradaSenhaAtual"), QStringLiteral("Senha atual"));
    QLineEdit* nova = EntradaSenha(QStringLiteral("entradaSenhaNova"), QStringLiteral("Nova senha (mínimo 6 caracteres)"));
    QLineEdit* confirmacao =
        EntradaSenha(QStringLiteral("entradaSenhaNovaConfirmacao"), QStringLiteral("Confirme a nova senha"));
    QPushButton* alterar =
        Botao(QStringLiteral("🔑  Alterar Senha"), QStringLiteral("botaoConfirmarAlterarSenha"), {}, Importancia::Alta);
    QPushButton* cancelar = Botao(QStringLiteral("Cancelar"), QStringLiteral("botaoCancelarAlterarSenha"),
                                  [dialogo] { dialogo->reject(); });

    // Each text() is a fresh copy that LerSegredo converts and then zeroes. The checks run in
    // order: current password present, new password long enough, confirmation equal. The first
    // failure shows its error and leaves the dialog open for another try.
    AoPressionar(alterar, [janela, dialogo, atual, nova, confirmacao, alterar, arquivo = nomeArquivo.toStdString()] {
        wallet::TextoSecreto senhaAtual = acesso::LerSegredo(atual->text());
        wallet::TextoSecreto senhaNova = acesso::LerSegredo(nova->text());
        if (senhaAtual.ver().empty()) {
            MostrarErro(janela, QStringLiteral("Digite a sua senha atual"));
            return;
        }
        if (wallet::SenhaCurtaDemais(senhaNova.ver())) {
            MostrarErro(janela, QStringLiteral("A senha deve conter pelo menos 6 caracteres"));
            return;
        }
        // The confirmation lives only in a temporary container, which wipes itself when this
        // expression ends.
        if (!(acesso::LerSegredo(confirmacao->text()) == senhaNova)) {
            MostrarErro(janela, QStringLiteral("As senhas digitadas não coincidem"));
            return;
        }
        // The window's: a password changed on disk must be told even if the dialog is gone.
        Tarefa::Avulsa(
            janela,
            [arquivo, senhaAtual = std::move(senhaAtual), senhaNova = std::move(senhaNova)]() mutable {
                // Both passwords are wiped right after the call, whether it succeeded or not.
                auto feito = wallet::AlterarSenhaCarteira(arquivo, senhaAtual.ver(), senhaNova.ver());
                senhaAtual.limpar();
                senhaNova.limpar();
                return feito;
            },
            [janela, dialogo = QPointer<QDialog>(dialogo)](vobrix::Resultado<void> feito) {
                // On failure the dialog stays open with its entries intact, so the user can
                // correct the current password and press again.
                if (!feito) {
                    MostrarErro(janela, QStringLiteral("Não foi possível alterar a senha: %1")
                                            .arg(QString::fromStdString(feito.error().mensagem())));
                    return;
                }
                if (dialogo != nullptr) dialogo->accept();
                MostrarInformacao(janela, QStringLiteral("Senha Alterada"),
                                  QStringLiteral("A senha da carteira foi alterada. Use a nova senha para desbloqueá-la."));
            },
            Ocupado::Botao(alterar, QStringLiteral("⏳  Alterando..."), {dialogo}));
    });
    // Pressing Enter in the confirmation clicks the button instead of calling the handler
    // directly, so the button's busy state also applies to Enter.
    QObject::connect(confirmacao, &QLineEdit::returnPressed, alterar, &QPushButton::click);

    auto* caixa = new QVBoxLayout(dialogo);
    caixa->addWidget(Vertical({
        Rotulo(QStringLiteral("🔑  Alterar Senha da Carteira"), {.negrito = true}),
        Rotulo(QStringLiteral("A carteira é cifrada de novo com a nova senha; a antiga deixa de abri-la."),
               {.quebra = true}),
        RotuloDe(QStringLiteral("Senha Atual:"), atual),
        atual,
        RotuloDe(QStringLiteral("Nova Senha:"), nova),
        nova,
        confirmacao,
        Grade(2, {cancelar, alterar}),
    }));
    // As wide as a phone's screen at most: there the box takes the width the screen has.
    if (!EhDispositivoMovel()) dialogo->setMinimumWidth(420);
    // open() shows the window-modal dialog and returns at once, without a nested event loop, so
    // the caller gets the dialog back straight away.
    dialogo->open();
    atual->setFocus(Qt::OtherFocusReason);
    return dialogo;
}

}  // namespace ui
