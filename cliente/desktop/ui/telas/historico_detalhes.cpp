/*
 * Builds the window-modal dialog that shows one history entry. AbrirDetalhesTransacao turns each
 * field into a titled, selectable label through campo, wording amounts with quantia, time stamps
 * with dataHora and empty texts with ouNada. It then stacks the fields in a scrolling column, with
 * a copy button beside each of the two addresses and a Close row below, and sizes the box to the
 * calling window.
 */
#include "ui/telas/historico_detalhes.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

#include "comum/valor.h"
#include "ui/components.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {
namespace {

// "1.50000000 VBX  ·  150000000 tovrel": exact in both units.
QString quantia(std::uint64_t tovrel) {
    return ParaQString(vobrix::valor::FormatarTovrel(tovrel, 8)) + QStringLiteral(" VBX  ·  ") +
           QString::number(tovrel) + QStringLiteral(" tovrel");
}

// The node's time stamp in seconds, as a local date when it is one, with the number itself.
QString dataHora(std::int64_t segundos) {
    constexpr std::int64_t kAno9999 = 253'402'300'799;
    // Zero, negative and out-of-range stamps show as the bare number only, with no date attempted;
    // for example, 0 shows as "0", not as the start of the epoch.
    if (segundos <= 0 || segundos > kAno9999) return QString::number(segundos);
    return QDateTime::fromSecsSinceEpoch(segundos).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
           QStringLiteral("  (") + QString::number(segundos) + u')';
}

// An empty field shows an em dash rather than a blank line, so the reader can tell it was empty.
QString ouNada(const std::string& texto) { return texto.empty() ? QStringLiteral("—") : ParaQString(texto); }

// A field: its name above its value, which a screen reader announces by that name.
struct Campo {
    QLabel* titulo;
    QLabel* valor;
};

Campo campo(const QString& titulo, const QString& valor, const QString& nomeObjeto, bool longo) {
    // Long values (addresses, hashes, signatures) are monospaced and may break at any character,
    // so they never widen the dialog; short ones keep the normal font.
    QLabel* v = Rotulo(valor, {.monoespacado = longo, .quebraEmQualquerPonto = longo, .selecionavel = true});
    v->setObjectName(nomeObjeto);
    // A label takes no focus by default; StrongFocus lets a keyboard user tab through each value
    // and select it.
    v->setFocusPolicy(Qt::StrongFocus);
    QLabel* t = RotuloDe(titulo, v, {.tamanho = TamanhoTexto::Ajuda, .negrito = true});
    return {t, v};
}

}  // namespace

QDialog* AbrirDetalhesTransacao(QWidget* janela, const DetalhesTransacao& d) {
    // Parented to the top-level window, not to the widget passed in, so the dialog outlives any
    // section that is replaced while it is open.
    auto* dialogo = new QDialog(janela->window());
    dialogo->setObjectName(QString::fromLatin1(kDialogoDetalhesTransacao));
    dialogo->setWindowTitle(QStringLiteral("Detalhes da Transação"));
    // Closing deletes the dialog, so the returned pointer must not be used after it closes.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowModality(Qt::WindowModal);

    const bloco::TransacaoHistorico& e = d.entrada;
    QLabel* direcao = Rotulo(d.recebida ? QStringLiteral("↙️  Crédito Recebido") : QStringLiteral("↗️  Transferência Enviada"),
                             {.tamanho = TamanhoTexto::Subtitulo, .negrito = true});
    direcao->setObjectName(QStringLiteral("rotuloDetalheDirecao"));
    // The list's colours for the two directions.
    direcao->setStyleSheet(d.recebida ? QStringLiteral("color: #10B981;") : QStringLiteral("color: #EF4444;"));

    // The name on a line of its own: an address breaks anywhere, a name should not.
    const auto comNome = [](const std::string& endereco, const std::string& nome) {
        QString texto = ouNada(endereco);
        if (!nome.empty()) texto += QStringLiteral("\n(") + ParaQString(nome) + u')';
        return texto;
    };
    const Campo valor = campo(QStringLiteral("Valor:"), quantia(e.Valor), QStringLiteral("valorDetalheValor"), false);
    const Campo taxa = campo(QStringLiteral("Taxa:"), quantia(e.Taxa), QStringLiteral("valorDetalheTaxa"), false);
    const Campo de = campo(QStringLiteral("De:"), comNome(e.De, d.nomeDe), QStringLiteral("valorDetalheDe"), true);
    const Campo para = campo(QStringLiteral("Para:"), comNome(e.Para, d.nomePara), QStringLiteral("valorDetalhePara"), true);
    const Campo nonce = campo(QStringLiteral("Nonce:"), QString::number(e.Nonce), QStringLiteral("valorDetalheNonce"), false);
    const Campo altura =
        campo(QStringLiteral("Bloco:"), QString::number(e.BlocoAltura), QStringLiteral("valorDetalheBloco"), false);
    const Campo quando =
        campo(QStringLiteral("Data e hora:"), dataHora(e.Timestamp), QStringLiteral("valorDetalheDataHora"), false);
    const Campo confirmada = campo(QStringLiteral("Confirmada:"), e.Confirmada ? QStringLiteral("Sim") : QStringLiteral("Não"),
                                  QStringLiteral("valorDetalheConfirmada"), false);
    const Campo hash =
        campo(QStringLiteral("Hash do bloco:"), ouNada(e.BlocoHash), QStringLiteral("valorDetalheHashBloco"), true);
    const Campo assinatura =
        campo(QStringLiteral("Assinatura:"), ouNada(e.Assinatura), QStringLiteral("valorDetalheAssinatura"), true);

    // Each address copied whole, as the node wrote it.
    const auto copiar = [](const QString& nomeObjeto, const QString& nomeAcessivel, const std::string& endereco) {
        QPushButton* botao = Botao(QStringLiteral("📋  Copiar"), nomeObjeto, {});
        botao->setAccessibleName(nomeAcessivel);
        // With no address there is nothing to copy, so the button is disabled rather than copying
        // an empty text.
        botao->setEnabled(!endereco.empty());
        AoPressionar(botao, [botao, texto = ParaQString(endereco)] {
            QGuiApplication::clipboard()->setText(texto);
            // The changed caption is the only confirmation that the copy happened, and it stays
            // until the dialog closes.
            botao->setText(QStringLiteral("✅  Copiado"));
        });
        return botao;
    };
    QPushButton* copiarDe = copiar(QStringLiteral("botaoCopiarDe"), QStringLiteral("Copiar endereço de origem"), e.De);
    QPushButton* copiarPara =
        copiar(QStringLiteral("botaoCopiarPara"), QStringLiteral("Copiar endereço de destino"), e.Para);
    QPushButton* fechar =
        Botao(QStringLiteral("Fechar"), QStringLiteral("botaoFecharDetalhes"), [dialogo] { dialogo->accept(); });

    const auto comBotao = [](QLabel* endereco, QPushButton* botao) {
        // The address takes all spare width, which keeps the copy button against the right edge.
        endereco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return Borda(nullptr, nullptr, nullptr, botao, endereco);
    };
    QWidget* conteudo = Vertical({
        direcao,
        Separador(),
        valor.titulo, valor.valor,
        taxa.titulo, taxa.valor,
        de.titulo, comBotao(de.valor, copiarDe),
        para.titulo, comBotao(para.valor, copiarPara),
        Grade(2, {Vertical({nonce.titulo, nonce.valor}), Vertical({altura.titulo, altura.valor}),
                  Vertical({quando.titulo, quando.valor}), Vertical({confirmada.titulo, confirmada.valor})}),
        hash.titulo, hash.valor,
        assinatura.titulo, assinatura.valor,
    });
    auto* caixa = new QVBoxLayout(dialogo);
    // A stretch of 1 gives the scroll area all extra height, so the Close row stays at the bottom.
    caixa->addWidget(RolagemVertical(ComMargem(conteudo)), 1);
    caixa->addWidget(Horizontal({Espacador, fechar}));
    // Within the window, whatever its size: on a phone the box takes the screen's width, and
    // what does not fit in its height scrolls.
    const QSize area = janela->window()->size();
    const int folga = EhDispositivoMovel() ? 16 : 80;
    // Each side is the window's side less the margin, capped at 640 and never below 200. For
    // example, a 1000×500 desktop window gives 640×420, a 360×700 phone gives 344×640, and a
    // 250-wide window gives 200.
    dialogo->resize(std::max(200, std::min(640, area.width() - folga)), std::max(200, std::min(640, area.height() - folga)));
    // open() returns at once and blocks only this window, so the event loop and the status poll
    // keep running behind the dialog.
    dialogo->open();
    // Focus is set after opening, so Enter or Space closes the dialog straight away.
    fechar->setFocus(Qt::OtherFocusReason);
    return dialogo;
}

}  // namespace ui
