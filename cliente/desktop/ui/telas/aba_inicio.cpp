// The home section: balance card, network telemetry and a manual refresh of the balance.

#include "ui/telas/aba_inicio.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <initializer_list>
#include <stop_token>

#include "comum/texto.h"
#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/privacidade.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {
namespace {

// The eye's name says what pressing it does.
const QString kOcultarSaldos = QStringLiteral("Ocultar saldos");
const QString kMostrarSaldos = QStringLiteral("Mostrar saldos");

// A balance as the card shows it: the amount, or the hidden mark while amounts are hidden;
// a screen reader hears the amount, or that it is hidden, never the dots.
void exibirSaldo(TextoPintado* alvo, const QString& texto) {
    alvo->definirTexto(TextoSaldo(texto));
    alvo->setAccessibleName(TextoSaldoFalado(texto));
}

void exibirOlho(BotaoOlho* olho, bool ocultos) {
    olho->definirRiscado(ocultos);
    const QString& nome = ocultos ? kMostrarSaldos : kOcultarSaldos;
    olho->setAccessibleName(nome);
    olho->setToolTip(nome);
}

// A painted balance that follows its binding and the choice to hide amounts, in place: every
// open card switches at once, without building its screen again.
TextoPintado* saldoPintado(VinculoTexto* vinculo, QColor cor, qreal tamanho, bool negrito) {
    auto* texto = new TextoPintado(QString(), cor, tamanho, negrito);
    exibirSaldo(texto, vinculo->valor());
    QObject::connect(vinculo, &VinculoTexto::mudou, texto, [texto](const QString& novo) { exibirSaldo(texto, novo); });
    QObject::connect(&Privacidade::instancia(), &Privacidade::mudou, texto,
                     [texto, vinculo = QPointer<VinculoTexto>(vinculo)] {
                         if (vinculo != nullptr) exibirSaldo(texto, vinculo->valor());
                     });
    return texto;
}

// The label, the eye beside it and the two balances under it. They share one parent, in
// reading order, so a screen reader meets the label and then the amount it names; the eye
// comes last, where it does not come between them.
QWidget* blocoSaldo(TextoPintado* valor, TextoPintado* valorTovrel) {
    QLabel* rotulo = Rotulo(QStringLiteral("Saldo Disponível"));
    auto* olho = new BotaoOlho;
    olho->setObjectName(QStringLiteral("botaoOcultarSaldos"));
    exibirOlho(olho, Privacidade::instancia().saldosOcultos());
    QObject::connect(olho, &QAbstractButton::clicked, olho, [] {
        ComBarreira([] { Privacidade::instancia().definirSaldosOcultos(!Privacidade::instancia().saldosOcultos()); });
    });
    QObject::connect(&Privacidade::instancia(), &Privacidade::mudou, olho,
                     [olho](bool ocultos) { exibirOlho(olho, ocultos); });

    auto* bloco = new QWidget;
    for (QWidget* w : std::initializer_list<QWidget*>{rotulo, valor, valorTovrel, olho}) w->setParent(bloco);
    auto* linhaRotulo = new QHBoxLayout;
    linhaRotulo->setContentsMargins(0, 0, 0, 0);
    linhaRotulo->setSpacing(TamanhoTema(u"innerPadding") / 2);
    linhaRotulo->addWidget(rotulo);
    linhaRotulo->addWidget(olho);
    linhaRotulo->addStretch(1);
    auto* coluna = new QVBoxLayout(bloco);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(TamanhoTema(u"padding"));
    coluna->addLayout(linhaRotulo);
    coluna->addWidget(valor);
    coluna->addWidget(valorTovrel);
    return bloco;
}

// On a phone's narrow screen the label goes above the address and its button, which would not
// fit beside it.
QWidget* linhaEndereco(QLabel* curto, QPushButton* copiar) {
    QLabel* rotulo = Rotulo(QStringLiteral("Endereço:"));
    if (EhDispositivoMovel()) return Vertical({rotulo, Horizontal({curto, copiar})});
    return Horizontal({rotulo, curto, copiar});
}

}  // namespace

QWidget* CriarCryptoCard(const QString& endereco, VinculoTexto* saldo, VinculoTexto* saldoTovrel,
                         QMainWindow* janela, std::function<void()> enviar, std::function<void()> receber) {
    QLabel* rede = Rotulo(QStringLiteral("VOBRIX MAINNET"), {.negrito = true});
    QLabel* finalidade = Rotulo(QStringLiteral("⚡ Fast Finality PoH"), {.alinhamento = Qt::AlignTrailing, .italico = true});

    TextoPintado* valor = saldoPintado(saldo, QColor(0x10, 0xB9, 0x81), 28, true);
    valor->setObjectName(QStringLiteral("textoSaldo"));
    TextoPintado* valorTovrel = saldoPintado(saldoTovrel, CorTema(u"disabled"), 12, false);
    valorTovrel->setObjectName(QStringLiteral("textoSaldoTovrel"));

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
        blocoSaldo(valor, valorTovrel),
        Rotulo(QString()),
        linhaEndereco(curto, copiar),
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

QWidget* CriarAbaInicio(const SessaoPtr& sessao) {
    auto irPara = [sessao](const QString& id) { return [sessao, id] { sessao->irPara(id); }; };
    VinculoTexto* bindSaldo = sessao->bindSaldo;
    VinculoTexto* bindSaldoBase = sessao->bindSaldoBase;
    QWidget* cartaoSaldo =
        CriarCryptoCard(sessao->endereco, bindSaldo, bindSaldoBase, sessao->janela,
                        irPara(QStringLiteral("enviar")), irPara(QStringLiteral("receber")));

    // Lines wrap so that the section fits a phone's width too.
    QLabel* linhaBloco = RotuloVinculado(sessao->bindInfoBloco, {.monoespacado = true, .quebra = true});
    linhaBloco->setObjectName(QStringLiteral("rotuloInfoBloco"));

    // The refresh writes the frame's shared texts; like every request of a section, it ends
    // when the section is left (the status poll keeps the texts current anyway).
    auto* atualizar = Botao(QStringLiteral("🔄  Atualizar Agora"), QStringLiteral("botaoAtualizarAgora"), {});
    auto* consulta = new Tarefa(atualizar);
    AoPressionar(atualizar, [consulta, atualizar, bindSaldo, bindSaldoBase, endereco = sessao->endereco.toStdString()] {
        consulta->iniciar(
            [endereco](std::stop_token parar) { return network::ObterConta(endereco, parar); },
            [bindSaldo, bindSaldoBase](vobrix::Resultado<network::InfoConta> conta) {
                if (!conta) return;
                bindSaldo->definir(QString::asprintf("%.4f VBX", conta->SaldoMoeda));
                bindSaldoBase->definir(QStringLiteral("%1 tovrel (subunidades)").arg(conta->Saldo));
            },
            Ocupado::Botao(atualizar, QStringLiteral("⏳  Atualizando...")));
    });

    QWidget* telemetria = CriarCardCustomizado(
        Vertical({
            Rotulo(QStringLiteral("⚡ Telemetria da Rede em Tempo Real"), {.negrito = true, .quebra = true}),
            Separador(),
            linhaBloco,
            Rotulo(QStringLiteral("Consenso: Proof of History (PoH) + Proof of Stake (PoS)"), {.quebra = true}),
            Rotulo(QStringLiteral("Mecanismo de Taxa: EIP-1559 Dinâmico com Queima Deflacionária"), {.quebra = true}),
            Rotulo(QString()),
            atualizar,
        }),
        CorCardSecao());
    telemetria->setObjectName(QStringLiteral("cardTelemetria"));

    QWidget* secao = RolagemVertical(ComMargem(Vertical({cartaoSaldo, Rotulo(QString()), telemetria})));
    secao->setObjectName(QStringLiteral("abaInicio"));
    return secao;
}

}  // namespace ui
