// The rules a transfer passes before it is signed, for the online send and the offline signer.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "wallet/chaves.h"
#include "wallet/transferencia.h"

namespace {

using wallet::RecusaTransferencia;

// Builds a fixed address from a private key written as 63 '0' characters followed by one digit;
// the result is dereferenced, so that text must parse as a key.
std::string endereco(const char* ultimoDigito) {
    return wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + ultimoDigito));
}

// Sender and recipient of every case come from keys ending in 1 and 2, so the two addresses always
// differ.
const std::string kProprio = endereco("1");
const std::string kDestino = endereco("2");
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Upper-cases each character, so the cases can check that addresses are compared and stored
// without regard to case.
std::string maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Each row either expects a transfer with the given amount in smallest units or a refusal reason.
// "1.5" gives 150'000'000, and 100'010'000 is exactly 1 unit plus the 10'000 fee, so one tovrel
// less is refused. The last two rows are wrong in two ways at once, so they fix which check runs
// first.
TEST(Transferencia, PrepararAceitaOuRecusaNaOrdemDasVerificacoes) {
    struct Aceita {
        std::uint64_t valor;
    };
    const struct {
        const char* nome;
        std::string destino;
        std::string quantia;
        std::uint64_t saldo;
        std::uint64_t taxa;
        std::variant<Aceita, RecusaTransferencia> esperado;
    } casos[] = {
        {"comum", kDestino, "1.5", 200'000'000, 10'000, Aceita{150'000'000}},
        {"virgula decimal e espacos em volta do destino", "  " + kDestino + "\n", "0,25", 30'000'000, 10'000,
         Aceita{25'000'000}},
        {"destino em maiusculas vira canonico", maiusculas(kDestino), "1", 100'010'000, 10'000, Aceita{100'000'000}},
        {"saldo exato para quantia e taxa", kDestino, "1", 100'010'000, 10'000, Aceita{100'000'000}},
        {"um tovrel a menos", kDestino, "1", 100'009'999, 10'000, RecusaTransferencia::SaldoInsuficiente},
        {"soma alem de 64 bits", kDestino, "100000000000", kMax, 9'000'000'000'000'000'000u,
         RecusaTransferencia::SaldoInsuficiente},
        {"quantia alem de 64 bits", kDestino, "1e12", kMax, 0, RecusaTransferencia::SaldoInsuficiente},
        {"destino curto", kDestino.substr(0, 65), "1", kMax, 0, RecusaTransferencia::Destino},
        {"destino fora da curva", "02" + std::string(64, 'f'), "1", kMax, 0, RecusaTransferencia::Destino},
        {"proprio endereco em maiusculas", maiusculas(kProprio), "1", kMax, 0, RecusaTransferencia::ProprioEndereco},
        {"quantia zero", kDestino, "0", kMax, 0, RecusaTransferencia::Quantia},
        {"quantia nan", kDestino, "nan", kMax, 0, RecusaTransferencia::Quantia},
        {"quantia com espaco", kDestino, " 1", kMax, 0, RecusaTransferencia::Quantia},
        {"destino antes da quantia", "x", "abc", 0, 0, RecusaTransferencia::Destino},
        {"quantia antes do saldo", kDestino, "-1", 0, 0, RecusaTransferencia::Quantia},
    };
    // SCOPED_TRACE puts the row's name in any failure message.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Nonce 7 from the account state must come through unchanged in the prepared transfer.
        const auto tx = wallet::PrepararTransferencia(kProprio, {.destino = c.destino, .quantia = c.quantia},
                                                      {.Saldo = c.saldo, .Nonce = 7}, c.taxa);
        if (const auto* aceita = std::get_if<Aceita>(&c.esperado)) {
            ASSERT_TRUE(tx.has_value());
            EXPECT_EQ(tx->ChainID, 1337u);
            EXPECT_EQ(tx->Tipo, 0);
            EXPECT_EQ(tx->De, kProprio);
            // Para equals kDestino even for padded or upper-case input, so the destination is
            // stored in canonical form.
            EXPECT_EQ(tx->Para, kDestino);
            EXPECT_EQ(tx->Valor, aceita->valor);
            EXPECT_EQ(tx->Taxa, c.taxa);
            EXPECT_EQ(tx->Nonce, 7u);
            // A prepared transfer is not yet signed.
            EXPECT_TRUE(tx->Assinatura.empty());
        } else {
            ASSERT_FALSE(tx.has_value());
            EXPECT_EQ(tx.error(), std::get<RecusaTransferencia>(c.esperado));
        }
        // The checks that need no node agree with the whole, up to the balance.
        const auto pedido = wallet::VerificarTransferencia(kProprio, {.destino = c.destino, .quantia = c.quantia});
        // VerificarTransferencia sees no balance, so it must refuse for the same reason except
        // where the full check refused for balance. The 64-bit-overflow rows count as
        // SaldoInsuficiente, so they pass this step.
        if (!tx && tx.error() != RecusaTransferencia::SaldoInsuficiente) {
            ASSERT_FALSE(pedido.has_value());
            EXPECT_EQ(pedido.error(), tx.error());
        } else {
            EXPECT_TRUE(pedido.has_value());
        }
    }
}

}  // namespace
