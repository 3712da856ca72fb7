#pragma once
// Start-up: the application's look and language, then the one main window.

#include <QMainWindow>
#include <QString>

#include <memory>

class QApplication;

namespace ui {

inline constexpr char kTituloJanela[] = "Vobrix Desktop Wallet | Next-Gen Fast Finality";
inline constexpr int kLarguraJanela = 1020;
inline constexpr int kAlturaJanela = 680;

// Identity, style, fonts (Noto Sans with Noto Color Emoji, so emoji come out in colour) and
// Qt's own texts in Brazilian Portuguese. Call once, right after creating the application.
void PrepararAplicacao(QApplication& app);

// Applies the stored scheme and node address, sets "icon.png" from the working directory as
// the icon when it is a regular file (a link to one will do) of at most 1 MiB holding a PNG
// (else the window takes the icon theme's io.vobrix.wallet, else the copy built into the
// program, right after its first frame), and opens the main window on the first screen (not
// shown yet). Nothing else of that name (a FIFO, a device) is ever opened.
[[nodiscard]] std::unique_ptr<QMainWindow> Iniciar(QApplication& app);

}  // namespace ui
