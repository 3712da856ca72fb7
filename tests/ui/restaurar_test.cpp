// The restore screen, driven through its widgets in a throw-away profile.

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "network/api_cliente.h"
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

// Vectors of tests/data/keys.json.
const char kPalavrasIngles12[] = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";
// Expected address for kPalavrasIngles12, which is also what the uppercase, two-line case must
// produce.
const char kEnderecoIngles12[] = "022cf2e6b7cb13e52450bfc693be6414286dfd76edcd2de382d66242d30c15b2eb";
const char kPalavrasIngles24[] =
    "ordinary quantum slow step rare burger fossil label echo trend ozone post thrive waste despair victory code "
    "lazy match company window inch term glare";
const char kEnderecoIngles24[] = "025dec8a06afc0f8c72edac8b8c0f76f72ad7b09690890d96ad7609bb3d3d4350e";
const char kPalavrasPortugues12[] =
    "amistoso acampar frente testado resenha expandir ileso rejeitar pantanal aceitar elenco peneira";
const char kEnderecoPortugues12[] = "02d31ec9315bf3319c1f21b9365e7c3638c273a882e8eba20e4e0c3dd667dbcdc9";
// Key used by most cases; its file name comes out as carteira_0279be.dat.
const char kChaveUm[] = "0000000000000000000000000000000000000000000000000000000000000001";
const char kEnderecoUm[] = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";

// Two keys whose addresses share their first six characters, "024b4c".
const char kChaveColisaoA[] = "00000000000000000000000000000000000000000000000000000000000001b8";
// Both addresses produce the file name carteira_024b4c.dat, so the second restore has to choose
// another name.
const char kEnderecoColisaoA[] = "024b4c722cdafe6b53b6159caa1834e391a7dbfe1ceb3c3046218467b781380011";
const char kChaveColisaoB[] = "00000000000000000000000000000000000000000000000000000000000002bf";
const char kEnderecoColisaoB[] = "024b4caaaaf5399535d822371d63965216d1b53584d89a84e9d868395a70b3d804";

// Shown for any text that is neither a valid mnemonic nor 64 hex digits. This includes empty text
// and a bad checksum, even though Portuguese words are also accepted.
const QString kErroFormato = QStringLiteral(
    "Formato inválido! Insira 12 palavras em inglês válidas ou uma chave privada hex de 64 caracteres.");
// The length counts characters, not UTF-8 bytes.
const QString kErroSenha = QStringLiteral("A senha deve ter pelo menos 6 caracteres");

// Each test starts on the restore screen, in the throw-away profile that TesteDeTela provides.
class Restaurar : public telas_apoio::TesteDeTela {
protected:
    void SetUp() override {
        TesteDeTela::SetUp();
        abrir();
    }

    // Shows the screen again and re-points tela; this is needed after a restore has moved the
    // window to the dashboard.
    void abrir() {
        ui::ExibirTelaRestaurar(&janela);
        tela = janela.centralWidget();
    }

    // Types the texts and presses the button; returns the error shown, if any.
    QString restaurar(const QString& segredo, const QString& senha) {
        // Fills both fields directly rather than typing, so no key handling is involved.
        apoio::Achar<QPlainTextEdit>(tela, QStringLiteral("entradaSegredo"))->setPlainText(segredo);
        apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaSenha"))->setText(senha);
        EXPECT_TRUE(telas_apoio::PressionarEEsperar(
            janela, apoio::Achar<QPushButton>(tela, QStringLiteral("botaoRestaurarAbrir"))));
        // Returns "<nenhum>" when no error dialog appeared, which is what the success cases
        // compare against.
        return telas_apoio::FecharDialogo(ui::kDialogoErro);
    }

    // Path of a wallet file in the profile's moeda_wallet directory.
    [[nodiscard]] QString caminho(const QString& nome) const {
        return perfil.configuracao() + QStringLiteral("/moeda_wallet/") + nome;
    }

    // A QPointer, so it reads null once the screen widget is deleted rather than dangling.
    QPointer<QWidget> tela;
};

// The stored secret is the raw text as typed: 0x prefix, whitespace, capitals and line breaks
// included. The address is derived from its normalised form.
TEST_F(Restaurar, RestoresFromWordsOrKeyAndStoresTheTextAsTyped) {
    const struct {
        const char* nome;
        QString texto;
        const char* endereco;
    } casos[] = {
        {"hex", QString::fromLatin1(kChaveUm), kEnderecoUm},
        {"hex com 0x e brancos", QStringLiteral("\n  0x") + QString::fromLatin1(kChaveUm) + QStringLiteral(" \n"),
         kEnderecoUm},
        {"12 palavras em maiúsculas em duas linhas",
         QStringLiteral("FRAME QUIT EDGE HURDLE HARSH PREFER\n  DEPOSIT CRY COMFORT TENT PALM UNIT"), kEnderecoIngles12},
        {"12 palavras do português", QString::fromLatin1(kPalavrasPortugues12), kEnderecoPortugues12},
        {"24 palavras", QString::fromLatin1(kPalavrasIngles24), kEnderecoIngles24},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::PerfilTemporario proprio;  // each restore starts with no wallet on disk
        abrir();
        ASSERT_EQ(restaurar(c.texto, QStringLiteral("123456")), "<nenhum>");  // six characters, no confirmation

        // File name rule: carteira_ plus the first six characters of the address, for example
        // carteira_0279be.dat for kEnderecoUm.
        const QString nome = QStringLiteral("carteira_") + QString::fromLatin1(c.endereco).left(6) + ".dat";
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
                  QStringLiteral("Carteira restaurada e salva como %1!").arg(nome));
        EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), c.endereco);
        auto guardado = wallet::CarregarCarteira(
            (proprio.configuracao() + QStringLiteral("/moeda_wallet/") + nome).toStdString(), "123456");
        ASSERT_TRUE(guardado.has_value());
        // Compares against the untrimmed input, so the stored text is exactly what was typed.
        EXPECT_EQ(QString::fromStdString(std::string(guardado->ver())), c.texto);
        // Replacing the dashboard stops its status polling; the wait ensures none is left before
        // the next case.
        janela.setCentralWidget(new QWidget);
        ASSERT_TRUE(apoio::EsperarAte([] { return ui::PollsAtivos() == 0; }));
    }
}

TEST_F(Restaurar, TheSaveRunsInTheBackgroundWithTheScreenDisabled) {
    apoio::Achar<QPlainTextEdit>(tela, QStringLiteral("entradaSegredo"))->setPlainText(QString::fromLatin1(kChaveUm));
    apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaSenha"))->setText(QStringLiteral("123456"));
    auto* botao = apoio::Achar<QPushButton>(tela, QStringLiteral("botaoRestaurarAbrir"));
    // A plain click, so the state can be inspected while the save is still running.
    botao->click();
    // Back from the press while scrypt works: nothing can be pressed or typed meanwhile.
    EXPECT_EQ(janela.centralWidget(), tela.data());
    // The button, the text box and Voltar are all disabled, and the button label changes while the
    // save runs.
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_FALSE(apoio::Achar<QPlainTextEdit>(tela, QStringLiteral("entradaSegredo"))->isEnabled());
    EXPECT_FALSE(apoio::Achar<QPushButton>(tela, QStringLiteral("botaoVoltar"))->isEnabled());
    EXPECT_EQ(botao->text(), "Restaurando...");
    // Waits for the background work to finish before reading its dialog.
    ASSERT_TRUE(telas_apoio::EsperarAcao(janela, botao));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Carteira restaurada e salva como carteira_0279be.dat!"));
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoUm);
}

// Rejected input leaves everything untouched. The text is validated first: the bad-checksum case
// gets the format error even though its password is only one character.
TEST_F(Restaurar, RefusesAnythingElseAndChecksTheTextBeforeThePassword) {
    const struct {
        QString texto, senha, erro;
    } casos[] = {
        {QString(63, u'a'), QStringLiteral("123456"), kErroFormato},
        {QString(65, u'a'), QStringLiteral("123456"), kErroFormato},
        {QStringLiteral("0x") + QString(63, u'a'), QStringLiteral("123456"), kErroFormato},
        {QString(), QStringLiteral("123456"), kErroFormato},
        {QStringLiteral("frame quit edge hurdle harsh prefer deposit cry comfort tent palm palm"), QStringLiteral("1"),
         kErroFormato},  // bad checksum, and a short password that is never looked at
        {QString::fromLatin1(kChaveUm), QStringLiteral("12345"), kErroSenha},
        {QString::fromLatin1(kChaveUm), QStringLiteral("çãõéú"), kErroSenha},  // five characters, ten bytes
    };
    // Every case runs on the same screen, because a refusal never leaves it.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString() + " / " + c.senha.toStdString());
        // The error text must match exactly.
        EXPECT_EQ(restaurar(c.texto, c.senha), c.erro);
        // Nothing moved: same screen, same text, no file.
        EXPECT_EQ(janela.centralWidget(), tela.data());
        EXPECT_EQ(apoio::Achar<QPlainTextEdit>(tela, QStringLiteral("entradaSegredo"))->toPlainText(), c.texto);
        EXPECT_EQ(apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaSenha"))->text(), c.senha);
        // No wallet file was written for any rejected input.
        EXPECT_TRUE(wallet::ListarCarteiras().empty());
    }
}

// A different wallet with the same six-character prefix must not overwrite the existing file; the
// restore gets a _2 suffix instead.
TEST_F(Restaurar, AnotherWalletSharingTheSixCharactersKeepsItsFile) {
    // Saves wallet A under the name that B's address would also produce.
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_024b4c.dat", kChaveColisaoA, "senha-de-a").has_value());
    // A snapshot of A's file, to prove later that it is byte-for-byte unchanged.
    const QByteArray antes = telas_apoio::LerArquivo(caminho(QStringLiteral("carteira_024b4c.dat")));
    ASSERT_FALSE(antes.isEmpty());

    // Even under the very same password: the file opens, but to another address.
    ASSERT_EQ(restaurar(QString::fromLatin1(kChaveColisaoB), QStringLiteral("senha-de-a")), "<nenhum>");
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              "Carteira restaurada e salva como carteira_024b4c_2.dat!");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoColisaoB);
    // A's file is byte-for-byte unchanged.
    EXPECT_EQ(telas_apoio::LerArquivo(caminho(QStringLiteral("carteira_024b4c.dat"))), antes);
    auto segunda = wallet::CarregarCarteira(caminho(QStringLiteral("carteira_024b4c_2.dat")).toStdString(), "senha-de-a");
    ASSERT_TRUE(segunda.has_value());
    // The new file holds B's key under the password that was typed.
    EXPECT_EQ(segunda->ver(), kChaveColisaoB);
}

// A file opens under the typed password and holds the same wallet only when it can be reused.
// Under any other password, a new suffixed file is made.
TEST_F(Restaurar, TheSameWalletAgainTakesItsOwnNameUnderItsPassword) {
    // The stored text has no prefix, so a rewrite is visible when the restore uses 0x.
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_024b4c.dat", kChaveColisaoA, "senha-antiga").has_value());

    // Restored again with its password: the same name, rewritten with the text as typed now.
    const QString comPrefixo = QStringLiteral("0x") + QString::fromLatin1(kChaveColisaoA);
    ASSERT_EQ(restaurar(comPrefixo, QStringLiteral("senha-antiga")), "<nenhum>");
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              "Carteira restaurada e salva como carteira_024b4c.dat!");
    auto reescrita = wallet::CarregarCarteira(caminho(QStringLiteral("carteira_024b4c.dat")).toStdString(), "senha-antiga");
    ASSERT_TRUE(reescrita.has_value());
    // The rewritten file holds the new text, with its 0x prefix.
    EXPECT_EQ(QString::fromStdString(std::string(reescrita->ver())), comPrefixo);
    // The file was reused; no second one was created.
    EXPECT_EQ(wallet::ListarCarteiras().size(), 1U);

    // Under a new password the old file cannot be proven to be this wallet: it stays, and the
    // restore gets a second file.
    abrir();
    // Same key, different password: the old file can't be opened to compare, so it is left alone.
    ASSERT_EQ(restaurar(QString::fromLatin1(kChaveColisaoA), QStringLiteral("senha-nova")), "<nenhum>");
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              "Carteira restaurada e salva como carteira_024b4c_2.dat!");
    EXPECT_EQ(telas_apoio::EnderecoNoDashboard(janela), kEnderecoColisaoA);
    // The original file still opens under its old password.
    EXPECT_TRUE(wallet::CarregarCarteira(caminho(QStringLiteral("carteira_024b4c.dat")).toStdString(), "senha-antiga"));
    // Two files now hold the same wallet under different passwords.
    EXPECT_EQ(wallet::ListarCarteiras().size(), 2U);
}

// When the write fails, an error naming the final wallet path is shown, and the screen and its
// text stay in place.
TEST_F(Restaurar, AFailedSaveIsReportedAndLeavesTheScreen) {
    // The wallet directory's name is taken by a plain file: nothing can be written under it.
    perfil.escreverConfiguracao(QStringLiteral("moeda_wallet"), "não é um diretório");
    // The error dialog's text is returned here after the background save fails.
    const QString erro = restaurar(QString::fromLatin1(kChaveUm), QStringLiteral("123456"));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao salvar carteira: "))) << erro.toStdString();
    // The message names the wallet file the user will look for, not a hidden temporary one.
    EXPECT_TRUE(erro.contains(QStringLiteral("/moeda_wallet/carteira_0279be.dat: "))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral(".tmp-"))) << erro.toStdString();
    // The screen stays with the typed text kept, and no success dialog is shown.
    EXPECT_EQ(janela.centralWidget(), tela.data());
    EXPECT_EQ(apoio::Achar<QPlainTextEdit>(tela, QStringLiteral("entradaSegredo"))->toPlainText(), kChaveUm);
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
}

// Checks the secret box's placeholder, its accessible name and description, the tab order, and
// that Enter in the password field restores.
TEST_F(Restaurar, FormKeyboardAndNames) {
    auto* segredo = apoio::Achar<QPlainTextEdit>(tela, QStringLiteral("entradaSegredo"));
    // The example: "ex: ", three words of the list, " ... OU ", twenty hex digits, "...".
    const QString exemplo = segredo->placeholderText();
    // 4 for "ex: ", 8 for " ... OU ", 20 hex digits, 3 for "..." and 2 spaces leave 16 characters
    // for the three words.
    EXPECT_EQ(exemplo.size(), 53);
    const auto partes = QRegularExpression(QStringLiteral(R"(^ex: (\S+) (\S+) (\S+) \.\.\. OU [0-9a-f]{20}\.\.\.$)"))
                            .match(exemplo);
    ASSERT_TRUE(partes.hasMatch()) << exemplo.toStdString();
    for (int i = 1; i <= 3; ++i) {
        // Each example word must come from the Portuguese word list.
        const auto& lista = wallet::ListaPalavras(wallet::Idioma::Portugues);
        EXPECT_NE(std::find(lista.begin(), lista.end(), partes.captured(i).toStdString()), lista.end());
    }
    EXPECT_EQ(segredo->accessibleName(),
              "Cole suas 12 palavras mnemônicas OU sua Chave Privada Hex (64 caracteres)");
    // The label names the box; its example is what a screen reader describes it with.
    EXPECT_EQ(segredo->accessibleDescription(), segredo->placeholderText());
    EXPECT_FALSE(segredo->placeholderText().isEmpty());
    // Tab moves focus instead of inserting a tab, which the tab-order walk below relies on.
    EXPECT_TRUE(segredo->tabChangesFocus());
    // Every focusable widget on the screen has an accessible name.
    EXPECT_EQ(telas_apoio::SemNomeAcessivel(tela), QStringList());
    EXPECT_EQ(telas_apoio::OrdemTab(segredo),
              (QStringList{"entradaSegredo", "entradaSenha", "botaoRestaurarAbrir", "botaoVoltar"}));

    // Enter in the password entry restores.
    segredo->setPlainText(QString::fromLatin1(kChaveUm));
    auto* senha = apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaSenha"));
    // A five-character password, so the restore started by Enter ends with the password error.
    senha->setText(QStringLiteral("12345"));
    QTest::keyClick(senha, Qt::Key_Return);
    EXPECT_TRUE(telas_apoio::EsperarAcao(janela, apoio::Achar<QPushButton>(tela, QStringLiteral("botaoRestaurarAbrir"))));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), kErroSenha);
}

// Voltar leads to the setup screen when no wallet exists, and to the login screen once one is on
// disk.
TEST_F(Restaurar, VoltarFollowsTheFirstScreenRule) {
    apoio::Achar<QPushButton>(tela, QStringLiteral("botaoVoltar"))->click();
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaSetup");
    // A stored wallet is what switches Voltar's target to login.
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_0279be.dat", kChaveUm, "123456").has_value());
    abrir();
    apoio::Achar<QPushButton>(tela, QStringLiteral("botaoVoltar"))->click();
    EXPECT_EQ(janela.centralWidget()->objectName(), "telaLogin");
}

}  // namespace
