#pragma once
// The validator panel's refresh: what the node says about consensus, worded for the panel.
//
// The panel itself is the section builder CriarAbaValidador (ui/secoes.h). Its refresh asks
// the node three things, in this order, each on its own (a failure of one skips none of the
// others): the network statistics, the leader schedule and the validator list.

#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

namespace ui {

struct LinhaValidador {
    QString texto;   // "#%d  |  %s  |  %.2f MOEDA  |  Blocos: %d  |  %s"
    bool propria = false;  // this wallet's own entry (shown in bold)
};

struct TextosValidador {
    QString linhaPoH;    // "Tick Atual: ..." or "❌ Falha na leitura dos Ticks PoH"
    QString linhaStake;  // "Total Travado em Stake: ..." or "❌ Falha ao obter dados de stake"
    QString linhaPeers;  // "Pares P2P Conectados: ..." or "Peers P2P: 0"
    QString statusNo;    // "🟢 Nó Operacional  •  Último Hash: ..." or "🔴 Nó RPC Inacessível"
    // Empty when the leader query failed: the leader line then keeps its text.
    std::optional<QString> linhaLider;
    // In the node's order; empty when the query failed or the node has none.
    std::vector<LinhaValidador> validadores;
};

// Queries the node and words its answers for the wallet whose address is `enderecoProprio`.
// Any thread; blocks for up to three requests, which `parar` cancels.
[[nodiscard]] TextosValidador ConsultarValidador(const QString& enderecoProprio, std::stop_token parar = {});

}  // namespace ui
