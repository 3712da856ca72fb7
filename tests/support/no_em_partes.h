#pragma once
// A node whose reply arrives in parts, each when the test lets it go: for readers that must
// use what came before the rest (a history shown while it streams in).
//
//   teste::NoEmPartes no({"[", R"({"valor": 1},)", R"({"valor": 2}])"});
//   network::SetNodeURL(no.URL());
//   no.liberar();      // "[" goes out; the rest waits
//
// Every GET gets status 200 with a chunked body made of the parts, in order; a part goes out
// only once liberar has let it. The node stops (dropping what was not let go) when destroyed.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace teste {

class NoEmPartes {
public:
    explicit NoEmPartes(std::vector<std::string> partes);
    ~NoEmPartes();
    NoEmPartes(const NoEmPartes&) = delete;
    NoEmPartes& operator=(const NoEmPartes&) = delete;

    [[nodiscard]] std::string URL() const;  // "http://127.0.0.1:<port>"
    // Lets the next `n` parts go out.
    void liberar(std::size_t n = 1);
    // Parts that have begun to go out so far.
    [[nodiscard]] std::size_t enviadas() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace teste
