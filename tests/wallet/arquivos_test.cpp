#include "wallet/arquivos.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <functional>

#include <gtest/gtest.h>

#include "ambiente.h"

namespace {

using namespace wallet::arquivos;

TEST(Caminhos, LimpezaLexica) {
    const std::pair<std::string_view, std::string_view> casos[] = {
        {"", "."},          {".", "."},           {"/", "/"},          {"//", "/"},
        {"a//b", "a/b"},    {"./a/./b/", "a/b"},  {"/a/b/..", "/a"},   {"/../a", "/a"},
        {"a/../..", ".."},  {"../../a", "../../a"}, {"a/b/../../c", "c"}, {"/x//.config/", "/x/.config"},
        {".oculto", ".oculto"}, {"a/..b", "a/..b"},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(LimparCaminho(entrada), esperado) << entrada;

    EXPECT_EQ(JuntarCaminho("/h/.config", "moeda_wallet"), "/h/.config/moeda_wallet");
    EXPECT_EQ(JuntarCaminho("/h//x/", "./c.dat"), "/h/x/c.dat");
    EXPECT_EQ(JuntarCaminho(".", "c.dat"), "c.dat");
    EXPECT_EQ(JuntarCaminho("", "c.dat"), "c.dat");
    EXPECT_EQ(JuntarCaminho("/d", ""), "/d");
    EXPECT_EQ(Diretorio("c.dat"), ".");
    EXPECT_EQ(Diretorio("/c.dat"), "/");
    EXPECT_EQ(Diretorio("/a//b/c.dat"), "/a/b");
}

class Escrita : public teste::AmbienteTemporario {
protected:
    // The error text of EscreverArquivoAtomico(caminho, conteudo) run in a child process after
    // `preparar` (limits and identities set there stay out of this process); "<ok>" on success.
    static std::string erroNoFilho(const std::function<void()>& preparar, const std::string& caminho,
                                   const std::string& conteudo) {
        return teste::NoFilho(preparar, [&] {
            auto r = EscreverArquivoAtomico(caminho, conteudo, 0600);
            return r ? std::string("<ok>") : r.error().mensagem();
        });
    }
};

TEST_F(Escrita, ModoFinalIndependeDaUmask) {
    const mode_t antes = ::umask(0);
    for (mode_t mascara : {0000u, 0022u, 0077u, 0777u}) {
        ::umask(mascara);
        const std::string caminho = trabalho() + "/arquivo_" + std::to_string(mascara);
        ASSERT_TRUE(EscreverArquivoAtomico(caminho, "conteudo", 0600)) << mascara;
        EXPECT_EQ(teste::modo(caminho), 0600u) << mascara;
        ASSERT_TRUE(EscreverArquivoAtomico(caminho, "outro", 0644));  // replacing sets the new mode too
        EXPECT_EQ(teste::modo(caminho), 0644u) << mascara;
    }
    ::umask(antes);
    for (const auto& nome : teste::entradas(trabalho())) EXPECT_EQ(nome.rfind("arquivo_", 0), 0u) << nome;
}

TEST_F(Escrita, SubstituiSemSeguirLinkNoAlvo) {
    // The target is a link to a file elsewhere: the link is replaced, the file it named is not.
    const std::string alheio = raiz() + "/alheio";
    teste::escreverTudo(alheio, "nao mexer");
    ASSERT_EQ(::symlink(alheio.c_str(), (trabalho() + "/alvo").c_str()), 0);
    ASSERT_TRUE(EscreverArquivoAtomico(trabalho() + "/alvo", "novo", 0600));
    EXPECT_EQ(teste::lerTudo(alheio), "nao mexer");
    EXPECT_EQ(teste::lerTudo(trabalho() + "/alvo"), "novo");
}

// Every failing step leaves the old content whole and no temporary file behind. These faults
// are real even when the tests run as root.
TEST_F(Escrita, FalhaDeixaOArquivoAnteriorIntacto) {
    const std::string caminho = trabalho() + "/carteira_02abcd.dat";
    teste::escreverTudo(caminho, "conteudo anterior");

    // The write itself fails: a file-size limit in a child process makes write() return EFBIG.
    const std::string erro = erroNoFilho([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }, caminho, std::string(4096, 'x'));
    // The user hears of the file they asked for, not of the hidden temporary one.
    EXPECT_EQ(erro, "gravar " + caminho + ": arquivo maior que o limite permitido");
    EXPECT_EQ(teste::lerTudo(caminho), "conteudo anterior");
    EXPECT_EQ(teste::entradas(trabalho()), std::vector<std::string>{"carteira_02abcd.dat"});

    // The rename fails: the target is a directory that is not empty.
    const std::string pasta = trabalho() + "/ocupado";
    std::filesystem::create_directories(pasta + "/dentro");
    auto r = EscreverArquivoAtomico(pasta, "novo", 0600);
    ASSERT_FALSE(r);
    EXPECT_TRUE(std::filesystem::is_directory(pasta + "/dentro"));
    EXPECT_EQ(teste::entradas(trabalho()), (std::vector<std::string>{"carteira_02abcd.dat", "ocupado"}));

    // Creating the temporary file fails: the parent is a regular file.
    auto r2 = EscreverArquivoAtomico(caminho + "/filho.dat", "novo", 0600);
    ASSERT_FALSE(r2);
    EXPECT_EQ(r2.error().mensagem(), "criar " + caminho + "/filho.dat: Not a directory");  // no wording of ours
    EXPECT_EQ(teste::lerTudo(caminho), "conteudo anterior");

    // A path without a file name.
    EXPECT_FALSE(EscreverArquivoAtomico(trabalho() + "/", "novo", 0600));
}

// A crash between writing and renaming leaves a temporary file; the next save of the same
// target removes it, and nothing else.
TEST_F(Escrita, ProximaGravacaoRemoveTemporariosAbandonados) {
    const std::string dir = trabalho();
    const auto criar = [&](const std::string& nome, bool antigo) {
        teste::escreverTudo(dir + "/" + nome, "resto");
        if (antigo) {
            const timespec tempos[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/" + nome).c_str(), tempos, AT_SYMLINK_NOFOLLOW), 0);
        }
    };
    criar(".contatos.json.tmp-0123456789ab", true);   // ours, from a crash: goes
    criar(".contatos.json.tmp-a1b2c3d4e5f6", true);   // goes too
    criar(".contatos.json.tmp-fedcba987654", false);  // fresh: a save may be writing it
    criar(".contatos.json.tmp-0123456789AB", true);   // not our naming (upper case)
    criar(".contatos.json.tmp-0123456789a", true);    // not our naming (too short)
    criar(".contatos.json.tmp-0123456789abc", true);  // not our naming (too long)
    criar(".outro.json.tmp-0123456789ab", true);      // another target's
    criar("contatos.json.tmp-0123456789ab", true);    // not hidden: not ours
    // A directory and a link of our naming are not what a crash leaves: kept.
    std::filesystem::create_directories(dir + "/.contatos.json.tmp-00000000000d");
    ASSERT_EQ(::symlink((raiz() + "/alheio").c_str(), (dir + "/.contatos.json.tmp-00000000000e").c_str()), 0);
    const timespec velho[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/.contatos.json.tmp-00000000000d").c_str(), velho, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/.contatos.json.tmp-00000000000e").c_str(), velho, AT_SYMLINK_NOFOLLOW), 0);

    ASSERT_TRUE(EscreverArquivoAtomico(dir + "/contatos.json", "[]", 0600));
    EXPECT_EQ(teste::entradas(dir), (std::vector<std::string>{
                                        ".contatos.json.tmp-00000000000d",
                                        ".contatos.json.tmp-00000000000e",
                                        ".contatos.json.tmp-0123456789AB",
                                        ".contatos.json.tmp-0123456789a",
                                        ".contatos.json.tmp-0123456789abc",
                                        ".contatos.json.tmp-fedcba987654",
                                        ".outro.json.tmp-0123456789ab",
                                        "contatos.json",
                                        "contatos.json.tmp-0123456789ab",
                                    }));
}

// Someone else's file of our naming in a shared directory is not ours to delete.
TEST_F(Escrita, TemporarioDeOutroDonoFica) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    const std::string alheio = trabalho() + "/.c.json.tmp-0123456789ab";
    teste::escreverTudo(alheio, "de outro");
    ASSERT_EQ(::chown(alheio.c_str(), 4242, 4242), 0);
    const timespec velho[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, alheio.c_str(), velho, 0), 0);
    ASSERT_TRUE(EscreverArquivoAtomico(trabalho() + "/c.json", "[]", 0600));
    EXPECT_TRUE(std::filesystem::exists(alheio));
}

// A folder the user may not write to. Root writes anywhere, so its child takes the identity of
// "nobody" first; a plain user's child finds the folder read-only.
TEST_F(Escrita, PastaSemPermissaoDizOMotivoEmPortugues) {
    const std::string pasta = trabalho() + "/fechada";
    std::filesystem::create_directories(pasta);
    ASSERT_EQ(::chmod(trabalho().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(raiz().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(pasta.c_str(), 0555), 0);
    const std::string caminho = pasta + "/carteira_02abcd.dat";
    const std::string erro = erroNoFilho([] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    }, caminho, "novo");
    EXPECT_EQ(erro, "criar " + caminho + ": permissao negada");
    EXPECT_TRUE(teste::entradas(pasta).empty());
}

TEST_F(Escrita, LeituraRecusaOQueNaoEArquivoComum) {
    ASSERT_EQ(::mkfifo((trabalho() + "/fifo").c_str(), 0600), 0);  // would block a plain read
    std::filesystem::create_directories(trabalho() + "/pasta");
    teste::escreverTudo(trabalho() + "/grande", std::string(101, 'x'));
    teste::escreverTudo(trabalho() + "/certo", std::string(100, 'x'));

    const std::pair<const char*, const char*> falhas[] = {
        {"fifo", "nao e um arquivo comum"},
        {"pasta", "nao e um arquivo comum"},
        {"grande", "arquivo grande demais"},
        {"ausente", "arquivo ou pasta nao encontrado"},
    };
    for (const auto& [nome, motivo] : falhas) {
        auto r = LerArquivo(trabalho() + "/" + nome, 100);
        ASSERT_FALSE(r) << nome;
        EXPECT_NE(r.error().mensagem().find(motivo), std::string::npos) << r.error().mensagem();
    }
    auto certo = LerArquivo(trabalho() + "/certo", 100);
    ASSERT_TRUE(certo);
    EXPECT_EQ(*certo, std::string(100, 'x'));
}

}  // namespace
