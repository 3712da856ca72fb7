/*
 * Turns the loaded history into CSV text and writes it to a file. Exportar picks the entries to
 * write, either a given index list or the first quantas. It builds each row with Linha and passes
 * the text to the atomic writer in pieces once a piece reaches kTamanhoParte. Linha takes its
 * values from Historico::completa and the contact's full name from the Agenda. Every text column
 * goes through CampoTexto, which adds the formula guard and then applies Campo's quoting.
 */
#include "ui/exportar_csv.h"

#include <string>

#include "comum/valor.h"
#include "wallet/arquivos.h"

namespace ui::csv {
namespace {

// Written in pieces of about this size.
constexpr std::size_t kTamanhoParte = 1u << 20;

std::string numero(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string Campo(std::string_view texto) {
    // Quoting is needed for a comma, a double quote, CR or LF anywhere, or a space at either end.
    // For example, a,b becomes "a,b", and say "hi" becomes "say ""hi""".
    const bool aspas = texto.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!texto.empty() && (texto.front() == ' ' || texto.back() == ' '));
    if (!aspas) return std::string(texto);
    std::string s;
    s.reserve(texto.size() + 2);
    s += '"';
    for (char c : texto) {
        if (c == '"') s += '"';
        s += c;
    }
    s += '"';
    return s;
}

std::string CampoTexto(std::string_view texto) {
    // The apostrophe goes in before Campo runs, so the result is still quoted when needed: =1+1
    // becomes '=1+1, while -1,5 becomes "'-1,5" because of its comma.
    if (!texto.empty() && std::string_view("=+-@\t\r").find(texto.front()) != std::string_view::npos) {
        return Campo("'" + std::string(texto));
    }
    return Campo(texto);
}

// Columns follow kCabecalho's order. Each amount appears twice, as the raw integer and formatted
// with 8 decimals. The contact column uses the full name rather than the shortened display one,
// and is empty when the counterparty is not in the book.
std::string Linha(const historico::Historico& h, const historico::Agenda& agenda, std::size_t i) {
    const bloco::TransacaoHistorico e = h.completa(i);
    const historico::Linha& l = h.linha(i);
    const std::string* contato = agenda.nomeCompleto(h, i);
    std::string s;
    s.reserve(512);
    s += l.recebida() ? "recebida" : "enviada";
    s += ',' + numero(e.Valor) + ',' + vobrix::valor::FormatarTovrel(e.Valor, 8);
    s += ',' + numero(e.Taxa) + ',' + vobrix::valor::FormatarTovrel(e.Taxa, 8);
    s += ',' + CampoTexto(e.De) + ',' + CampoTexto(e.Para) + ',' + CampoTexto(contato != nullptr ? *contato : "");
    s += ',' + numero(e.Nonce) + ',' + numero(e.BlocoAltura) + ',' + std::to_string(e.Timestamp);
    s += e.Confirmada ? ",sim," : ",nao,";
    s += CampoTexto(e.BlocoHash) + ',' + CampoTexto(e.Assinatura) + "\r\n";
    return s;
}

vobrix::Resultado<std::size_t> Exportar(const std::string& caminho, const historico::Historico& h,
                                        const historico::Agenda& agenda,
                                        std::optional<std::span<const std::uint32_t>> indices, std::size_t quantas,
                                        std::stop_token parar) {
    // With indices, the count is theirs. Without them, quantas is capped at the history's length:
    // quantas 500 over 320 entries gives 320.
    const std::size_t total = indices ? indices->size() : std::min(quantas, h.tamanho());
    std::size_t escritas = 0;
    auto gravado = wallet::arquivos::EscreverArquivoAtomicoEmPartes(
        caminho, 0600, [&](const wallet::arquivos::EscreverParte& escrever) -> vobrix::Resultado<void> {
            std::string parte(kCabecalho);
            for (std::size_t n = 0; n < total; ++n) {
                const std::size_t i = indices ? (*indices)[n] : n;
                // An index past the end is skipped and is not counted in the result.
                if (i >= h.tamanho()) continue;
                parte += Linha(h, agenda, i);
                ++escritas;
                // A piece goes to the writer only once it holds at least kTamanhoParte bytes, and
                // cancellation is checked only at those points. The last, shorter piece goes out
                // after the loop.
                if (parte.size() >= kTamanhoParte) {
                    if (parar.stop_requested()) return vobrix::falha("exportação cancelada");
                    if (!escrever(parte)) return {};
                    parte.clear();
                }
            }
            (void)escrever(parte);
            return {};
        });
    if (!gravado) return std::unexpected(std::move(gravado).error());
    return escritas;
}

}  // namespace ui::csv
