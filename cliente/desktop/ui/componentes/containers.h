#pragma once
// The window's content and the containers screens are laid out with.
//
// UI thread only. Included through ui/components.h.

#include <QFrame>
#include <QMainWindow>
#include <QScrollArea>
#include <QWidget>

#include <vector>

namespace ui {

// --- The window -----------------------------------------------------------------------------

// Makes `tela` the window's whole content; the previous content is deleted later, when
// control is back in the event loop.
void TrocarTela(QMainWindow* janela, QWidget* tela);

// False on desktop builds; tests and the screenshot tool switch it to build the phone layout.
[[nodiscard]] bool EhDispositivoMovel();
void DefinirDispositivoMovel(bool movel);

// --- Containers -----------------------------------------------------------------------------

// An item of a box: a widget (null ones are skipped) or the flexible Espacador.
struct EspacoFlexivel {};
inline constexpr EspacoFlexivel Espacador{};

class Item {
public:
    Item(QWidget* widget) : widget_(widget) {}  // NOLINT: implicit on purpose, boxes read as lists
    Item(EspacoFlexivel) : espaco_(true) {}     // NOLINT
    [[nodiscard]] QWidget* widget() const noexcept { return widget_; }
    [[nodiscard]] bool espaco() const noexcept { return espaco_; }

private:
    QWidget* widget_ = nullptr;
    bool espaco_ = false;
};

// Items top to bottom / leading to trailing, the theme's padding between them.
[[nodiscard]] QWidget* Vertical(const std::vector<Item>& itens);
[[nodiscard]] QWidget* Horizontal(const std::vector<Item>& itens);

// The centre takes all the space the four edges leave; any of them may be null.
[[nodiscard]] QWidget* Borda(QWidget* topo, QWidget* base, QWidget* esquerda, QWidget* direita,
                             QWidget* centro);

// Row by row, `colunas` equal columns.
[[nodiscard]] QWidget* Grade(int colunas, const std::vector<QWidget*>& celulas);

// Equal cells in `quantas` columns; on a phone, `quantas` rows while the window is taller
// than wide (portrait). A desktop counts as landscape whatever its window's shape.
[[nodiscard]] QWidget* GradeAdaptativa(int quantas, const std::vector<QWidget*>& celulas);

// The content at its preferred size, centred in whatever space it gets.
[[nodiscard]] QWidget* Centralizado(QWidget* conteudo);

// The content with the theme's padding on every side.
[[nodiscard]] QWidget* ComMargem(QWidget* conteudo);

// Layers on the same area, the first at the bottom; every layer fills the whole area and
// the stack is as large as its largest layer wants.
[[nodiscard]] QWidget* Sobreposto(const std::vector<QWidget*>& camadas);

// Scrolls vertically when the content is taller than the space; never horizontally. The content
// becomes the area's widget() when the area is first polished, that is shown.
[[nodiscard]] QScrollArea* RolagemVertical(QWidget* conteudo);

[[nodiscard]] QFrame* Separador();

}  // namespace ui
