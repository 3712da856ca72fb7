#pragma once
// Error, information and confirmation dialogs.
//
// UI thread only. Included through ui/components.h.

#include <QString>
#include <QWidget>

#include <functional>

#include "comum/erro.h"

class QMessageBox;

namespace ui {

// --- Dialogs (window-modal, never blocking) -------------------------------------------------
//
// Each makes a QMessageBox over the window and returns at once. A window shows one box at a
// time: the box opens now if none is open, else when those asked for before it have been
// answered, in order; boxes still waiting go with their window. Once answered, a box deletes
// itself, and when the window's last one closes the keyboard goes back to the field that had it.
// With no window (null) the boxes are windows of their own, in one line of their own.
// Tests find the open one through these object names and click its buttons.

inline constexpr char kDialogoErro[] = "dialogoErro";
inline constexpr char kDialogoInformacao[] = "dialogoInformacao";
inline constexpr char kDialogoConfirmacao[] = "dialogoConfirmacao";
inline constexpr char kDialogoAviso[] = "dialogoAviso";

QMessageBox* MostrarErro(QWidget* janela, const QString& mensagem);
QMessageBox* MostrarErro(QWidget* janela, const vobrix::Erro& erro);
QMessageBox* MostrarInformacao(QWidget* janela, const QString& titulo, const QString& mensagem);
// `resposta` runs once: true for "Sim"; false for "Não", Escape or closing the box. It never
// runs if the window is gone first.
QMessageBox* MostrarConfirmacao(QWidget* janela, const QString& titulo, const QString& mensagem,
                                std::function<void(bool)> resposta);

// A confirmation that warns: something looks wrong and going on may cost the user. Asked as
// MostrarConfirmacao, with "Não" as the default, under a warning badge of its own.
QMessageBox* MostrarAviso(QWidget* janela, const QString& titulo, const QString& mensagem,
                          std::function<void(bool)> resposta);

// Closes every dialog of `janela`'s window, open or waiting, unanswered: a confirmation's
// `resposta` never runs. Dialogs asked for afterwards open as usual.
void FecharDialogos(QWidget* janela);

}  // namespace ui
