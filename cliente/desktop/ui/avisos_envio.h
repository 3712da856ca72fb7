#pragma once
// The warnings asked before coins leave or a contact is saved when something looks wrong: a
// fee far above the usual, or a destination that looks like a known address without being
// it. The send section, the offline signer and the address book ask them alike, each a
// window-modal question with "Não" as the default; only "Sim" goes on.
//
// UI thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "wallet/parecidos.h"
#include "wallet/storage.h"

namespace ui {

// Who named the fee: the node (its fee query) or the user (the offline signer's entry).
enum class OrigemTaxa { No, Digitada };

// When `taxa` (tovrel) is above the ceiling, asks whether to go on and runs `seguir` on "Sim";
// runs it at once otherwise.
void ConferirTaxa(QWidget* janela, std::uint64_t taxa, OrigemTaxa origem, std::function<void()> seguir);

// What the destination is for: a transfer (sent or signed) or a contact being saved.
enum class UsoDestino { Transferencia, Contato };

// When `destino` looks like an address of `agenda` or of `contrapartes` without being one of
// the book's (EnderecosParecidos), asks whether to go on, showing both side by side, and runs
// `seguir` on "Sim"; runs it at once otherwise.
void ConferirDestino(QWidget* janela, std::string_view destino, std::span<const wallet::Contato> agenda,
                     const wallet::Contrapartes& contrapartes, UsoDestino uso, std::function<void()> seguir);

}  // namespace ui
