#pragma once
// Encrypted wallet files, the wallet directory, the wallet list and the address book.
// Holds no locks. The wallet files' functions each run scrypt and may run on any thread (the
// screens run them in the background); ObterNomeArquivoCarteira switches the process-wide
// active word list while it works, so nothing else may use the list until it returns.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comum/erro.h"
#include "wallet/segredo.h"

namespace wallet {

// --- Wallet files ---------------------------------------------------------------------

// Older wallet files (a bare hex text) were encrypted under a key whose scrypt salt is the
// SHA-256 of this text. It exists only to read those files and must never change.
inline constexpr std::string_view textoSaltLegado = "pique_fornax_grit_k7";

// Writes `segredo` encrypted under `senha` to the file `nome` (resolved by
// resolverCaminhoArquivo), atomically and with mode 0600.
//
// The file is the current format: JSON with a fresh 32-byte scrypt salt (N 32768, r 8, p 1)
// and a fresh 12-byte AES-256-GCM nonce. Replaces whatever file is at that path; to avoid
// replacing another wallet's file, ask ObterNomeArquivoCarteira for the name first. On failure
// the file at that path is left as it was and no temporary file remains. Errors:
// "falha ao gerar salt seguro: %v", "falha na derivacao scrypt: %v", or the system's text for
// a failed write. Runs one scrypt derivation (about 0.1 s, 32 MiB).
[[nodiscard]] vobrix::Resultado<void> SalvarCarteira(std::string_view nome, std::string_view segredo,
                                                     std::string_view senha);

// Reads the file `nome` and returns the secret text it protects.
//
// Reads both the current JSON format and the older bare-hex format. Errors, in the order they
// are checked: "carteira nao encontrada: %v" (missing, unreadable, not a regular file, or
// larger than 1 MiB), then for older files "formato de carteira nao reconhecido",
// "arquivo corrompido", "senha incorreta"; for current files "salt invalido no arquivo",
// "nonce invalido" (not hex, or not exactly 12 bytes), "ciphertext corrompido",
// "erro na chave scrypt: %v" (N, r, p outside the scrypt rules or the bounds of
// cripto::ValidarParametrosScrypt, refused before any allocation), "senha incorreta" (a wrong password and damaged data look the same).
// Changes no file.
[[nodiscard]] vobrix::Resultado<TextoSecreto> CarregarCarteira(std::string_view nome, std::string_view senha);

// The fewest characters a new password may have, for a new, restored or re-encrypted wallet.
// Opening a wallet never judges its password: files made before this rule still open.
inline constexpr std::size_t kMinimoCaracteresSenha = 6;

// Whether `senha` has fewer than kMinimoCaracteresSenha characters, counted as UTF-8 code
// points (vobrix::texto::ContarCaracteres), so "ãéíõúç" is long enough.
[[nodiscard]] bool SenhaCurtaDemais(std::string_view senha);

// Re-encrypts the wallet file `nome` (resolved by resolverCaminhoArquivo, once) under
// `novaSenha`: opens it with `senhaAtual` as CarregarCarteira does, then writes the same
// secret text as SalvarCarteira does, so the file comes out in the current format with a fresh
// salt and nonce and mode 0600, whatever format it had; an older bare-hex file is upgraded.
//
// Checks, in this order: "a nova senha deve ter pelo menos 6 caracteres" (SenhaCurtaDemais;
// no file is read), then CarregarCarteira's errors unchanged ("senha incorreta" for a wrong
// `senhaAtual`), then SalvarCarteira's. On any failure the file is left byte for byte as it
// was and no temporary file remains; the old password then still opens it. Any other file
// holding the same wallet (a copy, a second name) keeps its old password. The decrypted
// secret is wiped before returning. Runs two scrypt derivations (about 0.2 s, 32 MiB each, one
// at a time).
[[nodiscard]] vobrix::Resultado<void> AlterarSenhaCarteira(std::string_view nome, std::string_view senhaAtual,
                                                           std::string_view novaSenha);

// A wallet file's content decoded, before any key is derived.
struct ArquivoCarteira {
    bool formatoAtual = false;           // the JSON format; else the older bare hex
    std::vector<unsigned char> salt;     // the JSON format's; older files share one fixed salt
    std::vector<unsigned char> nonce;    // 12 bytes
    std::vector<unsigned char> cifrado;  // ciphertext and tag
    std::int64_t n = 0, r = 0, p = 0;    // scrypt costs, within ValidarParametrosScrypt's limits
};

// What CarregarCarteira does with a file's content before it asks scrypt for the key, with
// the same errors in the same order (up to "erro na chave scrypt: %v"; "senha incorreta" can
// only come later). Pure: no files, no key derivation.
[[nodiscard]] vobrix::Resultado<ArquivoCarteira> LerArquivoCarteira(std::string_view conteudo);

// The name under which to save a new or restored wallet with address `endereco` and password
// `senha`, such that the save never replaces a file holding a different wallet.
//
// Candidates are "carteira_" + the first six characters of the address + ".dat", then the same
// with "_2", "_3", ... before ".dat" (all still match "carteira_*.dat", so the wallet list shows
// them). Each candidate is resolved like SalvarCarteira resolves names. The first candidate is
// returned when nothing exists at its path, or when the file there opens with `senha` to a
// secret whose key has exactly the address `endereco` (saving again over the same wallet loses
// nothing). A file that does not open with `senha` is never taken as the same wallet, even if it
// might be: a second file for one wallet is harmless, a lost wallet is not. Each occupied
// candidate costs one unlock attempt (one scrypt derivation). Leaves the active word list as it
// found it. Fails with "endereco invalido" when `endereco` is not 66 lower-case hex characters,
// and with "nenhum nome livre para a carteira" after 1000 occupied candidates.
[[nodiscard]] vobrix::Resultado<std::string> ObterNomeArquivoCarteira(std::string_view endereco,
                                                                      std::string_view senha);

// Saves a new or restored wallet: the name from ObterNomeArquivoCarteira (never another
// wallet's file), then `segredo` written under `senha` by SalvarCarteira. Returns the name.
// Runs scrypt at least once; like ObterNomeArquivoCarteira it switches the active word list
// while it works.
[[nodiscard]] vobrix::Resultado<std::string> SalvarNovaCarteira(std::string_view endereco, std::string_view segredo,
                                                               std::string_view senha);

// --- Wallet directory and list ---------------------------------------------------------

// "moeda_wallet" in $XDG_CONFIG_HOME (when set, non-empty and absolute), else in $HOME/.config
// (when HOME is set and non-empty), else in $FILESDIR (when non-empty), created with mode 0700
// if missing (failures ignored); "." when none of these is available. Reads the environment
// afresh on every call.
[[nodiscard]] std::string ObterDiretorioCarteiras();

// An absolute name, or a name under which something exists relative to the working directory,
// is returned unchanged; any other name is joined (and lexically cleaned) onto the wallet
// directory. A file in the working directory therefore wins over one of the same name in the
// wallet directory, for reading and writing alike.
[[nodiscard]] std::string resolverCaminhoArquivo(std::string_view nome);

// Bare names of "carteira_*.dat" in the working directory (byte order), then "carteira.dat" if
// present there, then full paths of "carteira_*.dat" in the wallet directory whose base name was
// not already listed. Never fails; unreadable directories contribute nothing.
[[nodiscard]] std::vector<std::string> ListarCarteiras();

// --- Address book ------------------------------------------------------------------------

struct Contato {
    std::string Nome;
    std::string Endereco;
    friend bool operator==(const Contato&, const Contato&) = default;
};

// "contatos.json" in the wallet directory.
[[nodiscard]] std::string caminhoContatos();

// The address book in file order; empty when the file is missing, unreadable or not a JSON
// array of contacts.
[[nodiscard]] std::vector<Contato> ListarContatos();

// Sets the address of the contact named exactly `nome` (byte for byte), or appends a new
// contact; rewrites "contatos.json" atomically with mode 0600. The address must pass
// ValidarEnderecoDestino (its error is returned unchanged) and is stored in its canonical
// lower-case form; the name is not judged. Also fails when a text is not valid UTF-8 or the
// write fails.
//
// The read-modify-write holds an exclusive lock on the wallet directory, so saves from
// several windows or threads never lose each other's entries. The lock is waited for at most
// `esperaTrava`; when something else still holds it by then, the save fails with
// kErroContatosEmUso and changes nothing. A book that exists but cannot be read is never
// overwritten: it is first renamed "contatos.json.ilegivel-<time>" and the returned text says
// so (empty otherwise), for the user to be told once.
inline constexpr std::chrono::milliseconds kEsperaTravaContatos{5000};
inline constexpr const char* kErroContatosEmUso =
    "catalogo de contatos bloqueado por outro programa (talvez outra janela da carteira); "
    "tente novamente em instantes";
[[nodiscard]] vobrix::Resultado<std::string> SalvarContato(std::string_view nome, std::string_view endereco,
                                                           std::chrono::milliseconds esperaTrava = kEsperaTravaContatos);

}  // namespace wallet
