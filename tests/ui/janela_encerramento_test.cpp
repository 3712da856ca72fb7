// The real vobrix-wallet on a stage (janela_real.h), with another process holding the lock on
// its wallet directory: saving a contact gives up within its bound with an error the user can
// read; closing the window while such a save still waits ends the program soon and normally,
// and a save the lock lets through meanwhile is finished before the exit-time clean-up.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

#include "devnode_processo.h"
#include "janela_real.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;
using teste::Achar;
using teste::Descrever;
using teste::Janela;
using teste::kTituloJanela;
using teste::Leitura;

const QString kChave = QStringLiteral("0000000000000000000000000000000000000000000000000000000000000001");
const QString kEndereco = QStringLiteral("0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
const QString kContato = QStringLiteral("02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5");
const QString kSenha = QStringLiteral("senha forte 9");

// An exclusive flock on a directory, from an open file description of this process: to the
// program it is another process's lock.
class TravaDeOutro {
public:
    explicit TravaDeOutro(const QString& diretorio)
        : fd_(::open(QFile::encodeName(diretorio).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TravaDeOutro() {
        if (fd_ >= 0) ::close(fd_);
    }
    TravaDeOutro(const TravaDeOutro&) = delete;
    TravaDeOutro& operator=(const TravaDeOutro&) = delete;
    [[nodiscard]] bool travar() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void liberar() const { (void)::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

TEST(JanelaEncerramento, HeldAddressBookLockEndsTheSaveWithAnErrorAndClosingMidSaveEndsTheProgram) {
    const teste::Palco palco;
    ASSERT_TRUE(palco.falha().isEmpty()) << palco.falha().toStdString();
    teste::DevnodeProcesso no;
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    ASSERT_TRUE(palco.apontarPara(no.url()));
    ASSERT_TRUE(QDir().mkpath(palco.diretorioCarteiras()));
    ASSERT_TRUE(wallet::SalvarCarteira(
        (palco.diretorioCarteiras() + QStringLiteral("/carteira_0279be.dat")).toStdString(), kChave.toStdString(),
        kSenha.toStdString()));
    const QString livro = palco.diretorioCarteiras() + QStringLiteral("/contatos.json");

    teste::Execucao e(palco);
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("password text"), QStringLiteral("Senha de Acesso")) !=
               nullptr;
    })) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("password text"), QStringLiteral("Senha de Acesso"), kSenha));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔓  Desbloquear Carteira")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return teste::EnderecoNoDashboard(r, Janela(r, kTituloJanela)) == kEndereco;
    })) << Descrever(e.l);

    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("⚙️  Configurações")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("text"), QStringLiteral("Nome do Contato")) != nullptr;
    })) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("text"), QStringLiteral("Nome do Contato"), QStringLiteral("Loja")));
    ASSERT_NO_FATAL_FAILURE(
        e.digitar(QStringLiteral("text"), QStringLiteral("Endereço Hex (66 caracteres)"), kContato));

    const TravaDeOutro trava(palco.diretorioCarteiras());
    ASSERT_TRUE(trava.travar());

    // --- The save gives up after its bound, and says why ---------------------------------------
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("Salvar no Catálogo")));
    ASSERT_NO_FATAL_FAILURE(e.responder(QStringLiteral("Erro"),
                                        teste::Exato(QString::fromUtf8(wallet::kErroContatosEmUso)), teste::BotaoOk()));
    const auto levou = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(levou, wallet::kEsperaTravaContatos - 500ms) << "gave up before the lock's bound";
    EXPECT_LT(levou, wallet::kEsperaTravaContatos + 10s) << "went on waiting past the lock's bound";
    EXPECT_FALSE(QFile::exists(livro));

    // --- Closed while the next save waits; the lock is let go meanwhile --------------------------
    // The save then goes on and writes the book, which takes OpenSSL (the temporary file's
    // random name): all of it must be done before the program's exit-time clean-up.
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("Salvar no Catálogo")));
    QThread::msleep(500);  // the save is under way, waiting for the lock
    ASSERT_TRUE(e.programa().rodando());
    ASSERT_TRUE(palco.x().PedirParaFechar(palco.janelaX()));
    QThread::msleep(1000);  // the window is gone; the program is on its way out
    trava.liberar();
    EXPECT_TRUE(e.programa().terminou(wallet::kEsperaTravaContatos + 3s))
        << "the program lingered after its window closed, or did not end normally";
    QFile arquivo(livro);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << "the contact saved on the way out was lost";
    EXPECT_TRUE(arquivo.readAll().contains(kContato.toUtf8()));
}

}  // namespace
