/*
 * Opens the login screen when any saved wallet is listed, otherwise the setup screen.
 */
#include "ui/telas.h"

#include "wallet/storage.h"

namespace ui {

void ExibirTelaInicial(QMainWindow* janela) {
    if (!wallet::ListarCarteiras().empty()) {
        ExibirTelaLogin(janela);
    } else {
        ExibirTelaSetup(janela);
    }
}

}  // namespace ui
