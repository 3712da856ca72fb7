#pragma once
// The process-wide HTTP client beneath api_cliente (internal to the node client).
//
// One libcurl easy handle per request, taken from a small pool of idle handles so that a
// request reuses the connection its handle kept from an earlier one; DNS answers and TLS
// sessions are shared between all handles through one share object with locks. The
// connection cache itself is deliberately not put in the share object: libcurl of this
// generation does not support sharing connections between concurrently running threads.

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
};

struct Resposta {
    long status = 0;
    std::string corpo;
};

// Performs one exchange. Fails only when no reply came (transport errors in libcurl's own
// words) or when a body being read grew past kTamanhoMaximoResposta. Thread-safe.
[[nodiscard]] vobrix::Resultado<Resposta> Executar(const Requisicao& requisicao);

}  // namespace network::http
