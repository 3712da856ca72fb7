#pragma once
// The shared cards and the logo.
//
// UI thread only. Included through ui/components.h.

#include <QColor>
#include <QString>
#include <QWidget>

namespace ui {

// --- Cards and logo ---------------------------------------------------------------------------

// The square logo: a green rounded square with the dark initial, `tamanho` on each side.
[[nodiscard]] QWidget* CriarLogoVobrix(double tamanho);

// `conteudo` framed as a rounded card: filled with `preenchimento` (the theme's
// "inputBackground" when invalid), outlined in "separator", the theme's padding inside.
[[nodiscard]] QWidget* CriarCardCustomizado(QWidget* conteudo, QColor preenchimento = {});

// The fill of the cards that frame a section or an access screen, for the scheme in force:
// #FFFFFF when it is "light", #0C1022 otherwise.
[[nodiscard]] QColor CorCardSecao();

// Longer than 16 characters: the first 8, "..." and the last 8; otherwise unchanged.
[[nodiscard]] QString EncurtarEndereco(const QString& endereco);

}  // namespace ui
