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
// Each opens a QMessageBox over the window and returns at once; the box deletes itself when
// answered. Tests find the open one through these object names and click its buttons.

inline constexpr char kDialogoErro[] = "dialogoErro";
inline constexpr char kDialogoInformacao[] = "dialogoInformacao";
inline constexpr char kDialogoConfirmacao[] = "dialogoConfirmacao";

QMessageBox* MostrarErro(QWidget* janela, const QString& mensagem);
QMessageBox* MostrarErro(QWidget* janela, const vobrix::Erro& erro);
QMessageBox* MostrarInformacao(QWidget* janela, const QString& titulo, const QString& mensagem);
// `resposta` runs once: true for "Sim"; false for "Não", Escape or closing the box. It never
// runs if the window is gone first.
QMessageBox* MostrarConfirmacao(QWidget* janela, const QString& titulo, const QString& mensagem,
                                std::function<void(bool)> resposta);

}  // namespace ui
