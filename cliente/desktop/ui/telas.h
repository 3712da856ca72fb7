#pragma once
// The screens. Each one takes the main window and replaces its whole content; there is no
// stack of screens: "back" actions call ExibirTelaInicial again.

#include <QMainWindow>

namespace ui {

// The first screen: the login screen when a wallet file exists, the creation screen otherwise.
// Decided afresh on every call.
void ExibirTelaInicial(QMainWindow* janela);

void ExibirTelaLogin(QMainWindow* janela);
void ExibirTelaSetup(QMainWindow* janela);

}  // namespace ui
