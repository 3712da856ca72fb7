#pragma once
// The password change of the open wallet: a dialog over the window. UI thread only.

#include <QDialog>
#include <QMainWindow>
#include <QString>

namespace ui {

inline constexpr char kDialogoAlterarSenha[] = "dialogoAlterarSenha";

// Opens the dialog for the wallet file `nomeArquivo` (as the screen that opened the wallet
// knows it): current password, new password and its confirmation, with the same rules as at
// creation. The file is re-encrypted off the UI thread; the outcome is the window's and is
// shown whatever the window shows by then. Returns the dialog, which deletes itself when
// closed.
QDialog* AbrirAlterarSenha(QMainWindow* janela, const QString& nomeArquivo);

}  // namespace ui
