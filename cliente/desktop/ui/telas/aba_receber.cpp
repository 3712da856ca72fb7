// The receive section: the own address as a QR code and as text, and a copy button.

#include <QClipboard>
#include <QGuiApplication>

#include "ui/components.h"
#include "ui/qrcode.h"
#include "ui/secoes.h"
#include "ui/theme.h"

namespace ui {

// Builds the receive section from the session's address and window, which are copied here so the
// copy button's lambda holds its own values rather than the session.
QWidget* CriarAbaReceber(const SessaoPtr& sessao) {
    const QString endereco = sessao->endereco;
    QMainWindow* janela = sessao->janela;

    // Without a QR code the address is still shown and copied: nothing else to say.
    QWidget* qr = nullptr;
    // The code is made at 240 and shown in a 220 by 220 box; when generation yields nothing, qr
    // stays null and the layout below still gets it.
    if (auto recurso = GerarQRCodeResource(endereco, 240)) {
        auto* imagem = new Imagem(std::move(recurso->imagem), QSize(220, 220));
        imagem->definirRedesenho(RedesenhoQRCode(endereco));
        imagem->setObjectName(QStringLiteral("imagemQRCodeEndereco"));
        imagem->setAccessibleName(QStringLiteral("QR Code do seu endereço público"));
        // A screen reader hears the full address, which the image alone cannot give it.
        imagem->setAccessibleDescription(endereco);
        qr = Centralizado(imagem);
    }

    // The address is one long word with no spaces, so it may break at any character to fit narrow
    // screens.
    QLabel* rotuloEndereco = Rotulo(endereco, {.alinhamento = Qt::AlignHCenter,
                                               .negrito = true,
                                               .monoespacado = true,
                                               .quebraEmQualquerPonto = true});
    rotuloEndereco->setObjectName(QStringLiteral("rotuloEnderecoCompleto"));

    QPushButton* copiar = Botao(
        QStringLiteral("📋  Copiar Endereço Completo"), QStringLiteral("botaoCopiarEnderecoCompleto"),
        [endereco, janela] {
            // The full address goes to the clipboard, unlike the home card's shortened label.
            QGuiApplication::clipboard()->setText(endereco);
            MostrarInformacao(janela, QStringLiteral("Copiado!"),
                              QStringLiteral("Endereço copiado para a área de transferência."));
        },
        Importancia::Alta);

    QWidget* lista = Vertical({
        Rotulo(QStringLiteral("↙️  Receber Vobrix"), {.alinhamento = Qt::AlignHCenter, .negrito = true}),
        Rotulo(QStringLiteral("Apresente o QR Code ou compartilhe seu endereço público para receber moedas"),
               {.alinhamento = Qt::AlignHCenter, .italico = true, .quebra = true}),
        Separador(),
        qr,
        Rotulo(QStringLiteral("Sua Chave Pública Canônica:")),
        rotuloEndereco,
        Rotulo(QString()),
        copiar,
    });

    QWidget* card = CriarCardCustomizado(lista, CorCardSecao());
    card->setObjectName(QStringLiteral("cardReceber"));

    // Centred inside a vertical scroll, so a short window scrolls instead of squeezing the QR
    // code.
    QWidget* secao = RolagemVertical(Centralizado(ComMargem(card)));
    secao->setObjectName(QStringLiteral("abaReceber"));
    return secao;
}

}  // namespace ui
