// The minimal window of bench/janela_minima.cpp built with the wallet's libraries, to split the
// wallet's start-up into what loading those libraries costs (--so-bibliotecas) and what the
// wallet's look costs on top (by default: its style, fonts with colour emoji, palette and style
// sheet, and one label and one button with an emoji), before any screen is built.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "network/api_cliente.h"
#include "ui/aplicacao.h"
#include "ui/theme.h"

int main(int argc, char* argv[]) {
    const bool soBibliotecas = argc > 1 && std::strcmp(argv[1], "--so-bibliotecas") == 0;
    // Keeps the network library linked, as it is in the wallet.
    network::SetNodeURL(std::string(network::kNodeURLPadrao));
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.resize(ui::kLarguraJanela, ui::kAlturaJanela);
    if (soBibliotecas) {
        janela.setCentralWidget(new QLabel(QStringLiteral("Vobrix")));
    } else {
        ui::PrepararAplicacao(app);
        ui::DefinirTema(&app, QStringLiteral("dark"));
        auto* conteudo = new QWidget;
        auto* caixa = new QVBoxLayout(conteudo);
        caixa->addWidget(new QLabel(QStringLiteral("Vobrix")));
        caixa->addWidget(new QPushButton(QStringLiteral("🔓  Desbloquear Carteira")));
        janela.setCentralWidget(conteudo);
    }
    janela.show();
    return QApplication::exec();
}
