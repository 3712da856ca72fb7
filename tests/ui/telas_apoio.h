#pragma once
// Helpers shared by the tests of the screens.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "qt_apoio.h"
#include "ui/components.h"
#include "ui/tarefas.h"
#include "ui/theme.h"

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QStringList& lista, std::ostream* saida) {
    *saida << '{' << lista.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace telas_apoio {

// Where no node listens: a fake node's address after it is gone.
std::string EnderecoSemNo();

// The text of the open dialog `nome`, which is then answered with OK; "<nenhum>" when none
// is open.
QString FecharDialogo(const char* nome);

// Waits for every background task (the claim among them) and lets its hand-over run.
void EsperarSegundoPlano();

// Waits until the action `botao` started (a save or an unlock, off the UI thread) has handed
// its result back: the button is usable again, or its screen is no longer the window's
// content. At once for an action that ended on the spot.
bool EsperarAcao(const QMainWindow& janela, QAbstractButton* botao);

// Presses `botao`, then EsperarAcao.
bool PressionarEEsperar(const QMainWindow& janela, QAbstractButton* botao);

// The focusable widgets of `raiz` in the order Tab visits them, from `primeiro`, by object name.
QStringList OrdemTab(QWidget* primeiro);

// The widgets Tab stops at, from `primeiro` round the whole cycle, that a screen reader could
// not name (no object name or no accessible name), by class: empty when there are none.
QStringList ParadasSemNome(QWidget* primeiro);

// The accessible names of every entry, select and button under `raiz` that has none: empty
// when all have one.
QStringList SemNomeAcessivel(const QWidget* raiz);

// A fixture for a screen in a real window (1020 × 680) on a throw-away profile: dark scheme,
// desktop layout, Portuguese word list, no node reachable and the status poll slowed to one
// per frame. Afterwards the window is emptied, its poll and every background task have
// ended, every dialog is answered and those settings are back to their defaults, so tests
// cannot leak into each other.
class TesteDeTela : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    apoio::PerfilTemporario perfil;
    QMainWindow janela;
};

// The wallet file's bytes; empty when it cannot be read.
QByteArray LerArquivo(const QString& caminho);

// The dashboard's own address (the balance card's tooltip); empty when no dashboard shows.
QString EnderecoNoDashboard(const QMainWindow& janela);

// A public key that begins and ends as `original` does (6 and 4 characters) with another
// middle: the look-alike an address poisoner would make. `original` itself when none is found.
std::string EnderecoParecido(const std::string& original);

}  // namespace telas_apoio
