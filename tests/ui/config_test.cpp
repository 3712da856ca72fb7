// The settings section inside the real frame: scheme, node choice and test, address book, lock.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "network/api_cliente.h"
#include "no_falso.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/preferencias.h"
#include "ui/secoes.h"
#include "ui/telas/aba_config.h"
#include "ui/bloqueio.h"
#include "ui/telas/alterar_senha.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;

// Drives the settings section of the dashboard through its widgets, found by object name, and
// checks the node selector and connection test, the contact book, the scheme buttons, the
// idle-lock choice, locking and the password change. Most tests call abrir first, which shows the
// dashboard for key 1 and switches to settings, and every lookup helper then searches the central
// widget. What the tests check lives outside the widgets: the node URL in network, the preferences
// read through LerPreferencia, and the contact and wallet storage. kSemPreferencia is the fallback
// given to LerPreferencia, so getting it back means the preference was never written.
const QString kSemPreferencia = QStringLiteral("<sem preferência>");

// Builds a key from 63 zeros followed by k's decimal digits, so k=2 gives a 64-character text
// ending in '2' and each small k gives a distinct, repeatable key. The EXPECT only records a
// failure; it does not stop the caller.
wallet::ChavePrivada chave(int k) {
    auto c = wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + std::to_string(k));
    EXPECT_TRUE(c.has_value());
    return *c;
}

// The hex address of key k, used where the tests need a valid public key or the session's own
// address.
std::string endereco(int k) { return wallet::ObterEnderecoHexString(chave(k)); }

// Fixture with lookups confined to the main window's central widget; janela comes from the base
// fixture.
class ConfigTeste : public telas_apoio::TesteDeTela {
protected:
    // Uses the file name that MostraOArquivoDaCarteiraAberta later expects on its label. ASSERT_NE
    // inside a void helper only returns from the helper, so the calling test carries on even when
    // the section is missing.
    void abrir() {
        ui::ExibirDashboard(&janela, chave(1), QStringLiteral("carteira_02abcd.dat"));
        botao(QStringLiteral("botaoSecao_config"))->click();
        ASSERT_NE(secao(), nullptr);
    }

    // Null when there is no central widget, so nothing is searched in that case; otherwise the
    // section when it is present under it.
    [[nodiscard]] QWidget* secao() const {
        return janela.centralWidget() != nullptr ? apoio::Achar(janela.centralWidget(), QStringLiteral("abaConfiguracoes"))
                                                 : nullptr;
    }
    // Finds a widget of type T by object name anywhere under the central widget; the names are
    // Latin-1 literals.
    template <typename T = QWidget>
    [[nodiscard]] T* achar(const char* nome) const {
        return apoio::Achar<T>(janela.centralWidget(), QString::fromLatin1(nome));
    }
    [[nodiscard]] QPushButton* botao(const QString& nome) const {
        return apoio::Achar<QPushButton>(janela.centralWidget(), nome);
    }
    // Both read the live widget text, so they see what the section shows after the last processed
    // event.
    [[nodiscard]] QString latencia() const { return achar<QLabel>("rotuloLatencia")->text(); }
    [[nodiscard]] QString entradaNo() const { return achar<QLineEdit>("entradaNo")->text(); }

    // Presses the test button and checks the in-flight state: the button is disabled and the
    // waiting text is shown. It then waits until the button is enabled again, which marks the
    // result as displayed.
    void testar() {
        QPushButton* b = achar<QPushButton>("botaoTestarConexao");
        b->click();
        EXPECT_FALSE(b->isEnabled());  // one test at a time
        EXPECT_EQ(latencia(), "Testando conexão com o nó...");
        ASSERT_TRUE(apoio::EsperarAte([&] { return b->isEnabled(); }));
    }

    // The dialog that "Salvar no Catálogo" ends with: (name, text), answered.
    std::pair<const char*, QString> salvarContato(const QString& nome, const QString& end) {
        achar<QLineEdit>("entradaNomeContato")->setText(nome);
        achar<QLineEdit>("entradaEnderecoContato")->setText(end);
        achar<QPushButton>("botaoSalvarContato")->click();
        // Waits for either an error box or an information box; if neither appears, the EXPECT
        // fails and the code below still goes on to close the information box.
        EXPECT_TRUE(apoio::EsperarAte([] {
            return apoio::DialogoAberto(ui::kDialogoErro) != nullptr || apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr;
        }));
        // The error box is checked first, so it wins when both are open. The box is closed, and
        // its text is returned together with its kind.
        if (apoio::DialogoAberto(ui::kDialogoErro) != nullptr) return {ui::kDialogoErro, telas_apoio::FecharDialogo(ui::kDialogoErro)};
        return {ui::kDialogoInformacao, telas_apoio::FecharDialogo(ui::kDialogoInformacao)};
    }
};

TEST_F(ConfigTeste, SeletorEscolheAOpcaoDoNoEmUsoSemTrocarONo) {
    const struct {
        std::string atual;
        QString opcao;
        QString entrada;
    } casos[] = {
        {"http://localhost:9999", "💻 Nó Local Dev (http://127.0.0.1:8080)", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:7000", "💻 Nó Local Dev (http://127.0.0.1:8080)", "http://127.0.0.1:8080"},
        {"https://node.vobrix.network:8443/outro", "🌐 Mainnet Oficial (https://node.vobrix.network)",
         "https://node.vobrix.network"},
        {"https://10.0.0.5:8080", "⚙️ Personalizado", "https://10.0.0.5:8080"},
    };
    // abrir runs again for each case and replaces the section, so the section reads the URL that
    // was just set.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.atual);
        network::SetNodeURL(c.atual);
        abrir();
        EXPECT_EQ(achar<QComboBox>("selecaoNo")->currentText(), c.opcao);
        EXPECT_EQ(entradaNo(), c.entrada);
        // Opening the section only reads the URL; it never writes it back.
        EXPECT_EQ(network::GetNodeURL(), c.atual);
    }

    // Choosing an option rewrites the entry, except the custom one.
    auto* selecao = achar<QComboBox>("selecaoNo");
    achar<QLineEdit>("entradaNo")->setText(QStringLiteral("meu-no.exemplo:9000"));
    // Index 1 is the local preset, and picking it overwrites what was typed.
    selecao->setCurrentIndex(1);
    EXPECT_EQ(entradaNo(), "http://127.0.0.1:8080");
    achar<QLineEdit>("entradaNo")->setText(QStringLiteral("meu-no.exemplo:9000"));
    // Index 2 is the custom option, which leaves the typed text as it is.
    selecao->setCurrentIndex(2);
    EXPECT_EQ(entradaNo(), "meu-no.exemplo:9000");
    // Index 0 is the public preset.
    selecao->setCurrentIndex(0);
    EXPECT_EQ(entradaNo(), "https://node.vobrix.network");
}

TEST_F(ConfigTeste, TesteBemSucedidoTrocaONoEGuardaAPreferencia) {
    // The scripted node answers GET /info with 200 and an empty body, and that alone is taken as
    // success.
    teste::NoFalso no;
    no.Responder("GET", "/info", 200, "");
    abrir();
    const std::string antes = network::GetNodeURL();

    // What was typed is normalised into the entry before it is tested.
    achar<QLineEdit>("entradaNo")->setText(QStringLiteral("  127.0.0.1:%1/rpc/ ").arg(no.Porta()));
    // The typed text has surrounding blanks, no scheme, a path and a trailing slash. The
    // expectation below shows that the normalised entry ends up equal to the fake node's own URL.
    testar();
    EXPECT_EQ(entradaNo(), QString::fromStdString(no.URL()));
    // Only the fixed prefix and the " ms" suffix are checked, because the measured latency varies.
    EXPECT_TRUE(latencia().startsWith(u"🟢 Conectado com sucesso! Latência: ")) << latencia().toStdString();
    EXPECT_TRUE(latencia().endsWith(u" ms"));
    EXPECT_EQ(network::GetNodeURL(), no.URL());
    // Confirms that the node really changed and was not already the fake node's URL.
    EXPECT_NE(network::GetNodeURL(), antes);
    // Reading with the sentinel default means an unwritten preference would show up as
    // kSemPreferencia instead of matching by accident.
    EXPECT_EQ(ui::LerPreferencia(QString::fromLatin1(ui::kPreferenciaRpcUrl), kSemPreferencia),
              QString::fromStdString(no.URL()));
}

TEST_F(ConfigTeste, TesteQueFalhaNaoTrocaNadaEDizPorque) {
    teste::NoFalso no;
    no.Responder("GET", "/info", 404, "");
    abrir();
    const std::string antes = network::GetNodeURL();
    achar<QLineEdit>("entradaNo")->setText(QString::fromStdString(no.URL()));
    testar();
    // A 404 from /info becomes the error "status HTTP: 404", placed after the failure prefix that
    // TextoTesteConexao also uses.
    EXPECT_EQ(latencia(), "❌ Falha na conexão: status HTTP: 404");
    EXPECT_EQ(network::GetNodeURL(), antes);
    EXPECT_EQ(ui::LerPreferencia(QString::fromLatin1(ui::kPreferenciaRpcUrl), kSemPreferencia), kSemPreferencia);

    // An empty entry tests the public node (unreachable here) and shows which one it was.
    achar<QLineEdit>("entradaNo")->setText(QString());
    // With an empty entry, the public preset URL is written into the entry and then tested. The
    // host is not reachable here, so only the failure prefix is checked.
    testar();
    EXPECT_EQ(entradaNo(), "https://node.vobrix.network");
    EXPECT_TRUE(latencia().startsWith(u"❌ Falha na conexão: ")) << latencia().toStdString();
    EXPECT_EQ(network::GetNodeURL(), antes);
}

// The latency is truncated to whole milliseconds, not rounded: 999,999 ns gives 0 ms, 1,999,999 ns
// gives 1 ms, and 1,234,000,000 ns gives 1234 ms. A failure value shows its message after the
// failure prefix.
TEST(TextoTesteConexao, MostraMilissegundosInteirosOuOErro) {
    EXPECT_EQ(ui::TextoTesteConexao(std::chrono::nanoseconds(999'999)), "🟢 Conectado com sucesso! Latência: 0 ms");
    EXPECT_EQ(ui::TextoTesteConexao(std::chrono::nanoseconds(1'999'999)), "🟢 Conectado com sucesso! Latência: 1 ms");
    EXPECT_EQ(ui::TextoTesteConexao(std::chrono::nanoseconds(1'234'000'000)),
              "🟢 Conectado com sucesso! Latência: 1234 ms");
    EXPECT_EQ(ui::TextoTesteConexao(vobrix::falha("status HTTP: 503")), "❌ Falha na conexão: status HTTP: 503");
}

// A test left behind is cancelled with its section: the node in use and the preference stay
// as they were, even though the node it asked answers well afterwards.
TEST_F(ConfigTeste, TesteDeixadoParaTrasNaoMudaONo) {
    // This gate holds the fake node's /info handler on the node's thread. The reply can therefore
    // only arrive after the section has been left.
    std::mutex m;
    std::condition_variable cv;
    bool liberar = false;
    teste::NoFalso no;
    // The handler blocks until liberar is set, then returns a default response.
    no.ResponderCom("GET", "/info", [&](const teste::RequisicaoRecebida&) {
        std::unique_lock trava(m);
        cv.wait(trava, [&] { return liberar; });
        return teste::RespostaFalsa{};
    });
    const std::string antes = network::GetNodeURL();
    abrir();
    achar<QLineEdit>("entradaNo")->setText(QString::fromStdString(no.URL()));
    achar<QPushButton>("botaoTestarConexao")->click();
    // Waits until the request has reached the node, so the section is left while the test is truly
    // in flight.
    ASSERT_TRUE(apoio::EsperarAte([&] { return !no.Recebidas().empty(); }));

    // Switching to the dashboard section replaces the settings section that started the test.
    botao(QStringLiteral("botaoSecao_dashboard"))->click();
    {
        // The flag is set under the mutex before notify_all, so the handler's wait predicate
        // cannot miss it.
        std::lock_guard trava(m);
        liberar = true;
    }
    cv.notify_all();
    // Lets background work finish before the checks, so a late reply would already have had its
    // effect.
    telas_apoio::EsperarSegundoPlano();
    apoio::EsperarAte([] { return false; }, 100ms);  // let any stray hand-over run
    EXPECT_EQ(network::GetNodeURL(), antes);
    EXPECT_EQ(ui::LerPreferencia(QString::fromLatin1(ui::kPreferenciaRpcUrl), kSemPreferencia), kSemPreferencia);
    // The home section is showing, which confirms the switch away from settings took effect.
    EXPECT_NE(apoio::Achar(janela.centralWidget(), QStringLiteral("abaInicio")), nullptr);
}

TEST_F(ConfigTeste, CatalogoRecusaOQueNaoEChavePublica) {
    abrir();
    const QString valido = QString::fromStdString(endereco(2));
    // Every rejected input gets this same text, whatever the reason for refusing it.
    const QString recusa = QStringLiteral("Digite um nome e uma chave pública de 66 caracteres hex");
    const struct {
        QString nome;
        QString endereco;
    } casos[] = {
        {QStringLiteral("   "), valido},
        {QStringLiteral("Ana"), valido.left(65)},
        {QStringLiteral("Ana"), QString(66, u'z')},                          // not hexadecimal
        {QStringLiteral("Ana"), QStringLiteral("02") + QString(64, u'0')},  // x = 0 is on no point
        {QStringLiteral("Ana"), QStringLiteral("04") + valido.mid(2)},      // not a compressed key
    };
    // The first case pairs a blank name with a valid key, so the name is trimmed before it is
    // checked for emptiness. The key field keeps the typed text after each refusal.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco.toStdString());
        const auto [dialogo, texto] = salvarContato(c.nome, c.endereco);
        EXPECT_STREQ(dialogo, ui::kDialogoErro);
        EXPECT_EQ(texto, recusa);
        EXPECT_EQ(achar<QLineEdit>("entradaEnderecoContato")->text(), c.endereco);  // kept for correcting
    }
    // No refused case left anything in storage.
    EXPECT_TRUE(wallet::ListarContatos().empty());
}

TEST_F(ConfigTeste, CatalogoGuardaEmMinusculasEAtualizaUmNomeQueJaExiste) {
    abrir();
    const std::string a = endereco(2);
    const std::string b = endereco(3);
    // The name has blanks around it and the key is upper-cased and padded. Both are accepted, and
    // the message names the trimmed 'Ana'.
    auto [dialogo, texto] = salvarContato(QStringLiteral("  Ana "), QStringLiteral(" %1 ").arg(QString::fromStdString(a).toUpper()));
    EXPECT_STREQ(dialogo, ui::kDialogoInformacao);
    EXPECT_EQ(texto, "Contato 'Ana' adicionado!");
    // Both fields are cleared after a save, unlike after a refusal.
    EXPECT_EQ(achar<QLineEdit>("entradaNomeContato")->text(), "");
    EXPECT_EQ(achar<QLineEdit>("entradaEnderecoContato")->text(), "");

    // Bia reuses key a, so the same key under a second name is accepted.
    std::tie(dialogo, texto) = salvarContato(QStringLiteral("Bia"), QString::fromStdString(a));
    EXPECT_EQ(texto, "Contato 'Bia' adicionado!");
    // Saving Ana again with key b replaces Ana's key instead of adding a second Ana.
    std::tie(dialogo, texto) = salvarContato(QStringLiteral("Ana"), QString::fromStdString(b));
    EXPECT_EQ(texto, "Contato 'Ana' adicionado!");
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<wallet::Contato>{{"Ana", b}, {"Bia", a}}));
}

// An address with the ends of a contact's and another middle is shown beside it before it is
// saved; "Não" saves nothing and keeps what was typed.
TEST_F(ConfigTeste, CatalogoPerguntaAntesDeSalvarUmEnderecoParecidoComOutroContato) {
    const std::string loja = endereco(2);
    // A different address whose ends match loja's, the case the warning is meant to catch.
    const std::string falso = telas_apoio::EnderecoParecido(loja);
    // The contact is written straight to storage before the section opens, so the section's
    // look-alike check can find it.
    ASSERT_TRUE(wallet::SalvarContato("Loja", loja).has_value());
    abrir();

    achar<QLineEdit>("entradaNomeContato")->setText(QStringLiteral("Loja nova"));
    achar<QLineEdit>("entradaEnderecoContato")->setText(QString::fromStdString(falso));
    achar<QPushButton>("botaoSalvarContato")->click();
    // Looked up right after the click with no wait, so the warning must already be open by then.
    QMessageBox* aviso = apoio::DialogoAberto(ui::kDialogoAviso);
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("Conhecido, do contato “Loja”:\n"))) << aviso->text().toStdString();
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("\nEndereço a salvar:\n")));
    EXPECT_TRUE(aviso->text().endsWith(QStringLiteral("Deseja salvar o contato mesmo assim?")));
    // No is the default button, so pressing Enter declines the save.
    EXPECT_EQ(aviso->defaultButton(), aviso->button(QMessageBox::No));
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::No));
    // Waits out background work, so a save that went ahead anyway would already show its
    // information box.
    telas_apoio::EsperarSegundoPlano();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<wallet::Contato>{{"Loja", loja}}));
    EXPECT_EQ(achar<QLineEdit>("entradaEnderecoContato")->text(), QString::fromStdString(falso));

    // The same typed text is offered again and answered Yes. The information box is awaited
    // because the save finishes after the answer.
    achar<QPushButton>("botaoSalvarContato")->click();
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::Yes));
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao), "Contato 'Loja nova' adicionado!");
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<wallet::Contato>{{"Loja", loja}, {"Loja nova", falso}}));

    // An address already in the book is saved without asking, under another name too.
    const auto [dialogo, texto] = salvarContato(QStringLiteral("Loja de novo"), QString::fromStdString(loja));
    // No warning came first, since the information box is the one that answered.
    EXPECT_STREQ(dialogo, ui::kDialogoInformacao);
}

TEST_F(ConfigTeste, BotoesDeTemaDestacamOEsquemaEmUso) {
    abrir();
    // Reads the importancia property; "alta" marks the highlighted button and "padrao" the other
    // one.
    auto importancia = [&](const char* nome) { return achar<QPushButton>(nome)->property("importancia").toString(); };
    // The card background's fill colour, or an invalid QColor if the rectangle is missing.
    auto fundo = [&] {
        auto* r = apoio::Achar<ui::Retangulo>(secao(), QStringLiteral("fundoCard"));
        return r != nullptr ? r->preenchimento() : QColor();
    };
    EXPECT_EQ(importancia("botaoModoNoturno"), "alta");
    EXPECT_EQ(importancia("botaoModoClaro"), "padrao");
    EXPECT_EQ(fundo(), QColor(0x0C, 0x10, 0x22));

    // The QPointer becomes null when the old section is deleted, which is how the rebuild is
    // detected.
    QPointer<QWidget> antes = secao();
    achar<QPushButton>("botaoModoClaro")->click();
    ASSERT_TRUE(apoio::EsperarAte([&] { return antes.isNull(); }));
    EXPECT_EQ(ui::temaAtual(), "light");
    EXPECT_EQ(ui::LerPreferencia(QString::fromLatin1(ui::kPreferenciaTema), kSemPreferencia), "light");
    // The rebuilt screen is still the settings section, not the dashboard home.
    ASSERT_NE(secao(), nullptr);  // still on the settings section
    EXPECT_EQ(importancia("botaoModoNoturno"), "padrao");
    EXPECT_EQ(importancia("botaoModoClaro"), "alta");
    EXPECT_EQ(fundo(), QColor(0xFF, 0xFF, 0xFF));

    // Any other scheme name highlights the light button.
    ui::DefinirTema(apoio::Aplicacao(), QStringLiteral("sepia"));
    // The section is reopened so its buttons reflect the scheme that was set outside it.
    botao(QStringLiteral("botaoSecao_config"))->click();
    EXPECT_EQ(importancia("botaoModoClaro"), "alta");
    EXPECT_EQ(importancia("botaoModoNoturno"), "padrao");
}

TEST_F(ConfigTeste, MostraOArquivoDaCarteiraAberta) {
    abrir();
    // Shows the file name that abrir passed to ExibirDashboard.
    EXPECT_EQ(achar<QLabel>("rotuloArquivoAtivo")->text(), "Arquivo de Carteira Ativo: carteira_02abcd.dat");
}

TEST_F(ConfigTeste, BloquearVoltaAoLoginEParaOPoll) {
    abrir();
    // The dashboard starts one status poll.
    ASSERT_EQ(ui::PollsAtivos(), 1);
    botao(QStringLiteral("botaoBloquear"))->click();
    // The login screen replaces the section synchronously. The poll count reaches zero later,
    // hence the wait.
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaLogin");
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
}

TEST_F(ConfigTeste, BloquearNaoGuardaASessaoEmLugarNenhum) {
    // Builds the session by hand, so the section is its only owner once it is moved in.
    auto sessao = std::make_shared<ui::Sessao>(chave(1));
    sessao->janela = &janela;
    sessao->endereco = QString::fromStdString(endereco(1));
    sessao->nomeArquivo = QStringLiteral("carteira_02abcd.dat");
    // No-op callbacks let the section be built without a dashboard around it.
    sessao->irPara = [](const QString&) {};
    sessao->renderizar = [] {};
    std::weak_ptr<ui::Sessao> fraca = sessao;
    ui::TrocarTela(&janela, ui::CriarAbaConfiguracoes(std::move(sessao)));
    ASSERT_FALSE(fraca.expired());  // the section's handlers hold it while it shows

    botao(QStringLiteral("botaoBloquear"))->click();
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaLogin");
    // The weak pointer expiring after the lock shows that nothing else kept the session alive.
    EXPECT_TRUE(apoio::EsperarAte([&] { return fraca.expired(); }));
}

// The idle lock's choice: offered as the user knows it, stored as the preference, and read
// back at the next start.
TEST_F(ConfigTeste, EscolhaDoBloqueioAutomaticoFicaNaPreferencia) {
    abrir();
    auto* selecao = achar<QComboBox>("selecaoBloqueio");
    ASSERT_NE(selecao, nullptr);
    // Ten minutes is selected when no preference exists.
    EXPECT_EQ(selecao->currentText(), QStringLiteral("10 minutos"));  // the default
    const struct {
        int indice;
        QString texto;
        int minutos;
    } casos[] = {{0, QStringLiteral("Nunca"), 0}, {1, QStringLiteral("1 minuto"), 1}, {4, QStringLiteral("30 minutos"), 30}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(selecao->itemText(c.indice), c.texto);
        selecao->setCurrentIndex(c.indice);
        // In Qt, setCurrentIndex does not emit activated, because only user interaction does, so
        // the signal the section listens to is emitted by hand.
        emit selecao->activated(c.indice);
        // The stored value is the minute count as text; "Nunca" stores 0.
        EXPECT_EQ(ui::LerPreferencia(QString::fromLatin1(ui::kPreferenciaBloqueioMinutos), kSemPreferencia),
                  QString::number(c.minutos));
        // Sets a different value first, so the reload below can only get c.minutos from the
        // preference.
        ui::DefinirMinutosBloqueio(ui::kBloqueioMinutosPadrao + 1);  // something else in between
        ui::GravarPreferencia(QString::fromLatin1(ui::kPreferenciaBloqueioMinutos), QString::number(c.minutos));
        ui::CarregarMinutosBloqueio();
        EXPECT_EQ(ui::MinutosBloqueio(), c.minutos);
    }
    // Text that is not a number makes the load fall back to the default.
    ui::GravarPreferencia(QString::fromLatin1(ui::kPreferenciaBloqueioMinutos), QStringLiteral("não é número"));
    ui::CarregarMinutosBloqueio();
    EXPECT_EQ(ui::MinutosBloqueio(), ui::kBloqueioMinutosPadrao);
}

// The password change from the settings: the checks of creation, then the file opens with
// the new password and no longer with the old; a wrong current password leaves it untouched.
TEST_F(ConfigTeste, AlterarSenhaPelasConfiguracoes) {
    const std::string arquivo = wallet::ObterDiretorioCarteiras() + "/carteira_senha.dat";
    // The same text that chave(1) builds, so the dashboard's key matches the file's secret.
    const std::string segredo = std::string(63, '0') + "1";
    ASSERT_TRUE(wallet::SalvarCarteira(arquivo, segredo, "antiga1"));
    ui::ExibirDashboard(&janela, chave(1), QString::fromStdString(arquivo));
    botao(QStringLiteral("botaoSecao_config"))->click();

    // pedir opens the change dialog, fills the three fields, confirms, and waits for an error or
    // information box.
    const auto pedir = [&](const QString& atual, const QString& nova, const QString& confirmacao) {
        botao(QStringLiteral("botaoAlterarSenha"))->click();
        QWidget* dialogo = nullptr;
        EXPECT_TRUE(apoio::EsperarAte([&] {
            dialogo = apoio::Achar(&janela, QString::fromLatin1(ui::kDialogoAlterarSenha));
            return dialogo != nullptr && dialogo->isVisible();
        }));
        // If the dialog never showed, the EXPECT has already failed and the fields are left
        // untouched.
        if (dialogo == nullptr) return;
        apoio::Achar<QLineEdit>(dialogo, QStringLiteral("entradaSenhaAtual"))->setText(atual);
        apoio::Achar<QLineEdit>(dialogo, QStringLiteral("entradaSenhaNova"))->setText(nova);
        apoio::Achar<QLineEdit>(dialogo, QStringLiteral("entradaSenhaNovaConfirmacao"))->setText(confirmacao);
        apoio::Achar<QPushButton>(dialogo, QStringLiteral("botaoConfirmarAlterarSenha"))->click();
        EXPECT_TRUE(apoio::EsperarAte([] {
            return apoio::DialogoAberto(ui::kDialogoErro) != nullptr || apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr;
        }));
    };
    // The file's bytes before any attempt, so every refusal can be checked to leave it byte for
    // byte unchanged.
    const QByteArray antes = telas_apoio::LerArquivo(QString::fromStdString(arquivo));
    const struct {
        const char* nome;
        QString atual, nova, confirmacao, erro;
    } recusas[] = {
        {"nova curta", QStringLiteral("antiga1"), QStringLiteral("12345"), QStringLiteral("12345"),
         QStringLiteral("A senha deve conter pelo menos 6 caracteres")},
        {"confirmacao diferente", QStringLiteral("antiga1"), QStringLiteral("nova123"), QStringLiteral("nova124"),
         QStringLiteral("As senhas digitadas não coincidem")},
        {"atual errada", QStringLiteral("errada1"), QStringLiteral("nova123"), QStringLiteral("nova123"),
         QStringLiteral("Não foi possível alterar a senha: senha incorreta")},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.nome);
        pedir(r.atual, r.nova, r.confirmacao);
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), r.erro);
        EXPECT_EQ(telas_apoio::LerArquivo(QString::fromStdString(arquivo)), antes);
        // Closes every box and the change dialog, then runs the deferred deletes, so the next
        // pedir finds a fresh dialog and not the hidden old one.
        apoio::FecharTodosDialogos();
        auto* aberto = apoio::Achar<QDialog>(&janela, QString::fromLatin1(ui::kDialogoAlterarSenha));
        if (aberto != nullptr) aberto->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    pedir(QStringLiteral("antiga1"), QStringLiteral("nova123"), QStringLiteral("nova123"));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("A senha da carteira foi alterada. Use a nova senha para desbloqueá-la."));
    // The file opens with the new password and still holds the same secret, and the old password
    // no longer opens it.
    auto comNova = wallet::CarregarCarteira(arquivo, "nova123");
    ASSERT_TRUE(comNova.has_value());
    EXPECT_EQ(comNova->ver(), segredo);
    EXPECT_FALSE(wallet::CarregarCarteira(arquivo, "antiga1").has_value());
    // The change dialog closes after success, so it is either gone or hidden.
    EXPECT_TRUE(apoio::EsperarAte([&] {
        auto* d = apoio::Achar(&janela, QString::fromLatin1(ui::kDialogoAlterarSenha));
        return d == nullptr || !d->isVisible();
    }));
}

}  // namespace
