#pragma once
// The details of one history entry: every field the node gave for it, in full and selectable,
// with a button that copies each address. UI thread only.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <string>

#include "bloco/bloco.h"

namespace ui {

inline constexpr char kDialogoDetalhesTransacao[] = "dialogoDetalhesTransacao";

struct DetalhesTransacao {
    bloco::TransacaoHistorico entrada;  // as decoded, texts already safe to show
    bool recebida = false;
    // Shown beside each address: the contact's name, "esta carteira", or nothing.
    std::string nomeDe;
    std::string nomePara;
};

// Opens the details over `janela`'s window, window-modal (open(), never exec()); the dialog
// deletes itself when closed, and goes with the window's other dialogs when the wallet locks.
// Amounts show in full even while hidden elsewhere: the user asked for this one entry.
QDialog* AbrirDetalhesTransacao(QWidget* janela, const DetalhesTransacao& detalhes);

}  // namespace ui
