#pragma once
// A scripted node for tests: a real HTTP server on 127.0.0.1 (a free port) in the test
// process that answers each request as the test tells it and records what it received.
//
//   teste::NoFalso no;
//   no.Responder("GET", "/conta/*", 200, R"({"saldo": 5})");
//   network::SetNodeURL(no.URL());
//
// A request nobody scripted gets 404 with an empty body.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace teste {

struct RequisicaoRecebida {
    std::string metodo;
    std::string caminho;
    std::string corpo;
    std::string tipoConteudo;  // the Content-Type header as sent
    int portaRemota = 0;       // tells whether two requests came over the same connection
};

struct RespostaFalsa {
    int status = 200;
    std::string corpo;
    std::string tipoConteudo = "application/json";
    std::string redirecionarPara;  // when set: a redirect to this location, `status` if 3xx, else 302
    bool corpoSemFim = false;      // a chunked body that never ends
    bool gotejar = false;          // a chunked body of one blank every 20 ms until the client hangs up
    // When set: the status line and headers (with the body's length) go out at once, the body
    // after this delay; kNunca holds it back until the fake node is destroyed.
    std::optional<std::chrono::milliseconds> atrasoCorpo;
    static constexpr std::chrono::milliseconds kNunca = std::chrono::milliseconds::max();
};

class NoFalso {
public:
    using Manipulador = std::function<RespostaFalsa(const RequisicaoRecebida&)>;

    // Without `manterConexoes` every connection carries one request and is closed, so that the
    // node stops at once; with it, idle keep-alive connections hold its end up to a second.
    explicit NoFalso(bool manterConexoes = false);
    ~NoFalso();
    NoFalso(const NoFalso&) = delete;
    NoFalso& operator=(const NoFalso&) = delete;

    [[nodiscard]] int Porta() const;
    [[nodiscard]] std::string URL() const;  // "http://127.0.0.1:<port>"

    // Scripts METHOD path. A path ending in "*" matches every path with that prefix. Later
    // scripts for the same method and path replace earlier ones.
    void Responder(const std::string& metodo, const std::string& caminho, int status, std::string corpo,
                   std::string tipoConteudo = "application/json");
    void ResponderCom(const std::string& metodo, const std::string& caminho, Manipulador manipulador);
    void Redirecionar(const std::string& metodo, const std::string& caminho, std::string destino,
                      int status = 302);
    // Accepts the request and never answers until the fake node is destroyed.
    void Pendurar(const std::string& metodo, const std::string& caminho);
    // Answers 200 with a chunked body that never ends.
    void CorpoSemFim(const std::string& metodo, const std::string& caminho);
    // Answers 200 with a chunked body that trickles one blank (white space to a JSON reader)
    // every 20 ms until the client hangs up, which FechadasPeloCliente then counts.
    void Gotejar(const std::string& metodo, const std::string& caminho);
    // Sends the status line and headers at once and `corpo` (not empty) after `atraso`
    // (RespostaFalsa::kNunca: never).
    void AtrasarCorpo(const std::string& metodo, const std::string& caminho, int status, std::string corpo,
                      std::chrono::milliseconds atraso);

    [[nodiscard]] std::vector<RequisicaoRecebida> Recebidas() const;
    // How many trickled answers (Gotejar) ended because the client closed the connection.
    [[nodiscard]] int FechadasPeloCliente() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace teste
