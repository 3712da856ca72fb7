#include "ui/componentes/cards.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>
#include <utility>

#include "comum/texto.h"
#include "ui/componentes/campos.h"
#include "ui/componentes/containers.h"
#include "ui/componentes/dialogos.h"
#include "ui/componentes/formas.h"
#include "ui/theme.h"

namespace ui {

// --- Cards and logo ---------------------------------------------------------------------------

QWidget* CriarLogoVobrix(double tamanho) {
    auto* quadrado = new Retangulo(QColor(0x10, 0xB9, 0x81));
    quadrado->definirRaio(tamanho / 3);
    const int lado = static_cast<int>(std::ceil(tamanho));
    quadrado->definirTamanhoMinimo({lado, lado});
    auto* letra = new TextoPintado(QStringLiteral("V"), QColor(0x06, 0x08, 0x10), 0.65 * tamanho, true);
    letra->definirAlinhamento(Qt::AlignCenter);
    QWidget* logo = Sobreposto({quadrado, Centralizado(letra)});
    logo->setObjectName(QStringLiteral("logoVobrix"));
    logo->setAccessibleName(QStringLiteral("Vobrix"));
    logo->setFixedSize(lado, lado);
    return logo;
}

QWidget* CriarCardCustomizado(QWidget* conteudo, QColor preenchimento) {
    constexpr qreal kRaio = 12;
    auto* fundo = new Retangulo(preenchimento.isValid() ? preenchimento : CorTema(u"inputBackground"));
    fundo->setObjectName(QStringLiteral("fundoCard"));
    fundo->definirRaio(kRaio);
    auto* contorno = new Retangulo(Qt::transparent);
    contorno->setObjectName(QStringLiteral("contornoCard"));
    contorno->definirContorno(CorTema(u"separator"), 1);
    contorno->definirRaio(kRaio);
    return Sobreposto({fundo, contorno, ComMargem(conteudo)});
}

QColor CorCardSecao() { return temaAtual() == u"light" ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0C, 0x10, 0x22); }

QString EncurtarEndereco(const QString& endereco) {
    return QString::fromStdString(vobrix::texto::Encurtar(endereco.toStdString(), 16, 8, 8));
}

QWidget* CriarCryptoCard(const QString& endereco, VinculoTexto* saldo, VinculoTexto* saldoTovrel,
                         QMainWindow* janela, std::function<void()> enviar, std::function<void()> receber) {
    QLabel* rede = Rotulo(QStringLiteral("VOBRIX MAINNET"), {.negrito = true});
    QLabel* finalidade = Rotulo(QStringLiteral("⚡ Fast Finality PoH"), {.alinhamento = Qt::AlignTrailing, .italico = true});

    auto* valor = new TextoPintado(saldo->valor(), QColor(0x10, 0xB9, 0x81), 28, true);
    valor->setObjectName(QStringLiteral("textoSaldo"));
    QObject::connect(saldo, &VinculoTexto::mudou, valor, &TextoPintado::definirTexto);
    auto* valorTovrel = new TextoPintado(saldoTovrel->valor(), CorTema(u"disabled"), 12);
    valorTovrel->setObjectName(QStringLiteral("textoSaldoTovrel"));
    QObject::connect(saldoTovrel, &VinculoTexto::mudou, valorTovrel, &TextoPintado::definirTexto);

    QLabel* curto = Rotulo(EncurtarEndereco(endereco), {.monoespacado = true});
    curto->setObjectName(QStringLiteral("rotuloEnderecoCurto"));
    curto->setToolTip(endereco);
    QPushButton* copiar = Botao(QStringLiteral("📋 Copiar"), QStringLiteral("botaoCopiarEndereco"), [endereco, janela] {
        QGuiApplication::clipboard()->setText(endereco);
        MostrarInformacao(janela, QStringLiteral("Copiado"),
                          QStringLiteral("Chave pública copiada para a área de transferência!"));
    });
    copiar->setAccessibleDescription(QStringLiteral("Copiar o endereço completo"));

    QWidget* lista = Vertical({
        Horizontal({CriarLogoVobrix(32), rede, Espacador, finalidade}),
        Separador(),
        Rotulo(QStringLiteral("Saldo Disponível")),
        valor,
        valorTovrel,
        Rotulo(QString()),
        Horizontal({Rotulo(QStringLiteral("Endereço:")), curto, copiar}),
        Rotulo(QString()),
        GradeAdaptativa(2, {Botao(QStringLiteral("↗️  Enviar Vobrix"), QStringLiteral("botaoEnviarVobrix"),
                                  std::move(enviar), Importancia::Alta),
                            Botao(QStringLiteral("↙️  Receber Fundos"), QStringLiteral("botaoReceberFundos"),
                                  std::move(receber))}),
    });
    QWidget* card = CriarCardCustomizado(
        lista, temaAtual() == u"light" ? QColor(0xEE, 0xF2, 0xF6) : QColor(0x0C, 0x10, 0x24));
    card->setObjectName(QStringLiteral("cryptoCard"));
    return card;
}

}  // namespace ui
