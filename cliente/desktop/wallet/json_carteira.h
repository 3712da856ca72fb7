#pragma once
// Reading and writing the JSON of wallet files and of the address book. The files may have
// been edited or crafted, so reading never throws and checks every kind: a member of the wrong
// kind fails the whole record, an absent or null member leaves its field empty or zero, and a
// member name matches exactly or, failing that, without regard to ASCII letter case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wallet/segredo.h"
#include "wallet/storage.h"

namespace wallet::json_carteira {

// Appends `texto` as a quoted JSON string (quote, backslash and control characters escaped,
// everything else as is). Returns false, leaving `destino` as it was, when `texto` is not
// valid UTF-8: such a text could not be read back as the same bytes.
[[nodiscard]] bool AnexarTextoJson(std::string& destino, std::string_view texto);
[[nodiscard]] bool AnexarTextoJson(TextoSecreto::Cadeia& destino, std::string_view texto);

// Decodes a decrypted wallet payload. Returns false when `texto` is not one JSON object (or
// null) with "mnemonic" and "apelido" texts and an integer "criado_em"; otherwise sets
// `mnemonic` (empty when absent). Parsed by hand, so that no copy of the secret is left in
// memory that is freed without being wiped.
[[nodiscard]] bool LerPayload(std::string_view texto, TextoSecreto& mnemonic);

// The current-format record; absent members stay zero or empty.
struct Keystore {
    std::int64_t versao = 0;
    std::string algoritmo;
    std::string salt;
    std::string nonce;
    std::string ciphertext;
    std::int64_t n = 0;
    std::int64_t r = 0;
    std::int64_t p = 0;
};

// nullopt when `texto` is not a JSON object (or null) whose members have the kinds above.
[[nodiscard]] std::optional<Keystore> LerKeystore(std::string_view texto);

// nullopt when `texto` is neither null nor a JSON array of objects (or nulls) with text members
// "nome" and "endereco".
[[nodiscard]] std::optional<std::vector<Contato>> LerContatos(std::string_view texto);

}  // namespace wallet::json_carteira
