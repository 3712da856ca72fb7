// vobrix-screenshots DIR: renders every screen in both schemes, on the desktop and in the
// phone layout, to DIR/<screen>-<scheme>-<layout>.png, without any display.
//
// Each screen is built in its own throw-away profile (so the tool never touches the user's
// wallets or preferences) after its `preparar` step has put the files it needs in place.
// A new screen is one more row in telas().

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "bloco/bloco.h"
#include "network/api_cliente.h"
#include "no_simulado.h"
#include "ui/aplicacao.h"
#include "ui/avisos_envio.h"
#include "ui/components.h"
#include "ui/historico.h"
#include "ui/privacidade.h"
#include "ui/telas/aba_inicio.h"
#include "ui/telas/alterar_senha.h"
#include "ui/telas/dashboard.h"
#include "ui/telas/historico_detalhes.h"
#include "ui/secoes.h"
#include "ui/telas.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

// One row of the capture list. main() calls preparar once per scheme and layout, inside a fresh
// profile with HOME and XDG_CONFIG_HOME already pointing there. It then calls exibir on a new
// window, waits on pronto if set, clicks the section named by secao, runs depois, saves the
// window, and finally opens and saves dialogo. Only nome, preparar and exibir have no default, so
// a bare three-element row is a static screen that is captured right after it is shown.
struct Tela {
    const char* nome;
    // Receives the profile's config directory, the same path main() exported as XDG_CONFIG_HOME.
    // Files written under it are there before the screen is built.
    std::function<void(const QString& config)> preparar;
    // Builds the screen into the given window. It runs after the scheme and the phone flag are
    // set, so anything the widgets read at construction already reflects both.
    std::function<void(QMainWindow*)> exibir;
    // For screens that fill in from the node: the capture waits (up to 10 s) until it holds.
    std::function<bool(QMainWindow*)> pronto = {};
    // The dashboard section shown once `pronto` holds (rendered again, as a user's click would).
    const char* secao = "dashboard";
    // What a user does on the section before the capture (fills in a form, say).
    std::function<void(QMainWindow*)> depois = {};
    // Opens a dialog from the screen and waits for it; it is captured as <name>-dialogo.png.
    std::function<QDialog*(QMainWindow*)> dialogo = {};
};

// A fixed address text used as it stands by the componentes screen, both for the card and for the
// shortened key label.
const QString kEndereco = QStringLiteral("03f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0a");

// Creates every missing parent directory first, so callers can name files deep inside a fresh
// profile. If the file cannot be opened, nothing is written and nothing is reported.
void escrever(const QString& caminho, const QByteArray& conteudo) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::WriteOnly)) arquivo.write(conteudo);
}

// Every building block on one screen, to judge them side by side in both schemes.
void exibirComponentes(QMainWindow* janela) {
    // The inputs are kept in locals because the form below places them and also ties the "Nome da
    // carteira" label to the name input.
    QLineEdit* nome = ui::Entrada(QStringLiteral("entradaNome"), QStringLiteral("Ex: Minha carteira"));
    QLineEdit* senha = ui::EntradaSenha(QStringLiteral("entradaSenha"), QStringLiteral("Senha (mín. 8 caracteres)"));
    // A value is preset so the masked text shows in the capture, not just the placeholder.
    senha->setText(QStringLiteral("segredo123"));
    QPlainTextEdit* palavras =
        ui::EntradaMultilinha(QStringLiteral("entradaPalavras"), QStringLiteral("Digite as 12 palavras..."), 2);
    QComboBox* contato = ui::Selecao(QStringLiteral("selecaoContato"), {QStringLiteral("Ana"), QStringLiteral("Bia")});
    // Given the window as parent, so it outlives this function along with the window that holds
    // it.
    auto* vinculo = new ui::VinculoTexto(QStringLiteral("⏳  Bloco #128.402 · 3 validadores"), janela);

    // One row with the logo at three sizes and the painted shapes, so their scaling can be
    // compared in one picture.
    QWidget* formas = ui::Horizontal({
        ui::CriarLogoVobrix(28), ui::CriarLogoVobrix(36), ui::CriarLogoVobrix(42),
        new ui::Circulo(ui::CorTema(u"primary"), 28), new ui::Circulo(ui::CorTema(u"warning"), 28),
        new ui::TextoPintado(QStringLiteral("1.0000 VBX"), QColor(0x10, 0xB9, 0x81), 22, true),
    });

    QWidget* formulario = ui::Vertical({
        ui::Rotulo(QStringLiteral("🧩  Componentes"), {.tamanho = ui::TamanhoTexto::Titulo, .negrito = true}),
        ui::RotuloDe(QStringLiteral("Nome da carteira:"), nome),
        nome,
        senha,
        palavras,
        ui::Grade(2, {contato, ui::Entrada(QStringLiteral("entradaValor"), QStringLiteral("0,00000000"))}),
        ui::Horizontal({ui::Botao(QStringLiteral("Cancelar"), QStringLiteral("botaoCancelar"), {}),
                        ui::Botao(QStringLiteral("🗑️  Apagar"), QStringLiteral("botaoApagar"), {}, ui::Importancia::Perigo),
                        ui::Espacador,
                        ui::Botao(QStringLiteral("🚀  Confirmar"), QStringLiteral("botaoConfirmar"), {},
                                  ui::Importancia::Alta)}),
        ui::Separador(),
        ui::RotuloVinculado(vinculo, {.corTema = "success"}),
        ui::Rotulo(QStringLiteral("⚠️  Guarde suas palavras em local seguro; sem elas não há como recuperar a "
                                  "carteira."),
                   {.quebra = true, .corTema = "warning"}),
        ui::Rotulo(QStringLiteral("❌  Endereço inválido"), {.italico = true, .corTema = "error"}),
        ui::Rotulo(QStringLiteral("Chave: ") + ui::EncurtarEndereco(kEndereco),
                   {.tamanho = ui::TamanhoTexto::Ajuda, .monoespacado = true, .selecionavel = true}),
        formas,
    });

    // The card's two callbacks are empty, so clicking its buttons in this demo has no effect.
    QWidget* cartao = ui::CriarCryptoCard(kEndereco, new ui::VinculoTexto(QStringLiteral("1.234,5678 VBX"), janela),
                                          new ui::VinculoTexto(QStringLiteral("123456780000 tovrel"), janela),
                                          janela, [] {}, [] {});
    // The card and the form go into a two-column adaptive grid inside a vertical scroll with a
    // margin, which lets the phone-sized window still reach everything.
    QWidget* tela = ui::ComMargem(ui::RolagemVertical(
        ui::GradeAdaptativa(2, {ui::Vertical({cartao}), ui::CriarCardCustomizado(formulario)})));
    // The name gives the assembled screen a fixed object name to be looked up by.
    tela->setObjectName(QStringLiteral("telaComponentes"));
    ui::TrocarTela(janela, tela);
}

// A fixed demo key, so the dashboard's address is the same in every capture.
wallet::ChavePrivada chaveDemo() {
    // Parsed from a fixed text and dereferenced directly. Every call returns the same key, which
    // also funds the run's devnode in telas().
    return *wallet::ObterChavePrivadaDeTexto("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318");
}

// The dashboard once its first poll has come back.
Tela dashboard(const char* nome, std::function<std::string()> no) {
    // preparar only points the network layer at the node that no() returns, read when the profile
    // is set up. pronto holds once the bindSaldo binding exists and its text is no longer "0.00
    // VBX". Until then, main keeps waiting up to its 10 s limit.
    return {nome, [no](const QString&) { network::SetNodeURL(no()); },
            [](QMainWindow* janela) { ui::ExibirDashboard(janela, chaveDemo(), QStringLiteral("carteira_demo.dat")); },
            [](QMainWindow* janela) {
                auto* v = janela->centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldo"));
                return v != nullptr && v->valor() != u"0.00 VBX";
            }};
}

// The dashboard as a user finds it after hiding the amounts last time.
Tela dashboardOculto(const char* nome, std::function<std::string()> no) {
    // The row is copied from dashboard() and only its preparar is replaced, so exibir and pronto
    // stay the same.
    Tela t = dashboard(nome, std::move(no));
    // The previous preparar is captured by value and run first, so the node URL is still set. The
    // preferences file is then written into the same profile.
    t.preparar = [preparar = t.preparar](const QString& config) {
        preparar(config);
        // main() reloads ui::Privacidade after preparar, so a flag written here is in effect
        // before the dashboard is built.
        escrever(config + QStringLiteral("/io.vobrix.wallet/preferencias.conf"), "[General]\nocultar_saldos=true\n");
    };
    return t;
}

// The frame's first poll has come back, or there is no frame.
bool pollVoltou(QMainWindow* janela) {
    // Differs from the dashboard's own check in one case: when no bindSaldo binding exists, as on
    // a section built alone on a phone, it reports true at once instead of waiting for it.
    auto* v = janela->centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldo"));
    return v == nullptr || v->valor() != u"0.00 VBX";
}

// A devnode whose demo account has a short history of both directions: the foundation's
// credit, two transfers out, one in from another wallet and one to itself.
std::string noComHistorico() {
    // Built on the first call and kept in a function-local static. Every screen that asks for this
    // node, and every scheme and layout pass, gets the same node and the same history.
    static devnode::NoSimulado* const no = [] {
        // A second wallet, funded by the node's initial balances, so it can send to the demo
        // account.
        const auto outra = *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "2");
        devnode::Config config;
        // The port is left at 0, and the address is later read from URL(), never assumed.
        config.porta = 0;
        config.intervaloBloco = std::chrono::milliseconds(0);
        config.saldosIniciais[wallet::ObterEnderecoHexString(outra)] = 50'000'000'000ull;
        auto* n = new devnode::NoSimulado(config);
        // If the node fails to start, it is returned without any history. Screens using it then
        // see whatever URL() gives for an unstarted node.
        if (!n->Iniciar()) return n;
        const std::string demo = wallet::ObterEnderecoHexString(chaveDemo());
        (void)n->Atender("POST", "/fundacao/reivindicar", R"({"endereco":")" + demo + R"("})");
        // Builds and submits one signed transfer. Every field must be set before the signature,
        // because PayloadAssinatura() is computed from the transaction as it stands at that
        // moment. The response is discarded.
        auto transferir = [n](const wallet::ChavePrivada& de, const std::string& para, std::uint64_t valor,
                              std::uint64_t nonce) {
            bloco::Transacao tx;
            tx.ChainID = bloco::kChainIDPadrao;
            tx.De = wallet::ObterEnderecoHexString(de);
            tx.Para = para;
            tx.Valor = valor;
            tx.Taxa = 10000;
            // Nonces count per sender. The demo key uses 0, 1 and 2 across the calls below, while
            // the other key uses 0 for its only transfer.
            tx.Nonce = nonce;
            tx.Assinatura = wallet::AssinarTransacao(de, tx.PayloadAssinatura());
            (void)n->Atender("POST", "/transacao", bloco::ParaJson(tx).dump());
        };
        // A third key that only ever receives. historicoComContatos saves it as a contact under
        // the same digit.
        const auto terceira = *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "3");
        transferir(chaveDemo(), wallet::ObterEnderecoHexString(terceira), 12'50000000ull, 0);
        transferir(outra, demo, 3'20000000ull, 0);
        // The first transfer out and the one coming in are put into one block before the remaining
        // two are submitted.
        n->ProduzirBloco();
        transferir(chaveDemo(), wallet::ObterEnderecoHexString(outra), 75000000ull, 1);
        // The demo account sends to its own address, which gives the history its transfer to
        // itself.
        transferir(chaveDemo(), demo, 1'00000000ull, 2);
        n->ProduzirBloco();
        return n;
    }();
    return no->URL();
}

// A section in the frame on a desktop; on a phone, whose navigation does not lead there, the
// section alone.
void exibirSecao(QMainWindow* janela, const char* id, QWidget* (*construir)(const ui::SessaoPtr&)) {
    // On a desktop, the full dashboard is shown and its sidebar button is clicked. For id
    // "historico" the button is "botaoSecao_historico". If that button does not exist, the
    // dashboard itself stays on screen.
    if (!ui::EhDispositivoMovel()) {
        ui::ExibirDashboard(janela, chaveDemo(), QStringLiteral("carteira_demo.dat"));
        const QString botao = QStringLiteral("botaoSecao_") + QString::fromLatin1(id);
        if (auto* b = janela->findChild<QPushButton*>(botao)) b->click();
        return;
    }
    // On a phone, a session is built by hand with only the window and address set, and the section
    // replaces the screen directly.
    auto sessao = std::make_shared<ui::Sessao>(chaveDemo());
    sessao->janela = janela;
    sessao->endereco = QString::fromStdString(wallet::ObterEnderecoHexString(chaveDemo()));
    ui::TrocarTela(janela, construir(sessao));
}

// The history section.
Tela historico(const char* nome, std::function<std::string()> no) {
    // The history tab is reached through exibirSecao. secao "historico" makes main click that
    // section again once pronto holds.
    return {nome, [no](const QString&) { network::SetNodeURL(no()); },
            [](QMainWindow* janela) { exibirSecao(janela, "historico", &ui::CriarAbaHistorico); },
            [](QMainWindow* janela) {
                auto* lista = janela->centralWidget()->findChild<QAbstractItemView*>(QStringLiteral("listaHistorico"));
                auto* vazio = janela->centralWidget()->findChild<QWidget*>(QStringLiteral("rotuloHistoricoVazio"));
                // Ready once the poll is back and either the list has rows or the empty-state
                // label is showing. Both widgets must exist. Without this, a capture could catch
                // the list before it is filled.
                return pollVoltou(janela) && lista != nullptr && vazio != nullptr &&
                       (lista->model()->rowCount() > 0 || !vazio->isHidden());
            },
            "historico"};
}

// The history with two of its counterparties in the address book (their names beside their
// addresses), filtered by one's name, or with one of its entries' details open.
Tela historicoComContatos(const char* nome, bool detalhes) {
    // Starts from the plain history row on the node with history, then replaces preparar without
    // chaining it. The replacement therefore sets the node URL itself.
    Tela t = historico(nome, noComHistorico);
    t.preparar = [](const QString&) {
        network::SetNodeURL(noComHistorico());
        // Builds an address from the same zero-padded key text that noComHistorico uses. Digits
        // '2' and '3' give the same two counterparties as that node, which lets their names appear
        // in the history.
        const auto endereco = [](char digito) {
            return wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + digito));
        };
        (void)wallet::SalvarContato("Bruno Lima", endereco('2'));
        (void)wallet::SalvarContato("Carla Souza", endereco('3'));
    };
    if (detalhes) {
        // The transfer received from a contact.
        t.dialogo = [](QMainWindow* janela) -> QDialog* {
            auto* lista = janela->centralWidget()->findChild<QAbstractItemView*>(QStringLiteral("listaHistorico"));
            if (lista == nullptr) return nullptr;
            // Looks for the first row that is both received and whose detail text mentions
            // "Bruno". That is the transfer in from the key saved as "Bruno Lima".
            for (int i = 0; i < lista->model()->rowCount(); ++i) {
                const QModelIndex indice = lista->model()->index(i, 0);
                if (indice.data(ui::ModeloHistorico::PapelRecebida).toBool() &&
                    indice.data(ui::ModeloHistorico::PapelDetalhe).toString().contains(u"Bruno")) {
                    // The dialog is looked up by its fixed object name right after the signal. If
                    // no row matches, null is returned and main counts the capture as failed.
                    emit lista->activated(indice);  // opens it at once
                    return janela->findChild<QDialog*>(QString::fromLatin1(ui::kDialogoDetalhesTransacao));
                }
            }
            return nullptr;
        };
    } else {
        t.depois = [](QMainWindow* janela) {
            auto* busca = janela->centralWidget()->findChild<QLineEdit*>(QStringLiteral("entradaBuscaHistorico"));
            auto* contagem = janela->centralWidget()->findChild<QLabel*>(QStringLiteral("rotuloContagemHistorico"));
            if (busca == nullptr || contagem == nullptr) return;
            // Two history entries involve the "Bruno Lima" address: the transfer in from it and
            // the transfer out to it. The wait therefore ends when the counter starts with "2 de",
            // or after 10 s.
            busca->setText(QStringLiteral("bruno"));
            QElapsedTimer relogio;
            relogio.start();
            while (!contagem->text().startsWith(u"2 de") && relogio.elapsed() < 10'000) {
                // Each round blocks for at most 50 ms, so the check runs often without spinning
                // the processor.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        };
    }
    return t;
}

// The offline signer, empty or after signing a transfer.
Tela airgap(const char* nome, bool assinada) {
    // The node URL is a local port where no node is expected to answer, so the offline signer is
    // captured without a live network.
    return {nome, [](const QString&) { network::SetNodeURL("http://127.0.0.1:1"); },
            [assinada](QMainWindow* janela) {
                exibirSecao(janela, "airgap", &ui::CriarAbaAirGapped);
                // The empty variant stops here, with the section freshly built.
                if (!assinada) return;
                auto texto = [janela](const char* nomeEntrada, const QString& valor) {
                    if (auto* e = janela->findChild<QLineEdit*>(QString::fromLatin1(nomeEntrada))) e->setText(valor);
                };
                // The destination is the address built from the same zero-padded key text as the
                // history's "Bruno Lima" contact.
                texto("entradaDestinoOffline", QString::fromStdString(wallet::ObterEnderecoHexString(
                                                   *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "2"))));
                texto("entradaQuantiaOffline", QStringLiteral("12,5"));
                texto("entradaNonceOffline", QStringLiteral("3"));
                // Signing only happens if the button exists. Any message box it opens as a child
                // of the window is closed right away.
                if (auto* b = janela->findChild<QPushButton*>(QStringLiteral("botaoAssinarOffline"))) b->click();
                // The success dialog is a window of its own; the capture is of the section.
                for (auto* caixa : janela->findChildren<QMessageBox*>()) caixa->done(QMessageBox::Ok);
            }};
}

// A section of the frame, reached through the navigation once the first poll is back.
Tela secaoDoPainel(const char* nome, const char* id, std::function<std::string()> no) {
    // Shown as the plain dashboard first. Once pronto holds, main clicks the section's button
    // named from id, so the section opens as a user would reach it.
    Tela tela = dashboard(nome, std::move(no));
    tela.secao = id;
    return tela;
}

// The send section in the frame (the phone's bottom bar leads there too), with an address
// book of two entries; filled in, it also opens the confirmation against the devnode.
Tela enviar(const char* nome, std::function<std::string()> no, bool preenchido) {
    // Starts from the dashboard row with secao "enviar", on the node that no() returns.
    Tela t = secaoDoPainel(nome, "enviar", std::move(no));
    // The URL step runs first, then the two contacts are saved. Their names share the prefix
    // "Loja", so the address book offers two similar entries.
    t.preparar = [preparar = t.preparar](const QString& config) {
        preparar(config);
        (void)wallet::SalvarContato("Loja", "02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5");
        (void)wallet::SalvarContato("Loja Centro", "02f9308a019258c31049344f85f89d5229b531c845836f99b08601f113bce036f9");
    };
    // The empty variant has no depois and no dialog.
    if (!preenchido) return t;
    t.depois = [](QMainWindow* janela) {
        // Picks the combo entry at index 2 and types an amount, so the form is filled before the
        // main capture.
        if (auto* c = janela->findChild<QComboBox*>(QStringLiteral("selecaoContato"))) c->setCurrentIndex(2);
        if (auto* e = janela->findChild<QLineEdit*>(QStringLiteral("entradaQuantia"))) e->setText(QStringLiteral("12,5"));
    };
    // Clicks send, then scans the application's top-level windows, not the main window's children,
    // for a visible box named as the confirmation. It gives up after 10 s and returns null, which
    // main reports.
    t.dialogo = [](QMainWindow* janela) -> QMessageBox* {
        auto* enviarBotao = janela->findChild<QPushButton*>(QStringLiteral("botaoEnviarTransacao"));
        if (enviarBotao == nullptr) return nullptr;
        enviarBotao->click();
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 10'000) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* caixa = qobject_cast<QMessageBox*>(w);
                if (caixa != nullptr && caixa->isVisible() && caixa->objectName() == QLatin1String(ui::kDialogoConfirmacao)) {
                    return caixa;
                }
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return nullptr;
    };
    return t;
}

// The settings with the password change open over them.
Tela configComSenha(std::function<std::string()> no);

// A section in the frame where the navigation leads to it; on its own where it does not (the
// phone's navigation has no way to some sections).
Tela secaoOuSozinha(const char* nome, const char* id, QWidget* (*construir)(const ui::SessaoPtr&),
                    std::function<std::string()> no, std::function<bool(QMainWindow*)> pronto) {
    // Like exibirSecao, but the full dashboard is always built first. The section is then reached
    // through either the sidebar or the bottom-bar button, whichever exists.
    return {nome, [no](const QString&) { network::SetNodeURL(no()); },
            [id, construir](QMainWindow* janela) {
                ui::ExibirDashboard(janela, chaveDemo(), QStringLiteral("carteira_demo.dat"));
                const QString sufixo = QString::fromLatin1(id);
                // The two prefixes are tried in order. The first button found is clicked and ends
                // the step.
                for (const QString& nomeBotao : {QStringLiteral("botaoSecao_") + sufixo, QStringLiteral("botaoNav_") + sufixo}) {
                    if (auto* b = janela->findChild<QPushButton*>(nomeBotao)) {
                        b->click();
                        return;
                    }
                }
                // When neither button exists, the section is built alone. Besides the window and
                // address, this session sets a file name and no-op irPara and renderizar, so a
                // section that calls them still works.
                auto sessao = std::make_shared<ui::Sessao>(chaveDemo());
                sessao->janela = janela;
                sessao->endereco = QString::fromStdString(wallet::ObterEnderecoHexString(chaveDemo()));
                sessao->nomeArquivo = QStringLiteral("carteira_demo.dat");
                sessao->irPara = [](const QString&) {};
                sessao->renderizar = [] {};
                ui::TrocarTela(janela, construir(sessao));
            },
            [pronto = std::move(pronto)](QMainWindow* janela) { return pollVoltou(janela) && pronto(janela); }, id};
}

// The panel's first refresh has come back.
bool validadorPronto(QMainWindow* janela) {
    // A missing button counts as not ready, so main waits its full 10 s.
    auto* botao = janela->findChild<QPushButton*>(QStringLiteral("botaoAtualizarMetricas"));
    return botao != nullptr && botao->isEnabled();
}

// Lists every screen in capture order. Adding a screen means adding one row to the returned
// vector.
std::vector<Tela> telas() {
    // A devnode for the whole run, with the demo account funded and a few blocks made.
    static devnode::NoSimulado* const no = [] {
        devnode::Config config;
        config.porta = 0;
        config.intervaloBloco = std::chrono::milliseconds(0);
        // Only the demo account gets an initial balance here, so the dashboard shows a nonzero
        // amount once the poll returns.
        config.saldosIniciais[wallet::ObterEnderecoHexString(chaveDemo())] = 1'234'567'890'000ull;
        auto* n = new devnode::NoSimulado(config);
        // Blocks are produced only when the node has started. Otherwise the node is returned as it
        // is.
        if (n->Iniciar()) {
            for (int i = 0; i < 42; ++i) n->ProduzirBloco();
        }
        return n;
    }();
    return {
        dashboard("dashboard-online", [] { return no->URL(); }),
        dashboard("dashboard-offline", [] { return std::string("http://127.0.0.1:1"); }),
        dashboardOculto("dashboard-saldos-ocultos", [] { return no->URL(); }),
        enviar("enviar", [] { return no->URL(); }, false),
        enviar("enviar-preenchido", [] { return no->URL(); }, true),
        historico("historico", noComHistorico),
        historico("historico-offline", [] { return std::string("http://127.0.0.1:1"); }),
        historicoComContatos("historico-filtrado", false),
        historicoComContatos("historico-detalhes", true),
        {"inicial-sem-carteira", [](const QString&) {}, ui::ExibirTelaInicial},
        {"inicial-com-carteira",
         [](const QString& config) {
             // Two placeholder wallet files, each containing "{}", are placed in the profile, so
             // the start screen has files to find. The "sem-carteira" row writes none.
             escrever(config + QStringLiteral("/moeda_wallet/carteira_03f1e2.dat"), "{}");
             escrever(config + QStringLiteral("/moeda_wallet/carteira_02a1b2.dat"), "{}");
         },
         ui::ExibirTelaInicial},
        {"quiz", [](const QString&) {},
         [](QMainWindow* janela) {
             // A value-initialized array, so every run passes the same entropy. If no mnemonic is
             // returned, the window stays empty.
             const std::array<unsigned char, 16> entropia{};
             if (auto mnemonic = wallet::MnemonicDeEntropia(entropia)) ui::ExibirQuizVerificacao(janela, *mnemonic);
         }},
        {"restaurar", [](const QString&) {}, ui::ExibirTelaRestaurar},
        {"componentes", [](const QString&) {}, exibirComponentes},
        secaoDoPainel("receber", "receber", [] { return no->URL(); }),
        airgap("airgap", false),
        airgap("airgap-assinada", true),
        secaoOuSozinha("validador", "validador", ui::CriarAbaValidador, [] { return no->URL(); }, validadorPronto),
        secaoOuSozinha("validador-offline", "validador", ui::CriarAbaValidador,
                       [] { return std::string("http://127.0.0.1:1"); }, validadorPronto),
        secaoOuSozinha("config", "config", ui::CriarAbaConfiguracoes, [] { return no->URL(); },
                       [](QMainWindow*) { return true; }),
        configComSenha([] { return no->URL(); }),
    };
}

// The settings row from secaoOuSozinha, plus a dialog that opens the password change. It is
// declared earlier so telas() can list it.
Tela configComSenha(std::function<std::string()> no) {
    Tela t = secaoOuSozinha("config-senha", "config", ui::CriarAbaConfiguracoes, std::move(no),
                            [](QMainWindow*) { return true; });
    // Returns null when the button or the dialog is missing. When the dialog exists, both fields
    // that are found get the same text, so masked values show in the capture.
    t.dialogo = [](QMainWindow* janela) -> QDialog* {
        auto* botao = janela->findChild<QPushButton*>(QStringLiteral("botaoAlterarSenha"));
        if (botao == nullptr) return nullptr;
        botao->click();
        auto* dialogo = janela->findChild<QDialog*>(QString::fromLatin1(ui::kDialogoAlterarSenha));
        if (dialogo != nullptr) {
            for (const char* nome : {"entradaSenhaAtual", "entradaSenhaNova"}) {
                if (auto* e = dialogo->findChild<QLineEdit*>(QString::fromLatin1(nome))) e->setText(QStringLiteral("segredo1"));
            }
        }
        return dialogo;
    };
    return t;
}

// The window with the dialog drawn over its middle, where a window manager puts it.
QImage sobreAJanela(QMainWindow& janela, QDialog& caixa) {
    // Both are grabbed as separate images, and the dialog is painted centred with integer
    // division. A 1000×700 window and a 400×200 dialog put the dialog's corner at (300, 250).
    QImage imagem = janela.grab().toImage();
    const QImage dialogo = caixa.grab().toImage();
    QPainter p(&imagem);
    p.drawImage(QPoint((imagem.width() - dialogo.width()) / 2, (imagem.height() - dialogo.height()) / 2), dialogo);
    return imagem;
}

void processar() {
    // Five rounds, each handling pending events and then the objects scheduled with deleteLater.
    // Work posted during one round is handled in the next, so closed dialogs and replaced widgets
    // are gone before the following lookup.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The warning the send checks just asked for.
QMessageBox* avisoAberto(QMainWindow& janela) {
    // Events are processed first, so a warning opened by the preceding check is in place when it
    // is looked up by name. Returns null if none was opened.
    processar();
    return janela.findChild<QMessageBox*>(QString::fromLatin1(ui::kDialogoAviso));
}

// On success, the written path goes to stdout. On failure, a message goes to stderr and false is
// returned, which main folds into the exit code.
bool salvar(const QImage& imagem, const QString& caminho) {
    if (!imagem.save(caminho, "PNG")) {
        QTextStream(stderr) << "vobrix-screenshots: não foi possível gravar " << caminho << '\n';
        return false;
    }
    QTextStream(stdout) << caminho << '\n';
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A platform the caller has set is kept. Otherwise the offscreen platform lets the tool run
    // without any display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Without an argument, captures go to "capturas", relative to the working directory.
    const QString destino = args.size() > 1 ? args.at(1) : QStringLiteral("capturas");
    if (!QDir().mkpath(destino)) {
        QTextStream(stderr) << "vobrix-screenshots: não foi possível criar " << destino << '\n';
        return 1;
    }
    // Application-wide setup runs once, before any screen or scheme is applied.
    ui::PrepararAplicacao(app);

    bool tudoCerto = true;
    // Each row is captured in two schemes and two layouts, which makes four window images per row,
    // plus any dialog images.
    for (const Tela& tela : telas()) {
        for (const char* esquema : {"dark", "light"}) {
            for (const bool movel : {false, true}) {
                // The profile directory is removed when this iteration ends, so no pass sees files
                // left by another.
                QTemporaryDir perfil;
                const QString config = perfil.path() + QStringLiteral("/config");
                QDir().mkpath(config);
                // HOME and XDG_CONFIG_HOME are both moved before preparar, so every file it or the
                // screen writes lands in this profile.
                qputenv("HOME", perfil.path().toLocal8Bit());
                qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
                tela.preparar(config);
                // Read as a start reads it, from this screen's own profile.
                ui::Privacidade::instancia().carregar();

                // The scheme and the phone flag are set before the window is built, because exibir
                // builds the widgets under them.
                ui::DefinirTema(&app, QString::fromLatin1(esquema));
                ui::DefinirDispositivoMovel(movel);
                QMainWindow janela;
                janela.setWindowTitle(QString::fromUtf8(ui::kTituloJanela));
                // The phone layout uses a fixed 390×844 window, and the desktop uses the program's
                // own size constants.
                janela.resize(movel ? QSize(390, 844) : QSize(ui::kLarguraJanela, ui::kAlturaJanela));
                tela.exibir(&janela);
                janela.show();
                // Pending events are processed after show, so the first layout and any deferred
                // deletions are done before pronto is first checked.
                processar();
                if (tela.pronto) {
                    auto esperarPronto = [&] {
                        QElapsedTimer relogio;
                        relogio.start();
                        // Waits up to 10 s. If pronto never holds, the capture is taken anyway in
                        // whatever state the screen has reached.
                        while (!tela.pronto(&janela) && relogio.elapsed() < 10'000) {
                            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                        }
                    };
                    esperarPronto();
                    // The sidebar reads the status at render: render once more, as a user's
                    // first click would, so the capture shows it.
                    const QString secao = QString::fromLatin1(tela.secao);
                    // Both button forms are tried, since the desktop sidebar and the phone bottom
                    // bar name their buttons differently. For secao "dashboard" the names are
                    // "botaoSecao_dashboard" and "botaoNav_dashboard".
                    if (auto* b = janela.findChild<QPushButton*>(QStringLiteral("botaoSecao_") + secao)) b->click();
                    if (auto* b = janela.findChild<QPushButton*>(QStringLiteral("botaoNav_") + secao)) b->click();
                    processar();
                    // The same pronto is checked again, because a section that loads from the node
                    // starts over after this click.
                    esperarPronto();  // a section that loads from the node starts over on that render
                    processar();
                }

                // depois runs only after the screen is ready, so what it types lands in a form
                // that has already loaded.
                if (tela.depois) {
                    tela.depois(&janela);
                    processar();
                }

                // The destination "out", the screen "quiz", the scheme "dark" and the desktop
                // layout give "out/quiz-dark-desktop", which is the base for the .png and the
                // -dialogo.png files.
                const QString base = QStringLiteral("%1/%2-%3-%4")
                                         .arg(destino, QString::fromLatin1(tela.nome), QString::fromLatin1(esquema),
                                              movel ? QStringLiteral("celular") : QStringLiteral("desktop"));
                // salvar comes first in the &&, so it always runs, even after an earlier failure
                // has set tudoCerto to false.
                tudoCerto = salvar(janela.grab().toImage(), base + QStringLiteral(".png")) && tudoCerto;

                if (tela.dialogo) {
                    // A null dialog counts as a failed capture. Otherwise, events are processed so
                    // the dialog is laid out before it is grabbed, and it is then closed with the
                    // No code as its result.
                    if (QDialog* caixa = tela.dialogo(&janela)) {
                        processar();
                        tudoCerto = salvar(sobreAJanela(janela, *caixa), base + QStringLiteral("-dialogo.png")) && tudoCerto;
                        caixa->done(QMessageBox::No);
                    } else {
                        QTextStream(stderr) << "vobrix-screenshots: nenhum diálogo em " << base << '\n';
                        tudoCerto = false;
                    }
                }

                // Done only in the desktop pass of the componentes row, once per scheme. Each
                // dialog is drawn over that screen.
                if (!movel && std::string_view(tela.nome) == "componentes") {
                    // The dialogs, in the same scheme, over the screen as a user sees them. Each
                    // waits for the one before to close, as they do in the program.
                    const struct {
                        const char* sufixo;
                        std::function<QMessageBox*()> abrir;
                        QMessageBox::StandardButton resposta;
                    } dialogos[] = {
                        {"-informacao",
                         [&] {
                             return ui::MostrarInformacao(&janela, QStringLiteral("Carteira Pronta!"),
                                                          QStringLiteral("Carteira 'carteira_03f1e2.dat' criada e "
                                                                         "criptografada com sucesso!"));
                         },
                         QMessageBox::Ok},
                        {"-confirmacao",
                         [&] {
                             return ui::MostrarConfirmacao(&janela, QStringLiteral("Confirmar Transação"),
                                                           QStringLiteral("Enviar 12,5 VBX para 02a1b2c3...?"), [](bool) {});
                         },
                         QMessageBox::No},
                        {"-erro",
                         [&] { return ui::MostrarErro(&janela, QStringLiteral("❌  Saldo insuficiente para valor + taxa.")); },
                         QMessageBox::Ok},
                        {"-aviso-taxa",
                         [&] {
                             // The fee check is called with a fixed fee, and the warning it opens
                             // is fetched by name.
                             ui::ConferirTaxa(&janela, 95'000'000'000, ui::OrigemTaxa::No, {});
                             return avisoAberto(janela);
                         },
                         QMessageBox::No},
                        {"-aviso-destino",
                         [&] {
                             const wallet::Contato loja{"Loja do Bruno",
                                                        "02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5"};
                             // The destination given here differs in a few characters from the
                             // saved contact's address, so the destination check has a near match
                             // to warn about.
                             ui::ConferirDestino(&janela, "02c6047f1111ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5",
                                                 std::span(&loja, 1), wallet::Contrapartes{},
                                                 ui::UsoDestino::Transferencia, {});
                             return avisoAberto(janela);
                         },
                         QMessageBox::No},
                    };
                    for (const auto& d : dialogos) {
                        // Opened, processed, saved under the base name plus its suffix, then
                        // closed with its own answer. The events processed after closing let the
                        // next dialog open alone.
                        QMessageBox* caixa = d.abrir();
                        processar();
                        tudoCerto = salvar(sobreAJanela(janela, *caixa), base + QString::fromLatin1(d.sufixo) +
                                                                               QStringLiteral(".png")) &&
                                    tudoCerto;
                        caixa->done(d.resposta);
                        processar();
                    }
                }
                // The phone flag is switched off after every pass, so it never carries over past a
                // phone pass.
                ui::DefinirDispositivoMovel(false);
            }
        }
    }
    // Exits with 1 if any image failed to save or any expected dialog was missing. Otherwise it
    // exits with 0.
    return tudoCerto ? 0 : 1;
}
