/*
 * Writes texts as JSON strings and reads the wallet's three JSON inputs. LeitorPayload walks the
 * decrypted payload as a cursor over one string_view: it checks every value, keeps only the
 * mnemonic and decodes it straight into secret memory. LerPayload hands the mnemonic over only
 * when the whole text parsed. The keystore and the address book go instead through
 * vobrix::json::Analisar and its typed member reads, where a member of the wrong kind drops the
 * whole record.
 */
#include "wallet/json_carteira.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "comum/json_leitura.h"
#include "comum/texto.h"

namespace wallet::json_carteira {
namespace {

using nlohmann::json;

// UTF-8 is checked before anything is written, so a refused text leaves `destino` as it was. Bytes
// at or above 0x20, including 0x7F and multi-byte sequences, are copied unchanged; only the short
// escapes and the other control bytes are rewritten.
template <typename Cadeia>
bool anexar(Cadeia& destino, std::string_view texto) {
    if (!vobrix::texto::Utf8Valido(texto)) return false;
    destino.reserve(destino.size() + texto.size() + 2);
    destino.push_back('"');
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : texto) {
        switch (c) {
            case '"': destino.append("\\\""); break;
            case '\\': destino.append("\\\\"); break;
            case '\b': destino.append("\\b"); break;
            case '\f': destino.append("\\f"); break;
            case '\n': destino.append("\\n"); break;
            case '\r': destino.append("\\r"); break;
            case '\t': destino.append("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    destino.append("\\u00");
                    destino.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
                    destino.push_back(kHex[static_cast<unsigned char>(c) & 0x0F]);
                } else {
                    destino.push_back(c);
                }
        }
    }
    destino.push_back('"');
    return true;
}

// --- The payload reader --------------------------------------------------------------------

class LeitorPayload {
public:
    explicit LeitorPayload(std::string_view s) : s_(s) {}

    // Accepts null, or an object whose members are all checked: mnemonic and apelido must be text
    // or null, criado_em an in-range integer or null, and anything else any valid JSON. A later
    // mnemonic text replaces an earlier one, and a null leaves it unchanged. Each text value is
    // decoded into secret memory, so a parse that fails later leaves no plain copy; an apelido is
    // decoded this way and then dropped.
    bool ler(TextoSecreto& mnemonic) {
        espacos();
        if (literal("null")) return fimDoTexto();
        if (!consumir('{')) return false;
        espacos();
        if (consumir('}')) return fimDoTexto();
        for (;;) {
            espacos();
            std::string chave;
            if (!texto(&chave)) return false;
            espacos();
            if (!consumir(':')) return false;
            espacos();
            // The three names differ in more than case, so a key matches at most one of them.
            const bool ehMnemonic = vobrix::json::IguaisSemCaixa(chave, "mnemonic");
            const bool ehApelido = vobrix::json::IguaisSemCaixa(chave, "apelido");
            const bool ehCriado = vobrix::json::IguaisSemCaixa(chave, "criado_em");
            if (ehMnemonic || ehApelido) {
                if (!literal("null")) {
                    TextoSecreto valor;
                    if (!texto(&valor.cadeia())) return false;
                    if (ehMnemonic) mnemonic = std::move(valor);
                }
            } else if (ehCriado) {
                if (!literal("null") && !inteiro64()) return false;
            } else if (!valor(1)) {
                return false;
            }
            espacos();
            // Each member must be followed by '}' or ','. After a comma a key is required, so
            // {"a":1,} fails inside texto.
            if (consumir('}')) return fimDoTexto();
            if (!consumir(',')) return false;
        }
    }

private:
    void espacos() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool consumir(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view l) {
        if (s_.substr(i_, l.size()) != l) return false;
        i_ += l.size();
        return true;
    }
    bool fimDoTexto() {
        espacos();
        return i_ == s_.size();
    }

    // A JSON string; its decoded bytes are appended to `destino` when it is not null.
    template <typename Cadeia>
    bool texto(Cadeia* destino) {
        // Raw bytes below 0x20 are refused, as JSON requires. Every other byte, whether valid
        // UTF-8 or not, is copied as it is.
        if (!consumir('"')) return false;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                if (destino) destino->push_back(c);
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            char simples = 0;
            switch (e) {
                case '"': simples = '"'; break;
                case '\\': simples = '\\'; break;
                case '/': simples = '/'; break;
                case 'b': simples = '\b'; break;
                case 'f': simples = '\f'; break;
                case 'n': simples = '\n'; break;
                case 'r': simples = '\r'; break;
                case 't': simples = '\t'; break;
                case 'u': break;
                default: return false;
            }
            if (e != 'u') {
                if (destino) destino->push_back(simples);
                continue;
            }
            std::uint32_t cp = 0;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                const std::size_t volta = i_;
                i_ += 2;
                std::uint32_t baixo = 0;
                if (!hex4(baixo)) return false;
                if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
                } else {
                    i_ = volta;  // the second escape stands on its own
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD;  // a lone surrogate
            }
            if (destino) utf8(*destino, cp);
        }
        return false;
    }

    // Each digit is shifted into `cp`, so the caller must start it at zero. The length check up
    // front keeps all four reads inside the text.
    bool hex4(std::uint32_t& cp) {
        if (i_ + 4 > s_.size()) return false;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            std::uint32_t v = 0;
            if (c >= '0' && c <= '9') v = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v = static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
            cp = (cp << 4) | v;
        }
        return true;
    }

    // Picks the form by range. The largest value that can arrive is U+10FFFF, from a surrogate
    // pair, so four bytes always suffice. For example, U+00E9 gives 0xC0|3 = C3 and then 0x80|0x29
    // = A9.
    template <typename Cadeia>
    static void utf8(Cadeia& d, std::uint32_t cp) {
        auto pb = [&](std::uint32_t v) { d.push_back(static_cast<char>(static_cast<unsigned char>(v))); };
        if (cp < 0x80) {
            pb(cp);
        } else if (cp < 0x800) {
            pb(0xC0 | (cp >> 6));
            pb(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            pb(0xE0 | (cp >> 12));
            pb(0x80 | ((cp >> 6) & 0x3F));
            pb(0x80 | (cp & 0x3F));
        } else {
            pb(0xF0 | (cp >> 18));
            pb(0x80 | ((cp >> 12) & 0x3F));
            pb(0x80 | ((cp >> 6) & 0x3F));
            pb(0x80 | (cp & 0x3F));
        }
    }

    // A JSON number; reports where its text is and whether it is a plain integer.
    bool numero(bool& inteiro, std::string_view& bruto) {
        const std::size_t inicio = i_;
        inteiro = true;
        // Follows JSON grammar: an optional minus, then a lone 0 or digits led by 1-9. In "01"
        // only the 0 is taken; the 1 is left for the caller, whose next token check then fails.
        consumir('-');
        if (consumir('0')) {
        } else if (i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') {
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        } else {
            return false;
        }
        // A fraction or an exponent marks the number as not an integer, so 1.0 and 1e3 are refused
        // wherever an integer is needed.
        if (consumir('.')) {
            inteiro = false;
            if (!digitos()) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            inteiro = false;
            if (!consumir('+')) consumir('-');
            if (!digitos()) return false;
        }
        bruto = s_.substr(inicio, i_ - inicio);
        return true;
    }
    bool digitos() {
        const std::size_t inicio = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > inicio;
    }

    // An integer that fits a signed 64-bit field.
    bool inteiro64() {
        bool inteiro = false;
        std::string_view bruto;
        if (!numero(inteiro, bruto) || !inteiro) return false;
        const bool negativo = bruto.front() == '-';
        if (negativo) bruto.remove_prefix(1);
        // The magnitude is bounded by 2^63 - 1, or by 2^63 for negatives, so -9223372036854775808
        // fits. The test v > (limite - d) / 10 is exactly v * 10 + d > limite, made before the
        // multiplication could wrap. The value is only checked, never kept.
        const std::uint64_t limite = negativo ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        std::uint64_t v = 0;
        for (char c : bruto) {
            const auto d = static_cast<std::uint64_t>(c - '0');
            if (v > (limite - d) / 10) return false;
            v = v * 10 + d;
        }
        return true;
    }

    // Any JSON value, checked and skipped; nesting is bounded so a crafted payload cannot
    // exhaust the stack.
    bool valor(std::size_t profundidade) {
        // Depth is 1 for a payload member and grows with each nested object or array; beyond
        // kProfundidadeMaxima the parse fails.
        if (profundidade > vobrix::json::kProfundidadeMaxima) return false;
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '"') return texto<std::string>(nullptr);
        if (c == '{' || c == '[') {
            const char fecho = c == '{' ? '}' : ']';
            ++i_;
            espacos();
            // An empty container closes at once. Otherwise each element must be followed by the
            // closer or a comma, so a trailing comma fails.
            if (consumir(fecho)) return true;
            for (;;) {
                espacos();
                if (c == '{') {
                    if (!texto<std::string>(nullptr)) return false;
                    espacos();
                    if (!consumir(':')) return false;
                    espacos();
                }
                if (!valor(profundidade + 1)) return false;
                espacos();
                if (consumir(fecho)) return true;
                if (!consumir(',')) return false;
            }
        }
        if (literal("true") || literal("false") || literal("null")) return true;
        bool inteiro = false;
        std::string_view bruto;
        return numero(inteiro, bruto);
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// --- The non-secret files, read under the shared rules for untrusted JSON ------------------

std::optional<json> analisar(std::string_view texto) {
    auto doc = vobrix::json::Analisar(texto, vobrix::json::Sobra::Recusar);
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

// These helpers only turn vobrix::json::Ler's result into a bool; which kinds it accepts is
// decided there.
bool lerTexto(const json& objeto, std::string_view nome, std::string& destino) {
    return vobrix::json::Ler(objeto, nome, destino).has_value();
}

bool lerInteiro(const json& objeto, std::string_view nome, std::int64_t& destino) {
    return vobrix::json::Ler(objeto, nome, destino).has_value();
}

}  // namespace

bool AnexarTextoJson(std::string& destino, std::string_view texto) { return anexar(destino, texto); }
bool AnexarTextoJson(TextoSecreto::Cadeia& destino, std::string_view texto) { return anexar(destino, texto); }

bool LerPayload(std::string_view texto, TextoSecreto& mnemonic) {
    // Parsing into a fresh TextoSecreto leaves the caller's `mnemonic` untouched on failure, and
    // the partial value is wiped along with `lido`.
    TextoSecreto lido;
    if (!LeitorPayload(texto).ler(lido)) return false;
    mnemonic = std::move(lido);
    return true;
}

std::optional<Keystore> LerKeystore(std::string_view texto) {
    const auto doc = analisar(texto);
    if (!doc) return std::nullopt;
    Keystore k;
    // A null document gives a record of zeros and empty texts. Any member of the wrong kind drops
    // the whole record; the values themselves are not checked here.
    if (doc->is_null()) return k;
    if (!doc->is_object()) return std::nullopt;
    if (!lerInteiro(*doc, "versao", k.versao) || !lerTexto(*doc, "algoritmo", k.algoritmo) ||
        !lerTexto(*doc, "salt", k.salt) || !lerTexto(*doc, "nonce", k.nonce) ||
        !lerTexto(*doc, "ciphertext", k.ciphertext) || !lerInteiro(*doc, "n", k.n) || !lerInteiro(*doc, "r", k.r) ||
        !lerInteiro(*doc, "p", k.p)) {
        return std::nullopt;
    }
    return k;
}

std::optional<std::vector<Contato>> LerContatos(std::string_view texto) {
    const auto doc = analisar(texto);
    if (!doc) return std::nullopt;
    std::vector<Contato> contatos;
    if (doc->is_null()) return contatos;
    if (!doc->is_array()) return std::nullopt;
    // A null element becomes an empty Contato in its place, so positions follow the array. Any
    // other element that is not an object fails the whole list.
    contatos.reserve(doc->size());
    for (const json& item : *doc) {
        Contato c;
        if (!item.is_null()) {
            if (!item.is_object() || !lerTexto(item, "nome", c.Nome) || !lerTexto(item, "endereco", c.Endereco)) {
                return std::nullopt;
            }
        }
        contatos.push_back(std::move(c));
    }
    return contatos;
}

}  // namespace wallet::json_carteira
