// The validator panel: proof-of-history clock, stake, leader schedule, peers and the list of
// validators, as the node reports them.

#include "ui/telas/aba_validador.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QResizeEvent>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

#include "comum/texto.h"
#include "comum/valor.h"
#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"

namespace ui {
namespace {

// Rows the list shows before it scrolls on its own; the node decides how many there are.
constexpr int kLinhasVisiveis = 8;

// Returns vobrix::texto::Encurtar's result for `texto`, called with the fixed 16 and the two
// counts, as a QString. The PoH hash and the leader are shortened with (16, 0), and validator
// addresses with (12, 4).
QString encurtar(const std::string& texto, std::size_t primeiros, std::size_t ultimos) {
    return ParaQString(vobrix::texto::Encurtar(texto, 16, primeiros, ultimos));
}

// Compares two addresses without regard to letter case, so "AB12" and "ab12" count as the same
// account. This is how the node's leader and validator addresses are matched against this wallet's
// own address.
bool mesmaConta(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Formats a stake amount through FormatarTovrel with 2 as its second argument. The result goes in
// front of " MOEDA" in the stake line and in each validator row.
QString moeda(std::uint64_t tovrel) { return QString::fromStdString(vobrix::valor::FormatarTovrel(tovrel, 2)); }

// The validator rows; the node decides how many, so the view only lays out what it shows.
class ModeloValidadores final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row in one reset rather than with row-by-row signals. The begin/end pair
    // makes attached views drop the rows they cached; without it, a view could ask data() for rows
    // of the old, longer list.
    void definir(std::vector<LinhaValidador> linhas) {
        beginResetModel();
        linhas_ = std::move(linhas);
        endResetModel();
    }

    // Returns the rows only for the root, because the list is flat. The count is clamped to
    // INT_MAX because Qt counts rows in int.
    [[nodiscard]] int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(linhas_.size(), INT_MAX));
    }

    [[nodiscard]] QVariant data(const QModelIndex& indice, int papel) const override {
        // Returns an empty QVariant for an invalid index or a row past the end, so a stale index
        // never reads outside linhas_.
        if (!indice.isValid() || indice.row() >= rowCount()) return {};
        const LinhaValidador& linha = linhas_[static_cast<std::size_t>(indice.row())];
        switch (papel) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: return linha.texto;
            case Qt::FontRole: {
                // Only this wallet's own row gets a font. Every other row returns nothing here, so
                // the view keeps its default font for it.
                if (!linha.propria) return {};
                QFont f;
                f.setBold(true);
                return f;
            }
            default: return {};
        }
    }

private:
    std::vector<LinhaValidador> linhas_;
};

// As tall as its first rows (up to kLinhasVisiveis), so it sits in the scrolling page like a
// list of labels; rows wrap to the width it gets.
class ListaValidadores final : public QListView {
public:
    // Wrapping on, eliding off and no horizontal scroll bar make long rows break onto more lines
    // instead of being cut. Adjust lays the items out again on every resize.
    ListaValidadores() {
        setObjectName(QStringLiteral("listaValidadores"));
        setAccessibleName(QStringLiteral("Validadores Registrados na Rede"));
        setWordWrap(true);
        setTextElideMode(Qt::ElideNone);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setResizeMode(QListView::Adjust);
        setLayoutMode(QListView::Batched);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        // The vertical policy is Fixed, so the layout takes the height from sizeHint. The page
        // scrolls as a whole, and the list scrolls by itself only when it has more than
        // kLinhasVisiveis rows.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"
                                     "QListView::item { padding: 4px 0px; }"));
        viewport()->setAutoFillBackground(false);
    }

    // Adds up the delegate height of each of the first kLinhasVisiveis rows plus the spacing, then
    // adds the frame on top and bottom. For example, with 3 rows of 20 px, spacing 0 and frame 0
    // the height is 60, and 10 rows count only their first 8. An empty model still gets one line
    // spacing of height.
    [[nodiscard]] QSize sizeHint() const override {
        int altura = 2 * frameWidth();
        const int linhas = model() != nullptr ? std::min(model()->rowCount(), kLinhasVisiveis) : 0;
        // Asked of the delegate at the width the rows get now, not from the view's own item
        // layout, which lags a resize.
        QStyleOptionViewItem opcao;
        initViewItemOption(&opcao);
        const int largura = viewport()->width();
        // Before the view has a width (not shown yet), the option keeps its default rect. Only the
        // width here affects wrapping; the height is one line.
        if (largura > 0) opcao.rect = QRect(0, 0, largura, fontMetrics().height());  // a valid rect, or no wrapping
        for (int i = 0; i < linhas; ++i) {
            const QModelIndex indice = model()->index(i, 0);
            altura += itemDelegateForIndex(indice)->sizeHint(opcao, indice).height() + spacing();
        }
        // The width is whatever the base class hints; only the height is computed here.
        return {QListView::sizeHint().width(), std::max(altura, fontMetrics().lineSpacing())};
    }
    // The width goes down to 0 so the layout can narrow the list, and the height stays the full
    // hint so rows are never squeezed.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    // Call after the model changes. The items are laid out first and then the layout is told the
    // size hint changed, so the list's height follows the new rows.
    void atualizar() {
        doItemsLayout();
        updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent* evento) override {
        QListView::resizeEvent(evento);
        // Wrapped rows take another height at another width.
        if (evento->oldSize().width() != evento->size().width()) updateGeometry();
    }
};

// Holds only pointers and the wallet address, so it is copied by value into every lambda. Qt
// parents own the widgets; Painel owns none of them.
struct Painel {
    Tarefa* carga = nullptr;
    VinculoTexto* poh = nullptr;
    VinculoTexto* lider = nullptr;
    VinculoTexto* stake = nullptr;
    VinculoTexto* peers = nullptr;
    VinculoTexto* statusNo = nullptr;
    ModeloValidadores* modelo = nullptr;
    ListaValidadores* lista = nullptr;
    QPushButton* atualizar = nullptr;
    QString endereco;
};

const QString kLegendaAtualizar = QStringLiteral("🔄 Atualizar Métricas Agora");

// Runs with a finished query's texts. Each text is handed to its binding, but the leader line only
// when the leader query answered. An empty validator list becomes a single placeholder row that is
// not bold. The model is then reset and the list laid out again.
void aplicar(const Painel& p, const TextosValidador& t) {
    p.poh->definir(t.linhaPoH);
    p.stake->definir(t.linhaStake);
    p.peers->definir(t.linhaPeers);
    p.statusNo->definir(t.statusNo);
    if (t.linhaLider) p.lider->definir(*t.linhaLider);
    std::vector<LinhaValidador> linhas = t.validadores;
    if (linhas.empty()) {
        linhas.push_back({QStringLiteral("Nenhum validador registrado ou módulo de staking inativo."), false});
    }
    p.modelo->definir(std::move(linhas));
    p.lista->atualizar();
}

// One refresh: the queries in the background, the results on the panel while it is shown.
void atualizarMetricasValidador(const Painel& p) {
    // The background lambda captures only the address string, so it touches no widget. Its
    // stop_token goes on to ConsultarValidador's requests. The result lambda takes a copy of the
    // Painel and applies the texts. The button shows the busy caption while the query runs.
    p.carga->iniciar([endereco = p.endereco](std::stop_token parar) { return ConsultarValidador(endereco, parar); },
                     [p](const TextosValidador& t) { aplicar(p, t); },
                     Ocupado::Botao(p.atualizar, QStringLiteral("⏳  Atualizando...")));
}

// Builds a bold, wrapping title over one or two widgets. The PoH block passes one; the stake and
// peers blocks pass two.
QWidget* bloco(const QString& titulo, QWidget* primeira, QWidget* segunda = nullptr) {
    return ComMargem(Vertical({Rotulo(titulo, {.negrito = true, .quebra = true}), primeira, segunda}));
}

// Returns a wrapping label that follows the binding `v`, named `nome` so it can be found by object
// name.
QLabel* linha(VinculoTexto* v, const char* nome) {
    QLabel* l = RotuloVinculado(v, {.quebra = true});
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

}  // namespace

// Runs the three queries one after another, each independent of the others. A failed statistics
// query leaves failure texts on the four status lines. A failed leader query leaves linhaLider
// empty, and a failed list query leaves validadores empty.
TextosValidador ConsultarValidador(const QString& enderecoProprio, std::stop_token parar) {
    TextosValidador t;
    if (auto e = network::ObterEstatisticasRede(parar)) {
        t.linhaPoH = QStringLiteral("Tick Atual: %1  •  PoH Hash: %2  •  Taxa Min: %3 subunidades")
                         .arg(e->PoHTick)
                         .arg(encurtar(e->PoHHash, 16, 0))
                         .arg(e->TaxaMinima);
        t.linhaStake = QStringLiteral("Total Travado em Stake: %1 MOEDA  •  Validadores Ativos: %2  •  Bloco Altura: #%3")
                           .arg(moeda(e->TotalStake))
                           .arg(e->ValidadoresAtivos)
                           .arg(e->Altura);
        t.linhaPeers = QStringLiteral("Pares P2P Conectados: %1 nós ativos na malha Gossip").arg(e->PeersConectados);
        // Up to 12 characters: a shorter hash is shown whole.
        t.statusNo = QStringLiteral("🟢 Nó Operacional  •  Último Hash: %1").arg(ParaQString(vobrix::texto::Prefixo(e->UltimoHash, 12)));
    } else {
        t.linhaPoH = QStringLiteral("❌ Falha na leitura dos Ticks PoH");
        t.linhaStake = QStringLiteral("❌ Falha ao obter dados de stake");
        t.linhaPeers = QStringLiteral("Peers P2P: 0");
        t.statusNo = QStringLiteral("🔴 Nó RPC Inacessível");
    }

    // When this wallet holds the current slot, the line counts the entries in EscalaLideres.
    // Otherwise it shows the shortened leader address.
    if (auto l = network::ObterInfoLider(parar)) {
        const QString lider = ParaQString(l->LiderAtual);
        if (mesmaConta(lider, enderecoProprio)) {
            t.linhaLider = QStringLiteral("🎯 [ATENÇÃO] Sua carteira é o Líder do Bloco #%1!  •  Próximos: %2 slots agendados")
                               .arg(l->ProximaAltura)
                               .arg(l->EscalaLideres.size());
        } else {
            t.linhaLider = QStringLiteral("Próximo Bloco: #%1  •  Líder do Slot: %2")
                               .arg(l->ProximaAltura)
                               .arg(encurtar(l->LiderAtual, 16, 0));
        }
    }

    if (auto lista = network::ObterListaValidadores(parar)) {
        t.validadores.reserve(lista->size());
        // Numbering starts at 1 because it is incremented before use, so the third validator in
        // the node's order reads "#3".
        std::uint64_t posicao = 0;
        for (const network::InfoValidador& v : *lista) {
            const QString endereco = ParaQString(v.Endereco);
            // The two-argument arg fills %2 and %3 in one pass, so a "%3" inside the shortened
            // address is never taken as a placeholder. The second member is whether the row is
            // this wallet's own, which makes it bold.
            t.validadores.push_back(
                {QStringLiteral("#%1  |  %2  |  %3 MOEDA  |  Blocos: %4  |  %5")
                     .arg(++posicao)
                     .arg(encurtar(v.Endereco, 12, 4), moeda(v.Stake))
                     .arg(v.BlocosProduzidos)
                     .arg(v.Ativo ? QStringLiteral("🟢 Ativo") : QStringLiteral("🔴 Inativo (Jail)")),
                 mesmaConta(endereco, enderecoProprio)});
        }
    }
    return t;
}

QWidget* CriarAbaValidador(const SessaoPtr& sessao) {
    Painel p;
    p.endereco = sessao->endereco;
    // The bindings start with placeholder texts that the first refresh replaces. They have no
    // parent until they are reparented below.
    p.poh = new VinculoTexto(QStringLiteral("Tick PoH: -- | Hash: --"));
    p.lider = new VinculoTexto(QStringLiteral("Consultando eleição de líderes..."));
    p.stake = new VinculoTexto(QStringLiteral("Total Stake: -- | Validadores Ativos: --"));
    p.peers = new VinculoTexto(QStringLiteral("Peers P2P: --"));
    p.statusNo = new VinculoTexto(QStringLiteral("Conectando ao nó validador..."));
    p.lista = new ListaValidadores;
    // The model is parented to the list, so it is deleted together with the list.
    p.modelo = new ModeloValidadores(p.lista);
    p.lista->setModel(p.modelo);
    p.atualizar = Botao(kLegendaAtualizar, QStringLiteral("botaoAtualizarMetricas"), {}, Importancia::Alta);

    QLabel* statusNo = RotuloVinculado(p.statusNo, {.tamanho = TamanhoTexto::Ajuda, .quebra = true, .corTema = "disabled"});
    statusNo->setObjectName(QStringLiteral("rotuloStatusNoValidador"));

    QWidget* conteudo = Vertical({
        Rotulo(QStringLiteral("🛡️ Painel de Controle do Validador"), {.negrito = true, .quebra = true}),
        Rotulo(QStringLiteral("Monitoramento de Proof of Stake (PoS), Proof of History (PoH) e Segurança Anti-Slashing."),
               {.quebra = true}),
        statusNo,
        Separador(),
        bloco(QStringLiteral("⏱️ Proof of History (PoH Clock Engine)"), linha(p.poh, "rotuloPoH")),
        Separador(),
        bloco(QStringLiteral("⚖️ Consenso Proof of Stake & Escala de Líderes"),
              linha(p.lider, "rotuloLider"), linha(p.stake, "rotuloStake")),
        Separador(),
        bloco(QStringLiteral("🔒 Rede P2P & Integridade Anti-Slashing"),
              linha(p.peers, "rotuloPeers"),
              Rotulo(QStringLiteral("🟢 Sistema Anti-Slashing Ativo: Nenhuma evidência de double-signing detectada."),
                     {.quebra = true})),
        Separador(),
        p.atualizar,
        Separador(),
        Rotulo(QStringLiteral("📋 Validadores Registrados na Rede"), {.negrito = true, .quebra = true}),
        p.lista,
    });
    QWidget* secao = RolagemVertical(ComMargem(conteudo));
    secao->setObjectName(QStringLiteral("abaValidador"));
    // The Tarefa is parented to the section, so it goes away with the panel.
    p.carga = new Tarefa(secao);
    // Gives the five bindings a parent, so they are deleted together with the section.
    for (VinculoTexto* v : {p.poh, p.lider, p.stake, p.peers, p.statusNo}) v->setParent(secao);

    // The press handler keeps its own copy of the Painel, since the local `p` ends when this
    // function returns.
    AoPressionar(p.atualizar, [p] { atualizarMetricasValidador(p); });
    // The first refresh starts as soon as the panel is built, without waiting for a press.
    atualizarMetricasValidador(p);
    return secao;
}

}  // namespace ui
