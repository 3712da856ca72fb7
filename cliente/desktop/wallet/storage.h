#pragma once
// Encrypted wallet files, the wallet directory, the wallet list and the address book.
// All of it runs on the UI thread and holds no locks.

#include <string>
#include <string_view>
#include <vector>

#include "comum/erro.h"
#include "wallet/segredo.h"

namespace wallet {

// --- Wallet files ---------------------------------------------------------------------

// Writes `segredo` encrypted under `senha` to the file `nome` (resolved by
// resolverCaminhoArquivo), atomically and with mode 0600.
[[nodiscard]] vobrix::Resultado<void> SalvarCarteira(std::string_view nome, std::string_view segredo,
                                                     std::string_view senha);

// Reads the file `nome` and returns the secret text it protects.
[[nodiscard]] vobrix::Resultado<TextoSecreto> CarregarCarteira(std::string_view nome, std::string_view senha);

// --- Wallet directory and list ---------------------------------------------------------

[[nodiscard]] std::string ObterDiretorioCarteiras();
[[nodiscard]] std::string resolverCaminhoArquivo(std::string_view nome);
[[nodiscard]] std::vector<std::string> ListarCarteiras();

// --- Address book ------------------------------------------------------------------------

struct Contato {
    std::string Nome;
    std::string Endereco;
    friend bool operator==(const Contato&, const Contato&) = default;
};

[[nodiscard]] std::string caminhoContatos();
[[nodiscard]] std::vector<Contato> ListarContatos();
[[nodiscard]] vobrix::Resultado<void> SalvarContato(std::string_view nome, std::string_view endereco);

}  // namespace wallet
