// The QR code maker and the receive section.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "leitor_qr.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/qrcode.h"
#include "ui/secoes.h"

namespace {

// Fixed key used by every section test; the dashboard shows kEndereco for it, as the address
// checks below confirm.
const char kChaveHex[] = "0000000000000000000000000000000000000000000000000000000000000001";
const QString kEndereco = QStringLiteral("0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");

// More bytes than the largest symbol holds at level M (2331 in 8-bit mode).
QString textoGrandeDemais() { return QString(2400, u'x'); }

// Parses kChaveHex and dereferences the result without a check, so the tests depend on this text
// being a valid key.
wallet::ChavePrivada chaveDeTeste() { return *wallet::ObterChavePrivadaDeTexto(kChaveHex); }

// --- GerarQRCodeResource ------------------------------------------------------------------

TEST(QRCode, OAcrescimoDecodificaExatamenteOTextoNoNivelM) {
    // The input text paired with the exact bytes a scanner must read back; for the accented case
    // these are the text's UTF-8 encoding.
    const struct {
        QString texto;
        std::string bytes;
    } casos[] = {
        {kEndereco, kEndereco.toStdString()},
        {QStringLiteral("Olá, ação & <tag>"), "Ol\xC3\xA1, a\xC3\xA7\xC3\xA3o & <tag>"},
        // A NUL byte is content like any other, not the end of the text.
        {QString::fromUtf8("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytes);
        // Asks for a 240-pixel side, which every case here fits.
        auto recurso = ui::GerarQRCodeResource(c.texto, 240);
        // error() is only evaluated when the stream is written, which happens only on failure.
        ASSERT_TRUE(recurso.has_value()) << recurso.error().mensagem();
        EXPECT_EQ(recurso->nome, QStringLiteral("qrcode.png"));
        // What is shown is what the PNG holds.
        const QImage doPng = QImage::fromData(recurso->png, "PNG");
        ASSERT_FALSE(doPng.isNull());
        // Both images go to the same grayscale format, so a difference in stored pixel format
        // can't fail the comparison.
        EXPECT_EQ(doPng.convertToFormat(QImage::Format_Grayscale8),
                  recurso->imagem.convertToFormat(QImage::Format_Grayscale8));
        // Reads the symbol from the PNG bytes rather than from imagem, so the file that would be
        // saved is what gets decoded.
        const auto lido = apoio::LerQRCode(doPng);
        ASSERT_TRUE(lido.has_value());
        EXPECT_EQ(lido->bytes, c.bytes);
        EXPECT_EQ(lido->nivelEC, "M");
    }
}

// Worked bounds: at 4 x version + 25 pixels, versions 3 to 5 give 37 to 45 and versions 19 to 40
// give 101 to 185. A request of 0 or -5 yields 256.
TEST(QRCode, LadoPedidoOuOMenorQueOSimboloPermite) {
    // Asked for less than the symbol needs, the image is the symbol at one pixel per module
    // plus the quiet zone: 4 x version + 17 + 8 pixels. The address takes a version of 3 to 5
    // at level M; 1000 bytes need far more than 100 pixels.
    const struct {
        QString texto;
        int pedido;
        int minimo, maximo;
    } casos[] = {
        {kEndereco, 0, 256, 256},  {kEndereco, -5, 256, 256}, {kEndereco, 240, 240, 240},
        {kEndereco, 1, 37, 45},    {QString(1000, u'z'), 100, 101, 185},
    };
    // Cases with equal bounds expect that exact side; a request of 1 or 100 falls below what the
    // symbol needs.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pedido);
        auto recurso = ui::GerarQRCodeResource(c.texto, c.pedido);
        ASSERT_TRUE(recurso.has_value()) << recurso.error().mensagem();
        const QImage img = QImage::fromData(recurso->png, "PNG");
        // Every output is square, whatever the request.
        EXPECT_EQ(img.width(), img.height());
        EXPECT_GE(img.width(), c.minimo);
        EXPECT_LE(img.width(), c.maximo);
        if (c.minimo != c.maximo) {
            // When the side is not fixed, it must be a whole symbol at one pixel per module, so
            // width minus 25 divides by 4. For example, 45 = 4 x 5 + 25.
            EXPECT_EQ((img.width() - 25) % 4, 0) << img.width();
        }
        // Each size, including the smallest, must still scan.
        EXPECT_TRUE(apoio::LerQRCode(img).has_value());
    }
}

// Checks that modules are whole pixels with no smoothing, and that the margin around the symbol is
// at least four modules on every side.
TEST(QRCode, ModulosNitidosComZonaSilenciosaDeQuatroModulos) {
    auto recurso = ui::GerarQRCodeResource(kEndereco, 240);
    ASSERT_TRUE(recurso.has_value());
    const QImage img = recurso->imagem.convertToFormat(QImage::Format_Grayscale8);
    QRect escuro;  // the box around every dark pixel: the symbol itself
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const int v = qGray(img.pixel(x, y));
            // Only pure black or pure white is accepted; any grey pixel would come from scaling or
            // antialiasing.
            ASSERT_TRUE(v == 0 || v == 255) << "smoothed pixel at " << x << "," << y;
            if (v == 0) escuro |= QRect(x, y, 1, 1);
        }
    }
    // The top-left finder pattern's top edge is a run of 7 dark modules.
    int corrida = 0;
    while (qGray(img.pixel(escuro.left() + corrida, escuro.top())) == 0) ++corrida;
    // The seven-module edge must span a whole number of pixels, which gives the module size in
    // pixels.
    ASSERT_EQ(corrida % 7, 0);
    const int modulo = corrida / 7;
    // Measured from the dark bounding box to each image edge, the margin must be at least four
    // modules.
    EXPECT_GE(escuro.left(), 4 * modulo);
    EXPECT_GE(escuro.top(), 4 * modulo);
    EXPECT_GE(img.width() - 1 - escuro.right(), 4 * modulo);
    EXPECT_GE(img.height() - 1 - escuro.bottom(), 4 * modulo);
}

// 2400 bytes exceeds the 2331 limit, so generation must fail rather than truncate.
TEST(QRCode, TextoGrandeDemaisFalhaComAMensagem) {
    auto recurso = ui::GerarQRCodeResource(textoGrandeDemais(), 240);
    ASSERT_FALSE(recurso.has_value());
    // Only the prefix is fixed; the rest of the message is not checked.
    EXPECT_TRUE(recurso.error().mensagem().starts_with("falha ao gerar qrcode: ")) << recurso.error().mensagem();
}

// --- The section -----------------------------------------------------------------------------

class AbaReceber : public telas_apoio::TesteDeTela {
protected:
    // Opens the dashboard with the test key and reaches the receive section by clicking its
    // button. On mobile, the bottom-navigation button is used and the window is sized to 390x844.
    void abrirPelaNavegacao(bool movel) {
        ui::DefinirDispositivoMovel(movel);
        if (movel) janela.resize(390, 844);
        janela.show();
        ui::ExibirDashboard(&janela, chaveDeTeste(), QStringLiteral("carteira_02abcd.dat"));
        // The mobile layout names its button botaoNav_receber; the desktop layout names it
        // botaoSecao_receber.
        auto* botao = apoio::Achar<QPushButton>(janela.centralWidget(), movel ? QStringLiteral("botaoNav_receber")
                                                                              : QStringLiteral("botaoSecao_receber"));
        // A failed ASSERT here only returns from this helper, and the calling test then carries
        // on.
        ASSERT_NE(botao, nullptr);
        botao->click();
        // Lets the click's queued work run so the section exists before it is looked up.
        QApplication::processEvents();
        ASSERT_NE(secao(), nullptr);
    }

    // Finds the section by its object name under the window's current central widget.
    [[nodiscard]] QScrollArea* secao() const {
        return apoio::Achar<QScrollArea>(janela.centralWidget(), QStringLiteral("abaReceber"));
    }
};

// Checks the section's fixed texts, the bold full address, a scannable QR image of at least 220
// pixels, and its accessibility data.
TEST_F(AbaReceber, MostraOQRCodeDoEnderecoEOsTextos) {
    abrirPelaNavegacao(false);
    for (const char* texto : {"↙️  Receber Vobrix",
                              "Apresente o QR Code ou compartilhe seu endereço público para receber moedas",
                              "Sua Chave Pública Canônica:", "📋  Copiar Endereço Completo"}) {
        // The literals contain emoji and accents, so they are converted from UTF-8.
        EXPECT_NE(apoio::AcharPorTexto(secao(), QString::fromUtf8(texto)), nullptr) << texto;
    }
    auto* endereco = apoio::Achar<QLabel>(secao(), QStringLiteral("rotuloEnderecoCompleto"));
    ASSERT_NE(endereco, nullptr);
    EXPECT_EQ(endereco->text(), kEndereco);
    EXPECT_TRUE(endereco->font().bold());

    auto* qr = apoio::Achar<ui::Imagem>(secao(), QStringLiteral("imagemQRCodeEndereco"));
    ASSERT_NE(qr, nullptr);
    EXPECT_GE(qr->width(), 220);
    EXPECT_GE(qr->height(), 220);
    // Scanned off the screen as a phone would: the address and nothing else.
    const auto lido = apoio::LerQRCode(qr->grab().toImage());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->bytes, kEndereco.toStdString());

    // A screen reader finds a picture and is told what it holds.
    QAccessibleInterface* acesso = QAccessible::queryAccessibleInterface(qr);
    ASSERT_NE(acesso, nullptr);
    // The image's description carries the address itself, so a screen reader can read it aloud.
    EXPECT_EQ(acesso->role(), QAccessible::Graphic);
    EXPECT_EQ(acesso->text(QAccessible::Name), QStringLiteral("QR Code do seu endereço público"));
    EXPECT_EQ(acesso->text(QAccessible::Description), kEndereco);
}

// At phone width, the 66-character address must wrap inside the visible area without being
// clipped.
TEST_F(AbaReceber, NoCelularOEnderecoQuebraDentroDosSeusCaracteres) {
    abrirPelaNavegacao(true);
    auto* endereco = apoio::Achar<QLabel>(secao(), QStringLiteral("rotuloEnderecoCompleto"));
    ASSERT_NE(endereco, nullptr);
    QWidget* visivel = secao()->viewport();
    // The label's rectangle in viewport coordinates, so the bounds checks use what is visible
    // rather than the scroll content.
    const QRect area = QRect(endereco->mapTo(visivel, QPoint(0, 0)), endereco->size());
    // Inside what the user sees, on several lines, and tall enough for all of them.
    EXPECT_GE(area.left(), 0);
    EXPECT_LE(area.right(), visivel->width() - 1);
    // heightForWidth of at least two line spacings shows that the text wraps at the current width.
    EXPECT_GE(endereco->heightForWidth(endereco->width()), 2 * endereco->fontMetrics().lineSpacing());
    // The label actually has the height it needs, so no wrapped line is cut off.
    EXPECT_GE(endereco->height(), endereco->heightForWidth(endereco->width()));
    EXPECT_NE(apoio::Achar<ui::Imagem>(secao(), QStringLiteral("imagemQRCodeEndereco")), nullptr);
}

TEST_F(AbaReceber, CopiarPoeOEnderecoInteiroNaAreaDeTransferencia) {
    abrirPelaNavegacao(false);
    // Seeds the clipboard so the check that follows proves the click wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("antes"));
    auto* copiar = apoio::Achar<QPushButton>(secao(), QStringLiteral("botaoCopiarEnderecoCompleto"));
    ASSERT_NE(copiar, nullptr);
    // The button is marked high importance through a dynamic property.
    EXPECT_EQ(copiar->property("importancia"), QStringLiteral("alta"));
    copiar->click();
    EXPECT_EQ(QApplication::clipboard()->text(), kEndereco);
    // A successful copy shows an information dialog titled "Copiado!".
    QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoInformacao);
    ASSERT_NE(caixa, nullptr);
    EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Copiado!"));
    // FecharDialogo closes the dialog and returns its text.
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Endereço copiado para a área de transferência."));
}

// Builds the section directly from a session whose address is too large for any QR code, without
// going through the dashboard.
TEST_F(AbaReceber, SemQRCodePossivelMostraTudoMenosAImagem) {
    // An address no QR code can hold: the section still offers the text and the copy.
    auto sessao = std::make_shared<ui::Sessao>(chaveDeTeste());
    sessao->janela = &janela;
    sessao->endereco = textoGrandeDemais();
    ui::TrocarTela(&janela, ui::CriarAbaReceber(sessao));
    QWidget* raiz = janela.centralWidget();
    // No Imagem widget is created at all when generation fails.
    EXPECT_EQ(raiz->findChild<ui::Imagem*>(), nullptr);
    EXPECT_NE(apoio::AcharPorTexto(raiz, QStringLiteral("Sua Chave Pública Canônica:")), nullptr);
    EXPECT_NE(apoio::AcharPorTexto(raiz, textoGrandeDemais()), nullptr);
    auto* copiar = apoio::Achar<QPushButton>(raiz, QStringLiteral("botaoCopiarEnderecoCompleto"));
    ASSERT_NE(copiar, nullptr);
    copiar->click();
    EXPECT_EQ(QApplication::clipboard()->text(), textoGrandeDemais());
    // A QR failure is not reported to the user; no error dialog appears.
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoErro), nullptr);
}

}  // namespace
