// Coins in while the window is elsewhere: the real signed-in frame polls a scripted node, and
// a notification service of the test's own, on a private dbus-daemon that is this process's
// session bus, sees what the desktop would be told.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "barramento_privado.h"
#include "no_falso.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "network/api_cliente.h"
#include "ui/notificacoes.h"
#include "ui/privacidade.h"
#include "ui/secoes.h"
#include "ui/telas/dashboard.h"
#include "ui/components.h"
#include "wallet/chaves.h"

namespace {

using namespace std::chrono_literals;

struct Notificacao {
    QString programa;
    QString icone;
    QString resumo;
    QString entradaDesktop;
    int expira = 0;
};

// org.freedesktop.Notifications as far as the program uses it: Notify is noted and answered
// with an id; GetServerInformation answers too.
class ServicoNotificacoes final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& conexao) override {
        if (m.interface() != QLatin1String(ui::kServicoNotificacoes)) return false;
        const QVariantList a = m.arguments();
        if (m.member() == QLatin1String("Notify") && a.size() == 8) {
            std::lock_guard trava(m_);
            recebidas_.push_back({a[0].toString(), a[2].toString(), a[3].toString(),
                                  qdbus_cast<QVariantMap>(a[6]).value(QStringLiteral("desktop-entry")).toString(),
                                  a[7].toInt()});
            conexao.send(m.createReply(QVariant::fromValue(static_cast<uint>(recebidas_.size()))));
            return true;
        }
        if (m.member() == QLatin1String("GetServerInformation")) {
            conexao.send(m.createReply(QVariantList{QStringLiteral("teste"), QStringLiteral("vobrix"),
                                                    QStringLiteral("1"), QStringLiteral("1.2")}));
            return true;
        }
        return false;
    }
    [[nodiscard]] std::vector<Notificacao> recebidas() const {
        std::lock_guard trava(m_);
        return recebidas_;
    }

private:
    mutable std::mutex m_;
    std::vector<Notificacao> recebidas_;
};

class NotificacaoRecebimento : public telas_apoio::TesteDeTela {
protected:
    // One bus for the whole binary: it is the session bus Qt connects to on first use.
    static void SetUpTestSuite() {
        barramento_ = new teste::BarramentoPrivado(QStringLiteral("sessao"));
        if (!barramento_->endereco().isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", barramento_->endereco().toUtf8());
    }
    // The daemon is not this process's child: left running, it would outlive the test.
    static void TearDownTestSuite() {
        delete barramento_;
        barramento_ = nullptr;
    }

    void SetUp() override {
        TesteDeTela::SetUp();
        ASSERT_FALSE(barramento_->endereco().isEmpty()) << "dbus-daemon did not start";
        servico_ = barramento_->conectar(QStringLiteral("servico"));
        ASSERT_TRUE(servico_.registerVirtualObject(QString::fromLatin1(ui::kCaminhoNotificacoes), &notificacoes_));
        ASSERT_TRUE(servico_.registerService(QString::fromLatin1(ui::kServicoNotificacoes)));

        no_.ResponderCom("GET", "/conta/*", [this](const teste::RequisicaoRecebida&) {
            teste::RespostaFalsa r;
            r.corpo = R"({"saldo":)" + std::to_string(saldo_.load()) + "}";
            return r;
        });
        no_.Responder("GET", "/info", 200, R"({"poh_tick":1,"poh_hash":"a","bloco_altura":1})");
        network::SetNodeURL(no_.URL());
        ui::DefinirIntervaloStatus(20ms);
    }

    void TearDown() override {
        ui::Privacidade::instancia().definirSaldosOcultos(false);
        TesteDeTela::TearDown();
        servico_.unregisterService(QString::fromLatin1(ui::kServicoNotificacoes));
        QDBusConnection::disconnectFromBus(servico_.name());
    }

    // The node reports `tovrel` from now on; returns once the frame has shown it, and
    // everything the program sent the notification service by then has arrived there.
    bool saldo(std::uint64_t tovrel) {
        saldo_ = tovrel;
        const QString texto = QStringLiteral("%1 tovrel").arg(tovrel);
        auto* v = janela.centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldoBase"));
        if (v == nullptr || !apoio::EsperarAte([&] { return v->valor().startsWith(texto); })) return false;
        return sincronizar();
    }

    // A call from the program's own session connection to the service: its messages keep their
    // order, so once this is answered the service has seen every Notify sent before it.
    static bool sincronizar() {
        QDBusMessage pergunta = QDBusMessage::createMethodCall(
            QString::fromLatin1(ui::kServicoNotificacoes), QString::fromLatin1(ui::kCaminhoNotificacoes),
            QString::fromLatin1(ui::kServicoNotificacoes), QStringLiteral("GetServerInformation"));
        QDBusPendingCall resposta = QDBusConnection::sessionBus().asyncCall(pergunta);
        return apoio::EsperarAte([&] { return resposta.isFinished(); }) && !resposta.isError();
    }

    QStringList resumos() const {
        QStringList r;
        for (const auto& n : notificacoes_.recebidas()) r << n.resumo;
        return r;
    }

    static teste::BarramentoPrivado* barramento_;
    QDBusConnection servico_{QStringLiteral("nenhum")};
    ServicoNotificacoes notificacoes_;
    teste::NoFalso no_;
    std::atomic<std::uint64_t> saldo_{100'000'000};
};

teste::BarramentoPrivado* NotificacaoRecebimento::barramento_ = nullptr;

TEST_F(NotificacaoRecebimento, SaldoMaiorComAJanelaEmOutroLugar) {
    QWidget outra;  // what the user is looking at instead
    outra.show();
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    ui::ExibirDashboard(&janela, *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "1"),
                        QStringLiteral("carteira_0279be.dat"));
    janela.show();
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));

    struct Passo {
        const char* nome;
        std::uint64_t saldo;
        bool janelaAtiva;
        bool ocultos;
        QStringList novas;  // notifications this step adds
    };
    const std::vector<Passo> passos = {
        {"a primeira leitura não é novidade", 100'000'000, false, false, {}},
        {"entrou 1,5 VBX", 250'000'000, false, false, {"Recebido +1.5000 VBX"}},
        {"o mesmo saldo", 250'000'000, false, false, {}},
        {"saiu dinheiro", 200'000'000, false, false, {}},
        {"entrou 1 tovrel", 200'000'001, false, false, {"Recebido +0.00000001 VBX"}},
        {"entrou com a janela à vista", 300'000'001, true, false, {}},
        {"entrou com os valores ocultos", 400'000'001, false, true, {"Recebido +•••• VBX"}},
    };
    QStringList esperadas;
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        QWidget* ativa = p.janelaAtiva ? static_cast<QWidget*>(&janela) : &outra;
        ativa->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ativa));
        ui::Privacidade::instancia().definirSaldosOcultos(p.ocultos);
        ASSERT_TRUE(saldo(p.saldo));
        esperadas += p.novas;
        EXPECT_EQ(resumos(), esperadas);
    }
    const auto recebidas = notificacoes_.recebidas();
    ASSERT_FALSE(recebidas.empty());
    EXPECT_EQ(recebidas[0].programa, "Vobrix Wallet");
    EXPECT_EQ(recebidas[0].icone, "io.vobrix.wallet");
    EXPECT_EQ(recebidas[0].entradaDesktop, "io.vobrix.wallet");
    EXPECT_EQ(recebidas[0].expira, -1);
}

// A new session starts from its own first reading: what came in while the wallet was locked is
// not news to a window that has just been opened.
TEST_F(NotificacaoRecebimento, CadaSessaoComecaDoZero) {
    QWidget outra;
    outra.show();
    const auto chave = *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "1");
    ui::ExibirDashboard(&janela, chave, QStringLiteral("carteira_0279be.dat"));
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    ASSERT_TRUE(saldo(100'000'000));
    janela.setCentralWidget(new QWidget);
    ASSERT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
    saldo_ = 900'000'000;
    ui::ExibirDashboard(&janela, chave, QStringLiteral("carteira_0279be.dat"));
    ASSERT_TRUE(saldo(900'000'000));
    EXPECT_EQ(resumos(), QStringList{});
}

// Without the service on the bus nothing happens: no dialog, and the frame goes on polling.
TEST_F(NotificacaoRecebimento, SemServicoNadaAcontece) {
    ASSERT_TRUE(servico_.unregisterService(QString::fromLatin1(ui::kServicoNotificacoes)));
    QWidget outra;
    outra.show();
    ui::ExibirDashboard(&janela, *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "1"),
                        QStringLiteral("carteira_0279be.dat"));
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    auto* v = janela.centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldoBase"));
    ASSERT_NE(v, nullptr);
    saldo_ = 100'000'000;
    ASSERT_TRUE(apoio::EsperarAte([&] { return v->valor().startsWith(u"100000000 tovrel"); }));
    saldo_ = 700'000'000;
    ASSERT_TRUE(apoio::EsperarAte([&] { return v->valor().startsWith(u"700000000 tovrel"); }));
    saldo_ = 800'000'000;
    ASSERT_TRUE(apoio::EsperarAte([&] { return v->valor().startsWith(u"800000000 tovrel"); }));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
    EXPECT_EQ(resumos(), QStringList{});
}

}  // namespace
