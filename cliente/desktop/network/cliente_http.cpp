#include "cliente_http.h"

#include <array>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

#include "network/api_cliente.h"

namespace network::http {
namespace {

constexpr long kLimiteTempoMs = 5000;
constexpr long kMaximoRedirecionamentos = 10;
constexpr std::size_t kMaximoHandlesOciosos = 8;

class ClienteHttp {
public:
    ClienteHttp() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        if (share_ != nullptr) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ClienteHttp::bloquear);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ClienteHttp::desbloquear);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }
    ClienteHttp(const ClienteHttp&) = delete;
    ClienteHttp& operator=(const ClienteHttp&) = delete;
    // Never destroyed (see Instancia), so no destructor: a request still running on a
    // detached thread at exit must not find its share object gone.

    // A handle for one request; it comes with the connections it kept from earlier ones.
    CURL* tomar() {
        {
            std::lock_guard trava(mutexOciosos_);
            if (!ociosos_.empty()) {
                CURL* h = ociosos_.back();
                ociosos_.pop_back();
                return h;
            }
        }
        return curl_easy_init();
    }

    void devolver(CURL* h) {
        // Reset drops every option (and with them the pointers into the finished request's
        // stack) but keeps the handle's live connections, which is the point of keeping it.
        curl_easy_reset(h);
        {
            std::lock_guard trava(mutexOciosos_);
            if (ociosos_.size() < kMaximoHandlesOciosos) {
                ociosos_.push_back(h);
                return;
            }
        }
        curl_easy_cleanup(h);
    }

    [[nodiscard]] CURLSH* share() const noexcept { return share_; }

private:
    static void bloquear(CURL*, curl_lock_data dado, curl_lock_access, void* usuario) {
        static_cast<ClienteHttp*>(usuario)->travas_.at(static_cast<std::size_t>(dado)).lock();
    }
    static void desbloquear(CURL*, curl_lock_data dado, void* usuario) {
        static_cast<ClienteHttp*>(usuario)->travas_.at(static_cast<std::size_t>(dado)).unlock();
    }

    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> travas_;
    std::mutex mutexOciosos_;
    std::vector<CURL*> ociosos_;
};

ClienteHttp& instancia() {
    // Created on first use (thread-safe) and kept for the life of the process.
    static ClienteHttp* const cliente = new ClienteHttp();
    return *cliente;
}

struct Coletor {
    CURL* handle = nullptr;
    Corpo leitura = Corpo::Sempre;
    std::string corpo;
    bool decidido = false;
    bool lendo = false;
    bool interrompido = false;  // stopped on purpose: the body was not wanted
    bool excedeu = false;       // stopped because the body grew past the cap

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
    curl_easy_getinfo(c.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return n;  // an interim reply: the real one follows
    if (status >= 300 && status < 400) {
        // A redirect with a location is followed and its body never reaches us; one without
        // is the final reply, decided here like any other.
        curl_header* local = nullptr;
        if (curl_easy_header(c.handle, "Location", 0, CURLH_HEADER, -1, &local) == CURLHE_OK) return n;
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
        curl_easy_getinfo(c.handle, CURLINFO_RESPONSE_CODE, &status);
        c.decidir(status);
    }
    if (!c.lendo) {
        c.interrompido = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (n > kTamanhoMaximoResposta - c.corpo.size()) {
        c.excedeu = true;
        return CURL_WRITEFUNC_ERROR;
    }
    c.corpo.append(dados, n);
    return n;
}

std::string textoErroCurl(CURLcode codigo, const char* buffer) {
    std::string texto = curl_easy_strerror(codigo);
    if (buffer[0] != '\0') {
        texto += ": ";
        texto += buffer;
    }
    return texto;
}

}  // namespace

vobrix::Resultado<Resposta> Executar(const Requisicao& req) {
    ClienteHttp& cliente = instancia();
    CURL* h = cliente.tomar();
    if (h == nullptr) return vobrix::falha("cliente HTTP indisponível: falha ao criar a requisição");

    Coletor coletor;
    coletor.handle = h;
    coletor.leitura = req.leitura;
    std::array<char, CURL_ERROR_SIZE> erroCurl{};
    const std::string url(req.url);

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_SHARE, cliente.share());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // requests run on several threads
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kLimiteTempoMs);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaximoRedirecionamentos);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erroCurl.data());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receber);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &coletor);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &coletor);

    curl_slist* cabecalhos = nullptr;
    if (req.post) {
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json");
        // libcurl would otherwise wait for "100 Continue" before sending a larger body.
        cabecalhos = curl_slist_append(cabecalhos, "Expect:");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.corpoJson.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.corpoJson.data());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    const std::string erroTexto = rc == CURLE_OK ? std::string() : textoErroCurl(rc, erroCurl.data());

    cliente.devolver(h);
    curl_slist_free_all(cabecalhos);

    if (rc == CURLE_OK || coletor.interrompido) return Resposta{status, std::move(coletor.corpo)};
    if (coletor.lendo && req.aceitarCorpoParcial) return Resposta{status, std::move(coletor.corpo)};
    if (coletor.excedeu) {
        return vobrix::falha(
            fmt::format("resposta do nó maior que o limite de {} MiB", kTamanhoMaximoResposta / (1024 * 1024)));
    }
    return vobrix::falha(erroTexto);
}

}  // namespace network::http
