// The address book: its exact file form, update rules and what a damaged file reads as.
#include <gtest/gtest.h>

#include "ambiente.h"
#include "wallet/storage.h"

namespace {

using wallet::Contato;

class Contatos : public teste::AmbienteTemporario {
protected:
    std::string arquivo() const { return diretorioCarteiras() + "/contatos.json"; }
};

TEST_F(Contatos, PrimeiroContatoCriaOArquivoNoFormatoExato) {
    EXPECT_TRUE(wallet::ListarContatos().empty());
    EXPECT_EQ(wallet::caminhoContatos(), arquivo());
    ASSERT_TRUE(wallet::SalvarContato("Ana", "02aa"));
    EXPECT_EQ(teste::lerTudo(arquivo()),
              "[\n"
              "  {\n"
              "    \"nome\": \"Ana\",\n"
              "    \"endereco\": \"02aa\"\n"
              "  }\n"
              "]");
    EXPECT_EQ(teste::modo(arquivo()), 0600u);
    EXPECT_EQ(teste::modo(diretorioCarteiras()), 0700u);

    ASSERT_TRUE(wallet::SalvarContato("Bia \"B\" \\ \xc3\xa7\t", "03bb"));
    EXPECT_EQ(teste::lerTudo(arquivo()),
              "[\n"
              "  {\n"
              "    \"nome\": \"Ana\",\n"
              "    \"endereco\": \"02aa\"\n"
              "  },\n"
              "  {\n"
              "    \"nome\": \"Bia \\\"B\\\" \\\\ \xc3\xa7\\t\",\n"
              "    \"endereco\": \"03bb\"\n"
              "  }\n"
              "]");
    EXPECT_EQ(wallet::ListarContatos(),
              (std::vector<Contato>{{"Ana", "02aa"}, {"Bia \"B\" \\ \xc3\xa7\t", "03bb"}}));
    EXPECT_EQ(teste::entradas(diretorioCarteiras()), std::vector<std::string>{"contatos.json"});
}

TEST_F(Contatos, NomeExistenteTrocaEnderecoNoLugar) {
    ASSERT_TRUE(wallet::SalvarContato("ana", "01"));
    ASSERT_TRUE(wallet::SalvarContato("bia", "02"));
    ASSERT_TRUE(wallet::SalvarContato("ana", "03"));
    ASSERT_TRUE(wallet::SalvarContato("Ana", "04"));  // case matters: a new entry
    EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"ana", "03"}, {"bia", "02"}, {"Ana", "04"}}));
}

TEST_F(Contatos, ArquivoDanificadoLeComoVazioEASeguirESubstituido) {
    const std::string danificados[] = {
        "nao e json", "{}", "[1]", R"([{"nome":5,"endereco":"x"}])", R"([{"nome":"a"}] [])", "[",
        std::string(100, '[') + std::string(100, ']'),
    };
    std::filesystem::create_directories(diretorioCarteiras());
    for (const std::string& conteudo : danificados) {
        SCOPED_TRACE(conteudo);
        teste::escreverTudo(arquivo(), conteudo);
        EXPECT_TRUE(wallet::ListarContatos().empty());
        ASSERT_TRUE(wallet::SalvarContato("novo", "02"));
        EXPECT_EQ(wallet::ListarContatos(), (std::vector<Contato>{{"novo", "02"}}));
    }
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
    ASSERT_TRUE(wallet::SalvarContato("ana", "02"));
    const std::string antes = teste::lerTudo(arquivo());
    EXPECT_FALSE(wallet::SalvarContato("\xc3", "03"));
    EXPECT_FALSE(wallet::SalvarContato("bia", "\xff"));
    EXPECT_EQ(teste::lerTudo(arquivo()), antes);
}

}  // namespace
