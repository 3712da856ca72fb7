#pragma once
// Helpers for tests that build real Qt widgets (offscreen).
//
// Linking this library gives the test process one QApplication, prepared like the real
// program's (fonts, style, Portuguese), created before the first test and destroyed after
// the last.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QApplication;

namespace apoio {

[[nodiscard]] QApplication* Aplicacao();

// A throw-away user profile: HOME and XDG_CONFIG_HOME point into a fresh temporary directory
// (and the working directory too, when asked) until the object is destroyed.
class PerfilTemporario {
public:
    explicit PerfilTemporario(bool mudarDiretorio = false);
    ~PerfilTemporario();
    PerfilTemporario(const PerfilTemporario&) = delete;
    PerfilTemporario& operator=(const PerfilTemporario&) = delete;

    [[nodiscard]] QString raiz() const { return dir_.path(); }
    [[nodiscard]] QString configuracao() const { return dir_.path() + QStringLiteral("/config"); }
    // Writes `conteudo` to `relativo` under the configuration directory, creating folders.
    void escreverConfiguracao(const QString& relativo, const QByteArray& conteudo) const;

private:
    QTemporaryDir dir_;
    std::optional<QByteArray> homeAnterior_;
    std::optional<QByteArray> xdgAnterior_;
    QString diretorioAnterior_;
};

// The only descendant of `raiz` named `nomeObjeto`; null when there is none.
template <typename T = QWidget>
[[nodiscard]] T* Achar(const QWidget* raiz, const QString& nomeObjeto) {
    return raiz->findChild<T*>(nomeObjeto);
}

// A descendant whose visible text (label, button, entry) is exactly `texto`.
[[nodiscard]] QWidget* AcharPorTexto(const QWidget* raiz, const QString& texto);

// Processes events until `condicao` holds or `limite` passes; returns the last value.
bool EsperarAte(const std::function<bool()>& condicao,
                std::chrono::milliseconds limite = std::chrono::seconds(10));

// The open (visible) message box named `nomeObjeto` (the kDialogo* names), if any.
[[nodiscard]] QMessageBox* DialogoAberto(const char* nomeObjeto);

// Clicks `botao` of the open message box `nomeObjeto` and lets the answer run.
// Returns false when no such box is open.
bool ResponderDialogo(const char* nomeObjeto, QMessageBox::StandardButton botao);

// Answers every message box, with "Não" where there is one (nothing gets confirmed) and OK
// elsewhere, until none is open: a window's dialogs wait in line, so closing one opens the
// next. Leaves the next test a clean screen.
void FecharTodosDialogos();

// Lays out and renders `w` as it would be on screen.
[[nodiscard]] QImage Renderizar(QWidget* w);

}  // namespace apoio
