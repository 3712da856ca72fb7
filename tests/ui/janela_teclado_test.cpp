// The real vobrix-wallet with the keyboard alone: no pointer, only key presses (Tab,
// Shift+Tab, Enter, Space, arrows) from xdotool, in a real X server against the real
// devnode, the focus read over the accessibility bus.
//
// Unlock with the password and Enter; then every section of the dashboard is opened from the
// sidebar with Tab and Space or Enter, every field, selector and button of it lies on the Tab
// chain, and its actions work from the keyboard: dialogs answered with keys, a contact added
// and chosen with the arrows, a transfer confirmed and sent, a transfer signed offline and
// saved, the scheme switched, and the wallet locked and unlocked again.

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devnode_processo.h"
#include "janela_real.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;
using teste::Achar;
using teste::AcharPadrao;
using teste::Descrever;
using teste::EnderecoNoDashboard;
using teste::Exato;
using teste::Focado;
using teste::Janela;
using teste::kTituloJanela;
using teste::Leitura;

const QString kSenha = QStringLiteral("senha123");
const std::string kChave = std::string(63, '0') + "1";
const QString kEndereco =
    QString::fromStdString(wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(kChave)));
const QString kOutro = QString::fromStdString(
    wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "2")));

// What a user could act on: fields, selectors, buttons and lists.
bool interativo(const QString& papel) {
    static const std::set<QString> papeis = {QStringLiteral("push button"), QStringLiteral("text"),
                                             QStringLiteral("password text"), QStringLiteral("combo box"),
                                             QStringLiteral("list")};
    return papeis.contains(papel);
}

// An object as the focus walk tells them apart: unnamed objects (a scroll area, an entry's
// viewport) are told apart by where they sit in the tree.
struct Alvo {
    QString papel;
    QString nome;
    QString caminho;  // every ancestor's role, name and place among its siblings

    [[nodiscard]] bool vazio() const { return caminho.isEmpty(); }
    [[nodiscard]] bool eh(const QString& p, const QString& n) const { return papel == p && nome == n; }
    bool operator==(const Alvo& outro) const { return caminho == outro.caminho; }
};

std::string nomear(const Alvo& a) { return a.papel.toStdString() + " \"" + a.nome.toStdString() + "\""; }
std::string nomear(const QString& papel, const QString& nome) { return nomear(Alvo{papel, nome, {}}); }

Alvo alvoDe(const Leitura& r, std::size_t i) {
    Alvo a{r[i].papel, r[i].nome, {}};
    for (std::size_t k = i;;) {
        int ordem = 0;
        for (std::size_t irmao = 0; irmao < k; ++irmao) ordem += r[irmao].pai == r[k].pai ? 1 : 0;
        a.caminho += QStringLiteral("/%1:%2#%3").arg(r[k].papel, r[k].nome).arg(ordem);
        if (r[k].pai < 0) break;
        k = static_cast<std::size_t>(r[k].pai);
    }
    return a;
}

class JanelaTeclado : public ::testing::Test {
protected:
    // The object with the keyboard focus in the main window; empty when none. A list says so
    // on its current item and an entry at times on its viewport: the walk is about the
    // list or the entry.
    Alvo focado(const Leitura& r) const {
        const teste::NoAcessivel* f = Focado(r);
        if (f == nullptr || f->janela != Janela(r, kTituloJanela)) return {};
        auto i = static_cast<std::size_t>(f - r.data());
        if (!interativo(r[i].papel) && r[i].pai >= 0 &&
            interativo(r[static_cast<std::size_t>(r[i].pai)].papel)) {
            i = static_cast<std::size_t>(r[i].pai);
        }
        return alvoDe(r, i);
    }

    // Presses `teclas` and waits until the focus is somewhere else than it was.
    void mover(teste::Execucao& e, const QString& teclas) {
        const Alvo antes = focado(e.l);
        ASSERT_NO_FATAL_FAILURE(e.tecla(teclas));
        ASSERT_TRUE(e.esperar([&](const Leitura& r) {
            const Alvo agora = focado(r);
            return !agora.vazio() && !(agora == antes);
        })) << teclas.toStdString()
            << " did not move the focus from " << nomear(antes) << Descrever(e.l);
    }

    // Tabs (or Shift+Tabs) until the object (`papel`, `nome`) has the focus; fails when a
    // whole round of the chain passes without reaching it.
    void irAte(teste::Execucao& e, const QString& papel, const QString& nome,
               const QString& tecla = QStringLiteral("Tab")) {
        ASSERT_TRUE(e.esperar([&](const Leitura& r) { return !focado(r).vazio(); }))
            << "nothing has the keyboard focus" << Descrever(e.l);
        std::vector<Alvo> vistos;
        while (!focado(e.l).eh(papel, nome)) {
            const Alvo atual = focado(e.l);
            if (std::find(vistos.begin(), vistos.end(), atual) != vistos.end()) {
                std::string cadeia;
                for (const Alvo& v : vistos) cadeia += "\n   " + nomear(v);
                FAIL() << nomear(papel, nome) << " is not on the Tab chain:" << cadeia << Descrever(e.l);
            }
            vistos.push_back(atual);
            ASSERT_NO_FATAL_FAILURE(mover(e, tecla));
        }
    }

    // Every field, selector, button and list the main window shows is on the Tab chain:
    // walks the whole round from the current focus.
    void tudoNaCadeia(teste::Execucao& e) {
        ASSERT_TRUE(e.esperar([&](const Leitura& r) { return !focado(r).vazio(); }))
            << "nothing has the keyboard focus" << Descrever(e.l);
        std::vector<Alvo> cadeia{focado(e.l)};
        for (;;) {
            ASSERT_NO_FATAL_FAILURE(mover(e, QStringLiteral("Tab")));
            const Alvo agora = focado(e.l);
            if (std::find(cadeia.begin(), cadeia.end(), agora) != cadeia.end()) break;
            cadeia.push_back(agora);
        }
        std::string percorrida;
        for (const Alvo& a : cadeia) percorrida += "\n   " + nomear(a);
        for (std::size_t i = 0; i < e.l.size(); ++i) {
            if (e.l[i].janela != e.principal() || !interativo(e.l[i].papel)) continue;
            const Alvo a = alvoDe(e.l, i);
            EXPECT_NE(std::find(cadeia.begin(), cadeia.end(), a), cadeia.end())
                << nomear(a) << " cannot be reached with Tab; the round was:" << percorrida;
        }
    }

    // Opens a section from the sidebar: Shift+Tab back to its button, Space (or Enter).
    void abrirSecao(teste::Execucao& e, const QString& botao, const QString& sinal,
                    const QString& tecla = QStringLiteral("space")) {
        ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("push button"), botao, QStringLiteral("shift+Tab")));
        ASSERT_NO_FATAL_FAILURE(e.tecla(tecla));
        ASSERT_TRUE(e.esperar([&](const Leitura& r) { return teste::Mostra(r, sinal); }))
            << botao.toStdString() << " did not open its section" << Descrever(e.l);
    }

    // Waits for the dialog titled `titulo`, moves to its button `botao` with Tab and presses
    // it with `tecla`; then gives the main window the keyboard back as a window manager would.
    void responderComTeclas(teste::Execucao& e, const QString& titulo, const QRegularExpression& mensagem,
                            const QRegularExpression& botao, const QString& tecla = QStringLiteral("space")) {
        const auto dialogo = [&](const Leitura& r) { return teste::Dialogo(r, titulo); };
        ASSERT_TRUE(e.esperar([&](const Leitura& r) { return dialogo(r) >= 0; }))
            << "no dialog \"" << titulo.toStdString() << "\"" << Descrever(e.l);
        ASSERT_NE(AcharPadrao(e.l, dialogo(e.l), QStringLiteral("label"), mensagem), nullptr)
            << "\"" << titulo.toStdString() << "\" does not say " << mensagem.pattern().toStdString()
            << Descrever(e.l);
        // A dialog has no window manager to give it the keyboard either.
        const auto saida = e.palco().x().executar(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QLatin1Char('^') + QRegularExpression::escape(titulo) + QLatin1Char('$')});
        const QString id = QString::fromLatin1(saida.texto).split(u'\n').value(0).trimmed();
        ASSERT_FALSE(id.isEmpty()) << "the dialog has no X window of its own";
        ASSERT_TRUE(e.palco().xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}));
        const auto botaoFocado = [&](const Leitura& r) {
            const teste::NoAcessivel* f = Focado(r);
            return f != nullptr && f->janela == dialogo(r) && f->papel == u"push button" &&
                   botao.match(f->nome).hasMatch();
        };
        for (int i = 0; i < 4 && !botaoFocado(e.l); ++i) {
            ASSERT_TRUE(e.esperar([&](const Leitura& r) {
                return Focado(r) != nullptr && Focado(r)->janela == dialogo(r);
            })) << "the dialog's buttons never took the focus"
                << Descrever(e.l);
            if (botaoFocado(e.l)) break;
            const QString antes = Focado(e.l)->nome;
            ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Tab")));
            ASSERT_TRUE(e.esperar([&](const Leitura& r) {
                return Focado(r) != nullptr && Focado(r)->nome != antes;
            })) << Descrever(e.l);
        }
        ASSERT_TRUE(botaoFocado(e.l)) << "no button " << botao.pattern().toStdString() << Descrever(e.l);
        ASSERT_NO_FATAL_FAILURE(e.tecla(tecla));
        ASSERT_TRUE(e.esperar([&](const Leitura& r) { return dialogo(r) < 0; }))
            << "\"" << titulo.toStdString() << "\" did not close" << Descrever(e.l);
        ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    }

    // Types into the field that has the focus and waits until it holds the text.
    void digitarAqui(teste::Execucao& e, const QString& texto) {
        const Alvo alvo = focado(e.l);
        ASSERT_FALSE(alvo.vazio());
        ASSERT_NO_FATAL_FAILURE(e.digitar(alvo.papel, alvo.nome, texto));
    }

    QString textoDe(teste::Execucao& e, const QString& papel, const QString& nome) {
        const teste::NoAcessivel* n = Achar(e.l, e.principal(), papel, nome);
        return n != nullptr ? teste::LeitorAtspi::texto(*n) : QString();
    }
};

TEST_F(JanelaTeclado, EverySectionAndEveryActionWithoutAPointer) {
    const teste::Palco palco;
    ASSERT_TRUE(palco.falha().isEmpty()) << palco.falha().toStdString();
    teste::DevnodeProcesso no({QStringLiteral("--fund"), kEndereco + QStringLiteral("=100")});
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    ASSERT_TRUE(palco.apontarPara(no.url()));
    ASSERT_TRUE(QDir().mkpath(palco.diretorioCarteiras()));
    ASSERT_TRUE(wallet::SalvarCarteira((palco.diretorioCarteiras() + QStringLiteral("/carteira_") +
                                        kEndereco.left(6) + QStringLiteral(".dat"))
                                           .toStdString(),
                                       kChave, kSenha.toStdString()));

    teste::Execucao e(palco);
    const auto pronto = [&](const QString& papel, const QString& nome) {
        return e.esperar(
            [&](const Leitura& r) { return Achar(r, Janela(r, kTituloJanela), papel, nome) != nullptr; });
    };

    // --- Login: the password entry has the focus; Enter unlocks ---------------------------------
    ASSERT_TRUE(pronto(QStringLiteral("password text"), QStringLiteral("Senha de Acesso"))) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    ASSERT_TRUE(e.esperar([&](const Leitura& r) { return focado(r).papel == u"password text"; }))
        << "the login screen does not start on the password" << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("password text"), QStringLiteral("Senha de Acesso")));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, kSenha));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return EnderecoNoDashboard(r, Janela(r, kTituloJanela)) == kEndereco;
    })) << Descrever(e.l);

    // --- Home: something has the focus at once; every action is on the chain ----------------------
    ASSERT_TRUE(e.esperar([&](const Leitura& r) { return !focado(r).vazio(); }))
        << "the dashboard opens with nothing focused: Tab has nowhere to start" << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("push button"), QStringLiteral("📋 Copiar")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(
        responderComTeclas(e, QStringLiteral("Copiado"),
                           Exato(QStringLiteral("Chave pública copiada para a área de transferência!")),
                           teste::BotaoOk(), QStringLiteral("Return")));
    // The balance card's own send button opens the send section.
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("push button"), QStringLiteral("↗️  Enviar Vobrix")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_TRUE(pronto(QStringLiteral("push button"), QStringLiteral("Revisar e Transmitir Transação")))
        << Descrever(e.l);

    // --- Settings: scheme, node selector, test, a contact --------------------------------------
    ASSERT_NO_FATAL_FAILURE(abrirSecao(e, QStringLiteral("⚙️  Configurações"),
                                       QStringLiteral("⚙️  Configurações & Temas")));
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("☀️ Modo Claro (Clean)")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    // The sidebar's scheme button says the other scheme once the light one is on.
    ASSERT_TRUE(pronto(QStringLiteral("push button"), QStringLiteral("🌙  Modo Noturno"))) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("🌙 Modo Noturno (Cyberpunk)")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_TRUE(pronto(QStringLiteral("push button"), QStringLiteral("☀️  Modo Claro")))
        << Descrever(e.l);

    const QString local = QStringLiteral("💻 Nó Local Dev (http://127.0.0.1:8080)");
    const QString proprio = QStringLiteral("⚙️ Personalizado");
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("combo box"), local));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Down")));
    ASSERT_TRUE(pronto(QStringLiteral("combo box"), proprio))
        << "the arrow did not choose the next node" << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(mover(e, QStringLiteral("Tab")));
    const Alvo entradaNo = focado(e.l);
    ASSERT_TRUE(entradaNo.nome.startsWith(u"Ex: ")) << nomear(entradaNo);
    ASSERT_NO_FATAL_FAILURE(e.apagar(entradaNo.papel, entradaNo.nome));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, no.url()));
    ASSERT_NO_FATAL_FAILURE(mover(e, QStringLiteral("Tab")));
    ASSERT_TRUE(
        focado(e.l).eh(QStringLiteral("push button"), QStringLiteral("⚡ Testar e Salvar Conexão RPC")))
        << nomear(focado(e.l));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return AcharPadrao(r, Janela(r, kTituloJanela), QStringLiteral("label"),
                           QRegularExpression(QStringLiteral(
                               R"(^🟢 Conectado com sucesso! Latência: \d+ ms$)"))) != nullptr;
    })) << Descrever(e.l);

    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("text"), QStringLiteral("Nome do Contato")));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, QStringLiteral("Loja")));
    ASSERT_NO_FATAL_FAILURE(mover(e, QStringLiteral("Tab")));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, kOutro));
    ASSERT_NO_FATAL_FAILURE(mover(e, QStringLiteral("Tab")));
    ASSERT_TRUE(focado(e.l).eh(QStringLiteral("push button"), QStringLiteral("Salvar no Catálogo")))
        << nomear(focado(e.l));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(responderComTeclas(
        e, QStringLiteral("Salvo"), Exato(QStringLiteral("Contato 'Loja' adicionado!")), teste::BotaoOk()));

    // --- Send: the contact with the arrows, the maximum, confirm with the keys -------------------
    ASSERT_NO_FATAL_FAILURE(
        abrirSecao(e, QStringLiteral("↗️  Enviar VBX"), QStringLiteral("↗️  Transferir Vobrix")));
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("combo box"), QStringLiteral("Selecione um contato salvo...")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Down")));
    const QString destino = QStringLiteral("Endereço do Destinatário (Chave Pública Hex)");
    ASSERT_TRUE(e.esperar([&](const Leitura&) {
        return textoDe(e, QStringLiteral("text"), destino) == kOutro;
    })) << "the arrow did not choose the contact"
        << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("push button"), QStringLiteral("Máximo")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    const QString quantia = QStringLiteral("Quantia em VBX");
    ASSERT_TRUE(e.esperar([&](const Leitura&) {
        return textoDe(e, QStringLiteral("text"), quantia) == u"99.99990000";
    })) << "\"Máximo\" did not fill in the balance less the fee"
        << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("text"), quantia, QStringLiteral("shift+Tab")));
    ASSERT_NO_FATAL_FAILURE(e.apagar(QStringLiteral("text"), quantia));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("Revisar e Transmitir Transação")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(
        responderComTeclas(e, QStringLiteral("Confirmar Envio"),
                           QRegularExpression(QStringLiteral("• Quantia: 2\\.00000000 VBX")),
                           QRegularExpression(QStringLiteral("^&?Sim$"))));
    ASSERT_NO_FATAL_FAILURE(responderComTeclas(
        e, QStringLiteral("Sucesso!"),
        Exato(QStringLiteral("Transação (Nonce #0) transmitida e incluída na mempool da rede!")),
        teste::BotaoOk(), QStringLiteral("Return")));
    EXPECT_TRUE(no.saida().contains(QStringLiteral("POST /transacao -> 200"))) << no.saida().toStdString();

    // --- Receive: copy, and the dialog closed with Escape ------------------------------------------
    ASSERT_NO_FATAL_FAILURE(abrirSecao(e, QStringLiteral("↙️  Receber"),
                                       QStringLiteral("↙️  Receber Vobrix"), QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("📋  Copiar Endereço Completo")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(
        responderComTeclas(e, QStringLiteral("Copiado!"),
                           Exato(QStringLiteral("Endereço copiado para a área de transferência.")),
                           teste::BotaoOk(), QStringLiteral("Escape")));

    // --- History: refresh, and the list of transfers is reachable -------------------------------
    ASSERT_NO_FATAL_FAILURE(
        abrirSecao(e, QStringLiteral("📜  Histórico"), QStringLiteral("📜  Histórico de Transações")));
    // The counterparty is the contact saved above: its name shows beside its address.
    const QString enviada =
        QStringLiteral(
            "Transferência Enviada: 2.0000 VBX. Contraparte: %1...%2 (Loja) | Nonce #0 | Taxa: 10000 tovrel")
            .arg(kOutro.left(8), kOutro.right(8));
    ASSERT_TRUE(e.esperar([&](const Leitura& r) { return teste::Mostra(r, enviada); })) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("🔄  Atualizar Histórico")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    EXPECT_TRUE(no.esperarSaida(QStringLiteral("GET /historico/"), teste::kLimite));

    // --- Validator panel ----------------------------------------------------------------------
    ASSERT_NO_FATAL_FAILURE(abrirSecao(e, QStringLiteral("🛡️  Validador PoS"),
                                       QStringLiteral("🔄 Atualizar Métricas Agora")));
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));

    // --- Offline signer: fields, sign, copy, save ----------------------------------------------
    ASSERT_NO_FATAL_FAILURE(abrirSecao(e, QStringLiteral("📴  Air-Gapped"),
                                       QStringLiteral("📴 Assinador de Transações Offline (Air-Gapped)"),
                                       QStringLiteral("KP_Enter")));
    ASSERT_NO_FATAL_FAILURE(tudoNaCadeia(e));
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("text"), QStringLiteral("Destinatário (Chave Pública)")));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, kOutro));
    ASSERT_NO_FATAL_FAILURE(mover(e, QStringLiteral("Tab")));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, QStringLiteral("1,5")));
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("text"), QStringLiteral("Nonce Sequencial")));
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("🔐 Assinar Transação Offline Agora")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(
        responderComTeclas(e, QStringLiteral("Transação Assinada com Sucesso!"),
                           QRegularExpression(QStringLiteral("^Sua transação \\(Nonce #1\\)")),
                           teste::BotaoOk(), QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("📋 Copiar Payload Assinado")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(responderComTeclas(
        e, QStringLiteral("Copiado!"),
        Exato(QStringLiteral("Transação assinada copiada para a área de transferência.")), teste::BotaoOk()));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("💾 Salvar Arquivo (.signedtx)")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(responderComTeclas(e, QStringLiteral("Arquivo Salvo!"),
                                               QRegularExpression(QStringLiteral("\\.signedtx$")),
                                               teste::BotaoOk()));
    EXPECT_EQ(QDir(palco.diretorioCarteiras()).entryList({QStringLiteral("*.signedtx")}, QDir::Files).size(),
              1);

    // --- Home again from the sidebar; the sidebar's scheme button --------------------------------
    ASSERT_NO_FATAL_FAILURE(
        abrirSecao(e, QStringLiteral("📊  Visão Geral"), QStringLiteral("Saldo Disponível")));
    ASSERT_NO_FATAL_FAILURE(irAte(e, QStringLiteral("push button"), QStringLiteral("☀️  Modo Claro")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_TRUE(pronto(QStringLiteral("push button"), QStringLiteral("🌙  Modo Noturno"))) << Descrever(e.l);

    // --- Lock, and unlock again with the keyboard ----------------------------------------------
    ASSERT_NO_FATAL_FAILURE(abrirSecao(e, QStringLiteral("⚙️  Configurações"),
                                       QStringLiteral("⚙️  Configurações & Temas")));
    ASSERT_NO_FATAL_FAILURE(
        irAte(e, QStringLiteral("push button"), QStringLiteral("🔒  Bloquear Carteira (Sair)")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("space")));
    ASSERT_TRUE(e.esperar([&](const Leitura& r) { return focado(r).papel == u"password text"; }))
        << "the login screen after locking does not start on the password" << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(digitarAqui(e, kSenha));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return EnderecoNoDashboard(r, Janela(r, kTituloJanela)) == kEndereco;
    })) << Descrever(e.l);

    ASSERT_TRUE(palco.x().PedirParaFechar(palco.janelaX()));
    EXPECT_TRUE(e.programa().terminou(teste::kLimite))
        << "the program did not end cleanly when its window was closed";
}

}  // namespace
