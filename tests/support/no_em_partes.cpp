/*
 * Serves a fixed list of parts as one chunked reply from an httplib server on a loopback port, in
 * a thread of its own. Each time the chunked provider is called, it blocks on a condition variable
 * until liberar has raised liberadas above enviadas, then writes the next part. The test thread
 * and the server threads share both counters and the encerrando flag under one mutex. The
 * destructor sets the flag before stopping the server, so a provider that is still waiting returns
 * instead of holding the server up.
 */
#include "no_em_partes.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <httplib.h>

namespace teste {

struct NoEmPartes::Impl {
    httplib::Server servidor;
    std::thread thread;
    int porta = 0;
    std::vector<std::string> partes;

    mutable std::mutex mutex;
    std::condition_variable mudou;
    std::size_t liberadas = 0;
    std::size_t enviadas = 0;
    bool encerrando = false;
};

NoEmPartes::NoEmPartes(std::vector<std::string> partes) : impl_(std::make_unique<Impl>()) {
    impl_->partes = std::move(partes);
    auto& s = impl_->servidor;
    // Each connection carries only one request and is then closed.
    s.set_keep_alive_max_count(1);
    s.set_tcp_nodelay(true);  // each part leaves at once, not with the next one
    s.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_chunked_content_provider("application/json", [this](std::size_t, httplib::DataSink& sink) {
            Impl& i = *impl_;
            std::unique_lock trava(i.mutex);
            // enviadas is one counter for the whole node, so a second GET carries on from the part
            // where the first stopped, not from part 0; once every part has gone, the chunked body
            // is closed.
            if (i.enviadas == i.partes.size()) {
                trava.unlock();
                sink.done();
                return true;
            }
            // E.g. three parts and liberar(1): 1 > 0 lets "[" out; the next call waits, since 1 >
            // 1 is false, until liberar is called again or the node is destroyed.
            i.mudou.wait(trava, [&i] { return i.encerrando || i.liberadas > i.enviadas; });
            // Returning false aborts the reply, so the server can stop and the join in the
            // destructor returns.
            if (i.encerrando) return false;
            // Counted as it goes out, so that whoever reads it cannot see it before the count.
            const std::string& parte = i.partes[i.enviadas++];
            trava.unlock();
            return sink.write(parte.data(), parte.size());
        });
    });
    impl_->porta = s.bind_to_any_port("127.0.0.1");
    if (impl_->porta <= 0) throw std::runtime_error("no em partes: não foi possível abrir uma porta em 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->servidor.listen_after_bind(); });
    while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

NoEmPartes::~NoEmPartes() {
    {
        std::lock_guard trava(impl_->mutex);
        impl_->encerrando = true;
    }
    impl_->mudou.notify_all();
    impl_->servidor.stop();
    impl_->thread.join();
}

std::string NoEmPartes::URL() const { return "http://127.0.0.1:" + std::to_string(impl_->porta); }

void NoEmPartes::liberar(std::size_t n) {
    {
        std::lock_guard trava(impl_->mutex);
        impl_->liberadas += n;
    }
    impl_->mudou.notify_all();
}

std::size_t NoEmPartes::enviadas() const {
    std::lock_guard trava(impl_->mutex);
    return impl_->enviadas;
}

}  // namespace teste
