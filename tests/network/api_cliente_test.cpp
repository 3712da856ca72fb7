// The node client against a scripted node on 127.0.0.1.

#include "network/api_cliente.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <stop_token>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comum/json_leitura.h"
#include "comum/texto_exibicao.h"
#include "network/cliente_http.h"
#include "no_em_partes.h"
#include "no_falso.h"

namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Account address used both in request paths and as the sender of test transfers. Expected request
// paths and serialised bodies are built from this same constant, so changing it changes every
// expected string together.
constexpr const char* kEndereco = "02a1633cafcc01ebfb6d78e39f687a1f0995c62fc95f51ead10a02ee0be551b5dc";
// The JSON reader's errors, whichever layer words them.
auto ErroDeJson() { return AnyOf(StartsWith("json: "), StartsWith("[json.exception.")); }

// An HTML error page used as a body that is not JSON. Queries must reject it as a decoder error,
// while the fee query falls back to its default when it gets it.
const std::string kHtml = "<html><body><h1>Erro interno</h1></body></html>";

// Waits (up to a generous bound) for a condition another thread makes true.
template <typename Condicao>
bool esperarAte(Condicao condicao) {
    // The deadline is fixed once before polling, so the total wait stays near 10 s however many 2
    // ms polls run. The false result lets callers such as cancelarEmCurso tell "never happened"
    // apart from "happened".
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A node address where nothing listens: a fake node's port after the node is gone.
std::string enderecoSemNo() {
    // The URL string is copied out before `no` is destroyed at the closing brace. The caller
    // therefore gets the port the fake node had bound, with the node already shut down.
    teste::NoFalso no;
    return no.URL();
}

// Each test using this fixture gets its own fake node. `no` is built with the fixture, before
// SetUp runs, so its URL is ready to install. The node address is process-wide state, so tests
// that do not use the fixture set it themselves.
class ComNoFalso : public ::testing::Test {
protected:
    void SetUp() override { network::SetNodeURL(no.URL()); }
    teste::NoFalso no;
};

// ---- Node address ------------------------------------------------------------------------

TEST(SanitizarURL, NormalizaOQueOUsuarioDigitou) {
    const std::string padrao(network::kNodeURLPadrao);
    const struct {
        const char* entrada;
        std::string esperado;
    } casos[] = {
        {"", padrao},
        {" \t\n ", padrao},
        {"localhost:8080", "http://localhost:8080"},
        {"127.0.0.1:8080/rpc/", "http://127.0.0.1:8080"},
        {"  127.0.0.1:8080  ", "http://127.0.0.1:8080"},
        {"\u00A0localhost:8080\u3000\n", "http://localhost:8080"},  // pasted with no-break spaces
        {"\u00A0\u2003", padrao},
        {"10.0.0.5:8080", "https://10.0.0.5:8080"},
        {"http://10.0.0.5:8080/", "http://10.0.0.5:8080"},
        {"https://10.0.0.5/rpc", "https://10.0.0.5"},
        {"https://10.0.0.5/rpc/rpc/", "https://10.0.0.5/rpc"},
        {"https://10.0.0.5/rpc///", "https://10.0.0.5"},
        {"https://10.0.0.5///rpc", "https://10.0.0.5"},
        {"https://10.0.0.5/RPC", "https://10.0.0.5/RPC"},
        {"/", "https://"},
        {"127.0.0.2:8080", "https://127.0.0.2:8080"},
        {"[::1]:8080", "https://[::1]:8080"},
        {"HTTP://no.exemplo", "https://HTTP://no.exemplo"},
        {"no.exemplo/api", "https://no.exemplo/api"},
        {"https://node.vobrix.network", padrao},
    };
    // Each input is streamed into the failure message, so a failing row of the table can be told
    // apart from the others.
    for (const auto& c : casos) {
        EXPECT_EQ(network::SanitizarURL(c.entrada), c.esperado) << "entrada: \"" << c.entrada << "\"";
    }
}

TEST(EnderecoDoNo, SetNodeURLGuardaOEnderecoNormalizado) {
    // The stored address is the sanitised one: surrounding spaces, the trailing "/rpc/" and the
    // missing scheme are all handled before storing.
    network::SetNodeURL(" localhost:9000/rpc/ ");
    EXPECT_EQ(network::GetNodeURL(), "http://localhost:9000");
    // A blank address does not stay blank; it resets the process-wide address to the default.
    network::SetNodeURL("   ");
    EXPECT_EQ(network::GetNodeURL(), network::kNodeURLPadrao);
}

// ---- Connection test ---------------------------------------------------------------------

TEST_F(ComNoFalso, TestarConexaoAceita200MesmoSemCorpoENaoMudaOEnderecoAtual) {
    // A 200 with an empty body counts as a working node; the probe looks only at the status.
    no.Responder("GET", "/info", 200, "");
    // An unrelated current address is installed first, so the last check can show that probing a
    // candidate leaves it untouched.
    network::SetNodeURL("localhost:1");

    // The candidate is normalised like any typed address.
    const auto latencia = network::TestarConexao("  127.0.0.1:" + std::to_string(no.Porta()) + "/rpc/ ");

    // On failure the error message is printed. A successful probe must report a positive latency.
    ASSERT_TRUE(latencia.has_value()) << latencia.error().mensagem();
    EXPECT_GT(latencia->count(), 0);
    EXPECT_EQ(network::GetNodeURL(), "http://localhost:1");
    // The probe sends exactly one request, a GET of /info, and nothing else.
    ASSERT_EQ(no.Recebidas().size(), 1u);
    EXPECT_EQ(no.Recebidas()[0].metodo, "GET");
    EXPECT_EQ(no.Recebidas()[0].caminho, "/info");
}

TEST_F(ComNoFalso, TestarConexaoNaoLeOCorpo) {
    // A body that never ends would keep the test waiting until the time limit if it were read.
    no.CorpoSemFim("GET", "/info");
    // Timing starts just before the probe; the bound at the end only makes sense measured from
    // here.
    const auto inicio = std::chrono::steady_clock::now();
    const auto latencia = network::TestarConexao(no.URL());
    ASSERT_TRUE(latencia.has_value()) << latencia.error().mensagem();
    // 4 s stays under the roughly 5 s request limit seen in
    // TestarConexaoDesisteDeUmNoQueNuncaResponde. Reading the endless body would have taken until
    // that limit and failed this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(4));
}

TEST_F(ComNoFalso, TestarConexaoMedeAteOsCabecalhos) {
    // The latency is the node's answer, not the size of its body: headers at once, the body
    // 2 s later (or never) must still read as a quick answer.
    no.AtrasarCorpo("GET", "/info", 200, R"({"bloco_altura": 1})", std::chrono::seconds(2));
    // The node sends its headers at once and the body 2 s later. Latency well under 1 s shows the
    // probe stops timing at the headers.
    const auto atrasado = network::TestarConexao(no.URL());
    ASSERT_TRUE(atrasado.has_value()) << atrasado.error().mensagem();
    EXPECT_LT(*atrasado, std::chrono::milliseconds(1000));

    // kNunca means the body never arrives. The probe must still succeed quickly, because it does
    // not wait for the body.
    no.AtrasarCorpo("GET", "/info", 200, R"({"bloco_altura": 1})", teste::RespostaFalsa::kNunca);
    const auto semCorpo = network::TestarConexao(no.URL());
    ASSERT_TRUE(semCorpo.has_value()) << semCorpo.error().mensagem();
    EXPECT_LT(*semCorpo, std::chrono::milliseconds(1000));
}

TEST_F(ComNoFalso, TestarConexaoFalhaComOStatus) {
    // The body "nada aqui" plays no part in the result; only the 404 reaches the message.
    no.Responder("GET", "/info", 404, "nada aqui");
    const auto latencia = network::TestarConexao(no.URL());
    ASSERT_FALSE(latencia.has_value());
    EXPECT_EQ(latencia.error().mensagem(), "status HTTP: 404");
}

TEST(TestarConexao, FalhaComOErroDeTransporteQuandoNadaEscuta) {
    // Nothing listens on this port, so the transport's own error comes back. It mentions "connect"
    // rather than a status.
    const auto latencia = network::TestarConexao(enderecoSemNo());
    ASSERT_FALSE(latencia.has_value());
    EXPECT_THAT(latencia.error().mensagem(), HasSubstr("connect"));
}

// The one test of the time limit: a node that accepts the request and never answers.
TEST_F(ComNoFalso, TestarConexaoDesisteDeUmNoQueNuncaResponde) {
    // Pendurar has the node accept the request and never answer, so only the client's time limit
    // can end the call.
    no.Pendurar("GET", "/info");
    const auto inicio = std::chrono::steady_clock::now();
    const auto latencia = network::TestarConexao(no.URL());
    const auto decorrido = std::chrono::steady_clock::now() - inicio;

    ASSERT_FALSE(latencia.has_value());
    EXPECT_THAT(latencia.error().mensagem(), HasSubstr("Timeout"));
    // Elapsed time must be at least 4.9 s, just under a 5 s limit to allow for clock granularity,
    // so the probe did not give up early. The 30 s bound catches a limit that never fires.
    EXPECT_GE(decorrido, std::chrono::milliseconds(4900));
    EXPECT_LT(decorrido, std::chrono::seconds(30));
}

// ---- Queries: success --------------------------------------------------------------------

TEST_F(ComNoFalso, ObterContaDecodificaARespostaDoNo) {
    // Exact names win over case-insensitive ones, unknown members are ignored, and only the
    // first JSON value counts.
    no.Responder("GET", std::string("/conta/") + kEndereco, 200,
                 R"({"ENDERECO": "outro", "endereco": "A", "Saldo": 18446744073709551615,
                     "saldo_moeda": 1.5, "nonce": null, "extra": [1, {"x": 2}]} {"lixo")");

    // Tracing the body: "endereco" matches exactly and beats "ENDERECO", giving "A". "Saldo"
    // matches saldo without regard to case and holds 2^64−1, the largest uint64. A null nonce
    // becomes 0. "extra" and the trailing `{"lixo"` are ignored.
    const auto conta = network::ObterConta(kEndereco);

    ASSERT_TRUE(conta.has_value()) << conta.error().mensagem();
    EXPECT_EQ(*conta, (network::InfoConta{"A", 18446744073709551615ull, 1.5, 0}));
    ASSERT_EQ(no.Recebidas().size(), 1u);
    EXPECT_EQ(no.Recebidas()[0].metodo, "GET");
    // A GET carries no body; the fake node records an empty string for it.
    EXPECT_EQ(no.Recebidas()[0].corpo, "");
}

TEST(DecodificarInfoConta, CadaMembroChegaAoSeuCampo) {
    // The decoder is called directly on a string, without a node, to pin each JSON member to its
    // struct field.
    const auto conta =
        network::DecodificarInfoConta(R"({"endereco": "A", "saldo": 5, "saldo_moeda": 0.5, "nonce": 7})");
    ASSERT_TRUE(conta.has_value()) << conta.error().mensagem();
    EXPECT_EQ(*conta, (network::InfoConta{"A", 5, 0.5, 7}));
}

TEST_F(ComNoFalso, ObterInfoRedeDaOTickComoTexto) {
    // The tick is kept as text, so a negative value such as -3 survives as "-3". Nulls read as an
    // empty string or 0, and names match without regard to case.
    const struct {
        const char* corpo;
        network::InfoRede esperado;
    } casos[] = {
        {R"({"poh_tick": 12345, "poh_hash": "ab", "bloco_altura": 7})", {"12345", "ab", 7}},
        {R"({"POH_TICK": -3, "poh_hash": null, "Bloco_Altura": null})", {"-3", "", 0}},
    };
    for (const auto& c : casos) {
        no.Responder("GET", "/info", 200, c.corpo);
        const auto info = network::ObterInfoRede();
        // ASSERT stops the loop at the first failing body, which is printed alongside the error.
        ASSERT_TRUE(info.has_value()) << c.corpo << ": " << info.error().mensagem();
        EXPECT_EQ(*info, c.esperado) << c.corpo;
    }
}

TEST_F(ComNoFalso, ObterInfoRedeExigeOsCamposDeUmNo) {
    // A reply that says nothing about the chain must not read as a healthy node at block 0.
    std::string muitos = "{";
    // About two hundred thousand members, several megabytes of JSON, none of them a node field. A
    // large body with no /info field must still be refused, not taken as an empty record.
    for (int i = 0; i < 200000; ++i) muitos += "\"m" + std::to_string(i) + "\":0,";
    muitos += "\"fim\":0}";
    // Each of the three single-member omissions is listed, so dropping any one of poh_tick,
    // poh_hash or bloco_altura makes the reply fail.
    for (const std::string& corpo : {std::string("{}"), std::string("null"), std::string("[]"),
                                     std::string(R"({"poh_tick": 1, "poh_hash": "a"})"),
                                     std::string(R"({"poh_tick": 1, "bloco_altura": 2})"),
                                     std::string(R"({"poh_hash": "a", "bloco_altura": 2})"), muitos}) {
        no.Responder("GET", "/info", 200, corpo);
        const auto info = network::ObterInfoRede();
        // substr keeps failure output short when the body is the multi-megabyte one.
        ASSERT_FALSE(info.has_value()) << corpo.substr(0, 60);
        EXPECT_THAT(info.error().mensagem(), ErroDeJson()) << corpo.substr(0, 60);
    }
}

TEST_F(ComNoFalso, ObterHistoricoMantemAOrdemDoNo) {
    // The second entry has only three members. Every missing field must read as zero, empty or
    // false rather than failing.
    no.Responder("GET", std::string("/historico/") + kEndereco, 200,
                 R"([{"de": "X", "para": "Y", "valor": 5, "taxa": 1, "nonce": 9, "assinatura": "s",
                      "bloco_altura": 3, "timestamp": -1, "bloco_hash": "h", "confirmada": true},
                     {"de": "Y", "para": "X", "valor": 7}])");

    const auto historico = network::ObterHistorico(kEndereco);

    ASSERT_TRUE(historico.has_value()) << historico.error().mensagem();
    ASSERT_EQ(historico->size(), 2u);
    // Field order in the brace list is: de, para, valor, taxa, nonce, assinatura, bloco_altura,
    // timestamp, bloco_hash, confirmada. timestamp is signed, so -1 is kept.
    EXPECT_EQ((*historico)[0], (bloco::TransacaoHistorico{"X", "Y", 5, 1, 9, "s", 3, -1, "h", true}));
    EXPECT_EQ((*historico)[1], (bloco::TransacaoHistorico{"Y", "X", 7, 0, 0, "", 0, 0, "", false}));
}

TEST_F(ComNoFalso, ObterHistoricoIgnoraOQueNaoConheceEmQualquerProfundidade) {
    // Unknown members holding nested values, a null entry, case-insensitive names and text
    // after the array: read one entry at a time, all of it must still follow the usual rules.
    no.Responder("GET", "/historico/*", 200,
                 R"([{"extra": {"a": [1, [2, {"b": null}]], "c": {}}, "VALOR": 5, "de": "X", "x": []},
                     null,
                     {"para": "Y", "meta": [[[]]], "confirmada": true}] [{"valor": 9}] lixo)");

    const auto historico = network::ObterHistorico(kEndereco);

    ASSERT_TRUE(historico.has_value()) << historico.error().mensagem();
    // The count is three: the null entry becomes a default TransacaoHistorico instead of being
    // skipped, and the later array is not read.
    ASSERT_EQ(historico->size(), 3u);
    EXPECT_EQ((*historico)[0], (bloco::TransacaoHistorico{"X", "", 5, 0, 0, "", 0, 0, "", false}));
    EXPECT_EQ((*historico)[1], bloco::TransacaoHistorico{});
    EXPECT_EQ((*historico)[2], (bloco::TransacaoHistorico{"", "Y", 0, 0, 0, "", 0, 0, "", true}));
}

TEST_F(ComNoFalso, ObterHistoricoLimitaOAninhamentoDentroDasEntradas) {
    // aninhado(n) builds [{"de": "X", "fundo": followed by n '[' then n ']' and }]. For example,
    // aninhado(1) gives [{"de": "X", "fundo": []}]. The total depth is n + 2.
    const auto aninhado = [](int niveis) {
        return R"([{"de": "X", "fundo": )" + std::string(static_cast<std::size_t>(niveis), '[') +
               std::string(static_cast<std::size_t>(niveis), ']') + "}]";
    };
    // The list and the entry take two levels of the 64 allowed.
    no.Responder("GET", "/historico/raso", 200, aninhado(62));
    // 63 inner levels make 65 in total, one over the limit, while 62 make exactly 64. The boundary
    // is hit from both sides.
    no.Responder("GET", "/historico/fundo", 200, aninhado(63));

    const auto raso = network::ObterHistorico("raso");
    ASSERT_TRUE(raso.has_value()) << raso.error().mensagem();
    EXPECT_EQ(raso->size(), 1u);
    const auto fundo = network::ObterHistorico("fundo");
    ASSERT_FALSE(fundo.has_value());
    // The refusal names nesting ("aninhamento"), not a generic decode error.
    EXPECT_THAT(fundo.error().mensagem(), HasSubstr("aninhamento"));
}

// The history is read one entry at a time; the rest of the client reads whole documents.
// On mangled bodies both readings must agree on success and on every record.
TEST(DecodificarHistorico, ConcordaComALeituraDoDocumentoInteiro) {
    // Reference decoder that parses the whole document first. null gives an empty list, a
    // non-array fails, null items become default entries, and every other item goes through
    // TransacaoHistoricoDeJson.
    const auto pelaArvore = [](std::string_view texto) -> vobrix::Resultado<std::vector<bloco::TransacaoHistorico>> {
        auto doc = vobrix::json::Analisar(texto);
        if (!doc) return std::unexpected(doc.error());
        std::vector<bloco::TransacaoHistorico> lista;
        if (doc->is_null()) return lista;
        if (!doc->is_array()) return vobrix::falha("não é lista");
        for (const auto& item : *doc) {
            if (item.is_null()) {
                lista.emplace_back();
                continue;
            }
            auto r = bloco::TransacaoHistoricoDeJson(item);
            if (!r) return std::unexpected(r.error());
            // The same display cleanup the client applies to the four text fields is applied here.
            // Without it, entries that hold control characters would differ between the two
            // readings for reasons unrelated to parsing.
            for (auto* t : {&r->De, &r->Para, &r->Assinatura, &r->BlocoHash}) *t = vobrix::TextoExibivel(*t);
            lista.push_back(*r);
        }
        return lista;
    };
    // The base covers every rule at once: a full record with an unknown nested member, a null
    // entry, names in another case, the largest uint64 and an explicit zero nonce.
    const std::string base =
        R"([{"de":"X","para":"Y","valor":5,"taxa":1,"nonce":9,"assinatura":"s","bloco_altura":3,)"
        R"("timestamp":-1,"bloco_hash":"h","confirmada":true,"extra":[1,{"a":null}]},null,)"
        R"({"Para":"Z","VALOR":18446744073709551615,"x":{"y":[[],{}]}},{"de":"W","nonce":0}])";
    // JSON punctuation, digits, exponent letters, the letters of null, true and false, a space and
    // a backslash. Mutations drawn from this set often still yield JSON that parses but is
    // malformed somewhere.
    const std::string alfabeto = "[]{}\",:0123456789-.eEnultrsfaxyz \\";
    // The fixed seed makes the 4000 mutated bodies identical on every run, so a failure can be
    // reproduced.
    std::mt19937 gerador(20261216);
    int sucessos = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string texto = base;
        // Each round makes one to three edits: overwrite, insert or erase one character at a
        // random position. The emptiness check keeps `gerador() % texto.size()` from dividing by
        // zero.
        const int mudancas = 1 + static_cast<int>(gerador() % 3);
        for (int m = 0; m < mudancas && !texto.empty(); ++m) {
            const std::size_t pos = gerador() % texto.size();
            const char c = alfabeto[gerador() % alfabeto.size()];
            switch (gerador() % 3) {
                case 0: texto[pos] = c; break;
                case 1: texto.insert(texto.begin() + static_cast<std::ptrdiff_t>(pos), c); break;
                default: texto.erase(pos, 1); break;
            }
        }
        // Both decoders see the same mutated text. They must agree first on success or failure,
        // and then record by record.
        const auto streaming = network::DecodificarHistorico(texto);
        const auto arvore = pelaArvore(texto);
        ASSERT_EQ(streaming.has_value(), arvore.has_value()) << texto;
        if (streaming) {
            std::vector<bloco::TransacaoHistorico> completos;
            // Completa turns each streamed entry back into a TransacaoHistorico, so it can be
            // compared with the tree reading.
            for (const auto& e : *streaming) completos.push_back(e.Completa());
            ASSERT_EQ(completos, *arvore) << texto;
            ++sucessos;
        }
    }
    // Both outcomes must have been exercised for the comparison to mean something.
    EXPECT_GT(sucessos, 100);
    // If almost every mutation passed or almost every one failed, agreement would test only one
    // path; this checks both paths were exercised.
    EXPECT_LT(sucessos, 3900);
}

// Each entry reaches the caller as soon as it is decoded: the node sends the next part of the
// reply only after the entry before it was handed over.
TEST(ObterHistoricoEmFluxo, EntregaCadaEntradaAntesDoRestoDaResposta) {
    // Three parts, each ending after one entry. The node holds back each part until liberar is
    // called.
    teste::NoEmPartes no({R"([{"de": "A", "valor": 1},)", R"( {"de": "B", "valor": 2},)",
                          R"( {"de": "C", "valor": 3, "confirmada": true}])"});
    network::SetNodeURL(no.URL());
    // Releases the first part before the request. Each later part is released from inside the
    // callback.
    no.liberar();
    std::vector<bloco::TransacaoHistorico> recebidas;
    std::vector<std::size_t> partesEnviadas;
    const auto lidas = network::ObterHistoricoEmFluxo(kEndereco, [&](const bloco::TransacaoHistorico& tx) {
        recebidas.push_back(tx);
        // The number of parts sent is recorded at each delivery. {1, 2, 3} means entry k arrived
        // while only k parts had left the node, so it was decoded before the rest existed.
        partesEnviadas.push_back(no.enviadas());
        no.liberar();
    });
    ASSERT_TRUE(lidas.has_value()) << lidas.error().mensagem();
    // The returned count matches the number of callbacks.
    EXPECT_EQ(*lidas, 3u);
    EXPECT_EQ(recebidas, (std::vector<bloco::TransacaoHistorico>{{"A", "", 1, 0, 0, "", 0, 0, "", false},
                                                                 {"B", "", 2, 0, 0, "", 0, 0, "", false},
                                                                 {"C", "", 3, 0, 0, "", 0, 0, "", true}}));
    EXPECT_EQ(partesEnviadas, (std::vector<std::size_t>{1, 2, 3}));
}

// A reply that breaks after some entries fails as a whole; the entries handed over before
// were real, and the caller is told the reply failed.
TEST(ObterHistoricoEmFluxo, RespostaQueSeRompeFalhaDepoisDeEntregarOQueVeioAntes) {
    // The second part's valor is -1, which the unsigned field rejects, so decoding breaks after
    // "A" has been handed over.
    teste::NoEmPartes no({R"([{"de": "A", "valor": 1},)", R"({"de": "B", "valor": -1}])"});
    network::SetNodeURL(no.URL());
    // Both parts are released up front, so the failure comes from the decoder, not from a stalled
    // node.
    no.liberar(2);
    std::vector<std::string> remetentes;
    const auto lidas = network::ObterHistoricoEmFluxo(
        kEndereco, [&](const bloco::TransacaoHistorico& tx) { remetentes.push_back(tx.De); });
    ASSERT_FALSE(lidas.has_value());
    EXPECT_THAT(lidas.error().mensagem(), ErroDeJson());
    // Exactly one entry was delivered before the error, and nothing after it.
    EXPECT_EQ(remetentes, std::vector<std::string>{"A"});

    // A new node is used, because the first one's parts were already consumed.
    teste::NoEmPartes deNovo({R"([{"de": "A", "valor": 1},)", R"({"de": "B", "valor": -1}])"});
    network::SetNodeURL(deNovo.URL());
    deNovo.liberar(2);
    // The collecting query, given the same body, returns only the failure and no partial list.
    EXPECT_FALSE(network::ObterHistorico(kEndereco).has_value());  // nothing partly decoded
}

// The program ends while a long history is still being read: main returns between two entries
// and the program's static objects go, while something (the background pool) waits for the
// reading thread. The reading must not touch what went: the process ends normally. (A read of
// a destroyed object may go unnoticed in a plain build; the sanitizer build sees it every time.)
TEST(ObterHistoricoEmFluxo, LeituraEmCursoQuandoOProgramaTermina) {
    // The "threadsafe" style re-runs the test binary for the child. Nothing decoded or set earlier
    // in this process is present there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing read before
    EXPECT_EXIT(
        {
            // Made before the first request, so it goes after everything the request makes.
            static std::thread* leitura = nullptr;
            struct EsperarLeitura {
                // Runs during static destruction and blocks until the reading thread finishes. The
                // thread then resumes inside ObterHistoricoEmFluxo with the client's own statics
                // already destroyed.
                ~EsperarLeitura() {
                    if (leitura != nullptr) leitura->join();
                }
            };
            static EsperarLeitura esperar;
            auto* no = new teste::NoEmPartes({R"([{"de": "A"}, {"de": "B"}])"});
            no->liberar();
            network::SetNodeURL(no->URL());
            static std::atomic<bool> primeira = false;
            leitura = new std::thread([] {
                (void)network::ObterHistoricoEmFluxo(kEndereco, [](const bloco::TransacaoHistorico&) {
                    // Only the first entry sleeps. The exchange makes every later callback return
                    // at once, so the thread soon reaches the rest of the reply.
                    if (primeira.exchange(true)) return;
                    // The 300 ms sleep gives main time to call std::exit and start destroying
                    // statics before the thread resumes.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // main ends meanwhile
                });
            });
            while (!primeira) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ComNoFalso, ObterHistoricoVazio) {
    // null, an empty array, and an empty array followed by text all yield an empty history, not an
    // error.
    for (const char* corpo : {"null", "[]", " [ ] trailing"}) {
        no.Responder("GET", "/historico/*", 200, corpo);
        const auto historico = network::ObterHistorico(kEndereco);
        ASSERT_TRUE(historico.has_value()) << corpo << ": " << historico.error().mensagem();
        EXPECT_TRUE(historico->empty()) << corpo;
    }
}

TEST_F(ComNoFalso, ObterEstatisticasRedeLeTodosOsCampos) {
    // Every one of the eleven fields carries a distinct value, so a member routed to the wrong
    // field would show. peers_conectados is -1 because the field is signed.
    no.Responder("GET", "/estatisticas", 200,
                 R"({"altura": 10, "ultimo_hash": "uh", "total_transacoes": 4, "total_stake": 600,
                     "validadores_ativos": 3, "peers_conectados": -1, "poh_tick": 640, "poh_hash": "ph",
                     "taxa_minima": 2500, "recompensa_bloco": 50, "subunidades_moeda": 100000000})");
    const auto e = network::ObterEstatisticasRede();
    ASSERT_TRUE(e.has_value()) << e.error().mensagem();
    EXPECT_EQ(*e, (network::EstatisticasRede{10, "uh", 4, 600, 3, -1, 640, "ph", 2500, 50, 100000000}));
}

TEST_F(ComNoFalso, ObterInfoLiderLeAEscala) {
    // The schedule keeps duplicates and order: V1 appears twice.
    no.Responder("GET", "/pos/lider", 200,
                 R"({"proxima_altura": 11, "lider_atual": "V1", "escala_lideres": ["V1", "V2", "V1"]})");
    const auto l = network::ObterInfoLider();
    ASSERT_TRUE(l.has_value()) << l.error().mensagem();
    EXPECT_EQ(*l, (network::InfoLider{11, "V1", {"V1", "V2", "V1"}}));
}

TEST_F(ComNoFalso, ObterListaValidadoresDevolveSoALista) {
    const struct {
        const char* corpo;
        std::vector<network::InfoValidador> esperado;
    } casos[] = {
        {R"({"validadores": [{"endereco": "V2", "stake": 5, "ativo": true, "blocos_produzidos": 8},
                             {"endereco": "V1", "stake": 9}]})",
         {{"V2", 5, true, 8}, {"V1", 9, false, 0}}},
        {"{}", {}},
        {R"({"validadores": null})", {}},
    };
    for (const auto& c : casos) {
        no.Responder("GET", "/pos/validadores", 200, c.corpo);
        const auto lista = network::ObterListaValidadores();
        ASSERT_TRUE(lista.has_value()) << c.corpo << ": " << lista.error().mensagem();
        EXPECT_EQ(*lista, c.esperado) << c.corpo;
    }
}

// ---- Queries: failures -------------------------------------------------------------------

struct Consulta {
    // Labels failure messages, so a failing query in a loop over consultas() can be told apart.
    const char* nome;
    std::string caminho;                 // what the query asks for
    const char* formatoStatus;           // its error for a status other than 200, "%d" = the code
    std::function<std::optional<vobrix::Erro>()> chamar;  // the query's error, if any
};

// Turns any query's Resultado into an optional error. That way queries with different success
// types fit one std::function signature.
template <typename R>
std::optional<vobrix::Erro> erroDe(const R& r) {
    if (r.has_value()) return std::nullopt;
    return r.error();
}

// Keeps a decode failure as an error carrying its message instead of folding it into false. The
// caller can then print why the record was not produced.
template <typename R>
vobrix::Resultado<bool> igualA(const vobrix::Resultado<R>& r, const R& esperado) {
    if (!r) return std::unexpected(r.error());
    return *r == esperado;
}

// Each query words its status error differently; for example, ObterConta uses "erro do servidor:
// %d" and ObterInfoRede uses "erro: %d". The lambdas capture nothing, so they reach whatever node
// address is current when called.
std::vector<Consulta> consultas() {
    return {
        {"ObterConta", std::string("/conta/") + kEndereco, "erro do servidor: %d",
         [] { return erroDe(network::ObterConta(kEndereco)); }},
        {"ObterInfoRede", "/info", "erro: %d", [] { return erroDe(network::ObterInfoRede()); }},
        {"ObterHistorico", std::string("/historico/") + kEndereco, "erro HTTP: %d",
         [] { return erroDe(network::ObterHistorico(kEndereco)); }},
        {"ObterEstatisticasRede", "/estatisticas", "status HTTP: %d",
         [] { return erroDe(network::ObterEstatisticasRede()); }},
        {"ObterInfoLider", "/pos/lider", "status HTTP: %d", [] { return erroDe(network::ObterInfoLider()); }},
        {"ObterListaValidadores", "/pos/validadores", "status HTTP: %d",
         [] { return erroDe(network::ObterListaValidadores()); }},
    };
}

std::string comCodigo(std::string formato, int codigo) {
    // Replaces the first "%d" only. For example, comCodigo("erro: %d", 502) gives "erro: 502". The
    // format must contain "%d", or find returns npos and replace throws std::out_of_range.
    formato.replace(formato.find("%d"), 2, std::to_string(codigo));
    return formato;
}

TEST_F(ComNoFalso, CadaConsultaFalhaComOSeuErroDeStatus) {
    for (const auto& c : consultas()) {
        // 201 is listed to show that only 200 counts: another 2xx still fails, even with a
        // decodable body.
        for (int status : {404, 502, 201}) {
            // A valid body must not rescue a status other than 200.
            no.Responder("GET", c.caminho, status, "{}");
            const auto erro = c.chamar();
            ASSERT_TRUE(erro.has_value()) << c.nome << " " << status;
            EXPECT_EQ(erro->mensagem(), comCodigo(c.formatoStatus, status)) << c.nome;
        }
    }
}

TEST_F(ComNoFalso, CadaConsultaFalhaComOSeuErroDeStatusSemEsperarOCorpo) {
    // The status is known with the headers; a body that never follows must not turn the
    // node's answer into a time-out.
    for (const auto& c : consultas()) {
        for (int status : {404, 400}) {
            // The status is sent but the body never is. The error must be the same status message
            // as with a full body, not a time-out.
            no.AtrasarCorpo("GET", c.caminho, status, "nada aqui", teste::RespostaFalsa::kNunca);
            const auto erro = c.chamar();
            ASSERT_TRUE(erro.has_value()) << c.nome << " " << status;
            EXPECT_EQ(erro->mensagem(), comCodigo(c.formatoStatus, status)) << c.nome;
        }
    }
}

TEST_F(ComNoFalso, UmCorpoQueNaoChegaAindaEsgotaOTempoQuandoEhPrecisoDecodificar) {
    // A 200 means the body must be decoded, so a body that never comes ends in the time limit.
    no.AtrasarCorpo("GET", "/conta/*", 200, R"({"saldo": 5})", teste::RespostaFalsa::kNunca);
    const auto conta = network::ObterConta(kEndereco);
    ASSERT_FALSE(conta.has_value());
    EXPECT_THAT(conta.error().mensagem(), HasSubstr("Timeout"));
}

TEST_F(ComNoFalso, CadaConsultaFalhaQuandoOCorpoNaoDecodifica) {
    // A hundred thousand nested arrays, far past the nesting limit. It must come back as an
    // ordinary decoder error like the others.
    const std::string profundo = std::string(100000, '[') + std::string(100000, ']');
    // Bodies no record of any query accepts.
    const std::vector<std::string> corpos = {kHtml, "", "\"texto\"", "42", "{\"saldo\":", profundo};
    for (const auto& c : consultas()) {
        for (const auto& corpo : corpos) {
            no.Responder("GET", c.caminho, 200, corpo);
            const auto erro = c.chamar();
            ASSERT_TRUE(erro.has_value()) << c.nome << " com corpo " << corpo.substr(0, 40);
            EXPECT_THAT(erro->mensagem(), ErroDeJson()) << c.nome;
        }
    }
}

// Each row breaks one rule. saldo cannot be negative, fractional or text. nonce 2^64 overflows
// uint64. endereco must be text. The history must be an array, and its entries objects or null: 5
// fails where null passed. confirmada must be boolean. poh_tick 2^63 overflows a signed 64-bit
// value. Leader names must be text. validadores must be a list inside an object.
TEST_F(ComNoFalso, UmCampoDeTipoOuFaixaErradaDerrubaADecodificacao) {
    const struct {
        const char* caminho;
        const char* corpo;
        std::function<std::optional<vobrix::Erro>()> chamar;
    } casos[] = {
        {"/conta/*", R"({"saldo": -1})", [] { return erroDe(network::ObterConta(kEndereco)); }},
        {"/conta/*", R"({"saldo": 1.5})", [] { return erroDe(network::ObterConta(kEndereco)); }},
        {"/conta/*", R"({"nonce": 18446744073709551616})", [] { return erroDe(network::ObterConta(kEndereco)); }},
        {"/conta/*", R"({"saldo": "10"})", [] { return erroDe(network::ObterConta(kEndereco)); }},
        {"/conta/*", R"({"endereco": 7})", [] { return erroDe(network::ObterConta(kEndereco)); }},
        {"/historico/*", R"({"de": "X"})", [] { return erroDe(network::ObterHistorico(kEndereco)); }},
        {"/historico/*", R"([{"confirmada": 1}])", [] { return erroDe(network::ObterHistorico(kEndereco)); }},
        {"/historico/*", R"([{"valor": 1}, 5])", [] { return erroDe(network::ObterHistorico(kEndereco)); }},
        {"/info", R"({"poh_tick": 9223372036854775808})", [] { return erroDe(network::ObterInfoRede()); }},
        {"/pos/lider", R"({"escala_lideres": ["V1", 2]})", [] { return erroDe(network::ObterInfoLider()); }},
        {"/pos/validadores", R"({"validadores": {}})", [] { return erroDe(network::ObterListaValidadores()); }},
        {"/pos/validadores", R"([])", [] { return erroDe(network::ObterListaValidadores()); }},
        {"/estatisticas", R"({"validadores_ativos": true})",
         [] { return erroDe(network::ObterEstatisticasRede()); }},
    };
    for (const auto& c : casos) {
        no.Responder("GET", c.caminho, 200, c.corpo);
        const auto erro = c.chamar();
        ASSERT_TRUE(erro.has_value()) << c.caminho << " " << c.corpo;
        EXPECT_THAT(erro->mensagem(), ErroDeJson()) << c.corpo;
    }
}

// A reply that holds none of its record's members is some other reply (here, mostly, another
// query's): it fails as a body that does not decode, instead of reading as a record of zeros.
// One member is enough for a record; the others stay zero.
TEST_F(ComNoFalso, UmaRespostaSemNenhumCampoDoRegistroNaoEhORegistro) {
    // A well-formed reply from another query. Fed to a different endpoint, none of its members
    // belong to that record.
    const std::string listaValidadores =
        R"({"validadores": [{"endereco": "V1", "stake": 5, "ativo": true, "blocos_produzidos": 2}]})";
    const std::string estatisticas = R"({"altura": 10, "poh_tick": 640, "poh_hash": "ph", "taxa_minima": 2500})";
    const struct {
        const char* nome;
        std::string caminho;
        std::string outroRegistro, vazio, umCampo;
        std::function<std::optional<vobrix::Erro>()> chamar;
        std::function<vobrix::Resultado<bool>()> lerUmCampo;  // the record the one-member reply must give
    } casos[] = {
        {"ObterConta", std::string("/conta/") + kEndereco, listaValidadores, "{}", R"({"nonce": 4, "x": 1})",
         [] { return erroDe(network::ObterConta(kEndereco)); },
         [] { return igualA(network::ObterConta(kEndereco), network::InfoConta{"", 0, 0, 4}); }},
        {"ObterEstatisticasRede", "/estatisticas", listaValidadores, "{}", R"({"POH_TICK": 5})",
         [] { return erroDe(network::ObterEstatisticasRede()); },
         [] {
             // Default-constructed, so every other field stays zero. Only the tick from the reply
             // is set.
             network::EstatisticasRede so;
             so.PoHTick = 5;
             return igualA(network::ObterEstatisticasRede(), so);
         }},
        {"ObterInfoLider", "/pos/lider", estatisticas, "{}", R"({"proxima_altura": null, "escala_lideres": []})",
         [] { return erroDe(network::ObterInfoLider()); },
         [] { return igualA(network::ObterInfoLider(), network::InfoLider{}); }},
        // Each validator of the list and each entry of the history is a record too.
        {"ObterListaValidadores", "/pos/validadores", R"({"validadores": [)" + estatisticas + "]}",
         R"({"validadores": [{}]})", R"({"validadores": [{"ativo": true}]})",
         [] { return erroDe(network::ObterListaValidadores()); },
         [] {
             // The entry {"ativo": true} is a valid validator with every other field zero.
             return igualA(network::ObterListaValidadores(), std::vector<network::InfoValidador>{{"", 0, true, 0}});
         }},
        {"ObterHistorico", std::string("/historico/") + kEndereco, "[" + listaValidadores + "]", "[{}]",
         R"([{"valor": 3}])", [] { return erroDe(network::ObterHistorico(kEndereco)); },
         [] {
             // History entries are EntradaHistorico, so the single entry is rebuilt with Completa
             // before being compared.
             auto h = network::ObterHistorico(kEndereco);
             if (!h) return vobrix::Resultado<bool>(std::unexpected(h.error()));
             return vobrix::Resultado<bool>(
                 h->size() == 1 && (*h)[0].Completa() == bloco::TransacaoHistorico{"", "", 3, 0, 0, "", 0, 0, "", false});
         }},
    };
    for (const auto& c : casos) {
        // Labels every failure in the nested loops with the query's name.
        SCOPED_TRACE(c.nome);
        // Both the other query's reply and the empty record must fail with a decoder error.
        for (const std::string& corpo : {c.outroRegistro, c.vazio}) {
            no.Responder("GET", c.caminho, 200, corpo);
            const auto erro = c.chamar();
            ASSERT_TRUE(erro.has_value()) << corpo;
            EXPECT_THAT(erro->mensagem(), ErroDeJson()) << corpo;
        }
        no.Responder("GET", c.caminho, 200, c.umCampo);
        // Reports a decode failure with its message through igualA, and a wrong record as false.
        const auto lido = c.lerUmCampo();
        ASSERT_TRUE(lido.has_value()) << c.umCampo << ": " << lido.error().mensagem();
        EXPECT_TRUE(*lido) << c.umCampo;
    }

    // Where {} is a real answer it stays one: no validators, and a claim refused without a reason.
    no.Responder("GET", "/pos/validadores", 200, "{}");
    const auto nenhum = network::ObterListaValidadores();
    ASSERT_TRUE(nenhum.has_value()) << nenhum.error().mensagem();
    EXPECT_TRUE(nenhum->empty());
    // A 403 with {} is still a refusal. Its error is present but its message is empty, because the
    // node gave no "erro".
    no.Responder("POST", "/fundacao/reivindicar", 403, "{}");
    const auto recusado = network::ReivindicarFundacao(kEndereco);
    ASSERT_TRUE(recusado.Erro.has_value());
    EXPECT_EQ(recusado.Erro->mensagem(), "");
}

TEST(Consultas, FalhamComOErroDeTransporteQuandoNadaEscuta) {
    // Every query hits a closed port. Each must report the transport error, not a status or
    // decoder error.
    network::SetNodeURL(enderecoSemNo());
    for (const auto& c : consultas()) {
        const auto erro = c.chamar();
        ASSERT_TRUE(erro.has_value()) << c.nome;
        EXPECT_THAT(erro->mensagem(), HasSubstr("connect")) << c.nome;
    }
}

// ---- Fee ---------------------------------------------------------------------------------

TEST_F(ComNoFalso, ObterTaxaRedeCaiPara10000QuandoONoNaoDaUmaTaxaUtil) {
    // Traced rows: the status is ignored, so 503 with a good body still gives 2500. Names match
    // without regard to case, and trailing text is skipped. Zero, negative, text, missing, empty
    // and HTML all fall back to 10000. None of these sets Erro; only a failed transport does.
    const struct {
        int status;
        std::string corpo;
        std::uint64_t esperada;
    } casos[] = {
        {200, R"({"taxa_minima": 2500})", 2500},
        {503, R"({"taxa_minima": 2500})", 2500},  // the status is not looked at
        {200, R"({"TAXA_MINIMA": 42} tail)", 42},
        {500, kHtml, 10000},
        {200, R"({"taxa_minima": 0})", 10000},
        {200, R"({"taxa_minima": -5})", 10000},
        {200, R"({"taxa_minima": "2500"})", 10000},
        {200, "{}", 10000},
        {200, "", 10000},
    };
    for (const auto& c : casos) {
        no.Responder("GET", "/taxa", c.status, c.corpo);
        const auto taxa = network::ObterTaxaRede();
        EXPECT_EQ(taxa.Taxa, c.esperada) << c.status << " " << c.corpo;
        EXPECT_FALSE(taxa.Erro.has_value()) << c.status << " " << c.corpo;
    }
}

// With no node reachable, the fee still comes back as 10000, but now with the transport error
// attached.
TEST(ObterTaxaRede, SemRespostaDa10000ComOErro) {
    network::SetNodeURL(enderecoSemNo());
    const auto taxa = network::ObterTaxaRede();
    EXPECT_EQ(taxa.Taxa, 10000u);
    ASSERT_TRUE(taxa.Erro.has_value());
    EXPECT_THAT(taxa.Erro->mensagem(), HasSubstr("connect"));
}

// ---- Submission --------------------------------------------------------------------------

bloco::Transacao transferencia() {
    // Every field has a distinct value, so the serialised body at the POST check pins each one to
    // its JSON member.
    bloco::Transacao tx;
    tx.ChainID = 1337;
    tx.De = kEndereco;
    tx.Para = "03b2";
    tx.Valor = 150000000;
    tx.Taxa = 10000;
    tx.Nonce = 3;
    tx.Assinatura = "ab12";
    return tx;
}

TEST_F(ComNoFalso, EnviarTransacaoPostaOJsonCompactoEAceita200SejaQualForOCorpo) {
    // A 200 is acceptance even when the body carries an "erro" member; the body is not read.
    no.Responder("POST", "/transacao", 200, R"({"erro": "isto não importa"})");

    const auto r = network::EnviarTransacaoObjeto(transferencia());

    ASSERT_TRUE(r.has_value()) << r.error().mensagem();
    const auto recebidas = no.Recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].metodo, "POST");
    EXPECT_EQ(recebidas[0].tipoConteudo, "application/json");
    // The body must be compact JSON with members in this order. tipo appears as 0 although
    // transferencia never sets it.
    EXPECT_EQ(recebidas[0].corpo,
              std::string(R"({"chain_id":1337,"tipo":0,"de":")") + kEndereco +
                  R"(","para":"03b2","valor":150000000,"taxa":10000,"nonce":3,"assinatura":"ab12"})");
}

TEST_F(ComNoFalso, EnviarTransacaoAceitaAssimQueChegaO200) {
    // The node has taken the transfer once it says 200: waiting for a body that never comes
    // would report a failure, and a retry would send a second valid transfer.
    no.AtrasarCorpo("POST", "/transacao", 200, R"({"hash": "ab"})", teste::RespostaFalsa::kNunca);
    const auto r = network::EnviarTransacaoObjeto(transferencia());
    ASSERT_TRUE(r.has_value()) << r.error().mensagem();
    EXPECT_EQ(no.Recebidas().size(), 1u);
}

TEST_F(ComNoFalso, EnviarTransacaoRecusadaDizOMotivoDoNo) {
    const struct {
        int status;
        std::string corpo;
        std::string esperado;
    } casos[] = {
        {400, " \r\n\t nonce inválido: esperado 4 \n\n", "rejeitada pelo nó: nonce inválido: esperado 4"},
        {400, "\u00A0saldo insuficiente\u2028", "rejeitada pelo nó: saldo insuficiente"},
        {400, "", "rejeitada pelo nó: HTTP 400 Bad Request"},
        {400, " \n\t ", "rejeitada pelo nó: HTTP 400 Bad Request"},
        {403, "", "rejeitada pelo nó: HTTP 403 Forbidden"},
        {500, "", "rejeitada pelo nó: HTTP 500 Internal Server Error"},
        {599, "", "rejeitada pelo nó: HTTP 599 "},
        {201, "criada", "rejeitada pelo nó: criada"},
    };
    for (const auto& c : casos) {
        // The content type is text/plain, so the reason is taken as plain text, not JSON.
        no.Responder("POST", "/transacao", c.status, c.corpo, "text/plain");
        const auto r = network::EnviarTransacaoObjeto(transferencia());
        ASSERT_FALSE(r.has_value()) << c.status;
        EXPECT_EQ(r.error().mensagem(), c.esperado);
    }
}

TEST(EnviarTransacao, SemConexaoNomeiaONoEGuardaACausa) {
    const std::string url = enderecoSemNo();
    network::SetNodeURL(url);

    const auto r = network::EnviarTransacaoObjeto(transferencia());

    ASSERT_FALSE(r.has_value());
    // The message names the node's address, then the cause's message. The cause object is kept so
    // callers can reach the transport error itself.
    const std::string prefixo = "erro de conexão com o nó (" + url + "): ";
    EXPECT_THAT(r.error().mensagem(), StartsWith(prefixo));
    ASSERT_NE(r.error().causa(), nullptr);
    // The outer message must be exactly the prefix followed by the cause's message, nothing more.
    EXPECT_EQ(prefixo + r.error().causa()->mensagem(), r.error().mensagem());
    EXPECT_THAT(r.error().causa()->mensagem(), HasSubstr("connect"));
}

TEST_F(ComNoFalso, EnviarTransacaoQueNaoSerializaNaoChegaAoNo) {
    no.Responder("POST", "/transacao", 200, "");
    auto tx = transferencia();
    // Bytes 0xff and 0xfe cannot appear in UTF-8, so the JSON writer refuses the transaction.
    tx.Para = "03\xff\xfe";  // not UTF-8

    const auto r = network::EnviarTransacaoObjeto(tx);

    ASSERT_FALSE(r.has_value());
    const std::string prefixo = "erro ao serializar transação: ";
    EXPECT_THAT(r.error().mensagem(), StartsWith(prefixo));
    ASSERT_NE(r.error().causa(), nullptr);
    EXPECT_EQ(prefixo + r.error().causa()->mensagem(), r.error().mensagem());
    // Serialisation fails before any connection, so the node records no request.
    EXPECT_TRUE(no.Recebidas().empty());
}

// ---- Foundation claim --------------------------------------------------------------------

TEST_F(ComNoFalso, ReivindicarFundacaoInterpretaCadaResposta) {
    const struct {
        int status;
        std::string corpo;
        bool sucesso;
        std::string texto;
        // The rows show that on 200, "sucesso" and "mensagem" decide the result and "erro" is
        // ignored. On 403, Sucesso is false whatever the body says, and "erro" becomes both Texto
        // and the error. An empty 403 gives an empty error. HTML, or "sucesso" given as text,
        // gives a decoder error.
        std::optional<std::string> erro;  // exact text; "json: " means a decoder error
    } casos[] = {
        {200, R"({"sucesso": true, "mensagem": "Bem-vindo!"})", true, "Bem-vindo!", std::nullopt},
        {200, R"({"sucesso": false, "mensagem": "Já reivindicado"})", false, "Já reivindicado", std::nullopt},
        {200, R"({"sucesso": true, "mensagem": "ok", "erro": "ignorado"})", true, "ok", std::nullopt},
        {403, R"({"sucesso": false, "erro": "Endereço já reivindicou"})", false, "Endereço já reivindicou",
         "Endereço já reivindicou"},
        {403, R"({"sucesso": true, "mensagem": "M", "erro": "E"})", false, "E", "E"},
        {403, "{}", false, "", ""},
        {500, kHtml, false, "", "json: "},
        {200, R"({"sucesso": "sim"})", false, "", "json: "},
    };
    for (const auto& c : casos) {
        no.Responder("POST", "/fundacao/reivindicar", c.status, c.corpo);
        const auto r = network::ReivindicarFundacao(kEndereco);
        EXPECT_EQ(r.Sucesso, c.sucesso) << c.corpo;
        EXPECT_EQ(r.Texto, c.texto) << c.corpo;
        ASSERT_EQ(r.Erro.has_value(), c.erro.has_value()) << c.corpo;
        // Comparing the optional to the literal is false for nullopt, so r.Erro is only
        // dereferenced when an error is expected.
        if (c.erro == "json: ") {
            EXPECT_THAT(r.Erro->mensagem(), ErroDeJson()) << c.corpo;
        } else if (c.erro) {
            EXPECT_EQ(r.Erro->mensagem(), *c.erro) << c.corpo;
        }
    }
}

TEST_F(ComNoFalso, ReivindicarFundacaoPostaSoOEndereco) {
    no.Responder("POST", "/fundacao/reivindicar", 200, R"({"sucesso": true})");
    (void)network::ReivindicarFundacao(kEndereco);
    const auto recebidas = no.Recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].metodo, "POST");
    EXPECT_EQ(recebidas[0].tipoConteudo, "application/json");
    // The claim body holds only the address member, in compact form.
    EXPECT_EQ(recebidas[0].corpo, std::string(R"({"endereco":")") + kEndereco + "\"}");
}

TEST(ReivindicarFundacao, SemConexaoDaOErroDeTransporte) {
    network::SetNodeURL(enderecoSemNo());
    const auto r = network::ReivindicarFundacao(kEndereco);
    // With no node, the result is not a success, Texto is empty, and the transport error is kept
    // in Erro.
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Texto, "");
    ASSERT_TRUE(r.Erro.has_value());
    EXPECT_THAT(r.Erro->mensagem(), HasSubstr("connect"));
}

// ---- Hostile replies ---------------------------------------------------------------------

TEST_F(ComNoFalso, CorpoNoLimiteEhLidoEUmByteAMaisNao) {
    // A body of exactly the limit: one brace, limite−2 spaces, and the closing brace, giving
    // limite bytes. The next case adds one space, which makes it limite+1 and must be refused.
    const std::size_t limite = network::kTamanhoMaximoResposta;
    no.Responder("GET", "/pos/validadores", 200, "{" + std::string(limite - 2, ' ') + "}");
    const auto noLimite = network::ObterListaValidadores();
    ASSERT_TRUE(noLimite.has_value()) << noLimite.error().mensagem();

    no.Responder("GET", "/pos/validadores", 200, "{" + std::string(limite - 1, ' ') + "}");
    const auto acima = network::ObterListaValidadores();
    ASSERT_FALSE(acima.has_value());
    // The refusal message names the limit as "16 MiB".
    EXPECT_THAT(acima.error().mensagem(), HasSubstr("16 MiB"));
}

TEST_F(ComNoFalso, CorpoSemFimEhCortadoNoLimite) {
    // A body that never ends is cut off once it passes the size limit. It does not run into the
    // time limit.
    no.CorpoSemFim("GET", "/pos/validadores");
    const auto r = network::ObterListaValidadores();
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().mensagem(), HasSubstr("16 MiB"));
}

TEST_F(ComNoFalso, RedirecionamentoSoParaHttpEHttps) {
    // One real /info answer. The three redirect routes point at it over http, over ftp, and at a
    // local file.
    no.Responder("GET", "/info", 200, R"({"poh_tick": 1, "poh_hash": "a", "bloco_altura": 9})");
    no.Redirecionar("GET", "/para-http/info", no.URL() + "/info");
    no.Redirecionar("GET", "/para-ftp/info", "ftp://127.0.0.1:" + std::to_string(no.Porta()) + "/info");
    no.Redirecionar("GET", "/para-arquivo/info", "file:///etc/hostname");

    // The node address has a path prefix, so queries for /info go to /para-http/info and get
    // redirected.
    network::SetNodeURL(no.URL() + "/para-http");
    const auto seguido = network::ObterInfoRede();
    ASSERT_TRUE(seguido.has_value()) << seguido.error().mensagem();
    EXPECT_EQ(seguido->BlocoAltura, 9u);

    for (const char* caminho : {"/para-ftp", "/para-arquivo"}) {
        network::SetNodeURL(no.URL() + caminho);
        const auto recusado = network::ObterInfoRede();
        ASSERT_FALSE(recusado.has_value()) << caminho;
        // Schemes other than http and https are refused by the transport, and its message contains
        // "not supported".
        EXPECT_THAT(recusado.error().mensagem(), HasSubstr("not supported")) << caminho;
    }
}

TEST_F(ComNoFalso, NoMaximoDezRedirecionamentosSeguidos) {
    // The route redirects to itself, so only the client's cap on redirects ends the loop.
    no.Redirecionar("GET", "/voltas/info", no.URL() + "/voltas/info");
    network::SetNodeURL(no.URL() + "/voltas");

    const auto r = network::ObterInfoRede();

    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().mensagem(), HasSubstr("redirects"));
    // Eleven requests: the original plus ten followed redirects before the client gives up.
    EXPECT_EQ(no.Recebidas().size(), 11u);  // the request and ten redirects
}

// A query may be sent on to another node, over http as over https.
TEST_F(ComNoFalso, UmaConsultaSegueORedirecionamentoParaOutroNo) {
    teste::NoFalso outro;
    outro.Responder("GET", "/conta/*", 200, R"({"saldo": 77})");
    // Every redirect status is followed for a GET, including 303 and 307/308, to a different node.
    for (int status : {301, 302, 303, 307, 308}) {
        no.Redirecionar("GET", "/conta/*", outro.URL() + "/conta/" + kEndereco, status);
        const auto conta = network::ObterConta(kEndereco);
        ASSERT_TRUE(conta.has_value()) << status << ": " << conta.error().mensagem();
        EXPECT_EQ(conta->Saldo, 77u) << status;
    }
    // Five requests reached the second node, one per status.
    EXPECT_EQ(outro.Recebidas().size(), 5u);
}

// A signed transfer sent on to a host the node names could be taken there; so could a claim.
// The node's redirect is a failure of the request, not the node's answer.
TEST_F(ComNoFalso, UmEnvioRedirecionadoFalhaSemChegarAOutroEndereco) {
    teste::NoFalso outro;
    outro.Responder("POST", "/transacao", 200, "");
    outro.Responder("POST", "/fundacao/reivindicar", 200, R"({"sucesso": true, "mensagem": "Bem-vindo!"})");
    // "/repetida" is relative and resolves on the same node. A request reaching it would show a
    // POST redirect was followed even without leaving the host.
    no.Responder("POST", "/repetida", 200, R"({"sucesso": true, "mensagem": "Bem-vindo!"})");
    const std::string destinos[] = {outro.URL() + "/transacao", outro.URL() + "/fundacao/reivindicar", "/repetida"};
    for (int status : {301, 302, 303, 307, 308}) {
        for (const auto& destino : destinos) {
            SCOPED_TRACE(testing::Message() << status << " -> " << destino);
            // Each pass overrides the previous redirect rule for both POST paths, giving every
            // status and destination pair.
            no.Redirecionar("POST", "/transacao", destino, status);
            no.Redirecionar("POST", "/fundacao/reivindicar", destino, status);

            const auto envio = network::EnviarTransacaoObjeto(transferencia());
            ASSERT_FALSE(envio.has_value());
            // The transfer's refusal is reported as a connection error that names the original
            // node, with the redirect refusal as the rest of the message.
            EXPECT_THAT(envio.error().mensagem(),
                        StartsWith("erro de conexão com o nó (" + no.URL() + "): redirecionamento recusado"));

            const auto pedido = network::ReivindicarFundacao(kEndereco);
            EXPECT_FALSE(pedido.Sucesso);
            EXPECT_EQ(pedido.Texto, "");
            ASSERT_TRUE(pedido.Erro.has_value());
            // The claim's error starts directly with the refusal text, without the connection
            // prefix.
            EXPECT_THAT(pedido.Erro->mensagem(), StartsWith("redirecionamento recusado"));
        }
    }
    // No POST ever reached the second node.
    EXPECT_TRUE(outro.Recebidas().empty());
    // No POST reached /repetida either.
    for (const auto& r : no.Recebidas()) EXPECT_NE(r.caminho, "/repetida");
}

// The fake node speaks plain HTTP only, so the https case is checked on the rule the header
// callback applies to each redirect and on the protocols libcurl is given for an https start.
TEST(Redirecionamento, NuncaDeHttpsParaHttpENuncaNumEnvio) {
    // Columns: whether the request is a POST, the URL being left, the Location value, and whether
    // the client must refuse.
    const struct {
        bool post;
        const char* atual;
        const char* destino;
        bool recusado;
    } casos[] = {
        {false, "https://no.exemplo/info", "http://outro.exemplo/info", true},
        {false, "https://no.exemplo/info", "HTTP://outro.exemplo/info", true},
        {false, "https://no.exemplo/info", " http://outro.exemplo/info", true},
        {false, "HTTPS://no.exemplo/info", "http:outro.exemplo/info", true},
        {false, "https://no.exemplo/info", "https://outro.exemplo/info", false},
        {false, "https://no.exemplo/info", "//outro.exemplo/info", false},  // stays on https
        {false, "https://no.exemplo/info", "/v2/info", false},
        {false, "https://no.exemplo/info", "http/info", false},  // a relative path
        {false, "http://no.exemplo/info", "http://outro.exemplo/info", false},
        {false, "http://no.exemplo/info", "https://outro.exemplo/info", false},
        {true, "http://no.exemplo/transacao", "/transacao", true},
        {true, "https://no.exemplo/transacao", "https://no.exemplo/transacao", true},
    };
    for (const auto& c : casos) {
        const auto recusa = network::http::RecusaDeRedirecionamento(c.post, c.atual, c.destino);
        EXPECT_EQ(recusa.has_value(), c.recusado) << c.post << " " << c.atual << " -> " << c.destino;
        // Every refusal must carry the fixed prefix, which the submission tests match on.
        if (recusa) {
            EXPECT_THAT(*recusa, StartsWith("redirecionamento recusado: "));
        }
    }
    // Starting on https, libcurl is allowed only https redirects, whatever the case of the scheme.
    // Starting on http, both are allowed.
    EXPECT_STREQ(network::http::ProtocolosDeRedirecionamento("https://no.exemplo"), "https");
    EXPECT_STREQ(network::http::ProtocolosDeRedirecionamento("HTTPS://no.exemplo"), "https");
    EXPECT_STREQ(network::http::ProtocolosDeRedirecionamento("http://127.0.0.1:8080"), "http,https");
}

// Every text the node sends that can reach the screen comes back bounded and safe to show.
TEST_F(ComNoFalso, TextosDoNoVoltamProntosParaExibir) {
    // An address that would read reversed, with a line break and an escape sequence (as JSON
    // escapes, since JSON has no raw control characters in its texts).
    const std::string j = "\"02ab\u202Ecd\u2066\\n\\u001b[2J\"";
    // What j must become: the direction-override and isolate characters and the ESC are dropped,
    // and the escaped newline turns into a space.
    const std::string limpo = "02abcd [2J";
    // The same hostile text is put into every text field of every query that can carry one,
    // including inside lists.
    no.Responder("GET", "/conta/*", 200, R"({"endereco": )" + j + "}");
    no.Responder("GET", "/info", 200, R"({"poh_tick": 1, "bloco_altura": 2, "poh_hash": )" + j + "}");
    no.Responder("GET", "/historico/*", 200,
                 "[{\"de\": " + j + ", \"para\": " + j + ", \"assinatura\": " + j + ", \"bloco_hash\": " + j + "}]");
    no.Responder("GET", "/estatisticas", 200, R"({"ultimo_hash": )" + j + R"(, "poh_hash": )" + j + "}");
    no.Responder("GET", "/pos/lider", 200, R"({"lider_atual": )" + j + R"(, "escala_lideres": [)" + j + "]}");
    no.Responder("GET", "/pos/validadores", 200, R"({"validadores": [{"endereco": )" + j + "}]})");
    no.Responder("POST", "/fundacao/reivindicar", 200, R"({"sucesso": true, "mensagem": )" + j + "}");

    // .value() throws if any query fails, which also fails the test. Decoding must succeed and
    // only the text is changed.
    EXPECT_EQ(network::ObterConta(kEndereco).value().Endereco, limpo);
    EXPECT_EQ(network::ObterInfoRede().value().PoHHash, limpo);
    const auto h = network::ObterHistorico(kEndereco).value().at(0);
    // The history exposes views through accessors; all four text fields must match the cleaned
    // text.
    EXPECT_EQ((std::vector{h.De(), h.Para(), h.Assinatura(), h.BlocoHash()}), std::vector<std::string_view>(4, limpo));
    const auto e = network::ObterEstatisticasRede().value();
    EXPECT_EQ((std::vector{e.UltimoHash, e.PoHHash}), std::vector<std::string>(2, limpo));
    const auto l = network::ObterInfoLider().value();
    EXPECT_EQ(l.LiderAtual, limpo);
    EXPECT_EQ(l.EscalaLideres, std::vector<std::string>{limpo});
    EXPECT_EQ(network::ObterListaValidadores().value().at(0).Endereco, limpo);
    EXPECT_EQ(network::ReivindicarFundacao(kEndereco).Texto, limpo);

    // On a refused claim, the "erro" text is cleaned both where it is shown as Texto and in the
    // error message.
    no.Responder("POST", "/fundacao/reivindicar", 403, R"({"erro": )" + j + "}");
    const auto recusa = network::ReivindicarFundacao(kEndereco);
    EXPECT_EQ(recusa.Texto, limpo);
    ASSERT_TRUE(recusa.Erro.has_value());
    EXPECT_EQ(recusa.Erro->mensagem(), limpo);
}

TEST_F(ComNoFalso, TextosEnormesDoNoSaoCortados) {
    const std::size_t maximo = vobrix::kMaximoCaracteresExibicao;
    // 15 MiB of one letter, a body within the response limit whose single text is far past the
    // display limit.
    const std::string enorme(15u * 1024u * 1024u, 'm');
    // A cut text keeps maximo−1 characters and adds an ellipsis, for maximo characters in total.
    const std::string cortado = std::string(maximo - 1, 'm') + "…";

    no.Responder("POST", "/fundacao/reivindicar", 200, R"({"sucesso": true, "mensagem": ")" + enorme + "\"}");
    EXPECT_EQ(network::ReivindicarFundacao(kEndereco).Texto, cortado);

    // A refusal as long as a reply may be; a blank line ahead of it must not make it look empty.
    no.Responder("POST", "/transacao", 400, "\n\n" + enorme, "text/plain");
    const auto recusa = network::EnviarTransacaoObjeto(transferencia());
    ASSERT_FALSE(recusa.has_value());
    EXPECT_EQ(recusa.error().mensagem(), "rejeitada pelo nó: " + cortado);
    // A reason made only of an override mark and a bell has nothing left to show once cleaned, so
    // it counts as empty and the status phrase replaces it.
    no.Responder("POST", "/transacao", 400, "\u202E\u0007", "text/plain");
    const auto soControle = network::EnviarTransacaoObjeto(transferencia());
    ASSERT_FALSE(soControle.has_value());
    EXPECT_EQ(soControle.error().mensagem(), "rejeitada pelo nó: HTTP 400 Bad Request");

    // The decoder's error quotes what it choked on.
    no.Responder("GET", "/conta/*", 200, enorme);
    const auto conta = network::ObterConta(kEndereco);
    ASSERT_FALSE(conta.has_value());
    // The decoder error quotes part of the bad body. Four bytes per character, the most UTF-8
    // uses, bounds the message in bytes.
    EXPECT_LE(conta.error().mensagem().size(), 4 * maximo);
}

// ---- Long histories ----------------------------------------------------------------------

std::string entradaJson(int i) {
    // One full entry of several hundred bytes. Its numeric fields equal i, so any position in a
    // long history can be checked.
    const std::string n = std::to_string(i);
    return R"({"de":")" + std::string(kEndereco) + R"(","para":"03)" + std::string(64, 'b') + R"(","valor":)" + n +
           R"(,"taxa":10000,"nonce":)" + n + R"(,"assinatura":")" + std::string(128, 'c') +
           R"(","bloco_altura":)" + n + R"(,"timestamp":1765900000,"bloco_hash":")" + std::string(64, 'd') +
           R"(","confirmada":true})";
}

TEST_F(ComNoFalso, ObterHistoricoLeCemMilEntradasAlemDoLimiteDasOutrasRespostas) {
    constexpr int kEntradas = 100'000;
    std::string corpo = "[";
    // A hundred thousand entries make tens of megabytes, more than any other reply may be. The
    // next assertion confirms the body is over the limit.
    for (int i = 0; i < kEntradas; ++i) corpo += (i == 0 ? "" : ",") + entradaJson(i);
    corpo += "]";
    ASSERT_GT(corpo.size(), network::kTamanhoMaximoResposta);
    no.Responder("GET", "/historico/*", 200, std::move(corpo));

    const auto historico = network::ObterHistorico(kEndereco);

    ASSERT_TRUE(historico.has_value()) << historico.error().mensagem();
    ASSERT_EQ(historico->size(), std::size_t{kEntradas});
    // The first, a middle and the last entry are checked, so a dropped or reordered entry anywhere
    // would show.
    for (int i : {0, 4321, kEntradas - 1}) {
        const auto& e = (*historico)[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.Valor, static_cast<std::uint64_t>(i));
        EXPECT_EQ(e.De(), kEndereco);
        EXPECT_EQ(e.Assinatura(), std::string(128, 'c'));
        EXPECT_EQ(e.BlocoHash(), std::string(64, 'd'));
    }
}

// A long history may take longer than 5 s to arrive; a node that goes silent for 5 s still
// fails the request.
TEST_F(ComNoFalso, ObterHistoricoFalhaQuandoONoSeCalaPorCincoSegundos) {
    // The body is held back for 8 s after the headers, longer than the 5 s silence limit.
    no.AtrasarCorpo("GET", "/historico/*", 200, "[" + entradaJson(0) + "]", std::chrono::milliseconds(8000));
    const auto inicio = std::chrono::steady_clock::now();
    const auto historico = network::ObterHistorico(kEndereco);
    ASSERT_FALSE(historico.has_value());
    // Finishing before 7.9 s shows the request gave up on the silence, not when the body finally
    // arrived.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(7900));
}

TEST_F(ComNoFalso, ObterHistoricoRecusaMaisDeUmMilhaoDeEntradas) {
    const auto lista = [](std::size_t n) {
        std::string corpo = "[";
        // Minimal entries of nine or ten bytes each, so a million of them stay small enough to
        // build in memory.
        for (std::size_t i = 0; i < n; ++i) corpo += i == 0 ? R"({"de":""})" : R"(,{"de":""})";
        return corpo + "]";
    };
    no.Responder("GET", "/historico/no-limite", 200, lista(network::kMaximoEntradasHistorico));
    no.Responder("GET", "/historico/acima", 200, lista(network::kMaximoEntradasHistorico + 1));

    const auto noLimite = network::ObterHistorico("no-limite");
    ASSERT_TRUE(noLimite.has_value()) << noLimite.error().mensagem();
    // Exactly kMaximoEntradasHistorico entries are accepted, all of them.
    EXPECT_EQ(noLimite->size(), network::kMaximoEntradasHistorico);

    const auto acima = network::ObterHistorico("acima");
    ASSERT_FALSE(acima.has_value());
    // One entry more fails with this exact message, and no list is returned.
    EXPECT_EQ(acima.error().mensagem(), "o histórico tem mais de 1000000 entradas");
}

TEST(EntradaHistorico, GuardaOsTextosEOsNumerosDoRegistro) {
    // Para is empty and timestamp is negative. The entry must keep both, not only non-empty or
    // positive values.
    const bloco::TransacaoHistorico tx{"de", "", 1, 2, 3, "assinatura", 4, -5, "hash", true};
    const network::EntradaHistorico e(tx);
    EXPECT_EQ(e.De(), "de");
    EXPECT_EQ(e.Para(), "");
    EXPECT_EQ(e.Assinatura(), "assinatura");
    EXPECT_EQ(e.BlocoHash(), "hash");
    EXPECT_EQ(e.Completa(), tx);
    // A default entry rebuilds to a default record.
    EXPECT_EQ(network::EntradaHistorico().Completa(), bloco::TransacaoHistorico{});
}

// ---- Cancellation ------------------------------------------------------------------------

// Runs `consultar` on a thread, cancels it once the node holds its request, and gives what it
// returned (nothing when the request never reached the node).
template <typename Consulta>
auto cancelarEmCurso(const teste::NoFalso& no, Consulta consultar) {
    // The stop source is local, so only this helper can cancel the call it starts.
    std::stop_source parar;
    std::optional<std::invoke_result_t<Consulta&, std::stop_token>> resultado;
    // The thread writes resultado. The join below orders that write before the read in the return.
    std::thread consulta([&] { resultado = consultar(parar.get_token()); });
    // Cancelling only after the node has recorded the request tests a request in progress, not one
    // cancelled before it was sent.
    const bool chegou = esperarAte([&] { return no.Recebidas().size() == 1; });
    parar.request_stop();
    consulta.join();
    // If the request never arrived within the wait, any result is discarded. Callers then see
    // nothing instead of an answer they cannot interpret.
    return chegou ? std::move(resultado) : std::nullopt;
}

TEST_F(ComNoFalso, UmaConsultaCanceladaParaNaHora) {
    // The node never answers, so without cancellation the call would end only at the time limit.
    no.Pendurar("GET", "/info");
    const auto resultado = cancelarEmCurso(no, [](std::stop_token t) { return network::ObterInfoRede(t); });

    ASSERT_TRUE(resultado.has_value());
    ASSERT_FALSE(resultado->has_value());
    // Cancelled, not given up on after the time limit.
    EXPECT_EQ(resultado->error().mensagem(), "requisição cancelada");
}

// Both a query and a submission are given the token after it was already stopped.
TEST_F(ComNoFalso, UmaConsultaJaCanceladaNemChegaAoNo) {
    no.Responder("GET", "/conta/*", 200, R"({"saldo": 1})");
    no.Responder("POST", "/transacao", 200, "");
    std::stop_source parar;
    parar.request_stop();
    const auto conta = network::ObterConta(kEndereco, parar.get_token());
    ASSERT_FALSE(conta.has_value());
    EXPECT_EQ(conta.error().mensagem(), "requisição cancelada");
    EXPECT_FALSE(network::EnviarTransacaoObjeto(transferencia(), parar.get_token()).has_value());
    // Neither the GET nor the POST opened a request to the node.
    EXPECT_TRUE(no.Recebidas().empty());
}

TEST_F(ComNoFalso, UmHistoricoCanceladoNoMeioParaDeLer) {
    // The headers arrive and the body never ends. Cancellation must therefore stop the call while
    // the history is being read.
    no.CorpoSemFim("GET", "/historico/*");
    const auto resultado =
        cancelarEmCurso(no, [](std::stop_token t) { return network::ObterHistorico(kEndereco, t); });

    ASSERT_TRUE(resultado.has_value());
    ASSERT_FALSE(resultado->has_value());
    EXPECT_EQ(resultado->error().mensagem(), "requisição cancelada");
}

// Ending every request is for the end of the process, so it is tried in a child process.
TEST(EncerrarRequisicoes, CancelaAsEmCursoEAsSeguintes) {
    // EncerrarRequisicoes cancels requests for the rest of the process, so it runs in a fresh
    // child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code. std::_Exit skips static destructors, and `ok` holds
    // every check. The in-flight request must have reached the node and been cancelled. The later
    // ObterConta must fail the same way without reaching the node, which is why the count stays at
    // one.
    EXPECT_EXIT(
        {
            teste::NoFalso no;
            no.Pendurar("GET", "/info");
            network::SetNodeURL(no.URL());
            std::optional<vobrix::Resultado<network::InfoRede>> emCurso;
            std::thread consulta([&] { emCurso = network::ObterInfoRede(); });
            const bool chegou = esperarAte([&] { return no.Recebidas().size() == 1; });
            network::EncerrarRequisicoes();
            consulta.join();
            const auto seguinte = network::ObterConta(kEndereco);
            const bool ok = chegou && emCurso && !emCurso->has_value() &&
                            emCurso->error().mensagem() == "requisição cancelada" && !seguinte.has_value() &&
                            seguinte.error().mensagem() == "requisição cancelada" && no.Recebidas().size() == 1;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- Sharing -----------------------------------------------------------------------------

TEST(Conexoes, PedidosSeguidosReusamAConexao) {
    // This node keeps connections open between requests, so the client can reuse one.
    teste::NoFalso no(/*manterConexoes=*/true);
    network::SetNodeURL(no.URL());
    no.Responder("GET", "/conta/*", 200, R"({"saldo": 1})");
    ASSERT_TRUE(network::ObterConta(kEndereco).has_value());
    ASSERT_TRUE(network::ObterConta(kEndereco).has_value());
    const auto recebidas = no.Recebidas();
    ASSERT_EQ(recebidas.size(), 2u);
    // The same client port on both requests means both went over one connection.
    EXPECT_EQ(recebidas[0].portaRemota, recebidas[1].portaRemota);
}

// Six threads each make forty queries while another thread keeps switching the node address
// between two nodes.
TEST(Concorrencia, ConsultasDeVariasThreadsEnquantoONoMuda) {
    teste::NoFalso a(/*manterConexoes=*/true);
    teste::NoFalso b(/*manterConexoes=*/true);
    a.Responder("GET", "/conta/*", 200, R"({"endereco": "A", "saldo": 1})");
    b.Responder("GET", "/conta/*", 200, R"({"endereco": "B", "saldo": 2})");
    network::SetNodeURL(a.URL());

    constexpr int kThreads = 6;
    constexpr int kPorThread = 40;
    std::atomic<bool> parar{false};
    std::atomic<int> falhas{0};
    std::atomic<int> incoerentes{0};

    // Flips the address as fast as it can until the query threads are done, so address changes
    // overlap with requests.
    std::thread trocador([&] {
        for (int i = 0; !parar; ++i) {
            network::SetNodeURL(i % 2 == 0 ? b.URL() : a.URL());
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> consultores;
    for (int t = 0; t < kThreads; ++t) {
        consultores.emplace_back([&] {
            for (int i = 0; i < kPorThread; ++i) {
                const auto conta = network::ObterConta(kEndereco);
                if (!conta) {
                    ++falhas;
                } else if (!((conta->Endereco == "A" && conta->Saldo == 1) ||
                             (conta->Endereco == "B" && conta->Saldo == 2))) {
                    ++incoerentes;
                }
            }
        });
    }
    for (auto& c : consultores) c.join();
    // The switching thread stops only after every query thread has finished.
    parar = true;
    trocador.join();

    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(incoerentes, 0);
    // The requests across both nodes add up to exactly six times forty: none lost and none sent
    // twice.
    EXPECT_EQ(a.Recebidas().size() + b.Recebidas().size(), std::size_t{kThreads * kPorThread});
}

}  // namespace
