/*
 * Builds the phone layout's two bars: a header with logo, name, a status label bound to a text
 * link and a theme button, and a bottom bar with one button per section that has a mobile caption.
 * Each bar stacks a flat coloured rectangle under its content, with a one-pixel separator on its
 * inner edge. Colours are chosen from the theme name when the bar is built, so a theme switch
 * needs the bars rebuilt.
 */
#include "ui/telas/mobile_nav.h"

#include <QLabel>
#include <QPushButton>

#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/theme.h"

namespace ui {
namespace {

QWidget* linhaSeparadora() {
    auto* linha = new Retangulo(CorTema(u"separator"));
    linha->definirTamanhoMinimo(QSize(0, 1));
    // A zero minimum width lets the line stretch to any width; the fixed height keeps it one pixel
    // thick whatever the layout offers.
    linha->setFixedHeight(1);
    return linha;
}

}  // namespace

QWidget* CriarHeaderMobile(VinculoTexto* statusText, std::function<void()> onToggleTheme) {
    const bool clara = temaAtual() == u"light";
    QLabel* status =
        RotuloVinculado(statusText, {.alinhamento = Qt::AlignTrailing | Qt::AlignVCenter, .monoespacado = true});
    status->setObjectName(QStringLiteral("rotuloStatusRede"));
    QWidget* linha = ComMargem(Horizontal({
        CriarLogoVobrix(28),
        Rotulo(QStringLiteral("Vobrix"), {.negrito = true}),
        Espacador,
        status,
        Botao(clara ? QStringLiteral("🌙") : QStringLiteral("☀️"), QStringLiteral("botaoAlternarTema"),
              std::move(onToggleTheme)),
    }));
    QWidget* cabecalho = Sobreposto({
        new Retangulo(clara ? QColor(0xF8, 0xFA, 0xFC) : QColor(0x08, 0x0B, 0x16)),
        Borda(nullptr, linhaSeparadora(), nullptr, nullptr, linha),
    });
    cabecalho->setObjectName(QStringLiteral("headerMobile"));
    return cabecalho;
}

QWidget* CriarBottomNavBar(const QString& currentId, std::function<void(const QString&)> onSelect) {
    std::vector<QWidget*> botoes;
    for (const Secao& s : Secoes()) {
        // Sections with an empty mobile caption get no button, so the grid's column count is only
        // those kept.
        if (s.LegendaMovel.isEmpty()) continue;
        // The id is copied into each callback, so it stays valid after the loop; the current
        // section alone gets high importance.
        botoes.push_back(Botao(QStringLiteral("%1\n%2").arg(s.Icone, s.LegendaMovel), QStringLiteral("botaoNav_") + s.ID,
                               [onSelect, id = s.ID] { onSelect(id); },
                               s.ID == currentId ? Importancia::Alta : Importancia::Padrao));
    }
    const bool clara = temaAtual() == u"light";
    QWidget* barra = Sobreposto({
        new Retangulo(clara ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x0A, 0x0E, 0x1A)),
        Borda(linhaSeparadora(), nullptr, nullptr, nullptr, ComMargem(Grade(static_cast<int>(botoes.size()), botoes))),
    });
    barra->setObjectName(QStringLiteral("bottomNavBar"));
    return barra;
}

}  // namespace ui
