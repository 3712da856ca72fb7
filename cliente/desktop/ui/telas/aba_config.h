#pragma once
// The settings section (built by CriarAbaConfiguracoes, ui/secoes.h).

#include <QString>

#include <chrono>

#include "comum/erro.h"

namespace ui {

// The latency line after a connection test: the latency in whole milliseconds (fractions
// dropped) on success, the error's text on failure.
[[nodiscard]] QString TextoTesteConexao(const vobrix::Resultado<std::chrono::nanoseconds>& resultado);

}  // namespace ui
