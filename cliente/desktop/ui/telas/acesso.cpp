#include "ui/telas/acesso.h"

#include <QStringEncoder>
#include <QVBoxLayout>

#include <algorithm>

#include "comum/texto.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/theme.h"
#include "wallet/storage.h"

namespace ui::acesso {
namespace {

// Straight into the wiping buffer: no QByteArray in between.
wallet::TextoSecreto emUtf8(QStringView texto) {
    wallet::TextoSecreto segredo;
    QStringEncoder utf8(QStringEncoder::Utf8);
    wallet::TextoSecreto::Cadeia& destino = segredo.cadeia();
    destino.resize(static_cast<std::size_t>(utf8.requiredSpace(texto.size())));
    const char* fim = utf8.appendToBuffer(destino.data(), texto);
    destino.resize(static_cast<std::size_t>(fim - destino.data()));
    return segredo;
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
        Sobrescrever(texto);
    }
}

void TelaAcesso::proteger(QLineEdit* entrada) { entradas_.emplace_back(entrada); }

void TelaAcesso::proteger(QPlainTextEdit* editor) {
    editor->setUndoRedoEnabled(false);
    editores_.emplace_back(editor);
}

void TelaAcesso::proteger(QLabel* rotulo) { rotulos_.emplace_back(rotulo); }

void SalvarEAbrir(QMainWindow* janela, QWidget* tela, QPushButton* botao, const QString& legenda, NovaCarteira nova,
                  const QString& falha, std::function<void(const std::string& endereco, const QString& arquivo)> aoSalvar) {
    std::string endereco = nova.endereco;
    Tarefa::Avulsa(
        tela,
        [endereco, segredo = std::move(nova.segredo), senha = std::move(nova.senha)]() mutable {
            auto nome = wallet::SalvarNovaCarteira(endereco, segredo.ver(), senha.ver());
            segredo.limpar();
            senha.limpar();
            return nome;
        },
        [janela, falha, endereco, chave = std::move(nova.chave), aoSalvar = std::move(aoSalvar)](
            vobrix::Resultado<std::string> nome) {
            if (!nome) {
                MostrarErro(janela, falha.arg(QString::fromStdString(nome.error().mensagem())));
                return;
            }
            const QString arquivo = QString::fromStdString(*nome);
            aoSalvar(endereco, arquivo);
            ExibirDashboard(janela, chave, arquivo);
        },
        Ocupado::Botao(botao, legenda, {tela}));
}

QWidget* Posicionar(QWidget* cartao) {
    return EhDispositivoMovel() ? Vertical({Espacador, ComMargem(cartao), Espacador}) : Centralizado(ComMargem(cartao));
}

void Sobrescrever(QString& texto) {
    if (texto.isEmpty()) return;
    // data() detaches: a buffer still shared is copied first, and only the copy is written on.
    wallet::ApagarMemoria(texto.data(), static_cast<std::size_t>(texto.size()) * sizeof(QChar));
}

wallet::TextoSecreto LerSegredo(QString&& texto) {
    wallet::TextoSecreto segredo = emUtf8(texto);
    Sobrescrever(texto);
    return segredo;
}

wallet::TextoSecreto LerPalavra(QString&& texto) {
    if (!texto.isEmpty()) {
        // Lower case in place, on the copy that is wiped below, rather than in a new string
        // that nobody would wipe. A character whose lower case takes another number of UTF-16
        // units is left as typed: no word of a list has one.
        QChar* c = texto.data();
        const qsizetype n = texto.size();
        for (qsizetype i = 0; i < n;) {
            if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
                const char32_t baixo = QChar::toLower(QChar::surrogateToUcs4(c[i], c[i + 1]));
                if (QChar::requiresSurrogates(baixo)) {
                    c[i] = QChar(QChar::highSurrogate(baixo));
                    c[i + 1] = QChar(QChar::lowSurrogate(baixo));
                }
                i += 2;
            } else {
                const char32_t baixo = QChar::toLower(static_cast<char32_t>(c[i].unicode()));
                if (!QChar::requiresSurrogates(baixo)) c[i] = QChar(static_cast<char16_t>(baixo));
                ++i;
            }
        }
    }
    wallet::TextoSecreto inteira = emUtf8(texto);
    Sobrescrever(texto);
    const std::string_view aparada = vobrix::texto::Aparar(inteira.ver());
    if (aparada.size() == inteira.size()) return inteira;
    return wallet::TextoSecreto(aparada);
}

void ApagarEntrada(QLineEdit* entrada) {
    QString texto = entrada->text();
    // setText, unlike clear(), also drops the undo history, which holds the typed characters.
    entrada->setText(QString());
    Sobrescrever(texto);
}

}  // namespace ui::acesso
