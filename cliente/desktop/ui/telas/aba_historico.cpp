// The history section: the account's transfers as the node lists them.

#include <QLabel>

#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/historico.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {

QWidget* CriarAbaHistorico(const SessaoPtr& sessao) {
    auto* vista = new VistaHistorico;
    // A failed query and an empty history read the same.
    QLabel* vazio = Rotulo(QStringLiteral("Nenhuma transação encontrada ou nó offline."),
                           {.alinhamento = Qt::AlignLeading | Qt::AlignTop, .quebra = true});
    vazio->setObjectName(QStringLiteral("rotuloHistoricoVazio"));
    vazio->hide();
    QWidget* lista = Vertical({vista, vazio});
    // The list takes the height the card leaves and scrolls by itself.
    lista->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    QPushButton* atualizar =
        Botao(QStringLiteral("🔄  Atualizar Histórico"), QStringLiteral("botaoAtualizarHistorico"), {});

    QWidget* cartao = CriarCardCustomizado(
        Vertical({
            Rotulo(QStringLiteral("📜  Histórico de Transações"), {.negrito = true}),
            atualizar,
            Separador(),
            lista,
        }),
        CorCardSecao());
    cartao->setObjectName(QStringLiteral("cardHistorico"));

    // A refresh replaces the load before it, which is cancelled: the last load asked for is
    // the one shown, and the list keeps its rows until then. Decoding and preparing the rows
    // happen on the pool; the UI thread only swaps them in.
    auto* carga = new Tarefa(lista);
    auto carregar = [carga, vista, vazio, cartao, endereco = sessao->endereco.toStdString()] {
        carga->iniciar(
            [endereco](std::stop_token parar) {
                auto historico = network::ObterHistorico(endereco, parar);
                return historico ? PrepararLinhasHistorico(*historico, endereco) : std::vector<LinhaHistorico>{};
            },
            [vista, vazio](std::vector<LinhaHistorico> linhas) {
                const bool nenhuma = linhas.empty();
                vista->modelo()->trocar(std::move(linhas));
                vista->setVisible(!nenhuma);
                vazio->setVisible(nenhuma);
            },
            Ocupado::Cursor(cartao));
    };
    AoPressionar(atualizar, carregar);
    carregar();

    QWidget* secao = ComMargem(cartao);
    secao->setObjectName(QStringLiteral("abaHistorico"));
    return secao;
}

}  // namespace ui
