// The whole first run through the start-up path the program takes (ui::Iniciar), against the
// real vobrix-devnode: create a wallet, pass the quiz, get the foundation's gift, see it as the
// balance; then start again and unlock the wallet with its password.
//
// Driven in-process, so every widget and dialog can be checked directly. The same flow on the
// real binary, read over the accessibility bus and typed with real key presses, is
// janela_ponta_a_ponta_test.cpp.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include "devnode_processo.h"
#include "network/api_cliente.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/aplicacao.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/theme.h"
#include "wallet/chaves.h"

namespace {

using namespace std::chrono_literals;

QString saldo(const QMainWindow& janela) {
    auto* v = janela.centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldo"));
    return v != nullptr ? v->valor() : QString();
}

TEST(PontaAPonta, CreateClaimSeeTheBalanceThenUnlockOnTheNextStart) {
    apoio::PerfilTemporario perfil(/*mudarDiretorio=*/true);
    teste::DevnodeProcesso no;
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    perfil.escreverConfiguracao(QStringLiteral("io.vobrix.wallet/preferencias.conf"),
                                "[General]\nrpc_url=" + no.url().toUtf8() + "\n");
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
    ui::DefinirIntervaloStatus(100ms);

    QString endereco;
    {
        const auto janela = ui::Iniciar(*apoio::Aplicacao());
        janela->show();
        ASSERT_EQ(janela->centralWidget()->objectName(), "telaSetup");
        QStringList palavras;
        for (int i = 1; i <= 12; ++i) {
            palavras << apoio::Achar<QLabel>(janela->centralWidget(), QStringLiteral("palavra%1").arg(i))->text();
        }
        apoio::Achar<QPushButton>(janela->centralWidget(), QStringLiteral("botaoJaAnotei"))->click();
        QWidget* quiz = janela->centralWidget();
        ASSERT_EQ(quiz->objectName(), "telaQuiz");
        for (const char* nome : {"entradaPalavra1", "entradaPalavra2"}) {
            auto* e = apoio::Achar<QLineEdit>(quiz, QString::fromLatin1(nome));
            const int pos = QRegularExpression(QStringLiteral(R"(\d+)")).match(e->placeholderText()).captured().toInt();
            QTest::keyClicks(e, palavras.value(pos - 1));  // the Portuguese list is plain ASCII
        }
        QTest::keyClicks(apoio::Achar<QLineEdit>(quiz, QStringLiteral("entradaNovaSenha")), QStringLiteral("minha senha"));
        auto* confirmacao = apoio::Achar<QLineEdit>(quiz, QStringLiteral("entradaConfirmacaoSenha"));
        QTest::keyClicks(confirmacao, QStringLiteral("minha senha"));
        QTest::keyClick(confirmacao, Qt::Key_Return);
        ASSERT_TRUE(telas_apoio::EsperarAcao(*janela, apoio::Achar<QPushButton>(quiz, QStringLiteral("botaoCriptografarSalvar"))));

        ASSERT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
        ASSERT_EQ(janela->centralWidget()->objectName(), "telaDashboard");
        endereco = telas_apoio::EnderecoNoDashboard(*janela);
        ASSERT_EQ(endereco.size(), 66);
        // The claim's dialog comes over the dashboard with the node's message, once the one
        // naming the file is answered.
        ASSERT_TRUE(telas_apoio::FecharDialogo(ui::kDialogoInformacao).startsWith(QStringLiteral("Carteira '")));
        QString mensagemFundacao;
        ASSERT_TRUE(apoio::EsperarAte([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* caixa = qobject_cast<QMessageBox*>(w);
                if (caixa != nullptr && caixa->isVisible() && caixa->windowTitle() == u"👑 Fundação Oficial Consagrada!") {
                    mensagemFundacao = caixa->text();
                }
            }
            return !mensagemFundacao.isEmpty();
        }));
        EXPECT_EQ(mensagemFundacao, "A Fundação Vobrix enviou 1000 VBX para a sua carteira.");
        EXPECT_TRUE(apoio::EsperarAte([&] { return saldo(*janela) == "1000.0000 VBX"; })) << saldo(*janela).toStdString();
        EXPECT_TRUE(no.saida().contains(QStringLiteral("POST /fundacao/reivindicar -> 200")));
        apoio::FecharTodosDialogos();
        janela->close();
    }
    ASSERT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));

    // The next start: the wallet is listed and chosen; the password is all that is asked.
    const auto janela = ui::Iniciar(*apoio::Aplicacao());
    janela->show();
    QWidget* login = janela->centralWidget();
    ASSERT_EQ(login->objectName(), "telaLogin");
    EXPECT_EQ(apoio::Achar<QComboBox>(login, QStringLiteral("selecaoCarteira"))->currentText(),
              perfil.configuracao() + "/moeda_wallet/carteira_" + endereco.left(6) + ".dat");
    auto* senha = apoio::Achar<QLineEdit>(login, QStringLiteral("entradaSenha"));
    QTest::keyClicks(senha, QStringLiteral("minha senha"));
    QTest::keyClick(senha, Qt::Key_Return);
    ASSERT_TRUE(telas_apoio::EsperarAcao(*janela, apoio::Achar<QPushButton>(login, QStringLiteral("botaoDesbloquear"))));
    ASSERT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), "<nenhum>");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(*janela), endereco);
    EXPECT_TRUE(apoio::EsperarAte([&] { return saldo(*janela) == "1000.0000 VBX"; })) << saldo(*janela).toStdString();
    EXPECT_EQ(no.saida().count(QStringLiteral("/fundacao/reivindicar")), 1) << "an unlock never claims";
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);

    janela->setCentralWidget(new QWidget);
    EXPECT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
    ui::DefinirIntervaloStatus(3s);
    network::SetNodeURL(network::kNodeURLPadrao);
}

}  // namespace
