/*
 * Builds the two confirmations asked before a send or a save. ConferirTaxa runs `seguir` at once
 * unless wallet::TaxaAcimaDoTeto flags the fee; otherwise it writes a message with the fee in VBX
 * and tovrel, its multiple of the usual fee, and a reason that depends on who named it.
 * ConferirDestino asks wallet for look-alikes among the book and the counterparties, shows up to
 * three side by side in groups and counts the rest. Both hand the question to MostrarAviso with a
 * callback from seSim, so `seguir` runs only later, on a yes.
 */
#include "ui/avisos_envio.h"

#include <QLocale>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "comum/texto_exibicao.h"
#include "comum/valor.h"
#include "ui/componentes/campos.h"
#include "ui/componentes/dialogos.h"
#include "wallet/transferencia.h"

namespace ui {
namespace {

// More look-alikes than this are counted, not shown: the box must fit on a screen.
constexpr std::size_t kParecidosMostrados = 3;

// A count as a Brazilian reader groups it: 95.000.000.000.
QString agrupado(std::uint64_t n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qulonglong{n}); }

// Integer division rounds down, so any remainder means the true multiple lies above the count
// shown: were the usual fee 1000, a fee of 2500 gives vezes 2 and the text "mais de 2".
QString vezesATaxaUsual(std::uint64_t taxa) {
    const std::uint64_t vezes = taxa / wallet::kTaxaUsual;
    if (taxa % wallet::kTaxaUsual == 0) return QStringLiteral("Equivale a %1 vezes").arg(agrupado(vezes));
    return QStringLiteral("Equivale a mais de %1 vezes").arg(agrupado(vezes));
}

// Yes runs `seguir`; the window may have moved on by then, which is the caller's to check.
std::function<void(bool)> seSim(std::function<void()> seguir) {
    // The answer arrives here; an empty `seguir` is tolerated, as on the direct paths.
    return [seguir = std::move(seguir)](bool sim) {
        if (sim && seguir) seguir();
    };
}

}  // namespace

void ConferirTaxa(QWidget* janela, std::uint64_t taxa, OrigemTaxa origem, std::function<void()> seguir) {
    if (!wallet::TaxaAcimaDoTeto(taxa)) {
        if (seguir) seguir();
        return;
    }
    const QString porque = origem == OrigemTaxa::No
                               ? QStringLiteral("Esse valor foi informado pelo nó conectado. Um nó malicioso pode "
                                                "cobrar uma taxa abusiva, e ela sai do seu saldo junto com a quantia.")
                               : QStringLiteral("Confira o valor digitado no campo de taxa: ela sai do seu saldo junto "
                                                "com a quantia.");
    // All five markers are filled in a single arg call, so a '%' inside a substituted text is not
    // taken for a further marker.
    const QString mensagem =
        QStringLiteral("⚠️  A taxa desta transação está muito acima do normal.\n\n"
                       "• Taxa: %1 VBX (%2 tovrel)\n"
                       "• %3 a taxa usual de %4 tovrel\n\n"
                       "%5\n\n"
                       "Deseja continuar mesmo assim?")
            .arg(ParaQString(vobrix::valor::FormatarTovrel(taxa, 8)), agrupado(taxa), vezesATaxaUsual(taxa),
                 agrupado(wallet::kTaxaUsual), porque);
    MostrarAviso(janela, QStringLiteral("Taxa Muito Alta"), mensagem, seSim(std::move(seguir)));
}

void ConferirDestino(QWidget* janela, std::string_view destino, std::span<const wallet::Contato> agenda,
                     const wallet::Contrapartes& contrapartes, UsoDestino uso, std::function<void()> seguir) {
    const std::vector<wallet::EnderecoParecido> parecidos =
        wallet::EnderecosParecidos(destino, agenda, contrapartes.enderecos());
    if (parecidos.empty()) {
        if (seguir) seguir();
        return;
    }
    const bool transferencia = uso == UsoDestino::Transferencia;
    QString mensagem = QStringLiteral(
        "⚠️  Este endereço se parece com um endereço que você já conhece, mas não é o mesmo. Golpistas criam "
        "endereços com o mesmo começo e o mesmo fim de um endereço conhecido para enganar quem confere só as pontas.");
    // Only the first kParecidosMostrados entries are shown, in the order EnderecosParecidos
    // returned them.
    for (std::size_t i = 0; i < parecidos.size() && i < kParecidosMostrados; ++i) {
        const wallet::EnderecoParecido& p = parecidos[i];
        const wallet::GruposComparados grupos = wallet::CompararEmGrupos(destino, p.endereco);
        // An entry without a name came from the history; a contact's name is passed through
        // TextoExibivel with the name limit before it is shown.
        const QString origem =
            p.nome.empty() ? QStringLiteral("Conhecido, do seu histórico de transações:")
                           : QStringLiteral("Conhecido, do contato “%1”:")
                                 .arg(ParaQString(vobrix::TextoExibivel(p.nome, vobrix::kMaximoCaracteresNome)));
        mensagem += QStringLiteral("\n\n%1\n%2\n%3\n%4")
                        .arg(origem, ParaQString(grupos.conhecido),
                             transferencia ? QStringLiteral("Destino:") : QStringLiteral("Endereço a salvar:"),
                             ParaQString(grupos.destino));
    }
    // With 5 look-alikes, 3 are shown and outros is 2, giving the plural text; with 4, the
    // singular one.
    if (parecidos.size() > kParecidosMostrados) {
        const std::size_t outros = parecidos.size() - kParecidosMostrados;
        mensagem += outros == 1 ? QStringLiteral("\n\nE mais 1 endereço parecido.")
                                : QStringLiteral("\n\nE mais %1 endereços parecidos.").arg(agrupado(outros));
    }
    mensagem += QStringLiteral("\n\nOs grupos entre colchetes são os que diferem.\n\n");
    mensagem += transferencia ? QStringLiteral("Deseja continuar mesmo assim?")
                              : QStringLiteral("Deseja salvar o contato mesmo assim?");
    MostrarAviso(janela, QStringLiteral("Endereço Parecido"), mensagem, seSim(std::move(seguir)));
}

}  // namespace ui
