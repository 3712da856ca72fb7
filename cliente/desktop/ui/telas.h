#pragma once
// The screens. Each one takes the main window and replaces its whole content; there is no
// stack of screens: "back" actions call ExibirTelaInicial again.
//
// The access screens (login, creation, quiz, restore) hold a typed password or secret text
// only while their action runs; when a screen is replaced its password entries are emptied.

#include <QMainWindow>

#include "wallet/segredo.h"

namespace ui {

// The first screen: the login screen when a wallet file exists, the creation screen otherwise.
// Decided afresh on every call.
void ExibirTelaInicial(QMainWindow* janela);

// A saved wallet is chosen and unlocked with its password. `selecionada` (a name as the list
// shows it) is chosen at first when listed; else the first wallet is.
void ExibirTelaLogin(QMainWindow* janela, const QString& selecionada = {});

// A fresh 12-word mnemonic to write down. If no mnemonic can be made (the system's random
// source failed), an error dialog says why and the window keeps what it showed.
void ExibirTelaSetup(QMainWindow* janela);

// Asks for two words of `mnemonic` (one of positions 1-6, one of 7-12, drawn anew each time
// the screen is built) and a password; saves the wallet, starts its one foundation claim in
// the background and opens the dashboard. A mnemonic of fewer than 12 words shows the
// creation screen instead.
void ExibirQuizVerificacao(QMainWindow* janela, const wallet::TextoSecreto& mnemonic);

// A wallet is brought back from its words or its hexadecimal private key under a new password.
void ExibirTelaRestaurar(QMainWindow* janela);

}  // namespace ui
