#include "wallet/arquivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "comum/texto.h"
#include "wallet/cripto.h"

namespace wallet::arquivos {
namespace {

// The causes a user can act on, in the layer's own language; the rest keep the C library's
// wording, which at least names the fault precisely.
std::string textoErrno(int codigo) {
    switch (codigo) {
        case ENOSPC: return "sem espaco livre no disco";
        case EDQUOT: return "cota de disco excedida";
        case EACCES:
        case EPERM: return "permissao negada";
        case EROFS: return "sistema de arquivos somente leitura";
        case ENOENT: return "arquivo ou pasta nao encontrado";
        case EIO: return "erro de entrada/saida";
        case EFBIG: return "arquivo maior que o limite permitido";
        default: return std::error_code(codigo, std::generic_category()).message();
    }
}

vobrix::Erro erroSistema(std::string_view acao, const std::string& caminho, int codigo) {
    std::string m(acao);
    m += " ";
    m += caminho;
    m += ": ";
    m += textoErrno(codigo);
    return vobrix::Erro(std::move(m));
}

// Closes a descriptor on every exit path.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }
    // Closes now and reports the result (close can report a deferred write error).
    int fechar() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

// A temporary file is "." + target name + ".tmp-" + this many lower-case hex digits.
constexpr std::size_t kDigitosSufixoTemporario = 12;
// A temporary file this old is a leftover of a crash, not a save in progress (a save takes
// well under a second, even one in another instance of the program).
constexpr std::time_t kIdadeTemporarioAbandonado = 10 * 60;

// Removes what a crash between writing and renaming left of earlier saves of `base` in `dir`:
// only regular files of our exact temporary naming, owned by us and old enough that no save
// can still be writing them. Failures are ignored; the save goes on regardless.
void removerTemporariosAbandonados(const std::string& dir, const std::string& base) {
    const std::string prefixo = "." + base + ".tmp-";
    const std::time_t agora = std::time(nullptr);
    for (const std::string& nome : ListarNomes(dir, prefixo, "")) {
        const std::string_view sufixo = std::string_view(nome).substr(prefixo.size());
        const bool nosso = sufixo.size() == kDigitosSufixoTemporario &&
                           std::all_of(sufixo.begin(), sufixo.end(),
                                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
        if (!nosso) continue;
        const std::string caminho = JuntarCaminho(dir, nome);
        struct stat st {};
        if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            agora - st.st_mtime < kIdadeTemporarioAbandonado) {
            continue;
        }
        (void)::unlink(caminho.c_str());
    }
}

}  // namespace

std::string LimparCaminho(std::string_view caminho) {
    if (caminho.empty()) return ".";
    const bool raiz = caminho.front() == '/';
    std::vector<std::string_view> partes;
    std::size_t inicio = 0;
    while (inicio <= caminho.size()) {
        std::size_t fim = caminho.find('/', inicio);
        if (fim == std::string_view::npos) fim = caminho.size();
        const std::string_view p = caminho.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (p.empty() || p == ".") continue;
        if (p == "..") {
            if (!partes.empty() && partes.back() != "..") {
                partes.pop_back();
            } else if (!raiz) {
                partes.push_back(p);
            }
            continue;
        }
        partes.push_back(p);
    }
    std::string saida = raiz ? "/" : "";
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i != 0) saida += '/';
        saida += partes[i];
    }
    if (saida.empty()) saida = ".";
    return saida;
}

std::string JuntarCaminho(std::string_view a, std::string_view b) {
    if (a.empty() && b.empty()) return "";
    if (a.empty()) return LimparCaminho(b);
    if (b.empty()) return LimparCaminho(a);
    std::string junto(a);
    junto += '/';
    junto += b;
    return LimparCaminho(junto);
}

std::string Diretorio(std::string_view caminho) {
    const std::size_t barra = caminho.rfind('/');
    if (barra == std::string_view::npos) return ".";
    return LimparCaminho(caminho.substr(0, barra + 1));
}

bool Existe(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0;
}

void CriarDiretorios(const std::string& caminho, mode_t modo) {
    std::string c = caminho;
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    struct stat st {};
    if (c.empty() || ::stat(c.c_str(), &st) == 0) return;
    // Parents first; each failure shows up later, when the directory is used.
    const std::size_t barra = c.rfind('/');
    if (barra != std::string::npos && barra != 0) CriarDiretorios(c.substr(0, barra), modo);
    // mkdir takes the umask off `modo` (0277 would leave 0500, where nothing can be created);
    // a directory we made gets exactly `modo`. One that already existed is left as it is.
    if (::mkdir(c.c_str(), modo) == 0) (void)::chmod(c.c_str(), modo);
}

std::vector<std::string> ListarNomes(const std::string& diretorio, std::string_view prefixo, std::string_view sufixo) {
    std::vector<std::string> nomes;
    DIR* d = ::opendir(diretorio.c_str());
    if (d == nullptr) return nomes;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view nome(e->d_name);
        if (nome.size() >= prefixo.size() + sufixo.size() && nome.starts_with(prefixo) && nome.ends_with(sufixo)) {
            nomes.emplace_back(nome);
        }
    }
    ::closedir(d);
    std::sort(nomes.begin(), nomes.end());  // std::string compares bytes as unsigned char
    return nomes;
}

vobrix::Resultado<std::string> LerArquivo(const std::string& caminho, std::size_t limite) {
    // Only a regular file is ever opened: opening a device can do things of its own (a tape
    // rewinds, a terminal becomes ours), and a FIFO waits for a writer.
    struct stat antes {};
    if (::stat(caminho.c_str(), &antes) != 0) return vobrix::falha(erroSistema("abrir", caminho, errno));
    if (!S_ISREG(antes.st_mode)) return vobrix::falha(caminho + ": nao e um arquivo comum");
    // What is at the path may change before the open: O_NONBLOCK and O_NOCTTY keep whatever is
    // there by then from blocking or taking over the terminal, and fstat below checks again.
    Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return vobrix::falha(erroSistema("abrir", caminho, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return vobrix::falha(erroSistema("ler", caminho, errno));
    if (!S_ISREG(st.st_mode)) return vobrix::falha(caminho + ": nao e um arquivo comum");
    if (static_cast<std::uint64_t>(st.st_size) > limite) return vobrix::falha(caminho + ": arquivo grande demais");
    std::string conteudo;
    conteudo.reserve(static_cast<std::size_t>(st.st_size));
    std::array<char, 16384> bloco{};
    for (;;) {
        const ssize_t n = ::read(fd.get(), bloco.data(), bloco.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return vobrix::falha(erroSistema("ler", caminho, errno));
        }
        if (n == 0) break;
        conteudo.append(bloco.data(), static_cast<std::size_t>(n));
        // The file may have grown since fstat.
        if (conteudo.size() > limite) return vobrix::falha(caminho + ": arquivo grande demais");
    }
    return conteudo;
}

vobrix::Resultado<void> EscreverArquivoAtomico(const std::string& caminho, std::string_view conteudo, mode_t modo) {
    return EscreverArquivoAtomicoEmPartes(caminho, modo, [conteudo](const EscreverParte& escrever) -> vobrix::Resultado<void> {
        (void)escrever(conteudo);
        return {};
    });
}

vobrix::Resultado<void> EscreverArquivoAtomicoEmPartes(
    const std::string& caminho, mode_t modo, const std::function<vobrix::Resultado<void>(const EscreverParte&)>& produzir) {
    const std::size_t barra = caminho.rfind('/');
    const std::string base = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
    if (base.empty() || base == "." || base == "..") {
        return vobrix::falha("gravar " + caminho + ": caminho sem nome de arquivo");
    }
    const std::string dir = Diretorio(caminho);
    removerTemporariosAbandonados(dir, base);

    // A hidden name, so a half-written file never shows up in a listing of wallet files.
    std::string temporario;
    int fdBruto = -1;
    for (int tentativa = 0; tentativa < 16 && fdBruto < 0; ++tentativa) {
        std::array<unsigned char, kDigitosSufixoTemporario / 2> sufixo{};
        if (auto ok = cripto::BytesAleatorios(sufixo); !ok) return std::unexpected(ok.error());
        temporario = JuntarCaminho(dir, "." + base + ".tmp-" + vobrix::texto::ParaHex(sufixo));
        fdBruto = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
        if (fdBruto < 0 && errno != EEXIST) return vobrix::falha(erroSistema("criar", caminho, errno));
    }
    if (fdBruto < 0) return vobrix::falha(erroSistema("criar", caminho, EEXIST));
    Descritor fd(fdBruto);

    // Errors name the file the user asked for: the hidden temporary one means nothing to them.
    auto desistir = [&](std::string_view acao, int codigo) {
        vobrix::Erro erro = erroSistema(acao, caminho, codigo);
        if (fd.get() >= 0) (void)fd.fechar();
        (void)::unlink(temporario.c_str());
        return vobrix::falha(std::move(erro));
    };

    // The umask may have taken bits off the mode given to open; set exactly what was asked.
    if (::fchmod(fd.get(), modo) != 0) return desistir("ajustar permissoes de", errno);
    int erroGravacao = 0;
    const EscreverParte escrever = [&](std::string_view parte) {
        std::size_t escrito = 0;
        while (erroGravacao == 0 && escrito < parte.size()) {
            const ssize_t n = ::write(fd.get(), parte.data() + escrito, parte.size() - escrito);
            if (n < 0) {
                if (errno != EINTR) erroGravacao = errno;
                continue;
            }
            escrito += static_cast<std::size_t>(n);
        }
        return erroGravacao == 0;
    };
    auto produzido = produzir(escrever);
    if (erroGravacao != 0) return desistir("gravar", erroGravacao);
    if (!produzido) {
        if (fd.get() >= 0) (void)fd.fechar();
        (void)::unlink(temporario.c_str());
        return std::unexpected(std::move(produzido).error());
    }
    if (::fsync(fd.get()) != 0) return desistir("sincronizar", errno);
    if (fd.fechar() != 0) return desistir("fechar", errno);
    if (::rename(temporario.c_str(), caminho.c_str()) != 0) {
        const int codigo = errno;
        (void)::unlink(temporario.c_str());
        return vobrix::falha(erroSistema("substituir", caminho, codigo));
    }

    // Make the rename itself durable. File systems that cannot sync a directory say EINVAL.
    Descritor fdDir(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fdDir.get() < 0) return vobrix::falha(erroSistema("abrir", dir, errno));
    if (::fsync(fdDir.get()) != 0 && errno != EINVAL) return vobrix::falha(erroSistema("sincronizar", dir, errno));
    return {};
}

}  // namespace wallet::arquivos
