#include "cliente_http.h"

#include <array>
#include <bit>
#include <memory>
#include <mutex>
#include <streambuf>
#include <vector>

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include "comum/texto.h"
#include "network/api_cliente.h"

namespace network::http {
namespace {

constexpr long kLimiteTempoMs = 5000;
constexpr long kMaximoRedirecionamentos = 10;
constexpr std::size_t kMaximoHandlesOciosos = 8;
// How long one wait for the network may last before the loop looks again; cancellation and
// libcurl's own time limit wake it earlier.
constexpr int kEsperaMaximaMs = 1000;
constexpr std::string_view kTextoCancelada = "requisição cancelada";

// libcurl, opened on the first request rather than with the program: with the thirty libraries
// it needs, loading it took about 6.5 ms before main, a tenth of the time to the first screen.
// Each function the client calls, by its name without the "curl_" prefix.
#define VOBRIX_FUNCOES_LIBCURL(X)                                                                         \
    X(global_init) X(share_init) X(share_setopt) X(easy_init) X(multi_init) X(easy_reset) X(easy_cleanup) \
    X(multi_cleanup) X(easy_getinfo) X(easy_header) X(easy_strerror) X(multi_perform) X(multi_info_read)   \
    X(multi_poll) X(multi_wakeup) X(easy_setopt) X(slist_append) X(multi_add_handle)                      \
    X(multi_remove_handle) X(slist_free_all)

struct Libcurl {
#define VOBRIX_DECLARAR(f) decltype(&::curl_##f) f = nullptr;
    VOBRIX_FUNCOES_LIBCURL(VOBRIX_DECLARAR)
#undef VOBRIX_DECLARAR
};

// Null when libcurl cannot be opened or lacks a function; requests then fail as when it cannot
// make a handle.
const Libcurl* carregarLibcurl() {
    static const Libcurl* const carregada = []() -> const Libcurl* {
        // The library built against (libcurl4-openssl-dev's runtime, libcurl4); never closed.
        void* biblioteca = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (biblioteca == nullptr) return nullptr;
        auto c = std::make_unique<Libcurl>();
#define VOBRIX_CARREGAR(f)                                                          \
    c->f = std::bit_cast<decltype(&::curl_##f)>(dlsym(biblioteca, "curl_" #f)); \
    if (c->f == nullptr) return nullptr;
        VOBRIX_FUNCOES_LIBCURL(VOBRIX_CARREGAR)
#undef VOBRIX_CARREGAR
        return c.release();
    }();
    return carregada;
}

// Only once carregarLibcurl() gave it: the client asks before it makes any handle.
const Libcurl& libcurl() { return *carregarLibcurl(); }

// Cancels everything at the end of the process. Never destroyed: a request on a thread that
// outlives main must still find it.
std::stop_source& encerramento() {
    static std::stop_source* const fonte = new std::stop_source();
    return *fonte;
}

// An easy handle and the multi handle that drives it. The multi handle holds the connection
// cache, so the two stay together for as long as they are kept.
struct Par {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
};

class ClienteHttp {
public:
    ClienteHttp() {
        if (carregarLibcurl() == nullptr) return;
        libcurl().global_init(CURL_GLOBAL_DEFAULT);
        share_ = libcurl().share_init();
        if (share_ != nullptr) {
            libcurl().share_setopt(share_, CURLSHOPT_LOCKFUNC, &ClienteHttp::bloquear);
            libcurl().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ClienteHttp::desbloquear);
            libcurl().share_setopt(share_, CURLSHOPT_USERDATA, this);
            libcurl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            libcurl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }
    ClienteHttp(const ClienteHttp&) = delete;
    ClienteHttp& operator=(const ClienteHttp&) = delete;
    // Never destroyed (see instancia), so no destructor: a request still running on a
    // detached thread at exit must not find its share object gone.

    // Handles for one request; they come with the connections they kept from earlier ones.
    Par tomar() {
        if (carregarLibcurl() == nullptr) return {};
        {
            std::lock_guard trava(mutexOciosos_);
            if (!ociosos_.empty()) {
                Par p = ociosos_.back();
                ociosos_.pop_back();
                return p;
            }
        }
        Par p{libcurl().easy_init(), libcurl().multi_init()};
        if (p.easy == nullptr || p.multi == nullptr) {
            liberar(p);
            return {};
        }
        return p;
    }

    void devolver(Par p) {
        // Reset drops every option (and with them the pointers into the finished request's
        // stack) but keeps the live connections, which is the point of keeping the pair.
        libcurl().easy_reset(p.easy);
        {
            std::lock_guard trava(mutexOciosos_);
            if (ociosos_.size() < kMaximoHandlesOciosos) {
                ociosos_.push_back(p);
                return;
            }
        }
        liberar(p);
    }

    [[nodiscard]] CURLSH* share() const noexcept { return share_; }

private:
    static void liberar(Par p) {
        if (p.easy != nullptr) libcurl().easy_cleanup(p.easy);
        if (p.multi != nullptr) libcurl().multi_cleanup(p.multi);
    }
    static void bloquear(CURL*, curl_lock_data dado, curl_lock_access, void* usuario) {
        static_cast<ClienteHttp*>(usuario)->travas_.at(static_cast<std::size_t>(dado)).lock();
    }
    static void desbloquear(CURL*, curl_lock_data dado, void* usuario) {
        static_cast<ClienteHttp*>(usuario)->travas_.at(static_cast<std::size_t>(dado)).unlock();
    }

    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> travas_;
    std::mutex mutexOciosos_;
    std::vector<Par> ociosos_;
};

ClienteHttp& instancia() {
    // Created on first use (thread-safe) and kept for the life of the process.
    static ClienteHttp* const cliente = new ClienteHttp();
    return *cliente;
}

// The scheme of a URL in lower case ("https"), or "" when it has none (a relative reference,
// "//host/path" included), read the way libcurl tells an absolute URL from a relative one.
std::string esquemaDe(std::string_view url) {
    const auto letra = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    while (!url.empty() && static_cast<unsigned char>(url.front()) <= ' ') url.remove_prefix(1);
    if (url.empty() || !letra(url.front())) return {};
    std::string esquema;
    for (char c : url) {
        if (c == ':') return esquema;
        if (!letra(c) && !digito(c) && c != '+' && c != '-' && c != '.') return {};
        esquema += vobrix::texto::MinusculaAscii(c);
    }
    return {};
}

struct Coletor {
    CURL* handle = nullptr;
    bool post = false;
    Corpo leitura = Corpo::Sempre;
    std::size_t limite = kTamanhoMaximoResposta;
    std::string corpo;          // what arrived and was not yet taken (all of it, unless streamed)
    std::size_t recebidos = 0;  // body bytes received in all
    bool decidido = false;
    bool lendo = false;
    bool interrompido = false;  // stopped on purpose: the body was not wanted
    bool excedeu = false;       // stopped because the body grew past the cap
    std::string recusa;         // why a redirect was refused (the transfer stopped there)

    // Whether the body of the final reply, whose status is `status`, is worth reading.
    void decidir(long status) {
        switch (leitura) {
            case Corpo::Nunca: lendo = false; break;
            case Corpo::SeStatus200: lendo = status == 200; break;
            case Corpo::SeNaoStatus200: lendo = status != 200; break;
            case Corpo::Sempre: lendo = true; break;
        }
        decidido = true;
    }
};

// The status decides as soon as the final reply's headers are complete: a reply whose body
// is not wanted must not wait for it (a 200 to a submission whose body is late, a 404 whose
// body never comes).
std::size_t cabecalho(char* dados, std::size_t, std::size_t n, void* usuario) {
    auto& c = *static_cast<Coletor*>(usuario);
    const std::string_view linha(dados, n);
    if (c.decidido || (linha != "\r\n" && linha != "\n")) return n;
    long status = 0;
    libcurl().easy_getinfo(c.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return n;  // an interim reply: the real one follows
    if (status >= 300 && status < 400) {
        // A redirect with a location is followed and its body never reaches us, unless it is
        // one we refuse, which ends the request here; one without a location is the final
        // reply, decided here like any other.
        curl_header* local = nullptr;
        if (libcurl().easy_header(c.handle, "Location", 0, CURLH_HEADER, -1, &local) == CURLHE_OK) {
            const char* atual = nullptr;
            libcurl().easy_getinfo(c.handle, CURLINFO_EFFECTIVE_URL, &atual);
            auto recusa = RecusaDeRedirecionamento(c.post, atual != nullptr ? atual : "", local->value);
            if (!recusa) return n;
            c.recusa = fmt::format("{} (HTTP {})", *recusa, status);
            return 0;
        }
    }
    c.decidir(status);
    if (!c.lendo) {
        c.interrompido = true;
        return 0;  // ends the transfer here
    }
    return n;
}

std::size_t receber(char* dados, std::size_t, std::size_t n, void* usuario) {
    auto& c = *static_cast<Coletor*>(usuario);
    if (!c.decidido) {
        // Only when the headers did not settle it (a body without a final header block).
        long status = 0;
        libcurl().easy_getinfo(c.handle, CURLINFO_RESPONSE_CODE, &status);
        c.decidir(status);
    }
    if (!c.lendo) {
        c.interrompido = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (n > c.limite - c.recebidos) {
        c.excedeu = true;
        return CURL_WRITEFUNC_ERROR;
    }
    c.corpo.append(dados, n);
    c.recebidos += n;
    return n;
}

std::string textoErroCurl(CURLcode codigo, const char* buffer) {
    std::string texto = libcurl().easy_strerror(codigo);
    if (buffer[0] != '\0') {
        texto += ": ";
        texto += buffer;
    }
    return texto;
}

// One transfer driven step by step, so that whoever drives it can stop at any point: when
// the status is known, when more body has arrived, when the request is cancelled.
class Transferencia {
public:
    Transferencia(CURLM* multi, std::stop_token parar)
        : multi_(multi),
          parar_(std::move(parar)),
          encerrar_(encerramento().get_token()),
          // A cancellation wakes the wait at once; wakeup is safe from any thread.
          acordarAoParar_(parar_, Acordar{multi}),
          acordarAoEncerrar_(encerrar_, Acordar{multi}) {}

    // Runs until `pronto()` holds (true) or the transfer is over (false). `aoEsperar`, when
    // set, runs before each wait for the network, which then lasts at most kEsperaComLeitorMs.
    template <typename Pronto>
    bool rodarAte(Pronto pronto, const std::function<void()>& aoEsperar = {}) {
        while (!pronto()) {
            if (terminou_) return false;
            if (parar_.stop_requested() || encerrar_.stop_requested()) {
                cancelada_ = true;
                terminou_ = true;
                return false;
            }
            int rodando = 0;
            if (libcurl().multi_perform(multi_, &rodando) != CURLM_OK) {
                terminou_ = true;
                codigo_ = CURLE_FAILED_INIT;
                return pronto();
            }
            if (rodando == 0) {
                terminou_ = true;
                int restantes = 0;
                while (CURLMsg* msg = libcurl().multi_info_read(multi_, &restantes)) {
                    if (msg->msg == CURLMSG_DONE) codigo_ = msg->data.result;
                }
                return pronto();
            }
            if (!pronto()) {
                if (aoEsperar) aoEsperar();
                libcurl().multi_poll(multi_, nullptr, 0, aoEsperar ? kEsperaComLeitorMs : kEsperaMaximaMs, nullptr);
            }
        }
        return true;
    }

    [[nodiscard]] bool terminou() const { return terminou_; }
    [[nodiscard]] bool cancelada() const { return cancelada_; }
    [[nodiscard]] CURLcode codigo() const { return codigo_; }
    // Over without having completed: failed, or cancelled.
    [[nodiscard]] bool falhou() const { return terminou_ && (cancelada_ || codigo_ != CURLE_OK); }

private:
    struct Acordar {
        CURLM* multi;
        void operator()() const noexcept { libcurl().multi_wakeup(multi); }
    };

    CURLM* multi_;
    std::stop_token parar_;
    std::stop_token encerrar_;
    std::stop_callback<Acordar> acordarAoParar_;
    std::stop_callback<Acordar> acordarAoEncerrar_;
    bool terminou_ = false;
    bool cancelada_ = false;
    CURLcode codigo_ = CURLE_OK;
};

// The body as a stream that a reader pulls while it arrives: each time the reader runs out,
// the transfer runs until more has come.
class FluxoCorpo final : public std::streambuf {
public:
    FluxoCorpo(Transferencia& transferencia, Coletor& coletor, const std::function<void()>& aoEsperar)
        : transferencia_(transferencia), coletor_(coletor), aoEsperar_(aoEsperar) {}

    // The transfer ended badly while the reader still wanted more.
    [[nodiscard]] bool falhou() const { return falhou_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        atual_.clear();
        transferencia_.rodarAte([this] { return !coletor_.corpo.empty(); }, aoEsperar_);
        if (coletor_.corpo.empty()) {
            falhou_ = transferencia_.falhou();
            return traits_type::eof();
        }
        atual_.swap(coletor_.corpo);
        setg(atual_.data(), atual_.data(), atual_.data() + atual_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    Transferencia& transferencia_;
    Coletor& coletor_;
    const std::function<void()>& aoEsperar_;
    std::string atual_;
    bool falhou_ = false;
};

// ---- One request: set up, run, interpret ---------------------------------------------------

// The header list of a POST, freed with the request (after its handle has been reset, which
// drops libcurl's pointer to it).
struct LiberarCabecalhos {
    void operator()(curl_slist* lista) const { libcurl().slist_free_all(lista); }
};
using Cabecalhos = std::unique_ptr<curl_slist, LiberarCabecalhos>;

// Sets every option of the request on `h`. libcurl keeps pointers to `coletor`, `erroCurl` and
// the request's POST body, so they must stay where they are until the handle is reset.
Cabecalhos configurar(CURL* h, const Requisicao& req, const std::string& url, CURLSH* share, Coletor& coletor,
                      char* erroCurl) {
    libcurl().easy_setopt(h, CURLOPT_URL, url.c_str());
    libcurl().easy_setopt(h, CURLOPT_SHARE, share);
    libcurl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // requests run on several threads
    if (req.transferenciaLonga) {
        libcurl().easy_setopt(h, CURLOPT_TIMEOUT_MS, kTetoTransferenciaLongaMs);
        libcurl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        libcurl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLimiteTempoMs / 1000);
    } else {
        libcurl().easy_setopt(h, CURLOPT_TIMEOUT_MS, kLimiteTempoMs);
    }
    // A POST is never followed: the header callback turns its redirect into a failure.
    libcurl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, req.post ? 0L : 1L);
    libcurl().easy_setopt(h, CURLOPT_MAXREDIRS, kMaximoRedirecionamentos);
    libcurl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, ProtocolosDeRedirecionamento(req.url));
    libcurl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    libcurl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    libcurl().easy_setopt(h, CURLOPT_ERRORBUFFER, erroCurl);
    libcurl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &receber);
    libcurl().easy_setopt(h, CURLOPT_WRITEDATA, &coletor);
    libcurl().easy_setopt(h, CURLOPT_HEADERFUNCTION, &cabecalho);
    libcurl().easy_setopt(h, CURLOPT_HEADERDATA, &coletor);

    if (!req.post) {
        libcurl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
        return nullptr;
    }
    curl_slist* cabecalhos = libcurl().slist_append(nullptr, "Content-Type: application/json");
    // libcurl would otherwise wait for "100 Continue" before sending a larger body.
    cabecalhos = libcurl().slist_append(cabecalhos, "Expect:");
    libcurl().easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    libcurl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.corpoJson.size()));
    libcurl().easy_setopt(h, CURLOPT_POSTFIELDS, req.corpoJson.data());
    return Cabecalhos(cabecalhos);
}

// How a transfer ended, as read off the handle before it goes back to the pool.
struct Desfecho {
    bool cancelada = false;
    bool emFluxo = false;      // the body went to the request's stream reader
    bool fluxoFalhou = false;  // ...and the transfer failed while it still wanted more
    CURLcode codigo = CURLE_OK;
    long status = 0;
    std::string erroTexto;  // libcurl's words for a failure, empty on success
};

// Runs the configured transfer up to the decision on the body, then to its end or through the
// stream reader, and detaches it; a cancellation stops it at once.
Desfecho rodar(const Par& par, const Requisicao& req, Coletor& coletor, const char* erroCurl) {
    Desfecho d;
    libcurl().multi_add_handle(par.multi, par.easy);
    {
        Transferencia transferencia(par.multi, req.parar);
        transferencia.rodarAte([&] { return coletor.decidido; });
        if (req.lerEmFluxo && coletor.decidido && coletor.lendo) {
            d.emFluxo = true;
            FluxoCorpo fluxo(transferencia, coletor, req.aoEsperarCorpo);
            std::istream entrada(&fluxo);
            req.lerEmFluxo(entrada);
            d.fluxoFalhou = fluxo.falhou();
        } else {
            transferencia.rodarAte([] { return false; });
        }
        d.cancelada = transferencia.cancelada();
        d.codigo = transferencia.codigo();
    }
    // A transfer the reader left unfinished is dropped here with its connection.
    libcurl().multi_remove_handle(par.multi, par.easy);

    libcurl().easy_getinfo(par.easy, CURLINFO_RESPONSE_CODE, &d.status);
    if (d.codigo != CURLE_OK) d.erroTexto = textoErroCurl(d.codigo, erroCurl);
    return d;
}

// What the caller gets: the reply when one came (with whatever body was wanted and read), else
// why not. A body cut short (time-out, size cap) fails it unless the request accepts a partial one.
vobrix::Resultado<Resposta> interpretar(Desfecho d, Coletor& coletor, bool aceitarCorpoParcial) {
    const auto excedeu = [&] {
        return vobrix::falha(
            fmt::format("resposta do nó maior que o limite de {} MiB", coletor.limite / (1024 * 1024)));
    };
    if (d.cancelada) return vobrix::falha(std::string(kTextoCancelada));
    if (!coletor.recusa.empty()) return vobrix::falha(std::move(coletor.recusa));
    if (d.emFluxo) {
        if (!d.fluxoFalhou) return Resposta{d.status, {}};
        if (coletor.excedeu) return excedeu();
        return vobrix::falha(std::move(d.erroTexto));
    }
    if (d.codigo == CURLE_OK || coletor.interrompido) return Resposta{d.status, std::move(coletor.corpo)};
    if (coletor.lendo && aceitarCorpoParcial) return Resposta{d.status, std::move(coletor.corpo)};
    if (coletor.excedeu) return excedeu();
    return vobrix::falha(std::move(d.erroTexto));
}

}  // namespace

vobrix::Resultado<Resposta> Executar(const Requisicao& req) {
    if (req.parar.stop_requested() || encerramento().stop_requested()) {
        return vobrix::falha(std::string(kTextoCancelada));
    }

    ClienteHttp& cliente = instancia();
    const Par par = cliente.tomar();
    if (par.easy == nullptr) return vobrix::falha("cliente HTTP indisponível: falha ao criar a requisição");

    Coletor coletor;
    coletor.handle = par.easy;
    coletor.post = req.post;
    coletor.leitura = req.leitura;
    if (req.tamanhoMaximo != 0) coletor.limite = req.tamanhoMaximo;
    std::array<char, CURL_ERROR_SIZE> erroCurl{};
    const std::string url(req.url);

    const Cabecalhos cabecalhos = configurar(par.easy, req, url, cliente.share(), coletor, erroCurl.data());
    Desfecho desfecho = rodar(par, req, coletor, erroCurl.data());
    cliente.devolver(par);
    return interpretar(std::move(desfecho), coletor, req.aceitarCorpoParcial);
}

void EncerrarTodas() { encerramento().request_stop(); }

std::optional<std::string> RecusaDeRedirecionamento(bool post, std::string_view urlAtual, std::string_view destino) {
    if (post) return "redirecionamento recusado: um envio ao nó não é repetido em outro endereço";
    // A relative location keeps the scheme it came from.
    if (esquemaDe(urlAtual) == "https" && esquemaDe(destino) == "http") {
        return "redirecionamento recusado: de https para http";
    }
    return std::nullopt;
}

const char* ProtocolosDeRedirecionamento(std::string_view url) {
    return esquemaDe(url) == "https" ? "https" : "http,https";
}

}  // namespace network::http
