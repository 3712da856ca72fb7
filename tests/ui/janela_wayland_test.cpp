// The real vobrix-wallet as a Wayland client of a real compositor (weston, with its desktop
// shell and a seat), against a real vobrix-devnode, read over the accessibility bus and typed
// into with key presses that reach it through the compositor's keyboard.
//
// What differs from X11 is what the compositor decides and what the program must tell it:
// the window names its launcher entry (the app id: where docks and task switchers take the
// icon from, as no Wayland window carries one), each dialog belongs to the main window, the
// keyboard goes to the window the compositor activated and comes back when a dialog closes, the
// clipboard is handed over through the compositor, and the QR code is read off the
// compositor's own screenshot.
//
// Unlock by keyboard; send with the confirmation answered; receive, reading the QR code and
// pasting the copied address from another client; lock, and unlock again by keyboard.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <optional>
#include <string>

#include "devnode_processo.h"
#include "janela_real.h"
#include "leitor_qr.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace {

using namespace std::chrono_literals;
using teste::Achar;
using teste::BotaoOk;
using teste::Descrever;
using teste::Dialogo;
using teste::EnderecoNoDashboard;
using teste::Exato;
using teste::Focado;
using teste::Janela;
using teste::kTituloJanela;
using teste::Leitura;

const QString kSenha = QStringLiteral("wayland 2024");
const std::string kChave = "3c1f0e8a9b2d4c6e8f0a1b3c5d7e9f1a2b4c6d8e0f1a3b5c7d9e1f2a4b6c8d0e";
const QString kEndereco =
    QString::fromStdString(wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(kChave)));
const std::string kChaveDestino = std::string(63, '0') + "7";
const QString kDestino =
    QString::fromStdString(wallet::ObterEnderecoHexString(*wallet::ObterChavePrivadaDeTexto(kChaveDestino)));

const QString kSenhaAcesso = QStringLiteral("Senha de Acesso");

// The main window in the compositor's list of windows: the one titled so that is still
// open; -1 when there is none.
int principalNoCompositor(const std::vector<teste::Weston::Janela>& janelas) {
    for (std::size_t i = 0; i < janelas.size(); ++i) {
        if (janelas[i].titulo == kTituloJanela && !janelas[i].fechada) return static_cast<int>(i);
    }
    return -1;
}

std::string listar(const std::vector<teste::Weston::Janela>& janelas) {
    std::string s;
    for (const auto& j : janelas) {
        s += "\n  \"" + j.titulo.toStdString() + "\" app id \"" + j.appId.toStdString() + "\" parent " +
             std::to_string(j.pai) + (j.fechada ? " (closed)" : "");
    }
    return s;
}

// Waits until the object (`papel`, `nome`) of the main window has the keyboard focus, with
// nobody moving it there: the compositor gave the window the keyboard and the program put it
// in that field.
void esperarFocoEm(teste::Execucao& e, const QString& papel, const QString& nome, const char* quando) {
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        const teste::NoAcessivel* f = Focado(r);
        return f != nullptr && f->janela == Janela(r, kTituloJanela) && f->papel == papel && f->nome == nome;
    })) << nome.toStdString()
        << " does not have the keyboard " << quando << Descrever(e.l);
}

// The login screen with the focus in its password: the password typed and Enter open the
// wallet's dashboard.
void desbloquearPeloTeclado(teste::Execucao& e, const char* quando) {
    ASSERT_NO_FATAL_FAILURE(esperarFocoEm(e, QStringLiteral("password text"), kSenhaAcesso, quando));
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("password text"), kSenhaAcesso, kSenha));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Janela(r, QStringLiteral("Erro")) >= 0 ||
               EnderecoNoDashboard(r, Janela(r, kTituloJanela)) == kEndereco;
    })) << "no dashboard after Enter "
        << quando << Descrever(e.l);
    ASSERT_LT(Janela(e.l, QStringLiteral("Erro")), 0) << Descrever(e.l);
}

// Waits for the dialog titled `titulo` to take the keyboard by itself (the compositor
// activates it), returns its index in the reading.
int dialogoComTeclado(teste::Execucao& e, const QString& titulo) {
    const bool apareceu = e.esperar([&](const Leitura& r) {
        const int d = Dialogo(r, titulo);
        const teste::NoAcessivel* f = Focado(r);
        return d >= 0 && f != nullptr && f->janela == d;
    });
    EXPECT_TRUE(apareceu) << "no dialog \"" << titulo.toStdString() << "\" with the keyboard"
                          << Descrever(e.l);
    return apareceu ? Dialogo(e.l, titulo) : -1;
}

TEST(JanelaWayland, UnlockSendReceiveCopyAndLockOnACompositor) {
    const teste::Palco palco(teste::Plataforma::Wayland);
    ASSERT_TRUE(palco.falha().isEmpty()) << palco.falha().toStdString();
    const teste::Weston& weston = *palco.weston();
    teste::DevnodeProcesso no({QStringLiteral("--fund"), kEndereco + QStringLiteral("=500")});
    ASSERT_FALSE(no.url().isEmpty()) << no.saida().toStdString();
    ASSERT_TRUE(palco.apontarPara(no.url()));
    ASSERT_TRUE(QDir().mkpath(palco.diretorioCarteiras()));
    const QString arquivo = palco.diretorioCarteiras() + QStringLiteral("/carteira_") + kEndereco.left(6) +
                            QStringLiteral(".dat");
    ASSERT_TRUE(wallet::SalvarCarteira(arquivo.toStdString(), kChave, kSenha.toStdString()));
    // Another wallet, first in the list (so chosen at start-up): the user picks theirs from the
    // list's pop-up.
    const QString outro = palco.diretorioCarteiras() + QStringLiteral("/carteira_0.dat");
    ASSERT_TRUE(wallet::SalvarCarteira(outro.toStdString(), kChaveDestino, "outra senha"));

    teste::Execucao e(palco);
    ASSERT_TRUE(e.programa().rodando());
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("password text"), kSenhaAcesso) != nullptr;
    })) << "no login screen"
        << Descrever(e.l);

    // --- The compositor's view: one titled window naming the launcher entry -------------------
    auto janelas = weston.janelas();
    int principal = principalNoCompositor(janelas);
    ASSERT_GE(principal, 0) << "the compositor has no window titled as the main one" << listar(janelas);
    const QString appId = janelas[static_cast<std::size_t>(principal)].appId;
    // Docks and task switchers find the entry by this name and take its icon from it.
    QFile entrada(QStringLiteral(VOBRIX_PACOTE_DIR "/") + appId + QStringLiteral(".desktop"));
    ASSERT_TRUE(!appId.isEmpty() && entrada.open(QIODevice::ReadOnly))
        << "app id \"" << appId.toStdString() << "\" names no launcher entry in packaging/";
    const auto icone =
        QRegularExpression(QStringLiteral("(?m)^Icon=(.+)$")).match(QString::fromUtf8(entrada.readAll()));
    ASSERT_TRUE(icone.hasMatch());
    EXPECT_TRUE(QFile::exists(QStringLiteral(VOBRIX_PACOTE_DIR "/") + icone.captured(1).trimmed() +
                              QStringLiteral(".svg")))
        << "the launcher entry's icon " << icone.captured(1).toStdString() << " is not in packaging/";

    // --- Unlock: the compositor gives the new window the keyboard, the program its password ----
    ASSERT_NO_FATAL_FAILURE(e.focarJanela());
    ASSERT_NO_FATAL_FAILURE(esperarFocoEm(e, QStringLiteral("password text"), kSenhaAcesso, "at start-up"));
    // The list is the field before the password. Its pop-up is a surface of its own, placed by
    // the compositor and granted the keyboard for the key press that opened it (its items are
    // read as the box's children).
    ASSERT_NE(Achar(e.l, e.principal(), QStringLiteral("combo box"), outro), nullptr) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("shift+Tab")));
    ASSERT_NO_FATAL_FAILURE(esperarFocoEm(e, QStringLiteral("combo box"), outro, "after Shift+Tab"));
    // Held until the list shows, as a hand holds it: the compositor grants a pop-up only to the
    // seat's latest input, and a key's release is newer input. xdotool releases within a few
    // milliseconds, sooner than a busy program asks for the pop-up.
    ASSERT_TRUE(palco.xdotool({QStringLiteral("keydown"), QStringLiteral("space")}));
    const bool abriu = e.esperar([&](const Leitura& r) {
        // The list has the focus, and its current item is the wallet shown in the box.
        const teste::NoAcessivel* f = Focado(r);
        if (f == nullptr || f->papel != u"list") return false;
        const auto lista = f - r.data();
        for (const auto& n : r) {
            if (n.pai == lista && n.papel == u"list item" && n.nome == outro && n.focado) return true;
        }
        return false;
    });
    ASSERT_TRUE(palco.xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
    ASSERT_TRUE(abriu) << "the list did not open with the keyboard in it" << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Down")));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(
        esperarFocoEm(e, QStringLiteral("combo box"), arquivo, "after choosing from the list"));
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Tab")));
    ASSERT_NO_FATAL_FAILURE(desbloquearPeloTeclado(e, "after choosing the wallet"));
    ASSERT_TRUE(e.verSaldo(QStringLiteral("500.0000 VBX"))) << Descrever(e.l) << no.saida().toStdString();

    // --- Send: the confirmation and the outcome take the keyboard, which then comes back -------
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("↗️  Enviar VBX")));
    const QString destino = QStringLiteral("Endereço do Destinatário (Chave Pública Hex)");
    const QString quantia = QStringLiteral("Quantia em VBX");
    ASSERT_TRUE(e.esperar([&](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("text"), destino) != nullptr;
    })) << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("text"), destino, kDestino));
    ASSERT_NO_FATAL_FAILURE(e.digitar(QStringLiteral("text"), quantia, QStringLiteral("12,5")));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("Revisar e Transmitir Transação")));
    const int confirmacao = dialogoComTeclado(e, QStringLiteral("Confirmar Envio"));
    ASSERT_GE(confirmacao, 0);
    EXPECT_NE(teste::AcharPadrao(e.l, confirmacao, QStringLiteral("label"),
                                 QRegularExpression(QStringLiteral("\\n• Destino: ") + kDestino +
                                                    QStringLiteral("\\n• Quantia: 12\\.50000000 VBX\\n"))),
              nullptr)
        << Descrever(e.l);
    const teste::NoAcessivel* sim = teste::AcharPadrao(e.l, confirmacao, QStringLiteral("push button"),
                                                       QRegularExpression(QStringLiteral("^&?Sim$")));
    ASSERT_NE(sim, nullptr) << Descrever(e.l);
    ASSERT_TRUE(teste::LeitorAtspi::agir(*sim, "Press"));
    // The outcome, answered with the keyboard the compositor gave it.
    ASSERT_GE(dialogoComTeclado(e, QStringLiteral("Sucesso!")), 0);
    ASSERT_NE(Achar(e.l, Dialogo(e.l, QStringLiteral("Sucesso!")), QStringLiteral("label"),
                    QStringLiteral("Transação (Nonce #0) transmitida e incluída na mempool da rede!")),
              nullptr)
        << Descrever(e.l) << no.saida().toStdString();
    ASSERT_NO_FATAL_FAILURE(e.tecla(QStringLiteral("Return")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) { return Dialogo(r, QStringLiteral("Sucesso!")) < 0; }))
        << "Enter did not close \"Sucesso!\"" << Descrever(e.l);
    // Back where the user was typing, with nobody but the compositor handing the window the
    // keyboard again.
    ASSERT_NO_FATAL_FAILURE(esperarFocoEm(e, QStringLiteral("text"), quantia, "after the dialogs closed"));
    EXPECT_TRUE(no.saida().contains(QStringLiteral("POST /transacao -> 200"))) << no.saida().toStdString();
    EXPECT_TRUE(e.verSaldo(QStringLiteral("487.4999 VBX"))) << Descrever(e.l);

    // --- Receive: the QR code on the compositor's screen; the copy pasted by another client -----
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("↙️  Receber")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        return Achar(r, Janela(r, kTituloJanela), QStringLiteral("label"), kEndereco) != nullptr;
    })) << Descrever(e.l);
    std::optional<apoio::QRLido> lido;
    ASSERT_TRUE(e.esperar([&](const Leitura&) {
        lido = apoio::LerQRCode(palco.capturarTela());
        return lido.has_value();
    })) << "no QR code readable on the compositor's screen";
    EXPECT_EQ(lido->bytes, kEndereco.toStdString());
    EXPECT_EQ(lido->nivelEC, "M");

    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("📋  Copiar Endereço Completo")));
    ASSERT_NO_FATAL_FAILURE(
        e.responder(QStringLiteral("Copiado!"),
                    Exato(QStringLiteral("Endereço copiado para a área de transferência.")), BotaoOk()));
    QByteArray colado;
    EXPECT_TRUE(
        e.esperar([&](const Leitura&) { return (colado = weston.Colar()) == kEndereco.toUtf8(); }, 10s))
        << "the clipboard holds \"" << colado.toStdString() << "\"";

    // --- Every dialog belonged to the main window -----------------------------------------------
    janelas = weston.janelas();
    principal = principalNoCompositor(janelas);
    ASSERT_GE(principal, 0) << listar(janelas);
    QStringList dialogos;
    for (std::size_t i = 0; i < janelas.size(); ++i) {
        // The program's other windows: those of the client that made the main one.
        if (static_cast<int>(i) == principal ||
            janelas[i].cliente != janelas[static_cast<std::size_t>(principal)].cliente)
            continue;
        dialogos << janelas[i].titulo;
        EXPECT_EQ(janelas[i].pai, principal)
            << "\"" << janelas[i].titulo.toStdString() << "\" is not the main window's" << listar(janelas);
        EXPECT_TRUE(janelas[i].fechada) << janelas[i].titulo.toStdString() << listar(janelas);
    }
    EXPECT_EQ(dialogos, (QStringList{QStringLiteral("Confirmar Envio"), QStringLiteral("Sucesso!"),
                                     QStringLiteral("Copiado!")}))
        << listar(janelas);

    // --- Lock; the login screen has the keyboard again, and unlocks ------------------------------
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("⚙️  Configurações")));
    ASSERT_NO_FATAL_FAILURE(e.pressionar(QStringLiteral("🔒  Bloquear Carteira (Sair)")));
    ASSERT_TRUE(e.esperar([](const Leitura& r) {
        const int j = Janela(r, kTituloJanela);
        return Achar(r, j, QStringLiteral("password text"), kSenhaAcesso) != nullptr &&
               EnderecoNoDashboard(r, j).isEmpty();
    })) << "locking did not show the login screen"
        << Descrever(e.l);
    ASSERT_NO_FATAL_FAILURE(desbloquearPeloTeclado(e, "after locking"));
    EXPECT_TRUE(e.verSaldo(QStringLiteral("487.4999 VBX"))) << Descrever(e.l);
}

}  // namespace
