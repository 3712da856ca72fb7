// Where secrets live: locked pages left out of core dumps, given back when the last secret on
// them goes, still usable when nothing may be locked; and a process that writes no core file.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ambiente.h"
#include "wallet/chaves.h"
#include "wallet/cripto.h"
#include "wallet/segredo.h"

namespace {

const std::string kChaveHex = "8f2a55949038a9610f50fb23b5883af3b4ecb3c3bb792cbcefbd1542c692be63";
const std::string kMnemonic =
    "abacate abacate abacate abacate abacate abacate abacate abacate abacate abacate abacate abaixo";

// The kernel's flags ("lo" locked, "dd" left out of dumps...) of the mapping that holds `p`,
// as /proc/self/smaps lists them; empty when no mapping holds it.
std::string FlagsDoMapeamento(const void* p) {
    const auto endereco = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string linha;
    bool dentro = false;
    while (std::getline(smaps, linha)) {
        unsigned long inicio = 0;
        unsigned long fim = 0;
        if (std::sscanf(linha.c_str(), "%lx-%lx ", &inicio, &fim) == 2 && linha.find(':') > linha.find(' ')) {
            dentro = endereco >= inicio && endereco < fim;
        } else if (dentro && linha.rfind("VmFlags:", 0) == 0) {
            return linha.substr(8) + " ";
        }
    }
    return {};
}

// The sanitizers replace mlock with a call that does nothing and succeeds: in those builds
// nothing is ever locked, and only what does not depend on locking can be checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kTravaDeVerdade = false;
#else
constexpr bool kTravaDeVerdade = true;
#endif

bool Tem(const std::string& flags, const char* flag) { return flags.find(std::string(" ") + flag + " ") != std::string::npos; }

// VmLck of /proc/self/status, in kB; -1 when it cannot be read.
long MemoriaTravadaKb() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha)) {
        if (linha.rfind("VmLck:", 0) == 0) return std::stol(linha.substr(6));
    }
    return -1;
}

wallet::ChavePrivada Chave() { return *wallet::ObterChavePrivadaDeTexto(kChaveHex); }

// Each kind of holder of a secret, and where its bytes are.
struct Portador {
    const char* nome;
    std::function<void(const std::function<void(const void*)>&)> comSegredo;
};

const std::vector<Portador> kPortadores = {
    {"private key", [](const auto& ver) { const auto c = Chave(); ver(c.bytes().data()); }},
    {"copy of a private key", [](const auto& ver) { const auto c = Chave(); const auto copia = c; ver(copia.bytes().data()); }},
    {"derived 32-byte key", [](const auto& ver) { const wallet::cripto::Chave32 k; ver(k.data()); }},
    // Short enough that a plain string would keep it inside the object, on the stack here.
    {"short password", [](const auto& ver) { const wallet::TextoSecreto s("senha1"); ver(s.data()); }},
    {"mnemonic", [](const auto& ver) { const wallet::TextoSecreto s(kMnemonic); ver(s.data()); }},
    {"copy of a password",
     [](const auto& ver) { const wallet::TextoSecreto s("senha1"); const wallet::TextoSecreto c = s; ver(c.data()); }},
    {"text grown one character at a time",
     [](const auto& ver) {
         wallet::TextoSecreto s;
         for (int i = 0; i < 300; ++i) s.cadeia().push_back('x');
         ver(s.data());
     }},
    {"text larger than a page", [](const auto& ver) { const wallet::TextoSecreto s(std::string(9000, 'y')); ver(s.data()); }},
};

TEST(MemoriaSecreta, EverySecretLivesInLockedMemoryLeftOutOfCoreDumps) {
    for (const Portador& p : kPortadores) {
        p.comSegredo([&](const void* bytes) {
            const std::string flags = FlagsDoMapeamento(bytes);
            if (kTravaDeVerdade) {
                EXPECT_TRUE(Tem(flags, "lo")) << p.nome << ": not locked, may be swapped out; flags:" << flags;
            }
            EXPECT_TRUE(Tem(flags, "dd")) << p.nome << ": would be written into a core file; flags:" << flags;
        });
    }
}

// Every screen that captured the key holds a copy: many copies must neither cost a page each
// (the lock limit is often 64 KiB) nor keep memory locked after they are gone.
TEST(MemoriaSecreta, ManyKeysShareLockedPagesThatGoBackWhenTheKeysGo) {
    if (!kTravaDeVerdade) GTEST_SKIP() << "this build's mlock locks nothing";
    const wallet::ChavePrivada original = Chave();
    const long antes = MemoriaTravadaKb();
    ASSERT_GE(antes, 0);
    const long paginaKb = ::sysconf(_SC_PAGESIZE) / 1024;
    {
        // More copies than fit on one page, so at least one page is new whatever exists already.
        std::vector<wallet::ChavePrivada> copias(300, original);
        const long comChaves = MemoriaTravadaKb();
        EXPECT_GT(comChaves, antes) << "nothing is locked while keys are held";
        EXPECT_LE(comChaves - antes, 8 * paginaKb) << "300 keys took " << (comChaves - antes) << " kB of locked memory";
        for (const auto& c : copias) ASSERT_EQ(c, original);
        EXPECT_EQ(wallet::AssinarTransacao(copias.back(), "texto"), wallet::AssinarTransacao(original, "texto"));
    }
    EXPECT_EQ(MemoriaTravadaKb(), antes) << "locked memory stays after the keys are gone";
}

TEST(MemoriaSecreta, ReleasedBlocksAreWiped) {
    auto* a = static_cast<unsigned char*>(wallet::AlocarMemoriaSecreta(40));
    auto* manter = wallet::AlocarMemoriaSecreta(40);  // keeps the page mapped, so it can be read
    for (int i = 0; i < 40; ++i) a[i] = 0xAB;
    wallet::LiberarMemoriaSecreta(a, 40);
    // The first bytes now chain free blocks; past them, nothing of the secret may remain.
    for (std::size_t i = sizeof(void*); i < 40; ++i) EXPECT_EQ(a[i], 0) << "byte " << i;
    wallet::LiberarMemoriaSecreta(manter, 40);
}

// Takes away what lets this process lock memory beyond its limit (root's CAP_IPC_LOCK), then
// sets the limit to nothing.
void SemPermissaoDeTravar() {
    __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dados[2]{};
    if (::syscall(SYS_capget, &cabecalho, dados) == 0) {
        const unsigned bit = 1u << (CAP_IPC_LOCK % 32);
        dados[CAP_IPC_LOCK / 32].effective &= ~bit;
        dados[CAP_IPC_LOCK / 32].permitted &= ~bit;
        (void)::syscall(SYS_capset, &cabecalho, dados);
    }
    const rlimit nada{0, 0};
    (void)::setrlimit(RLIMIT_MEMLOCK, &nada);
}

TEST(MemoriaSecreta, WithNothingLockableKeysStillWorkAndStayOutOfDumps) {
    if (!kTravaDeVerdade) GTEST_SKIP() << "this build's mlock never fails";
    const auto chave = Chave();
    const std::string longo(2000, 'z');  // on pages of its own: mapped anew in the child
    const std::string esperado = wallet::AssinarTransacao(chave, "texto") + " " +
                                 wallet::ObterEnderecoHexString(chave) + " " + kMnemonic + " " + longo +
                                 " | lo:nao dd:sim | lo:nao dd:sim | lo:nao dd:sim";
    const std::string visto = teste::NoFilho(SemPermissaoDeTravar, [&longo] {
        // The case is only worth anything if locking really fails here.
        void* pagina = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pagina == MAP_FAILED || ::mlock(pagina, 4096) == 0) return std::string("<mlock still works>");
        const auto c = *wallet::ObterChavePrivadaDeTexto(kChaveHex);
        const wallet::TextoSecreto texto(kMnemonic);
        const wallet::TextoSecreto textoLongo(longo);
        std::string saida = wallet::AssinarTransacao(c, "texto") + " " + wallet::ObterEnderecoHexString(c) + " " +
                            std::string(texto.ver()) + " " + std::string(textoLongo.ver());
        for (const void* p : {static_cast<const void*>(c.bytes().data()), static_cast<const void*>(texto.data()),
                              static_cast<const void*>(textoLongo.data())}) {
            const std::string flags = FlagsDoMapeamento(p);
            saida += std::string(" | lo:") + (Tem(flags, "lo") ? "sim" : "nao") + " dd:" + (Tem(flags, "dd") ? "sim" : "nao");
        }
        return saida;
    });
    EXPECT_EQ(visto, esperado);
}

// Run in a child: the test runner itself keeps its limits.
TEST(DespejosDeMemoria, AfterStartUpHardeningNoCoreFileCanBeWritten) {
    const std::string visto = teste::NoFilho(
        [] {
            // A limit that would allow a core, so that the change is seen.
            const rlimit ilimitado{RLIM_INFINITY, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_CORE, &ilimitado) != 0) {
                rlimit atual{};
                (void)::getrlimit(RLIMIT_CORE, &atual);
                const rlimit teto{atual.rlim_max, atual.rlim_max};
                (void)::setrlimit(RLIMIT_CORE, &teto);
            }
        },
        [] {
            auto estado = [] {
                rlimit r{};
                (void)::getrlimit(RLIMIT_CORE, &r);
                std::ostringstream s;
                s << "dumpable=" << ::prctl(PR_GET_DUMPABLE) << " core=" << (r.rlim_cur == 0 ? "0" : ">0") << "/"
                  << (r.rlim_max == 0 ? "0" : ">0");
                return s.str();
            };
            const std::string antes = estado();
            wallet::DesativarDespejosDeMemoria();
            return antes + " | " + estado();
        });
    EXPECT_EQ(visto, "dumpable=1 core=>0/>0 | dumpable=0 core=0/0");
}

}  // namespace
