#pragma once
// The application's identity and its two stored preferences, "tema" and "rpc_url".
//
// The preferences file lives under the user's configuration directory (XDG_CONFIG_HOME,
// else ~/.config), in a folder named after the application id. The path is worked out on
// every access, so a process that changes XDG_CONFIG_HOME (a test, a demo profile) is
// followed. UI thread only.

#include <QString>

namespace ui {

// Keys the preferences store and names the .desktop entry: never change it between releases.
inline constexpr char kIdAplicacao[] = "io.vobrix.wallet";

inline constexpr char kPreferenciaTema[] = "tema";
inline constexpr char kPreferenciaRpcUrl[] = "rpc_url";

[[nodiscard]] QString ArquivoPreferencias();

// The stored text, or `padrao` when the key is absent.
[[nodiscard]] QString LerPreferencia(const QString& chave, const QString& padrao);

// Written to disk before returning: nothing is saved at exit.
void GravarPreferencia(const QString& chave, const QString& valor);

}  // namespace ui
