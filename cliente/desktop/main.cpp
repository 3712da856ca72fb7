// vobrix-wallet: the desktop wallet's entry.

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/aplicacao.h"
#include "ui/tarefas.h"
#include "wallet/chaves.h"
#include "wallet/segredo.h"
#include "wallet/storage.h"

namespace {

// Longer than anything in the background may take once cancelled: the longest is a contact
// save waiting out the address book's lock, then writing it.
constexpr std::chrono::milliseconds kEsperaEncerramento = wallet::kEsperaTravaContatos + std::chrono::seconds(3);

}  // namespace

int main(int argc, char* argv[]) {
    // Before any key exists: a crash must never leave one in a core file.
    wallet::DesativarDespejosDeMemoria();
    // Before anything can generate or check a mnemonic.
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);

    QApplication app(argc, argv);
    ui::PrepararAplicacao(app);
    int codigo = 0;
    {
        const auto janela = ui::Iniciar(app);
        janela->show();
        codigo = QApplication::exec();
    }
    if (!ui::EncerrarSegundoPlano(kEsperaEncerramento)) {
        // Something is stuck beyond any reason. Every file is written whole at the moment of
        // its change, so ending here loses nothing; going on into the exit-time clean-up with
        // it still running could crash halfway through.
        std::fflush(nullptr);
        std::_Exit(codigo);
    }
    return codigo;
}
