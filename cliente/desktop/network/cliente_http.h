#pragma once
// The process-wide HTTP client beneath api_cliente (internal to the node client).
//
// One libcurl easy handle per request, taken from a small pool of idle handles so that a
// request reuses the connection its handle kept from an earlier one; DNS answers and TLS
// sessions are shared between all handles through one share object with locks. The
// connection cache itself is deliberately not put in the share object: libcurl of this
// generation does not support sharing connections between concurrently running threads.
//
// Each handle is driven through a multi handle of its own, so that a request can be woken
// and abandoned the moment it is cancelled instead of at libcurl's next progress tick.

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "comum/erro.h"

namespace network::http {

// When the reply body is worth reading, decided by the final reply's status as soon as its
// headers are complete. A body that is not read is never waited for: the transfer stops at
// the end of the headers and the connection is dropped.
enum class Corpo {
    Nunca,
    SeStatus200,
    SeNaoStatus200,
    Sempre,
};

struct Requisicao {
    std::string_view url = {};
    bool post = false;
    std::string_view corpoJson = {};  // sent with "Content-Type: application/json" when post
    Corpo leitura = Corpo::Sempre;
    // When reading a body that is cut short (time-out, size cap), keep what arrived instead
    // of failing the request. Only meaningful once the reply's headers have arrived.
    bool aceitarCorpoParcial = false;
    // Cancels the request (so does EncerrarTodas).
    std::stop_token parar = {};
    // When set, a body that is read is handed to it as a stream while it arrives instead of
    // being collected: it reads what it needs (a reply may be larger than the usual cap, up to
    // `tamanhoMaximo`) and the transfer stops when it returns. Resposta::corpo stays empty.
    std::function<void(std::istream&)> lerEmFluxo = {};
    // With lerEmFluxo: called on the reading thread each time the reader has used up what
    // arrived and the transfer waits for more, and again every kEsperaComLeitorMs while the
    // wait lasts: for a reader that shows what it has decoded so far.
    std::function<void()> aoEsperarCorpo = {};
    std::size_t tamanhoMaximo = 0;  // 0: the usual cap, kTamanhoMaximoResposta
    // A long reply (a history of 100,000 entries is ~45 MB) cannot be promised in 5 s on a
    // slow link or machine: with this set the 5 s bound the silence (no byte for 5 s fails
    // the request) and a ceiling of kTetoTransferenciaLongaMs bounds the whole transfer.
    bool transferenciaLonga = false;
};

inline constexpr long kTetoTransferenciaLongaMs = 180'000;
inline constexpr int kEsperaComLeitorMs = 50;

struct Resposta {
    long status = 0;
    std::string corpo;
};

// Performs one exchange. Fails only when no reply came (transport errors in libcurl's own
// words), when a body being read grew past its cap, when the transfer failed while a stream
// reader was still reading, or when the request was cancelled. Thread-safe.
[[nodiscard]] vobrix::Resultado<Resposta> Executar(const Requisicao& requisicao);

// Cancels every request in flight and every later one: for the end of the process.
void EncerrarTodas();

// ---- Redirects ------------------------------------------------------------------------------
// A GET follows up to 10 redirects, to http or https only. Two are never followed and fail the
// request instead: any redirect of a POST (a 307 or 308 would send the signed transfer again,
// to whatever host the node names), and one from an https address to an http one (the reply
// would come over a link anyone on the way can read and rewrite).

// Why a redirect to `destino` (the Location header as the server sent it, absolute or
// relative) from the reply to a request at `urlAtual` is refused, or nothing when it may be
// followed.
[[nodiscard]] std::optional<std::string> RecusaDeRedirecionamento(bool post, std::string_view urlAtual,
                                                                  std::string_view destino);

// The protocols libcurl may follow a redirect to, for a request that starts at `url`: the same
// rule enforced once more by libcurl itself.
[[nodiscard]] const char* ProtocolosDeRedirecionamento(std::string_view url);

}  // namespace network::http
