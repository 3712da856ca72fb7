// The send section: destination and amount are checked here, the node is asked for the
// balance, nonce and fee, the user confirms, and the transfer is signed and submitted.
//
// The queries and the submission wait on the network, so they run in the background; while
// one is under way the buttons that would start another are disabled, so a double click
// cannot submit the same transfer twice. The queries are the section's and end with it; the
// submission is the window's, and its outcome is shown whatever the window shows by then.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <stop_token>

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "bloco/bloco.h"
#include "comum/texto.h"
#include "comum/texto_exibicao.h"
#include "comum/valor.h"
#include "network/api_cliente.h"
#include "ui/avisos_envio.h"
#include "ui/components.h"
#include "ui/privacidade.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"
#include "wallet/transferencia.h"

namespace ui {
namespace {

namespace valor = vobrix::valor;

const QString kTextoEnviar = QStringLiteral("Revisar e Transmitir Transação");
const QString kTextoMaximo = QStringLiteral("Máximo");

// The node client already makes the node's own texts safe; the whole message is bounded here
// as well, since it also quotes the node's address and the transport's wording.
QString textoDoNo(const vobrix::Erro& erro) { return ParaQString(vobrix::TextoExibivel(erro.mensagem())); }

// Every refusal in this section's words.
QString mensagem(wallet::RecusaTransferencia recusa) {
    switch (recusa) {
        case wallet::RecusaTransferencia::Destino:
            return QStringLiteral("Endereço de destino inválido! Deve possuir 66 caracteres hexadecimais.");
        case wallet::RecusaTransferencia::ProprioEndereco:
            return QStringLiteral("O destinatário não pode ser o seu próprio endereço.");
        case wallet::RecusaTransferencia::Quantia:
            return QStringLiteral("Digite uma quantia válida maior que zero.");
        case wallet::RecusaTransferencia::SaldoInsuficiente:
            return QStringLiteral("Saldo insuficiente! Você possui %1 VBX (Necessário: %2 com taxa).");
    }
    return {};
}

// What was typed, kept as it was when the user pressed the button.
struct Digitado {
    std::string destino;
    std::string quantia;
    [[nodiscard]] wallet::EntradaTransferencia entrada() const { return {.destino = destino, .quantia = quantia}; }
};

// What the node said just before the confirmation: the account (balance and nonce) and fee.
struct EstadoNo {
    vobrix::Resultado<network::InfoConta> conta;
    std::uint64_t taxa = network::kTaxaPadrao;
};

EstadoNo consultarNo(const std::string& endereco, std::stop_token parar) {
    EstadoNo e{network::ObterConta(endereco, parar)};
    e.taxa = network::ObterTaxaRede(parar).Taxa;  // always usable: the client falls back on its own
    return e;
}

// The section's state and handlers. It is a child of the section's widget, so it dies with
// the section, and so do its queries: leaving the section cancels them.
class FormularioEnvio final : public QObject {
public:
    FormularioEnvio(SessaoPtr sessao, std::vector<wallet::Contato> contatos, QWidget* secao, QLineEdit* destino,
                    QLineEdit* quantia, QPushButton* maximo, QPushButton* enviar)
        : QObject(secao),
          sessao_(std::move(sessao)),
          contatos_(std::move(contatos)),
          consulta_(new Tarefa(this)),
          destino_(destino),
          quantia_(quantia),
          maximo_(maximo),
          enviar_(enviar) {}

    void escolherContato(int indice) {
        // Option 0 is the prompt; the others follow the address book's order.
        if (indice < 1 || static_cast<std::size_t>(indice) > contatos_.size()) return;
        destino_->setText(ParaQString(contatos_[static_cast<std::size_t>(indice) - 1].Endereco));
        destino_->setCursorPosition(0);  // the start of the address shows, where the prefix is
    }

    // Writes the amount even while balances are hidden: the user asked for it, and an amount
    // they cannot read is one they cannot check before sending (the confirmation shows it as
    // well). It tells the balance less the fee, but only when the user presses the button.
    void preencherMaximo() {
        consulta_->iniciar(
            [endereco = proprio()](std::stop_token parar) { return consultarNo(endereco, parar); },
            [this](EstadoNo estado) {
                if (!estado.conta || estado.taxa >= estado.conta->Saldo) return;
                quantia_->setText(ParaQString(valor::FormatarTovrel(estado.conta->Saldo - estado.taxa, 8)));
            },
            ocupar(maximo_, QStringLiteral("⏳")));
    }

    // The checks that need no node, then a destination that looks like a known one, then the
    // node's account and fee, a fee above the ceiling, and the confirmation.
    void revisar() {
        Digitado digitado{destino_->text().toStdString(), quantia_->text().toStdString()};
        auto pedido = wallet::VerificarTransferencia(proprio(), digitado.entrada());
        if (!pedido) {
            MostrarErro(sessao_->janela, mensagem(pedido.error()));
            return;
        }
        QPointer<FormularioEnvio> formulario(this);
        ConferirDestino(sessao_->janela, pedido->destino, contatos_, *sessao_->contrapartes, UsoDestino::Transferencia,
                        [formulario, digitado = std::move(digitado)]() mutable {
                            if (formulario != nullptr) formulario->consultar(std::move(digitado));
                        });
    }

private:
    void consultar(Digitado digitado) {
        consulta_->iniciar(
            [endereco = proprio()](std::stop_token parar) { return consultarNo(endereco, parar); },
            [this, digitado = std::move(digitado)](EstadoNo estado) { confirmar(digitado, std::move(estado)); },
            ocupar(enviar_, QStringLiteral("⏳  Consultando o nó...")));
    }

    void confirmar(const Digitado& digitado, EstadoNo estado) {
        if (!estado.conta) {
            MostrarErro(sessao_->janela,
                        QStringLiteral("Falha ao consultar estado da conta no nó: ") + textoDoNo(estado.conta.error()));
            return;
        }
        const network::InfoConta& conta = *estado.conta;
        auto preparada = wallet::PrepararTransferencia(proprio(), digitado.entrada(),
                                                       {.Saldo = conta.Saldo, .Nonce = conta.Nonce}, estado.taxa);
        if (!preparada) {
            if (preparada.error() != wallet::RecusaTransferencia::SaldoInsuficiente) {
                MostrarErro(sessao_->janela, mensagem(preparada.error()));
                return;
            }
            // The balance stays hidden if the user hid it; what the transfer needs is what
            // they typed plus the fee, nothing the screen was hiding.
            const QString saldo = ParaQString(valor::FormatarMoedas(conta.SaldoMoeda, 4));
            const QString precisa = necessario(digitado.entrada(), estado.taxa);
            const QString texto = mensagem(preparada.error()).arg(TextoSaldo(saldo), precisa);
            const QString falado = mensagem(preparada.error()).arg(TextoSaldoFalado(saldo), precisa);
            QMessageBox* caixa = MostrarErro(sessao_->janela, texto);
            if (falado == texto) return;
            // Said to a screen reader with words where the dots stand.
            for (QLabel* rotulo : caixa->findChildren<QLabel*>()) {
                if (rotulo->text() == texto) rotulo->setAccessibleName(falado);
            }
            return;
        }
        bloco::Transacao tx = std::move(*preparada);

        const QString detalhes =
            QStringLiteral("Detalhes da Transação:\n\n• Origem: %1...\n• Destino: %2\n• Quantia: %3 VBX\n"
                           "• Taxa da Rede: %4 tovrel\n• Nonce da Conta: #%5\n\n"
                           "Deseja assinar digitalmente com ECDSA secp256k1 e transmitir agora?")
                // The amount that will be signed, so that a typed 0.000000025 confirms as the
                // 0.00000003 it is rounded to rather than printf's 0.00000002.
                .arg(sessao_->endereco.left(12), ParaQString(tx.Para), ParaQString(valor::FormatarTovrel(tx.Valor, 8)))
                .arg(tx.Taxa)
                .arg(tx.Nonce);
        QPointer<FormularioEnvio> formulario(this);
        QMainWindow* janela = sessao_->janela;
        ConferirTaxa(janela, tx.Taxa, OrigemTaxa::No,
                     [janela, formulario, detalhes, tx = std::move(tx)]() mutable {
                         MostrarConfirmacao(janela, QStringLiteral("Confirmar Envio"), detalhes,
                                            [formulario, tx = std::move(tx)](bool sim) mutable {
                                                // The confirmation answered after the section was
                                                // left signs nothing.
                                                if (sim && formulario != nullptr) formulario->transmitir(std::move(tx));
                                            });
                     });
    }

    // The outcome of a submission is the window's: its dialog shows whatever screen is on by
    // then. Only emptying the fields needs the section still there.
    void transmitir(bloco::Transacao tx) {
        // Signing is quick and stays here, next to the one copy of the key.
        tx.Assinatura = wallet::AssinarTransacao(sessao_->chave, tx.PayloadAssinatura());
        const std::uint64_t nonce = tx.Nonce;
        QMainWindow* janela = sessao_->janela;
        Tarefa::Avulsa(
            janela, [tx = std::move(tx)]() mutable { return network::EnviarTransacaoObjeto(std::move(tx)); },
            [janela, nonce, quantia = QPointer<QLineEdit>(quantia_), destino = QPointer<QLineEdit>(destino_)](
                vobrix::Resultado<void> enviada) {
                if (!enviada) {
                    MostrarErro(janela, QStringLiteral("Falha ao transmitir transação: ") + textoDoNo(enviada.error()));
                    return;
                }
                MostrarInformacao(janela, QStringLiteral("Sucesso!"),
                                  QStringLiteral("Transação (Nonce #%1) transmitida e incluída na mempool da rede!")
                                      .arg(nonce));
                if (quantia != nullptr) quantia->clear();
                if (destino != nullptr) destino->clear();
            },
            ocupar(enviar_, QStringLiteral("⏳  Transmitindo...")));
    }

    [[nodiscard]] std::string proprio() const { return sessao_->endereco.toStdString(); }

    // Amount plus fee, exact; past 2^64 tovrel the exact sum has no count, and the amount as
    // typed says how much.
    static QString necessario(const wallet::EntradaTransferencia& entrada, std::uint64_t taxa) {
        const auto quantia = valor::LerQuantia(entrada.quantia);
        if (!quantia) return {};
        if (const auto exato = valor::Necessario(*quantia, taxa)) return ParaQString(valor::FormatarTovrel(*exato, 4));
        return ParaQString(valor::FormatarMoedas(quantia->moedas + valor::TovrelParaMoedas(taxa), 4));
    }

    // One request at a time: both buttons wait, the one pressed says why.
    Ocupado ocupar(QPushButton* botao, const QString& legenda) { return Ocupado::Botao(botao, legenda, {maximo_, enviar_}); }

    SessaoPtr sessao_;
    std::vector<wallet::Contato> contatos_;  // the address book as it was when the section was built
    Tarefa* consulta_;
    QLineEdit* destino_;
    QLineEdit* quantia_;
    QPushButton* maximo_;
    QPushButton* enviar_;
};

}  // namespace

QWidget* CriarAbaEnviar(const SessaoPtr& sessao) {
    std::vector<wallet::Contato> contatos = wallet::ListarContatos();
    QStringList opcoes{QStringLiteral("Selecione um contato salvo...")};
    for (const wallet::Contato& c : contatos) {
        // The name as the book has it may carry bidirectional overrides or a huge text.
        opcoes << QStringLiteral("%1 (%2...)").arg(ParaQString(vobrix::TextoExibivel(c.Nome, vobrix::kMaximoCaracteresNome)),
                                                   ParaQString(vobrix::texto::Prefixo(c.Endereco, 8)));
    }
    QComboBox* selecao = Selecao(QStringLiteral("selecaoContato"), opcoes);
    selecao->setCurrentIndex(0);
    // Long names must not widen the section past a phone's screen.
    selecao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    QLineEdit* destino =
        Entrada(QStringLiteral("entradaDestino"), QStringLiteral("Chave pública de destino (Hex de 66 caracteres)"));
    QLineEdit* quantia = Entrada(QStringLiteral("entradaQuantia"), QStringLiteral("0.00000000 VBX"));
    QPushButton* maximo = Botao(kTextoMaximo, QStringLiteral("botaoMaximo"), {});
    QPushButton* enviar = Botao(kTextoEnviar, QStringLiteral("botaoEnviarTransacao"), {}, Importancia::Alta);

    QWidget* lista = Vertical({
        Rotulo(QStringLiteral("↗️  Transferir Vobrix"), {.negrito = true}),
        Separador(),
        RotuloDe(QStringLiteral("Selecionar Contato:"), selecao),
        selecao,
        RotuloDe(QStringLiteral("Endereço do Destinatário (Chave Pública Hex):"), destino, {.quebra = true}),
        destino,
        RotuloDe(QStringLiteral("Quantia em VBX:"), quantia),
        Borda(nullptr, nullptr, nullptr, maximo, quantia),
        Rotulo(QStringLiteral("Taxa de Rede EIP-1559 Estimada: 10.000 tovrel (0.0001 VBX)"), {.quebra = true}),
        Rotulo(QString()),
        enviar,
    });
    QWidget* card = CriarCardCustomizado(lista, CorCardSecao());
    card->setObjectName(QStringLiteral("cardEnviar"));

    QScrollArea* secao = RolagemVertical(ComMargem(Vertical({card, Espacador})));
    secao->setObjectName(QStringLiteral("abaEnviar"));

    auto* formulario = new FormularioEnvio(sessao, std::move(contatos), secao, destino, quantia, maximo, enviar);
    QObject::connect(selecao, &QComboBox::currentIndexChanged, formulario,
                     [formulario](int indice) { ComBarreira([&] { formulario->escolherContato(indice); }); });
    QObject::connect(maximo, &QPushButton::clicked, formulario,
                     [formulario] { ComBarreira([&] { formulario->preencherMaximo(); }); });
    QObject::connect(enviar, &QPushButton::clicked, formulario,
                     [formulario] { ComBarreira([&] { formulario->revisar(); }); });
    return secao;
}

}  // namespace ui
