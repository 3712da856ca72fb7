// The development node, driven through the wallet's own node client and signed with the
// wallet's own keys.

#include "no_simulado.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "network/api_cliente.h"
#include "wallet/chaves.h"

// The process environment, passed to posix_spawn so the child inherits it.
extern char** environ;

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The minimum fee forced onto every node started by iniciar. The refusal message for a lower fee
// quotes it as 2500.
constexpr std::uint64_t kTaxaMinima = 2500;
// One VBX in tovrel: 150,000,000 below is 1.5 VBX and 250,000,000 is 2.5 VBX.
constexpr std::uint64_t kUmVBX = 100'000'000;

struct Carteira {
    wallet::ChavePrivada chave;
    std::string endereco;
};

// Parses the hex key with the wallet's own function and derives the address the same way, so the
// node sees the addresses the application would send.
Carteira carteira(const char* chaveHex) {
    auto chave = wallet::ObterChavePrivadaDeTexto(chaveHex);
    EXPECT_TRUE(chave.has_value());
    return Carteira{*chave, wallet::ObterEnderecoHexString(*chave)};
}

// Function-local static: each wallet is built once on first use and shared by every test, so its
// address stays fixed across node restarts.
const Carteira& alice() {
    static const Carteira c = carteira("1111111111111111111111111111111111111111111111111111111111111111");
    return c;
}
const Carteira& bob() {
    static const Carteira c = carteira("2222222222222222222222222222222222222222222222222222222222222222");
    return c;
}

// Builds a transfer on chain 1337, the id the node expects, and signs the payload as the last
// step. Any field changed afterwards breaks the signature, unless the test signs again.
bloco::Transacao transferencia(const Carteira& de, const std::string& para, std::uint64_t valor,
                               std::uint64_t taxa, std::uint64_t nonce) {
    bloco::Transacao tx;
    tx.ChainID = 1337;
    tx.De = de.endereco;
    tx.Para = para;
    tx.Valor = valor;
    tx.Taxa = taxa;
    tx.Nonce = nonce;
    tx.Assinatura = wallet::AssinarTransacao(de.chave, tx.PayloadAssinatura());
    return tx;
}

// The same signature with S replaced by n - S: valid ECDSA, but the malleated twin.
std::string comSAlto(const std::string& assinatura) {
    // 32 big-endian bytes. The subtraction below runs from the last byte to the first.
    static constexpr std::array<unsigned, 32> n = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,
        0xBA, 0xAE, 0xDC, 0xE6, 0xAF, 0x48, 0xA0, 0x3B, 0xBF, 0xD2, 0x5E, 0x8C, 0xD0, 0x36, 0x41, 0x41};
    std::array<unsigned, 32> s{};
    // The signature is hex. The first 64 characters are copied unchanged, and the next 64 are read
    // as the 32 bytes of S.
    for (std::size_t i = 0; i < 32; ++i) s[i] = static_cast<unsigned>(std::stoul(assinatura.substr(64 + 2 * i, 2), nullptr, 16));
    std::string resultado = assinatura.substr(0, 64);
    std::array<unsigned, 32> d{};
    unsigned emprestimo = 0;
    // Byte-wise subtraction with borrow. When n[k] is smaller than s[k] plus the incoming borrow,
    // 256 is added and a borrow passes to the more significant byte. Example: n[k] = 0x41, s[k] =
    // 0x50, borrow 0 gives 0x41 + 0x100 - 0x50 = 0xF1 and borrow 1.
    for (std::size_t k = 32; k-- > 0;) {
        const unsigned subtraendo = s[k] + emprestimo;
        emprestimo = n[k] < subtraendo ? 1u : 0u;
        d[k] = (n[k] + 256u * emprestimo - subtraendo) & 0xFFu;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    // Re-encoded as lowercase hex, two characters per byte, giving a 64-character tail like the
    // one read.
    for (unsigned b : d) {
        resultado += kHex[b >> 4];
        resultado += kHex[b & 0xF];
    }
    return resultado;
}

class ComDevnode : public ::testing::Test {
protected:
    // Every node here listens on port 0 so the system picks a free port, and the client is pointed
    // at the URL the node reports. The fixed fee and manterConexoes = false override whatever the
    // given config held.
    void iniciar(devnode::Config config) {
        config.porta = 0;
        config.manterConexoes = false;
        config.taxaMinima = kTaxaMinima;
        no = std::make_unique<devnode::NoSimulado>(std::move(config));
        const auto porta = no->Iniciar();
        ASSERT_TRUE(porta.has_value()) << porta.error().mensagem();
        network::SetNodeURL(no->URL());
    }
    // Alice starts with exactly one VBX, the balance the refusal messages below quote as 100000000
    // tovrel.
    void SetUp() override {
        devnode::Config config;
        config.intervaloBloco = std::chrono::milliseconds(0);  // blocks only when a test asks
        config.saldosIniciais[alice().endereco] = kUmVBX;
        iniciar(std::move(config));
    }

    std::unique_ptr<devnode::NoSimulado> no;
};

TEST_F(ComDevnode, ReivindicaDepoisTransfereEOsDoisHistoricosMostram) {
    const Carteira carol = carteira("3333333333333333333333333333333333333333333333333333333333333333");
    // The donation amount comes from a default Config, so the expectations follow the node's own
    // value.
    const std::uint64_t doacao = devnode::Config{}.valorFundacao;

    const auto fundacao = network::ReivindicarFundacao(carol.endereco);
    ASSERT_FALSE(fundacao.Erro.has_value()) << fundacao.Erro->mensagem();
    EXPECT_TRUE(fundacao.Sucesso);
    EXPECT_THAT(fundacao.Texto, HasSubstr("VBX"));

    // What the send screen does: account and fee from the node, sign, submit.
    const auto conta = network::ObterConta(carol.endereco);
    ASSERT_TRUE(conta.has_value()) << conta.error().mensagem();
    EXPECT_EQ(conta->Saldo, doacao);
    const std::uint64_t taxa = network::ObterTaxaRede().Taxa;
    EXPECT_EQ(taxa, kTaxaMinima);
    const auto tx = transferencia(carol, bob().endereco, 150'000'000, taxa, conta->Nonce);
    const auto envio = network::EnviarTransacaoObjeto(tx);
    ASSERT_TRUE(envio.has_value()) << envio.error().mensagem();

    const auto depois = network::ObterConta(carol.endereco);
    ASSERT_TRUE(depois.has_value());
    // The sender pays value plus fee at once, before any block, and the nonce moves from 0 to 1.
    EXPECT_EQ(depois->Saldo, doacao - 150'000'000 - taxa);
    EXPECT_EQ(depois->Nonce, 1u);
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, 150'000'000u);

    // The entry both sides should show while the transfer is pending. It is built from the
    // parties, value, fee and signature, with the other fields zero, empty or false, and compared
    // whole with operator==.
    const bloco::TransacaoHistorico pendente{carol.endereco, bob().endereco, 150'000'000, taxa, 0,
                                             tx.Assinatura, 0, 0, "", false};
    const auto historicoCarol = network::ObterHistorico(carol.endereco);
    ASSERT_TRUE(historicoCarol.has_value());
    ASSERT_EQ(historicoCarol->size(), 2u);  // the transfer, newest first, then the donation
    EXPECT_EQ((*historicoCarol)[0], pendente);
    EXPECT_EQ((*historicoCarol)[1].Para(), carol.endereco);
    EXPECT_EQ((*historicoCarol)[1].Valor, doacao);
    const auto historicoBob = network::ObterHistorico(bob().endereco);
    ASSERT_TRUE(historicoBob.has_value());
    ASSERT_EQ(historicoBob->size(), 1u);
    EXPECT_EQ((*historicoBob)[0], pendente);

    // The next block confirms both and pays the fee and the reward to its leader.
    no->ProduzirBloco();
    const auto estatisticas = network::ObterEstatisticasRede();
    ASSERT_TRUE(estatisticas.has_value());
    // Two transactions in all: the donation and the transfer.
    EXPECT_EQ(estatisticas->TotalTransacoes, 2u);
    const auto confirmado = network::ObterHistorico(bob().endereco);
    ASSERT_TRUE(confirmado.has_value());
    ASSERT_EQ(confirmado->size(), 1u);
    EXPECT_TRUE((*confirmado)[0].Confirmada);
    EXPECT_EQ((*confirmado)[0].BlocoAltura, 1u);
    EXPECT_EQ((*confirmado)[0].BlocoHash(), estatisticas->UltimoHash);
    EXPECT_GT((*confirmado)[0].Timestamp, 0);

    const auto validadores = network::ObterListaValidadores();
    ASSERT_TRUE(validadores.has_value());
    int produtores = 0;
    for (const auto& v : *validadores) {
        if (v.BlocosProduzidos == 0) continue;
        ++produtores;
        // Exactly one validator produced a block, and its balance equals the reward plus this
        // block's single fee. Validators therefore start with no balance in this configuration.
        EXPECT_EQ(network::ObterConta(v.Endereco)->Saldo, devnode::Config{}.recompensaBloco + taxa);
    }
    EXPECT_EQ(produtores, 1);
}

TEST_F(ComDevnode, RecusaTransferenciasErradasComOMotivo) {
    const std::uint64_t maximo = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* nome;
        std::function<bloco::Transacao()> montar;
        std::string motivo;
    } casos[] = {
        {"assinada por outra chave",
         [] {
             auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
             // Replaces the signature with one made by the other key, so the node cannot verify it
             // against the sender.
             tx.Assinatura = transferencia(bob(), bob().endereco, 1000, kTaxaMinima, 0).Assinatura;
             return tx;
         },
         "assinatura inválida"},
        {"valor mudado depois de assinar",
         [] {
             auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
             tx.Valor = 2000;
             return tx;
         },
         "assinatura inválida"},
        {"S na metade alta",
         [] {
             auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
             // The node must refuse the high-S form even though it verifies as ECDSA, so only the
             // low-S form of a signature is accepted.
             tx.Assinatura = comSAlto(tx.Assinatura);
             return tx;
         },
         "assinatura inválida"},
        {"sem assinatura",
         [] {
             auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
             tx.Assinatura.clear();
             return tx;
         },
         "assinatura inválida"},
        {"nonce adiantado", [] { return transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 1); },
         "nonce inválido: esperado 0, recebido 1"},
        {"taxa abaixo do mínimo", [] { return transferencia(alice(), bob().endereco, 1000, kTaxaMinima - 1, 0); },
         "taxa abaixo do mínimo de 2500 tovrel"},
        {"saldo insuficiente", [] { return transferencia(alice(), bob().endereco, kUmVBX, kTaxaMinima, 0); },
         "saldo insuficiente: disponível 100000000 tovrel, necessário 100002500 tovrel"},
        {"valor mais taxa passa de 64 bits",
         [maximo] { return transferencia(alice(), bob().endereco, maximo, kTaxaMinima, 0); },
         "saldo insuficiente: disponível 100000000 tovrel, necessário 18446744073709551615 tovrel"},
        {"outra rede",
         [] {
             auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
             tx.ChainID = 1;
             // Signed again after the change, so only the chain id is at fault, not the signature.
             tx.Assinatura = wallet::AssinarTransacao(alice().chave, tx.PayloadAssinatura());
             return tx;
         },
         "chain_id inválido: esperado 1337, recebido 1"},
        {"outro tipo",
         [] {
             auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
             tx.Tipo = 1;
             // Signed again, as above, so the refusal is about the type alone.
             tx.Assinatura = wallet::AssinarTransacao(alice().chave, tx.PayloadAssinatura());
             return tx;
         },
         "tipo de transação não suportado: 1"},
        {"destino que não é um endereço",
         [] { return transferencia(alice(), "03" + std::string(64, 'z'), 1000, kTaxaMinima, 0); },
         "endereço de destino inválido"},
    };
    // In the 64-bit case, "necessário" shows 2^64-1. The sum is clamped, not wrapped to 2499.
    for (const auto& c : casos) {
        const auto r = network::EnviarTransacaoObjeto(c.montar());
        ASSERT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(r.error().mensagem(), "rejeitada pelo nó: " + c.motivo) << c.nome;
    }

    // Nothing of it touched the account.
    const auto conta = network::ObterConta(alice().endereco);
    ASSERT_TRUE(conta.has_value());
    // The whole account still equals its starting state and no history entry exists, so no refused
    // transfer left a trace.
    EXPECT_EQ(*conta, (network::InfoConta{alice().endereco, kUmVBX, 1.0, 0}));
    EXPECT_TRUE(network::ObterHistorico(alice().endereco)->empty());
}

// Replaying the accepted transaction fails on the nonce, because the first one moved the expected
// nonce to 1, and Bob is credited only once.
TEST_F(ComDevnode, AMesmaTransferenciaNaoPassaDuasVezes) {
    const auto tx = transferencia(alice(), bob().endereco, 1000, kTaxaMinima, 0);
    ASSERT_TRUE(network::EnviarTransacaoObjeto(tx).has_value());
    const auto repetida = network::EnviarTransacaoObjeto(tx);
    ASSERT_FALSE(repetida.has_value());
    EXPECT_EQ(repetida.error().mensagem(), "rejeitada pelo nó: nonce inválido: esperado 1, recebido 0");
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, 1000u);
}

TEST_F(ComDevnode, AFundacaoDoaUmaVezPorEndereco) {
    const auto primeira = network::ReivindicarFundacao(bob().endereco);
    ASSERT_TRUE(primeira.Sucesso);

    const auto segunda = network::ReivindicarFundacao(bob().endereco);
    EXPECT_FALSE(segunda.Sucesso);
    EXPECT_EQ(segunda.Texto, "este endereço já recebeu a doação da Fundação");
    ASSERT_TRUE(segunda.Erro.has_value());
    // A second claim carries the same text in Texto and in Erro, and the balance shows a single
    // donation.
    EXPECT_EQ(segunda.Erro->mensagem(), segunda.Texto);
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, devnode::Config{}.valorFundacao);

    const auto invalido = network::ReivindicarFundacao("02abc");
    EXPECT_FALSE(invalido.Sucesso);
    EXPECT_EQ(invalido.Texto, "endereço inválido");
}

TEST_F(ComDevnode, BlocosAvancamAProvaDeHistoriaEOsLideresSeguemOStake) {
    const auto antes = network::ObterInfoRede();
    ASSERT_TRUE(antes.has_value());
    for (int i = 0; i < 3; ++i) no->ProduzirBloco();

    const auto info = network::ObterInfoRede();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->BlocoAltura, 3u);
    // Each block advances the proof-of-history tick by 64, so three blocks add 192. The hash is 64
    // hex characters.
    EXPECT_EQ(std::stoll(info->PoHTick), std::stoll(antes->PoHTick) + 3 * 64);
    EXPECT_NE(info->PoHHash, antes->PoHHash);
    EXPECT_EQ(info->PoHHash.size(), 64u);

    const auto validadores = network::ObterListaValidadores();
    const auto lider = network::ObterInfoLider();
    ASSERT_TRUE(validadores.has_value());
    ASSERT_TRUE(lider.has_value());
    ASSERT_EQ(validadores->size(), 4u);
    // Of the 4 validators exactly one is inactive.
    EXPECT_EQ(std::count_if(validadores->begin(), validadores->end(), [](const auto& v) { return !v.Ativo; }), 1);
    EXPECT_EQ(lider->ProximaAltura, 4u);
    ASSERT_FALSE(lider->EscalaLideres.empty());
    EXPECT_EQ(lider->LiderAtual, lider->EscalaLideres.front());
    // Over a full turn of the schedule, each active validator leads in proportion to its stake;
    // the jailed one never leads.
    std::uint64_t totalStake = 0;
    std::uint64_t stakeAtivo = 0;
    std::uint64_t blocos = 0;
    for (const auto& v : *validadores) {
        totalStake += v.Stake;
        stakeAtivo += v.Ativo ? v.Stake : 0;
        blocos += v.BlocosProduzidos;
    }
    for (const auto& v : *validadores) {
        const auto vezes = std::count(lider->EscalaLideres.begin(), lider->EscalaLideres.end(), v.Endereco);
        // Cross-multiplying keeps the check in integers: vezes / length == Stake / stakeAtivo
        // becomes vezes * stakeAtivo == Stake * length. For example, active stakes 50, 30 and 20
        // over a 10-entry schedule give 5, 3 and 2 turns. An inactive validator must appear 0
        // times.
        EXPECT_EQ(static_cast<std::uint64_t>(vezes) * stakeAtivo, v.Ativo ? v.Stake * lider->EscalaLideres.size() : 0)
            << v.Endereco;
        if (!v.Ativo) {
            EXPECT_EQ(v.BlocosProduzidos, 0u);
        }
    }
    EXPECT_EQ(blocos, 3u);

    const auto estatisticas = network::ObterEstatisticasRede();
    ASSERT_TRUE(estatisticas.has_value());
    EXPECT_EQ(estatisticas->Altura, 3u);
    EXPECT_EQ(estatisticas->TotalStake, totalStake);
    EXPECT_EQ(estatisticas->ValidadoresAtivos, 3);
    EXPECT_EQ(estatisticas->TaxaMinima, kTaxaMinima);
    EXPECT_EQ(estatisticas->PoHHash, info->PoHHash);

    // The schedule rotates and the peer count moves as blocks are made.
    no->ProduzirBloco();
    const auto depois = network::ObterEstatisticasRede();
    const auto liderDepois = network::ObterInfoLider();
    ASSERT_TRUE(depois.has_value());
    ASSERT_TRUE(liderDepois.has_value());
    EXPECT_NE(depois->PeersConectados, estatisticas->PeersConectados);
    EXPECT_GT(depois->PeersConectados, 0);
    EXPECT_EQ(liderDepois->ProximaAltura, 5u);
    // The schedule shifts by one: the new first leader is the old second.
    EXPECT_EQ(liderDepois->EscalaLideres.front(), lider->EscalaLideres.at(1));
}

// Balances are unsigned 64-bit counts: a credit that would pass the largest one is refused.
class SaldosNoLimite : public ComDevnode {
protected:
    static constexpr std::uint64_t kMaximo = std::numeric_limits<std::uint64_t>::max();
    // Left empty so each test starts its own node, with the balances it needs, through iniciar.
    void SetUp() override {}
};

TEST_F(SaldosNoLimite, TransferenciaQueEstourariaODestinatarioERecusada) {
    devnode::Config config;
    config.intervaloBloco = std::chrono::milliseconds(0);
    // Both start at 10^19, so 9*10^18 more would take Bob past 2^64-1, about 1.8447*10^19.
    config.saldosIniciais[alice().endereco] = 10'000'000'000'000'000'000ull;
    config.saldosIniciais[bob().endereco] = 10'000'000'000'000'000'000ull;
    iniciar(std::move(config));

    const auto tx = transferencia(alice(), bob().endereco, 9'000'000'000'000'000'000ull, kTaxaMinima, 0);
    const auto envio = network::EnviarTransacaoObjeto(tx);
    ASSERT_FALSE(envio.has_value());
    EXPECT_THAT(envio.error().mensagem(), HasSubstr("o saldo do destinatário passaria do máximo"));
    EXPECT_EQ(network::ObterConta(alice().endereco)->Saldo, 10'000'000'000'000'000'000ull);
    EXPECT_EQ(network::ObterConta(alice().endereco)->Nonce, 0u);
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, 10'000'000'000'000'000'000ull);

    // Up to the limit exactly is fine, and sending to oneself never counts twice.
    const std::uint64_t cabe = kMaximo - 10'000'000'000'000'000'000ull;
    ASSERT_TRUE(network::EnviarTransacaoObjeto(transferencia(alice(), bob().endereco, cabe, kTaxaMinima, 0)));
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, kMaximo);
    // Value plus fee equals Bob's whole balance. Only the fee leaves, so he ends at the maximum
    // less 2500.
    ASSERT_TRUE(network::EnviarTransacaoObjeto(transferencia(bob(), bob().endereco, kMaximo - kTaxaMinima, kTaxaMinima, 0)));
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, kMaximo - kTaxaMinima);
}

TEST_F(SaldosNoLimite, DoacaoERecompensaQueEstourariamNaoSaoPagas) {
    // The leader of the first block, whoever it is, starts one tovrel short of the largest balance.
    devnode::Config sonda;
    sonda.porta = 0;
    sonda.intervaloBloco = std::chrono::milliseconds(0);
    sonda.manterConexoes = false;
    // A throwaway node with the default validators is started only to learn who leads the first
    // block. The test relies on a new node with the same validators naming the same first leader.
    devnode::NoSimulado primeiro(sonda);
    ASSERT_TRUE(primeiro.Iniciar().has_value());
    network::SetNodeURL(primeiro.URL());
    const std::string lider = network::ObterInfoLider()->LiderAtual;
    primeiro.Parar();

    devnode::Config config;
    config.intervaloBloco = std::chrono::milliseconds(0);
    config.saldosIniciais[lider] = kMaximo - 1;
    config.saldosIniciais[bob().endereco] = kMaximo - 1;
    iniciar(std::move(config));

    const auto doacao = network::ReivindicarFundacao(bob().endereco);
    EXPECT_FALSE(doacao.Sucesso);
    EXPECT_THAT(doacao.Texto, HasSubstr("passaria do máximo"));
    EXPECT_EQ(network::ObterConta(bob().endereco)->Saldo, kMaximo - 1);

    no->ProduzirBloco();
    // Crediting the reward would pass the maximum, so the leader's balance does not move.
    EXPECT_EQ(network::ObterConta(lider)->Saldo, kMaximo - 1);
    const auto validadores = network::ObterListaValidadores();
    ASSERT_TRUE(validadores.has_value());
    const auto it = std::find_if(validadores->begin(), validadores->end(), [&](const auto& v) { return v.Endereco == lider; });
    ASSERT_NE(it, validadores->end());
    EXPECT_EQ(it->BlocosProduzidos, 1u);  // the block was made all the same
}

// With a 20 ms interval the node makes blocks on its own clock. The loop polls every 20 ms for up
// to 10 seconds until the height reaches 3, so a slow machine does not fail the test.
TEST(DevnodeComRelogio, ProduzBlocosSozinho) {
    devnode::Config config;
    config.porta = 0;
    config.manterConexoes = false;
    config.intervaloBloco = std::chrono::milliseconds(20);
    devnode::NoSimulado no(config);
    ASSERT_TRUE(no.Iniciar().has_value());
    network::SetNodeURL(no.URL());

    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::uint64_t altura = 0;
    while (altura < 3 && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto info = network::ObterInfoRede();
        ASSERT_TRUE(info.has_value()) << info.error().mensagem();
        altura = info->BlocoAltura;
    }
    EXPECT_GE(altura, 3u);
}

// Exact decimal parsing: at most 8 decimals, digits on both sides of the point, and no sign,
// exponent or comma. The largest text accepted is exactly 2^64-1 tovrel, and one tovrel more is
// refused.
TEST(VBXParaTovrel, ConverteSemPerderPrecisao) {
    const struct {
        const char* texto;
        std::optional<std::uint64_t> esperado;
    } casos[] = {
        {"2.5", 250'000'000},
        {"0.00000001", 1},
        {"12", 1'200'000'000},
        {"184467440737.09551615", std::numeric_limits<std::uint64_t>::max()},
        {"184467440737.09551616", std::nullopt},
        {"", std::nullopt},
        {".5", std::nullopt},
        {"1.", std::nullopt},
        {"1.123456789", std::nullopt},
        {"-1", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : casos) {
        const auto r = devnode::VBXParaTovrel(c.texto);
        ASSERT_EQ(r.has_value(), c.esperado.has_value()) << c.texto;
        if (c.esperado) {
            EXPECT_EQ(*r, *c.esperado) << c.texto;
        }
    }
}

// ---- The program itself ------------------------------------------------------------------

// A child process running the program, with its standard output readable line by line.
// Killed on the way out if a test ends before it does.
struct Processo {
    // -1 once the child has been reaped or was never started. The destructor only kills a positive
    // pid.
    pid_t pid = -1;
    // The read end of the pipe wired to the child's standard output.
    FILE* saida = nullptr;

    Processo() = default;
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;
    // The moved-from object is left with pid -1 and no stream, so only one destructor kills the
    // child and closes the stream.
    Processo(Processo&& outro) noexcept : pid(std::exchange(outro.pid, -1)), saida(std::exchange(outro.saida, nullptr)) {}
    ~Processo() {
        if (pid > 0) {
            // SIGKILL followed by waitpid, so no zombie process is left.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (saida != nullptr) std::fclose(saida);
    }

    // Reads one line of up to 4095 bytes, blocking until the child writes it. The trailing newline
    // is stripped, and end of output gives an empty string.
    [[nodiscard]] std::string linha() const {
        std::array<char, 4096> buffer{};
        if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), saida) == nullptr) return {};
        std::string s(buffer.data());
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

    // The exit status, or -1 when it did not end by itself within a few seconds.
    int esperar() {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int estado = 0;
        // Polls every 5 ms without blocking. Setting pid to -1 after the reap keeps the destructor
        // from signalling a pid the system may reuse. A child ended by a signal also gives -1.
        while (waitpid(pid, &estado, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limite) return -1;  // the destructor kills it
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
};

// Starts the binary at VOBRIX_DEVNODE_BIN, the same path also serving as argv[0], with its stdout
// redirected into a pipe. If pipe fails, the result has pid -1 and no stream.
Processo iniciarDevnode(std::vector<std::string> argumentos) {
    int canos[2];
    if (pipe(canos) != 0) return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canos[1], STDOUT_FILENO);
    // Only the child closes the read end here, so the parent holds the only copy.
    posix_spawn_file_actions_addclose(&acoes, canos[0]);
    argumentos.insert(argumentos.begin(), VOBRIX_DEVNODE_BIN);
    std::vector<char*> argv;
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    Processo p;
    if (posix_spawn(&p.pid, VOBRIX_DEVNODE_BIN, &acoes, nullptr, argv.data(), environ) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&acoes);
    // The parent closes its write end right after spawning, so reading sees end of file once the
    // child exits.
    close(canos[1]);
    p.saida = fdopen(canos[0], "r");
    return p;
}

TEST(ProgramaDevnode, OuveNaPortaQueEscolheuComAsContasFinanciadas) {
    // Port 0 lets the system pick, and the first output line reports the URL. --fund with =2.5
    // gives Alice 250,000,000 tovrel.
    Processo devnode = iniciarDevnode({"--port", "0", "--fund", alice().endereco + "=2.5"});
    ASSERT_GT(devnode.pid, 0);
    const std::string primeira = devnode.linha();
    const std::string prefixo = "vobrix-devnode ouvindo em ";
    ASSERT_THAT(primeira, StartsWith(prefixo));

    network::SetNodeURL(primeira.substr(prefixo.size()));
    const auto conta = network::ObterConta(alice().endereco);
    ASSERT_TRUE(conta.has_value()) << conta.error().mensagem();
    EXPECT_EQ(conta->Saldo, 250'000'000u);
    // The node logs each request as one line. This is the second line read, so the request just
    // made is the first one logged.
    EXPECT_THAT(devnode.linha(), HasSubstr("GET /conta/" + alice().endereco + " -> 200"));

    // SIGTERM must lead to a clean exit with status 0.
    kill(devnode.pid, SIGTERM);
    EXPECT_EQ(devnode.esperar(), 0);
}

TEST(ProgramaDevnode, RecusaArgumentosErrados) {
    // Each case must exit with status 2: a non-numeric port, 70000 above 65535, a missing value, a
    // fund entry without "=", an amount with a comma, and an unknown flag. Each --fund of 10^11
    // VBX is 10^19 tovrel and fits alone, but the two sum to 2*10^19, past 2^64-1.
    const std::vector<std::vector<std::string>> casos = {
        {"--port", "x"},
        {"--port", "70000"},
        {"--port"},
        {"--fund", "semigual"},
        {"--fund", "02ab=1,5"},
        // Each fits a balance, together they do not.
        {"--fund", "02ab=100000000000", "--fund", "02ab=100000000000"},
        {"--verbose"},
    };
    for (const auto& args : casos) {
        Processo devnode = iniciarDevnode(args);
        ASSERT_GT(devnode.pid, 0);
        EXPECT_EQ(devnode.esperar(), 2) << args.front() << (args.size() > 1 ? " " + args[1] : "");
    }
}

}  // namespace
