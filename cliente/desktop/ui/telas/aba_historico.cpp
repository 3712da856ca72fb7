// The history section: the account's transfers as the node lists them, shown while they
// arrive.

#include <QLabel>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>

#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/historico.h"
#include "ui/historico_dados.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Rows go to the list in blocks: a small first one, so that the first screenful shows as soon
// as it is decoded, then blocks twice as large each time, up to a bound that keeps the UI
// thread's share of each (adding the rows, filtering them) to a few milliseconds. A block
// also leaves once it has waited this long, so a slow node's entries still show as they come.
constexpr std::size_t kPrimeiraRemessa = 64;
constexpr std::size_t kMaiorRemessa = 16384;
constexpr auto kEsperaRemessa = 100ms;
// While waiting on a slow node, a block leaves at most this often.
constexpr auto kEsperaLenta = 50ms;

// What a load hands over while it runs: the next rows and the store they belong with.
struct Remessa {
    historico::BlocoPtr bloco;
    std::shared_ptr<const historico::Frio> frio;
};

// Reads the history of `endereco`, handing its rows over in blocks. The signatures and hashes
// go to a file under `diretorio`.
vobrix::Resultado<std::size_t> LerEmBlocos(const std::string& endereco, const std::string& diretorio,
                                           const std::stop_token& parar, const Tarefa::Remessa<Remessa>& enviar) {
    const std::shared_ptr<historico::Frio> frio = historico::Frio::Criar(diretorio);
    historico::Montador montador(endereco, frio);
    std::size_t limite = kPrimeiraRemessa;
    auto ultima = std::chrono::steady_clock::now();
    const auto despachar = [&] {
        if (historico::BlocoPtr bloco = montador.fechar()) enviar(Remessa{std::move(bloco), frio});
        ultima = std::chrono::steady_clock::now();
        limite = std::min(2 * limite, kMaiorRemessa);
    };
    auto lidas = network::ObterHistoricoEmFluxo(
        endereco,
        [&](const bloco::TransacaoHistorico& tx) {
            montador.adicionar(tx);
            if (montador.pendentes() >= limite || std::chrono::steady_clock::now() - ultima >= kEsperaRemessa) {
                despachar();
            }
        },
        parar,
        // The node is slower than the decoding: what came so far shows while the rest is awaited.
        [&] {
            if (montador.pendentes() > 0 &&
                (montador.total() == montador.pendentes() || std::chrono::steady_clock::now() - ultima >= kEsperaLenta)) {
                despachar();
            }
        });
    // A reply that failed as a whole is not shown: what went out of it is replaced at the end.
    if (lidas) despachar();
    return lidas;
}

class SecaoHistorico final : public QObject {
public:
    SecaoHistorico(QWidget* raiz, std::string endereco, VistaHistorico* vista, QLabel* vazio, QLabel* contagem,
                   QWidget* cartao)
        : QObject(raiz),
          endereco_(std::move(endereco)),
          vista_(vista),
          vazio_(vazio),
          contagem_(contagem),
          cartao_(cartao),
          carga_(new Tarefa(vista)) {
        vista_->modelo()->definirProprio(endereco_);
        connect(vista_->modelo(), &ModeloHistorico::contagemMudou, this, [this] { contar(); });
    }

    // A refresh replaces the load before it, which is cancelled: the last load asked for is the
    // one shown. The list keeps its rows until the new load's first ones arrive; decoding and
    // preparing them happen on the pool, and the UI thread only adds each block to the list.
    void carregar() {
        const std::string diretorio = QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString();
        carga_->iniciarComPartes<Remessa>(
            [endereco = endereco_, diretorio](std::stop_token parar, const Tarefa::Remessa<Remessa>& enviar) {
                return LerEmBlocos(endereco, diretorio, parar, enviar);
            },
            [this](Remessa remessa) {
                vista_->modelo()->acrescentar(remessa.bloco, std::move(remessa.frio));
                mostrarLista(true);
            },
            [this](const vobrix::Resultado<std::size_t>& lidas) {
                // A failed query and an empty history read the same.
                if (!lidas || *lidas == 0) {
                    vista_->modelo()->limpar();
                    mostrarLista(false);
                    return;
                }
                vista_->modelo()->anunciar();
            },
            Ocupado::Cursor(cartao_));
    }

private:
    void mostrarLista(bool lista) {
        vista_->setVisible(lista);
        vazio_->setVisible(!lista);
    }

    void contar() {
        const ModeloHistorico* m = vista_->modelo();
        contagem_->setVisible(m->total() > 0);
        contagem_->setText(QStringLiteral("%1 de %2 transações").arg(m->visiveis()).arg(m->total()));
    }

    std::string endereco_;
    VistaHistorico* vista_;
    QLabel* vazio_;
    QLabel* contagem_;
    QWidget* cartao_;
    Tarefa* carga_;
};

}  // namespace

QWidget* CriarAbaHistorico(const SessaoPtr& sessao) {
    auto* vista = new VistaHistorico;
    QLabel* vazio = Rotulo(QStringLiteral("Nenhuma transação encontrada ou nó offline."),
                           {.alinhamento = Qt::AlignLeading | Qt::AlignTop, .quebra = true});
    vazio->setObjectName(QStringLiteral("rotuloHistoricoVazio"));
    vazio->hide();
    QLabel* contagem = Rotulo(QString(), {.tamanho = TamanhoTexto::Ajuda});
    contagem->setObjectName(QStringLiteral("rotuloContagemHistorico"));
    contagem->hide();
    QWidget* lista = Vertical({contagem, vista, vazio});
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

    QWidget* secao = ComMargem(cartao);
    secao->setObjectName(QStringLiteral("abaHistorico"));

    auto* controle = new SecaoHistorico(secao, sessao->endereco.toStdString(), vista, vazio, contagem, cartao);
    AoPressionar(atualizar, [controle] { controle->carregar(); });
    controle->carregar();
    return secao;
}

}  // namespace ui
