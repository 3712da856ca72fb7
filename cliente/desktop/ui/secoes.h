#pragma once
// The sections of the signed-in frame and the state they share.
//
// The frame owns one Sessao for as long as it lives and hands it to every section builder.
// A builder reads what it needs from it while building and captures the pointer in its
// handlers; nothing else keeps a copy of the key. Builders are called at every render, so a
// section always starts from fresh widgets.
//
//     QWidget* CriarAbaExemplo(const SessaoPtr& sessao) {
//         auto* voltar = Botao(u"Início"_s, u"botaoInicio"_s, [sessao] { sessao->irPara(u"dashboard"_s); });
//         ...
//     }
//
// UI thread only: builders, `irPara` and `renderizar`. A background task takes copies of the
// plain values it needs (the address, say), never the session.

#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "wallet/chaves.h"
#include "wallet/parecidos.h"

namespace ui {

class VinculoTexto;

struct Sessao {
    explicit Sessao(const wallet::ChavePrivada& c) : chave(c) {}

    QMainWindow* janela = nullptr;
    wallet::ChavePrivada chave;
    QString endereco;     // own address, 66 lower-case hexadecimal characters
    QString nomeArquivo;  // the wallet file as the screen that opened the frame knows it

    // The frame's live texts; they live as long as the frame, which outlives its sections.
    VinculoTexto* bindSaldo = nullptr;
    VinculoTexto* bindSaldoBase = nullptr;
    VinculoTexto* bindStatusRede = nullptr;
    VinculoTexto* bindInfoBloco = nullptr;

    // The counterparties of the last history load, kept after the history section is left:
    // a destination that merely looks like one of them is worth a warning before a send.
    std::shared_ptr<wallet::Contrapartes> contrapartes = std::make_shared<wallet::Contrapartes>();

    // Shows the section `id` (an unknown one leaves the current section in place).
    std::function<void(const QString& id)> irPara;
    // Builds the navigation and the section on show again, e.g. after a theme change.
    std::function<void()> renderizar;
};

using SessaoPtr = std::shared_ptr<const Sessao>;

// One builder per section identifier.
[[nodiscard]] QWidget* CriarAbaInicio(const SessaoPtr& sessao);         // "dashboard"
[[nodiscard]] QWidget* CriarAbaEnviar(const SessaoPtr& sessao);         // "enviar"
[[nodiscard]] QWidget* CriarAbaReceber(const SessaoPtr& sessao);        // "receber"
[[nodiscard]] QWidget* CriarAbaHistorico(const SessaoPtr& sessao);      // "historico"
[[nodiscard]] QWidget* CriarAbaValidador(const SessaoPtr& sessao);      // "validador"
[[nodiscard]] QWidget* CriarAbaAirGapped(const SessaoPtr& sessao);      // "airgap"
[[nodiscard]] QWidget* CriarAbaConfiguracoes(const SessaoPtr& sessao);  // "config"

}  // namespace ui
