// Encrypted wallet files. The files the tests build or take apart go through OpenSSL directly
// (its own scrypt and AES-GCM), not through the library, so the format is checked against its
// definition rather than against itself.
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ambiente.h"
#include "comum/texto.h"
#include "wallet/chaves.h"
#include "wallet/cripto.h"
#include "wallet/storage.h"

namespace {

using vobrix::texto::DeHex;
using vobrix::texto::ParaHex;
using Bytes = std::vector<unsigned char>;

// Fills n bytes from OpenSSL's generator. A failure is recorded as a non-fatal expectation, so the
// buffer is still returned and the test goes on.
Bytes aleatorios(std::size_t n) {
    Bytes b(n);
    EXPECT_EQ(RAND_bytes(b.data(), static_cast<int>(n)), 1);
    return b;
}

// Decodes hex through the library's DeHex. On failure the test is flagged with the offending text,
// and whatever DeHex left in the buffer is returned.
Bytes hexParaBytes(std::string_view h) {
    Bytes b;
    EXPECT_TRUE(DeHex(h, b)) << h;
    return b;
}

// Derives a 32-byte AES-256 key with OpenSSL's scrypt, independent of the library. The maxmem
// argument of 1<<31 (2 GiB) stops OpenSSL's own memory cap from refusing costs such as N=32768,
// r=8, which need 128*8*32768 = 32 MiB.
Bytes scryptOpenssl(std::string_view senha, const Bytes& salt, std::uint64_t n, std::uint64_t r, std::uint64_t p) {
    Bytes chave(32);
    EXPECT_EQ(EVP_PBE_scrypt(senha.data(), senha.size(), salt.data(), salt.size(), n, r, p, 1ull << 31, chave.data(),
                             chave.size()),
              1);
    return chave;
}

// AES-256-GCM, no additional data: ciphertext || tag.
Bytes selar(const Bytes& chave, const Bytes& nonce, std::string_view texto) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // GCM adds no padding, so the ciphertext is as long as the plaintext and the 16-byte tag fits
    // right after it.
    Bytes saida(texto.size() + 16);
    int n = 0;
    // The cipher is chosen first, then the nonce length is set, and only then are the key and
    // nonce supplied. The length has to be in place before the nonce is given.
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr), 1);
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, nullptr, nullptr, chave.data(), nonce.data()), 1);
    EXPECT_EQ(EVP_EncryptUpdate(ctx, saida.data(), &n, reinterpret_cast<const unsigned char*>(texto.data()),
                                static_cast<int>(texto.size())),
              1);
    // For GCM this writes no further bytes, but it completes the computation the tag depends on.
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx, saida.data() + n, &n), 1);
    // The tag is placed at offset texto.size(), directly after the ciphertext, giving ciphertext
    // || tag.
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, saida.data() + texto.size()), 1);
    EVP_CIPHER_CTX_free(ctx);
    return saida;
}

// Inverse of selar: the last 16 bytes are the tag and the rest is ciphertext. Input shorter than a
// tag gives nullopt, and so does any failed authentication (wrong key, wrong nonce or altered
// bytes). The intermediate calls are unchecked; only the final tag check decides the result.
std::optional<std::string> abrir(const Bytes& chave, const Bytes& nonce, const Bytes& selado) {
    if (selado.size() < 16) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string saida(selado.size() - 16, '\0');
    Bytes tag(selado.end() - 16, selado.end());
    int n = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, chave.data(), nonce.data());
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(saida.data()), &n, selado.data(),
                      static_cast<int>(saida.size()));
    // The expected tag must be set before the final call, which is where GCM compares it.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    // Returns 1 only when the computed tag matches. Otherwise the bytes already written to saida
    // are discarded by returning nullopt.
    const bool ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(saida.data()) + n, &n) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return saida;
}

// A current-format file around an arbitrary plaintext; small N keeps the tests quick.
std::string arquivoAtual(std::string_view plaintext, std::string_view senha, std::uint64_t n = 1024) {
    const Bytes salt = aleatorios(32);
    const Bytes nonce = aleatorios(12);
    const Bytes chave = scryptOpenssl(senha, salt, n, 8, 1);
    nlohmann::ordered_json j;
    j["versao"] = 2;
    j["algoritmo"] = "scrypt-aes256gcm";
    j["salt"] = ParaHex(salt);
    j["nonce"] = ParaHex(nonce);
    j["ciphertext"] = ParaHex(selar(chave, nonce, plaintext));
    j["n"] = n;
    j["r"] = 8;
    j["p"] = 1;
    return j.dump(2);
}

// The older format: hex of nonce || AES-GCM(secret), key from scrypt under a fixed salt.
std::string arquivoAntigo(std::string_view segredo, std::string_view senha) {
    Bytes salt(32);
    const std::string_view texto = "pique_fornax_grit_k7";
    SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), salt.data());
    const Bytes nonce = aleatorios(12);
    Bytes tudo = nonce;
    const Bytes selado = selar(scryptOpenssl(senha, salt, 32768, 8, 1), nonce, segredo);
    tudo.insert(tudo.end(), selado.begin(), selado.end());
    return ParaHex(tudo);
}

// The salt, nonce and ciphertext of `texto` when it is exactly a current-format file as the
// library writes it: the keys in their order, two-space indent, costs 32768, 8 and 1, no
// final newline.
struct CamposAtuais {
    Bytes salt, nonce, cifrado;
};
// Compiled once on first use. regex_match must cover the whole text, so a trailing newline, a
// reordered key or other costs all give nullopt. Salt is 64 hex digits (32 bytes), nonce 24 (12
// bytes), and ciphertext any nonempty lowercase hex.
std::optional<CamposAtuais> camposDoFormatoAtual(const std::string& texto) {
    static const std::regex formato(
        "\\{\n"
        "  \"versao\": 2,\n"
        "  \"algoritmo\": \"scrypt-aes256gcm\",\n"
        "  \"salt\": \"([0-9a-f]{64})\",\n"
        "  \"nonce\": \"([0-9a-f]{24})\",\n"
        "  \"ciphertext\": \"([0-9a-f]+)\",\n"
        "  \"n\": 32768,\n"
        "  \"r\": 8,\n"
        "  \"p\": 1\n"
        "\\}");
    std::smatch m;
    if (!std::regex_match(texto, m, formato)) return std::nullopt;
    return CamposAtuais{hexParaBytes(m[1].str()), hexParaBytes(m[2].str()), hexParaBytes(m[3].str())};
}

// Tests run inside a temporary environment. trabalho() is a scratch directory, and
// diretorioCarteiras() is where bare file names passed to the library end up, as the first test
// checks. A path containing a directory is used as given.
class Carteira : public teste::AmbienteTemporario {
protected:
    // Builds a full path under the scratch directory, so the library writes there instead of in
    // the wallet directory.
    std::string caminho(const std::string& nome) { return trabalho() + "/" + nome; }

    // ASSERT_FALSE returns early on an unexpected success and prints the secret that was loaded.
    // Otherwise the error text must match exactly.
    void esperarErro(const std::string& nome, std::string_view senha, std::string_view erro) {
        auto r = wallet::CarregarCarteira(nome, senha);
        ASSERT_FALSE(r) << "loaded: " << r->ver();
        EXPECT_EQ(r.error().mensagem(), erro);
    }
};

TEST_F(Carteira, ArquivoSalvoTemOFormatoExato) {
    const std::string segredo = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";
    // The two timestamps bracket the save, so criado_em can be checked against a window rather
    // than a fixed value.
    const auto antes = std::time(nullptr);
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_022cf2.dat", segredo, "senha forte"));
    const auto depois = std::time(nullptr);

    const std::string arquivo = diretorioCarteiras() + "/carteira_022cf2.dat";
    // The file must be owner read/write only and its directory owner-only, whatever the process
    // umask.
    EXPECT_EQ(teste::modo(arquivo), 0600u);
    EXPECT_EQ(teste::modo(diretorioCarteiras()), 0700u);
    const std::string texto = teste::lerTudo(arquivo);
    const auto campos = camposDoFormatoAtual(texto);
    ASSERT_TRUE(campos) << texto;

    // Open it with OpenSSL alone: the payload is compact JSON, "mnemonic" then "criado_em".
    const Bytes chave = scryptOpenssl("senha forte", campos->salt, 32768, 8, 1);
    const auto payload = abrir(chave, campos->nonce, campos->cifrado);
    ASSERT_TRUE(payload);
    const std::regex formatoPayload("\\{\"mnemonic\":\"([a-z ]+)\",\"criado_em\":([0-9]+)\\}");
    std::smatch mp;
    ASSERT_TRUE(std::regex_match(*payload, mp, formatoPayload)) << *payload;
    EXPECT_EQ(mp[1].str(), segredo);
    const long long criado = std::stoll(mp[2].str());
    EXPECT_GE(criado, antes);
    EXPECT_LE(criado, depois);

    // Only the wallet file is in the directory, so no temporary file from the write is left over.
    EXPECT_EQ(teste::entradas(diretorioCarteiras()), std::vector<std::string>{"carteira_022cf2.dat"});
}

TEST_F(Carteira, IdaEVoltaDevolveOTextoExato) {
    // Leading and trailing whitespace, CR/LF, JSON-sensitive characters, control bytes and
    // multi-byte UTF-8 must all survive unchanged, and so must an empty password.
    const std::pair<std::string, std::string> casos[] = {
        {"frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit", "senha1"},
        {"0x3be6d2ca5dc10120b3a7311861fd859ee95b706ed1affc9e36f2a8426bd3b275", "senha1"},
        {"  \n frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit\r\n\t", "senha1"},
        {"aspas \" barra \\ controle \x01\x1f fim \xc3\xa7\xc3\xa3o \xf0\x9f\x94\x90 </script>", "senha1"},
        {"qualquer", ""},  // any password, even an empty one, is usable here
        {"qualquer", "s\xc3\xaanha \xf0\x9f\x94\x90"},
    };
    // The same file name is reused, so each save must replace the previous one completely for the
    // load to match.
    for (const auto& [segredo, senha] : casos) {
        SCOPED_TRACE(segredo);
        ASSERT_TRUE(wallet::SalvarCarteira("carteira_teste.dat", segredo, senha));
        auto lido = wallet::CarregarCarteira("carteira_teste.dat", senha);
        ASSERT_TRUE(lido) << lido.error().mensagem();
        EXPECT_EQ(lido->ver(), segredo);
    }
}

TEST_F(Carteira, SegredoQueNaoEUtf8NaoESalvo) {
    // 0xff can never occur in UTF-8, so the secret is refused and no file may appear.
    auto r = wallet::SalvarCarteira("carteira_teste.dat", "palavra \xff", "senha1");
    ASSERT_FALSE(r);
    EXPECT_FALSE(std::filesystem::exists(diretorioCarteiras() + "/carteira_teste.dat"));
}

TEST_F(Carteira, CadaGravacaoSorteiaSaltENonce) {
    ASSERT_TRUE(wallet::SalvarCarteira(caminho("a.dat"), "mesmo texto", "senha1"));
    ASSERT_TRUE(wallet::SalvarCarteira(caminho("b.dat"), "mesmo texto", "senha1"));
    const auto a = nlohmann::json::parse(teste::lerTudo(caminho("a.dat")));
    const auto b = nlohmann::json::parse(teste::lerTudo(caminho("b.dat")));
    // Equal inputs give different salt, nonce and ciphertext, which shows each save draws its own
    // random values.
    for (const char* campo : {"salt", "nonce", "ciphertext"}) EXPECT_NE(a[campo], b[campo]) << campo;
}

// With n and r removed and p set to 0, the library still opens the file. The costs it falls back
// to must therefore derive the same key as the 32768, 8 and 1 used to write it.
TEST_F(Carteira, ParametrosAusentesValemOPadrao) {
    ASSERT_TRUE(wallet::SalvarCarteira(caminho("c.dat"), "texto", "senha1"));
    auto j = nlohmann::ordered_json::parse(teste::lerTudo(caminho("c.dat")));
    j.erase("n");
    j.erase("r");
    j["p"] = 0;
    teste::escreverTudo(caminho("c.dat"), j.dump(2));
    auto lido = wallet::CarregarCarteira(caminho("c.dat"), "senha1");
    ASSERT_TRUE(lido) << lido.error().mensagem();
    EXPECT_EQ(lido->ver(), "texto");
}

// Damaged or crafted current-format files, each with the first check it fails.
TEST_F(Carteira, ArquivoAtualDanificado) {
    // Base file with N=1024 and a valid payload. Each case below changes one copy of it.
    const std::string base = arquivoAtual(R"({"mnemonic":"texto","criado_em":1})", "senha1");
    teste::escreverTudo(caminho("base.dat"), base);
    ASSERT_TRUE(wallet::CarregarCarteira(caminho("base.dat"), "senha1"));

    struct Caso {
        const char* descricao;
        std::function<void(nlohmann::ordered_json&)> alterar;
        // Holds the exact expected error text, or a prefix when it ends in "*".
        std::string erro;  // a trailing "*" means "begins with"
    };
    // Removing two hex digits from the 24-digit nonce leaves 11 bytes, and adding "00" makes 13.
    // The "salt checked first" case breaks both fields and expects the salt error, which fixes the
    // order of the checks. For the cost cases the limits work out as 128*r*N bytes: 2^20*8 gives 1
    // GiB, past 256 MiB. N*r*p = 2^17*8*16 = 2^24, past 2^23. The base file has N*r*p = 1024*8*1 =
    // 8192.
    const Caso casos[] = {
        {"nonce not hex", [](auto& j) { j["nonce"] = "zz" + j["nonce"].template get<std::string>().substr(2); }, "nonce invalido"},
        {"nonce 11 bytes", [](auto& j) { j["nonce"] = j["nonce"].template get<std::string>().substr(2); }, "nonce invalido"},
        {"nonce 13 bytes", [](auto& j) { j["nonce"] = j["nonce"].template get<std::string>() + "00"; }, "nonce invalido"},
        {"nonce empty", [](auto& j) { j.erase("nonce"); }, "nonce invalido"},
        {"salt odd", [](auto& j) { j["salt"] = j["salt"].template get<std::string>().substr(1); }, "salt invalido no arquivo"},
        {"salt checked first", [](auto& j) { j["salt"] = "x"; j["nonce"] = "y"; }, "salt invalido no arquivo"},
        {"ciphertext not hex", [](auto& j) { j["ciphertext"] = "0g"; }, "ciphertext corrompido"},
        {"ciphertext flipped", [](auto& j) {
             // Flipping the first hex digit changes the first ciphertext byte, so the tag no
             // longer verifies. The library cannot tell that apart from a wrong password and
             // reports it the same way.
             std::string c = j["ciphertext"];
             c[0] = c[0] == '0' ? '1' : '0';
             j["ciphertext"] = c;
         }, "senha incorreta"},
        {"ciphertext short", [](auto& j) { j["ciphertext"] = "00"; }, "senha incorreta"},
        {"n not power of two", [](auto& j) { j["n"] = 1000; }, "erro na chave scrypt: *"},
        {"n too big", [](auto& j) { j["n"] = 1 << 21; }, "erro na chave scrypt: *"},
        {"memory too big", [](auto& j) { j["n"] = 1 << 20; j["r"] = 16; }, "erro na chave scrypt: *"},
        // The largest settings once accepted: a minute and 1 GiB per unlock attempt.
        {"1 GiB, p 16", [](auto& j) { j["n"] = 1 << 20; j["r"] = 8; j["p"] = 16; }, "erro na chave scrypt: parametros exigem mais de 256 MiB de memoria"},
        {"work too big", [](auto& j) { j["n"] = 1 << 17; j["r"] = 8; j["p"] = 16; }, "erro na chave scrypt: parametros exigem trabalho demais (N*r*p acima de 2^23)"},
        {"r too big", [](auto& j) { j["r"] = 33; }, "erro na chave scrypt: *"},
        {"p too big", [](auto& j) { j["p"] = 17; }, "erro na chave scrypt: *"},
        {"negative n", [](auto& j) { j["n"] = -1024; }, "erro na chave scrypt: *"},
        // Not a KeystoreData record at all, so it is read as an older file, and JSON is not hex.
        {"versao 1", [](auto& j) { j["versao"] = 1; }, "formato de carteira nao reconhecido"},
        {"no versao", [](auto& j) { j.erase("versao"); }, "formato de carteira nao reconhecido"},
        {"n as text", [](auto& j) { j["n"] = "1024"; }, "formato de carteira nao reconhecido"},
        {"versao fractional", [](auto& j) { j["versao"] = 2.5; }, "formato de carteira nao reconhecido"},
        {"n beyond int64", [](auto& j) { j["n"] = 18446744073709551615ull; }, "formato de carteira nao reconhecido"},
    };
    // Each case starts from a fresh parse of base, so the changes never build on one another.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        auto j = nlohmann::ordered_json::parse(base);
        c.alterar(j);
        teste::escreverTudo(caminho("x.dat"), j.dump(2));
        auto r = wallet::CarregarCarteira(caminho("x.dat"), "senha1");
        ASSERT_FALSE(r);
        // Prefix match: rfind(prefix, 0) is 0 only when the message starts with it. The size check
        // then requires some detail after the prefix.
        if (c.erro.ends_with('*')) {
            EXPECT_EQ(r.error().mensagem().rfind(c.erro.substr(0, c.erro.size() - 1), 0), 0u) << r.error().mensagem();
            EXPECT_GT(r.error().mensagem().size(), c.erro.size());
        } else {
            EXPECT_EQ(r.error().mensagem(), c.erro);
        }
    }
    // The untouched base with a wrong password fails the tag check.
    esperarErro(caminho("base.dat"), "senha2", "senha incorreta");
    // Trailing garbage after the record: not a record, so not hex either.
    teste::escreverTudo(caminho("x.dat"), base + " x");
    esperarErro(caminho("x.dat"), "senha1", "formato de carteira nao reconhecido");
    // Member names match regardless of case; unknown members are ignored.
    auto j = nlohmann::ordered_json::parse(base);
    nlohmann::ordered_json k;
    // Every member name is rewritten in upper case. Compact dump() output, with no indentation,
    // must also load.
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string nome = it.key();
        for (char& ch : nome) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        k[nome] = it.value();
    }
    k["extra"] = {{"a", 1}};
    teste::escreverTudo(caminho("x.dat"), k.dump());
    auto lido = wallet::CarregarCarteira(caminho("x.dat"), "senha1");
    ASSERT_TRUE(lido) << lido.error().mensagem();
    EXPECT_EQ(lido->ver(), "texto");
}

// What the decrypted payload holds decides what is returned.
TEST_F(Carteira, PayloadDecifrado) {
    // A value is extracted only when the whole payload is one JSON object whose last "mnemonic" is
    // a nonempty string and whose "criado_em", if present, is an integer within int64 or null.
    // Otherwise the plaintext comes back as it is. The two deep-nesting cases, 200 brackets alone
    // and 100 inside an object that has a mnemonic, both come back whole. 9223372036854775808 is
    // 2^63, one past the int64 maximum.
    const std::pair<std::string, std::string> casos[] = {
        {R"({"mnemonic":"a b c","criado_em":1700000000})", "a b c"},
        {R"({"criado_em":1,"apelido":"x","mnemonic":"ordem livre"})", "ordem livre"},
        {R"( { "MNEMONIC" : "caixa" , "Criado_Em" : null } )", "caixa"},
        {R"({"mnemonic":"esc\u00e7\ud83d\udd10\n\"\\\/"})", "esc\xc3\xa7\xf0\x9f\x94\x90\n\"\\/"},
        {R"({"mnemonic":"x","outro":[1,{"a":[true,false,null]},-2.5e3]})", "x"},
        {R"({"mnemonic":"ultimo","mnemonic":"vale"})", "vale"},
        // Everything else comes back whole.
        {"texto solto", "texto solto"},
        {R"({"mnemonic":"","criado_em":1})", R"({"mnemonic":"","criado_em":1})"},
        {R"({"apelido":"sem mnemonic"})", R"({"apelido":"sem mnemonic"})"},
        {R"({"mnemonic":5})", R"({"mnemonic":5})"},
        {R"({"mnemonic":"x","criado_em":1.5})", R"({"mnemonic":"x","criado_em":1.5})"},
        {R"({"mnemonic":"x","criado_em":"1"})", R"({"mnemonic":"x","criado_em":"1"})"},
        {R"({"mnemonic":"x","criado_em":9223372036854775808})", R"({"mnemonic":"x","criado_em":9223372036854775808})"},
        {R"({"mnemonic":"x"} sobra)", R"({"mnemonic":"x"} sobra)"},
        {R"({"mnemonic":"x",})", R"({"mnemonic":"x",})"},
        {R"(["mnemonic","x"])", R"(["mnemonic","x"])"},
        {"null", "null"},
        {std::string(200, '[') + std::string(200, ']'), std::string(200, '[') + std::string(200, ']')},
        {R"({"mnemonic":"x","fundo":)" + std::string(100, '[') + std::string(100, ']') + "}",
         R"({"mnemonic":"x","fundo":)" + std::string(100, '[') + std::string(100, ']') + "}"},
    };
    for (const auto& [payload, esperado] : casos) {
        SCOPED_TRACE(payload);
        // Each payload gets its own file with fresh salt and nonce, so only the plaintext differs
        // between cases.
        teste::escreverTudo(caminho("p.dat"), arquivoAtual(payload, "senha1"));
        auto lido = wallet::CarregarCarteira(caminho("p.dat"), "senha1");
        ASSERT_TRUE(lido) << lido.error().mensagem();
        EXPECT_EQ(lido->ver(), esperado);
    }
}

TEST_F(Carteira, FormatoAntigo) {
    const std::string segredo = "  texto de uma carteira antiga\n";
    const std::string arquivo = arquivoAntigo(segredo, "senha velha");
    std::string maiusculo = arquivo;
    // Upper-casing a hex string keeps its value, so both spellings must decrypt to the same
    // secret.
    for (char& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& conteudo : {arquivo, maiusculo}) {
        teste::escreverTudo(caminho("antiga.dat"), conteudo);
        auto lido = wallet::CarregarCarteira("antiga.dat", "senha velha");
        ASSERT_TRUE(lido) << lido.error().mensagem();
        // An older file holds the secret directly, so nothing is parsed out of it.
        EXPECT_EQ(lido->ver(), segredo);  // the plaintext itself, not JSON
    }
    esperarErro("antiga.dat", "outra senha", "senha incorreta");

    // A newline or leading space makes the text non-hex, and dropping one digit leaves an odd
    // length, so all three are unrecognised. 22 'a' digits make 11 bytes, fewer than the 12-byte
    // nonce, and so does empty input: both are reported as corrupted. 24 digits are exactly a
    // nonce with nothing after it, and dropping the last two digits cuts the tag. Both of those
    // fail authentication as a wrong password.
    const std::pair<std::string, std::string> falhas[] = {
        {arquivo + "\n", "formato de carteira nao reconhecido"},
        {" " + arquivo, "formato de carteira nao reconhecido"},
        {arquivo.substr(1), "formato de carteira nao reconhecido"},
        {std::string(22, 'a'), "arquivo corrompido"},
        {"", "arquivo corrompido"},
        {std::string(24, 'a'), "senha incorreta"},
        {arquivo.substr(0, arquivo.size() - 2), "senha incorreta"},
    };
    for (const auto& [conteudo, erro] : falhas) {
        SCOPED_TRACE(conteudo);
        teste::escreverTudo(caminho("antiga.dat"), conteudo);
        esperarErro("antiga.dat", "senha velha", erro);
    }
}

TEST_F(Carteira, ArquivoAusenteOuInadequado) {
    auto r = wallet::CarregarCarteira("carteira_nada.dat", "senha1");
    ASSERT_FALSE(r);
    // The message keeps a fixed prefix followed by a readable reason for the missing file.
    EXPECT_EQ(r.error().mensagem().rfind("carteira nao encontrada: ", 0), 0u);
    EXPECT_NE(r.error().mensagem().find("arquivo ou pasta nao encontrado"), std::string::npos) << r.error().mensagem();

    // A FIFO and a file of 1 MiB plus one byte are both refused with the same prefix as a missing
    // file.
    ASSERT_EQ(::mkfifo(caminho("carteira_fifo.dat").c_str(), 0600), 0);
    teste::escreverTudo(caminho("carteira_enorme.dat"), std::string((1 << 20) + 1, 'a'));
    for (const char* nome : {"carteira_fifo.dat", "carteira_enorme.dat"}) {
        auto e = wallet::CarregarCarteira(nome, "senha1");
        ASSERT_FALSE(e) << nome;
        EXPECT_EQ(e.error().mensagem().rfind("carteira nao encontrada: ", 0), 0u) << e.error().mensagem();
    }
}

// --- Names that never replace another wallet ---------------------------------------------------

class NomeDeCarteira : public Carteira {
protected:
    // Derives the private key from the text, whether mnemonic words or a hex key, and returns its
    // address as hex. A failed derivation is recorded before the dereference.
    static std::string endereco(std::string_view texto) {
        auto chave = wallet::ObterChavePrivadaDeTexto(texto);
        EXPECT_TRUE(chave);
        return wallet::ObterEnderecoHexString(*chave);
    }
    // Two different secrets, one as words and one as a 64-digit hex key, so their addresses
    // differ.
    const std::string a = "frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit";
    const std::string b = "3be6d2ca5dc10120b3a7311861fd859ee95b706ed1affc9e36f2a8426bd3b275";
};

TEST_F(NomeDeCarteira, NomeOcupadoPorOutraCarteiraGanhaSufixo) {
    const std::string enderecoA = endereco(a);
    // The plain name is "carteira_" plus the first six characters of the address, plus ".dat".
    const std::string nomeA = "carteira_" + enderecoA.substr(0, 6) + ".dat";

    auto livre = wallet::ObterNomeArquivoCarteira(enderecoA, "senha1");
    ASSERT_TRUE(livre);
    EXPECT_EQ(*livre, nomeA);

    // Another wallet already holds A's name (as if its address began with the same six digits).
    ASSERT_TRUE(wallet::SalvarCarteira(nomeA, b, "senha1"));
    auto outro = wallet::ObterNomeArquivoCarteira(enderecoA, "senha1");
    ASSERT_TRUE(outro);
    EXPECT_EQ(*outro, "carteira_" + enderecoA.substr(0, 6) + "_2.dat");
    ASSERT_TRUE(wallet::SalvarCarteira(*outro, a, "senha1"));

    // Asking again for A finds its own file; B's file was never touched.
    auto denovo = wallet::ObterNomeArquivoCarteira(enderecoA, "senha1");
    ASSERT_TRUE(denovo);
    EXPECT_EQ(*denovo, *outro);
    auto segredoB = wallet::CarregarCarteira(nomeA, "senha1");
    ASSERT_TRUE(segredoB);
    EXPECT_EQ(segredoB->ver(), b);
    // Two files exist: B's under the plain name and A's under the "_2" name.
    EXPECT_EQ(wallet::ListarCarteiras().size(), 2u);
}

TEST_F(NomeDeCarteira, MesmaCarteiraMantemONome) {
    const std::string enderecoA = endereco(a);
    const std::string nomeA = "carteira_" + enderecoA.substr(0, 6) + ".dat";
    // Saved from its words, now restored from its key: same address, same name.
    ASSERT_TRUE(wallet::SalvarCarteira(nomeA, a, "senha1"));
    auto chaveA = wallet::ObterChavePrivadaDeTexto(a);
    ASSERT_TRUE(chaveA);
    const std::string hexA = ParaHex(chaveA->bytes());
    // The key restored as hex gives the same address as the words, so both forms map to one file
    // name.
    ASSERT_EQ(endereco(hexA), enderecoA);
    auto nome = wallet::ObterNomeArquivoCarteira(enderecoA, "senha1");
    ASSERT_TRUE(nome);
    EXPECT_EQ(*nome, nomeA);

    // The same wallet under another password cannot be recognised: it is kept, not replaced.
    auto outraSenha = wallet::ObterNomeArquivoCarteira(enderecoA, "senha2");
    ASSERT_TRUE(outraSenha);
    EXPECT_EQ(*outraSenha, "carteira_" + enderecoA.substr(0, 6) + "_2.dat");
}

TEST_F(NomeDeCarteira, ArquivosQueNaoAbremNuncaSaoSubstituidos) {
    const std::string enderecoA = endereco(a);
    const std::string prefixo = diretorioCarteiras() + "/carteira_" + enderecoA.substr(0, 6);
    std::filesystem::create_directories(diretorioCarteiras());
    // The plain name holds garbage, "_2" is a directory and "_3" is a dangling symlink. None of
    // them opens, so each is skipped and "_4" is the first usable name.
    teste::escreverTudo(prefixo + ".dat", "lixo");
    std::filesystem::create_directories(prefixo + "_2.dat");
    ASSERT_EQ(::symlink("/nao/existe", (prefixo + "_3.dat").c_str()), 0);
    auto nome = wallet::ObterNomeArquivoCarteira(enderecoA, "senha1");
    ASSERT_TRUE(nome);
    EXPECT_EQ(*nome, "carteira_" + enderecoA.substr(0, 6) + "_4.dat");
}

TEST_F(NomeDeCarteira, ConsultaNaoMudaAListaAtiva) {
    // B's file holds an English mnemonic; checking it must not leave English active.
    const std::string ingles = "legal winner thank year wave sausage worth useful legal winner thank yellow";
    const std::string enderecoA = endereco(a);
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_" + enderecoA.substr(0, 6) + ".dat", ingles, "senha1"));
    // The active word list is set after the save, so the check is only about what the lookup
    // itself changes.
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);
    ASSERT_TRUE(wallet::ObterNomeArquivoCarteira(enderecoA, "senha1"));
    EXPECT_EQ(wallet::ListaAtiva(), wallet::Idioma::Portugues);
}

TEST_F(NomeDeCarteira, EnderecoInvalido) {
    // Refused cases: empty, too short, upper-case hex, a path climbing out of the directory, and
    // one character too long. Each gives the same message.
    for (const std::string& e : {std::string(), std::string("02abcd"), std::string(66, 'A'),
                                 "../../" + std::string(60, '0'), "02" + std::string(65, '0')}) {
        auto r = wallet::ObterNomeArquivoCarteira(e, "senha1");
        ASSERT_FALSE(r) << e;
        EXPECT_EQ(r.error().mensagem(), "endereco invalido");
    }
}

// --- Password change ----------------------------------------------------------------------------

TEST(SenhaNova, MinimoContaCaracteresNaoBytes) {
    // Length counts UTF-8 characters: 10 bytes of accented letters are 5 characters and still
    // short. Five 4-byte emoji are 20 bytes but only 5 characters. Five spaces plus one emoji are
    // 6 characters and pass.
    const std::pair<std::string, bool> casos[] = {
        {"", true},
        {"12345", true},
        {"123456", false},
        {"\xc3\xa3\xc3\xa9\xc3\xad\xc3\xb5\xc3\xba", true},           // 5 characters in 10 bytes
        {"\xc3\xa3\xc3\xa9\xc3\xad\xc3\xb5\xc3\xba\xc3\xa7", false},  // 6 characters
        {"\xf0\x9f\x94\x90\xf0\x9f\x94\x90\xf0\x9f\x94\x90\xf0\x9f\x94\x90\xf0\x9f\x94\x90", true},
        {"     \xf0\x9f\x94\x90", false},
    };
    for (const auto& [senha, curta] : casos) EXPECT_EQ(wallet::SenhaCurtaDemais(senha), curta) << senha;
    EXPECT_EQ(wallet::kMinimoCaracteresSenha, 6u);
}

class AlteracaoDeSenha : public Carteira {
protected:
    // Everything a failed change must leave as it was: the bytes, the mode and the directory's
    // entries (no temporary file left behind).
    struct Retrato {
        // Exact bytes of the file, so even a rewrite with identical content under a new salt would
        // show up.
        std::string conteudo;
        unsigned modo = 0;
        std::vector<std::string> entradas;
        friend bool operator==(const Retrato&, const Retrato&) = default;
        friend std::ostream& operator<<(std::ostream& o, const Retrato& r) {
            o << r.conteudo.size() << " bytes, modo " << std::oct << r.modo << std::dec << ", entradas:";
            for (const auto& e : r.entradas) o << ' ' << e;
            return o;
        }
    };
    // Entries are listed from the scratch directory, where these tests keep their files, so a
    // leftover temporary file beside them changes the snapshot.
    Retrato retrato(const std::string& arquivo) const {
        return {teste::lerTudo(arquivo), teste::modo(arquivo), teste::entradas(trabalho())};
    }
};

TEST_F(AlteracaoDeSenha, NovaSenhaAbreOMesmoSegredo) {
    const std::string segredo = "  \n frame quit edge hurdle harsh prefer deposit cry comfort tent palm unit\r\n";
    const std::string nova = "s\xc3\xaanha nova \xf0\x9f\x94\x90";
    ASSERT_TRUE(wallet::SalvarCarteira("carteira_022cf2.dat", segredo, "senha antiga"));
    const std::string arquivo = diretorioCarteiras() + "/carteira_022cf2.dat";
    // The file comes out with the mode the change writes, not the one it found.
    ASSERT_EQ(::chmod(arquivo.c_str(), 0644), 0);
    const auto antes = camposDoFormatoAtual(teste::lerTudo(arquivo));
    ASSERT_TRUE(antes);

    auto r = wallet::AlterarSenhaCarteira("carteira_022cf2.dat", "senha antiga", nova);
    ASSERT_TRUE(r) << r.error().mensagem();

    auto lido = wallet::CarregarCarteira("carteira_022cf2.dat", nova);
    ASSERT_TRUE(lido) << lido.error().mensagem();
    EXPECT_EQ(lido->ver(), segredo);
    esperarErro("carteira_022cf2.dat", "senha antiga", "senha incorreta");
    EXPECT_EQ(teste::modo(arquivo), 0600u);
    const auto depois = camposDoFormatoAtual(teste::lerTudo(arquivo));
    ASSERT_TRUE(depois);
    // The rewrite draws a new salt and nonce instead of reusing the old ones under the new key.
    EXPECT_NE(depois->salt, antes->salt);
    EXPECT_NE(depois->nonce, antes->nonce);
    EXPECT_EQ(teste::entradas(diretorioCarteiras()), std::vector<std::string>{"carteira_022cf2.dat"});
}

// Whatever the file held, the same secret comes out in the current format, checked with
// OpenSSL alone; an older file is upgraded.
TEST_F(AlteracaoDeSenha, TodoArquivoSaiNoFormatoAtual) {
    const std::string antigo = "  texto de uma carteira antiga\n";
    // Each case holds the file content, its label and the secret it should yield after the change.
    const struct {
        const char* caso;
        std::string conteudo;
        std::string segredo;
    } casos[] = {
        {"formato antigo", arquivoAntigo(antigo, "senha velha"), antigo},
        {"formato antigo, hex maiusculo", [&] {
             std::string a = arquivoAntigo(antigo, "senha velha");
             for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return a;
         }(), antigo},
        // A payload that is not JSON is the secret itself, and stays so.
        {"payload solto, custo menor", arquivoAtual("{nao e json", "senha velha"), "{nao e json"},
        {"payload com apelido", arquivoAtual(R"({"mnemonic":"m","apelido":"a","criado_em":1})", "senha velha"),
         "m"},
    };
    // Every case reuses one file name, and each change must turn the file into the exact current
    // format with cost 32768.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        teste::escreverTudo(caminho("antiga.dat"), c.conteudo);

        auto r = wallet::AlterarSenhaCarteira("antiga.dat", "senha velha", "senha nova");
        ASSERT_TRUE(r) << r.error().mensagem();

        const auto campos = camposDoFormatoAtual(teste::lerTudo(caminho("antiga.dat")));
        ASSERT_TRUE(campos) << teste::lerTudo(caminho("antiga.dat"));
        const auto payload =
            abrir(scryptOpenssl("senha nova", campos->salt, 32768, 8, 1), campos->nonce, campos->cifrado);
        ASSERT_TRUE(payload);
        // The rewritten payload is JSON with the secret under "mnemonic". Other members of the old
        // payload, such as "apelido", are not required here.
        EXPECT_EQ(nlohmann::json::parse(*payload).at("mnemonic"), c.segredo) << *payload;

        auto lido = wallet::CarregarCarteira("antiga.dat", "senha nova");
        ASSERT_TRUE(lido) << lido.error().mensagem();
        EXPECT_EQ(lido->ver(), c.segredo);
        esperarErro("antiga.dat", "senha velha", "senha incorreta");
        EXPECT_EQ(teste::modo(caminho("antiga.dat")), 0600u);
        // Only the wallet file remains in the scratch directory, so no temporary file from the
        // rewrite is left behind.
        EXPECT_EQ(teste::entradas(trabalho()), std::vector<std::string>{"antiga.dat"});
    }
}

TEST_F(AlteracaoDeSenha, RecusaDeixaOArquivoComoEra) {
    const std::string arquivo = caminho("carteira_02abcd.dat");
    ASSERT_TRUE(wallet::SalvarCarteira(arquivo, "segredo", "senha antiga"));
    const std::string valido = teste::lerTudo(arquivo);
    const std::string curta = "a nova senha deve ter pelo menos 6 caracteres";
    // Each case holds the starting content, the current and new passwords, and the exact error
    // expected.
    const struct {
        std::string conteudo, senhaAtual, novaSenha, erro;
    } casos[] = {
        {valido, "senha errada", "senha nova", "senha incorreta"},
        {valido, "senha antiga", "12345", curta},
        {valido, "senha antiga", "\xc3\xa3\xc3\xa9\xc3\xad\xc3\xb5\xc3\xba", curta},
        // A short new password is refused before the file is even read.
        {"lixo", "senha antiga", "12345", curta},
        {"lixo", "senha antiga", "senha nova", "formato de carteira nao reconhecido"},
        {arquivoAntigo("segredo", "senha antiga"), "senha errada", "senha nova", "senha incorreta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro + " / " + c.novaSenha);
        teste::escreverTudo(arquivo, c.conteudo);
        // A mode of 0640, unlike the 0600 a rewrite would give, makes any replacement of the file
        // visible in the snapshot.
        ASSERT_EQ(::chmod(arquivo.c_str(), 0640), 0);
        const Retrato antes = retrato(arquivo);
        auto r = wallet::AlterarSenhaCarteira(arquivo, c.senhaAtual, c.novaSenha);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().mensagem(), c.erro);
        // Content, mode and directory listing all match the snapshot taken before the call.
        EXPECT_EQ(retrato(arquivo), antes);
    }
}

// The new file cannot be written (a file-size limit makes write() fail with EFBIG, as a full
// disk would): the old file stays whole, under the old password. Real even as root.
TEST_F(AlteracaoDeSenha, GravacaoQueFalhaDeixaOArquivoComoEra) {
    const std::string arquivo = caminho("carteira_02abcd.dat");
    ASSERT_TRUE(wallet::SalvarCarteira(arquivo, "segredo", "senha antiga"));
    const Retrato antes = retrato(arquivo);

    // The first lambda prepares the process in which the second runs, and the second's string is
    // returned here. Ignoring SIGXFSZ makes an oversized write fail with an error instead of
    // ending the process. A 64-byte limit is smaller than any wallet file, since the salt's hex
    // alone is 64 characters. _exit(2) ends that process if the limit cannot be set.
    const std::string erro = teste::NoFilho(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{64, 64};
            if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(2);
        },
        [&] {
            auto r = wallet::AlterarSenhaCarteira(arquivo, "senha antiga", "senha nova");
            return r ? std::string("<ok>") : r.error().mensagem();
        });
    // The error names the path being written and the reason given for EFBIG.
    EXPECT_EQ(erro, "gravar " + arquivo + ": arquivo maior que o limite permitido");
    EXPECT_EQ(retrato(arquivo), antes);
    // The original still opens with the old password, so the failed rewrite never touched it.
    auto lido = wallet::CarregarCarteira(arquivo, "senha antiga");
    ASSERT_TRUE(lido) << lido.error().mensagem();
    EXPECT_EQ(lido->ver(), "segredo");
}

// Nothing to read: nothing is created or replaced.
TEST_F(AlteracaoDeSenha, ArquivoAusenteOuIlegivel) {
    ASSERT_EQ(::mkfifo(caminho("carteira_fifo.dat").c_str(), 0600), 0);
    std::filesystem::create_directories(caminho("carteira_pasta.dat/dentro"));
    teste::escreverTudo(caminho("carteira_enorme.dat"), std::string((1 << 20) + 1, 'a'));
    // Names looked up as bare names and as full paths: missing, FIFO, directory, and a file over 1
    // MiB. For non-root users a file with mode 0 is added as well.
    std::vector<std::string> nomes = {"carteira_nada.dat", caminho("carteira_nada.dat"), "carteira_fifo.dat",
                                      "carteira_pasta.dat", "carteira_enorme.dat"};
    if (::geteuid() != 0) {  // root reads a file whatever its mode
        ASSERT_TRUE(wallet::SalvarCarteira(caminho("carteira_fechada.dat"), "segredo", "senha antiga"));
        ASSERT_EQ(::chmod(caminho("carteira_fechada.dat").c_str(), 0), 0);
        nomes.emplace_back("carteira_fechada.dat");
    }
    // Snapshots taken before any attempt, to show that none of the attempts creates or removes
    // entries.
    const auto trabalhoAntes = teste::entradas(trabalho());
    const auto enorme = teste::lerTudo(caminho("carteira_enorme.dat"));
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        auto r = wallet::AlterarSenhaCarteira(nome, "senha antiga", "senha nova");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().mensagem().rfind("carteira nao encontrada: ", 0), 0u) << r.error().mensagem();
        // No temporary file is left in the scratch directory, and nothing appears in the wallet
        // directory.
        EXPECT_EQ(teste::entradas(trabalho()), trabalhoAntes);
        EXPECT_EQ(teste::entradas(diretorioCarteiras()), std::vector<std::string>{});
    }
    // The FIFO, the directory and the oversized file are all still as they were after the
    // attempts.
    EXPECT_TRUE(std::filesystem::is_fifo(caminho("carteira_fifo.dat")));
    EXPECT_TRUE(std::filesystem::is_directory(caminho("carteira_pasta.dat/dentro")));
    EXPECT_EQ(teste::lerTudo(caminho("carteira_enorme.dat")), enorme);
}

}  // namespace
