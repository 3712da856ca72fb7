// The send section: destination and amount are checked here, the node is asked for the
// balance, nonce and fee, the user confirms, and the transfer is signed and submitted.
//
// The queries and the submission wait on the network, so they run in the background; while
// one is under way the buttons that would start another are disabled, so a double click
// cannot submit the same transfer twice.

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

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
#include "ui/components.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace ui {
namespace {

namespace valor = vobrix::valor;

const QString kTextoEnviar = QStringLiteral("Revisar e Transmitir Transação");
const QString kTextoMaximo = QStringLiteral("Máximo");

QString paraQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The node client already makes the node's own texts safe; the whole message is bounded here
// as well, since it also quotes the node's address and the transport's wording.
QString textoDoNo(const vobrix::Erro& erro) { return paraQString(vobrix::TextoExibivel(erro.mensagem())); }

// What the form holds once every check that needs no node has passed.
struct Pedido {
    std::string destino;  // canonical lower-case form
    valor::Quantia quantia;
};

enum class Recusa { Destino, ProprioEndereco, Quantia };

QString mensagem(Recusa recusa) {
    switch (recusa) {
        case Recusa::Destino:
            return QStringLiteral("Endereço de destino inválido! Deve possuir 66 caracteres hexadecimais.");
        case Recusa::ProprioEndereco:
            return QStringLiteral("O destinatário não pode ser o seu próprio endereço.");
        case Recusa::Quantia:
            return QStringLiteral("Digite uma quantia válida maior que zero.");
    }
    return {};
}

// The checks in the order the user meets them. A destination must be a public key the
// network can spend from (anything else would burn the coins), and it is compared with the
// own address in the canonical form, so the own address typed in upper case is caught too.
std::expected<Pedido, Recusa> verificar(const QString& destinoDigitado, const QString& proprio,
                                        const QString& quantiaDigitada) {
    const QByteArray destinoUtf8 = destinoDigitado.toUtf8();
    auto destino = wallet::ValidarEnderecoDestino(
        vobrix::texto::Aparar(std::string_view(destinoUtf8.constData(), static_cast<std::size_t>(destinoUtf8.size()))));
    if (!destino) return std::unexpected(Recusa::Destino);
    if (paraQString(*destino) == proprio) return std::unexpected(Recusa::ProprioEndereco);

    const QByteArray quantiaUtf8 = quantiaDigitada.toUtf8();
    auto quantia = valor::LerQuantia(
        std::string_view(quantiaUtf8.constData(), static_cast<std::size_t>(quantiaUtf8.size())));
    if (!quantia) return std::unexpected(Recusa::Quantia);
    return Pedido{std::move(*destino), *quantia};
}

// What the node said just before the confirmation: the account (balance and nonce) and fee.
struct EstadoNo {
    vobrix::Resultado<network::InfoConta> conta;
    std::uint64_t taxa = network::kTaxaPadrao;
};

EstadoNo consultarNo(const std::string& endereco) {
    EstadoNo e{network::ObterConta(endereco)};
    e.taxa = network::ObterTaxaRede().Taxa;  // always usable: the client falls back on its own
    return e;
}

// The section's state and handlers. It is a child of the section's widget, so it dies with
// the section; background results are handed to it and dropped once it is gone.
class FormularioEnvio final : public QObject {
public:
    FormularioEnvio(SessaoPtr sessao, std::vector<wallet::Contato> contatos, QWidget* secao, QLineEdit* destino,
                    QLineEdit* quantia, QPushButton* maximo, QPushButton* enviar)
        : QObject(secao),
          sessao_(std::move(sessao)),
          contatos_(std::move(contatos)),
          secao_(secao),
          destino_(destino),
          quantia_(quantia),
          maximo_(maximo),
          enviar_(enviar) {}

    void escolherContato(int indice) {
        // Option 0 is the prompt; the others follow the address book's order.
        if (indice < 1 || static_cast<std::size_t>(indice) > contatos_.size()) return;
        destino_->setText(paraQString(contatos_[static_cast<std::size_t>(indice) - 1].Endereco));
        destino_->setCursorPosition(0);  // the start of the address shows, where the prefix is
    }

    void preencherMaximo() {
        ocupar(maximo_, QStringLiteral("⏳"));
        EmSegundoPlano(
            this, [endereco = sessao_->endereco.toStdString()] { return consultarNo(endereco); },
            [this](EstadoNo estado) {
                liberar();
                if (!naTela() || !estado.conta || estado.taxa >= estado.conta->Saldo) return;
                quantia_->setText(paraQString(valor::FormatarTovrel(estado.conta->Saldo - estado.taxa, 8)));
            });
    }

    void revisar() {
        auto pedido = verificar(destino_->text(), sessao_->endereco, quantia_->text());
        if (!pedido) {
            MostrarErro(sessao_->janela, mensagem(pedido.error()));
            return;
        }
        ocupar(enviar_, QStringLiteral("⏳  Consultando o nó..."));
        EmSegundoPlano(
            this, [endereco = sessao_->endereco.toStdString()] { return consultarNo(endereco); },
            [this, pedido = std::move(*pedido)](EstadoNo estado) mutable {
                liberar();
                if (naTela()) confirmar(std::move(pedido), std::move(estado));
            });
    }

private:
    void confirmar(Pedido pedido, EstadoNo estado) {
        if (!estado.conta) {
            MostrarErro(sessao_->janela,
                        QStringLiteral("Falha ao consultar estado da conta no nó: ") + textoDoNo(estado.conta.error()));
            return;
        }
        const network::InfoConta& conta = *estado.conta;
        const auto necessario = valor::Necessario(pedido.quantia, estado.taxa);
        if (!necessario || conta.Saldo < *necessario) {
            // Past 2^64 tovrel the exact sum has no count; the amount as typed says how much.
            const double necessarioMoedas = necessario ? valor::TovrelParaMoedas(*necessario)
                                                       : pedido.quantia.moedas + valor::TovrelParaMoedas(estado.taxa);
            MostrarErro(sessao_->janela, QStringLiteral("Saldo insuficiente! Você possui %1 VBX (Necessário: %2 com taxa).")
                                             .arg(paraQString(valor::FormatarMoedas(conta.SaldoMoeda, 4)),
                                                  paraQString(valor::FormatarMoedas(necessarioMoedas, 4))));
            return;
        }

        bloco::Transacao tx;
        tx.ChainID = bloco::kChainIDPadrao;
        tx.Tipo = 0;
        tx.De = sessao_->endereco.toStdString();
        tx.Para = pedido.destino;
        tx.Valor = pedido.quantia.tovrel;
        tx.Taxa = estado.taxa;
        tx.Nonce = conta.Nonce;  // the node reports the nonce it expects next

        const QString detalhes =
            QStringLiteral("Detalhes da Transação:\n\n• Origem: %1...\n• Destino: %2\n• Quantia: %3 VBX\n"
                           "• Taxa da Rede: %4 tovrel\n• Nonce da Conta: #%5\n\n"
                           "Deseja assinar digitalmente com ECDSA secp256k1 e transmitir agora?")
                // The amount that will be signed, so that a typed 0.000000025 confirms as the
                // 0.00000003 it is rounded to rather than printf's 0.00000002.
                .arg(sessao_->endereco.left(12), paraQString(tx.Para), paraQString(valor::FormatarTovrel(tx.Valor, 8)))
                .arg(tx.Taxa)
                .arg(tx.Nonce);
        QPointer<FormularioEnvio> formulario(this);
        MostrarConfirmacao(sessao_->janela, QStringLiteral("Confirmar Envio"), detalhes,
                           [formulario, tx = std::move(tx)](bool sim) mutable {
                               FormularioEnvio* f = formulario.data();
                               if (sim && f != nullptr && f->naTela()) f->transmitir(std::move(tx));
                           });
    }

    void transmitir(bloco::Transacao tx) {
        // Signing is quick and stays here, next to the one copy of the key.
        tx.Assinatura = wallet::AssinarTransacao(sessao_->chave, tx.PayloadAssinatura());
        const std::uint64_t nonce = tx.Nonce;
        ocupar(enviar_, QStringLiteral("⏳  Transmitindo..."));
        EmSegundoPlano(
            this, [tx = std::move(tx)]() mutable { return network::EnviarTransacaoObjeto(std::move(tx)); },
            [this, nonce](vobrix::Resultado<void> enviada) {
                liberar();
                if (!naTela()) return;
                if (!enviada) {
                    MostrarErro(sessao_->janela,
                                QStringLiteral("Falha ao transmitir transação: ") + textoDoNo(enviada.error()));
                    return;
                }
                MostrarInformacao(sessao_->janela, QStringLiteral("Sucesso!"),
                                  QStringLiteral("Transação (Nonce #%1) transmitida e incluída na mempool da rede!")
                                      .arg(nonce));
                quantia_->clear();
                destino_->clear();
            });
    }

    // One request at a time: both buttons wait, the one pressed says why.
    void ocupar(QPushButton* botao, const QString& texto) {
        maximo_->setEnabled(false);
        enviar_->setEnabled(false);
        botao->setText(texto);
    }

    void liberar() {
        maximo_->setText(kTextoMaximo);
        maximo_->setEnabled(true);
        enviar_->setText(kTextoEnviar);
        enviar_->setEnabled(true);
    }

    // A section that was left is taken out of the window at once but deleted only later, so a
    // reply may still reach it in between: it must then show nothing.
    [[nodiscard]] bool naTela() const {
        const QMainWindow* janela = sessao_->janela;
        if (janela == nullptr) return false;
        for (const QWidget* w = secao_; w != nullptr; w = w->parentWidget()) {
            if (w->parentWidget() == janela) return janela->centralWidget() == w;
        }
        return false;
    }

    SessaoPtr sessao_;
    std::vector<wallet::Contato> contatos_;  // the address book as it was when the section was built
    QWidget* secao_;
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
        opcoes << QStringLiteral("%1 (%2...)").arg(paraQString(c.Nome),
                                                   paraQString(vobrix::texto::Prefixo(c.Endereco, 8)));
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
