#pragma once
// A /historico/ reply for benchmarks: full-size entries (66-character addresses,
// 128-character signatures, 64-character block hashes), about 450 bytes each. Even entries
// leave `endereco`, odd ones arrive at it, so both directions show.

#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

inline std::string HistoricoLongo(std::string_view endereco, std::size_t entradas) {
    std::string texto = "[";
    texto.reserve(entradas * 460);
    for (std::size_t i = 0; i < entradas; ++i) {
        if (i > 0) texto += ',';
        const std::string outro = fmt::format("03{:064x}", i);
        const bool enviada = i % 2 == 0;
        texto += fmt::format(
            R"({{"de":"{}","para":"{}","valor":{},"taxa":10000,"nonce":{},"assinatura":"{:0128x}",)"
            R"("bloco_altura":{},"timestamp":{},"bloco_hash":"{:064x}","confirmada":true}})",
            enviada ? std::string(endereco) : outro, enviada ? outro : std::string(endereco), 150'000'000 + i, i,
            i * 7919, i / 10, 1'760'000'000 + i, i * 31);
    }
    texto += ']';
    return texto;
}
