// The history section: the account's transfers as the node lists them.

#include <QLabel>

#include <functional>
#include <memory>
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

    auto carregar = std::make_shared<std::function<void()>>();
    QPushButton* atualizar = Botao(QStringLiteral("🔄  Atualizar Histórico"), QStringLiteral("botaoAtualizarHistorico"),
                                   [carregar] { (*carregar)(); });

    QWidget* cartao = CriarCardCustomizado(
        Vertical({
            Rotulo(QStringLiteral("📜  Histórico de Transações"), {.negrito = true}),
            atualizar,
            Separador(),
            lista,
        }),
        CorCardSecao());
    cartao->setObjectName(QStringLiteral("cardHistorico"));

    // Loads may overlap (the button stays live, a busy cursor shows one is under way): each
    // one replaces the list when it comes back, so the last to return is what shows.
    // Decoding and preparing the rows happen on the pool; the UI thread only swaps them in.
    auto pendentes = std::make_shared<int>(0);
    *carregar = [lista, vista, vazio, cartao, pendentes, endereco = sessao->endereco.toStdString()] {
        if ((*pendentes)++ == 0) cartao->setCursor(Qt::BusyCursor);
        EmSegundoPlano(
            lista,
            [endereco] {
                auto historico = network::ObterHistorico(endereco);
                return historico ? PrepararLinhasHistorico(*historico, endereco) : std::vector<LinhaHistorico>{};
            },
            // `lista` lives, so do its neighbours in the card.
            [vista, vazio, cartao, pendentes](std::vector<LinhaHistorico> linhas) {
                const bool nenhuma = linhas.empty();
                vista->modelo()->trocar(std::move(linhas));
                vista->setVisible(!nenhuma);
                vazio->setVisible(nenhuma);
                if (--*pendentes == 0) cartao->unsetCursor();
            });
    };
    (*carregar)();

    QWidget* secao = ComMargem(cartao);
    secao->setObjectName(QStringLiteral("abaHistorico"));
    return secao;
}

}  // namespace ui
