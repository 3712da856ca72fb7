// The atomic writer fed piece by piece, as a long export writes.

#include "wallet/arquivos.h"

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ambiente.h"

namespace {

using namespace wallet::arquivos;

class EscritaEmPartes : public teste::AmbienteTemporario {};

TEST_F(EscritaEmPartes, AsPartesFormamOArquivoNaOrdem) {
    const std::string caminho = trabalho() + "/historico.csv";
    teste::escreverTudo(caminho, "antigo");
    std::vector<std::string> partes = {"a,b\r\n", std::string(300'000, 'x'), "", "fim"};
    ASSERT_TRUE(EscreverArquivoAtomicoEmPartes(caminho, 0600, [&](const EscreverParte& escrever) -> vobrix::Resultado<void> {
        for (const auto& p : partes) EXPECT_TRUE(escrever(p));
        return {};
    }));
    EXPECT_EQ(teste::lerTudo(caminho), partes[0] + partes[1] + partes[3]);
    EXPECT_EQ(teste::modo(caminho), 0600u);
    EXPECT_EQ(teste::entradas(trabalho()), std::vector<std::string>{"historico.csv"});
}

// Whoever produces the content may give up (a cancelled export): the old file stays whole and
// nothing is left behind, whatever was written already.
TEST_F(EscritaEmPartes, DesistirDeixaOAnteriorIntacto) {
    const std::string caminho = trabalho() + "/historico.csv";
    teste::escreverTudo(caminho, "antigo");
    auto r = EscreverArquivoAtomicoEmPartes(caminho, 0600, [](const EscreverParte& escrever) -> vobrix::Resultado<void> {
        EXPECT_TRUE(escrever("meia exportação"));
        return vobrix::falha("cancelada");
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensagem(), "cancelada");
    EXPECT_EQ(teste::lerTudo(caminho), "antigo");
    EXPECT_EQ(teste::entradas(trabalho()), std::vector<std::string>{"historico.csv"});
}

// A write that fails half-way (a full disk; here a file-size limit in a child process) tells the
// producer at once, and the save fails naming the file the user chose.
TEST_F(EscritaEmPartes, FalhaDeGravacaoNoMeio) {
    const std::string caminho = trabalho() + "/historico.csv";
    teste::escreverTudo(caminho, "antigo");
    const std::string resultado = teste::NoFilho(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limite);
        },
        [&] {
            int aceitas = 0;
            auto r = EscreverArquivoAtomicoEmPartes(caminho, 0600, [&](const EscreverParte& escrever) -> vobrix::Resultado<void> {
                for (int i = 0; i < 10; ++i) {
                    if (!escrever(std::string(40, 'x'))) break;
                    ++aceitas;
                }
                return {};
            });
            return std::to_string(aceitas) + " " + (r ? std::string("<ok>") : r.error().mensagem());
        });
    EXPECT_EQ(resultado, "1 gravar " + caminho + ": arquivo maior que o limite permitido");
    EXPECT_EQ(teste::lerTudo(caminho), "antigo");
    EXPECT_EQ(teste::entradas(trabalho()), std::vector<std::string>{"historico.csv"});
}

}  // namespace
