#include "wallet/chaves.h"

#include <secp256k1.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "comum/texto.h"
#include "wallet/cripto.h"

namespace wallet {

namespace detalhe {
extern const std::string_view kTextoListaIngles;
extern const std::string_view kTextoListaPortugues;
}  // namespace detalhe

namespace {

// Views into the built-in text: a new wallet's first screen needs its words at once.
std::vector<std::string_view> separarLista(std::string_view texto) {
    std::vector<std::string_view> palavras;
    palavras.reserve(2048);
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find('\n', inicio);
        palavras.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim == std::string_view::npos ? texto.size() : fim + 1;
    }
    return palavras;
}

const std::vector<std::string_view>& lista(Idioma idioma) {
    if (idioma == Idioma::Ingles) {
        static const auto ingles = separarLista(detalhe::kTextoListaIngles);
        return ingles;
    }
    static const auto portugues = separarLista(detalhe::kTextoListaPortugues);
    return portugues;
}

using Posicoes = std::unordered_map<std::string_view, std::uint16_t>;

Posicoes indexar(const std::vector<std::string_view>& palavras) {
    Posicoes posicao;
    posicao.reserve(palavras.size());
    for (std::size_t i = 0; i < palavras.size(); ++i) posicao.emplace(palavras[i], static_cast<std::uint16_t>(i));
    return posicao;
}

// Each word's position, built only when a mnemonic is first checked.
const Posicoes& posicoes(Idioma idioma) {
    if (idioma == Idioma::Ingles) {
        static const Posicoes ingles = indexar(lista(Idioma::Ingles));
        return ingles;
    }
    static const Posicoes portugues = indexar(lista(Idioma::Portugues));
    return portugues;
}

// Only the UI thread reads or changes it. Start-up sets it explicitly; Portuguese is also the
// sensible default for a wallet whose every screen is in Portuguese.
// Atomic: a save runs off the UI thread and its name check may switch the list for a moment
// (see ObterNomeArquivoCarteira); the screens keep the UI thread off the list meanwhile.
std::atomic<Idioma> g_listaAtiva = Idioma::Portugues;

// Whether the normalised text `texto` is a valid mnemonic under the list of `idioma`.
bool validoSob(Idioma idioma, std::string_view texto) {
    const Posicoes& posicao = posicoes(idioma);
    std::array<std::uint16_t, 24> indices{};
    std::size_t palavras = 0;
    std::size_t inicio = 0;
    bool valido = true;
    while (valido && inicio <= texto.size()) {
        std::size_t fim = texto.find(' ', inicio);
        if (fim == std::string_view::npos) fim = texto.size();
        const auto it = posicao.find(texto.substr(inicio, fim - inicio));
        if (it == posicao.end() || palavras == indices.size()) {
            valido = false;
        } else {
            indices[palavras++] = it->second;
        }
        inicio = fim + 1;
    }
    if (!valido || palavras % 3 != 0 || palavras < 12) {
        ApagarMemoria(indices.data(), sizeof indices);
        return false;
    }
    // 11 bits per word, most significant first: entropy, then one checksum bit per 3 words.
    std::array<unsigned char, 33> bits{};
    for (std::size_t w = 0; w < palavras; ++w) {
        for (std::size_t k = 0; k < 11; ++k) {
            if ((static_cast<unsigned>(indices[w]) >> (10 - k)) & 1u) {
                const std::size_t pos = w * 11 + k;
                bits[pos / 8] = static_cast<unsigned char>(bits[pos / 8] | (0x80u >> (pos % 8)));
            }
        }
    }
    const std::size_t bitsSoma = palavras / 3;
    const std::size_t bytesEntropia = (palavras * 11 - bitsSoma) / 8;
    cripto::Digest resumo = cripto::Sha256(std::span<const unsigned char>(bits.data(), bytesEntropia));
    // The checksum fits in the byte after the entropy (at most 8 bits).
    const auto mascara = static_cast<unsigned char>(0xFFu << (8 - bitsSoma));
    const bool confere = (bits[bytesEntropia] & mascara) == (resumo[0] & mascara);
    ApagarMemoria(indices.data(), sizeof indices);
    ApagarMemoria(bits.data(), bits.size());
    ApagarMemoria(resumo.data(), resumo.size());
    return confere;
}

const secp256k1_context* contexto() {
    static secp256k1_context* const ctx = [] {
        secp256k1_context* c = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
        // Blinding against side channels; a context without it still computes correctly.
        std::array<unsigned char, 32> semente{};
        if (cripto::BytesAleatorios(semente)) {
            [[maybe_unused]] const int aleatorizado = secp256k1_context_randomize(c, semente.data());
        }
        ApagarMemoria(semente.data(), semente.size());
        return c;
    }();
    return ctx;
}

// The secp256k1 group order n, big-endian.
constexpr std::array<unsigned char, 32> kOrdemN = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,
    0xBA, 0xAE, 0xDC, 0xE6, 0xAF, 0x48, 0xA0, 0x3B, 0xBF, 0xD2, 0x5E, 0x8C, 0xD0, 0x36, 0x41, 0x41};

}  // namespace

// --- ChavePrivada ----------------------------------------------------------------------------

vobrix::Resultado<ChavePrivada> ChavePrivada::DeBytes(const unsigned char (&bytes)[32]) {
    // Any 256-bit value is below 2n, so one conditional subtraction reduces it. Done without
    // branching on the key's bits.
    std::array<unsigned char, 32> diferenca{};
    unsigned emprestimo = 0;
    for (std::size_t i = 32; i-- > 0;) {
        const unsigned v = static_cast<unsigned>(bytes[i]) - kOrdemN[i] - emprestimo;
        diferenca[i] = static_cast<unsigned char>(v & 0xFFu);
        emprestimo = (v >> 8) & 1u;
    }
    const auto mascara = static_cast<unsigned char>(emprestimo - 1u);  // 0xFF when bytes >= n
    ChavePrivada chave;
    for (std::size_t i = 0; i < 32; ++i) {
        (*chave.bytes_)[i] = static_cast<unsigned char>((diferenca[i] & mascara) | (bytes[i] & ~mascara));
    }
    ApagarMemoria(diferenca.data(), diferenca.size());
    // After the reduction only zero can fail this: zero is not a key.
    if (secp256k1_ec_seckey_verify(contexto(), chave.bytes_.data()) != 1) {
        return vobrix::falha(kErroPalavrasInvalidas);
    }
    return chave;
}

// --- Word lists --------------------------------------------------------------------------------

const std::vector<std::string_view>& ListaPalavras(Idioma idioma) { return lista(idioma); }

std::string_view TextoListaPalavras(Idioma idioma) {
    return idioma == Idioma::Ingles ? detalhe::kTextoListaIngles : detalhe::kTextoListaPortugues;
}

void DefinirListaAtiva(Idioma idioma) { g_listaAtiva = idioma; }
Idioma ListaAtiva() { return g_listaAtiva; }

// --- Mnemonics ---------------------------------------------------------------------------------

vobrix::Resultado<TextoSecreto> MnemonicDeEntropia(std::span<const unsigned char> entropia) {
    const std::size_t bytesEntropia = entropia.size();
    if (bytesEntropia < 16 || bytesEntropia > 32 || bytesEntropia % 4 != 0) {
        return vobrix::falha("entropia de tamanho invalido");
    }
    std::array<unsigned char, 33> dados{};  // entropy, then the checksum byte
    std::copy(entropia.begin(), entropia.end(), dados.begin());
    cripto::Digest resumo = cripto::Sha256(entropia);
    dados[bytesEntropia] = resumo[0];  // only its leading bytesEntropia/4 bits are used
    ApagarMemoria(resumo.data(), resumo.size());

    const std::vector<std::string_view>& l = lista(g_listaAtiva);
    const std::size_t total = (bytesEntropia * 8 + bytesEntropia / 4) / 11;
    TextoSecreto mnemonic;
    mnemonic.cadeia().reserve(total * 9);  // longest word is 8 letters; avoids regrowth
    for (std::size_t w = 0; w < total; ++w) {
        unsigned indice = 0;
        for (std::size_t k = 0; k < 11; ++k) {
            const std::size_t pos = w * 11 + k;
            indice = (indice << 1) | ((static_cast<unsigned>(dados[pos / 8]) >> (7 - pos % 8)) & 1u);
        }
        if (w != 0) mnemonic.cadeia().push_back(' ');
        mnemonic.cadeia().append(l[indice]);
    }
    ApagarMemoria(dados.data(), dados.size());
    return mnemonic;
}

vobrix::Resultado<TextoSecreto> GerarMnemonicComTamanho(int palavras) {
    std::array<unsigned char, 32> entropia{};
    const std::span<unsigned char> usada(entropia.data(), palavras == 24 ? 32 : 16);
    if (auto ok = cripto::BytesAleatorios(usada); !ok) return std::unexpected(ok.error());
    auto mnemonic = MnemonicDeEntropia(usada);
    ApagarMemoria(entropia.data(), entropia.size());
    return mnemonic;
}

TextoSecreto NormalizarMnemonic(std::string_view texto) {
    TextoSecreto saida;
    saida.cadeia().reserve(texto.size());
    bool espacoPendente = false;
    for (std::size_t i = 0; i < texto.size();) {
        if (const std::size_t n = vobrix::texto::TamanhoEspaco(texto, i); n != 0) {
            espacoPendente = !saida.empty();
            i += n;
            continue;
        }
        if (espacoPendente) saida.cadeia().push_back(' ');
        espacoPendente = false;
        saida.cadeia().push_back(vobrix::texto::MinusculaAscii(texto[i++]));
    }
    return saida;
}

bool ValidarMnemonic(std::string_view texto) {
    const TextoSecreto normalizado = NormalizarMnemonic(texto);
    if (normalizado.empty()) return false;
    if (validoSob(g_listaAtiva, normalizado.ver())) return true;
    g_listaAtiva = Idioma::Ingles;
    if (validoSob(Idioma::Ingles, normalizado.ver())) return true;
    g_listaAtiva = Idioma::Portugues;
    return validoSob(Idioma::Portugues, normalizado.ver());
}

vobrix::Resultado<ChavePrivada> MnemonicParaChavePrivada(std::string_view mnemonic) {
    if (!ValidarMnemonic(mnemonic)) return vobrix::falha(kErroPalavrasInvalidas);
    // The seed comes from the text exactly as given; callers normalise first.
    std::array<unsigned char, 64> semente{};
    if (auto ok = cripto::Pbkdf2Sha512(mnemonic, "mnemonic", 2048, semente); !ok) {
        return std::unexpected(ok.error());
    }
    cripto::Digest resumo = cripto::Sha256(std::span<const unsigned char>(semente));
    ApagarMemoria(semente.data(), semente.size());
    unsigned char bytes[32];
    std::memcpy(bytes, resumo.data(), sizeof bytes);
    ApagarMemoria(resumo.data(), resumo.size());
    auto chave = ChavePrivada::DeBytes(bytes);
    ApagarMemoria(bytes, sizeof bytes);
    return chave;
}

vobrix::Resultado<ChavePrivada> ObterChavePrivadaDeTexto(std::string_view texto) {
    const std::string_view t = vobrix::texto::Aparar(texto);
    std::string_view h = t;
    if (h.starts_with("0x")) h.remove_prefix(2);
    unsigned char bytes[32];
    if (vobrix::texto::DeHexExato(h, bytes)) {
        auto chave = ChavePrivada::DeBytes(bytes);
        ApagarMemoria(bytes, sizeof bytes);
        return chave;
    }
    const TextoSecreto normalizado = NormalizarMnemonic(t);
    return MnemonicParaChavePrivada(normalizado.ver());
}

// --- Signing and address -----------------------------------------------------------------------

std::string AssinarTransacao(const ChavePrivada& chave, std::string_view texto) {
    const cripto::Digest resumo = cripto::Sha256(texto);
    secp256k1_ecdsa_signature assinatura;
    // A null nonce function is RFC 6979 (HMAC-SHA256); the result is always low-S. Signing with
    // a valid key (which ChavePrivada guarantees) cannot fail.
    if (secp256k1_ecdsa_sign(contexto(), &assinatura, resumo.data(), chave.bytes().data(), nullptr, nullptr) != 1) {
        return {};
    }
    std::array<unsigned char, 64> compacta{};
    [[maybe_unused]] const int serializada =
        secp256k1_ecdsa_signature_serialize_compact(contexto(), compacta.data(), &assinatura);
    return vobrix::texto::ParaHex(compacta);
}

std::string ObterEnderecoHexString(const ChavePrivada& chave) {
    secp256k1_pubkey publica;
    if (secp256k1_ec_pubkey_create(contexto(), &publica, chave.bytes().data()) != 1) return {};
    std::array<unsigned char, 33> comprimida{};
    std::size_t tamanho = comprimida.size();
    [[maybe_unused]] const int serializada = secp256k1_ec_pubkey_serialize(contexto(), comprimida.data(), &tamanho,
                                                                           &publica, SECP256K1_EC_COMPRESSED);
    return vobrix::texto::ParaHex(comprimida);
}

vobrix::Resultado<std::string> ValidarEnderecoDestino(std::string_view endereco) {
    std::array<unsigned char, 33> bytes{};
    if (endereco.size() != 66 || !vobrix::texto::DeHexExato(endereco, bytes)) {
        return vobrix::falha(kErroEnderecoTamanho);
    }
    // Given 33 bytes, parse takes only the compressed form (02 or 03) with an x on the curve.
    secp256k1_pubkey publica;
    if (secp256k1_ec_pubkey_parse(contexto(), &publica, bytes.data(), bytes.size()) != 1) {
        return vobrix::falha(kErroEnderecoPonto);
    }
    return vobrix::texto::ParaHex(bytes);
}

}  // namespace wallet
