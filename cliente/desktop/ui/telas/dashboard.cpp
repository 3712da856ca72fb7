// The signed-in frame: layout, render, navigation and the status poll.

#include "ui/telas/dashboard.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "comum/texto.h"
#include "network/api_cliente.h"
#include "ui/bloqueio.h"
#include "ui/components.h"
#include "ui/notificacoes.h"
#include "ui/telas/mobile_nav.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/telas.h"
#include "ui/theme.h"

namespace ui {
namespace {

std::atomic<int> pollsAtivos{0};

QString statusOnline(std::uint64_t altura) { return QStringLiteral("🟢 Online | Bloco #%1").arg(altura); }
const QString kStatusConectando = QStringLiteral("Conectando ao nó...");
const QString kStatusInacessivel = QStringLiteral("🔴 Nó Inacessível");
std::atomic<std::chrono::milliseconds::rep> intervaloStatusMs{3000};

// Holds exactly one widget at a time; a new one replaces the old whole. The old one is
// deleted later, so the handler of one of its buttons may be what asked for the change.
class Area final : public QWidget {
public:
    explicit Area(const QString& nome) {
        setObjectName(nome);
        auto* caixa = new QVBoxLayout(this);
        caixa->setContentsMargins(0, 0, 0, 0);
        caixa->setSpacing(0);
    }

    void trocar(QWidget* novo) {
        if (atual_ != nullptr) {
            // Out of the tree at once, so nothing finds the old section any more, and nothing
            // it asked the node for is delivered to it any more.
            CancelarTarefas(atual_);
            atual_->hide();
            atual_->setParent(nullptr);
            atual_->deleteLater();
        }
        atual_ = novo;
        layout()->addWidget(novo);
    }

    [[nodiscard]] QWidget* atual() const { return atual_; }

private:
    QPointer<QWidget> atual_;
};

// The frame itself: the signed-in state lives here, and dies with the frame.
class QuadroDashboard final : public QWidget {
public:
    QuadroDashboard(QMainWindow* janela, const wallet::ChavePrivada& chave, const QString& nomeArquivo)
        : movel_(EhDispositivoMovel()) {
        setObjectName(QStringLiteral("telaDashboard"));
        auto sessao = std::make_shared<Sessao>(chave);
        sessao->janela = janela;
        sessao->endereco = QString::fromStdString(wallet::ObterEnderecoHexString(chave));
        sessao->nomeArquivo = nomeArquivo;
        sessao->bindSaldo = vinculo("bindSaldo", QStringLiteral("0.00 VBX"));
        sessao->bindSaldoBase = vinculo("bindSaldoBase", QStringLiteral("0 tovrel"));
        sessao->bindStatusRede = vinculo("bindStatusRede", kStatusConectando);
        sessao->bindInfoBloco = vinculo("bindInfoBloco", QStringLiteral("Sincronizando..."));
        // Sections may keep the session a moment longer than the frame (a section is deleted
        // later than it leaves the tree), so these ask whether the frame is still there.
        QPointer<QuadroDashboard> quadro(this);
        sessao->irPara = [quadro](const QString& id) {
            if (quadro) quadro->selecionar(id);
        };
        sessao->renderizar = [quadro] {
            if (quadro) quadro->renderizar();
        };
        sessao_ = std::move(sessao);
        montar();
        // The wallet locks by itself after the chosen idle spell, and with the desktop.
        auto* vigia = CriarVigiaBloqueio(this);
        connect(vigia, &VigiaBloqueio::bloquear, this, [janela] { ComBarreira([janela] { BloquearCarteira(janela); }); });
    }

    [[nodiscard]] const SessaoPtr& sessao() const { return sessao_; }

    ~QuadroDashboard() override {
        // Wake the poll and let a pool thread wait for its last request, so locking the
        // wallet never waits on the network.
        if (poll_.joinable()) {
            poll_.request_stop();
            EmSegundoPlano([poll = std::move(poll_)]() mutable { poll.join(); });
        }
    }

    void iniciar() {
        renderizar();
        monitorarStatus();
    }

private:
    VinculoTexto* vinculo(const char* nome, const QString& inicial) {
        auto* v = new VinculoTexto(inicial, this);
        v->setObjectName(QString::fromLatin1(nome));
        return v;
    }

    void montar() {
        areaConteudo_ = new Area(QStringLiteral("areaConteudo"));
        QWidget* raiz = nullptr;
        if (movel_) {
            areaHeader_ = new Area(QStringLiteral("areaHeader"));
            areaBottomNav_ = new Area(QStringLiteral("areaBottomNav"));
            raiz = Borda(areaHeader_, areaBottomNav_, nullptr, nullptr, areaConteudo_);
        } else {
            areaSidebar_ = new Area(QStringLiteral("areaSidebar"));
            raiz = Borda(nullptr, nullptr, ComMargem(Horizontal({areaSidebar_})), nullptr, areaConteudo_);
        }
        auto* caixa = new QVBoxLayout(this);
        caixa->setContentsMargins(0, 0, 0, 0);
        caixa->addWidget(raiz);
    }

    void selecionar(const QString& id) {
        secaoAtual_ = id;
        renderizar();
    }

    void renderizar() {
        AfirmarThreadInterface();
        // Every control of the frame is about to be replaced, the one with the keyboard focus
        // too (or it already went with the screen before the frame): remember which it was,
        // so that a keyboard user is never left with nothing focused.
        const QWidget* focoAntes = window()->focusWidget();
        const QString nomeFoco = focoAntes != nullptr && isAncestorOf(focoAntes) ? focoAntes->objectName() : QString();
        VinculoTexto* status = sessao_->bindStatusRede;
        auto selecionar = [this](const QString& id) { this->selecionar(id); };
        auto alternarTema = [this] {
            AlternarTema(qobject_cast<QApplication*>(QCoreApplication::instance()));
            renderizar();
        };
        if (movel_) {
            areaHeader_->trocar(CriarHeaderMobile(status, alternarTema));
            areaBottomNav_->trocar(CriarBottomNavBar(secaoAtual_, selecionar));
        } else {
            areaSidebar_->trocar(CriarSidebar(itensSidebar(), secaoAtual_, selecionar, alternarTema, status));
        }
        for (const Secao& secao : Secoes()) {
            if (secao.ID == secaoAtual_) {
                areaConteudo_->trocar(secao.construir(sessao_));
                break;
            }
        }
        // New children of a shown widget are shown by queued calls; this one comes after them.
        QMetaObject::invokeMethod(this, [this, nomeFoco] { devolverFoco(nomeFoco); }, Qt::QueuedConnection);
    }

    // The focus goes back to the same control in the new widgets (the sidebar button just
    // pressed, the scheme button), else to the navigation entry of the section on show.
    void devolverFoco(const QString& nome) {
        const auto focavel = [](const QWidget* w) {
            return w != nullptr && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0;
        };
        QWidget* alvo = nome.isEmpty() ? nullptr : findChild<QWidget*>(nome);
        if (!focavel(alvo)) {
            alvo = findChild<QWidget*>((movel_ ? QStringLiteral("botaoNav_") : QStringLiteral("botaoSecao_")) + secaoAtual_);
        }
        if (focavel(alvo)) alvo->setFocus(Qt::OtherFocusReason);
    }

    void monitorarStatus() {
        QPointer<QObject> guarda(this);
        poll_ = std::jthread([endereco = sessao_->endereco.toStdString(), guarda, this](std::stop_token parar) {
            ++pollsAtivos;
            std::mutex m;
            std::condition_variable_any acordar;
            while (!parar.stop_requested()) {
                // The token reaches the requests: replacing the frame cancels them at once.
                TextosStatus textos = ConsultarStatus(endereco, parar);
                if (parar.stop_requested()) break;
                // `this` is only touched on the UI thread, and only while the guard says the
                // frame still exists.
                NaInterface(guarda, [this, textos = std::move(textos)] { aplicar(textos); });
                std::unique_lock trava(m);
                acordar.wait_for(trava, parar, std::chrono::milliseconds(intervaloStatusMs.load()),
                                 [] { return false; });
            }
            --pollsAtivos;
        });
    }

    void aplicar(const TextosStatus& t) {
        if (t.saldo) sessao_->bindSaldo->definir(*t.saldo);
        if (t.saldoBase) sessao_->bindSaldoBase->definir(*t.saldoBase);
        if (t.saldoTovrel) avisoRecebimento_->saldoLido(*t.saldoTovrel);  // coins in while the window is elsewhere
        sessao_->bindStatusRede->definir(t.statusRede);
        if (t.infoBloco) sessao_->bindInfoBloco->definir(*t.infoBloco);
    }

    const bool movel_;
    SessaoPtr sessao_;
    QString secaoAtual_ = QStringLiteral("dashboard");
    Area* areaConteudo_ = nullptr;
    Area* areaSidebar_ = nullptr;
    Area* areaHeader_ = nullptr;
    Area* areaBottomNav_ = nullptr;
    // Made with the frame, so that each session starts from its own first reading.
    AvisoRecebimento* avisoRecebimento_ = new AvisoRecebimento(this);
    std::jthread poll_;
};

}  // namespace

const std::vector<Secao>& Secoes() {
    static const std::vector<Secao> secoes = {
        {QStringLiteral("dashboard"), QStringLiteral("📊"), QStringLiteral("Visão Geral"), QStringLiteral("Início"),
         &CriarAbaInicio},
        {QStringLiteral("enviar"), QStringLiteral("↗️"), QStringLiteral("Enviar VBX"), QStringLiteral("Enviar"),
         &CriarAbaEnviar},
        {QStringLiteral("receber"), QStringLiteral("↙️"), QStringLiteral("Receber"), QStringLiteral("Receber"),
         &CriarAbaReceber},
        {QStringLiteral("historico"), QStringLiteral("📜"), QStringLiteral("Histórico"), {}, &CriarAbaHistorico},
        {QStringLiteral("validador"), QStringLiteral("🛡️"), QStringLiteral("Validador PoS"), {}, &CriarAbaValidador},
        {QStringLiteral("airgap"), QStringLiteral("📴"), QStringLiteral("Air-Gapped"), {}, &CriarAbaAirGapped},
        {QStringLiteral("config"), QStringLiteral("⚙️"), QStringLiteral("Configurações"), QStringLiteral("Ajustes"),
         &CriarAbaConfiguracoes},
    };
    return secoes;
}

const std::vector<ItemSidebar>& itensSidebar() {
    static const std::vector<ItemSidebar> itens = [] {
        std::vector<ItemSidebar> v;
        for (const Secao& s : Secoes()) v.push_back({s.ID, s.Icone, s.Label});
        return v;
    }();
    return itens;
}

void BloquearCarteira(QMainWindow* janela) {
    auto* quadro = dynamic_cast<QuadroDashboard*>(janela->centralWidget());
    const QString arquivo = quadro != nullptr ? quadro->sessao()->nomeArquivo : QString();
    // Nothing asked of the open wallet may be answered after it is locked. What the window
    // itself still waits for (a transfer's submission) goes on, and its outcome shows over
    // the login screen.
    FecharDialogos(janela);
    ExibirTelaLogin(janela, arquivo);
}

std::weak_ptr<const Sessao> SessaoAberta(const QMainWindow& janela) {
    const auto* quadro = dynamic_cast<const QuadroDashboard*>(janela.centralWidget());
    return quadro != nullptr ? std::weak_ptr<const Sessao>(quadro->sessao()) : std::weak_ptr<const Sessao>();
}

void ExibirDashboard(QMainWindow* janela, const wallet::ChavePrivada& chave, const QString& nomeArquivo) {
    auto* quadro = new QuadroDashboard(janela, chave, nomeArquivo);
    TrocarTela(janela, quadro);
    quadro->iniciar();
}

QWidget* CriarSidebar(const std::vector<ItemSidebar>& itens, const QString& currentId,
                      std::function<void(const QString&)> onSelect, std::function<void()> onToggleTheme,
                      VinculoTexto* statusText) {
    const bool clara = temaAtual() == u"light";

    std::vector<Item> botoes;
    for (const ItemSidebar& item : itens) {
        botoes.emplace_back(Botao(QStringLiteral("%1  %2").arg(item.Icone, item.Label),
                                  QStringLiteral("botaoSecao_") + item.ID, [onSelect, id = item.ID] { onSelect(id); },
                                  item.ID == currentId ? Importancia::Alta : Importancia::Padrao));
    }

    QLabel* status = RotuloVinculado(statusText, {.monoespacado = true});
    status->setObjectName(QStringLiteral("rotuloStatusRede"));
    // The line follows the poll; were it as wide as its text, the sidebar would widen and the
    // section beside it jump sideways with every change. It is as wide as the longest status
    // the poll writes, for chain heights up to 12 digits (thousands of years of blocks).
    const QFontMetrics medidas = status->fontMetrics();
    int largura = 0;
    for (const QString& texto : {statusOnline(999'999'999'999), kStatusConectando, kStatusInacessivel}) {
        largura = std::max(largura, medidas.horizontalAdvance(texto));
    }
    status->setFixedWidth(largura);
    auto* indicador = new Circulo(QColor(0x10, 0xB9, 0x81), 8);
    indicador->setFixedSize(8, 8);

    QWidget* coluna = Vertical({
        Horizontal({CriarLogoVobrix(36),
                    Vertical({Rotulo(QStringLiteral("Vobrix"), {.negrito = true}),
                              Rotulo(QStringLiteral("Wallet v1.0"), {.italico = true})}),
                    Espacador}),
        Separador(),
        Vertical(botoes),
        Espacador,
        Separador(),
        Botao(clara ? QStringLiteral("🌙  Modo Noturno") : QStringLiteral("☀️  Modo Claro"),
              QStringLiteral("botaoAlternarTema"), std::move(onToggleTheme)),
        Rotulo(QString()),
        Horizontal({indicador, status, Espacador}),
    });

    auto* borda = new Retangulo(CorTema(u"separator"));
    borda->definirTamanhoMinimo(QSize(1, 0));
    borda->setFixedWidth(1);

    QWidget* sidebar = Sobreposto({
        new Retangulo(clara ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x08, 0x0B, 0x16)),
        Borda(nullptr, nullptr, nullptr, borda, ComMargem(coluna)),
    });
    sidebar->setObjectName(QStringLiteral("sidebar"));
    return sidebar;
}

TextosStatus ConsultarStatus(const std::string& endereco, std::stop_token parar) {
    TextosStatus t;
    if (auto conta = network::ObterConta(endereco, parar)) {
        t.saldo = QString::asprintf("%.4f VBX", conta->SaldoMoeda);
        t.saldoBase = QStringLiteral("%1 tovrel").arg(conta->Saldo);
        t.saldoTovrel = conta->Saldo;
    } else {
        t.saldo = QStringLiteral("Offline");
    }
    if (auto info = network::ObterInfoRede(parar)) {
        t.statusRede = statusOnline(info->BlocoAltura);
        t.infoBloco = QStringLiteral("Bloco: #%1  •  Tick: %2  •  Hash: %3")
                          .arg(info->BlocoAltura)
                          .arg(QString::fromStdString(info->PoHTick), QString::fromStdString(vobrix::texto::Encurtar(info->PoHHash, 16, 16, 0)));
    } else {
        t.statusRede = kStatusInacessivel;
    }
    return t;
}

void DefinirIntervaloStatus(std::chrono::milliseconds intervalo) { intervaloStatusMs = intervalo.count(); }

int PollsAtivos() { return pollsAtivos.load(); }

}  // namespace ui
