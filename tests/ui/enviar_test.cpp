// The send section, driven through its widgets inside the real frame: against the simulated
// node (which checks signatures, nonces and balances) for whole transfers, and against the
// scripted node for every refusal and for replies that come late.

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/api_cliente.h"
#include "no_falso.h"
#include "no_simulado.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/privacidade.h"
#include "ui/secoes.h"
#include "ui/telas/dashboard.h"
#include "wallet/chaves.h"
#include "wallet/parecidos.h"
#include "wallet/storage.h"

namespace {

using telas_apoio::FecharDialogo;

wallet::ChavePrivada chave(const char* hex) {
    auto c = wallet::ObterChavePrivadaDeTexto(hex);
    EXPECT_TRUE(c.has_value());
    return *c;
}

const wallet::ChavePrivada& chavePropria() {
    static const wallet::ChavePrivada c = chave("0000000000000000000000000000000000000000000000000000000000000001");
    return c;
}

std::string enderecoDe(const char* hex) { return wallet::ObterEnderecoHexString(chave(hex)); }

const std::string kProprio = wallet::ObterEnderecoHexString(chavePropria());
const std::string kDestino = enderecoDe("0000000000000000000000000000000000000000000000000000000000000002");
const std::string kOutro = enderecoDe("0000000000000000000000000000000000000000000000000000000000000003");

teste::RespostaFalsa resposta(int status, std::string corpo) {
    teste::RespostaFalsa r;
    r.status = status;
    r.corpo = std::move(corpo);
    return r;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string contaJson(std::uint64_t saldo, double saldoMoeda, std::uint64_t nonce) {
    return nlohmann::json{{"endereco", kProprio}, {"saldo", saldo}, {"saldo_moeda", saldoMoeda}, {"nonce", nonce}}
        .dump();
}

// A node request that waits until the test lets it answer, to see the screen while a query is
// under way and to make the answer arrive when the test wants. Copies share one gate, so the
// node's handler keeps it alive; AbrirAoSair opens it before the node is stopped, whatever
// the test's outcome.
class Comporta {
public:
    void abrir() const {
        std::lock_guard trava(e_->m);
        e_->aberta = true;
        e_->cv.notify_all();
    }
    void esperar() const {
        std::unique_lock trava(e_->m);
        e_->cv.wait(trava, [this] { return e_->aberta; });
    }

private:
    struct Estado {
        std::mutex m;
        std::condition_variable cv;
        bool aberta = false;
    };
    std::shared_ptr<Estado> e_ = std::make_shared<Estado>();
};

struct AbrirAoSair {
    Comporta comporta;
    ~AbrirAoSair() { comporta.abrir(); }
};

class Enviar : public telas_apoio::TesteDeTela {
protected:
    void abrir() {
        ui::ExibirDashboard(&janela, chavePropria(), QStringLiteral("carteira_teste.dat"));
        clicar(QStringLiteral("botaoSecao_enviar"));
        ASSERT_NE(secao(), nullptr);
    }

    // A transfer of 1 VBX confirmed with "Sim" on a node that holds the submission until
    // `comporta` opens; the account's next nonce is `nonce`.
    void confirmarComTransmissaoRetida(teste::NoFalso& no, const Comporta& comporta, std::uint64_t nonce) {
        no.Responder("GET", "/conta/*", 200, contaJson(1'000'000'000ull, 10.0, nonce));
        no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
        no.ResponderCom("POST", "/transacao", [comporta](const teste::RequisicaoRecebida&) {
            comporta.esperar();
            return resposta(200, "{}");
        });
        network::SetNodeURL(no.URL());
        abrir();
        preencher(q(kDestino), QStringLiteral("1"));
        enviarEEsperar(ui::kDialogoConfirmacao);
        ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::Yes));
    }

    [[nodiscard]] QWidget* secao() const {
        return apoio::Achar(janela.centralWidget(), QStringLiteral("abaEnviar"));
    }
    [[nodiscard]] QLineEdit* destino() const {
        return apoio::Achar<QLineEdit>(secao(), QStringLiteral("entradaDestino"));
    }
    [[nodiscard]] QLineEdit* quantia() const {
        return apoio::Achar<QLineEdit>(secao(), QStringLiteral("entradaQuantia"));
    }
    [[nodiscard]] QPushButton* botaoEnviar() const {
        return apoio::Achar<QPushButton>(secao(), QStringLiteral("botaoEnviarTransacao"));
    }
    [[nodiscard]] QPushButton* botaoMaximo() const {
        return apoio::Achar<QPushButton>(secao(), QStringLiteral("botaoMaximo"));
    }
    [[nodiscard]] QComboBox* contatos() const {
        return apoio::Achar<QComboBox>(secao(), QStringLiteral("selecaoContato"));
    }

    void clicar(const QString& nome) {
        auto* b = apoio::Achar<QPushButton>(janela.centralWidget(), nome);
        ASSERT_NE(b, nullptr) << nome.toStdString();
        b->click();
    }

    void preencher(const QString& para, const QString& valor) {
        destino()->setText(para);
        quantia()->setText(valor);
    }

    // Presses send and waits for the dialog it leads to; its text, or "<nenhum>".
    QString enviarEEsperar(const char* dialogo) {
        botaoEnviar()->click();
        apoio::EsperarAte([&] { return apoio::DialogoAberto(dialogo) != nullptr; });
        return apoio::DialogoAberto(dialogo) != nullptr ? apoio::DialogoAberto(dialogo)->text()
                                                        : QStringLiteral("<nenhum>");
    }

    // Confirms the open confirmation and waits for the outcome's dialog (error or success).
    void confirmar() {
        ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::Yes));
        ASSERT_TRUE(apoio::EsperarAte([] {
            return apoio::DialogoAberto(ui::kDialogoErro) != nullptr ||
                   apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr;
        }));
    }
};

// ---- Whole transfers against the simulated node ------------------------------------------

TEST_F(Enviar, TransferenciaAceitaPeloNoMoveSaldosENonce) {
    devnode::Config config;
    config.porta = 0;
    config.intervaloBloco = std::chrono::milliseconds(0);
    config.manterConexoes = false;
    config.saldosIniciais[kProprio] = 10 * 100'000'000ull;
    devnode::NoSimulado no(config);
    ASSERT_TRUE(no.Iniciar().has_value());
    network::SetNodeURL(no.URL());
    abrir();

    // The address pasted with blanks around it, the amount with a decimal comma.
    preencher(QStringLiteral("  ") + q(kDestino) + QStringLiteral("\n"), QStringLiteral("1,5"));
    EXPECT_EQ(enviarEEsperar(ui::kDialogoConfirmacao),
              QStringLiteral("Detalhes da Transação:\n\n• Origem: %1...\n• Destino: %2\n• Quantia: 1.50000000 VBX\n"
                             "• Taxa da Rede: 10000 tovrel\n• Nonce da Conta: #0\n\n"
                             "Deseja assinar digitalmente com ECDSA secp256k1 e transmitir agora?")
                  .arg(q(kProprio).left(12), q(kDestino)));
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao)->windowTitle(), QStringLiteral("Confirmar Envio"));
    confirmar();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao)->windowTitle(), QStringLiteral("Sucesso!"));
    EXPECT_EQ(FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Transação (Nonce #0) transmitida e incluída na mempool da rede!"));
    EXPECT_TRUE(destino()->text().isEmpty());
    EXPECT_TRUE(quantia()->text().isEmpty());

    auto origem = network::ObterConta(kProprio);
    auto recebedor = network::ObterConta(kDestino);
    ASSERT_TRUE(origem && recebedor);
    EXPECT_EQ(origem->Saldo, 10 * 100'000'000ull - 150'000'000ull - 10'000ull);
    EXPECT_EQ(origem->Nonce, 1u);
    EXPECT_EQ(recebedor->Saldo, 150'000'000ull);

    // The next transfer carries the nonce the node now reports, as it is: one more would be refused.
    preencher(q(kDestino), QStringLiteral("2"));
    EXPECT_TRUE(enviarEEsperar(ui::kDialogoConfirmacao).contains(QStringLiteral("• Nonce da Conta: #1\n")));
    confirmar();
    EXPECT_EQ(FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Transação (Nonce #1) transmitida e incluída na mempool da rede!"));
    EXPECT_EQ(network::ObterConta(kDestino)->Saldo, 350'000'000ull);
    EXPECT_EQ(network::ObterConta(kProprio)->Nonce, 2u);

    // Emptied fields: a second press is refused at the first check.
    EXPECT_EQ(enviarEEsperar(ui::kDialogoErro),
              QStringLiteral("Endereço de destino inválido! Deve possuir 66 caracteres hexadecimais."));
}

TEST_F(Enviar, MaximoEnviaOSaldoMenosATaxaExatamente) {
    devnode::Config config;
    config.porta = 0;
    config.intervaloBloco = std::chrono::milliseconds(0);
    config.manterConexoes = false;
    config.saldosIniciais[kProprio] = 100'010'000ull;
    devnode::NoSimulado no(config);
    ASSERT_TRUE(no.Iniciar().has_value());
    network::SetNodeURL(no.URL());
    abrir();

    destino()->setText(q(kDestino));
    botaoMaximo()->click();
    ASSERT_TRUE(apoio::EsperarAte([&] { return !quantia()->text().isEmpty(); }));
    EXPECT_EQ(quantia()->text(), QStringLiteral("1.00000000"));
    EXPECT_TRUE(enviarEEsperar(ui::kDialogoConfirmacao).contains(QStringLiteral("• Quantia: 1.00000000 VBX\n")));
    confirmar();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao)->windowTitle(), QStringLiteral("Sucesso!"));
    EXPECT_EQ(network::ObterConta(kProprio)->Saldo, 0u);
}

// ---- Refusals: each with its exact text, the fields left as typed ------------------------

struct CasoRecusa {
    const char* nome;
    std::string destino;
    std::string quantia;
    std::string conta;  // the node's account reply (status 200); empty: status 404
    std::string mensagem;
};

class Recusas : public Enviar, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(Recusas, MostraOMotivoEMantemOsCampos) {
    const CasoRecusa& caso = GetParam();
    teste::NoFalso no;
    if (caso.conta.empty()) {
        no.Responder("GET", "/conta/*", 404, "");
    } else {
        no.Responder("GET", "/conta/*", 200, caso.conta);
    }
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    network::SetNodeURL(no.URL());
    abrir();

    preencher(q(caso.destino), q(caso.quantia));
    EXPECT_EQ(enviarEEsperar(ui::kDialogoErro), q(caso.mensagem));
    EXPECT_EQ(destino()->text(), q(caso.destino));
    EXPECT_EQ(quantia()->text(), q(caso.quantia));
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
    EXPECT_TRUE(botaoEnviar()->isEnabled());
    for (const auto& r : no.Recebidas()) EXPECT_NE(r.metodo, "POST") << "nothing may be submitted";
}

const std::string kDestinoInvalido = "Endereço de destino inválido! Deve possuir 66 caracteres hexadecimais.";
const std::string kQuantiaInvalida = "Digite uma quantia válida maior que zero.";
const std::string kContaRica = contaJson(1'000'000'000'000ull, 10000.0, 0);

std::string maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Enviar, Recusas,
    ::testing::Values(
        CasoRecusa{"Destino65", kDestino.substr(0, 65), "1", kContaRica, kDestinoInvalido},
        CasoRecusa{"Destino67", kDestino + "0", "1", kContaRica, kDestinoInvalido},
        // x = 5 is not the x of any point: coins sent there could never be spent.
        CasoRecusa{"ForaDaCurva", "02" + std::string(63, '0') + "5", "1", kContaRica, kDestinoInvalido},
        CasoRecusa{"PrefixoNaoComprimido", "04" + kDestino.substr(2), "1", kContaRica, kDestinoInvalido},
        CasoRecusa{"NaoHex", "0g" + kDestino.substr(2), "1", kContaRica, kDestinoInvalido},
        CasoRecusa{"ProprioEndereco", kProprio, "1", kContaRica,
                   "O destinatário não pode ser o seu próprio endereço."},
        CasoRecusa{"ProprioEnderecoEmMaiusculas", maiusculas(kProprio), "1", kContaRica,
                   "O destinatário não pode ser o seu próprio endereço."},
        CasoRecusa{"QuantiaVazia", kDestino, "", kContaRica, kQuantiaInvalida},
        CasoRecusa{"QuantiaComEspacoNoFim", kDestino, "1.5 ", kContaRica, kQuantiaInvalida},
        CasoRecusa{"QuantiaInfinita", kDestino, "inf", kContaRica, kQuantiaInvalida},
        CasoRecusa{"QuantiaNan", kDestino, "nan", kContaRica, kQuantiaInvalida},
        CasoRecusa{"QuantiaZero", kDestino, "0,0", kContaRica, kQuantiaInvalida},
        CasoRecusa{"ContaComErro", kDestino, "1", "",
                   "Falha ao consultar estado da conta no nó: erro do servidor: 404"},
        CasoRecusa{"SaldoInsuficiente", kDestino, "1", contaJson(100'009'999ull, 1.00009999, 3),
                   "Saldo insuficiente! Você possui 1.0001 VBX (Necessário: 1.0001 com taxa)."},
        // Amount plus fee past 2^64 - 1 tovrel, and an amount alone past 2^64: no balance covers them.
        CasoRecusa{"SomaAlemDe64Bits", kDestino, "184467440737.0955",
                   contaJson(18'446'744'073'709'551'615ull, 184467440737.09551615, 0),
                   "Saldo insuficiente! Você possui 184467440737.0955 VBX (Necessário: 184467440737.0956 com taxa)."},
        CasoRecusa{"QuantiaAlemDe64Bits", kDestino, "1e12", contaJson(18'446'744'073'709'551'615ull, 184467440737.09551615, 0),
                   "Saldo insuficiente! Você possui 184467440737.0955 VBX (Necessário: 1000000000000.0001 com taxa)."}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// ---- Amounts: the shared reader end to end, as the node receives them --------------------

struct CasoQuantia {
    const char* nome;
    const char* digitada;
    const char* mostrada;  // in the confirmation
    std::uint64_t tovrel;  // "valor" as submitted
};

class Quantias : public Enviar, public ::testing::WithParamInterface<CasoQuantia> {};

TEST_P(Quantias, ChegamAoNoEmTovrelArredondadosParaLongeDoZero) {
    const CasoQuantia& caso = GetParam();
    teste::NoFalso no;
    no.Responder("GET", "/conta/*", 200, contaJson(1'000'000'000ull, 10.0, 7));
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 2500})");
    no.Responder("POST", "/transacao", 200, "{}");
    network::SetNodeURL(no.URL());
    abrir();

    preencher(q(kDestino), QString::fromUtf8(caso.digitada));
    EXPECT_TRUE(enviarEEsperar(ui::kDialogoConfirmacao)
                    .contains(QStringLiteral("• Quantia: %1 VBX\n• Taxa da Rede: 2500 tovrel\n• Nonce da Conta: #7\n")
                                  .arg(QString::fromLatin1(caso.mostrada))));
    confirmar();
    EXPECT_EQ(FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Transação (Nonce #7) transmitida e incluída na mempool da rede!"));

    std::vector<teste::RequisicaoRecebida> postadas;
    for (const auto& r : no.Recebidas()) {
        if (r.metodo == "POST") postadas.push_back(r);
    }
    ASSERT_EQ(postadas.size(), 1u);
    const auto tx = nlohmann::json::parse(postadas[0].corpo);
    EXPECT_EQ(tx["valor"], caso.tovrel);
    EXPECT_EQ(tx["taxa"], 2500u);
    EXPECT_EQ(tx["nonce"], 7u) << "the node's nonce, unchanged";
    EXPECT_EQ(tx["chain_id"], 1337u);
    EXPECT_EQ(tx["de"], kProprio);
    EXPECT_EQ(tx["para"], kDestino);
    EXPECT_EQ(tx["assinatura"].get<std::string>().size(), 128u);
}

INSTANTIATE_TEST_SUITE_P(Enviar, Quantias,
                         ::testing::Values(CasoQuantia{"VirgulaDecimal", "1,5", "1.50000000", 150'000'000},
                                           CasoQuantia{"MeioParaCima", "0.000000005", "0.00000001", 1},
                                           CasoQuantia{"MeioNaoParaOPar", "0.000000025", "0.00000003", 3},
                                           CasoQuantia{"AbaixoDeUmTovrel", "0.000000004", "0.00000000", 0},
                                           CasoQuantia{"HexadecimalFlutuante", "0x1.8p0", "1.50000000", 150'000'000}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---- The node's refusal of the submission ---------------------------------------------------

TEST_F(Enviar, RecusaDoNoApareceAparadaELimitadaEOsCamposFicam) {
    teste::NoFalso no;
    no.Responder("GET", "/conta/*", 200, contaJson(1'000'000'000ull, 10.0, 0));
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    network::SetNodeURL(no.URL());
    abrir();

    no.Responder("POST", "/transacao", 400, "  nonce inválido \n", "text/plain");
    preencher(q(kDestino), QStringLiteral("1"));
    enviarEEsperar(ui::kDialogoConfirmacao);
    confirmar();
    EXPECT_EQ(FecharDialogo(ui::kDialogoErro), QStringLiteral("Falha ao transmitir transação: rejeitada pelo nó: nonce inválido"));
    EXPECT_EQ(destino()->text(), q(kDestino));
    EXPECT_EQ(quantia()->text(), QStringLiteral("1"));

    // Megabytes of reason: the dialog shows a bounded text.
    no.Responder("POST", "/transacao", 400, std::string(4 * 1024 * 1024, 'x'), "text/plain");
    enviarEEsperar(ui::kDialogoConfirmacao);
    confirmar();
    const QString texto = FecharDialogo(ui::kDialogoErro);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Falha ao transmitir transação: rejeitada pelo nó: xxx"))) << texto.left(80).toStdString();
    EXPECT_LE(texto.size(), 1000);
    EXPECT_EQ(quantia()->text(), QStringLiteral("1"));
}

TEST_F(Enviar, RespostaNegativaNaConfirmacaoNaoEnviaNada) {
    teste::NoFalso no;
    no.Responder("GET", "/conta/*", 200, contaJson(1'000'000'000ull, 10.0, 0));
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    network::SetNodeURL(no.URL());
    abrir();

    preencher(q(kDestino), QStringLiteral("1"));
    enviarEEsperar(ui::kDialogoConfirmacao);
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::No));
    telas_apoio::EsperarSegundoPlano();
    for (const auto& r : no.Recebidas()) EXPECT_NE(r.metodo, "POST");
    EXPECT_EQ(destino()->text(), q(kDestino));
    EXPECT_TRUE(botaoEnviar()->isEnabled());
}

// ---- Maximum ---------------------------------------------------------------------------------

TEST_F(Enviar, MaximoNaoMexeNaQuantiaQuandoNaoHaOQueEnviar) {
    teste::NoFalso no;
    network::SetNodeURL(no.URL());
    abrir();
    quantia()->setText(QStringLiteral("3"));

    // Balance equal to the fee, then the account query failing: the field keeps its text.
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    for (const bool contaOk : {true, false}) {
        if (contaOk) {
            no.Responder("GET", "/conta/*", 200, contaJson(10'000, 0.0001, 0));
        } else {
            no.Responder("GET", "/conta/*", 500, "");
        }
        botaoMaximo()->click();
        telas_apoio::EsperarSegundoPlano();
        ASSERT_TRUE(apoio::EsperarAte([&] { return botaoMaximo()->isEnabled(); }));
        EXPECT_EQ(quantia()->text(), QStringLiteral("3"));
        EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoErro), nullptr);
    }
}

// ---- Hidden balances -------------------------------------------------------------------------

// The refusal for a short balance keeps the balance hidden when the user hid amounts with the
// home section's eye, and a screen reader hears words instead of the dots; what the transfer
// needs stays, since it is what the user typed. Shown again, the balance is back.
TEST_F(Enviar, RecusaPorSaldoMantemOSaldoOcultoComoOUsuarioEscolheu) {
    struct MostrarAoSair {
        ~MostrarAoSair() { ui::Privacidade::instancia().definirSaldosOcultos(false); }
    } mostrarAoSair;
    teste::NoFalso no;
    no.Responder("GET", "/conta/*", 200, contaJson(100'009'999ull, 1.00009999, 3));
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    network::SetNodeURL(no.URL());

    const QString oculta = QStringLiteral("Saldo insuficiente! Você possui •••• VBX (Necessário: 1.0001 com taxa).");
    const QString falada =
        QStringLiteral("Saldo insuficiente! Você possui Saldo oculto VBX (Necessário: 1.0001 com taxa).");
    const QString visivel = QStringLiteral("Saldo insuficiente! Você possui 1.0001 VBX (Necessário: 1.0001 com taxa).");
    const struct {
        const char* tema;
        bool ocultos;
        QString mensagem;
        QString falada;
    } casos[] = {
        {"dark", true, oculta, falada},
        {"light", true, oculta, falada},
        {"light", false, visivel, visivel},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(::testing::Message() << caso.tema << (caso.ocultos ? " hidden" : " shown"));
        ui::DefinirTema(apoio::Aplicacao(), QString::fromLatin1(caso.tema));
        // The dashboard opens on the home section, where the card's eye is.
        ui::ExibirDashboard(&janela, chavePropria(), QStringLiteral("carteira_teste.dat"));
        auto* olho = apoio::Achar<ui::BotaoOlho>(janela.centralWidget(), QStringLiteral("botaoOcultarSaldos"));
        ASSERT_NE(olho, nullptr);
        if (ui::Privacidade::instancia().saldosOcultos() != caso.ocultos) olho->click();
        ASSERT_EQ(ui::Privacidade::instancia().saldosOcultos(), caso.ocultos);
        clicar(QStringLiteral("botaoSecao_enviar"));
        ASSERT_NE(secao(), nullptr);

        preencher(q(kDestino), QStringLiteral("1"));
        EXPECT_EQ(enviarEEsperar(ui::kDialogoErro), caso.mensagem);
        QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoErro);
        ASSERT_NE(caixa, nullptr);
        QStringList ditos;
        for (QLabel* rotulo : caixa->findChildren<QLabel*>()) {
            if (rotulo->text() != caso.mensagem) continue;
            QAccessibleInterface* acesso = QAccessible::queryAccessibleInterface(rotulo);
            ditos << (acesso != nullptr ? acesso->text(QAccessible::Name) : QStringLiteral("<sem interface>"));
        }
        EXPECT_EQ(ditos, QStringList{caso.falada});
        FecharDialogo(ui::kDialogoErro);
    }
}

// ---- Contacts --------------------------------------------------------------------------------

TEST_F(Enviar, ContatoEscolhidoPreencheOEnderecoCompletoDaqueleContato) {
    ASSERT_TRUE(wallet::SalvarContato("Loja", kDestino).has_value());
    ASSERT_TRUE(wallet::SalvarContato("Loja Centro", kOutro).has_value());
    abrir();

    QComboBox* c = contatos();
    ASSERT_EQ(c->count(), 3);
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(c->itemText(0), QStringLiteral("Selecione um contato salvo..."));
    EXPECT_EQ(c->itemText(1), QStringLiteral("Loja (%1...)").arg(q(kDestino.substr(0, 8))));
    EXPECT_EQ(c->itemText(2), QStringLiteral("Loja Centro (%1...)").arg(q(kOutro.substr(0, 8))));

    c->setCurrentIndex(2);
    EXPECT_EQ(destino()->text(), q(kOutro));
    c->setCurrentIndex(1);
    EXPECT_EQ(destino()->text(), q(kDestino));
    destino()->setText(QStringLiteral("digitado"));
    c->setCurrentIndex(0);
    EXPECT_EQ(destino()->text(), QStringLiteral("digitado"));
}

// ---- Warnings before the confirmation ------------------------------------------------------

// The node names the fee and the signature covers it: above a hundred times the usual, the
// user is asked first, "Não" being the default, and "Não" signs and posts nothing.
TEST_F(Enviar, TaxaAcimaDoTetoPedeAvisoAntesDaConfirmacao) {
    teste::NoFalso no;
    no.Responder("GET", "/conta/*", 200, contaJson(200'000'000'000ull, 2000.0, 4));
    network::SetNodeURL(no.URL());
    abrir();

    const struct {
        std::uint64_t taxa;
        QString linhaTaxa;   // empty: no warning
        QString linhaVezes;
    } casos[] = {
        {10'000, {}, {}},
        {1'000'000, {}, {}},  // the ceiling itself is still a fee paid without asking
        {1'000'001, QStringLiteral("• Taxa: 0.01000001 VBX (1.000.001 tovrel)\n"),
         QStringLiteral("• Equivale a mais de 100 vezes a taxa usual de 10.000 tovrel\n")},
        {95'000'000'000ull, QStringLiteral("• Taxa: 950.00000000 VBX (95.000.000.000 tovrel)\n"),
         QStringLiteral("• Equivale a 9.500.000 vezes a taxa usual de 10.000 tovrel\n")},
    };
    const auto algumDialogo = [] {
        return apoio::EsperarAte([] {
            return apoio::DialogoAberto(ui::kDialogoAviso) != nullptr ||
                   apoio::DialogoAberto(ui::kDialogoConfirmacao) != nullptr;
        });
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.taxa);
        no.Responder("GET", "/taxa", 200, nlohmann::json{{"taxa_minima", c.taxa}}.dump());
        preencher(q(kDestino), QStringLiteral("1"));
        botaoEnviar()->click();
        ASSERT_TRUE(algumDialogo());
        if (c.linhaTaxa.isEmpty()) {
            EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoAviso), nullptr);
        } else {
            QMessageBox* aviso = apoio::DialogoAberto(ui::kDialogoAviso);
            ASSERT_NE(aviso, nullptr);
            EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
            EXPECT_EQ(aviso->windowTitle(), QStringLiteral("Taxa Muito Alta"));
            EXPECT_TRUE(aviso->text().contains(c.linhaTaxa)) << aviso->text().toStdString();
            EXPECT_TRUE(aviso->text().contains(c.linhaVezes)) << aviso->text().toStdString();
            EXPECT_EQ(aviso->defaultButton(), aviso->button(QMessageBox::No));

            ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::No));
            telas_apoio::EsperarSegundoPlano();
            EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
            EXPECT_TRUE(botaoEnviar()->isEnabled());

            // Asked again and accepted: the confirmation follows, with that fee.
            botaoEnviar()->click();
            ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoAviso) != nullptr; }));
            ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::Yes));
        }
        ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoConfirmacao) != nullptr; }));
        EXPECT_TRUE(apoio::DialogoAberto(ui::kDialogoConfirmacao)
                        ->text()
                        .contains(QStringLiteral("• Taxa da Rede: %1 tovrel\n").arg(c.taxa)));
        ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::No));
    }
    telas_apoio::EsperarSegundoPlano();
    for (const auto& r : no.Recebidas()) EXPECT_NE(r.metodo, "POST");
}

// A destination with the ends of a contact's address and another middle is shown beside it
// before the node is even asked; the contact's own address goes straight on.
TEST_F(Enviar, DestinoParecidoComContatoAvisaAntesDeConsultarONo) {
    const std::string falso = telas_apoio::EnderecoParecido(kDestino);
    ASSERT_TRUE(wallet::SalvarContato("Loja", kDestino).has_value());
    teste::NoFalso no;
    no.Responder("GET", "/conta/*", 200, contaJson(1'000'000'000ull, 10.0, 0));
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    network::SetNodeURL(no.URL());
    abrir();

    preencher(q(falso), QStringLiteral("1"));
    const QString texto = enviarEEsperar(ui::kDialogoAviso);
    QMessageBox* aviso = apoio::DialogoAberto(ui::kDialogoAviso);
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->windowTitle(), QStringLiteral("Endereço Parecido"));
    EXPECT_EQ(aviso->defaultButton(), aviso->button(QMessageBox::No));
    EXPECT_TRUE(texto.contains(QStringLiteral("Conhecido, do contato “Loja”:\n"))) << texto.toStdString();
    // Both whole, in groups of four; the first group is the same in both and left unmarked.
    const wallet::GruposComparados grupos = wallet::CompararEmGrupos(falso, kDestino);
    EXPECT_TRUE(texto.contains(q(grupos.conhecido) + QStringLiteral("\nDestino:\n") + q(grupos.destino)))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(q(kDestino.substr(0, 4) + " "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u'[')) << texto.toStdString();

    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::No));
    telas_apoio::EsperarSegundoPlano();
    // The status poll asks for the account too; only the send asks for the fee.
    for (const auto& r : no.Recebidas()) EXPECT_NE(r.caminho, "/taxa");
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
    EXPECT_EQ(destino()->text(), q(falso));

    // "Sim" goes on to the node and the confirmation, for the address typed.
    enviarEEsperar(ui::kDialogoAviso);
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::Yes));
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoConfirmacao) != nullptr; }));
    EXPECT_TRUE(apoio::DialogoAberto(ui::kDialogoConfirmacao)->text().contains(q("• Destino: " + falso + "\n")));
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::No));

    // The contact itself: no warning.
    preencher(q(kDestino), QStringLiteral("1"));
    enviarEEsperar(ui::kDialogoConfirmacao);
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoAviso), nullptr);
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::No));
}

// The history's counterparties outlive the history section: a look-alike of one is caught in
// the send section shown after it.
TEST_F(Enviar, DestinoParecidoComQuemEstaNoHistoricoAvisa) {
    const std::string falso = telas_apoio::EnderecoParecido(kOutro);
    teste::NoFalso no;
    no.Responder("GET", "/historico/*", 200,
                 nlohmann::json::array({{{"de", kOutro}, {"para", kProprio}, {"valor", 1}, {"taxa", 10000},
                                         {"nonce", 0}, {"assinatura", ""}, {"bloco_altura", 1}, {"timestamp", 0},
                                         {"bloco_hash", ""}, {"confirmada", true}}})
                     .dump());
    network::SetNodeURL(no.URL());
    ui::ExibirDashboard(&janela, chavePropria(), QStringLiteral("carteira_teste.dat"));
    clicar(QStringLiteral("botaoSecao_historico"));
    const auto sessao = ui::SessaoAberta(janela).lock();
    ASSERT_NE(sessao, nullptr);
    ASSERT_TRUE(apoio::EsperarAte([&] { return !sessao->contrapartes->enderecos().empty(); }));
    clicar(QStringLiteral("botaoSecao_enviar"));
    ASSERT_NE(secao(), nullptr);

    preencher(q(falso), QStringLiteral("1"));
    const QString texto = enviarEEsperar(ui::kDialogoAviso);
    EXPECT_TRUE(texto.contains(QStringLiteral("Conhecido, do seu histórico de transações:\n") +
                               q(wallet::CompararEmGrupos(falso, kOutro).conhecido)))
        << texto.toStdString();
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::No));
}

// A contact's name is the user's to write, or anybody's who hands them an address book: it
// shows as the text it is, never as markup, and without the characters that reorder it.
TEST_F(Enviar, NomeDeContatoHostilApareceComoTextoSimples) {
    const std::string nome = "\u202E<font size=6 color=red>ALICE</font>\u200F<img src=/etc/x.png>";
    ASSERT_TRUE(wallet::SalvarContato(nome, kDestino).has_value());
    abrir();

    QComboBox* c = contatos();
    c->setCurrentIndex(1);
    // Without the overrides, and cut at forty characters.
    const QString esperado =
        QStringLiteral("<font size=6 color=red>ALICE</font><img… (%1...)").arg(q(kDestino.substr(0, 8)));
    EXPECT_EQ(c->itemText(1), esperado);
    // The tooltip, read the way a tooltip reads it, says exactly the option's text.
    const QString dica = c->toolTip();
    EXPECT_TRUE(dica.contains(QStringLiteral("&lt;font"))) << dica.toStdString();
    QTextDocument documento;
    if (Qt::mightBeRichText(dica)) {
        documento.setHtml(dica);
    } else {
        documento.setPlainText(dica);
    }
    EXPECT_EQ(documento.toPlainText(), esperado);
    EXPECT_EQ(c->accessibleDescription(), esperado);
}

// ---- Requests under way ----------------------------------------------------------------------

TEST_F(Enviar, BotoesEsperamEnquantoAConsultaNaoVolta) {
    Comporta comporta;
    teste::NoFalso no;
    AbrirAoSair abrirAoSair{comporta};
    no.ResponderCom("GET", "/conta/*", [comporta](const teste::RequisicaoRecebida&) {
        comporta.esperar();
        return resposta(200, contaJson(1'000'000'000ull, 10.0, 0));
    });
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    network::SetNodeURL(no.URL());
    abrir();

    preencher(q(kDestino), QStringLiteral("1"));
    botaoEnviar()->click();
    EXPECT_FALSE(botaoEnviar()->isEnabled());
    EXPECT_EQ(botaoEnviar()->text(), QStringLiteral("⏳  Consultando o nó..."));
    EXPECT_FALSE(botaoMaximo()->isEnabled());
    botaoEnviar()->click();  // a double click
    botaoMaximo()->click();
    comporta.abrir();
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoConfirmacao) != nullptr; }));
    EXPECT_TRUE(botaoEnviar()->isEnabled());
    EXPECT_EQ(botaoEnviar()->text(), QStringLiteral("Revisar e Transmitir Transação"));
    EXPECT_TRUE(botaoMaximo()->isEnabled());
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::No));
    // The presses made while the query was under way started nothing.
    telas_apoio::EsperarSegundoPlano();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoConfirmacao), nullptr);
    EXPECT_EQ(quantia()->text(), QStringLiteral("1"));
}

TEST_F(Enviar, BotoesEsperamEnquantoATransmissaoNaoVolta) {
    Comporta comporta;
    teste::NoFalso no;
    AbrirAoSair abrirAoSair{comporta};
    ASSERT_NO_FATAL_FAILURE(confirmarComTransmissaoRetida(no, comporta, 0));
    EXPECT_FALSE(botaoEnviar()->isEnabled());
    EXPECT_EQ(botaoEnviar()->text(), QStringLiteral("⏳  Transmitindo..."));
    EXPECT_FALSE(botaoMaximo()->isEnabled());
    comporta.abrir();
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));
    EXPECT_TRUE(botaoEnviar()->isEnabled());
}

// A submission under way when the wallet locks is not cut: its outcome shows over the login
// screen.
TEST_F(Enviar, TransmissaoEmCursoAoBloquearMostraODesfechoSobreOLogin) {
    Comporta comporta;
    teste::NoFalso no;
    AbrirAoSair abrirAoSair{comporta};
    ASSERT_NO_FATAL_FAILURE(confirmarComTransmissaoRetida(no, comporta, 4));
    ASSERT_TRUE(apoio::EsperarAte([&] {
        for (const auto& r : no.Recebidas()) {
            if (r.metodo == "POST") return true;
        }
        return false;
    }));
    ui::BloquearCarteira(&janela);
    ASSERT_EQ(janela.centralWidget()->objectName(), QStringLiteral("telaLogin"));

    comporta.abrir();
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Transação (Nonce #4) transmitida e incluída na mempool da rede!"));
    EXPECT_EQ(janela.centralWidget()->objectName(), QStringLiteral("telaLogin"));
}

// A reply that arrives once the user has moved on: the section was taken out of the frame
// and is waiting to be deleted, or is already gone. A query's reply shows nothing; the
// submission's outcome is the window's and is always shown. Nothing may break.
struct CasoTardio {
    const char* nome;
    bool transmissao;  // the late reply is the submission's (else the account query's)
    bool apagada;      // the section is deleted before the reply arrives
};

class RespostaTardia : public Enviar, public ::testing::WithParamInterface<CasoTardio> {};

TEST_P(RespostaTardia, SoATransmissaoMostraSeuDesfecho) {
    const CasoTardio& caso = GetParam();
    Comporta comporta;
    teste::NoFalso no;
    AbrirAoSair abrirAoSair{comporta};
    no.Responder("GET", "/taxa", 200, R"({"taxa_minima": 10000})");
    if (caso.transmissao) {
        no.Responder("GET", "/conta/*", 200, contaJson(1'000'000'000ull, 10.0, 0));
        no.ResponderCom("POST", "/transacao", [comporta](const teste::RequisicaoRecebida&) {
            comporta.esperar();
            return resposta(400, "recusada");
        });
    } else {
        no.ResponderCom("GET", "/conta/*", [comporta](const teste::RequisicaoRecebida&) {
            comporta.esperar();
            return resposta(200, contaJson(1'000'000'000ull, 10.0, 0));
        });
    }
    network::SetNodeURL(no.URL());
    abrir();

    preencher(q(kDestino), QStringLiteral("1"));
    botaoEnviar()->click();
    if (caso.transmissao) {
        ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoConfirmacao) != nullptr; }));
        ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoConfirmacao, QMessageBox::Yes));
    }
    QPointer<QWidget> antiga(secao());
    clicar(QStringLiteral("botaoSecao_dashboard"));
    if (caso.apagada) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(antiga.isNull());
    }
    comporta.abrir();
    ui::PoolSegundoPlano().waitForDone();
    // Only the hand-overs, so a section that is merely waiting for deletion meets the reply.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(caso.apagada, antiga.isNull());
    QCoreApplication::processEvents();
    if (caso.transmissao) {
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro).left(31), QStringLiteral("Falha ao transmitir transação: "));
    }
    for (const char* d : {ui::kDialogoErro, ui::kDialogoInformacao, ui::kDialogoConfirmacao}) {
        EXPECT_EQ(apoio::DialogoAberto(d), nullptr) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Enviar, RespostaTardia,
                         ::testing::Values(CasoTardio{"ConsultaSecaoFora", false, false},
                                           CasoTardio{"ConsultaSecaoApagada", false, true},
                                           CasoTardio{"TransmissaoSecaoFora", true, false},
                                           CasoTardio{"TransmissaoSecaoApagada", true, true}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
