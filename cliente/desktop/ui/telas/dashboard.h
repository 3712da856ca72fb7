#pragma once
// The signed-in frame: navigation around one section at a time, the four live texts and the
// status poll that keeps them current.
//
// Sections are built fresh at every render by the builder registered for their identifier
// (ui/secoes.h), each handed the frame's signed-in state. A section that wants another one
// calls the session's `irPara`; the old section is deleted once control is back in the event
// loop, so a section's own button may do this.
//
// UI thread only, except where said otherwise.

#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ui/secoes.h"
#include "wallet/chaves.h"

namespace ui {

class VinculoTexto;

struct ItemSidebar {
    QString ID;
    QString Icone;
    QString Label;
};

// A section of the frame: what the navigation shows of it and how it is built.
struct Secao {
    QString ID;
    QString Icone;
    QString Label;         // its caption in the sidebar
    QString LegendaMovel;  // its caption in the phone's bottom bar; empty: not there
    QWidget* (*construir)(const SessaoPtr&);
};

// The seven sections, in sidebar order: the one table the sidebar, the phone's bottom bar and
// the render go by.
[[nodiscard]] const std::vector<Secao>& Secoes();

// The navigation entries of the sidebar, from Secoes().
[[nodiscard]] const std::vector<ItemSidebar>& itensSidebar();

// Opens the frame for `chave` in `janela`, on the home section, and starts its status poll.
// `nomeArquivo` is the wallet file as the calling screen knows it (shown by the settings).
void ExibirDashboard(QMainWindow* janela, const wallet::ChavePrivada& chave, const QString& nomeArquivo);

// Locks the open wallet, as the settings' lock button does: every dialog closes, the frame
// goes (and with it the session and its key, wiped once the last section lets go of it), and
// the login screen shows with the same wallet chosen.
void BloquearCarteira(QMainWindow* janela);

// The session of the frame `janela` shows, if it shows one: for tests that the key goes.
[[nodiscard]] std::weak_ptr<const Sessao> SessaoAberta(const QMainWindow& janela);

// The desktop sidebar: brand, one button per entry (the current one highlighted), the theme
// button and the node status line, which follows `statusText`. Its width does not depend on
// the status: the line is as wide as the longest status the poll writes.
[[nodiscard]] QWidget* CriarSidebar(const std::vector<ItemSidebar>& itens, const QString& currentId,
                                    std::function<void(const QString&)> onSelect,
                                    std::function<void()> onToggleTheme, VinculoTexto* statusText);

// --- Status poll ---------------------------------------------------------------------------

// What one poll of the node turns into, for the frame's live texts. Empty optionals mean the
// query failed and the text keeps its value.
struct TextosStatus {
    std::optional<QString> saldo;       // "%.4f VBX" or "Offline"
    std::optional<QString> saldoBase;   // "%d tovrel"
    std::optional<std::uint64_t> saldoTovrel;  // the same balance as a number
    QString statusRede;                 // "🟢 Online | Bloco #%d" or "🔴 Nó Inacessível"
    std::optional<QString> infoBloco;   // "Bloco: #%d  •  Tick: %s  •  Hash: %s"
};

// Queries the node for `endereco` (account, then chain info) and words the answers; `parar`
// cancels both requests. Any thread.
[[nodiscard]] TextosStatus ConsultarStatus(const std::string& endereco, std::stop_token parar = {});

// The time between the end of one poll and the start of the next (3 s); tests shorten it.
void DefinirIntervaloStatus(std::chrono::milliseconds intervalo);

// How many status polls are running in the process (one per open frame, for a moment more
// while a replaced frame's poll finishes its last request). Any thread.
[[nodiscard]] int PollsAtivos();

}  // namespace ui
