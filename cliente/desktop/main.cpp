// vobrix-wallet: the desktop wallet's entry.

#include <QApplication>

#include "ui/aplicacao.h"
#include "wallet/chaves.h"

int main(int argc, char* argv[]) {
    // Before anything can generate or check a mnemonic.
    wallet::DefinirListaAtiva(wallet::Idioma::Portugues);

    QApplication app(argc, argv);
    ui::PrepararAplicacao(app);
    const auto janela = ui::Iniciar(app);
    janela->show();
    return QApplication::exec();
}
