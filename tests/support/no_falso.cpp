/*
 * Serves scripted HTTP replies from an httplib server on a loopback port that runs in its own
 * thread, with one handler for GET, POST, PUT and DELETE. Impl::atender records each request,
 * picks the newest matching route under the mutex and then runs that route's Manipulador outside
 * it. The returned RespostaFalsa selects one of several reply modes: redirect, an endless body, a
 * trickle, a delayed body or a plain body. One mutex guards the routes, the record, the closure
 * count and encerrando. The condition variable soltar wakes every waiting handler and provider
 * once the destructor sets encerrando.
 */
#include "no_falso.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <httplib.h>

namespace teste {

namespace {

struct Rota {
    std::string metodo;
    std::string caminho;
    NoFalso::Manipulador manipulador;

    [[nodiscard]] bool atende(const std::string& m, const std::string& c) const {
        if (m != metodo) return false;
        if (caminho.ends_with('*')) return c.starts_with(std::string_view(caminho).substr(0, caminho.size() - 1));
        return c == caminho;
    }
};

}  // namespace

struct NoFalso::Impl {
    httplib::Server servidor;
    std::thread thread;
    int porta = 0;

    mutable std::mutex mutex;
    std::condition_variable soltar;
    bool encerrando = false;
    std::vector<Rota> rotas;
    std::vector<RequisicaoRecebida> recebidas;
    // Counts trickled replies that ended because a write to the client failed.
    int fechadasPeloCliente = 0;

    void atender(const httplib::Request& req, httplib::Response& res) {
        // Recorded before routing, so requests that end in 404 also appear in Recebidas.
        RequisicaoRecebida r{req.method, req.path, req.body, req.get_header_value("Content-Type"),
                             req.remote_port};
        Manipulador manipulador;
        {
            std::lock_guard trava(mutex);
            recebidas.push_back(r);
            // Scanning from the newest route makes later scripts win; a later wildcard also
            // shadows an earlier exact path that it covers.
            for (auto it = rotas.rbegin(); it != rotas.rend(); ++it) {
                if (it->atende(r.metodo, r.caminho)) {
                    // Copied out so that the handler runs without the lock held; Pendurar's
                    // handler takes the same mutex itself.
                    manipulador = it->manipulador;
                    break;
                }
            }
        }
        if (!manipulador) {
            res.status = 404;
            return;
        }
        RespostaFalsa resposta = manipulador(r);
        if (!resposta.redirecionarPara.empty()) {
            res.set_redirect(resposta.redirecionarPara, resposta.status);
            return;
        }
        res.status = resposta.status;
        if (resposta.corpoSemFim) {
            res.set_chunked_content_provider(resposta.tipoConteudo, [this](std::size_t, httplib::DataSink& sink) {
                // One 64 KiB block of blanks is shared by all calls. The provider never calls
                // done, so the body ends only when the node is shutting down or a write fails.
                static const std::string pedaco(64 * 1024, ' ');
                {
                    std::lock_guard trava(mutex);
                    if (encerrando) return false;
                }
                return sink.write(pedaco.data(), pedaco.size());
            });
            return;
        }
        if (resposta.gotejar) {
            res.set_chunked_content_provider(resposta.tipoConteudo, [this](std::size_t, httplib::DataSink& sink) {
                std::unique_lock trava(mutex);
                // With a predicate, wait_for returns true only when encerrando is set; otherwise
                // it times out after 20 ms and one blank goes out.
                if (soltar.wait_for(trava, std::chrono::milliseconds(20), [this] { return encerrando; })) return false;
                trava.unlock();
                // A socket that is no longer writable, or a failed write, counts as the client
                // having closed the connection.
                if (sink.is_writable() && sink.write(" ", 1)) return true;
                trava.lock();
                ++fechadasPeloCliente;
                return false;
            });
            return;
        }
        if (resposta.atrasoCorpo) {
            const auto tamanho = resposta.corpo.size();
            res.set_content_provider(
                tamanho, resposta.tipoConteudo,
                [this, corpo = std::move(resposta.corpo), atraso = *resposta.atrasoCorpo](
                    std::size_t desde, std::size_t, httplib::DataSink& sink) {
                    // The length is declared up front, so the headers go out before the provider
                    // runs. Only the call at offset 0 waits; a later call with a nonzero offset
                    // sends the rest of the body at once.
                    if (desde == 0) {
                        std::unique_lock trava(mutex);
                        const auto encerrado = [this] { return encerrando; };
                        // kNunca is milliseconds::max(), so it takes the untimed wait instead of a
                        // timed one.
                        if (atraso == RespostaFalsa::kNunca) {
                            soltar.wait(trava, encerrado);
                        } else if (soltar.wait_for(trava, atraso, encerrado)) {
                            return false;
                        }
                        // Reached after the untimed wait, which returns only once encerrando is
                        // set; no body is sent.
                        if (encerrando) return false;
                    }
                    return sink.write(corpo.data() + desde, corpo.size() - desde);
                });
            return;
        }
        res.set_content(resposta.corpo, resposta.tipoConteudo.c_str());
    }
};

NoFalso::NoFalso(bool manterConexoes) : impl_(std::make_unique<Impl>()) {
    auto& s = impl_->servidor;
    // Room for every connection a test's client threads keep open, so that idle keep-alive
    // connections never starve a new one.
    s.new_task_queue = [] { return new httplib::ThreadPool(32); };
    s.set_keep_alive_max_count(manterConexoes ? 1000 : 1);
    // An idle keep-alive connection closes within 1 s, which is the delay the header mentions for
    // destroying a node with manterConexoes.
    s.set_keep_alive_timeout(1);
    s.set_tcp_nodelay(true);  // else a reused connection waits ~40 ms for a delayed ACK
    // A client that decodes a long reply as it reads may pause for seconds on a loaded machine
    // or in a sanitizer build; the library's 5 s would cut the reply short under it.
    s.set_write_timeout(60, 0);
    auto atender = [this](const httplib::Request& req, httplib::Response& res) { impl_->atender(req, res); };
    s.Get(".*", atender);
    s.Post(".*", atender);
    s.Put(".*", atender);
    s.Delete(".*", atender);

    impl_->porta = s.bind_to_any_port("127.0.0.1");
    if (impl_->porta <= 0) throw std::runtime_error("no falso: não foi possível abrir uma porta em 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->servidor.listen_after_bind(); });
    while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag is set and soltar notified before stop(); otherwise Pendurar handlers and kNunca
// providers would keep server threads blocked, and stop and join could hang.
NoFalso::~NoFalso() {
    {
        std::lock_guard trava(impl_->mutex);
        impl_->encerrando = true;
    }
    impl_->soltar.notify_all();
    impl_->servidor.stop();
    impl_->thread.join();
}

int NoFalso::Porta() const { return impl_->porta; }

std::string NoFalso::URL() const { return "http://127.0.0.1:" + std::to_string(impl_->porta); }

void NoFalso::ResponderCom(const std::string& metodo, const std::string& caminho, Manipulador manipulador) {
    std::lock_guard trava(impl_->mutex);
    // Routes are only appended; replacement happens because matching scans from the newest.
    impl_->rotas.push_back(Rota{metodo, caminho, std::move(manipulador)});
}

void NoFalso::Responder(const std::string& metodo, const std::string& caminho, int status, std::string corpo,
                        std::string tipoConteudo) {
    ResponderCom(metodo, caminho,
                 [status, corpo = std::move(corpo), tipo = std::move(tipoConteudo)](const RequisicaoRecebida&) {
                     RespostaFalsa r;
                     r.status = status;
                     r.corpo = corpo;
                     r.tipoConteudo = tipo;
                     return r;
                 });
}

void NoFalso::Redirecionar(const std::string& metodo, const std::string& caminho, std::string destino,
                           int status) {
    ResponderCom(metodo, caminho, [destino = std::move(destino), status](const RequisicaoRecebida&) {
        RespostaFalsa r;
        r.status = status;
        r.redirecionarPara = destino;
        return r;
    });
}

void NoFalso::Pendurar(const std::string& metodo, const std::string& caminho) {
    // Holds a pool thread in the wait until destruction, then answers 503 while the server is
    // already stopping.
    ResponderCom(metodo, caminho, [this](const RequisicaoRecebida&) {
        std::unique_lock trava(impl_->mutex);
        impl_->soltar.wait(trava, [this] { return impl_->encerrando; });
        RespostaFalsa r;
        r.status = 503;
        r.tipoConteudo = "text/plain";
        return r;
    });
}

void NoFalso::CorpoSemFim(const std::string& metodo, const std::string& caminho) {
    ResponderCom(metodo, caminho, [](const RequisicaoRecebida&) {
        RespostaFalsa r;
        r.corpoSemFim = true;
        return r;
    });
}

void NoFalso::AtrasarCorpo(const std::string& metodo, const std::string& caminho, int status, std::string corpo,
                           std::chrono::milliseconds atraso) {
    ResponderCom(metodo, caminho, [status, corpo = std::move(corpo), atraso](const RequisicaoRecebida&) {
        RespostaFalsa r;
        r.status = status;
        r.corpo = corpo;
        r.atrasoCorpo = atraso;
        return r;
    });
}

void NoFalso::Gotejar(const std::string& metodo, const std::string& caminho) {
    ResponderCom(metodo, caminho, [](const RequisicaoRecebida&) {
        RespostaFalsa r;
        r.gotejar = true;
        return r;
    });
}

int NoFalso::FechadasPeloCliente() const {
    std::lock_guard trava(impl_->mutex);
    return impl_->fechadasPeloCliente;
}

std::vector<RequisicaoRecebida> NoFalso::Recebidas() const {
    std::lock_guard trava(impl_->mutex);
    // Returns a copy, so the caller can read it while requests keep arriving.
    return impl_->recebidas;
}

}  // namespace teste
