#pragma once
// An RFC 4180 reader written for the tests, independent of the program's writer: fields split
// by commas, records by CRLF (a lone LF too), double-quoted fields holding commas, line breaks
// and doubled quotes. Fails (nullopt) on a quote inside an unquoted field, text after a closing
// quote, or a quoted field left open.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace teste {

using RegistroCsv = std::vector<std::string>;

inline std::optional<std::vector<RegistroCsv>> LerCsv(std::string_view texto) {
    std::vector<RegistroCsv> registros;
    RegistroCsv atual;
    std::string campo;
    enum { Inicio, Simples, Aspas, DepoisDasAspas } estado = Inicio;
    const auto fecharCampo = [&] {
        atual.push_back(std::move(campo));
        campo.clear();
        estado = Inicio;
    };
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        switch (estado) {
            case Inicio:
            case Simples:
                if (c == '"') {
                    if (estado == Simples) return std::nullopt;
                    estado = Aspas;
                } else if (c == ',') {
                    fecharCampo();
                } else if (c == '\r' || c == '\n') {
                    if (c == '\r' && (i + 1 >= texto.size() || texto[i + 1] != '\n')) return std::nullopt;
                    if (c == '\r') ++i;
                    fecharCampo();
                    registros.push_back(std::move(atual));
                    atual.clear();
                } else {
                    campo += c;
                    estado = Simples;
                }
                break;
            case Aspas:
                if (c == '"') {
                    if (i + 1 < texto.size() && texto[i + 1] == '"') {
                        campo += '"';
                        ++i;
                    } else {
                        estado = DepoisDasAspas;
                    }
                } else {
                    campo += c;
                }
                break;
            case DepoisDasAspas:
                if (c == ',') {
                    fecharCampo();
                } else if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
                    ++i;
                    fecharCampo();
                    registros.push_back(std::move(atual));
                    atual.clear();
                } else {
                    return std::nullopt;
                }
                break;
        }
    }
    if (estado == Aspas) return std::nullopt;
    if (estado != Inicio || !atual.empty()) {  // a last record without its line break
        fecharCampo();
        registros.push_back(std::move(atual));
    }
    return registros;
}

}  // namespace teste
