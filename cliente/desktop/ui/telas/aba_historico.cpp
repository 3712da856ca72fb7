// The history section: the account's transfers as the node lists them, shown while they
// arrive.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "comum/texto.h"
#include "network/api_cliente.h"
#include "wallet/parecidos.h"
#include "wallet/storage.h"
#include "ui/components.h"
#include "ui/exportar_csv.h"
#include "ui/historico.h"
#include "ui/historico_dados.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/telas/historico_detalhes.h"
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

// What a load hands over while it runs: the next rows, the store they belong with, and the
// counterparties first seen in them (up to the bound the send section keeps).
struct Remessa {
    historico::BlocoPtr bloco;
    std::shared_ptr<const historico::Frio> frio;
    std::vector<std::string> contrapartes;
};

// Reads the history of `endereco`, handing its rows over in blocks. The signatures and hashes
// go to a file under `diretorio`.
vobrix::Resultado<std::size_t> LerEmBlocos(const std::string& endereco, const std::string& diretorio,
                                           const std::stop_token& parar, const Tarefa::Remessa<Remessa>& enviar) {
    const std::shared_ptr<historico::Frio> frio = historico::Frio::Criar(diretorio);
    historico::Montador montador(endereco, frio);
    wallet::Contrapartes vistas;
    std::size_t entregues = 0;
    std::size_t limite = kPrimeiraRemessa;
    auto ultima = std::chrono::steady_clock::now();
    const auto despachar = [&] {
        if (historico::BlocoPtr bloco = montador.fechar()) {
            const std::vector<std::string>& todas = vistas.enderecos();
            std::vector<std::string> novas(todas.begin() + static_cast<std::ptrdiff_t>(entregues), todas.end());
            entregues = todas.size();
            enviar(Remessa{std::move(bloco), frio, std::move(novas)});
        }
        ultima = std::chrono::steady_clock::now();
        limite = std::min(2 * limite, kMaiorRemessa);
    };
    auto lidas = network::ObterHistoricoEmFluxo(
        endereco,
        [&](const bloco::TransacaoHistorico& tx) {
            montador.adicionar(tx);
            vistas.adicionar(tx.De == endereco ? tx.Para : tx.De);  // the counterparty, as the rows take it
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

// A name as a search compares it: without case or accents ("joao" finds "João").
QString paraBusca(const QString& texto) {
    QString s = texto.normalized(QString::NormalizationForm_D);
    s.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return s.toCaseFolded();
}

// What the search field asks for: the fragment in lower case (addresses are hexadecimal, and
// a node's odd texts are compared in lower case too).
std::string fragmentoDe(const QString& texto) { return vobrix::texto::MinusculasAscii(texto.trimmed().toStdString()); }

class SecaoHistorico final : public QObject {
public:
    struct Partes {
        VistaHistorico* vista;
        QLabel* vazio;
        QLabel* contagem;
        QComboBox* direcao;
        QLineEdit* busca;
        QPushButton* exportar;
        QWidget* cartao;
    };

    SecaoHistorico(QWidget* raiz, std::string endereco, std::shared_ptr<wallet::Contrapartes> contrapartes,
                   Partes partes)
        : QObject(raiz),
          endereco_(std::move(endereco)),
          contrapartes_(std::move(contrapartes)),
          p_(partes),
          carga_(new Tarefa(p_.vista)),
          filtragem_(new Tarefa(p_.vista)) {
        ModeloHistorico* modelo = p_.vista->modelo();
        modelo->definirProprio(endereco_);
        // The book as it is when the section is built, like the send section's.
        modelo->definirAgenda(historico::Agenda(wallet::ListarContatos()));
        connect(modelo, &ModeloHistorico::contagemMudou, this, [this] { contar(); });
        connect(p_.direcao, &QComboBox::currentIndexChanged, this, [this] { ComBarreira([this] { filtrar(); }); });
        connect(p_.busca, &QLineEdit::textChanged, this, [this] { ComBarreira([this] { filtrar(); }); });
        // A double click or Enter on a row.
        connect(p_.vista, &QAbstractItemView::activated, this,
                [this](const QModelIndex& indice) { ComBarreira([&] { abrirDetalhes(indice.row()); }); });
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
                // A filter still being worked out belongs to the rows being replaced.
                if (remessa.bloco->inicio == 0) {
                    filtragem_->cancelar();
                    contrapartes_->limpar();
                }
                for (const std::string& c : remessa.contrapartes) contrapartes_->adicionar(c);
                p_.vista->modelo()->acrescentar(remessa.bloco, std::move(remessa.frio));
                mostrarLista(true);
            },
            [this](const vobrix::Resultado<std::size_t>& lidas) {
                // A failed query and an empty history read the same.
                if (!lidas || *lidas == 0) {
                    p_.vista->modelo()->limpar();
                    mostrarLista(false);
                    return;
                }
                p_.vista->modelo()->anunciar();
                // The load ran under the filter in force when it began; one asked for since
                // is worked out over all of it now.
                if (!(pedido() == p_.vista->modelo()->filtro())) filtrar();
            },
            Ocupado::Cursor(p_.cartao));
    }

    // Asks where to write the rows on show, with the platform's save dialog (never blocking).
    void exportar() {
        QWidget* janela = p_.vista->window();
        if (p_.vista->modelo()->visiveis() == 0) {
            MostrarInformacao(janela, QStringLiteral("Exportar CSV"), QStringLiteral("Nenhuma transação para exportar."));
            return;
        }
        auto* dialogo = new QFileDialog(janela, QStringLiteral("Exportar Histórico"),
                                        QDir::home().filePath(QStringLiteral("historico-vobrix.csv")),
                                        QStringLiteral("CSV (*.csv)"));
        dialogo->setObjectName(QString::fromLatin1(kDialogoExportarCsv));
        dialogo->setAcceptMode(QFileDialog::AcceptSave);
        dialogo->setDefaultSuffix(QStringLiteral("csv"));
        dialogo->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialogo, &QFileDialog::fileSelected, this,
                [this](const QString& caminho) { ComBarreira([&] { gravar(caminho); }); });
        dialogo->open();
    }

private:
    // Writes what the list shows now, in its order, off the UI thread. The window hears how it
    // went, even if the section is gone by then.
    void gravar(const QString& caminho) {
        const ModeloHistorico* modelo = p_.vista->modelo();
        std::optional<std::vector<std::uint32_t>> indices;
        if (modelo->filtrando()) indices.emplace(modelo->aceitas().begin(), modelo->aceitas().end());
        QWidget* janela = p_.vista->window();
        Tarefa::Avulsa(
            janela,
            [caminho = caminho.toStdString(), h = modelo->historico(), agenda = modelo->agenda(),
             indices = std::move(indices), quantas = modelo->visiveis()](std::stop_token parar) {
                return csv::Exportar(caminho, h, agenda,
                                     indices ? std::optional<std::span<const std::uint32_t>>(*indices) : std::nullopt,
                                     quantas, parar);
            },
            [janela, caminho](const vobrix::Resultado<std::size_t>& escritas) {
                if (!escritas) {
                    MostrarErro(janela, QStringLiteral("Não foi possível exportar o histórico: %1")
                                            .arg(QString::fromStdString(escritas.error().mensagem())));
                    return;
                }
                MostrarInformacao(janela, QStringLiteral("Histórico Exportado"),
                                  QStringLiteral("%1 transações exportadas para %2").arg(*escritas).arg(caminho));
            },
            Ocupado::Botao(p_.exportar, QStringLiteral("⏳  Exportando...")));
    }

    void abrirDetalhes(int linha) {
        const ModeloHistorico* modelo = p_.vista->modelo();
        if (linha < 0 || static_cast<std::size_t>(linha) >= modelo->visiveis()) return;
        const std::size_t i = modelo->entrada(linha);
        const historico::Historico& h = modelo->historico();
        DetalhesTransacao d;
        d.entrada = h.completa(i);
        d.recebida = h.linha(i).recebida();
        const std::string* contato = modelo->agenda().nome(h, i);
        const std::string nomeContato = contato != nullptr ? *contato : std::string();
        const std::string propria = "esta carteira";
        if (h.linha(i).deProprio()) {
            d.nomeDe = propria;
            d.nomePara = d.entrada.Para == endereco_ ? propria : nomeContato;
        } else {
            d.nomeDe = nomeContato;
            if (d.recebida) d.nomePara = propria;
        }
        AbrirDetalhesTransacao(p_.vista, d);
    }

    // The filter the direction and the search field ask for.
    [[nodiscard]] historico::Filtro pedido() const {
        historico::Filtro f;
        f.direcao = static_cast<historico::Direcao>(std::max(0, p_.direcao->currentIndex()));
        f.fragmento = fragmentoDe(p_.busca->text());
        if (!f.fragmento.empty()) {
            const QString procurado = paraBusca(p_.busca->text().trimmed());
            for (const historico::Agenda::Entrada& c : p_.vista->modelo()->agenda().entradas()) {
                if (paraBusca(QString::fromStdString(c.nome)).contains(procurado)) f.contatos.push_back(c.endereco);
            }
        }
        return f;
    }

    // Follows the typing: each change starts a new run over a copy of the rows so far, which
    // cancels the one before; the list changes only when a run is done.
    void filtrar() {
        historico::Filtro filtro = pedido();
        ModeloHistorico* modelo = p_.vista->modelo();
        if (filtro.todas()) {
            filtragem_->cancelar();
            modelo->mostrarTodas();
            return;
        }
        historico::Historico copia = modelo->historico();
        filtragem_->iniciar(
            [copia = std::move(copia), filtro](std::stop_token parar) {
                return historico::Filtrar(copia, filtro, 0, copia.tamanho(), parar).value_or(std::vector<std::uint32_t>{});
            },
            [modelo, filtro, cobertas = copia.tamanho(), identidade = copia.identidade()](std::vector<std::uint32_t> aceitas) {
                modelo->aplicarFiltro(filtro, std::move(aceitas), cobertas, identidade);
            },
            Ocupado::Cursor(p_.vista));
    }

    void mostrarLista(bool lista) {
        p_.vista->setVisible(lista);
        p_.vazio->setVisible(!lista);
    }

    void contar() {
        const ModeloHistorico* m = p_.vista->modelo();
        p_.contagem->setVisible(m->total() > 0);
        p_.contagem->setText(QStringLiteral("%1 de %2 transações").arg(m->visiveis()).arg(m->total()));
    }

    std::string endereco_;
    std::shared_ptr<wallet::Contrapartes> contrapartes_;  // the session's, filled as each load arrives
    Partes p_;
    Tarefa* carga_;
    Tarefa* filtragem_;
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

    QComboBox* direcao = Selecao(QStringLiteral("selecaoDirecaoHistorico"),
                                 {QStringLiteral("Todas"), QStringLiteral("Recebidas"), QStringLiteral("Enviadas")});
    direcao->setCurrentIndex(0);
    direcao->setAccessibleName(QStringLiteral("Direção das transações"));
    direcao->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QLineEdit* busca = Entrada(QStringLiteral("entradaBuscaHistorico"), QStringLiteral("Buscar por endereço ou nome do contato"));
    busca->setClearButtonEnabled(true);
    busca->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QWidget* filtros = Horizontal({direcao, busca});

    QWidget* lista = Vertical({contagem, vista, vazio});
    // The list takes the height the card leaves and scrolls by itself.
    lista->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    QPushButton* atualizar =
        Botao(QStringLiteral("🔄  Atualizar Histórico"), QStringLiteral("botaoAtualizarHistorico"), {});
    QPushButton* exportar = Botao(QStringLiteral("📤  Exportar CSV"), QStringLiteral("botaoExportarCsv"), {});

    QWidget* cartao = CriarCardCustomizado(
        Vertical({
            Rotulo(QStringLiteral("📜  Histórico de Transações"), {.negrito = true}),
            GradeAdaptativa(2, {atualizar, exportar}),
            Separador(),
            filtros,
            lista,
        }),
        CorCardSecao());
    cartao->setObjectName(QStringLiteral("cardHistorico"));

    QWidget* secao = ComMargem(cartao);
    secao->setObjectName(QStringLiteral("abaHistorico"));

    auto* controle = new SecaoHistorico(secao, sessao->endereco.toStdString(), sessao->contrapartes,
                                        {.vista = vista,
                                         .vazio = vazio,
                                         .contagem = contagem,
                                         .direcao = direcao,
                                         .busca = busca,
                                         .exportar = exportar,
                                         .cartao = cartao});
    AoPressionar(atualizar, [controle] { controle->carregar(); });
    AoPressionar(exportar, [controle] { controle->exportar(); });
    controle->carregar();
    return secao;
}

}  // namespace ui
