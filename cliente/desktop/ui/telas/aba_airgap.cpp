// The offline signer: signs a transfer with no contact with the node and hands it over as a
// JSON export, on the clipboard, in a ".signedtx" file and as a QR code.
//
// Nothing here talks to the network; the nonce is typed by the user and the fee may be.

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QTextOption>
#include <QVBoxLayout>

#include <string>

#include "ui/components.h"
#include "ui/qrcode.h"
#include "ui/secoes.h"
#include "ui/telas/acesso.h"
#include "wallet/offline.h"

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

}  // namespace

QWidget* CriarAbaAirGapped(const SessaoPtr& sessao) {
    QMainWindow* janela = sessao->janela;

    QLineEdit* destino =
        Entrada(QStringLiteral("entradaDestinoOffline"), QStringLiteral("Endereço de destino (Chave Pública Hex de 66 caracteres)"));
    QLineEdit* quantia = Entrada(QStringLiteral("entradaQuantiaOffline"), QStringLiteral("Quantia em MOEDA (ex: 10.5)"));
    QLineEdit* taxa = Entrada(QStringLiteral("entradaTaxaOffline"), QStringLiteral("Taxa em subunidades (padrão: 100)"));
    taxa->setText(QStringLiteral("10000"));
    QLineEdit* nonce = Entrada(QStringLiteral("entradaNonceOffline"),
                               QStringLiteral("Nonce da sua conta (ex: 0 se for a 1ª transação)"));

    // Read-only rather than disabled: nobody types into it, yet it stays legible, selectable
    // and reachable by a screen reader.
    QPlainTextEdit* saida = EntradaMultilinha(QStringLiteral("saidaPayloadAssinado"),
                                              QStringLiteral("O JSON da transação assinada aparecerá aqui..."), 10);
    saida->setReadOnly(true);
    saida->setWordWrapMode(QTextOption::WrapAnywhere);

    QLabel* aguardandoQR = Rotulo(QStringLiteral("O QR Code da transação assinada aparecerá aqui após a assinatura."),
                                  {.alinhamento = Qt::AlignHCenter, .quebra = true});
    auto* areaQR = new AreaQR(aguardandoQR);

    QPushButton* assinar = Botao(
        QStringLiteral("🔐 Assinar Transação Offline Agora"), QStringLiteral("botaoAssinarOffline"),
        [sessao, janela, destino, quantia, taxa, nonce, saida, areaQR] {
            const std::string d = destino->text().toStdString();
            const std::string q = quantia->text().toStdString();
            const std::string t = taxa->text().toStdString();
            const std::string n = nonce->text().toStdString();
            auto tx = wallet::AssinarTransacaoOffline(sessao->chave, sessao->endereco.toStdString(),
                                                      {.destino = d, .quantia = q, .taxa = t, .nonce = n},
                                                      agoraEmSegundos());
            if (!tx) {
                MostrarErro(janela, mensagemRecusa(tx.error()));
                return;
            }
            auto texto = wallet::SerializarTransacaoOffline(*tx);
            if (!texto) {
                MostrarErro(janela, QStringLiteral("Erro ao serializar JSON: %1")
                                        .arg(QString::fromStdString(texto.error().mensagem())));
                return;
            }
            const QString exportacao = QString::fromStdString(*texto);
            saida->setPlainText(exportacao);

            if (auto qr = GerarQRCodeResource(exportacao, 240)) {
                auto* imagem = new Imagem(std::move(qr->imagem), QSize(220, 220));
                imagem->setObjectName(QStringLiteral("imagemQRCodeTransacao"));
                imagem->setAccessibleName(QStringLiteral("QR Code da transação assinada"));
                imagem->setAccessibleDescription(QStringLiteral("O JSON da transação assinada, nonce %1").arg(tx->nonce));
                areaQR->trocar(imagem);
            } else {
                QLabel* erro = Rotulo(QStringLiteral("Erro ao gerar QR Code"), {.alinhamento = Qt::AlignHCenter});
                erro->setObjectName(QStringLiteral("rotuloErroQRCode"));
                areaQR->trocar(erro);
            }

            MostrarInformacao(
                janela, QStringLiteral("Transação Assinada com Sucesso!"),
                QStringLiteral("Sua transação (Nonce #%1) foi assinada offline de forma determinística e segura!\n\n"
                               "Hash da TX: %2...\n\n"
                               "Você pode ler o QR Code com a câmera do smartphone ou copiar o payload para "
                               "transmitir.")
                    .arg(tx->nonce)
                    .arg(QString::fromStdString(tx->txHash.substr(0, 16))));
        },
        Importancia::Alta);

    QPushButton* copiar =
        Botao(QStringLiteral("📋 Copiar Payload Assinado"), QStringLiteral("botaoCopiarPayload"), [janela, saida] {
            if (saida->toPlainText().isEmpty()) {
                MostrarInformacao(janela, QStringLiteral("Aviso"), kNadaAssinado);
                return;
            }
            QGuiApplication::clipboard()->setText(saida->toPlainText());
            MostrarInformacao(janela, QStringLiteral("Copiado!"),
                              QStringLiteral("Transação assinada copiada para a área de transferência."));
        });

    QPushButton* salvar = Botao(QStringLiteral("💾 Salvar Arquivo (.signedtx)"), QStringLiteral("botaoSalvarSignedtx"), {});
    acesso::AoPressionar(salvar, [janela, saida, salvar, endereco = sessao->endereco.toStdString()] {
        if (saida->toPlainText().isEmpty()) {
            MostrarInformacao(janela, QStringLiteral("Aviso"), kNadaAssinado);
            return;
        }
        // A file write may wait on the disk: off the UI thread, the button busy meanwhile.
        acesso::Trabalhar(
            salvar, QStringLiteral("⏳  Salvando..."),
            [endereco, texto = saida->toPlainText().toStdString(), agora = agoraEmSegundos()] {
                return wallet::SalvarTransacaoOffline(endereco, texto, agora);
            },
            [janela](vobrix::Resultado<std::string> caminho) {
                if (!caminho) {
                    MostrarErro(janela, QStringLiteral("Falha ao salvar arquivo: %1")
                                            .arg(QString::fromStdString(caminho.error().mensagem())));
                    return;
                }
                MostrarInformacao(janela, QStringLiteral("Arquivo Salvo!"),
                                  QStringLiteral("Arquivo gravado com sucesso em:\n%1")
                                      .arg(QString::fromStdString(*caminho)));
            });
    });

    QWidget* entradas = ComMargem(Vertical({
        RotuloDe(QStringLiteral("Destinatário (Chave Pública):"), destino),
        destino,
        RotuloDe(QStringLiteral("Quantia em MOEDA:"), quantia),
        quantia,
        Grade(2, {Vertical({RotuloDe(QStringLiteral("Taxa (Subunidades):"), taxa), taxa}),
                  Vertical({RotuloDe(QStringLiteral("Nonce Sequencial:"), nonce), nonce})}),
        Separador(),
        assinar,
    }));

    QWidget* resultado = ComMargem(Vertical({
        Rotulo(QStringLiteral("📦 Transação Assinada Pronta para Transmissão:"), {.negrito = true, .quebra = true}),
        areaQR,
        RotuloDe(QStringLiteral("Payload JSON Assinado:"), saida),
        saida,
        // Side by side when the window is wide; one over the other on a phone, where two
        // captions this long do not fit in one row.
        GradeAdaptativa(2, {copiar, salvar}),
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
    return secao;
}

}  // namespace ui
