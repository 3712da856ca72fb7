#pragma once
// The colour scheme, dark or light.
//
// VobrixTheme answers a fixed table of colour and size names and hands every other
// lookup to the base theme it was built over. Applying a scheme (DefinirTema) installs
// one as the current theme, sets the application palette and one style sheet generated
// from it, so every open window is restyled at once. Widgets that paint themselves read
// the colours they need when they are built: a scheme switch reaches them at the next
// build of their screen.
//
// Everything here runs on the UI thread; temaAtual is not locked.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringView>

#include <memory>

class QApplication;

namespace ui {

// The values follow the toolkit convention: 0 is dark, 1 is light.
enum class Variante { Escura = 0, Clara = 1 };

// How a piece of text is set, for font lookups.
struct EstiloFonte {
    bool negrito = false;
    bool italico = false;
    bool monoespacado = false;
};

// The lookups every theme answers. TemaPadrao is the one the application starts with.
class Tema {
public:
    virtual ~Tema() = default;
    [[nodiscard]] virtual QColor Cor(QStringView nome, Variante variante) const = 0;
    [[nodiscard]] virtual QFont Fonte(EstiloFonte estilo) const = 0;
    [[nodiscard]] virtual QIcon Icone(QStringView nome) const = 0;
    [[nodiscard]] virtual int Tamanho(QStringView nome) const = 0;
};

// The toolkit's default: colours taken from Qt's standard palette for the light variant and
// a neutral dark counterpart; unknown colour names give transparent, unknown sizes 0.
class TemaPadrao final : public Tema {
public:
    [[nodiscard]] QColor Cor(QStringView nome, Variante variante) const override;
    [[nodiscard]] QFont Fonte(EstiloFonte estilo) const override;
    [[nodiscard]] QIcon Icone(QStringView nome) const override;
    [[nodiscard]] int Tamanho(QStringView nome) const override;
};

class VobrixTheme final : public Tema {
public:
    VobrixTheme(std::shared_ptr<const Tema> base, Variante variante);

    // The requested variant is ignored: the object's own variant decides.
    [[nodiscard]] QColor Cor(QStringView nome, Variante variante) const override;
    [[nodiscard]] QFont Fonte(EstiloFonte estilo) const override;
    [[nodiscard]] QIcon Icone(QStringView nome) const override;
    [[nodiscard]] int Tamanho(QStringView nome) const override;

    [[nodiscard]] Variante variante() const noexcept { return variante_; }
    [[nodiscard]] const std::shared_ptr<const Tema>& base() const noexcept { return base_; }

    // Shorthand for the object's own variant.
    [[nodiscard]] QColor Cor(QStringView nome) const { return Cor(nome, variante_); }

private:
    std::shared_ptr<const Tema> base_;
    Variante variante_;
};

// A new theme for `variante` over the theme in force right now (the base of the installed
// VobrixTheme, or TemaPadrao before any was installed).
[[nodiscard]] std::shared_ptr<const VobrixTheme> NovoVobrixTheme(Variante variante);

// Sets temaAtual to `nome` exactly as given. With an application: stores `nome` in the
// preference "tema" and installs the light theme when `nome` is exactly "light", the dark
// one for anything else.
void DefinirTema(QApplication* app, const QString& nome);

// "dark" → "light", anything else → "dark"; returns temaAtual after the switch.
QString AlternarTema(QApplication* app);

// What DefinirTema last received; "dark" until then.
[[nodiscard]] const QString& temaAtual();

// The theme installed by DefinirTema (a dark one before the first call).
[[nodiscard]] const VobrixTheme& TemaInstalado();

// Colour and size of the installed theme, by name.
[[nodiscard]] QColor CorTema(QStringView nome);
[[nodiscard]] int TamanhoTema(QStringView nome);

// The application-wide style sheet for `tema`; exposed so its rules can be checked.
[[nodiscard]] QString FolhaDeEstilo(const VobrixTheme& tema);

}  // namespace ui
