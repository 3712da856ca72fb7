// The node-reply decoders: the first byte picks the reply, the rest is its body. Whatever a
// node sends, each decoder either fails or gives records whose texts are safe to show.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "comum/texto_exibicao.h"
#include "exigir.h"
#include "network/api_cliente.h"

namespace {

bool exibivel(std::string_view texto) { return vobrix::TextoExibivel(texto) == texto; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    const std::string_view corpo(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    switch (dados[0] % 8) {
        case 0:
            if (const auto c = network::DecodificarInfoConta(corpo)) EXIGIR(exibivel(c->Endereco));
            break;
        case 1:
            if (const auto h = network::DecodificarHistorico(corpo)) {
                for (const auto& e : *h) {
                    EXIGIR(exibivel(e.De()) && exibivel(e.Para()) && exibivel(e.Assinatura()) &&
                           exibivel(e.BlocoHash()));
                    // The compact entry gives back exactly what it was made of.
                    EXIGIR(network::EntradaHistorico(e.Completa()) == e);
                }
            }
            break;
        case 2:
            (void)network::DecodificarTaxa(corpo);
            break;
        case 3:
            if (const auto i = network::DecodificarInfoRede(corpo)) EXIGIR(exibivel(i->PoHHash));
            break;
        case 4:
            if (const auto e = network::DecodificarEstatisticas(corpo)) {
                EXIGIR(exibivel(e->UltimoHash) && exibivel(e->PoHHash));
            }
            break;
        case 5:
            if (const auto l = network::DecodificarInfoLider(corpo)) {
                EXIGIR(exibivel(l->LiderAtual));
                for (const auto& lider : l->EscalaLideres) EXIGIR(exibivel(lider));
            }
            break;
        case 6:
            if (const auto v = network::DecodificarValidadores(corpo)) {
                for (const auto& validador : *v) EXIGIR(exibivel(validador.Endereco));
            }
            break;
        default: {
            // The claim's reply, as accepted (200) and as refused.
            for (long status : {200L, 400L}) {
                const auto f = network::DecodificarFundacao(status, corpo);
                EXIGIR(exibivel(f.Texto));
                if (f.Erro) EXIGIR(exibivel(f.Erro->mensagem()));
            }
            break;
        }
    }
    return 0;
}
