#include "wallet/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "comum/json_escrita.h"
#include "comum/texto.h"
#include "wallet/arquivos.h"
#include "wallet/chaves.h"
#include "wallet/cripto.h"
#include "wallet/json_carteira.h"

namespace wallet {
namespace {

constexpr mode_t kModoArquivo = 0600;
constexpr mode_t kModoDiretorio = 0700;
// A wallet file is a few hundred bytes; the bound keeps a stray huge file from being read
// into memory at login.
constexpr std::size_t kTamanhoMaximoCarteira = std::size_t{1} << 20;
constexpr std::size_t kTamanhoMaximoContatos = std::size_t{16} << 20;
constexpr int kVersaoAtual = 2;
constexpr int kMaximoNomesCarteira = 1000;

vobrix::Erro envolver(std::string_view prefixo, const vobrix::Erro& causa) {
    std::string m(prefixo);
    m += causa.mensagem();
    return vobrix::Erro(std::move(m), causa);
}

std::string variavel(const char* nome) {
    const char* v = std::getenv(nome);
    return v == nullptr ? std::string() : std::string(v);
}

// The user's configuration directory, when one can be determined.
std::optional<std::string> diretorioConfiguracao() {
    const std::string xdg = variavel("XDG_CONFIG_HOME");
    if (!xdg.empty()) {
        if (xdg.front() != '/') return std::nullopt;
        return xdg;
    }
    const std::string home = variavel("HOME");
    if (home.empty()) return std::nullopt;
    return home + "/.config";
}

// Derives the file's key from `senha` and opens it.
vobrix::Resultado<TextoSecreto> abrir(const ArquivoCarteira& arquivo, std::string_view senha) {
    cripto::Chave32 chave;
    if (arquivo.formatoAtual) {
        if (auto ok = cripto::Scrypt(senha, arquivo.salt, arquivo.n, arquivo.r, arquivo.p, chave); !ok) {
            return vobrix::falha(envolver("erro na chave scrypt: ", ok.error()));
        }
    } else {
        const cripto::Digest salt = cripto::Sha256(textoSaltLegado);
        if (auto ok = cripto::Scrypt(senha, salt, cripto::kScryptN, cripto::kScryptR, cripto::kScryptP, chave); !ok) {
            return std::unexpected(ok.error());
        }
    }
    auto texto = cripto::AbrirAesGcm(chave, arquivo.nonce, arquivo.cifrado);
    if (!texto || !arquivo.formatoAtual) return texto;
    TextoSecreto mnemonic;
    if (json_carteira::LerPayload(texto->ver(), mnemonic) && !mnemonic.empty()) return mnemonic;
    return texto;
}

}  // namespace

// --- Wallet files -------------------------------------------------------------------------

vobrix::Resultado<void> SalvarCarteira(std::string_view nome, std::string_view segredo, std::string_view senha) {
    const std::string caminho = resolverCaminhoArquivo(nome);

    std::array<unsigned char, 32> salt{};
    if (auto ok = cripto::BytesAleatorios(salt); !ok) {
        return vobrix::falha(envolver("falha ao gerar salt seguro: ", ok.error()));
    }
    cripto::Chave32 chave;
    if (auto ok = cripto::Scrypt(senha, salt, cripto::kScryptN, cripto::kScryptR, cripto::kScryptP, chave); !ok) {
        return vobrix::falha(envolver("falha na derivacao scrypt: ", ok.error()));
    }
    std::array<unsigned char, cripto::kTamanhoNonce> nonce{};
    if (auto ok = cripto::BytesAleatorios(nonce); !ok) return std::unexpected(ok.error());

    // {"mnemonic":...,"criado_em":...}; "apelido" is always empty and therefore left out.
    TextoSecreto payload;
    payload.cadeia().reserve(segredo.size() + 64);
    payload.cadeia().append("{\"mnemonic\":");
    if (!json_carteira::AnexarTextoJson(payload.cadeia(), segredo)) {
        return vobrix::falha("falha ao codificar a carteira: o texto secreto nao e UTF-8 valido");
    }
    payload.cadeia().append(",\"criado_em\":");
    payload.cadeia().append(std::to_string(static_cast<long long>(std::time(nullptr))));
    payload.cadeia().push_back('}');

    auto cifrado = cripto::SelarAesGcm(chave, nonce, payload.ver());
    if (!cifrado) return std::unexpected(cifrado.error());

    nlohmann::ordered_json keystore;
    keystore["versao"] = kVersaoAtual;
    keystore["algoritmo"] = "scrypt-aes256gcm";
    keystore["salt"] = vobrix::texto::ParaHex(salt);
    keystore["nonce"] = vobrix::texto::ParaHex(nonce);
    keystore["ciphertext"] = vobrix::texto::ParaHex(*cifrado);
    keystore["n"] = cripto::kScryptN;
    keystore["r"] = cripto::kScryptR;
    keystore["p"] = cripto::kScryptP;
    auto arquivo = vobrix::json::Escrever(keystore);
    if (!arquivo) return std::unexpected(arquivo.error());
    return arquivos::EscreverArquivoAtomico(caminho, *arquivo, kModoArquivo);
}

vobrix::Resultado<TextoSecreto> CarregarCarteira(std::string_view nome, std::string_view senha) {
    const std::string caminho = resolverCaminhoArquivo(nome);
    auto conteudo = arquivos::LerArquivo(caminho, kTamanhoMaximoCarteira);
    if (!conteudo) return vobrix::falha(envolver("carteira nao encontrada: ", conteudo.error()));

    const auto arquivo = LerArquivoCarteira(*conteudo);
    if (!arquivo) return std::unexpected(arquivo.error());
    return abrir(*arquivo, senha);
}

bool SenhaCurtaDemais(std::string_view senha) {
    return vobrix::texto::ContarCaracteres(senha) < kMinimoCaracteresSenha;
}

vobrix::Resultado<void> AlterarSenhaCarteira(std::string_view nome, std::string_view senhaAtual,
                                             std::string_view novaSenha) {
    if (SenhaCurtaDemais(novaSenha)) {
        return vobrix::falha("a nova senha deve ter pelo menos " + std::to_string(kMinimoCaracteresSenha) +
                             " caracteres");
    }
    // Resolved once: a file of the same name appearing in the working directory between the
    // read and the write must not receive the secret in place of the file that was opened.
    const std::string caminho = resolverCaminhoArquivo(nome);
    const auto segredo = CarregarCarteira(caminho, senhaAtual);
    if (!segredo) return std::unexpected(segredo.error());
    // SalvarCarteira replaces the file only by renaming a complete temporary one over it, so
    // every failure from here on leaves the old file, still under the old password.
    return SalvarCarteira(caminho, segredo->ver(), novaSenha);
}

vobrix::Resultado<ArquivoCarteira> LerArquivoCarteira(std::string_view conteudo) {
    ArquivoCarteira arquivo;
    const auto keystore = json_carteira::LerKeystore(conteudo);
    if (!keystore || keystore->versao < kVersaoAtual) {
        // Older format: the whole file is hex of nonce || ciphertext || tag, under a fixed salt.
        std::vector<unsigned char> dados;
        if (!vobrix::texto::DeHex(conteudo, dados)) return vobrix::falha("formato de carteira nao reconhecido");
        if (dados.size() < cripto::kTamanhoNonce) return vobrix::falha("arquivo corrompido");
        const auto meio = dados.begin() + static_cast<std::ptrdiff_t>(cripto::kTamanhoNonce);
        arquivo.nonce.assign(dados.begin(), meio);
        arquivo.cifrado.assign(meio, dados.end());
        arquivo.n = static_cast<std::int64_t>(cripto::kScryptN);
        arquivo.r = cripto::kScryptR;
        arquivo.p = cripto::kScryptP;
        return arquivo;
    }

    const json_carteira::Keystore& k = *keystore;
    arquivo.formatoAtual = true;
    if (!vobrix::texto::DeHex(k.salt, arquivo.salt)) return vobrix::falha("salt invalido no arquivo");
    // Any other nonce length would be silently hashed into a different IV by GCM; a file we
    // wrote always holds exactly 12 bytes, so anything else is damage or tampering.
    if (!vobrix::texto::DeHex(k.nonce, arquivo.nonce) || arquivo.nonce.size() != cripto::kTamanhoNonce) {
        return vobrix::falha("nonce invalido");
    }
    if (!vobrix::texto::DeHex(k.ciphertext, arquivo.cifrado)) return vobrix::falha("ciphertext corrompido");
    arquivo.n = k.n == 0 ? static_cast<std::int64_t>(cripto::kScryptN) : k.n;
    arquivo.r = k.r == 0 ? std::int64_t{cripto::kScryptR} : k.r;
    arquivo.p = k.p == 0 ? std::int64_t{cripto::kScryptP} : k.p;
    // Refused before any derivation: a crafted file must not make the unlock take gigabytes.
    if (auto ok = cripto::ValidarParametrosScrypt(arquivo.n, arquivo.r, arquivo.p); !ok) {
        return vobrix::falha(envolver("erro na chave scrypt: ", ok.error()));
    }
    return arquivo;
}

vobrix::Resultado<std::string> ObterNomeArquivoCarteira(std::string_view endereco, std::string_view senha) {
    const bool enderecoValido =
        endereco.size() == 66 && std::all_of(endereco.begin(), endereco.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
    if (!enderecoValido) return vobrix::falha("endereco invalido");

    // Unlocking a candidate checks its words, which may switch the active word list; the
    // caller's list must survive this question.
    const Idioma listaAntes = ListaAtiva();
    auto mesmaCarteira = [&](const std::string& nome) {
        auto segredo = CarregarCarteira(nome, senha);
        if (!segredo) return false;
        auto chave = ObterChavePrivadaDeTexto(segredo->ver());
        return chave && ObterEnderecoHexString(*chave) == endereco;
    };

    const std::string base = "carteira_" + std::string(endereco.substr(0, 6));
    for (int k = 1; k <= kMaximoNomesCarteira; ++k) {
        std::string nome = k == 1 ? base + ".dat" : base + "_" + std::to_string(k) + ".dat";
        struct stat st {};
        // lstat: a dangling link is still something a save would replace.
        const bool ocupado = ::lstat(resolverCaminhoArquivo(nome).c_str(), &st) == 0;
        if (!ocupado || mesmaCarteira(nome)) {
            DefinirListaAtiva(listaAntes);
            return nome;
        }
    }
    DefinirListaAtiva(listaAntes);
    return vobrix::falha("nenhum nome livre para a carteira");
}

vobrix::Resultado<std::string> SalvarNovaCarteira(std::string_view endereco, std::string_view segredo,
                                                  std::string_view senha) {
    auto nome = ObterNomeArquivoCarteira(endereco, senha);
    if (!nome) return nome;
    if (auto salvo = SalvarCarteira(*nome, segredo, senha); !salvo) return vobrix::falha(std::move(salvo.error()));
    return nome;
}

// --- Wallet directory and list ---------------------------------------------------------------

std::string ObterDiretorioCarteiras() {
    std::string dir;
    if (const auto config = diretorioConfiguracao()) {
        dir = arquivos::JuntarCaminho(*config, "moeda_wallet");
    } else if (const std::string filesdir = variavel("FILESDIR"); !filesdir.empty()) {
        dir = arquivos::JuntarCaminho(filesdir, "moeda_wallet");
    } else {
        return ".";
    }
    arquivos::CriarDiretorios(dir, kModoDiretorio);
    return dir;
}

std::string resolverCaminhoArquivo(std::string_view nome) {
    std::string n(nome);
    if (!n.empty() && n.front() == '/') return n;
    if (!n.empty() && arquivos::Existe(n)) return n;
    return arquivos::JuntarCaminho(ObterDiretorioCarteiras(), n);
}

std::vector<std::string> ListarCarteiras() {
    std::vector<std::string> lista = arquivos::ListarNomes(".", "carteira_", ".dat");
    if (arquivos::Existe("carteira.dat")) lista.emplace_back("carteira.dat");
    std::set<std::string> vistos(lista.begin(), lista.end());

    const std::string dir = ObterDiretorioCarteiras();
    if (dir != ".") {
        for (const std::string& nome : arquivos::ListarNomes(dir, "carteira_", ".dat")) {
            if (vistos.insert(nome).second) lista.push_back(arquivos::JuntarCaminho(dir, nome));
        }
    }
    return lista;
}

// --- Address book -------------------------------------------------------------------------------

std::string caminhoContatos() { return arquivos::JuntarCaminho(ObterDiretorioCarteiras(), "contatos.json"); }

std::vector<Contato> ListarContatos() {
    auto conteudo = arquivos::LerArquivo(caminhoContatos(), kTamanhoMaximoContatos);
    if (!conteudo) return {};
    return json_carteira::LerContatos(*conteudo).value_or(std::vector<Contato>{});
}

namespace {

// Holds an exclusive lock on the wallet directory (advisory, taken only by address-book
// saves) for as long as it lives; locking the directory leaves no lock file behind.
//
// Never waits for it unbounded: whatever holds it (another instance stopped in a debugger, a
// stray flock(1)) could otherwise keep the save, and with it the program's exit, waiting
// forever. Asks without blocking and retries every few milliseconds until `espera` is over.
class TravaContatos {
public:
    TravaContatos(const std::string& diretorio, std::chrono::milliseconds espera)
        : fd_(::open(diretorio.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            erro_ = errno;
            return;
        }
        using Relogio = std::chrono::steady_clock;
        const auto limite = Relogio::now() + espera;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            const int codigo = errno;
            if (codigo == EINTR) continue;
            const auto agora = Relogio::now();
            if (codigo != EWOULDBLOCK || agora >= limite) {
                erro_ = codigo;
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::min<Relogio::duration>(kIntervaloTravaContatos, limite - agora));
        }
    }
    ~TravaContatos() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    TravaContatos(const TravaContatos&) = delete;
    TravaContatos& operator=(const TravaContatos&) = delete;
    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    [[nodiscard]] int erro() const { return erro_; }

private:
    // Short next to a save (a few milliseconds), long enough not to spin.
    static constexpr std::chrono::milliseconds kIntervaloTravaContatos{20};

    int fd_;
    int erro_ = 0;
};

}  // namespace

vobrix::Resultado<std::string> SalvarContato(std::string_view nome, std::string_view endereco,
                                             std::chrono::milliseconds esperaTrava) {
    auto canonico = ValidarEnderecoDestino(endereco);
    if (!canonico) return std::unexpected(canonico.error());

    const std::string caminho = caminhoContatos();
    const TravaContatos trava(ObterDiretorioCarteiras(), esperaTrava);
    if (!trava.ok()) {
        if (trava.erro() == EWOULDBLOCK) return vobrix::falha(kErroContatosEmUso);
        return vobrix::falha("falha ao bloquear contatos: " + std::string(std::strerror(trava.erro())));
    }

    std::vector<Contato> contatos;
    std::string aviso;
    if (arquivos::Existe(caminho)) {
        auto conteudo = arquivos::LerArquivo(caminho, kTamanhoMaximoContatos);
        std::optional<std::vector<Contato>> lidos;
        if (conteudo) lidos = json_carteira::LerContatos(*conteudo);
        if (lidos) {
            contatos = std::move(*lidos);
        } else {
            // Keep what the user had: an unreadable book is set aside, never replaced.
            std::string destino = caminho + ".ilegivel-" + std::to_string(std::time(nullptr));
            for (int n = 2; arquivos::Existe(destino); ++n) {
                destino = caminho + ".ilegivel-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
            }
            if (std::rename(caminho.c_str(), destino.c_str()) != 0) {
                return vobrix::falha("contatos ilegiveis e nao foi possivel guarda-los: " +
                                     std::string(std::strerror(errno)));
            }
            aviso = "o catalogo de contatos anterior nao pode ser lido e foi guardado como " +
                    destino.substr(destino.find_last_of('/') + 1);
        }
    }

    auto it = std::find_if(contatos.begin(), contatos.end(), [&](const Contato& c) { return c.Nome == nome; });
    if (it != contatos.end()) {
        it->Endereco = std::move(*canonico);
    } else {
        contatos.push_back(Contato{std::string(nome), std::move(*canonico)});
    }

    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (const Contato& c : contatos) {
        lista.push_back(nlohmann::ordered_json{{"nome", c.Nome}, {"endereco", c.Endereco}});
    }
    auto texto = vobrix::json::Escrever(lista);
    if (!texto) return vobrix::falha("falha ao codificar contatos: " + texto.error().mensagem());
    auto escrito = arquivos::EscreverArquivoAtomico(caminho, *texto, kModoArquivo);
    if (!escrito) return std::unexpected(escrito.error());
    return aviso;
}

}  // namespace wallet
