/*
 * Answers the wallet's HTTP requests from a ledger held in memory and guarded by one mutex.
 * httplib calls Atender on its worker threads, and Atender routes by method and path to an Impl
 * handler that locks the mutex. A transfer is checked and applied at once, then added to
 * lancamentos as pending. produzirBlocoTravado runs from the timer thread or ProduzirBloco with
 * the mutex held; it confirms every pending entry from primeiroPendente on, advances the hash
 * chain and pays the slot leader. Iniciar starts the server thread and then the block thread;
 * Parar stops them in that reverse order.
 */
#include "no_simulado.h"

#include <array>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <openssl/sha.h>
#include <secp256k1.h>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "bloco/bloco.h"
#include "comum/json_leitura.h"
#include "comum/texto.h"

namespace devnode {
namespace {

using nlohmann::ordered_json;
using vobrix::Resultado;

// Every transfer must carry this chain id or it is refused.
constexpr std::uint64_t kChainID = bloco::kChainIDPadrao;
// Each block hashes pohHash this many times before it mixes in the transfers, so pohTick grows by
// 64 per block.
constexpr int kTicksPorBloco = 64;
// Length of the slot table and of the leader schedule that lider() returns.
constexpr std::size_t kTamanhoEscala = 10;

// ---- Keys and signatures -----------------------------------------------------------------

std::array<unsigned char, 32> sha256(std::string_view texto) {
    std::array<unsigned char, 32> d{};
    SHA256(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), d.data());
    return d;
}

// Owns one secp256k1 context, created in the constructor and destroyed in the destructor; copying
// is deleted so the context is destroyed once.
class Curva {
public:
    Curva() : ctx_(secp256k1_context_create(SECP256K1_CONTEXT_NONE)) {}
    ~Curva() { secp256k1_context_destroy(ctx_); }
    Curva(const Curva&) = delete;
    Curva& operator=(const Curva&) = delete;

    // An address is the compressed public key as 66 lower-case hex characters, and must be a
    // point of the curve.
    [[nodiscard]] std::optional<secp256k1_pubkey> chavePublica(std::string_view endereco) const {
        if (endereco.size() != 66 || !(endereco.starts_with("02") || endereco.starts_with("03"))) return std::nullopt;
        for (char c : endereco) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
        }
        std::array<unsigned char, 33> bytes{};
        secp256k1_pubkey chave;
        // Parsing refuses an x-coordinate that is not on the curve, even when the hex is well
        // formed.
        if (!vobrix::texto::DeHexExato(endereco, bytes) ||
            secp256k1_ec_pubkey_parse(ctx_, &chave, bytes.data(), bytes.size()) != 1) {
            return std::nullopt;
        }
        return chave;
    }

    // R||S in hex over SHA-256 of the text, S in the lower half as the wallet makes it.
    [[nodiscard]] bool assinaturaValida(const secp256k1_pubkey& chave, std::string_view assinaturaHex,
                                        std::string_view texto) const {
        // The hex is decoded into 64 bytes and parsed as compact R||S; any failure there counts as
        // an invalid signature.
        std::array<unsigned char, 64> bytes{};
        secp256k1_ecdsa_signature assinatura;
        if (!vobrix::texto::DeHexExato(assinaturaHex, bytes) ||
            secp256k1_ecdsa_signature_parse_compact(ctx_, &assinatura, bytes.data()) != 1) {
            return false;
        }
        // normalize answers 1 when S was in the upper half: a malleated copy, refused.
        if (secp256k1_ecdsa_signature_normalize(ctx_, nullptr, &assinatura) == 1) return false;
        const auto digest = sha256(texto);
        // The caller passes tx.PayloadAssinatura() as the text, so the signature covers the
        // SHA-256 of that payload.
        return secp256k1_ecdsa_verify(ctx_, &assinatura, digest.data(), &chave) == 1;
    }

    // The address of the key SHA-256(semente): how the genesis accounts get theirs.
    [[nodiscard]] std::string enderecoDeSemente(std::string_view semente) const {
        // The seed's SHA-256 is used directly as the private key, so each seed gives the same
        // address on every run.
        const auto chavePrivada = sha256(semente);
        secp256k1_pubkey chave;
        std::array<unsigned char, 33> comprimida{};
        std::size_t tamanho = comprimida.size();
        if (secp256k1_ec_pubkey_create(ctx_, &chave, chavePrivada.data()) != 1 ||
            secp256k1_ec_pubkey_serialize(ctx_, comprimida.data(), &tamanho, &chave, SECP256K1_EC_COMPRESSED) != 1) {
            return {};  // a SHA-256 digest that is not a valid key: practically impossible
        }
        return vobrix::texto::ParaHex(std::span<const unsigned char>(comprimida.data(), tamanho));
    }

private:
    secp256k1_context* ctx_;
};

// ---- Ledger ------------------------------------------------------------------------------

struct Conta {
    // The balance is in tovrel; an address missing from the map reads as zero.
    std::uint64_t saldo = 0;
    // The nonce that this account's next transfer must carry; it rises by one per accepted
    // transfer.
    std::uint64_t nonce = 0;
};

struct Validador {
    std::string endereco;
    std::uint64_t stake = 0;
    // Counts the blocks this validator has led; it is shown by listaValidadores.
    std::uint64_t blocosProduzidos = 0;
    bool ativo = true;  // a jailed validator keeps its stake but leads no slot
};

constexpr std::uint64_t kSaldoMaximo = std::numeric_limits<std::uint64_t>::max();

// Adds `valor` to `saldo` unless the sum would pass the largest balance; a balance never wraps.
[[nodiscard]] bool somar(std::uint64_t& saldo, std::uint64_t valor) {
    // Checks for overflow without overflowing: with saldo = max-5 and valor = 10, max-10 < max-5,
    // so it refuses and leaves saldo as it was.
    if (saldo > kSaldoMaximo - valor) return false;
    saldo += valor;
    return true;
}

// Every transfer the node accepted, in order; pending ones have no block yet.
struct Lancamento {
    // The block fields stay zero or empty until a block confirms the entry.
    bloco::TransacaoHistorico registro;
    std::string hash;
};

Resposta json(int status, const ordered_json& corpo) {
    return Resposta{status, corpo.dump(), "application/json"};
}

// Refusals are HTTP 400 with the reason as plain text.
Resposta recusa(std::string motivo) {
    return Resposta{400, std::move(motivo), "text/plain; charset=utf-8"};
}

ordered_json comoJson(const bloco::TransacaoHistorico& h) { return bloco::ParaJson(h); }

// Slots in proportion to the stake of the active validators, spread out rather than bunched
// (smooth weighted round robin).
std::vector<std::size_t> tabelaDeSlots(const std::vector<Validador>& validadores, std::size_t tamanho) {
    // Only active stake counts in the total that the winner pays back each round.
    std::uint64_t total = 0;
    for (const auto& v : validadores) total += v.ativo ? v.stake : 0;
    std::vector<std::int64_t> corrente(validadores.size(), 0);
    std::vector<std::size_t> slots;
    for (std::size_t s = 0; s < tamanho; ++s) {
        std::optional<std::size_t> escolhido;
        for (std::size_t i = 0; i < validadores.size(); ++i) {
            if (!validadores[i].ativo) continue;
            // Each round every active counter grows by its stake in whole coins; the highest wins,
            // and ties go to the lower index because only a strictly greater value replaces it.
            // With 500k, 300k and 200k coins, the ten slots come out 0,1,2,0,0,1,0,2,1,0, which is
            // 5, 3 and 2 slots.
            corrente[i] += static_cast<std::int64_t>(validadores[i].stake / 100'000'000ull);
            if (!escolhido || corrente[i] > corrente[*escolhido]) escolhido = i;
        }
        // With no active validator the table comes back empty.
        if (!escolhido) break;
        // The winner loses the total, so the counters always sum back to zero after each round.
        corrente[*escolhido] -= static_cast<std::int64_t>(total / 100'000'000ull);
        slots.push_back(*escolhido);
    }
    return slots;
}

std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

struct NoSimulado::Impl {
    explicit Impl(Config c) : config(std::move(c)) {
        // The genesis addresses come from fixed seeds, so they are the same on every run.
        fundacao = curva.enderecoDeSemente("vobrix-devnode/fundacao");
        validadores = {
            {curva.enderecoDeSemente("vobrix-devnode/validador-1"), 500'000 * bloco::kTovrelPorVBX, 0},
            {curva.enderecoDeSemente("vobrix-devnode/validador-2"), 300'000 * bloco::kTovrelPorVBX, 0},
            {curva.enderecoDeSemente("vobrix-devnode/validador-3"), 200'000 * bloco::kTovrelPorVBX, 0},
            // Caught double-signing: listed, staked, never scheduled.
            {curva.enderecoDeSemente("vobrix-devnode/validador-4"), 50'000 * bloco::kTovrelPorVBX, 0, false},
        };
        // Stakes and the active flags never change after this, so the schedule is fixed for the
        // node's life.
        slots = tabelaDeSlots(validadores, kTamanhoEscala);
        // Initial balances are copied as given; addresses are not validated here.
        for (const auto& [endereco, saldo] : config.saldosIniciais) contas[endereco].saldo = saldo;
        // The hash chain and the block hash both start from the same genesis digest.
        pohHash = bloco::Sha256Hex("vobrix-devnode/genesis");
        ultimoHash = pohHash;
    }

    Config config;
    Curva curva;

    std::mutex mutex;  // guards everything below
    std::map<std::string, Conta> contas;
    std::string fundacao;
    // Numbers each grant, which keeps the grant hashes unique.
    std::uint64_t nonceFundacao = 0;
    // Each address may claim the grant once.
    std::set<std::string> reivindicados;
    std::vector<Validador> validadores;
    std::vector<std::size_t> slots;
    std::vector<Lancamento> lancamentos;
    std::size_t primeiroPendente = 0;  // lancamentos before it are confirmed
    // Number of blocks produced; it is 0 before the first.
    std::uint64_t altura = 0;
    std::string ultimoHash;
    std::int64_t pohTick = 0;
    std::string pohHash;

    httplib::Server servidor;
    std::thread threadServidor;
    std::thread threadBlocos;
    std::condition_variable acordar;
    // Set by Parar under the mutex; it is the predicate the block thread waits on.
    bool parando = false;
    // It stays 0 until Iniciar binds.
    int porta = 0;

    // The height is taken modulo the table size: with the table above, height 1 gives validator 1
    // and height 10 gives slots[0].
    [[nodiscard]] std::size_t liderDaAltura(std::uint64_t h) const { return slots[h % slots.size()]; }

    // The caller must hold the mutex. The order matters: the ticks, then each pending hash in
    // acceptance order, then the block hash, which covers the height, previous hash, chain hash,
    // time, leader and concatenated transfer hashes. Only after that is each record stamped with
    // that hash. A block with nothing pending is still produced and still pays the reward.
    void produzirBlocoTravado() {
        ++altura;
        for (int i = 0; i < kTicksPorBloco; ++i) {
            pohHash = bloco::Sha256Hex(pohHash);
            ++pohTick;
        }
        std::string hashes;
        std::uint64_t credito = config.recompensaBloco;
        bool creditoCabe = true;
        for (std::size_t i = primeiroPendente; i < lancamentos.size(); ++i) {
            pohHash = bloco::Sha256Hex(pohHash + lancamentos[i].hash);
            hashes += lancamentos[i].hash;
            // somar runs before the &&, so every fee is still added; one overflow leaves
            // creditoCabe false for the whole block.
            creditoCabe = somar(credito, lancamentos[i].registro.Taxa) && creditoCabe;
        }
        const std::int64_t instante = agora();
        Validador& lider = validadores[liderDaAltura(altura)];
        ultimoHash = bloco::Sha256Hex(
            fmt::format("{}:{}:{}:{}:{}:{}", altura, ultimoHash, pohHash, instante, lider.endereco, hashes));
        for (std::size_t i = primeiroPendente; i < lancamentos.size(); ++i) {
            auto& r = lancamentos[i].registro;
            r.BlocoAltura = altura;
            r.BlocoHash = ultimoHash;
            r.Timestamp = instante;
            r.Confirmada = true;
        }
        // Everything accepted so far is now confirmed.
        primeiroPendente = lancamentos.size();
        ++lider.blocosProduzidos;
        // Reward and fees go to the leader only if its balance can hold them; otherwise they
        // are not paid (the fees are burnt) rather than wrapping the balance round.
        std::uint64_t& saldoLider = contas[lider.endereco].saldo;
        if (creditoCabe) (void)somar(saldoLider, credito);
    }

    // ---- Requests ------------------------------------------------------------------------

    Resposta conta(std::string_view endereco) {
        // The address is checked before locking; an unknown account reports zero balance and nonce
        // 0 and is not created, because find is used.
        if (!curva.chavePublica(endereco)) return recusa("endereço inválido");
        std::lock_guard trava(mutex);
        const auto it = contas.find(std::string(endereco));
        const Conta c = it == contas.end() ? Conta{} : it->second;
        return json(200, {{"endereco", endereco},
                          {"saldo", c.saldo},
                          {"saldo_moeda", static_cast<double>(c.saldo) / static_cast<double>(bloco::kTovrelPorVBX)},
                          {"nonce", c.nonce}});
    }

    // Lists entries where the address is on either side, grants included.
    Resposta historico(std::string_view endereco) {
        if (!curva.chavePublica(endereco)) return recusa("endereço inválido");
        std::lock_guard trava(mutex);
        ordered_json lista = ordered_json::array();
        // Newest first: pending transfers, then the confirmed ones.
        for (auto it = lancamentos.rbegin(); it != lancamentos.rend(); ++it) {
            if (it->registro.De == endereco || it->registro.Para == endereco) lista.push_back(comoJson(it->registro));
        }
        return json(200, lista);
    }

    Resposta info() {
        std::lock_guard trava(mutex);
        return json(200, {{"poh_tick", pohTick}, {"poh_hash", pohHash}, {"bloco_altura", altura}});
    }

    Resposta estatisticas() {
        std::lock_guard trava(mutex);
        std::uint64_t totalStake = 0;
        std::int64_t ativos = 0;
        for (const auto& v : validadores) {
            // The inactive validator's stake still counts in the total.
            totalStake += v.stake;
            ativos += v.ativo ? 1 : 0;
        }
        // Peers come and go as blocks are made, so a screen that shows them visibly follows the node.
        const auto peers = static_cast<std::int64_t>(4 + (altura * 7) % 9);
        return json(200, {{"altura", altura},
                          {"ultimo_hash", ultimoHash},
                          {"total_transacoes", primeiroPendente},
                          {"total_stake", totalStake},
                          {"validadores_ativos", ativos},
                          {"peers_conectados", peers},
                          {"poh_tick", pohTick},
                          {"poh_hash", pohHash},
                          {"taxa_minima", config.taxaMinima},
                          {"recompensa_bloco", config.recompensaBloco},
                          {"subunidades_moeda", bloco::kTovrelPorVBX}});
    }

    Resposta lider() {
        std::lock_guard trava(mutex);
        // The schedule covers the next ten heights, starting with the block not yet produced.
        const std::uint64_t proxima = altura + 1;
        ordered_json escala = ordered_json::array();
        for (std::uint64_t h = proxima; h < proxima + kTamanhoEscala; ++h) {
            escala.push_back(validadores[liderDaAltura(h)].endereco);
        }
        return json(200, {{"proxima_altura", proxima},
                          {"lider_atual", validadores[liderDaAltura(proxima)].endereco},
                          {"escala_lideres", escala}});
    }

    Resposta listaValidadores() {
        std::lock_guard trava(mutex);
        ordered_json lista = ordered_json::array();
        for (const auto& v : validadores) {
            lista.push_back({{"endereco", v.endereco},
                             {"stake", v.stake},
                             {"ativo", v.ativo},
                             {"blocos_produzidos", v.blocosProduzidos}});
        }
        return json(200, {{"validadores", lista}});
    }

    // The checks that need no ledger state (format, chain, kind, contract fields, addresses,
    // amount, signature) run before the lock. Nonce, fee and both balances are checked under it,
    // so two concurrent sends from one account cannot both use the same nonce.
    Resposta transacao(std::string_view corpo) {
        auto documento = vobrix::json::Analisar(corpo);
        if (!documento) return recusa("transação malformada: " + documento.error().mensagem());
        auto decodificada = bloco::TransacaoDeJson(*documento);
        if (!decodificada) return recusa("transação malformada: " + decodificada.error().mensagem());
        const bloco::Transacao& tx = *decodificada;

        if (tx.ChainID != kChainID) {
            return recusa(fmt::format("chain_id inválido: esperado {}, recebido {}", kChainID, tx.ChainID));
        }
        if (tx.Tipo != 0) return recusa(fmt::format("tipo de transação não suportado: {}", tx.Tipo));
        if (!tx.Contrato.empty() || !tx.DadosContrato.empty() || !tx.ContasGravaveis.empty() || tx.GasLimit != 0) {
            return recusa("contratos não são suportados por este nó");
        }
        const auto chave = curva.chavePublica(tx.De);
        if (!chave) return recusa("endereço de origem inválido");
        if (!curva.chavePublica(tx.Para)) return recusa("endereço de destino inválido");
        if (tx.Valor == 0) return recusa("o valor deve ser maior que zero");
        if (!curva.assinaturaValida(*chave, tx.Assinatura, tx.PayloadAssinatura())) {
            return recusa("assinatura inválida");
        }

        std::lock_guard trava(mutex);
        // operator[] creates an empty entry for the sender even when the transfer is then refused.
        Conta& origem = contas[tx.De];
        // The nonce must match exactly; replaying an accepted transfer fails here because the
        // nonce has moved on.
        if (tx.Nonce != origem.nonce) {
            return recusa(fmt::format("nonce inválido: esperado {}, recebido {}", origem.nonce, tx.Nonce));
        }
        if (tx.Taxa < config.taxaMinima) {
            return recusa(fmt::format("taxa abaixo do mínimo de {} tovrel", config.taxaMinima));
        }
        // Valor+Taxa is tested for overflow before it is summed; with Valor = max and Taxa = 1,
        // the message reports max as the amount needed.
        if (tx.Valor > std::numeric_limits<std::uint64_t>::max() - tx.Taxa || origem.saldo < tx.Valor + tx.Taxa) {
            return recusa(fmt::format("saldo insuficiente: disponível {} tovrel, necessário {} tovrel", origem.saldo,
                                      tx.Valor > std::numeric_limits<std::uint64_t>::max() - tx.Taxa
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : tx.Valor + tx.Taxa));
        }

        const auto destino = contas.find(tx.Para);
        const std::uint64_t saldoDestino =
            tx.Para == tx.De ? origem.saldo - tx.Valor - tx.Taxa : (destino == contas.end() ? 0 : destino->second.saldo);
        if (saldoDestino > kSaldoMaximo - tx.Valor) {
            return recusa(fmt::format("o saldo do destinatário passaria do máximo de {} tovrel", kSaldoMaximo));
        }

        // The debit comes before the credit, so a transfer to oneself nets out to minus the fee.
        origem.saldo -= tx.Valor + tx.Taxa;
        ++origem.nonce;
        contas[tx.Para].saldo += tx.Valor;
        // The response returns the same hash that history shows for this entry.
        const std::string hash = tx.CalcularHash();
        lancamentos.push_back(Lancamento{
            bloco::TransacaoHistorico{tx.De, tx.Para, tx.Valor, tx.Taxa, tx.Nonce, tx.Assinatura, 0, 0, "", false},
            hash});
        return json(200, {{"sucesso", true}, {"hash", hash}, {"mensagem", "transação aceita"}});
    }

    // Takes a JSON object with "endereco". A repeat claim gets 403, a balance that would overflow
    // gets 409, and a bad request gets 400.
    Resposta reivindicar(std::string_view corpo) {
        auto falhou = [](int status, std::string erro) {
            return json(status, {{"sucesso", false}, {"erro", std::move(erro)}});
        };
        auto documento = vobrix::json::Analisar(corpo);
        if (!documento) return falhou(400, "pedido malformado: " + documento.error().mensagem());
        std::string endereco;
        if (auto r = vobrix::json::ExigirObjeto(*documento, "pedido"); !r) return falhou(400, r.error().mensagem());
        if (auto r = vobrix::json::Ler(*documento, "endereco", endereco); !r) return falhou(400, r.error().mensagem());
        if (!curva.chavePublica(endereco)) return falhou(400, "endereço inválido");

        std::lock_guard trava(mutex);
        if (reivindicados.contains(endereco)) return falhou(403, "este endereço já recebeu a doação da Fundação");
        // The credit is applied before the address is marked; on overflow the address stays
        // unmarked and may claim again.
        if (!somar(contas[endereco].saldo, config.valorFundacao)) {
            return falhou(409, fmt::format("o saldo passaria do máximo de {} tovrel", kSaldoMaximo));
        }
        reivindicados.insert(endereco);
        bloco::TransacaoHistorico registro{fundacao, endereco, config.valorFundacao, 0, nonceFundacao++, "", 0, 0, "",
                                           false};
        // The grant has no signature and no fee, so its hash comes from the address and the grant
        // number.
        const std::string hash = bloco::Sha256Hex(fmt::format("fundacao:{}:{}", endereco, registro.Nonce));
        lancamentos.push_back(Lancamento{std::move(registro), hash});
        return json(200, {{"sucesso", true},
                          {"mensagem", fmt::format("A Fundação Vobrix enviou {} VBX para a sua carteira.",
                                                   config.valorFundacao / bloco::kTovrelPorVBX)}});
    }
};

NoSimulado::NoSimulado(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}

NoSimulado::~NoSimulado() { Parar(); }

// The handlers lock for themselves, so this may run on many httplib threads at once. "/taxa" reads
// only config, which is never written after construction.
Resposta NoSimulado::Atender(std::string_view metodo, std::string_view caminho, std::string_view corpo) {
    auto& i = *impl_;
    if (metodo == "GET") {
        // The rest of the path after "/conta/" is the address; anything extra makes the address
        // check fail.
        if (caminho.starts_with("/conta/")) return i.conta(caminho.substr(7));
        if (caminho.starts_with("/historico/")) return i.historico(caminho.substr(11));
        if (caminho == "/info") return i.info();
        if (caminho == "/taxa") return json(200, {{"taxa_minima", i.config.taxaMinima}});
        if (caminho == "/estatisticas") return i.estatisticas();
        if (caminho == "/pos/lider") return i.lider();
        if (caminho == "/pos/validadores") return i.listaValidadores();
    } else if (metodo == "POST") {
        if (caminho == "/transacao") return i.transacao(corpo);
        if (caminho == "/fundacao/reivindicar") return i.reivindicar(corpo);
    }
    // Any other method or path gets 404.
    return Resposta{404, "caminho desconhecido", "text/plain; charset=utf-8"};
}

void NoSimulado::ProduzirBloco() {
    std::lock_guard trava(impl_->mutex);
    impl_->produzirBlocoTravado();
}

// Call once, before Parar. The server is configured and bound, then listens on its own thread, and
// only then does the block timer start.
Resultado<int> NoSimulado::Iniciar() {
    auto& i = *impl_;
    auto& s = i.servidor;
    // The wallet keeps several connections open at once (status poll, queries from the
    // screens); httplib holds a thread per open connection.
    s.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // With keep-alive off, each connection closes after one request, so Parar does not wait on
    // idle clients.
    s.set_keep_alive_max_count(i.config.manterConexoes ? 1000 : 1);
    // httplib writes headers and body separately; with Nagle's algorithm on, a reused
    // connection waits for the client's delayed ACK (about 40 ms) between the two.
    s.set_tcp_nodelay(true);
    // Bodies over 1 MiB are refused by httplib before Atender sees them.
    s.set_payload_max_length(1024 * 1024);
    // Both patterns match every path, so all routing happens in Atender.
    auto atender = [this](const httplib::Request& req, httplib::Response& res) {
        Resposta r = Atender(req.method, req.path, req.body);
        res.status = r.status;
        res.set_content(r.corpo, r.tipoConteudo.c_str());
    };
    s.Get(".*", atender);
    s.Post(".*", atender);
    if (i.config.registrar) {
        // The logger holds its own copy of the callback, and adds up to 200 characters of the body
        // for non-200 replies.
        s.set_logger([registrar = i.config.registrar](const httplib::Request& req, const httplib::Response& res) {
            std::string linha = fmt::format("{} {} -> {}", req.method, req.path, res.status);
            if (res.status != 200) linha += fmt::format(" ({})", res.body.substr(0, 200));
            registrar(linha);
        });
    }

    // Port 0 lets the system choose and returns that port; otherwise bind_to_port's bool becomes
    // the port or -1.
    const int porta = i.config.porta == 0 ? s.bind_to_any_port("127.0.0.1")
                                          : (s.bind_to_port("127.0.0.1", i.config.porta) ? i.config.porta : -1);
    if (porta <= 0) return vobrix::falha(fmt::format("não foi possível ouvir em 127.0.0.1:{}", i.config.porta));
    i.porta = porta;
    // s is a reference into impl_, which outlives the thread because Parar joins it.
    i.threadServidor = std::thread([&s] { s.listen_after_bind(); });
    while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // An interval of zero starts no timer thread; blocks then come only from ProduzirBloco.
    if (i.config.intervaloBloco.count() > 0) {
        i.threadBlocos = std::thread([&i] {
            std::unique_lock trava(i.mutex);
            // wait_for releases the mutex while waiting. It returns true once parando is set,
            // ending the loop; a timeout returns false and produces a block with the mutex held.
            while (!i.acordar.wait_for(trava, i.config.intervaloBloco, [&i] { return i.parando; })) {
                i.produzirBlocoTravado();
            }
        });
    }
    return porta;
}

// The flag is set under the lock so the waiting thread cannot miss it. The block thread is joined
// before the server stops. The joinable checks turn a second call, such as the one from the
// destructor, into just setting the flag.
void NoSimulado::Parar() {
    auto& i = *impl_;
    {
        std::lock_guard trava(i.mutex);
        i.parando = true;
    }
    i.acordar.notify_all();
    if (i.threadBlocos.joinable()) i.threadBlocos.join();
    if (i.threadServidor.joinable()) {
        i.servidor.stop();
        i.threadServidor.join();
    }
}

// It returns 0 until Iniciar succeeds.
int NoSimulado::Porta() const { return impl_->porta; }

std::string NoSimulado::URL() const { return "http://127.0.0.1:" + std::to_string(impl_->porta); }

// Splits at the first '.': the integer part is required, the fraction has 1 to 8 digits and is
// padded to 8. "12.5" gives 12 and 50'000'000, so the result is 12 × kTovrelPorVBX + 50'000'000.
// "", ".5", "5.", nine decimals, signs, spaces and a second '.' all fail.
Resultado<std::uint64_t> VBXParaTovrel(std::string_view texto) {
    const auto erro = [&] { return vobrix::falha(fmt::format("quantia inválida: \"{}\"", texto)); };
    const auto ponto = texto.find('.');
    const std::string_view inteira = texto.substr(0, ponto);
    const std::string_view fracao = ponto == std::string_view::npos ? std::string_view{} : texto.substr(ponto + 1);
    if (inteira.empty() || fracao.size() > 8 || (ponto != std::string_view::npos && fracao.empty())) return erro();
    std::uint64_t unidades = 0;
    for (char c : inteira) {
        if (c < '0' || c > '9') return erro();
        const auto digito = static_cast<std::uint64_t>(c - '0');
        // Checks before multiplying, so that unidades*10 + digit never wraps.
        if (unidades > (std::numeric_limits<std::uint64_t>::max() - digito) / 10) return erro();
        unidades = unidades * 10 + digito;
    }
    std::uint64_t subunidades = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const char c = k < fracao.size() ? fracao[k] : '0';
        if (c < '0' || c > '9') return erro();
        subunidades = subunidades * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The final sum is checked the same way before it is returned.
    if (unidades > (std::numeric_limits<std::uint64_t>::max() - subunidades) / bloco::kTovrelPorVBX) return erro();
    return unidades * bloco::kTovrelPorVBX + subunidades;
}

}  // namespace devnode
