// The offline signer: signs a transfer with no contact with the node and hands it over as a
// JSON export, on the clipboard, in a ".signedtx" file and as a QR code.
//
// Nothing here talks to the network; the nonce is typed by the user and the fee may be.

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QTextOption>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "ui/avisos_envio.h"
#include "ui/components.h"
#include "ui/qrcode.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "wallet/offline.h"
#include "wallet/storage.h"

namespace ui {

namespace {

const QString kNadaAssinado = QStringLiteral("Nenhuma transação assinada gerada ainda.");

std::int64_t agoraEmSegundos() { return QDateTime::currentSecsSinceEpoch(); }

QString mensagemRecusa(wallet::RecusaOffline recusa) {
    switch (recusa) {
        case wallet::RecusaOffline::DestinoInvalido:
            return QStringLiteral("Endereço de destino inválido! Deve conter exatamente 66 caracteres hexadecimais.");
        case wallet::RecusaOffline::ProprioEndereco:
            return QStringLiteral("O endereço de destino não pode ser o seu próprio endereço.");
        case wallet::RecusaOffline::QuantiaInvalida: return QStringLiteral("Digite uma quantia válida maior que zero.");
        case wallet::RecusaOffline::NonceInvalido:
            return QStringLiteral("Digite um Nonce sequencial numérico válido (ex: 0, 1, 2...).");
    }
    return {};
}

// Holds one widget at a time, centred: the QR code, or a line of text about it.
class AreaQR final : public QWidget {
public:
    explicit AreaQR(QLabel* inicial) {
        setObjectName(QStringLiteral("areaQRCode"));
        layout_->setContentsMargins(0, 0, 0, 0);
        trocar(inicial);
    }
    // A label takes the whole width and centres its text, so it wraps on a narrow window.
    void trocar(QWidget* novo) {
        if (atual_ != nullptr) {
            layout_->removeWidget(atual_);
            atual_->deleteLater();
        }
        atual_ = novo;
        const bool texto = qobject_cast<QLabel*>(novo) != nullptr;
        layout_->addWidget(novo, 0, texto ? Qt::Alignment() : Qt::AlignCenter);
    }

private:
    QVBoxLayout* layout_ = new QVBoxLayout(this);
    QWidget* atual_ = nullptr;
};

// The section's state and handlers; a child of the section, gone with it.
class FormularioOffline final : public QObject {
public:
    // Made before the section that will own it (setParent), since it makes the section's widgets.
    explicit FormularioOffline(SessaoPtr sessao) : sessao_(std::move(sessao)) {
        taxa_->setText(QStringLiteral("10000"));
        // Read-only rather than disabled: nobody types into it, yet it stays legible, selectable
        // and reachable by a screen reader.
        saida_->setReadOnly(true);
        saida_->setWordWrapMode(QTextOption::WrapAnywhere);
        AoPressionar(salvar_, [this] { salvarArquivo(); });
    }

    QLineEdit* destino_ = Entrada(QStringLiteral("entradaDestinoOffline"),
                                  QStringLiteral("Endereço de destino (Chave Pública Hex de 66 caracteres)"));
    QLineEdit* quantia_ = Entrada(QStringLiteral("entradaQuantiaOffline"), QStringLiteral("Quantia em MOEDA (ex: 10.5)"));
    QLineEdit* taxa_ = Entrada(QStringLiteral("entradaTaxaOffline"), QStringLiteral("Taxa em subunidades (padrão: 100)"));
    QLineEdit* nonce_ = Entrada(QStringLiteral("entradaNonceOffline"),
                                QStringLiteral("Nonce da sua conta (ex: 0 se for a 1ª transação)"));
    QPlainTextEdit* saida_ = EntradaMultilinha(QStringLiteral("saidaPayloadAssinado"),
                                               QStringLiteral("O JSON da transação assinada aparecerá aqui..."), 10);
    AreaQR* areaQR_ = new AreaQR(Rotulo(QStringLiteral("O QR Code da transação assinada aparecerá aqui após a assinatura."),
                                        {.alinhamento = Qt::AlignHCenter, .quebra = true}));
    QPushButton* assinar_ = Botao(QStringLiteral("🔐 Assinar Transação Offline Agora"),
                                  QStringLiteral("botaoAssinarOffline"), [this] { assinar(); }, Importancia::Alta);
    QPushButton* copiar_ =
        Botao(QStringLiteral("📋 Copiar Payload Assinado"), QStringLiteral("botaoCopiarPayload"), [this] { copiar(); });
    QPushButton* salvar_ = Botao(QStringLiteral("💾 Salvar Arquivo (.signedtx)"), QStringLiteral("botaoSalvarSignedtx"), {});

private:
    // The checks, then a destination that looks like a known one, then a fee above the
    // ceiling; what was typed when the button was pressed is what gets signed.
    void assinar() {
        QMainWindow* janela = sessao_->janela;
        auto pedido = wallet::VerificarTransacaoOffline(sessao_->endereco.toStdString(),
                                                        {.destino = destino_->text().toStdString(),
                                                         .quantia = quantia_->text().toStdString(),
                                                         .taxa = taxa_->text().toStdString(),
                                                         .nonce = nonce_->text().toStdString()});
        if (!pedido) {
            MostrarErro(janela, mensagemRecusa(pedido.error()));
            return;
        }
        QPointer<FormularioOffline> formulario(this);
        const auto assinarSeAinda = [formulario, pedido = *pedido] {
            if (formulario != nullptr) formulario->assinarPedido(pedido);
        };
        ConferirDestino(janela, pedido->para, contatos_, *sessao_->contrapartes, UsoDestino::Transferencia,
                        [janela, taxa = pedido->taxa, assinarSeAinda] {
                            ConferirTaxa(janela, taxa, OrigemTaxa::Digitada, assinarSeAinda);
                        });
    }

    void assinarPedido(const wallet::PedidoOffline& pedido) {
        QMainWindow* janela = sessao_->janela;
        const wallet::TransacaoOffline tx =
            wallet::AssinarPedidoOffline(sessao_->chave, sessao_->endereco.toStdString(), pedido, agoraEmSegundos());
        auto texto = wallet::SerializarTransacaoOffline(tx);
        if (!texto) {
            MostrarErro(janela, QStringLiteral("Erro ao serializar JSON: %1")
                                    .arg(QString::fromStdString(texto.error().mensagem())));
            return;
        }
        const QString exportacao = QString::fromStdString(*texto);
        saida_->setPlainText(exportacao);
        mostrarQR(exportacao, tx.nonce);

        MostrarInformacao(
            janela, QStringLiteral("Transação Assinada com Sucesso!"),
            QStringLiteral("Sua transação (Nonce #%1) foi assinada offline de forma determinística e segura!\n\n"
                           "Hash da TX: %2...\n\n"
                           "Você pode ler o QR Code com a câmera do smartphone ou copiar o payload para "
                           "transmitir.")
                .arg(tx.nonce)
                .arg(QString::fromStdString(tx.txHash.substr(0, 16))));
    }

    void mostrarQR(const QString& exportacao, std::uint64_t nonce) {
        if (auto qr = GerarQRCodeResource(exportacao, 240)) {
            auto* imagem = new Imagem(std::move(qr->imagem), QSize(220, 220));
            imagem->definirRedesenho(RedesenhoQRCode(exportacao));
            imagem->setObjectName(QStringLiteral("imagemQRCodeTransacao"));
            imagem->setAccessibleName(QStringLiteral("QR Code da transação assinada"));
            imagem->setAccessibleDescription(QStringLiteral("O JSON da transação assinada, nonce %1").arg(nonce));
            areaQR_->trocar(imagem);
        } else {
            QLabel* erro = Rotulo(QStringLiteral("Erro ao gerar QR Code"), {.alinhamento = Qt::AlignHCenter});
            erro->setObjectName(QStringLiteral("rotuloErroQRCode"));
            areaQR_->trocar(erro);
        }
    }

    void copiar() {
        QMainWindow* janela = sessao_->janela;
        if (saida_->toPlainText().isEmpty()) {
            MostrarInformacao(janela, QStringLiteral("Aviso"), kNadaAssinado);
            return;
        }
        QGuiApplication::clipboard()->setText(saida_->toPlainText());
        MostrarInformacao(janela, QStringLiteral("Copiado!"),
                          QStringLiteral("Transação assinada copiada para a área de transferência."));
    }

    // A file write may wait on the disk: off the UI thread, the button busy meanwhile.
    void salvarArquivo() {
        QMainWindow* janela = sessao_->janela;
        if (saida_->toPlainText().isEmpty()) {
            MostrarInformacao(janela, QStringLiteral("Aviso"), kNadaAssinado);
            return;
        }
        gravacao_->iniciar(
            [endereco = sessao_->endereco.toStdString(), texto = saida_->toPlainText().toStdString(),
             agora = agoraEmSegundos()] { return wallet::SalvarTransacaoOffline(endereco, texto, agora); },
            [janela](vobrix::Resultado<std::string> caminho) {
                if (!caminho) {
                    MostrarErro(janela, QStringLiteral("Falha ao salvar arquivo: %1")
                                            .arg(QString::fromStdString(caminho.error().mensagem())));
                    return;
                }
                MostrarInformacao(janela, QStringLiteral("Arquivo Salvo!"),
                                  QStringLiteral("Arquivo gravado com sucesso em:\n%1")
                                      .arg(QString::fromStdString(*caminho)));
            },
            Ocupado::Botao(salvar_, QStringLiteral("⏳  Salvando...")));
    }

    SessaoPtr sessao_;
    // The address book as it was when the section was built, as the send section has it.
    std::vector<wallet::Contato> contatos_ = wallet::ListarContatos();
    Tarefa* gravacao_ = new Tarefa(this);
};

}  // namespace

QWidget* CriarAbaAirGapped(const SessaoPtr& sessao) {
    auto* f = new FormularioOffline(sessao);

    QWidget* entradas = ComMargem(Vertical({
        RotuloDe(QStringLiteral("Destinatário (Chave Pública):"), f->destino_),
        f->destino_,
        RotuloDe(QStringLiteral("Quantia em MOEDA:"), f->quantia_),
        f->quantia_,
        Grade(2, {Vertical({RotuloDe(QStringLiteral("Taxa (Subunidades):"), f->taxa_), f->taxa_}),
                  Vertical({RotuloDe(QStringLiteral("Nonce Sequencial:"), f->nonce_), f->nonce_})}),
        Separador(),
        f->assinar_,
    }));

    QWidget* resultado = ComMargem(Vertical({
        Rotulo(QStringLiteral("📦 Transação Assinada Pronta para Transmissão:"), {.negrito = true, .quebra = true}),
        f->areaQR_,
        RotuloDe(QStringLiteral("Payload JSON Assinado:"), f->saida_),
        f->saida_,
        // Side by side when the window is wide; one over the other on a phone, where two
        // captions this long do not fit in one row.
        GradeAdaptativa(2, {f->copiar_, f->salvar_}),
    }));

    QWidget* secao = RolagemVertical(ComMargem(Vertical({
        Rotulo(QStringLiteral("📴 Assinador de Transações Offline (Air-Gapped)"), {.negrito = true, .quebra = true}),
        Rotulo(QStringLiteral("Assine transferências com isolamento total de rede (Cold Storage). A chave privada "
                              "nunca sai deste dispositivo."),
               {.quebra = true}),
        Separador(),
        entradas,
        Separador(),
        resultado,
    })));
    secao->setObjectName(QStringLiteral("abaAirGapped"));
    f->setParent(secao);
    return secao;
}

}  // namespace ui
