// The home section: balance card, network telemetry and a manual refresh of the balance.

#include <QApplication>

#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {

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

    // The refresh writes the frame's shared texts, so it is tied to them rather than to this
    // section: a reply that comes after the user moved on still updates the balance.
    auto* atualizar = Botao(QStringLiteral("🔄  Atualizar Agora"), QStringLiteral("botaoAtualizarAgora"),
                            [bindSaldo, bindSaldoBase, endereco = sessao->endereco.toStdString()] {
                                EmSegundoPlano(
                                    bindSaldo, [endereco] { return network::ObterConta(endereco); },
                                    [bindSaldo, bindSaldoBase](vobrix::Resultado<network::InfoConta> conta) {
                                        if (!conta) return;
                                        bindSaldo->definir(QString::asprintf("%.4f VBX", conta->SaldoMoeda));
                                        bindSaldoBase->definir(
                                            QStringLiteral("%1 tovrel (subunidades)").arg(conta->Saldo));
                                    });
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
