#pragma once
// The history as a CSV file: UTF-8, a header row, fields quoted as RFC 4180 says, rows ended
// by CRLF. Amounts are exact, in tovrel and in VBX with 8 decimals (integer arithmetic).
//
// A text that a spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a tab
// or a carriage return) gets a leading apostrophe: a node's or a contact's text must not run
// as one when the file is opened. Numbers are written as they are.
//
// Qt-free; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "comum/erro.h"
#include "ui/historico_dados.h"

namespace ui::csv {

inline constexpr std::string_view kCabecalho =
    "direcao,valor_tovrel,valor_vbx,taxa_tovrel,taxa_vbx,de,para,contato,nonce,bloco_altura,timestamp,"
    "confirmada,bloco_hash,assinatura\r\n";

// `texto` as one field: between double quotes, inner ones doubled, when it holds a comma, a
// double quote, CR or LF (or begins or ends with a space); as it is otherwise.
[[nodiscard]] std::string Campo(std::string_view texto);

// A text field: Campo of the text, after the formula guard above.
[[nodiscard]] std::string CampoTexto(std::string_view texto);

// The row of entry `i` of `h`, CRLF included.
[[nodiscard]] std::string Linha(const historico::Historico& h, const historico::Agenda& agenda, std::size_t i);

// Writes the header and the rows of the entries `indices` of `h` in that order (with no
// indices, the first `quantas` entries) to `caminho`, through the wallet layer's atomic writer
// with mode 0600, in pieces: a long history is never held as one text. `parar` cancels (the
// target is then untouched). Gives the number of rows written.
[[nodiscard]] vobrix::Resultado<std::size_t> Exportar(const std::string& caminho, const historico::Historico& h,
                                                      const historico::Agenda& agenda,
                                                      std::optional<std::span<const std::uint32_t>> indices,
                                                      std::size_t quantas, std::stop_token parar = {});

}  // namespace ui::csv
