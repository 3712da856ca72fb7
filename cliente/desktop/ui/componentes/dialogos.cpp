#include "ui/componentes/dialogos.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <deque>
#include <utility>

#include "ui/componentes/formas.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {
namespace {

enum class Tipo { Informacao, Erro, Confirmacao, Aviso };

// A message box wearing a flat badge in the scheme's colours instead of the platform's stock
// icon. The badge is painted again when the box is shown, changes screens or is restyled, so it
// matches the screen's pixel density and the scheme in force. The class adds no meta-object of
// its own: screen readers and tests see a plain QMessageBox.
class CaixaDialogo final : public QMessageBox {
public:
    CaixaDialogo(Tipo tipo, const QString& titulo, const QString& mensagem, StandardButtons botoes, QWidget* pai)
        : QMessageBox(NoIcon, titulo, mensagem, botoes, pai), tipo_(tipo) {
        pintarSelo();
    }

protected:
    bool event(QEvent* evento) override {
        const bool tratado = QMessageBox::event(evento);
        if (evento->type() == QEvent::Show) {
            pintarSelo();
            if (QWindow* w = windowHandle(); w != nullptr && !acompanhaTela_) {
                acompanhaTela_ = true;
                connect(w, &QWindow::screenChanged, this, [this] { pintarSelo(); });
            }
        } else if (evento->type() == QEvent::StyleChange) {
            pintarSelo();
        }
        return tratado;
    }

private:
    void pintarSelo() {
        const char16_t* cor = u"primary";
        QString simbolo = QStringLiteral("i");
        if (tipo_ == Tipo::Erro) {
            cor = u"error";
            simbolo = QStringLiteral("!");
        } else if (tipo_ == Tipo::Confirmacao) {
            cor = u"warning";
            simbolo = QStringLiteral("?");
        } else if (tipo_ == Tipo::Aviso) {
            cor = u"warning";
            simbolo = QStringLiteral("!");
        }
        // The scheme's background on the badge reads on the bright colours of the dark scheme
        // and on the deeper ones of the light scheme alike.
        setIconPixmap(PintarSelo(CorTema(cor), CorTema(u"background"), simbolo, kLadoSelo, devicePixelRatioF()));
    }

    static constexpr int kLadoSelo = 32;  // the size of the platform's message box icons
    Tipo tipo_;
    bool acompanhaTela_ = false;
};

// The dialogs of one window, shown one at a time in the order they were asked for: a message
// never opens on top of another (the claim's dialog used to land on "Carteira Pronta!"), and
// a confirmation never hides behind, or over, an information box. A child of the window, so
// it goes with it, as do the boxes still waiting, which are the window's children too.
//
// A box is answered, then its successor opens at the next turn of the event loop: the answer
// may itself ask for a dialog (a confirmed transfer reports its outcome), which takes its
// place behind those already waiting. When the last one closes, the keyboard goes back where
// the user was typing before the first opened (a failed check leaves the field to correct),
// unless that field has gone with its screen.
class FilaDialogos final : public QObject {
public:
    static FilaDialogos& de(QWidget* janela) {
        if (janela == nullptr) {
            // No window at all: an exception reported while none exists.
            static auto* const semJanela = new FilaDialogos(nullptr);
            return *semJanela;
        }
        QWidget* topo = janela->window();
        for (QObject* filho : topo->children()) {
            if (auto* fila = dynamic_cast<FilaDialogos*>(filho)) return *fila;
        }
        return *new FilaDialogos(topo);
    }

    void entrar(QMessageBox* caixa) {
        const bool parada = aberta_.isNull() && espera_.empty() && !vezMarcada_;
        if (parada) foco_ = QApplication::focusWidget();
        // Answered, or deleted unanswered: either way the turn passes, but only from the event
        // loop and only while this line lives, since the box may be going down with its window.
        connect(caixa, &QDialog::finished, this, [this] {
            aberta_ = nullptr;
            marcarVez();
        });
        connect(caixa, &QObject::destroyed, this, [this] { marcarVez(); });
        espera_.emplace_back(caixa);
        if (parada) abrirProxima();
    }

private:
    explicit FilaDialogos(QObject* pai) : QObject(pai) {}

    void marcarVez() {
        vezMarcada_ = true;
        QMetaObject::invokeMethod(this, [this] { vez(); }, Qt::QueuedConnection);
    }

    void vez() {
        vezMarcada_ = false;
        if (!aberta_.isNull() || abrirProxima()) return;
        QWidget* w = foco_.data();
        foco_ = nullptr;
        if (w == nullptr || !w->isVisible() || !w->isEnabled()) return;
        // Not every window manager hands activation back to the window under a closed dialog.
        w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }

    bool abrirProxima() {
        while (!espera_.empty()) {
            const QPointer<QMessageBox> caixa = espera_.front();
            espera_.pop_front();
            if (caixa.isNull()) continue;
            aberta_ = caixa;
            caixa->open();
            return true;
        }
        return false;
    }

    std::deque<QPointer<QMessageBox>> espera_;
    QPointer<QMessageBox> aberta_;
    QPointer<QWidget> foco_;
    bool vezMarcada_ = false;
};

// The box is made now, as a child of the window, and shown when its turn comes.
QMessageBox* abrirDialogo(QWidget* janela, Tipo tipo, const char* nomeObjeto, const QString& titulo,
                          const QString& mensagem, QMessageBox::StandardButtons botoes) {
    // Asked for over a box (the active window while its answer runs, when an exception from
    // there is reported): the window under it. A child of the box would go down with it.
    while (janela != nullptr && qobject_cast<QMessageBox*>(janela->window()) != nullptr) {
        janela = janela->window()->parentWidget();
    }
    auto* caixa = new CaixaDialogo(tipo, titulo, mensagem, botoes, janela);
    caixa->setObjectName(QString::fromLatin1(nomeObjeto));
    caixa->setWindowModality(Qt::WindowModal);
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    caixa->setTextFormat(Qt::PlainText);  // messages may carry a node's reply: never markup
    FilaDialogos::de(janela).entrar(caixa);
    return caixa;
}

QMessageBox* perguntar(QWidget* janela, Tipo tipo, const char* nomeObjeto, const QString& titulo,
                       const QString& mensagem, std::function<void(bool)> resposta) {
    QMessageBox* caixa =
        abrirDialogo(janela, tipo, nomeObjeto, titulo, mensagem, QMessageBox::Yes | QMessageBox::No);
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

}  // namespace

// --- Dialogs ----------------------------------------------------------------------------------

QMessageBox* MostrarErro(QWidget* janela, const QString& mensagem) {
    return abrirDialogo(janela, Tipo::Erro, kDialogoErro, QStringLiteral("Erro"), mensagem,
                        QMessageBox::Ok);
}

QMessageBox* MostrarErro(QWidget* janela, const vobrix::Erro& erro) {
    return MostrarErro(janela, QString::fromStdString(erro.mensagem()));
}

QMessageBox* MostrarInformacao(QWidget* janela, const QString& titulo, const QString& mensagem) {
    return abrirDialogo(janela, Tipo::Informacao, kDialogoInformacao, titulo, mensagem, QMessageBox::Ok);
}

QMessageBox* MostrarConfirmacao(QWidget* janela, const QString& titulo, const QString& mensagem,
                                std::function<void(bool)> resposta) {
    return perguntar(janela, Tipo::Confirmacao, kDialogoConfirmacao, titulo, mensagem, std::move(resposta));
}

QMessageBox* MostrarAviso(QWidget* janela, const QString& titulo, const QString& mensagem,
                          std::function<void(bool)> resposta) {
    return perguntar(janela, Tipo::Aviso, kDialogoAviso, titulo, mensagem, std::move(resposta));
}

void FecharDialogos(QWidget* janela) {
    if (janela == nullptr) return;
    for (QObject* filho : janela->window()->children()) {
        auto* dialogo = qobject_cast<QDialog*>(filho);
        if (dialogo == nullptr) continue;
        // Gone from the screen now; deleted from the event loop, where the queue of boxes
        // hears of it and moves on.
        dialogo->hide();
        dialogo->deleteLater();
    }
}

}  // namespace ui
