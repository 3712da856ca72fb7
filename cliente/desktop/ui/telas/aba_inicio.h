#pragma once
// The home section's balance card. UI thread only.

#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <functional>

namespace ui {

class VinculoTexto;

// The balance card: the address with a copy button, the two balance texts, which follow their
// bindings, an eye beside them that hides every amount (ui/privacidade.h), and the way to send
// and to receive.
[[nodiscard]] QWidget* CriarCryptoCard(const QString& endereco, VinculoTexto* saldo, VinculoTexto* saldoTovrel,
                                       QMainWindow* janela, std::function<void()> enviar,
                                       std::function<void()> receber);

}  // namespace ui
