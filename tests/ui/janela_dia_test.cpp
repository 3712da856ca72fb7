// One user's whole day with the real vobrix-wallet, in a real X server, against two real
// vobrix-devnode processes, read over the accessibility bus and typed with real key presses.
//
// Create a wallet and take the foundation's gift; read the address back from the receive
// section's QR code on the screen; add a second, funded account to the address book and send
// to it through the contact selector (the node checks the signature and moves both balances);
// each account's history shows the transfer in its direction; sign a transfer offline, save
// it and check the file from outside; switch the node to the second devnode and back; lock,
// restore the second account from its key, lock again and unlock the first with its password.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devnode_processo.h"
#include "janela_real.h"
#include "leitor_qr.h"
#include "verificar_exportacao.h"
#include "wallet/chaves.h"

namespace {

using namespace std::chrono_literals;
using teste::Achar;
using teste::AcharPadrao;
using teste::BotaoOk;
using teste::Descrever;
using teste::EnderecoNoDashboard;
using teste::Exato;
using teste::Janela;
using teste::kLimite;
using teste::kTituloJanela;
using teste::Leitura;

// Password of the wallet created through the screen, used again at the end to unlock it.
const QString kSenha = QStringLiteral("cofre vobrix 42");
// Password given to the wallet restored from kChaveB.
const QString kSenhaB = QStringLiteral("segunda conta 7");
// The second account, funded by the node from the start; the user restores it from this key.
const QString kChaveB = QStringLiteral("8f2a55949038a9610f50fb23b5883af3b4ecb3c3bb792cbcefbd1542c692be63");
// Derived from kChaveB with the wallet library, so the funded address and the key the user types
// always agree; the dereference relies on the key text parsing.
const QString kEnderecoB = QString::fromStdString(
    wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(kChaveB.toStdString())));

// Base units per VBX. The 1000 VBX gift reads back from the node as 1000 * kTovrel =
// 100,000,000,000, and the screen shows balances with four decimals of this unit.
constexpr std::uint64_t kTovrel = 100'000'000;
constexpr std::uint64_t kTaxa = 10'000;  // the devnode's fee

// Keeps the first and last 8 characters around "...", which is the counterparty form in history
// rows; a 66-character address becomes 19 characters.
QString curto(const QString& endereco) {
    return endereco.left(8) + QStringLiteral("...") + endereco.right(8);
}

// The balance the node itself reports for `endereco`, asked over its HTTP API by this test.
std::optional<std::uint64_t> saldoNoNo(const QString& url, const QString& endereco) {
    // A client built for each call, so every query reflects the node's state at that moment and
    // not a cache.
    httplib::Client cliente(url.toStdString());
    const auto r = cliente.Get("/conta/" + endereco.toStdString());
    // No connection and a non-200 reply both give nullopt, which compares unequal to any number in
    // the EXPECT_EQ checks.
    if (!r || r->status != 200) return std::nullopt;
    // Parsing without exceptions yields a discarded value on bad JSON, which the is_object test
    // below turns into nullopt.
    const auto json = nlohmann::json::parse(r->body, nullptr, false);
    if (!json.is_object() || !json.contains("saldo") || !json["saldo"].is_number_unsigned())
        return std::nullopt;
    return json["saldo"].get<std::uint64_t>();
}

// Waits for the dashboard of `endereco` after an access screen.
void esperarDashboard(teste::Execucao& e, const QString& endereco) {
    // An error window ends the wait early instead of running into the timeout; the assertion after
    // it then tells the two outcomes apart.
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return Janela(r, QStringLiteral("Erro")) >= 0 ||
               EnderecoNoDashboard(r, Janela(r, kTituloJanela)) == endereco;
    })) << "no dashboard of "
        << endereco.toStdString() << Descrever(e.l);
    ASSERT_LT(Janela(e.l, QStringLiteral("Erro")), 0) << Descrever(e.l);
}

// Opens the history section and waits until its list holds a row named `linha`.
void verNoHistorico(teste::Execucao& e, const QString& linha) {
    // The helpers use ASSERT inside void functions, which only returns from the helper; callers
    // wrap them in ASSERT_NO_FATAL_FAILURE so the test stops too.
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("📜  Histórico")));
    ASSERT_TRUE(e.esperar([&](const Leitura& r) { return teste::Mostra(r, linha); }))
        << "the history never showed \"" << linha.toStdString() << "\"" << Descrever(e.l);
}

// The settings section's node entry: typed over, tested and saved; waits for the success line.
void trocarNo(teste::Execucao& e, const QString& url) {
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("⚙️  Configurações")));
    // The node entry is found by the "Ex: " start of its name, and its full name is then read so
    // later steps can address that exact field.
    const QRegularExpression entradaNo(QStringLiteral("^Ex: "));
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return AcharPadrao(r, Janela(r, kTituloJanela), QStringLiteral("text"), entradaNo) != nullptr;
    })) << Descrever(e.l);
    const QString nome = AcharPadrao(e.l, e.principal(), QStringLiteral("text"), entradaNo)->nome;
    // Cleared first; typing alone would append the new URL to the one already there.
    ASSERT_NO_FATAL_FAILURE(e.apagar(QStringLiteral("text"), nome));
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("text"), nome, url));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("⚡ Testar e Salvar Conexão RPC")));
    // The latency changes on every run, so only its digits are matched by the pattern.
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return AcharPadrao(r, Janela(r, kTituloJanela), QStringLiteral("label"),
                           QRegularExpression(QStringLiteral(
                               R"(^🟢 Conectado com sucesso! Latência: \d+ ms$)"))) != nullptr;
    })) << "the node at "
        << url.toStdString() << " was not accepted" << Descrever(e.l);
}

// Reads rpc_url from the raw file text; gives an empty string when the file cannot be opened or
// the key is absent.
QString preferenciaNo(const teste::Palco& palco) {
    QFile f(palco.arquivoPreferencias());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto achou =
        QRegularExpression(QStringLiteral("(?m)^rpc_url=(.*)$")).match(QString::fromUtf8(f.readAll()));
    return achou.hasMatch() ? achou.captured(1).trimmed() : QString();
}

void bloquear(teste::Execucao& e) {
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("⚙️  Configurações")));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔒  Bloquear Carteira (Sair)")));
    // Locking counts as done only when the login password field is shown and no dashboard address
    // remains, so a half-drawn transition does not pass.
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        const int j = Janela(r, kTituloJanela);
        return Achar(r, j, QStringLiteral("password text"), QStringLiteral("Senha de Acesso")) != nullptr &&
               EnderecoNoDashboard(r, j).isEmpty();
    })) << "locking did not show the login screen"
        << Descrever(e.l);
}

TEST(JanelaDia, CreateReceiveSendHistorySignOfflineSwitchNodeLockRestoreAndUnlock) {
    const teste::Palco palco;
    // An empty falha() means the X server and the profile came up; otherwise its text explains
    // why.
    ASSERT_TRUE(palco.falha().isEmpty()) << palco.falha().toStdString();
    // Only the first node funds account B, with 500 VBX; that is where the 512.5 VBX after the
    // transfer comes from.
    teste::DevnodeProcesso no({QStringLiteral("--fund"), kEnderecoB + QStringLiteral("=500")});
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    // A second, unfunded node, used only for the node switch in settings.
    teste::DevnodeProcesso outroNo;
    ASSERT_FALSE(outroNo.url().isEmpty()) << outroNo.saida().toStdString();
    // Points the profile's preferences at the first node before the program starts, so its first
    // polls go there.
    ASSERT_TRUE(palco.apontarPara(no.url()));

    teste::Execucao e(palco);
    ASSERT_TRUE(e.programa().rodando());

    // --- Create, and the foundation's gift ----------------------------------------------------
    QString a;
    ASSERT_NO_FATAL_FAILURE(teste::CriarCarteiraPelaTela(e, kSenha, a));
    ASSERT_NO_FATAL_FAILURE(esperarDashboard(e, a));
    // The file name takes the first 6 characters of the new address; caminhoA below depends on the
    // same form.
    const QString arquivoA = QStringLiteral("carteira_") + a.left(6) + QStringLiteral(".dat");
    ASSERT_NO_FATAL_FAILURE(e.responder(
        QStringLiteral("Carteira Pronta!"),
        Exato(QStringLiteral("Carteira '%1' criada e criptografada com sucesso!").arg(arquivoA)), BotaoOk()));
    ASSERT_NO_FATAL_FAILURE(e.responder(
        QStringLiteral("👑 Fundação Oficial Consagrada!"),
        Exato(QStringLiteral("A Fundação Vobrix enviou 1000 VBX para a sua carteira.")), BotaoOk()));
    ASSERT_TRUE(e.verSaldo(QStringLiteral("1000.0000 VBX"))) << Descrever(e.l) << no.saida().toStdString();
    // Checks the gift on the node itself: 1000 * kTovrel = 100,000,000,000 base units.
    EXPECT_EQ(saldoNoNo(no.url(), a), 1000 * kTovrel);

    // --- Receive: the QR code on the screen is the address ------------------------------------
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("↙️  Receber")));
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("label"), a) != nullptr;
    })) << Descrever(e.l);
    std::optional<apoio::QRLido> lido;
    // The screen is captured again on each poll until a QR code decodes, because the code may be
    // drawn after its label appears.
    ASSERT_TRUE(e.esperar([&](const Leitura&) {
        lido = apoio::LerQRCode(palco.capturarTela());
        return lido.has_value();
    })) << "no QR code readable on the screen";
    // The payload must be the address text exactly, with error-correction level M.
    EXPECT_EQ(lido->bytes, a.toStdString());
    EXPECT_EQ(lido->nivelEC, "M");

    // --- The second account goes into the address book ----------------------------------------
    ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("⚙️  Configurações")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("text"),
                     QStringLiteral("Nome do Contato")) != nullptr;
    })) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Nome do Contato"), QStringLiteral("Conta B")));
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Endereço Hex (66 caracteres)"), kEnderecoB));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("Salvar no Catálogo")));
    ASSERT_NO_FATAL_FAILURE(e.responder(QStringLiteral("Salvo"),
                                        Exato(QStringLiteral("Contato 'Conta B' adicionado!")), BotaoOk()));

    // --- Send to it through the contact selector -----------------------------------------------
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("↗️  Enviar VBX")));
    // The selector's text while no contact is chosen; it is how the combo box is found.
    const QString nenhum = QStringLiteral("Selecione um contato salvo...");
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("combo box"), nenhum) != nullptr;
    })) << Descrever(e.l);
    // The selector is the field before the destination.
    const QString destino = QStringLiteral("Endereço do Destinatário (Chave Pública Hex)");
    ASSERT_NO_FATAL_FAILURE(e.focar(QStringLiteral("text"), destino));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("shift+Tab")));
    // Down is pressed only once focus is on the selector, because otherwise it would go to the
    // destination field.
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        const teste::NoAcessivel* c = Achar(r, Janela(r, kTituloJanela), QStringLiteral("combo box"), nenhum);
        return c != nullptr && c->focado;
    })) << Descrever(e.l);
    // Conta B is the only saved contact, so one Down picks it; the wait needs both the combo's new
    // text and the destination field filled with the full address.
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Down")));
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        const int j = Janela(r, kTituloJanela);
        const teste::NoAcessivel* campo = Achar(r, j, QStringLiteral("text"), destino);
        return Achar(r, j, QStringLiteral("combo box"),
                     QStringLiteral("Conta B (%1...)").arg(kEnderecoB.left(8))) != nullptr &&
               campo != nullptr && teste::LeitorAtspi::texto(*campo) == kEnderecoB;
    })) << "choosing the contact did not fill in its address"
        << Descrever(e.l);
    // Typed with a comma; the confirmation below shows 12.50000000, so the comma is taken as the
    // decimal separator.
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Quantia em VBX"), QStringLiteral("12,5")));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("Revisar e Transmitir Transação")));
    // The origin is the first 12 address characters followed by "...", and nonce #0 is this new
    // account's first transaction; the Yes button's pattern allows Qt's & mnemonic marker.
    ASSERT_NO_FATAL_FAILURE(e.responder(
        QStringLiteral("Confirmar Envio"),
        Exato(QStringLiteral(
                  "Detalhes da Transação:\n\n• Origem: %1...\n• Destino: %2\n• Quantia: 12.50000000 VBX\n"
                  "• Taxa da Rede: 10000 tovrel\n• Nonce da Conta: #0\n\n"
                  "Deseja assinar digitalmente com ECDSA secp256k1 e transmitir agora?")
                  .arg(a.left(12), kEnderecoB)),
        QRegularExpression(QStringLiteral("^&?Sim$"))));
    ASSERT_NO_FATAL_FAILURE(e.responder(
        QStringLiteral("Sucesso!"),
        Exato(QStringLiteral("Transação (Nonce #0) transmitida e incluída na mempool da rede!")), BotaoOk()))
        << no.saida().toStdString();
    // The node's own log shows that it accepted the POST, beyond what the dialog claims.
    EXPECT_TRUE(no.saida().contains(QStringLiteral("POST /transacao -> 200"))) << no.saida().toStdString();

    // The node moved both balances; the sender's card follows at its next poll.
    const std::uint64_t saldoA = 1000 * kTovrel - 1250 * kTovrel / 100 - kTaxa;
    const std::uint64_t saldoB = 500 * kTovrel + 1250 * kTovrel / 100;
    EXPECT_EQ(saldoNoNo(no.url(), a), saldoA);
    EXPECT_EQ(saldoNoNo(no.url(), kEnderecoB), saldoB);
    // verSaldo waits, since the sender's card only changes at its next poll of the node.
    EXPECT_TRUE(e.verSaldo(QStringLiteral("987.4999 VBX"))) << Descrever(e.l);

    // --- The sender's history: the transfer sent (to the contact, named), the gift received -----
    ASSERT_NO_FATAL_FAILURE(verNoHistorico(
        e, QStringLiteral(
               "Transferência Enviada: 12.5000 VBX. Contraparte: %1 (Conta B) | Nonce #0 | Taxa: 10000 tovrel")
               .arg(curto(kEnderecoB))));
    // The gift row's counterparty text is not fixed here, so only the row's prefix is matched,
    // within the main window.
    EXPECT_TRUE(e.esperar([](const Leitura& r) {
        for (const auto& n : r) {
            if (n.janela == Janela(r, kTituloJanela) &&
                n.nome.startsWith(u"Crédito Recebido: 1000.0000 VBX. "))
                return true;
        }
        return false;
    })) << "the gift is not in the history"
        << Descrever(e.l);

    // --- Offline signer: sign, save, check the file from outside -------------------------------
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("📴  Air-Gapped")));
    // The nonce field appearing marks the offline signer section as shown.
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("text"),
                     QStringLiteral("Nonce Sequencial")) != nullptr;
    })) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Destinatário (Chave Pública)"), kEnderecoB));
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Quantia em MOEDA"), QStringLiteral("3.25")));
    // Nonce 1 follows the #0 already sent; the saved file must carry that same 1.
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Nonce Sequencial"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔐 Assinar Transação Offline Agora")));
    ASSERT_NO_FATAL_FAILURE(e.responder(
        QStringLiteral("Transação Assinada com Sucesso!"),
        QRegularExpression(QStringLiteral("^Sua transação \\(Nonce #1\\) foi assinada offline")), BotaoOk()));
    // The signed payload is read back through the accessibility tree, so the comparison with the
    // file is against what the screen holds.
    const teste::NoAcessivel* saida =
        Achar(e.l, e.principal(), QStringLiteral("text"), QStringLiteral("Payload JSON Assinado"));
    ASSERT_NE(saida, nullptr) << Descrever(e.l);
    const QString exportacao = teste::LeitorAtspi::texto(*saida);
    ASSERT_FALSE(exportacao.isEmpty());
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("💾 Salvar Arquivo (.signedtx)")));
    // The saved path is the wallet directory, "tx_assinada_", the first 8 address characters, then
    // digits and ".signedtx".
    ASSERT_NO_FATAL_FAILURE(e.responder(
        QStringLiteral("Arquivo Salvo!"),
        QRegularExpression(QStringLiteral("^Arquivo gravado com sucesso em:\n") +
                           QRegularExpression::escape(palco.diretorioCarteiras() +
                                                      QStringLiteral("/tx_assinada_") + a.left(8)) +
                           QStringLiteral(R"(_\d+\.signedtx$)")),
        BotaoOk()));
    const QStringList salvos =
        QDir(palco.diretorioCarteiras()).entryList({QStringLiteral("*.signedtx")}, QDir::Files);
    // Exactly one file must exist, so the file checked is the one just saved and not an older one.
    ASSERT_EQ(salvos.size(), 1) << salvos.join(u' ').toStdString();
    QFile arquivo(palco.diretorioCarteiras() + u'/' + salvos.first());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const std::string conteudo = arquivo.readAll().toStdString();
    EXPECT_EQ(conteudo, exportacao.toStdString()) << "the file holds what the screen shows";
    ASSERT_NO_FATAL_FAILURE(apoio::VerificarExportacaoDeFora(conteudo));
    const auto json = nlohmann::json::parse(conteudo);
    EXPECT_EQ(json["de"], a.toStdString());
    EXPECT_EQ(json["para"], kEnderecoB.toStdString());
    // 3.25 VBX is 325 * kTovrel / 100 = 325,000,000 base units.
    EXPECT_EQ(json["valor"], 325 * kTovrel / 100);
    EXPECT_EQ(json["taxa"], kTaxa);
    EXPECT_EQ(json["nonce"], 1U);
    // The balance still equals saldoA, so the offline signing reached no node.
    EXPECT_EQ(saldoNoNo(no.url(), a), saldoA) << "signing offline sends nothing";

    // --- Settings: the second node, then back -------------------------------------------------
    const auto consultasA = [&](teste::DevnodeProcesso& n) {
        return n.saida().count(QStringLiteral("GET /conta/%1 -> 200").arg(a));
    };
    ASSERT_NO_FATAL_FAILURE(trocarNo(e, outroNo.url()));
    EXPECT_TRUE(preferenciaNo(palco).contains(outroNo.url())) << preferenciaNo(palco).toStdString();
    EXPECT_TRUE(e.esperar([&](const Leitura&) { return consultasA(outroNo) > 0; }))
        << "the dashboard never polled the second node" << outroNo.saida().toStdString();
    ASSERT_NO_FATAL_FAILURE(trocarNo(e, no.url()));
    EXPECT_TRUE(preferenciaNo(palco).contains(no.url())) << preferenciaNo(palco).toStdString();
    // Counts taken right after switching back; the first node must then gain a poll.
    const auto noOutro = consultasA(outroNo);
    const auto noPrimeiro = consultasA(no);
    EXPECT_TRUE(e.esperar([&](const Leitura&) { return consultasA(no) > noPrimeiro; }))
        << "the dashboard did not come back to the first node";
    // One extra poll is tolerated on the second node, for a poll that was already under way during
    // the switch.
    EXPECT_LE(consultasA(outroNo), noOutro + 1) << "the second node is still polled";

    // --- Lock; restore the second account from its key; its history has the credit -------------
    ASSERT_NO_FATAL_FAILURE(bloquear(e));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔄  Restaurar via Seed")));
    const QString segredo =
        QStringLiteral("Cole suas 12 palavras mnemônicas OU sua Chave Privada Hex (64 caracteres)");
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("text"), segredo) != nullptr;
    })) << Descrever(e.l);
    // The field accepts words or a 64-character hex key; the hex key is used here.
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("text"), segredo, kChaveB));
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("password text"), QStringLiteral("Senha de Acesso"), kSenhaB));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔄  Restaurar e Abrir Carteira")));
    ASSERT_NO_FATAL_FAILURE(esperarDashboard(e, kEnderecoB));
    ASSERT_NO_FATAL_FAILURE(
        e.responder(QStringLiteral("Sucesso"),
                    QRegularExpression(QStringLiteral("^Carteira restaurada e salva como .+!$")), BotaoOk()));
    // 512.5000 VBX is B's 500 VBX start plus the 12.5 VBX received.
    EXPECT_TRUE(e.verSaldo(QStringLiteral("512.5000 VBX"))) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(verNoHistorico(
        e, QStringLiteral("Crédito Recebido: 12.5000 VBX. Contraparte: %1 | Nonce #0 | Taxa: 10000 tovrel")
               .arg(curto(a))));

    // --- Lock, and unlock the first wallet with its password ----------------------------------
    ASSERT_NO_FATAL_FAILURE(bloquear(e));
    // The login list shows full paths ending in .dat, so the first wallet is chosen by its full
    // path.
    const QString caminhoA = palco.diretorioCarteiras() + u'/' + arquivoA;
    ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    const teste::NoAcessivel* lista = AcharPadrao(e.l, e.principal(), QStringLiteral("combo box"),
                                                  QRegularExpression(QStringLiteral("\\.dat$")));
    ASSERT_NE(lista, nullptr) << Descrever(e.l);
    // Only two wallets exist, so the chosen one is either already shown or one step away.
    if (lista->nome != caminhoA) {
        // Two wallets, listed in name order: the other one is a step up or down.
        const QString passo = caminhoA < lista->nome ? QStringLiteral("Up") : QStringLiteral("Down");
        // The list is the field before the password.
        ASSERT_NO_FATAL_FAILURE(e.focar(QStringLiteral("password text"), QStringLiteral("Senha de Acesso")));
        ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("shift+Tab")));
        // Waits for focus on any combo box, because the list's name is the wallet path currently
        // chosen, which may not be caminhoA.
        ASSERT_TRUE(e.esperar([](const Leitura& r) {
            const teste::NoAcessivel* f = teste::Focado(r);
            return f != nullptr && f->papel == u"combo box";
        })) << Descrever(e.l);
        ASSERT_NO_FATAL_FAILURE(e.tecla(passo));
    }
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("combo box"), caminhoA) != nullptr;
    })) << "the first wallet could not be chosen"
        << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("password text"), QStringLiteral("Senha de Acesso"), kSenha));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(esperarDashboard(e, a));
    EXPECT_TRUE(e.verSaldo(QStringLiteral("987.4999 VBX"))) << Descrever(e.l);
    // One claim across the whole day: neither the restore nor the unlock asked the node for the
    // gift again.
    EXPECT_EQ(no.saida().count(QStringLiteral("/fundacao/reivindicar")), 1)
        << "only the created wallet claims";

    // The window is closed the way a user would close it, and the program must then exit within
    // kLimite.
    ASSERT_TRUE(palco.x().PedirParaFechar(palco.janelaX()));
    EXPECT_TRUE(e.programa().terminou(kLimite))
        << "the program did not end cleanly when its window was closed";
}

}  // namespace
