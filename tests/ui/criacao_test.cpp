// Wallet creation, the backup quiz and the foundation claim, driven through the widgets in a
// throw-away profile, against the scripted node or the simulated one.

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "network/api_cliente.h"
#include "no_falso.h"
#include "no_simulado.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/telas.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;

// Drives wallet creation from the screen with twelve fresh words, through the quiz that asks for
// one word from each half plus a password, to the saved file, the dashboard and the foundation
// claim. abrirCriacao reads the shown words, and irAoQuiz moves on and keeps the quiz in a
// QPointer. responder fills and submits the quiz and returns the error shown. respostas works out
// the right answers by reading, from the placeholders, which positions the quiz asks for. The
// constants are the exact error texts and the claim dialog's title.
const QString kErroPalavras = QStringLiteral("Palavras incorretas! Verifique sua anotação e tente novamente.");
const QString kErroTamanho = QStringLiteral("A senha deve conter pelo menos 6 caracteres");
const QString kErroConfirmacao = QStringLiteral("As senhas digitadas não coincidem");
const QString kTituloFundacao = QStringLiteral("👑 Fundação Oficial Consagrada!");

// The position a quiz entry asks for, read from what it shows ("Palavra #3").
int posicaoPedida(const QLineEdit* entrada) {
    // Turns the placeholder "Palavra #N" into N, so "Palavra #3" gives 3. Anything else gives -1,
    // which respostas turns into an out-of-range index and an empty answer.
    const auto m = QRegularExpression(QStringLiteral(R"(^Palavra #(\d+)$)")).match(entrada->placeholderText());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// quiz is set by irAoQuiz; entrada, responder and respostas work only after it.
class Criacao : public telas_apoio::TesteDeTela {
protected:
    // The creation screen; returns its twelve words as shown.
    QStringList abrirCriacao() {
        ui::ExibirTelaSetup(&janela);
        QStringList palavras;
        for (int i = 1; i <= 12; ++i) {
            // A missing label adds an empty word, so the list keeps twelve entries in their
            // positions.
            auto* rotulo = apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("palavra%1").arg(i));
            palavras << (rotulo != nullptr ? rotulo->text() : QString());
        }
        return palavras;
    }

    // From the creation screen to the quiz, as the user does.
    void irAoQuiz() {
        apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoJaAnotei"))->click();
        // Taken right after the click, because the quiz has already replaced the central widget by
        // then.
        quiz = janela.centralWidget();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the creation screen goes
        // ASSERT_EQ in a void helper only returns from the helper; the test itself continues.
        ASSERT_EQ(quiz->objectName(), "telaQuiz");
    }

    [[nodiscard]] QLineEdit* entrada(const char* nome) const {
        return apoio::Achar<QLineEdit>(quiz, QString::fromLatin1(nome));
    }

    // Fills the quiz and presses the button; returns the error shown, if any.
    QString responder(const QString& p1, const QString& p2, const QString& senha, const QString& confirmacao) {
        entrada("entradaPalavra1")->setText(p1);
        entrada("entradaPalavra2")->setText(p2);
        entrada("entradaNovaSenha")->setText(senha);
        entrada("entradaConfirmacaoSenha")->setText(confirmacao);
        // Presses and waits for the background save's outcome. FecharDialogo then returns the
        // error text, which the tests expect to be "<nenhum>" when no error box opened.
        EXPECT_TRUE(telas_apoio::PressionarEEsperar(
            janela, apoio::Achar<QPushButton>(quiz, QStringLiteral("botaoCriptografarSalvar"))));
        return telas_apoio::FecharDialogo(ui::kDialogoErro);
    }

    // The right answers for the words shown.
    [[nodiscard]] std::pair<QString, QString> respostas(const QStringList& palavras) const {
        // Positions are 1-based, so position 3 maps to palavras[2].
        return {palavras.value(posicaoPedida(entrada("entradaPalavra1")) - 1),
                palavras.value(posicaoPedida(entrada("entradaPalavra2")) - 1)};
    }

    static std::string enderecoDe(const QStringList& palavras) {
        // The key comes from the twelve words joined by single spaces; the result is empty if they
        // do not form a key.
        auto chave = wallet::ObterChavePrivadaDeTexto(palavras.join(u' ').toStdString());
        return chave ? wallet::ObterEnderecoHexString(*chave) : std::string();
    }

    // Becomes null if the quiz widget is deleted, so a stale screen is never used.
    QPointer<QWidget> quiz;
};

TEST_F(Criacao, ShowsTwelveNumberedWordsNewOnEveryVisit) {
    const QStringList palavras = abrirCriacao();
    const auto& lista = wallet::ListaPalavras(wallet::Idioma::Portugues);
    for (const QString& p : palavras) {
        // Every shown word must come from the Portuguese word list.
        EXPECT_NE(std::find(lista.begin(), lista.end(), p.toStdString()), lista.end()) << p.toStdString();
    }
    EXPECT_TRUE(wallet::ValidarMnemonic(palavras.join(u' ').toStdString()));
    QStringList numeros;
    // The number tags are painted text items, picked out by their leading '#'; they are
    // zero-padded to two digits.
    for (auto* t : janela.centralWidget()->findChildren<ui::TextoPintado*>()) {
        if (t->texto().startsWith(u'#')) numeros << t->texto();
    }
    EXPECT_EQ(numeros, (QStringList{"#01", "#02", "#03", "#04", "#05", "#06", "#07", "#08", "#09", "#10", "#11", "#12"}));

    // Back with no wallet on disk: the creation screen again, with other words.
    apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoVoltarInicio"))->click();
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaSetup");
    QStringList novas;
    for (int i = 1; i <= 12; ++i) {
        novas << apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("palavra%1").arg(i))->text();
    }
    // Going back draws another mnemonic, so the words differ.
    EXPECT_NE(novas, palavras);
}

TEST_F(Criacao, QuizAsksOneOfTheFirstSixAndOneOfTheLastSixAndEveryPairOccurs) {
    // Zero entropy gives one fixed mnemonic; only the positions drawn matter here.
    auto mnemonic = wallet::MnemonicDeEntropia(std::array<unsigned char, 16>{});
    ASSERT_TRUE(mnemonic.has_value());
    std::set<std::pair<int, int>> pares;
    // Each of the 800 screens draws its own pair of positions.
    for (int i = 0; i < 800; ++i) {
        ui::ExibirQuizVerificacao(&janela, *mnemonic);
        QWidget* tela = janela.centralWidget();
        const int a = posicaoPedida(apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaPalavra1")));
        const int b = posicaoPedida(apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaPalavra2")));
        ASSERT_TRUE(a >= 1 && a <= 6) << a;
        ASSERT_TRUE(b >= 7 && b <= 12) << b;
        pares.emplace(a, b);
        // Deletes each screen before the next one, so the 800 screens do not pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // 36 equally likely pairs: after 800 draws a missing one has odds below 1e-8.
    EXPECT_EQ(pares.size(), 36U);
}

TEST_F(Criacao, QuizChecksWordsThenLengthThenConfirmationAndKeepsEverything) {
    const QStringList palavras = abrirCriacao();
    irAoQuiz();
    const int a = posicaoPedida(entrada("entradaPalavra1"));
    const int b = posicaoPedida(entrada("entradaPalavra2"));
    const auto [certa1, certa2] = respostas(palavras);
    // If position 1 is asked, the second word is used; otherwise the first. Either way it is a
    // word of the mnemonic but not at the position asked.
    const QString outra = palavras.value(a == 1 ? 1 : 0);  // a word of the mnemonic, not the one asked
    // The right first word with a space after its first two letters. This shows an inner blank is
    // refused while outer blanks are trimmed.
    const QString partida = certa1.left(2) + u' ' + certa1.mid(2);

    const struct {
        const char* caso;
        QString p1, p2, senha, confirmacao, erro;
    } casos[] = {
        {"palavra errada e senha curta", outra, certa2, "1", "2", kErroPalavras},
        {"segunda errada", certa1, certa1, "123456", "123456", kErroPalavras},
        {"em branco", QString(), certa2, "123456", "123456", kErroPalavras},
        {"branco no meio", partida, certa2, "123456", "123456", kErroPalavras},
        {"maiúsculas e brancos aceitos, senha de 5", "  " + certa1.toUpper() + "\t", " " + certa2 + " ", "12345",
         "12345", kErroTamanho},
        {"cinco caracteres acentuados", certa1, certa2, "ãéíõú", "ãéíõú", kErroTamanho},
        {"confirmação difere em um caractere", certa1, certa2, "segredo", "segreda", kErroConfirmacao},
        {"confirmação sem o branco final", certa1, certa2, "segredo ", "segredo", kErroConfirmacao},
    };
    // The first case is wrong on both words and length but reports the words, which shows the
    // order of the checks. The accented case shows length counts characters, five here. The last
    // case shows password blanks are not trimmed.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(responder(c.p1, c.p2, c.senha, c.confirmacao), c.erro);
        EXPECT_EQ(janela.centralWidget(), quiz.data());
        EXPECT_EQ(posicaoPedida(entrada("entradaPalavra1")), a);  // fixed for this screen
        EXPECT_EQ(posicaoPedida(entrada("entradaPalavra2")), b);
        EXPECT_EQ(entrada("entradaPalavra1")->text(), c.p1);
        EXPECT_EQ(entrada("entradaNovaSenha")->text(), c.senha);
        EXPECT_EQ(entrada("entradaConfirmacaoSenha")->text(), c.confirmacao);
    }
    // No refusal wrote a wallet file.
    EXPECT_TRUE(wallet::ListarCarteiras().empty());
}

TEST_F(Criacao, SavesUnderTheAddressNameAndTheNextLoginListsIt) {
    const QStringList palavras = abrirCriacao();
    irAoQuiz();
    const auto [p1, p2] = respostas(palavras);
    const std::string endereco = enderecoDe(palavras);
    // The first six characters of the address name the file; an address starting 02abcd gives
    // carteira_02abcd.dat.
    const QString nome = QStringLiteral("carteira_%1.dat").arg(QString::fromStdString(endereco.substr(0, 6)));

    // An upper-cased first word is accepted, and the password keeps its surrounding blanks.
    ASSERT_EQ(responder(p1.toUpper(), p2, " senha longa ", " senha longa "), "<nenhum>");
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Carteira '%1' criada e criptografada com sucesso!").arg(nome));
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela).toStdString(), endereco);
    // The node is down: the claim fails quietly.
    telas_apoio::EsperarSegundoPlano();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoErro), nullptr);

    // The file holds the words as generated, under the password with its blanks.
    const std::string caminho = perfil.configuracao().toStdString() + "/moeda_wallet/" + nome.toStdString();
    // Opens only with the exact password, blanks included.
    auto guardado = wallet::CarregarCarteira(caminho, " senha longa ");
    ASSERT_TRUE(guardado.has_value());
    // The file holds the generated words joined by single spaces.
    EXPECT_EQ(QString::fromStdString(std::string(guardado->ver())), palavras.join(u' '));

    ui::ExibirTelaInicial(&janela);
    QWidget* login = janela.centralWidget();
    ASSERT_EQ(login->objectName(), "telaLogin");
    auto* selecao = apoio::Achar<QComboBox>(login, QStringLiteral("selecaoCarteira"));
    // The new file is the only wallet the login lists.
    ASSERT_EQ(selecao->count(), 1);
    EXPECT_EQ(selecao->currentText().toStdString(), caminho);
    // The password without its blanks is refused, so the blanks are part of it.
    apoio::Achar<QLineEdit>(login, QStringLiteral("entradaSenha"))->setText(QStringLiteral("senha longa"));
    auto* desbloquear = apoio::Achar<QPushButton>(login, QStringLiteral("botaoDesbloquear"));
    ASSERT_TRUE(telas_apoio::PressionarEEsperar(janela, desbloquear));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro),
              "Senha incorreta ou arquivo de carteira corrompido: senha incorreta");
    apoio::Achar<QLineEdit>(login, QStringLiteral("entradaSenha"))->setText(QStringLiteral(" senha longa "));
    ASSERT_TRUE(telas_apoio::PressionarEEsperar(janela, desbloquear));
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela).toStdString(), endereco);
}

TEST_F(Criacao, TheSaveRunsInTheBackgroundWithTheQuizDisabled) {
    const QStringList palavras = abrirCriacao();
    irAoQuiz();
    const auto [p1, p2] = respostas(palavras);
    entrada("entradaPalavra1")->setText(p1);
    entrada("entradaPalavra2")->setText(p2);
    entrada("entradaNovaSenha")->setText(QStringLiteral("123456"));
    entrada("entradaConfirmacaoSenha")->setText(QStringLiteral("123456"));
    auto* botao = apoio::Achar<QPushButton>(quiz, QStringLiteral("botaoCriptografarSalvar"));
    // click returns before scrypt ends, so the disabled state can be checked while the save runs.
    botao->click();
    // Back from the press while scrypt works: nothing can be pressed or typed meanwhile.
    EXPECT_EQ(janela.centralWidget(), quiz.data());
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_FALSE(entrada("entradaNovaSenha")->isEnabled());
    EXPECT_FALSE(apoio::Achar<QPushButton>(quiz, QStringLiteral("botaoCancelar"))->isEnabled());
    EXPECT_EQ(botao->text(), "Salvando...");
    // Waits until the background save finishes.
    ASSERT_TRUE(telas_apoio::EsperarAcao(janela, botao));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao).left(10), "Carteira '");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela).toStdString(), enderecoDe(palavras));
}

TEST_F(Criacao, AFileOfAnotherWalletUnderTheSameNameIsLeftAlone) {
    const QStringList palavras = abrirCriacao();
    irAoQuiz();
    const std::string endereco = enderecoDe(palavras);
    const QString ocupado = QStringLiteral("carteira_%1.dat").arg(QString::fromStdString(endereco.substr(0, 6)));
    // When the address-based name is taken, "_2" is inserted before ".dat".
    const QString segundo = QStringLiteral("carteira_%1_2.dat").arg(QString::fromStdString(endereco.substr(0, 6)));
    // What another wallet whose address starts the same way left on disk.
    ASSERT_TRUE(wallet::SalvarCarteira(ocupado.toStdString(),
                                       "0000000000000000000000000000000000000000000000000000000000000001", "123456"));
    // The checks read both names from the profile's moeda_wallet directory, where the relative
    // name given to SalvarCarteira was written.
    const QString dir = perfil.configuracao() + QStringLiteral("/moeda_wallet/");
    const QByteArray antes = telas_apoio::LerArquivo(dir + ocupado);

    const auto [p1, p2] = respostas(palavras);
    ASSERT_EQ(responder(p1, p2, "123456", "123456"), "<nenhum>");
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Carteira '%1' criada e criptografada com sucesso!").arg(segundo));
    // The other wallet's file keeps the same bytes.
    EXPECT_EQ(telas_apoio::LerArquivo(dir + ocupado), antes);
    auto novo = wallet::CarregarCarteira((dir + segundo).toStdString(), "123456");
    ASSERT_TRUE(novo.has_value());
    EXPECT_EQ(QString::fromStdString(std::string(novo->ver())), palavras.join(u' '));
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela).toStdString(), endereco);
}

TEST_F(Criacao, TheNodeGrantsTheClaimOverTheDashboardAndTheBalanceFollows) {
    // Atomic because the node's logging callback runs on the node's thread.
    std::atomic<int> reivindicacoes{0};
    devnode::Config config;
    config.porta = 0;
    config.intervaloBloco = 0ms;
    config.manterConexoes = false;
    config.registrar = [&](std::string_view linha) {
        // Counts every logged line that mentions the claim path.
        if (linha.find("/fundacao/reivindicar") != std::string_view::npos) ++reivindicacoes;
    };
    devnode::NoSimulado no(config);
    ASSERT_TRUE(no.Iniciar().has_value());
    network::SetNodeURL(no.URL());
    // Polls every 50 ms, so the balance catches up with the grant quickly.
    ui::DefinirIntervaloStatus(50ms);

    const QStringList palavras = abrirCriacao();
    irAoQuiz();
    const auto [p1, p2] = respostas(palavras);
    ASSERT_EQ(responder(p1, p2, "123456", "123456"), "<nenhum>");
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));

    // Both dialogs come over the dashboard, one after the other: the claim's waits until the
    // one naming the file is answered.
    ASSERT_TRUE(apoio::EsperarAte([&] {
        const auto caixas = janela.findChildren<QMessageBox*>();
        return std::ranges::any_of(caixas, [](const QMessageBox* c) { return c->windowTitle() == kTituloFundacao; });
    })) << "the claim's dialog was never asked for";
    // The only information box open is the one naming the file, even though the claim's box
    // already exists.
    QMessageBox* pronta = apoio::DialogoAberto(ui::kDialogoInformacao);
    ASSERT_NE(pronta, nullptr);
    EXPECT_EQ(pronta->windowTitle(), QStringLiteral("Carteira Pronta!"));
    EXPECT_EQ(pronta->parentWidget(), &janela);
    int abertos = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) abertos += qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible();
    // Exactly one message box is visible while the claim's box waits.
    EXPECT_EQ(abertos, 1);
    // Answering Ok lets the claim's box show next.
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoInformacao, QMessageBox::Ok));
    ASSERT_TRUE(apoio::EsperarAte([] {
        const QMessageBox* c = apoio::DialogoAberto(ui::kDialogoInformacao);
        return c != nullptr && c->windowTitle() == kTituloFundacao;
    }));
    QMessageBox* fundacao = apoio::DialogoAberto(ui::kDialogoInformacao);
    EXPECT_EQ(fundacao->text(), "A Fundação Vobrix enviou 1000 VBX para a sua carteira.");
    EXPECT_EQ(fundacao->parentWidget(), &janela);
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaDashboard");

    auto* saldo = janela.centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldo"));
    ASSERT_NE(saldo, nullptr);
    // After the grant, the next status poll shows 1000 with four decimals.
    EXPECT_TRUE(apoio::EsperarAte([&] { return saldo->valor() == "1000.0000 VBX"; })) << saldo->valor().toStdString();
    // Only one claim request reached the node.
    EXPECT_EQ(reivindicacoes.load(), 1);
}

TEST_F(Criacao, ARefusedClaimShowsNothing) {
    teste::NoFalso no;
    // The node answers 200 but with sucesso false, which the screen treats as a refusal.
    no.Responder("POST", "/fundacao/reivindicar", 200, R"({"sucesso": false, "mensagem": "já reivindicado"})");
    network::SetNodeURL(no.URL());
    const QStringList palavras = abrirCriacao();
    irAoQuiz();
    const auto [p1, p2] = respostas(palavras);
    ASSERT_EQ(responder(p1, p2, "123456", "123456"), "<nenhum>");
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao).left(9), "Carteira ");
    telas_apoio::EsperarSegundoPlano();
    // The refusal opens no box.
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);

    // The one request named the new wallet's address.
    std::vector<teste::RequisicaoRecebida> pedidos;
    for (const auto& r : no.Recebidas()) {
        if (r.caminho == "/fundacao/reivindicar") pedidos.push_back(r);
    }
    ASSERT_EQ(pedidos.size(), 1U);
    // The body is exactly one JSON field holding the new address.
    EXPECT_EQ(pedidos[0].corpo, R"({"endereco":")" + enderecoDe(palavras) + R"("})");
}

TEST_F(Criacao, QuizFormKeyboardNamesAndWayBack) {
    abrirCriacao();
    // SemNomeAcessivel lists widgets without an accessible name, and none are expected.
    EXPECT_EQ(telas_apoio::SemNomeAcessivel(janela.centralWidget()), QStringList());
    EXPECT_EQ(telas_apoio::OrdemTab(apoio::Achar(janela.centralWidget(), QStringLiteral("botaoJaAnotei"))),
              (QStringList{"botaoJaAnotei", "botaoVoltarInicio"}));
    irAoQuiz();
    EXPECT_EQ(telas_apoio::SemNomeAcessivel(quiz), QStringList());
    for (const char* nome : {"entradaPalavra1", "entradaPalavra2"}) {
        // Each word field's accessible name repeats its placeholder with the position asked.
        EXPECT_EQ(entrada(nome)->accessibleName(), QStringLiteral("Palavra #%1").arg(posicaoPedida(entrada(nome))));
    }
    EXPECT_EQ(entrada("entradaNovaSenha")->accessibleName(), "Nova Senha de Acesso");
    EXPECT_EQ(entrada("entradaConfirmacaoSenha")->accessibleName(), "Confirme sua senha");
    EXPECT_EQ(entrada("entradaConfirmacaoSenha")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(telas_apoio::OrdemTab(entrada("entradaPalavra1")),
              (QStringList{"entradaPalavra1", "entradaPalavra2", "entradaNovaSenha", "entradaConfirmacaoSenha",
                           "botaoCriptografarSalvar", "botaoCancelar"}));

    // Enter in the confirmation saves (here: refuses the empty words).
    QTest::keyClick(entrada("entradaConfirmacaoSenha"), Qt::Key_Return);
    // Enter in the confirmation field triggers the save button, which refuses the empty words.
    EXPECT_TRUE(telas_apoio::EsperarAcao(janela, apoio::Achar<QPushButton>(quiz, QStringLiteral("botaoCriptografarSalvar"))));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), kErroPalavras);

    apoio::Achar<QPushButton>(quiz, QStringLiteral("botaoCancelar"))->click();
    // Cancelling returns to the setup screen without writing a wallet.
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaSetup");
    EXPECT_TRUE(wallet::ListarCarteiras().empty());
}

TEST_F(Criacao, AQuizForFewerThanTwelveWordsShowsTheCreationScreen) {
    // Eleven words, one short of twelve, are not accepted for a quiz.
    ui::ExibirQuizVerificacao(&janela, wallet::TextoSecreto("um dois tres quatro cinco seis sete oito nove dez onze"));
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaSetup");
}

// On a phone the twelve words stand in four columns: the widest words of the list must be shown
// whole inside the window, not pushed past its edge.
TEST_F(Criacao, NoTelefoneAsPalavrasMaisLargasCabemNaJanela) {
    // Switches the app to mobile layout, and it is switched back before the checks report.
    ui::DefinirDispositivoMovel(true);
    // A phone-sized window, 390 by 844.
    janela.resize(390, 844);
    janela.show();
    abrirCriacao();
    std::vector<QLabel*> rotulos;
    for (int i = 1; i <= 12; ++i) {
        auto* rotulo = apoio::Achar<QLabel>(janela.centralWidget(), QStringLiteral("palavra%1").arg(i));
        ASSERT_NE(rotulo, nullptr);
        rotulo->setText(QStringLiteral("mensagem"));  // the widest word of the Portuguese list
        rotulos.push_back(rotulo);
    }
    // A label's right edge in window coordinates.
    const auto direita = [&](const QLabel* r) { return r->mapTo(&janela, QPoint(r->width(), 0)).x(); };
    // Waits because the layout settles after the window is shown.
    const bool cabem = apoio::EsperarAte([&] {
        return std::ranges::all_of(rotulos, [&](const QLabel* r) { return r->isVisible() && direita(r) <= janela.width(); });
    });
    ui::DefinirDispositivoMovel(false);
    // Reports where the fourth word, the rightmost of the first row, ends.
    EXPECT_TRUE(cabem) << "fourth word ends at " << direita(rotulos[3]) << " in a window " << janela.width() << " wide";
    EXPECT_EQ(rotulos[0]->y(), rotulos[3]->y());  // still four to a row
}

}  // namespace
