#pragma once
// The phone layout's navigation: a header with the brand, status and theme button, and a
// bottom bar with four entries of its own. UI thread only.

#include <QString>
#include <QWidget>

#include <functional>

namespace ui {

class VinculoTexto;

// The status line follows `statusText`.
[[nodiscard]] QWidget* CriarHeaderMobile(VinculoTexto* statusText, std::function<void()> onToggleTheme);

// "Início", "Enviar", "Receber" and "Ajustes"; the entry of `currentId` is highlighted.
[[nodiscard]] QWidget* CriarBottomNavBar(const QString& currentId, std::function<void(const QString&)> onSelect);

}  // namespace ui
