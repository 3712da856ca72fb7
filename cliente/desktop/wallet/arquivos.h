#pragma once
// File-system helpers of the wallet layer: lexical path cleaning, bounded reads and atomic
// replacement of a file. Nothing here throws.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comum/erro.h"

namespace wallet::arquivos {

// The shortest path naming the same file by pure lexical processing: repeated "/" collapse,
// "." elements go, "name/.." pairs cancel, ".." at the root is dropped. "" becomes ".".
[[nodiscard]] std::string LimparCaminho(std::string_view caminho);

// `a` and `b` joined by "/" and cleaned; an empty part is left out ("" and "" give "").
[[nodiscard]] std::string JuntarCaminho(std::string_view a, std::string_view b);

// Everything before the last "/", cleaned ("." when there is no "/").
[[nodiscard]] std::string Diretorio(std::string_view caminho);

// Whether anything (file, directory, link target...) exists at `caminho`.
[[nodiscard]] bool Existe(const std::string& caminho);

// Creates `caminho` and its missing parents with exactly `modo`, whatever the umask; failures
// are ignored (the caller's later reads and writes report them). Directories that already
// exist keep their mode.
void CriarDiretorios(const std::string& caminho, mode_t modo);

// Names of the entries of `diretorio` that begin with `prefixo` and end with `sufixo` (the two
// may not overlap), in ascending byte order. An unreadable directory gives none.
[[nodiscard]] std::vector<std::string> ListarNomes(const std::string& diretorio, std::string_view prefixo,
                                                   std::string_view sufixo);

// The whole content of the regular file at `caminho`. Refuses anything that is not a regular
// file (a FIFO would block forever) and files larger than `limite` bytes. The error text
// names the path and the reason.
[[nodiscard]] vobrix::Resultado<std::string> LerArquivo(const std::string& caminho, std::size_t limite);

// Replaces the file at `caminho` with `conteudo`, mode `modo` whatever the umask, so that a
// crash or a failed step leaves either the old file or the new one, never a mix: a temporary
// file in the same directory (created exclusively, not following links) is written, flushed to
// disk and renamed over the target, then the directory is flushed. On any failure before the
// rename the temporary file is removed and the target is untouched. Temporary files of earlier
// saves of the same target that a crash left behind (ours, regular, older than ten minutes)
// are removed first.
[[nodiscard]] vobrix::Resultado<void> EscreverArquivoAtomico(const std::string& caminho, std::string_view conteudo,
                                                             mode_t modo);

// The same for content too large to hold at once (a long export), made piece by piece:
// `produzir` gets a function that writes one piece and says whether it was written (false once
// a write failed; the reason is then the result). An error `produzir` returns (a cancellation,
// say) is the result too, and the target is left untouched.
using EscreverParte = std::function<bool(std::string_view parte)>;
[[nodiscard]] vobrix::Resultado<void> EscreverArquivoAtomicoEmPartes(
    const std::string& caminho, mode_t modo, const std::function<vobrix::Resultado<void>(const EscreverParte&)>& produzir);

}  // namespace wallet::arquivos
