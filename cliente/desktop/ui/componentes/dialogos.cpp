#include "ui/componentes/dialogos.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <utility>

#include "ui/tarefas.h"

namespace ui {
namespace {

QMessageBox* abrirDialogo(QWidget* janela, QMessageBox::Icon icone, const char* nomeObjeto, const QString& titulo,
                          const QString& mensagem, QMessageBox::StandardButtons botoes) {
    auto* caixa = new QMessageBox(icone, titulo, mensagem, botoes, janela);
    caixa->setObjectName(QString::fromLatin1(nomeObjeto));
    caixa->setWindowModality(Qt::WindowModal);
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    caixa->setTextFormat(Qt::PlainText);  // messages may carry a node's reply: never markup
    // Once answered, the keyboard is back where the user was typing (a failed check leaves the
    // field to correct), unless that field has gone with its screen. Not every window manager
    // hands activation back to the window under a closed dialog, hence the explicit activation.
    QPointer<QWidget> foco = QApplication::focusWidget();
    QObject::connect(caixa, &QDialog::finished, caixa, [foco] {
        QWidget* w = foco.data();
        if (w == nullptr || !w->isVisible() || !w->isEnabled()) return;
        w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    });
    caixa->open();
    return caixa;
}

}  // namespace

// --- Dialogs ----------------------------------------------------------------------------------

QMessageBox* MostrarErro(QWidget* janela, const QString& mensagem) {
    return abrirDialogo(janela, QMessageBox::Critical, kDialogoErro, QStringLiteral("Erro"), mensagem,
                        QMessageBox::Ok);
}

QMessageBox* MostrarErro(QWidget* janela, const vobrix::Erro& erro) {
    return MostrarErro(janela, QString::fromStdString(erro.mensagem()));
}

QMessageBox* MostrarInformacao(QWidget* janela, const QString& titulo, const QString& mensagem) {
    return abrirDialogo(janela, QMessageBox::Information, kDialogoInformacao, titulo, mensagem, QMessageBox::Ok);
}

QMessageBox* MostrarConfirmacao(QWidget* janela, const QString& titulo, const QString& mensagem,
                                std::function<void(bool)> resposta) {
    QMessageBox* caixa = abrirDialogo(janela, QMessageBox::Question, kDialogoConfirmacao, titulo, mensagem,
                                      QMessageBox::Yes | QMessageBox::No);
    // A stray Enter must not confirm a transfer: "Não" is the default.
    caixa->setDefaultButton(QMessageBox::No);
    caixa->setEscapeButton(QMessageBox::No);
    // `finished` comes exactly once however the box is closed.
    QObject::connect(caixa, &QDialog::finished, caixa, [caixa, resposta = std::move(resposta)](int) {
        const bool sim = caixa->clickedButton() == caixa->button(QMessageBox::Yes);
        if (resposta) ComBarreira([&] { resposta(sim); });
    });
    return caixa;
}

}  // namespace ui
