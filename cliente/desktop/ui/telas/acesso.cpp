#include "ui/telas/acesso.h"

#include <QVBoxLayout>

#include <algorithm>

#include "ui/components.h"
#include "ui/theme.h"

namespace ui::acesso {
namespace {

// Qt shares a string's buffer between copies: once the widget has let go of its copy, ours is
// the only one left and can be overwritten where it lies.
void apagarTexto(QString&& texto) {
    if (texto.isEmpty() || !texto.isDetached()) return;
    wallet::ApagarMemoria(texto.data(), static_cast<std::size_t>(texto.size()) * sizeof(QChar));
}

}  // namespace

TelaAcesso::TelaAcesso(const QString& nomeObjeto, QWidget* conteudo) {
    setObjectName(nomeObjeto);
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(0, 0, 0, 0);
    caixa->addWidget(RolagemVertical(conteudo));
}

TelaAcesso::~TelaAcesso() {
    // Runs before QWidget's destructor deletes the children, so they are all still here.
    for (const QPointer<QLineEdit>& e : entradas_) {
        if (e != nullptr) ApagarEntrada(e);
    }
    for (const QPointer<QPlainTextEdit>& e : editores_) {
        // The document's own buffers are out of reach; at least it keeps no undo copies (see
        // proteger) and lets go of the text now.
        if (e != nullptr) e->clear();
    }
    for (const QPointer<QLabel>& r : rotulos_) {
        if (r == nullptr) continue;
        QString texto = r->text();
        r->clear();
        apagarTexto(std::move(texto));
    }
}

void TelaAcesso::proteger(QLineEdit* entrada) { entradas_.emplace_back(entrada); }

void TelaAcesso::proteger(QPlainTextEdit* editor) {
    editor->setUndoRedoEnabled(false);
    editores_.emplace_back(editor);
}

void TelaAcesso::proteger(QLabel* rotulo) { rotulos_.emplace_back(rotulo); }

QWidget* Posicionar(QWidget* cartao) {
    return EhDispositivoMovel() ? Vertical({Espacador, ComMargem(cartao), Espacador}) : Centralizado(ComMargem(cartao));
}

QColor CorCartao() { return temaAtual() == u"light" ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0C, 0x10, 0x22); }

wallet::TextoSecreto LerSegredo(const QString& texto) {
    QByteArray utf8 = texto.toUtf8();
    wallet::TextoSecreto segredo(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    wallet::ApagarMemoria(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return segredo;
}

std::size_t ContarCaracteres(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void ApagarEntrada(QLineEdit* entrada) {
    QString texto = entrada->text();
    // setText, unlike clear(), also drops the undo history, which holds the typed characters.
    entrada->setText(QString());
    apagarTexto(std::move(texto));
}

}  // namespace ui::acesso
