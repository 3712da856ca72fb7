/*
 * Tests for the wallet key code. They check the word lists against published checksums, BIP-39
 * encoding from entropy, turning mnemonics and hex text into private keys and addresses, refusal
 * of bad input, RFC 6979 signing, destination address checks and wiping of secret text. Test
 * vectors come from JSON files under VOBRIX_TEST_DATA_DIR. The mnemonic functions share one
 * process-wide active word list, and several of them change it as a side effect. The Chaves
 * fixture puts it back to Portuguese around each test, and tests that assert the active list after
 * a call depend on the order of their calls.
 */
#include "wallet/chaves.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <secp256k1.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "comum/texto.h"
#include "wallet/cripto.h"

namespace {

using nlohmann::json;
using wallet::Idioma;

// A missing or malformed vector file makes json::parse throw, so the test fails instead of looping
// over empty data.
json lerVetores(const char* arquivo) {
    std::ifstream f(std::string(VOBRIX_TEST_DATA_DIR) + "/" + arquivo);
    return json::parse(f);
}

// Bad hex is reported through EXPECT with the input text, and the test goes on with whatever DeHex
// left in v.
std::vector<unsigned char> deHex(std::string_view h) {
    std::vector<unsigned char> v;
    EXPECT_TRUE(vobrix::texto::DeHex(h, v)) << h;
    return v;
}

// Keys are compared as lower-level hex text so that a mismatch prints readably.
std::string hexDaChave(const wallet::ChavePrivada& k) { return vobrix::texto::ParaHex(k.bytes()); }

// Splits on any run of whitespace, as istream extraction does, so repeated spaces never yield
// empty words.
std::vector<std::string> palavras(std::string_view texto) {
    std::vector<std::string> v;
    std::istringstream in{std::string(texto)};
    for (std::string p; in >> p;) v.push_back(p);
    return v;
}

// Any name other than "english" maps to Portuguese, so a misspelled lang in the vectors would run
// under Portuguese.
Idioma idiomaDe(const std::string& nome) { return nome == "english" ? Idioma::Ingles : Idioma::Portugues; }

class Chaves : public ::testing::Test {
protected:
    // Reset in both SetUp and TearDown, so each test starts from Portuguese even if an earlier
    // test switched lists and then stopped on a failed ASSERT.
    void SetUp() override { wallet::DefinirListaAtiva(Idioma::Portugues); }
    void TearDown() override { wallet::DefinirListaAtiva(Idioma::Portugues); }
};

// --- Word lists ------------------------------------------------------------------------------

TEST(ListasPalavras, BatemComAsSomasPublicadas) {
    std::ifstream somas(std::string(VOBRIX_WALLET_DATA_DIR) + "/SHA256SUMS");
    std::map<std::string, std::string> esperado;
    // Each line of SHA256SUMS is read as a digest followed by a file name, until extraction fails.
    for (std::string soma, nome; somas >> soma >> nome;) esperado[nome] = soma;
    // Exactly two names must be listed. Otherwise esperado[nome] below would insert an empty
    // digest for a missing list.
    ASSERT_EQ(esperado.size(), 2u);
    const std::pair<Idioma, const char*> casos[] = {{Idioma::Ingles, "english.txt"}, {Idioma::Portugues, "portuguese.txt"}};
    for (const auto& [idioma, nome] : casos) {
        // Hashes the embedded text of each list, not a file on disk, and compares it with the
        // published digest.
        EXPECT_EQ(vobrix::texto::ParaHex(wallet::cripto::Sha256(wallet::TextoListaPalavras(idioma))), esperado[nome])
            << nome;
    }
}

TEST(ListasPalavras, ListaSeparadaReproduzOTextoPublicado) {
    const std::tuple<Idioma, const char*, const char*> casos[] = {{Idioma::Ingles, "abandon", "zoo"},
                                                                  {Idioma::Portugues, "abacate", "zumbido"}};
    for (const auto& [idioma, primeira, ultima] : casos) {
        const auto& lista = wallet::ListaPalavras(idioma);
        ASSERT_EQ(lista.size(), 2048u);
        EXPECT_EQ(lista.front(), primeira);
        EXPECT_EQ(lista.back(), ultima);
        std::string junto;
        // Each word, the last one included, is followed by '\n'. The embedded text must therefore
        // end in exactly one newline and contain no carriage returns.
        for (const std::string_view p : lista) (junto += p) += '\n';
        EXPECT_EQ(junto, wallet::TextoListaPalavras(idioma));
        // A set of 2048 distinct words proves the list has no duplicates, so each word maps to one
        // 11-bit index.
        EXPECT_EQ(std::set<std::string_view>(lista.begin(), lista.end()).size(), 2048u);
    }
}

// --- BIP-39 -----------------------------------------------------------------------------------

// The published English reference pairs: entropy encodes to the mnemonic, and the key is the
// SHA-256 of the published seed (these seeds all hash below n).
TEST_F(Chaves, VetoresDeReferenciaBip39) {
    const json v = lerVetores("bip39_vectors.json");
    ASSERT_FALSE(v["english"].empty());
    for (const auto& caso : v["english"]) {
        const std::string mnemonic = caso["mnemonic"];
        SCOPED_TRACE(mnemonic);
        // Encodes under English, then switches to Portuguese before decoding. The check at the end
        // then shows that MnemonicParaChavePrivada moved to English on its own.
        wallet::DefinirListaAtiva(Idioma::Ingles);
        auto gerado = wallet::MnemonicDeEntropia(deHex(caso["entropy"].get<std::string>()));
        ASSERT_TRUE(gerado);
        EXPECT_EQ(gerado->ver(), mnemonic);

        wallet::DefinirListaAtiva(Idioma::Portugues);
        auto chave = wallet::MnemonicParaChavePrivada(mnemonic);
        ASSERT_TRUE(chave);
        const auto semente = deHex(caso["seed_empty_passphrase"].get<std::string>());
        // The private key is the SHA-256 of the 64-byte seed with an empty passphrase, so it can
        // be checked without running PBKDF2 here.
        EXPECT_EQ(hexDaChave(*chave), vobrix::texto::ParaHex(wallet::cripto::Sha256(semente)));
        EXPECT_EQ(wallet::ListaAtiva(), Idioma::Ingles);
    }
}

// The key-scheme vectors: entropy -> mnemonic -> key -> address, in both languages.
TEST_F(Chaves, VetoresDoEsquemaDeChaves) {
    const json v = lerVetores("keys.json");
    ASSERT_FALSE(v["mnemonics"].empty());
    for (const auto& caso : v["mnemonics"]) {
        const std::string mnemonic = caso["mnemonic"];
        SCOPED_TRACE(mnemonic);
        wallet::DefinirListaAtiva(idiomaDe(caso["lang"]));
        auto gerado = wallet::MnemonicDeEntropia(deHex(caso["entropy"].get<std::string>()));
        ASSERT_TRUE(gerado);
        EXPECT_EQ(gerado->ver(), mnemonic);

        // Start from the other language, so the check has to find the right list.
        wallet::DefinirListaAtiva(idiomaDe(caso["lang"]) == Idioma::Ingles ? Idioma::Portugues : Idioma::Ingles);
        // ObterChavePrivadaDeTexto accepts either hex or words. Here it must also leave the active
        // list on the mnemonic's language, as checked below.
        auto chave = wallet::ObterChavePrivadaDeTexto(mnemonic);
        ASSERT_TRUE(chave);
        EXPECT_EQ(hexDaChave(*chave), caso["private_key"]);
        EXPECT_EQ(wallet::ObterEnderecoHexString(*chave), caso["address"]);
        EXPECT_EQ(wallet::ListaAtiva(), idiomaDe(caso["lang"]));
    }
}

TEST_F(Chaves, ChavesHexadecimaisReduzidasModuloN) {
    const json v = lerVetores("keys.json");
    ASSERT_FALSE(v["keys"].empty());
    for (const auto& caso : v["keys"]) {
        const std::string hex = caso["hex"];
        std::string maiusculo = hex;
        for (char& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Each key is tried plain, with a lower-case 0x prefix, in upper case and padded with
        // spaces, tabs and CR/LF. All four must give the same key and address.
        for (const std::string& texto : {hex, "0x" + hex, maiusculo, " \n\t" + hex + "\r\n "}) {
            SCOPED_TRACE(texto);
            auto chave = wallet::ObterChavePrivadaDeTexto(texto);
            ASSERT_TRUE(chave);
            // Compared with private_key rather than hex itself, because an input at or above n
            // comes back reduced modulo n.
            EXPECT_EQ(hexDaChave(*chave), caso["private_key"]);
            EXPECT_EQ(wallet::ObterEnderecoHexString(*chave), caso["address"]);
        }
    }
}

TEST_F(Chaves, TextosQueNaoSaoChaveNemPalavrasSaoRecusados) {
    const std::string n = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
    const std::string valida = "3be6d2ca5dc10120b3a7311861fd859ee95b706ed1affc9e36f2a8426bd3b275";
    // Every refused text, whether hex or words, must end with the same message. So no case can
    // tell which kind of parse failed.
    const std::string casos[] = {
        std::string(64, '0'),                  // zero is no key
        "0x" + std::string(64, '0'),
        n,                                     // n reduces to zero
        "0x" + n,
        "0X" + valida,                         // only a lower-case "0x" is a prefix
        valida.substr(1),                      // 63 characters
        valida + "0",                          // 65 characters
        valida.substr(0, 63) + "g",            // not hexadecimal
        "",
        "   \n ",
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon",  // checksum
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",  // 11 words
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",  // 13
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abacate",  // mixed
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abou",
    };
    for (const std::string& texto : casos) {
        SCOPED_TRACE(texto);
        auto chave = wallet::ObterChavePrivadaDeTexto(texto);
        ASSERT_FALSE(chave);
        EXPECT_EQ(chave.error().mensagem(), "palavras de seguranca invalidas");
    }
    unsigned char zeros[32] = {};
    // The byte-level constructor refuses zero as well, not only the text parser.
    EXPECT_FALSE(wallet::ChavePrivada::DeBytes(zeros));
}

TEST_F(Chaves, PalavrasDigitadasDeOutraFormaDaoAMesmaChave) {
    const std::string canonico = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";
    // Variants in case, spacing, CRLF line ends and pasted Unicode spaces (no-break, em and
    // ideographic) must all give the key of the canonical text.
    const std::string variantes[] = {
        "FRAME QUIT EDGE HURDLE HARSH PREFER DEPOSIT CRY COMFORT TENT PALM UNIT",
        "  frame   quit edge\nhurdle harsh\tprefer deposit cry comfort tent palm unit \n",
        "Frame\r\nQuit\r\nEdge\r\nHurdle\r\nHarsh\r\nPrefer\r\nDeposit\r\nCry\r\nComfort\r\nTent\r\nPalm\r\nUnit",
        "frame\u00a0quit\u2003edge hurdle harsh prefer deposit cry comfort tent palm unit\u3000",  // pasted spaces
    };
    auto esperado = wallet::ObterChavePrivadaDeTexto(canonico);
    ASSERT_TRUE(esperado);
    EXPECT_EQ(hexDaChave(*esperado), "bf05bed1618858c267cfa8982b442fcbd76670f9a4abb07a66a6062ddcaac6ff");
    for (const std::string& v : variantes) {
        SCOPED_TRACE(v);
        auto chave = wallet::ObterChavePrivadaDeTexto(v);
        ASSERT_TRUE(chave);
        EXPECT_EQ(*chave, *esperado);
        // Normalizing must give the canonical form: lower case and single ASCII spaces.
        EXPECT_EQ(wallet::NormalizarMnemonic(v).ver(), canonico);
    }
}

TEST_F(Chaves, ValidarTrocaAListaAtivaComoDescrito) {
    const std::string ingles = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";
    const std::string portugues =
        "amistoso acampar frente testado resenha expandir ileso rejeitar pantanal aceitar elenco peneira";
    ASSERT_EQ(wallet::ListaAtiva(), Idioma::Portugues);

    // Starting from Portuguese, validating English words switches the active list to English.
    // Generation then draws from that list.
    EXPECT_TRUE(wallet::ValidarMnemonic(ingles));
    EXPECT_EQ(wallet::ListaAtiva(), Idioma::Ingles);
    auto gerado = wallet::GerarMnemonicComTamanho(12);
    ASSERT_TRUE(gerado);
    const auto& listaIngles = wallet::ListaPalavras(Idioma::Ingles);
    for (const auto& p : palavras(gerado->ver())) {
        // binary_search needs a sorted range, and the English list is in ascending order.
        EXPECT_TRUE(std::binary_search(listaIngles.begin(), listaIngles.end(), p)) << p;
    }

    EXPECT_TRUE(wallet::ValidarMnemonic(ingles));  // found under the active list: stays English
    EXPECT_EQ(wallet::ListaAtiva(), Idioma::Ingles);
    EXPECT_TRUE(wallet::ValidarMnemonic(portugues));
    EXPECT_EQ(wallet::ListaAtiva(), Idioma::Portugues);

    wallet::DefinirListaAtiva(Idioma::Ingles);
    // A failed check ends on Portuguese even when it starts from English.
    EXPECT_FALSE(wallet::ValidarMnemonic("palavra nenhuma"));  // a failed check ends on Portuguese
    EXPECT_EQ(wallet::ListaAtiva(), Idioma::Portugues);
    // Text with only whitespace is refused.
    EXPECT_FALSE(wallet::ValidarMnemonic(" \t\n"));
}

TEST_F(Chaves, GerarDa24PalavrasSoQuandoPedidas) {
    // Only a request of exactly 24 gives 24 words. Every other request, whether 12, 15, 0,
    // negative or 25, gives 12.
    const std::pair<int, std::size_t> casos[] = {{24, 24}, {12, 12}, {15, 12}, {0, 12}, {-24, 12}, {25, 12}};
    std::set<std::string> vistos;
    for (const auto& [pedido, esperado] : casos) {
        SCOPED_TRACE(pedido);
        auto m = wallet::GerarMnemonicComTamanho(pedido);
        ASSERT_TRUE(m);
        const auto p = palavras(m->ver());
        EXPECT_EQ(p.size(), esperado);
        EXPECT_EQ(m->ver(), wallet::NormalizarMnemonic(m->ver()).ver());  // single spaces, lower case
        EXPECT_TRUE(wallet::ValidarMnemonic(m->ver()));
        // Generating and validating a Portuguese mnemonic leaves the list where SetUp put it.
        EXPECT_EQ(wallet::ListaAtiva(), Idioma::Portugues);
        // Six mnemonics that are all distinct show that fresh entropy is drawn on each call.
        EXPECT_TRUE(vistos.insert(std::string(m->ver())).second) << "entropy repeated";
    }
}

TEST(MnemonicDeEntropia, RecusaTamanhosForaDoPadrao) {
    // None of these is a BIP-39 entropy size (16 to 32 bytes in steps of 4), including the empty
    // input.
    for (std::size_t n : {0u, 12u, 17u, 36u}) {
        std::vector<unsigned char> e(n, 0x42);
        auto m = wallet::MnemonicDeEntropia(e);
        ASSERT_FALSE(m) << n;
        EXPECT_EQ(m.error().mensagem(), "entropia de tamanho invalido");
    }
}

// --- Signatures --------------------------------------------------------------------------------

TEST(Assinatura, VetoresRfc6979ComSBaixo) {
    const json v = lerVetores("keys.json");
    ASSERT_FALSE(v["signatures"].empty());
    secp256k1_context* ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    for (const auto& caso : v["signatures"]) {
        const std::string texto = caso["text"];
        SCOPED_TRACE(texto);
        auto chave = wallet::ObterChavePrivadaDeTexto(caso["private_key"].get<std::string>());
        ASSERT_TRUE(chave);
        const std::string assinatura = wallet::AssinarTransacao(*chave, texto);
        EXPECT_EQ(assinatura, caso["signature"]);
        // A second signature of the same text must match byte for byte, as deterministic RFC 6979
        // nonces require.
        EXPECT_EQ(wallet::AssinarTransacao(*chave, texto), assinatura);

        // Independently: it verifies against the address and is already in low-S form.
        const auto bytes = deHex(assinatura);
        ASSERT_EQ(bytes.size(), 64u);
        secp256k1_ecdsa_signature sig;
        ASSERT_EQ(secp256k1_ecdsa_signature_parse_compact(ctx, &sig, bytes.data()), 1);
        // Normalize returns 1 only when it had to change S. With a null output it just reports, so
        // 0 means S was already in the lower half.
        EXPECT_EQ(secp256k1_ecdsa_signature_normalize(ctx, nullptr, &sig), 0) << "S was in the upper half";
        const auto endereco = deHex(wallet::ObterEnderecoHexString(*chave));
        secp256k1_pubkey pub;
        // The address is the hex of the compressed public key, so it parses directly as a
        // secp256k1 public key.
        ASSERT_EQ(secp256k1_ec_pubkey_parse(ctx, &pub, endereco.data(), endereco.size()), 1);
        const auto resumo = wallet::cripto::Sha256(texto);
        // The signature is over the SHA-256 of the text, not over the text itself.
        EXPECT_EQ(secp256k1_ecdsa_verify(ctx, &sig, resumo.data(), &pub), 1);
    }
    secp256k1_context_destroy(ctx);
}

// --- Destination addresses ---------------------------------------------------------------------

TEST(ValidarEnderecoDestino, SoChavesPublicasComprimidasNaFormaMinuscula) {
    // The compressed encoding of the generator point, which is the public key for private key 1.
    const std::string g = "0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";  // key 1
    const std::string zeros(62, '0');
    struct Caso {
        std::string entrada;
        std::optional<std::string> canonico;  // nullopt: refused
        const char* erro;
    };
    const Caso casos[] = {
        {g, g, nullptr},
        {"0279BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798", g, nullptr},
        {"02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5",
         "02c6047f9441ed7d6d3045406e95c07cd85c778e4b8cef3ca7abac09b95c709ee5", nullptr},
        {"02" + zeros + "01", "02" + zeros + "01", nullptr},  // x = 1 is on the curve
        {"03" + g.substr(2), "03" + g.substr(2), nullptr},    // the other y of the same x
        {"02" + zeros + "05", std::nullopt, wallet::kErroEnderecoPonto},  // x = 5 is not
        {"02" + zeros + "00", std::nullopt, wallet::kErroEnderecoPonto},
        {"02" + std::string(64, 'f'), std::nullopt, wallet::kErroEnderecoPonto},  // x >= p
        {"04" + g.substr(2), std::nullopt, wallet::kErroEnderecoPonto},
        {"00" + g.substr(2), std::nullopt, wallet::kErroEnderecoPonto},
        {g.substr(0, 64) + "zz", std::nullopt, wallet::kErroEnderecoTamanho},
        {g.substr(0, 65), std::nullopt, wallet::kErroEnderecoTamanho},
        {g + "0", std::nullopt, wallet::kErroEnderecoTamanho},
        {" " + g.substr(1), std::nullopt, wallet::kErroEnderecoTamanho},  // nothing is trimmed here
        {"", std::nullopt, wallet::kErroEnderecoTamanho},
    };
    for (const Caso& c : casos) {
        const auto r = wallet::ValidarEnderecoDestino(c.entrada);
        // Acceptance and refusal must agree before values are compared, so a mismatch cannot
        // dereference an empty result.
        ASSERT_EQ(r.has_value(), c.canonico.has_value()) << c.entrada;
        if (r) {
            EXPECT_EQ(*r, *c.canonico) << c.entrada;
        } else {
            EXPECT_EQ(r.error().mensagem(), c.erro) << c.entrada;
        }
    }
}

// --- Secret texts ------------------------------------------------------------------------------

TEST(TextoSecreto, LimparApagaOBufferEmUso) {
    // One text short enough to stay inside the string object and one long enough to need a heap
    // buffer, so both storage cases are wiped.
    for (std::string_view s : {std::string_view("curto"), std::string_view("um texto secreto longo o bastante para o heap")}) {
        wallet::TextoSecreto t(s);
        // Pointer and size are taken before limpar, because afterwards the size is zero.
        const char* p = t.data();
        const std::size_t n = t.size();
        t.limpar();
        EXPECT_TRUE(t.empty());
        ASSERT_EQ(t.data(), p);  // clear() keeps the buffer, so what it held can be inspected
        // All n bytes that held the secret must now be zero, read through the pointer captured
        // before clearing.
        EXPECT_EQ(std::string(p, n), std::string(n, '\0'));
    }
}

}  // namespace
