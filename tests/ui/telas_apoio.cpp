#include "telas_apoio.h"

#include <QLabel>

#include "no_falso.h"

namespace telas_apoio {

std::string EnderecoSemNo() {
    teste::NoFalso temporario;
    return temporario.URL();
}

QString FecharDialogo(const char* nome) {
    QMessageBox* caixa = apoio::DialogoAberto(nome);
    if (caixa == nullptr) return QStringLiteral("<nenhum>");
    const QString texto = caixa->text();
    apoio::ResponderDialogo(nome, QMessageBox::Ok);
    return texto;
}

void FecharTodosDialogos() {
    for (const char* n : {ui::kDialogoErro, ui::kDialogoInformacao}) {
        while (apoio::ResponderDialogo(n, QMessageBox::Ok)) {
        }
    }
}

void EsperarSegundoPlano() {
    ui::PoolSegundoPlano().waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QStringList OrdemTab(QWidget* primeiro) {
    QStringList ordem;
    QWidget* w = primeiro;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && !w->objectName().isEmpty() &&
            (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
             qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr)) {
            ordem << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != primeiro && ordem.size() < 100);
    return ordem;
}

QStringList SemNomeAcessivel(const QWidget* raiz) {
    QStringList faltam;
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        const bool campo = qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
                           qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr;
        // Line edits inside other widgets (a combo's own) are named through their owner.
        if (campo && !w->objectName().isEmpty() && w->accessibleName().trimmed().isEmpty()) faltam << w->objectName();
    }
    return faltam;
}

QByteArray LerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString EnderecoNoDashboard(const QMainWindow& janela) {
    if (janela.centralWidget() == nullptr || janela.centralWidget()->objectName() != u"telaDashboard") return {};
    auto* curto = apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("rotuloEnderecoCurto"));
    return curto != nullptr ? curto->toolTip() : QString();
}

}  // namespace telas_apoio
