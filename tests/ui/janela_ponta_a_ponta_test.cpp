// The first run of the real vobrix-wallet, start to finish, the way a user does it: in a real
// X server (Xvfb), against the real vobrix-devnode, reading the screen over the accessibility
// bus (AT-SPI) as a screen reader does, and typing with real key presses (xdotool).
//
// Create a wallet: copy the 12 words from the creation screen, answer the two the quiz asks,
// choose a password, save; the dashboard opens, the foundation's gift arrives and the balance
// card shows it. Close the window; start the program again, type the password and Enter: the
// same wallet opens and the dashboard asks the node for that account.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <string>

#include "devnode_processo.h"
#include "janela_real.h"

namespace {

using namespace std::chrono_literals;
using teste::Achar;
using teste::AcharPadrao;
using teste::BotaoOk;
using teste::Descrever;
using teste::EnderecoNoDashboard;
using teste::Janela;
using teste::kLimite;
using teste::kTituloJanela;
using teste::Leitura;

const QString kSenha = QStringLiteral("cofre vobrix 42");

TEST(JanelaPontaAPonta, CreateReadingTheWordsPassTheQuizSeeTheGiftThenReopenAndUnlock) {
    const teste::Palco palco;
    ASSERT_TRUE(palco.falha().isEmpty()) << palco.falha().toStdString();
    teste::DevnodeProcesso no;
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    ASSERT_TRUE(palco.apontarPara(no.url()));

    const QString contaOk = QStringLiteral("GET /conta/%1 -> 200");
    QString endereco;

    // --- First run: create ------------------------------------------------------------------
    {
        teste::Execucao e(palco);
        ASSERT_TRUE(e.programa().rodando());
        ASSERT_NO_FATAL_FAILURE(teste::CriarCarteiraPelaTela(e, kSenha, endereco));

        // The dashboard of that wallet, the dialog naming the file written, and the gift.
        ASSERT_TRUE(e.esperar([&](const Leitura& r) {
            return Janela(r, QStringLiteral("Erro")) >= 0 ||
                   !EnderecoNoDashboard(r, Janela(r, kTituloJanela)).isEmpty();
        })) << "no dashboard after saving"
            << Descrever(e.l);
        ASSERT_LT(Janela(e.l, QStringLiteral("Erro")), 0) << Descrever(e.l);
        EXPECT_EQ(EnderecoNoDashboard(e.l, e.principal()), endereco);
        const QString nomeArquivo = QStringLiteral("carteira_") + endereco.left(6) + QStringLiteral(".dat");
        EXPECT_TRUE(QFile::exists(palco.diretorioCarteiras() + u'/' + nomeArquivo));
        const teste::NoAcessivel* curto = teste::RotuloEndereco(e.l, e.principal());
        ASSERT_NE(curto, nullptr) << Descrever(e.l);
        EXPECT_EQ(curto->nome, endereco.left(8) + QStringLiteral("...") + endereco.right(8));

        // The claim's dialog waits for the one naming the file: a window shows one at a time.
        EXPECT_TRUE(no.esperarSaida(QStringLiteral("POST /fundacao/reivindicar -> 200"), kLimite))
            << no.saida().toStdString();
        ASSERT_TRUE(e.esperar([](const Leitura& r) {
            return Janela(r, QStringLiteral("Carteira Pronta!")) >= 0;
        })) << Descrever(e.l);
        EXPECT_LT(Janela(e.l, QStringLiteral("👑 Fundação Oficial Consagrada!")), 0)
            << "two dialogs open at once" << Descrever(e.l);
        ASSERT_NO_FATAL_FAILURE(e.responder(
            QStringLiteral("Carteira Pronta!"),
            teste::Exato(
                QStringLiteral("Carteira '%1' criada e criptografada com sucesso!").arg(nomeArquivo)),
            BotaoOk()));
        ASSERT_NO_FATAL_FAILURE(e.responder(
            QStringLiteral("👑 Fundação Oficial Consagrada!"),
            teste::Exato(QStringLiteral("A Fundação Vobrix enviou 1000 VBX para a sua carteira.")),
            BotaoOk()))
            << no.saida().toStdString();
        ASSERT_TRUE(e.esperar([](const Leitura& r) {
            int janelas = 0;
            for (const auto& n : r) janelas += teste::EhJanela(n) ? 1 : 0;
            return janelas == 1 && Janela(r, kTituloJanela) >= 0;
        })) << "the dialogs did not close"
            << Descrever(e.l);

        // The gift arrives at a later poll; the card shows it when drawn again.
        ASSERT_TRUE(e.verSaldo(QStringLiteral("1000.0000 VBX")))
            << "the balance card never showed the gift" << Descrever(e.l) << "\n"
            << no.saida().toStdString();
        EXPECT_TRUE(no.esperarSaida(contaOk.arg(endereco), kLimite)) << no.saida().toStdString();
        // The sidebar drawn with that card says the node is online. (A reading is not atomic:
        // the one that saw the card may have read the sidebar just before it was redrawn.)
        EXPECT_TRUE(e.esperar([](const Leitura& r) {
            return AcharPadrao(r, Janela(r, kTituloJanela), QStringLiteral("label"),
                               QRegularExpression(QStringLiteral(R"(^🟢 Online \| Bloco #\d+$)"))) !=
                   nullptr;
        })) << Descrever(e.l);

        // The user closes the window: the program ends, cleanly.
        ASSERT_TRUE(palco.x().PedirParaFechar(palco.janelaX()));
        EXPECT_TRUE(e.programa().terminou(kLimite))
            << "the program did not end cleanly when its window was closed";
    }

    // --- Second run: unlock -------------------------------------------------------------------
    const auto consultas = [&] { return static_cast<int>(no.saida().count(contaOk.arg(endereco))); };
    const int consultasAntes = consultas();
    {
        teste::Execucao e(palco);
        ASSERT_TRUE(e.programa().rodando());
        ASSERT_TRUE(e.esperar([&](const Leitura& r) {
            return Achar(r, Janela(r, kTituloJanela), QStringLiteral("password text"),
                         QStringLiteral("Senha de Acesso")) != nullptr;
        })) << "no login screen on the second start"
            << Descrever(e.l);
        EXPECT_EQ(Janela(e.l, QStringLiteral("Erro")), -1) << Descrever(e.l);
        // The saved wallet is listed and chosen: the box shows its file.
        const teste::NoAcessivel* lista = AcharPadrao(e.l, e.principal(), QStringLiteral("combo box"),
                                                      QRegularExpression(QStringLiteral(".")));
        ASSERT_NE(lista, nullptr) << Descrever(e.l);
        EXPECT_EQ(lista->nome.toStdString(), (palco.diretorioCarteiras() + QStringLiteral("/carteira_") +
                                              endereco.left(6) + QStringLiteral(".dat"))
                                                 .toStdString());

        ASSERT_NO_FATAL_FAILURE(e.focarJanela());
        ASSERT_NO_FATAL_FAILURE(
            e.digitar(QStringLiteral("password text"), QStringLiteral("Senha de Acesso"), kSenha));
        EXPECT_EQ(consultas(), consultasAntes) << "nothing is unlocked before Enter";
        ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));

        ASSERT_TRUE(e.esperar([&](const Leitura& r) {
            return Janela(r, QStringLiteral("Erro")) >= 0 ||
                   !EnderecoNoDashboard(r, Janela(r, kTituloJanela)).isEmpty();
        })) << "no dashboard after Enter"
            << Descrever(e.l);
        ASSERT_EQ(Janela(e.l, QStringLiteral("Erro")), -1) << Descrever(e.l);
        EXPECT_EQ(EnderecoNoDashboard(e.l, e.principal()), endereco);

        // The dashboard polls this account again, and its balance is the gift, claimed once.
        EXPECT_TRUE(e.esperar([&](const Leitura&) { return consultas() > consultasAntes; }))
            << no.saida().toStdString();
        EXPECT_TRUE(e.verSaldo(QStringLiteral("1000.0000 VBX"))) << Descrever(e.l);
        EXPECT_EQ(no.saida().count(QStringLiteral("/fundacao/reivindicar")), 1) << "an unlock never claims";

        ASSERT_TRUE(palco.x().PedirParaFechar(palco.janelaX()));
        EXPECT_TRUE(e.programa().terminou(kLimite))
            << "the program did not end cleanly when its window was closed";
    }
}

}  // namespace
