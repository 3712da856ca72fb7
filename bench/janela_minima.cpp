// The yardstick of bench/inicio_janela.sh: the least a Qt Widgets program does before its
// first frame, with the wallet's window size and the same platform plugin.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.resize(1020, 680);
    janela.setCentralWidget(new QLabel(QStringLiteral("Vobrix")));
    janela.show();
    return QApplication::exec();
}
