// Where wallet files live: the wallet directory, name resolution and the wallet list.
#include <gtest/gtest.h>

#include "ambiente.h"
#include "wallet/storage.h"

namespace {

// Each test below works inside the temporary environment's raiz() and trabalho() and changes
// XDG_CONFIG_HOME, HOME and FILESDIR through setenv and unsetenv.
class Diretorio : public teste::AmbienteTemporario {};

TEST_F(Diretorio, EscolhidoPeloAmbiente) {
    struct Caso {
        const char* descricao;
        std::optional<std::string> xdg, home, filesdir;
        std::string esperado;
    };
    const std::string r = raiz();
    // The table fixes the order of choice. An absolute, non-empty XDG_CONFIG_HOME wins and is
    // normalised, so "//xdg/./" gives "/xdg". An empty one counts as unset, so HOME/.config is
    // used. A relative one is skipped together with HOME and falls to FILESDIR, or to "." without
    // it. An unset or empty HOME also falls to FILESDIR.
    const Caso casos[] = {
        {"home only", std::nullopt, r + "/home", std::nullopt, r + "/home/.config/moeda_wallet"},
        {"xdg wins", r + "/xdg", r + "/home", r + "/files", r + "/xdg/moeda_wallet"},
        {"xdg cleaned", r + "//xdg/./", r + "/home", std::nullopt, r + "/xdg/moeda_wallet"},
        {"empty xdg", std::string(), r + "/home", std::nullopt, r + "/home/.config/moeda_wallet"},
        {"relative xdg", std::string("rel"), r + "/home", r + "/files", r + "/files/moeda_wallet"},
        {"relative xdg, no files", std::string("rel"), r + "/home", std::nullopt, "."},
        {"no home", std::nullopt, std::nullopt, r + "/files", r + "/files/moeda_wallet"},
        {"empty home", std::nullopt, std::string(), r + "/files", r + "/files/moeda_wallet"},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, "."},
        {"all empty", std::string(), std::string(), std::string(), "."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Every case sets or unsets all three variables, so none inherits a value from the case
        // before it.
        auto definir = [](const char* nome, const std::optional<std::string>& v) {
            if (v) ::setenv(nome, v->c_str(), 1);
            else ::unsetenv(nome);
        };
        definir("XDG_CONFIG_HOME", c.xdg);
        definir("HOME", c.home);
        definir("FILESDIR", c.filesdir);
        // The call also creates the directory it returns, which the next checks rely on.
        EXPECT_EQ(wallet::ObterDiretorioCarteiras(), c.esperado);
        // "." is the working directory, where nothing is created. Any other answer must exist as a
        // directory of mode 0700.
        if (c.esperado != ".") {
            EXPECT_TRUE(std::filesystem::is_directory(c.esperado));
            EXPECT_EQ(teste::modo(c.esperado), 0700u);
        }
        // A relative XDG_CONFIG_HOME must never create a directory relative to the working
        // directory.
        EXPECT_FALSE(std::filesystem::exists(trabalho() + "/rel"));
    }
}

// mkdir takes the umask off the mode: under 0277 the directory would come out 0500 (the
// owner could not even create a wallet in it), and a missing parent made that way would stop
// the wallet directory from being created at all.
TEST_F(Diretorio, CriadoComModo0700QualquerQueSejaAUmask) {
    ::setenv("XDG_CONFIG_HOME", (raiz() + "/novo/config").c_str(), 1);
    const mode_t antes = ::umask(0277);
    const std::string dir = wallet::ObterDiretorioCarteiras();
    // Saving a contact under the same umask shows the owner can really write into the new
    // directory.
    const bool salvou = wallet::SalvarContato(
        "ana", "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798").has_value();
    ::umask(antes);
    EXPECT_EQ(dir, raiz() + "/novo/config/moeda_wallet");
    EXPECT_EQ(teste::modo(dir), 0700u);
    // The missing parents made on the way get 0700 too, not the umask-reduced mode.
    EXPECT_EQ(teste::modo(raiz() + "/novo/config"), 0700u);
    EXPECT_EQ(teste::modo(raiz() + "/novo"), 0700u);
    EXPECT_TRUE(salvou);

    // A directory that already exists keeps the mode its owner gave it.
    ::setenv("XDG_CONFIG_HOME", (raiz() + "/existente").c_str(), 1);
    std::filesystem::create_directories(raiz() + "/existente/moeda_wallet");
    ASSERT_EQ(::chmod((raiz() + "/existente/moeda_wallet").c_str(), 0750), 0);
    EXPECT_EQ(wallet::ObterDiretorioCarteiras(), raiz() + "/existente/moeda_wallet");
    EXPECT_EQ(teste::modo(raiz() + "/existente/moeda_wallet"), 0750u);
}

TEST_F(Diretorio, ResolucaoDeNomes) {
    // This file makes the working-directory case below resolve to the bare name.
    teste::escreverTudo(trabalho() + "/carteira_aqui.dat", "x");
    const std::string dir = diretorioCarteiras();
    // A relative name absent from the working directory is joined to the wallet directory, with
    // "./" and repeated slashes dropped. The empty name gives the wallet directory itself.
    const std::pair<std::string, std::string> casos[] = {
        {"/nao/existe/carteira.dat", "/nao/existe/carteira.dat"},  // absolute: as is, even if absent
        {"carteira_aqui.dat", "carteira_aqui.dat"},                 // exists in the working directory
        {"carteira_la.dat", dir + "/carteira_la.dat"},
        {".//carteira_la.dat", dir + "/carteira_la.dat"},
        {"", dir},
    };
    for (const auto& [nome, esperado] : casos) EXPECT_EQ(wallet::resolverCaminhoArquivo(nome), esperado) << nome;
}

TEST_F(Diretorio, ListaNomesLocaisDepoisCaminhosDoDiretorio) {
    const std::string dir = wallet::ObterDiretorioCarteiras();
    for (const char* nome : {"carteira_b.dat", "carteira_a.dat", "carteira_B.dat", "carteira_.dat", "carteira.dat",
                             "carteira_x.txt", "outra.dat", "carteira.dat.bak"}) {
        teste::escreverTudo(trabalho() + "/" + nome, "x");
    }
    for (const char* nome : {"carteira_a.dat", "carteira_c.dat", "carteira.dat", "carteira_c.txt", "contatos.json"}) {
        teste::escreverTudo(dir + "/" + nome, "x");
    }
    // Local carteira_*.dat names come first in byte order, so "." sorts before "B" and capitals
    // before lower case. The plain carteira.dat follows them. Then come the wallet directory's
    // files not already listed by name, as full paths. Other extensions, other prefixes, .bak
    // copies and contatos.json are left out.
    const std::vector<std::string> esperado = {"carteira_.dat", "carteira_B.dat", "carteira_a.dat", "carteira_b.dat",
                                               "carteira.dat", dir + "/carteira_c.dat"};
    EXPECT_EQ(wallet::ListarCarteiras(), esperado);
}

TEST_F(Diretorio, SemDiretorioDeCarteirasTudoFicaNoDiretorioDeTrabalho) {
    ::unsetenv("HOME");
    // With HOME unset the wallet directory is ".", so wallets and contacts go to the working
    // directory.
    ASSERT_EQ(wallet::ObterDiretorioCarteiras(), ".");
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_02abcd.dat", "segredo", "senha1"));
    ASSERT_TRUE(wallet::SalvarContato("ana", "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"));
    // Exactly these two entries: no temporary or extra file is left beside them.
    EXPECT_EQ(teste::entradas(trabalho()), (std::vector<std::string>{"carteira_02abcd.dat", "contatos.json"}));
    EXPECT_EQ(wallet::ListarCarteiras(), std::vector<std::string>{"carteira_02abcd.dat"});
    auto s = wallet::CarregarCarteira("carteira_02abcd.dat", "senha1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ver(), "segredo");
    EXPECT_EQ(wallet::ListarContatos().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(raiz() + "/home/.config"));
}

TEST_F(Diretorio, NomeRepetidoListadoUmaVezELidoDoDiretorioDeTrabalho) {
    const std::string dir = wallet::ObterDiretorioCarteiras();
    ASSERT_TRUE(wallet::SalvarCarteira(dir + "/carteira_02abcd.dat", "do diretorio", "senha1"));
    ASSERT_TRUE(wallet::SalvarCarteira(dir + "/carteira_03beef.dat", "so no diretorio", "senha1"));
    ASSERT_TRUE(wallet::SalvarCarteira(trabalho() + "/carteira_02abcd.dat", "de trabalho", "senha1"));

    const auto lista = wallet::ListarCarteiras();
    // carteira_02abcd.dat exists in both places but is listed once, by its bare name. Only the
    // directory's other wallet keeps a full path.
    ASSERT_EQ(lista, (std::vector<std::string>{"carteira_02abcd.dat", dir + "/carteira_03beef.dat"}));
    auto local = wallet::CarregarCarteira(lista[0], "senha1");
    ASSERT_TRUE(local);
    // The bare name resolves to the working-directory copy, so its contents win over the
    // directory's.
    EXPECT_EQ(local->ver(), "de trabalho");
    auto remota = wallet::CarregarCarteira(lista[1], "senha1");
    ASSERT_TRUE(remota);
    EXPECT_EQ(remota->ver(), "so no diretorio");
}

}  // namespace
