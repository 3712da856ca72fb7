// The CSV export, read back with a reader of the test's own.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "csv_leitor.h"
#include "ui/exportar_csv.h"
#include "ui/historico_dados.h"
#include "wallet/storage.h"

namespace {

using ui::historico::Frio;
using ui::historico::Historico;
using ui::historico::Montador;

// The wallet's own address for every history built here; kOutro is the other side of each
// transfer.
const std::string kProprio = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
const std::string kOutro = "03aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa01";

// Reads the whole file in binary mode, so CR LF row ends reach the reader unchanged.
std::string lerTudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// tovrel as VBX with 8 decimals, worked out here digit by digit.
std::string vbx(std::uint64_t tovrel) {
    // For example, 123456789 gives integer part 1 and fraction 23456789, so "1.23456789". For 5,
    // the fraction "5" is padded to "00000005", giving "0.00000005".
    std::string fracao = std::to_string(tovrel % 100'000'000);
    // The remainder is below 100,000,000, so it has at most 8 digits and the padding count never
    // goes negative.
    fracao.insert(0, 8 - fracao.size(), '0');
    return std::to_string(tovrel / 100'000'000) + "." + fracao;
}

// Feeds every entry to one builder and closes a single block, so the history holds all entries in
// their given order.
Historico montar(const std::vector<bloco::TransacaoHistorico>& entradas) {
    const auto frio = Frio::Criar("");
    Montador montador(kProprio, frio);
    for (const auto& e : entradas) montador.adicionar(e);
    Historico h(kProprio, frio);
    h.acrescentar(montador.fechar());
    return h;
}

TEST(CampoCsv, OTextoVoltaIgualPeloLeitor) {
    struct Caso {
        std::string texto;
        std::string lido;  // what a reader gets back
    };
    const std::vector<Caso> casos = {
        {"simples", "simples"},
        {"", ""},
        {"a,b", "a,b"},
        {"diz \"oi\"", "diz \"oi\""},
        {"\"", "\""},
        {"linha 1\nlinha 2", "linha 1\nlinha 2"},
        {"linha 1\r\nlinha 2", "linha 1\r\nlinha 2"},
        {" espaço ", " espaço "},
        {"João, o \"Zé\"", "João, o \"Zé\""},
        // What a spreadsheet would run as a formula is kept as text.
        {"=SOMA(A1:A9)", "'=SOMA(A1:A9)"},
        {"+55 11", "'+55 11"},
        {"-1", "'-1"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"=\"a,b\"", "'=\"a,b\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The field sits between two plain fields, so a quoting mistake would spill into the
        // neighbours or split the record, not just change the field itself.
        const std::string linha = "antes," + ui::csv::CampoTexto(c.texto) + ",depois\r\n";
        const auto lido = teste::LerCsv(linha);
        ASSERT_TRUE(lido.has_value()) << linha;
        ASSERT_EQ(lido->size(), 1u) << linha;
        EXPECT_EQ((*lido)[0], (teste::RegistroCsv{"antes", c.lido, "depois"})) << linha;
    }
}

// A long history goes out in many pieces; every row comes back whole and exact.
TEST(ExportarCsv, HistoricoLongoEmPartes) {
    // The temporary directory and the files written into it are removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string caminho = dir.filePath(QStringLiteral("h.csv")).toStdString();
    std::vector<bloco::TransacaoHistorico> entradas;
    // Every third entry (i % 3 == 0) is received and the rest are sent. Even i are confirmed.
    // Timestamps start at -5, so the first rows carry negative numbers written as plain numbers.
    for (std::uint64_t i = 0; i < 20'000; ++i) {
        const bool recebida = i % 3 == 0;
        entradas.push_back({recebida ? kOutro : kProprio, recebida ? kProprio : kOutro, i * 123'456'789, i, i, "", i,
                            static_cast<std::int64_t>(i) - 5, "", i % 2 == 0});
    }
    const Historico h = montar(entradas);
    // No index list is given, so the whole history up to h.tamanho() is exported. The returned
    // count is compared with the number of entries.
    const auto escritas = ui::csv::Exportar(caminho, h, ui::historico::Agenda(), std::nullopt, h.tamanho());
    ASSERT_TRUE(escritas.has_value()) << escritas.error().mensagem();
    EXPECT_EQ(*escritas, entradas.size());

    const std::string texto = lerTudo(caminho);
    // 3u << 20 is 3,145,728 bytes, a lower bound the 20,000 rows must exceed.
    EXPECT_GT(texto.size(), 3u << 20) << "a few pieces at least";
    const auto lido = teste::LerCsv(texto);
    ASSERT_TRUE(lido.has_value());
    // One header row plus one row per entry: 20,001 records.
    ASSERT_EQ(lido->size(), entradas.size() + 1);
    EXPECT_EQ((*lido)[0], (teste::RegistroCsv{"direcao", "valor_tovrel", "valor_vbx", "taxa_tovrel", "taxa_vbx", "de",
                                               "para", "contato", "nonce", "bloco_altura", "timestamp", "confirmada",
                                               "bloco_hash", "assinatura"}));
    // Checks every 997th row, 21 rows from 0 to 19,940. Since 997 % 6 is 1, consecutive samples
    // step through every residue of i % 6, so both directions and both confirmation states are
    // checked.
    for (std::size_t i = 0; i < entradas.size(); i += 997) {
        SCOPED_TRACE(i);
        const auto& e = entradas[i];
        // The contact column is empty because the default Agenda has no contacts. Signature and
        // block hash are empty because the entries carry none.
        EXPECT_EQ((*lido)[i + 1],
                  (teste::RegistroCsv{e.Para == kProprio ? "recebida" : "enviada", std::to_string(e.Valor), vbx(e.Valor),
                                      std::to_string(e.Taxa), vbx(e.Taxa), e.De, e.Para, "", std::to_string(e.Nonce),
                                      std::to_string(e.BlocoAltura), std::to_string(e.Timestamp),
                                      e.Confirmada ? "sim" : "nao", "", ""}));
    }
}

TEST(ExportarCsv, SoAsEntradasPedidasNaOrdemPedida) {
    QTemporaryDir dir;
    const std::string caminho = dir.filePath(QStringLiteral("h.csv")).toStdString();
    std::vector<bloco::TransacaoHistorico> entradas;
    // Nonce equals i, so column 8, nonce in the header, tells which entry each row came from.
    for (std::uint64_t i = 0; i < 6; ++i) entradas.push_back({kOutro, kProprio, i, 0, i, "", 0, 0, "", true});
    const Historico h = montar(entradas);
    const std::vector<std::uint32_t> indices = {4, 1, 5};
    // The span picks entries 4, 1 and 5, and the rows must follow that order, not the history's.
    ASSERT_TRUE(ui::csv::Exportar(caminho, h, ui::historico::Agenda(), std::span<const std::uint32_t>(indices), 0));
    const auto lido = teste::LerCsv(lerTudo(caminho));
    ASSERT_TRUE(lido.has_value());
    // The header plus the three chosen rows.
    ASSERT_EQ(lido->size(), 4u);
    EXPECT_EQ((*lido)[1][8], "4");
    EXPECT_EQ((*lido)[2][8], "1");
    EXPECT_EQ((*lido)[3][8], "5");
}

// Cancelled or failed, an export leaves the file that was there as it was.
TEST(ExportarCsv, CanceladaOuSemPastaNaoMexeNoArquivo) {
    QTemporaryDir dir;
    const std::string caminho = dir.filePath(QStringLiteral("h.csv")).toStdString();
    { std::ofstream(caminho) << "anterior"; }
    // 30,000 entries make a long export, and the stop is requested before the call, so the export
    // is cancelled from the start.
    std::vector<bloco::TransacaoHistorico> entradas(30'000, {kOutro, kProprio, 1, 1, 1, "", 1, 1, "", true});
    const Historico h = montar(entradas);
    std::stop_source fonte;
    fonte.request_stop();
    const auto cancelada = ui::csv::Exportar(caminho, h, ui::historico::Agenda(), std::nullopt, h.tamanho(), fonte.get_token());
    ASSERT_FALSE(cancelada.has_value());
    // The earlier file still reads "anterior", so the cancelled export did not replace it.
    EXPECT_EQ(lerTudo(caminho), "anterior");

    // The file cannot be created inside a directory that does not exist, and the error message
    // must name the requested path.
    const std::string semPasta = dir.filePath(QStringLiteral("nao/existe.csv")).toStdString();
    const auto falhou = ui::csv::Exportar(semPasta, h, ui::historico::Agenda(), std::nullopt, h.tamanho());
    ASSERT_FALSE(falhou.has_value());
    EXPECT_NE(falhou.error().mensagem().find(semPasta), std::string::npos) << falhou.error().mensagem();
}

}  // namespace
