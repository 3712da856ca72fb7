// The address book: its exact file form, update rules and what a damaged file reads as.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ambiente.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

using wallet::Contato;

// The address of the private key k (1 to 9): valid points, as the address book requires.
std::string endereco(int k) {
    auto chave = wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + std::to_string(k));
    EXPECT_TRUE(chave.has_value());
    return chave ? wallet::ObterEnderecoHexString(*chave) : std::string();
}
const std::string A = endereco(1);
const std::string B = endereco(2);
const std::string C = endereco(3);
const std::string D = endereco(4);

class Contatos : public teste::AmbienteTemporario {
protected:
    std::string arquivo() const { return diretorioCarteiras() + "/contatos.json"; }
};

TEST_F(Contatos, PrimeiroContatoCriaOArquivoNoFormatoExato) {
    EXPECT_TRUE(wallet::ListarContatos().empty());
    EXPECT_EQ(wallet::caminhoContatos(), arquivo());
    ASSERT_TRUE(wallet::SalvarContato("Ana", A));
    EXPECT_EQ(teste::lerTudo(arquivo()),
              "[\n"
              "  {\n"
              "    \"nome\": \"Ana\",\n"
              "    \"endereco\": \"" + A + "\"\n"
              "  }\n"
              "]");
    EXPECT_EQ(teste::modo(arquivo()), 0600u);
    EXPECT_EQ(teste::modo(diretorioCarteiras()), 0700u);

    ASSERT_TRUE(wallet::SalvarContato("Bia \"B\" \\ \xc3\xa7\t", B));
    EXPECT_EQ(teste::lerTudo(arquivo()),
              "[\n"
              "  {\n"
              "    \"nome\": \"Ana\",\n"
              "    \"endereco\": \"" + A + "\"\n"
              "  },\n"
              "  {\n"
              "    \"nome\": \"Bia \\\"B\\\" \\\\ \xc3\xa7\\t\",\n"
              "    \"endereco\": \"" + B + "\"\n"
              "  }\n"
              "]");
    EXPECT_EQ(wallet::ListarContatos(),
              (std::vector<Contato>{{"Ana", A}, {"Bia \"B\" \\ \xc3\xa7\t", B}}));
    EXPECT_EQ(teste::entradas(diretorioCarteiras()), std::vector<std::string>{"contatos.json"});
}

TEST_F(Contatos, NomeExistenteTrocaEnderecoNoLugar) {
    ASSERT_TRUE(wallet::SalvarContato("ana", A));
    ASSERT_TRUE(wallet::SalvarContato("bia", B));
    ASSERT_TRUE(wallet::SalvarContato("ana", C));
    ASSERT_TRUE(wallet::SalvarContato("Ana", D));  // case matters: a new entry
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"ana", C}, {"bia", B}, {"Ana", D}}));
}

// A book that cannot be read lists as empty, but the next save keeps it aside instead of
// replacing it, and says where it went.
TEST_F(Contatos, ArquivoDanificadoLeComoVazioEOProximoSalvamentoOGuardaAParte) {
    const std::string danificados[] = {
        "nao e json", "{}", "[1]", R"([{"nome":5,"endereco":"x"}])", R"([{"nome":"a"}] [])", "[",
        std::string(100, '[') + std::string(100, ']'),
    };
    namespace fs = std::filesystem;
    fs::create_directories(diretorioCarteiras());
    for (const std::string& conteudo : danificados) {
        SCOPED_TRACE(conteudo);
        for (const auto& e : fs::directory_iterator(diretorioCarteiras())) {
            if (e.path().filename().string().starts_with("contatos.json.ilegivel-")) fs::remove(e.path());
        }
        teste::escreverTudo(arquivo(), conteudo);
        EXPECT_TRUE(wallet::ListarContatos().empty());

        const auto salvo = wallet::SalvarContato("novo", A);
        ASSERT_TRUE(salvo.has_value());
        EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"novo", A}}));
        std::vector<std::string> guardados;
        for (const auto& e : fs::directory_iterator(diretorioCarteiras())) {
            const std::string nome = e.path().filename().string();
            if (nome.starts_with("contatos.json.ilegivel-")) guardados.push_back(nome);
        }
        ASSERT_EQ(guardados.size(), 1u);
        EXPECT_EQ(teste::lerTudo(diretorioCarteiras() + "/" + guardados[0]), conteudo);
        EXPECT_NE(salvo->find(guardados[0]), std::string::npos) << *salvo;

        // Said once: the next save finds a readable book and has nothing to tell.
        const auto seguinte = wallet::SalvarContato("outro", B);
        ASSERT_TRUE(seguinte.has_value());
        EXPECT_EQ(*seguinte, "");
    }
}

// Saves from several threads (each its own open file, as two windows would be) keep every entry.
TEST_F(Contatos, SalvamentosSimultaneosNaoPerdemEntradas) {
    constexpr int kSalvamentos = 20;
    std::vector<std::thread> threads;
    for (int i = 0; i < kSalvamentos; ++i) {
        threads.emplace_back([i] { EXPECT_TRUE(wallet::SalvarContato("c" + std::to_string(i), A).has_value()); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wallet::ListarContatos().size(), std::size_t{kSalvamentos});
}

// Something else holding the wallet directory's lock (another instance, a stray flock) makes a
// save give up after its bound with a text the user can act on, and leaves the book as it was.
TEST_F(Contatos, TravaPresaEmOutroLugarDesisteNoPrazoSemMudarNada) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(wallet::SalvarContato("Ana", A));
    const std::string antes = teste::lerTudo(arquivo());

    // Its own open file description: flock conflicts with the save's as another process's would.
    const int fd = ::open(diretorioCarteiras().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = wallet::SalvarContato("Bia", B, 300ms);
    const auto levou = std::chrono::steady_clock::now() - inicio;
    ::close(fd);

    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensagem(), wallet::kErroContatosEmUso);
    EXPECT_GE(levou, 300ms) << "gave up before its bound";
    EXPECT_LT(levou, 1500ms) << "waited well past its bound";
    EXPECT_EQ(teste::lerTudo(arquivo()), antes);
    EXPECT_EQ(teste::entradas(diretorioCarteiras()), std::vector<std::string>{"contatos.json"});

    // Released, the same save goes through.
    ASSERT_TRUE(wallet::SalvarContato("Bia", B, 300ms));
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"Ana", A}, {"Bia", B}}));
}

// A lock that another process lets go of within the bound only delays the save.
TEST_F(Contatos, TravaLiberadaDentroDoPrazoSoAtrasaOSalvamento) {
    using namespace std::chrono_literals;
    (void)wallet::ObterDiretorioCarteiras();  // created on demand
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        const int fd = ::open(diretorioCarteiras().c_str(), O_RDONLY | O_DIRECTORY);
        const bool travou = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        const char sinal = travou ? 'T' : 'F';
        (void)::write(tubo[1], &sinal, 1);
        ::usleep(400 * 1000);
        ::_exit(0);  // the lock goes with the process
    }
    ::close(tubo[1]);
    char sinal = 0;
    ASSERT_EQ(::read(tubo[0], &sinal, 1), 1);
    ::close(tubo[0]);
    ASSERT_EQ(sinal, 'T');

    const auto inicio = std::chrono::steady_clock::now();
    const auto r = wallet::SalvarContato("Ana", A, 5s);
    const auto levou = std::chrono::steady_clock::now() - inicio;
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    ASSERT_TRUE(r.has_value()) << r.error().mensagem();
    EXPECT_GE(levou, 200ms) << "the save did not wait for the lock";
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"Ana", A}}));
}

TEST_F(Contatos, LeituraTolerante) {
    std::filesystem::create_directories(diretorioCarteiras());
    const std::pair<std::string, std::vector<Contato>> casos[] = {
        {"null", {}},
        {"[]", {}},
        {R"([{"NOME":"a","Endereco":"b","extra":[1,2]}])", {{"a", "b"}}},
        {R"([{"nome":"a","endereco":null},null])", {{"a", ""}, {"", ""}}},
    };
    for (const auto& [conteudo, esperado] : casos) {
        teste::escreverTudo(arquivo(), conteudo);
        EXPECT_EQ(wallet::ListarContatos(), esperado) << conteudo;
    }
}

TEST_F(Contatos, TextoQueNaoEUtf8NaoEGravado) {
    ASSERT_TRUE(wallet::SalvarContato("ana", A));
    const std::string antes = teste::lerTudo(arquivo());
    EXPECT_FALSE(wallet::SalvarContato("\xc3", B));
    EXPECT_EQ(teste::lerTudo(arquivo()), antes);
}

// Coins sent to a text that is not a public key could never be spent: the address book keeps
// only addresses that are, in the lower-case form the node knows them by.
TEST_F(Contatos, SoGuardaEnderecosValidosNaFormaCanonica) {
    std::string maiusculo = B;
    for (char& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(wallet::SalvarContato("bia", maiusculo));
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"bia", B}}));
    const std::string antes = teste::lerTudo(arquivo());
    for (const std::string& ruim : {std::string("02"), "04" + A.substr(2), A + " ", std::string("\xff")}) {
        const auto r = wallet::SalvarContato("bia", ruim);
        ASSERT_FALSE(r.has_value()) << ruim;
    }
    EXPECT_EQ(teste::lerTudo(arquivo()), antes);
}

}  // namespace
