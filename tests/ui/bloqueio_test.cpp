// The lock watcher: real input to real widgets (offscreen) and the desktop's signals on real,
// private dbus-daemons standing in for the system and session buses.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "barramento_privado.h"
#include "qt_apoio.h"
#include "ui/bloqueio.h"
#include "ui/tarefas.h"
#include "ui/telas/dashboard.h"
#include "wallet/chaves.h"

namespace {

using namespace std::chrono_literals;
using ui::VigiaBloqueio;

// A connection that never reached a bus: what the watcher sees where there is no D-Bus.
QDBusConnection semBarramento() { return QDBusConnection(QStringLiteral("vobrix-teste-sem-barramento")); }

// How many times `vigia` asked for the lock.
class Contador {
public:
    explicit Contador(VigiaBloqueio& vigia) {
        QObject::connect(&vigia, &VigiaBloqueio::bloquear, &vigia, [this] { ++n_; });
    }
    [[nodiscard]] int n() const { return n_; }

private:
    int n_ = 0;
};

// --- Idle -----------------------------------------------------------------------------------

constexpr auto kIntervalo = 250ms;

// A widget on screen to send input to.
std::unique_ptr<QLineEdit> campoNaTela() {
    auto campo = std::make_unique<QLineEdit>();
    campo->resize(240, 40);
    campo->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(campo.get()));
    return campo;
}

TEST(VigiaOcioso, BloqueiaDepoisDoIntervaloSemEntrada) {
    VigiaBloqueio vigia(semBarramento(), semBarramento());
    EXPECT_TRUE(vigia.caminhoSessao().isEmpty());
    Contador contador(vigia);
    QElapsedTimer desde;
    desde.start();
    vigia.definirIntervalo(kIntervalo);
    ASSERT_TRUE(apoio::EsperarAte([&] { return contador.n() == 1; }));
    EXPECT_GE(desde.elapsed(), kIntervalo.count());

    // Once asked, it waits for the user: the next idle spell starts with the next input.
    auto campo = campoNaTela();
    QElapsedTimer desdeTecla;
    desdeTecla.start();
    QTest::keyClick(campo.get(), Qt::Key_A);
    ASSERT_TRUE(apoio::EsperarAte([&] { return contador.n() == 2; }));
    EXPECT_GE(desdeTecla.elapsed(), kIntervalo.count());
}

// While the user keeps at it the lock never comes; it comes one full interval after the last
// input. Whatever the machine's load, the lock never comes sooner than that after an input.
TEST(VigiaOcioso, EntradaAdiaOBloqueio) {
    const struct {
        const char* nome;
        std::function<void(QWidget*, int)> enviar;
    } entradas[] = {
        {"tecla", [](QWidget* w, int) { QTest::keyClick(w, Qt::Key_A); }},
        {"ponteiro", [](QWidget* w, int i) { QTest::mouseMove(w, QPoint(20 + (i % 2) * 100, 20)); }},
        {"clique", [](QWidget* w, int) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, 20)); }},
    };
    for (const auto& entrada : entradas) {
        SCOPED_TRACE(entrada.nome);
        auto campo = campoNaTela();
        VigiaBloqueio vigia(semBarramento(), semBarramento());
        QElapsedTimer desdeEntrada;
        std::vector<qint64> atrasos;
        QObject::connect(&vigia, &VigiaBloqueio::bloquear, &vigia, [&] { atrasos.push_back(desdeEntrada.elapsed()); });
        vigia.definirIntervalo(kIntervalo);

        QElapsedTimer total;
        total.start();
        for (int i = 0; total.elapsed() < 4 * kIntervalo.count(); ++i) {
            desdeEntrada.start();  // before sending, so this never reads less than the watcher
            entrada.enviar(campo.get(), i);
            QTest::qWait(kIntervalo.count() / 5);
        }
        ASSERT_TRUE(apoio::EsperarAte([&] { return !atrasos.empty(); }));
        for (const qint64 atraso : atrasos) EXPECT_GE(atraso, kIntervalo.count());
    }
}

// Events the program sends itself are not the user: they do not hold the lock off.
TEST(VigiaOcioso, EventosDoProprioProgramaNaoContam) {
    auto campo = campoNaTela();
    VigiaBloqueio vigia(semBarramento(), semBarramento());
    Contador contador(vigia);
    vigia.definirIntervalo(kIntervalo);
    QElapsedTimer total;
    total.start();
    while (contador.n() == 0 && total.elapsed() < 40 * kIntervalo.count()) {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(campo.get(), &tecla);
        QTest::qWait(kIntervalo.count() / 5);
    }
    EXPECT_EQ(contador.n(), 1);
}

// 0 is "Nunca", and so is anything less; minutes beyond what a timer holds never wrap into a
// short wait. Each was first set to a short interval that a reference watcher outlasts.
TEST(VigiaOcioso, ZeroEhNunca) {
    VigiaBloqueio referencia(semBarramento(), semBarramento());
    Contador fimDaEspera(referencia);
    std::vector<std::unique_ptr<VigiaBloqueio>> vigias;
    std::vector<std::unique_ptr<Contador>> contadores;
    // 21975916 minutes are 128 ms once cut to 32 bits.
    for (const int minutos : {0, -3, 21975916}) {
        auto& v = vigias.emplace_back(std::make_unique<VigiaBloqueio>(semBarramento(), semBarramento()));
        contadores.push_back(std::make_unique<Contador>(*v));
        v->definirIntervalo(kIntervalo / 5);
        v->definirMinutos(minutos);
    }
    referencia.definirIntervalo(2 * kIntervalo);
    ASSERT_TRUE(apoio::EsperarAte([&] { return fimDaEspera.n() == 1; }));
    for (const auto& c : contadores) EXPECT_EQ(c->n(), 0);

    VigiaBloqueio vigia(semBarramento(), semBarramento());
    vigia.definirMinutos(2);
    EXPECT_EQ(vigia.intervalo(), 120s);
}

// --- The desktop's signals on private buses ----------------------------------------------------

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kCaminhoGerente = QStringLiteral("/org/freedesktop/login1");
const QString kGerente = QStringLiteral("org.freedesktop.login1.Manager");
const QString kInterfaceSessao = QStringLiteral("org.freedesktop.login1.Session");
const QString kSessaoPorId = QStringLiteral("/org/freedesktop/login1/session/c7");
const QString kSessaoPorPid = QStringLiteral("/org/freedesktop/login1/session/_31000");
const QString kOutraSessao = QStringLiteral("/org/freedesktop/login1/session/c8");

// logind's manager as far as the watcher asks it: session "c7" by its id, and a session of its
// own for this process's id; anything else is not known.
class GerenteSessoes final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& conexao) override {
        if (m.interface() != kGerente) return false;
        std::optional<QString> caminho;
        if (m.member() == QLatin1String("GetSession") && m.arguments().value(0).toString() == QLatin1String("c7")) {
            caminho = kSessaoPorId;
        } else if (m.member() == QLatin1String("GetSessionByPID") &&
                   m.arguments().value(0).toUInt() == QCoreApplication::applicationPid()) {
            caminho = kSessaoPorPid;
        }
        conexao.send(caminho ? m.createReply(QVariant::fromValue(QDBusObjectPath(*caminho)))
                             : m.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                  QStringLiteral("No session")));
        return true;
    }
};

// Both buses, a connection for the watcher on each, and on each a connection that owns the
// desktop's names (logind on the system bus, the screen savers on the session bus) and emits
// their signals.
class VigiaDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(sistema_.endereco().isEmpty()) << sistema_.erros().toStdString();
        ASSERT_FALSE(sessao_.endereco().isEmpty()) << sessao_.erros().toStdString();
        vigiaSistema_ = sistema_.conectar(QStringLiteral("vigia"));
        vigiaSessao_ = sessao_.conectar(QStringLiteral("vigia"));
        logind_ = sistema_.conectar(QStringLiteral("logind"));
        protecao_ = sessao_.conectar(QStringLiteral("protecao"));
        ASSERT_TRUE(logind_.registerVirtualObject(kCaminhoGerente, &gerente_));
        ASSERT_TRUE(logind_.registerService(kLogin1));
        // A marker on the watcher's connections: once it has seen a mark sent after a signal,
        // the watcher has been handed that signal too (one sender's messages keep their order).
        for (QDBusConnection* c : {&vigiaSistema_, &vigiaSessao_}) {
            ASSERT_TRUE(c->connect(QString(), QStringLiteral("/io/vobrix/teste"), QStringLiteral("io.vobrix.Teste"),
                                   QStringLiteral("Marca"), &marcador_, SLOT(setText(QString))));
        }
        idSessao_ = qEnvironmentVariableIsSet("XDG_SESSION_ID") ? std::optional(qgetenv("XDG_SESSION_ID")) : std::nullopt;
    }
    void TearDown() override {
        if (idSessao_) qputenv("XDG_SESSION_ID", *idSessao_);
        else qunsetenv("XDG_SESSION_ID");
    }

    std::unique_ptr<VigiaBloqueio> novoVigia() {
        return std::make_unique<VigiaBloqueio>(vigiaSistema_, vigiaSessao_);
    }

    // Every signal `emissor` sent so far has reached the watcher. The first marks may come
    // before the bus knows the marker, so each is sent again until it arrives.
    void sincronizar(QDBusConnection& emissor) {
        const QString marca = QString::number(++marcas_);
        ASSERT_TRUE(apoio::EsperarAte([&] {
            if (marcador_.text() == marca) return true;
            emissor.send(QDBusMessage::createSignal(QStringLiteral("/io/vobrix/teste"), QStringLiteral("io.vobrix.Teste"),
                                                    QStringLiteral("Marca"))
                         << marca);
            return apoio::EsperarAte([&] { return marcador_.text() == marca; }, 100ms);
        }));
    }

    static void emitir(QDBusConnection& emissor, const QString& caminho, const QString& interface,
                       const QString& nome, const QVariantList& argumentos = {}) {
        QDBusMessage sinal = QDBusMessage::createSignal(caminho, interface, nome);
        sinal.setArguments(argumentos);
        ASSERT_TRUE(emissor.send(sinal));
    }

    teste::BarramentoPrivado sistema_{QStringLiteral("sistema")};
    teste::BarramentoPrivado sessao_{QStringLiteral("sessao")};
    QDBusConnection vigiaSistema_ = semBarramento();
    QDBusConnection vigiaSessao_ = semBarramento();
    QDBusConnection logind_ = semBarramento();
    QDBusConnection protecao_ = semBarramento();
    GerenteSessoes gerente_;
    QLineEdit marcador_;
    int marcas_ = 0;
    std::optional<QByteArray> idSessao_;
};

TEST_F(VigiaDesktop, SuspensaoSessaoEProtecaoDeTelaBloqueiam) {
    qputenv("XDG_SESSION_ID", "c7");
    auto vigia = novoVigia();
    Contador contador(*vigia);
    auto campo = campoNaTela();
    ASSERT_TRUE(apoio::EsperarAte([&] { return vigia->caminhoSessao() == kSessaoPorId; }));
    // The screen savers come after the watcher: it hears them all the same.
    ASSERT_TRUE(protecao_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(protecao_.registerService(QStringLiteral("org.gnome.ScreenSaver")));
    // Someone who does not own a desktop name cannot speak for it.
    QDBusConnection estranho = sessao_.conectar(QStringLiteral("estranho"));
    QDBusConnection estranhoSistema = sistema_.conectar(QStringLiteral("estranho"));

    const QString fd = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver");
    const struct {
        const char* caso;
        QDBusConnection* emissor;
        QString caminho, interface, nome;
        QVariantList argumentos;
        bool bloqueia;
    } casos[] = {
        {"acordando", &logind_, kCaminhoGerente, kGerente, QStringLiteral("PrepareForSleep"), {false}, false},
        {"indo dormir", &logind_, kCaminhoGerente, kGerente, QStringLiteral("PrepareForSleep"), {true}, true},
        {"outra sessao", &logind_, kOutraSessao, kInterfaceSessao, QStringLiteral("Lock"), {}, false},
        {"esta sessao", &logind_, kSessaoPorId, kInterfaceSessao, QStringLiteral("Lock"), {}, true},
        {"sessao desbloqueada", &logind_, kSessaoPorId, kInterfaceSessao, QStringLiteral("Unlock"), {}, false},
        {"suspensao por estranho", &estranhoSistema, kCaminhoGerente, kGerente, QStringLiteral("PrepareForSleep"),
         {true}, false},
        {"protecao apagada", &protecao_, QStringLiteral("/org/freedesktop/ScreenSaver"), fd,
         QStringLiteral("ActiveChanged"), {false}, false},
        {"protecao ligada", &protecao_, QStringLiteral("/org/freedesktop/ScreenSaver"), fd,
         QStringLiteral("ActiveChanged"), {true}, true},
        {"protecao ligada, caminho curto", &protecao_, QStringLiteral("/ScreenSaver"), fd,
         QStringLiteral("ActiveChanged"), {true}, true},
        {"protecao do GNOME apagada", &protecao_, QStringLiteral("/org/gnome/ScreenSaver"), gnome,
         QStringLiteral("ActiveChanged"), {false}, false},
        {"protecao do GNOME ligada", &protecao_, QStringLiteral("/org/gnome/ScreenSaver"), gnome,
         QStringLiteral("ActiveChanged"), {true}, true},
        {"protecao por estranho", &estranho, QStringLiteral("/org/freedesktop/ScreenSaver"), fd,
         QStringLiteral("ActiveChanged"), {true}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int antes = contador.n();
        emitir(*c.emissor, c.caminho, c.interface, c.nome, c.argumentos);
        sincronizar(*c.emissor);
        EXPECT_EQ(contador.n(), antes + (c.bloqueia ? 1 : 0));
        // The user comes back and unlocks: the next signal counts again.
        QTest::keyClick(campo.get(), Qt::Key_A);
    }

    // Locked already: a second report (a desktop announcing one lock in two ways) is not a
    // second lock. After input it is.
    const int antes = contador.n();
    emitir(logind_, kCaminhoGerente, kGerente, QStringLiteral("PrepareForSleep"), {true});
    emitir(logind_, kSessaoPorId, kInterfaceSessao, QStringLiteral("Lock"));
    sincronizar(logind_);
    EXPECT_EQ(contador.n(), antes + 1);
    QTest::keyClick(campo.get(), Qt::Key_A);
    emitir(logind_, kSessaoPorId, kInterfaceSessao, QStringLiteral("Lock"));
    sincronizar(logind_);
    EXPECT_EQ(contador.n(), antes + 2);
}

// The session whose Lock counts is this process's: by XDG_SESSION_ID when logind knows it,
// else by the process id.
TEST_F(VigiaDesktop, SessaoPeloAmbienteOuPeloProcesso) {
    const struct {
        const char* id;
        QString caminho;
    } casos[] = {{"c7", kSessaoPorId}, {nullptr, kSessaoPorPid}, {"", kSessaoPorPid}, {"c9", kSessaoPorPid}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id ? c.id : "(sem XDG_SESSION_ID)");
        if (c.id) qputenv("XDG_SESSION_ID", c.id);
        else qunsetenv("XDG_SESSION_ID");
        auto vigia = novoVigia();
        Contador contador(*vigia);
        ASSERT_TRUE(apoio::EsperarAte([&] { return vigia->caminhoSessao() == c.caminho; }));
        for (const QString& outra : {kSessaoPorId, kSessaoPorPid, kOutraSessao}) {
            if (outra != c.caminho) emitir(logind_, outra, kInterfaceSessao, QStringLiteral("Lock"));
        }
        sincronizar(logind_);
        EXPECT_EQ(contador.n(), 0);
        emitir(logind_, c.caminho, kInterfaceSessao, QStringLiteral("Lock"));
        sincronizar(logind_);
        EXPECT_EQ(contador.n(), 1);
    }
}

// Buses without logind or any screen saver: nothing is found, nothing fails, and the idle lock
// still comes.
TEST_F(VigiaDesktop, SemServicosSoOOcioso) {
    logind_.unregisterService(kLogin1);
    auto vigia = novoVigia();
    Contador contador(*vigia);
    emitir(protecao_, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
           QStringLiteral("ActiveChanged"), {true});
    sincronizar(protecao_);
    EXPECT_EQ(contador.n(), 0);
    vigia->definirIntervalo(kIntervalo);
    ASSERT_TRUE(apoio::EsperarAte([&] { return contador.n() == 1; }));
}

// The open wallet locks when the computer is about to sleep and when the screen saver comes
// on: the login screen shows with the same wallet chosen.
TEST_F(VigiaDesktop, CarteiraAbertaBloqueiaComODesktop) {
    apoio::PerfilTemporario perfil;
    ui::DefinirIntervaloStatus(std::chrono::hours(1));
    ui::DefinirFabricaVigia([this](QObject* pai) { return new VigiaBloqueio(vigiaSistema_, vigiaSessao_, pai); });
    ASSERT_TRUE(protecao_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    auto chave = wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "1");
    ASSERT_TRUE(chave.has_value());
    const struct {
        const char* nome;
        QDBusConnection* emissor;
        QString caminho, interface, sinal;
    } casos[] = {
        {"indo dormir", &logind_, kCaminhoGerente, kGerente, QStringLiteral("PrepareForSleep")},
        {"protecao de tela", &protecao_, QStringLiteral("/org/freedesktop/ScreenSaver"),
         QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QMainWindow janela;
        ui::ExibirDashboard(&janela, *chave, QStringLiteral("carteira_02abcd.dat"));
        std::weak_ptr<const ui::Sessao> sessao = ui::SessaoAberta(janela);
        ASSERT_FALSE(sessao.expired());
        sincronizar(*c.emissor);  // the watcher of the frame is on the buses
        emitir(*c.emissor, c.caminho, c.interface, c.sinal, {true});
        ASSERT_TRUE(apoio::EsperarAte([&] { return janela.centralWidget()->objectName() == QStringLiteral("telaLogin"); }));
        EXPECT_TRUE(apoio::EsperarAte([&] { return sessao.expired(); }));
        janela.setCentralWidget(new QWidget);
        ui::PoolSegundoPlano().waitForDone();
        EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
    }
    ui::DefinirFabricaVigia({});
    ui::DefinirIntervaloStatus(std::chrono::seconds(3));
}

}  // namespace
