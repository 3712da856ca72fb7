/*
 * Reads a running program's accessibility tree over the AT-SPI bus into a flat vector and acts on
 * the objects found. ler picks the application whose process id matches, switches off its cache
 * and walks each of its windows depth first through percorrer, which keeps only showing objects
 * and records for each node its parent's index and its top-level window's index. Each node keeps a
 * reference to its live object through a shared_ptr whose deleter unrefs it, so texto, caracteres,
 * agir and focar can query that object after the reading. ler returns nothing unless the
 * constructor connected; the destructor drains pending bus events before exiting.
 */
#include "leitor_atspi.h"

#include <atspi/atspi.h>

namespace teste {
namespace {

// The deleter drops exactly one reference, so the caller must hand over a reference it owns, as
// percorrer does with g_object_ref.
std::shared_ptr<AtspiAccessible> guardar(AtspiAccessible* objeto) {
    return {objeto, [](AtspiAccessible* o) {
                if (o != nullptr) g_object_unref(o);
            }};
}

// Takes a string libatspi allocated; null (on error) reads as empty.
QString tomar(gchar* texto) {
    QString s = texto != nullptr ? QString::fromUtf8(texto) : QString();
    g_free(texto);
    return s;
}

// Resets the pointer after freeing, so the same GError* can be passed again to the next libatspi
// call, which expects it null.
void descartar(GError*& erro) {
    if (erro != nullptr) g_error_free(erro);
    erro = nullptr;
}

// Lets the library handle what the bus sent meanwhile (cache updates, events): nothing piles up.
void escoar() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

struct Estado {
    bool mostrando = false;
    bool focado = false;
};

// A missing state set reads as neither showing nor focused, so percorrer then drops the object.
Estado estadoDe(AtspiAccessible* objeto) {
    Estado e;
    AtspiStateSet* estados = atspi_accessible_get_state_set(objeto);
    if (estados == nullptr) return e;
    e.mostrando = atspi_state_set_contains(estados, ATSPI_STATE_SHOWING) != 0;
    e.focado = atspi_state_set_contains(estados, ATSPI_STATE_FOCUSED) != 0;
    g_object_unref(estados);
    return e;
}

void percorrer(AtspiAccessible* objeto, int janela, int pai, std::vector<NoAcessivel>& nos) {
    GError* erro = nullptr;
    const Estado estado = estadoDe(objeto);
    // A hidden object is skipped together with its whole subtree, even if some child reports
    // itself showing.
    if (!estado.mostrando) return;
    NoAcessivel no;
    no.objeto = guardar(static_cast<AtspiAccessible*>(g_object_ref(objeto)));
    no.papel = tomar(atspi_accessible_get_role_name(objeto, &erro));
    descartar(erro);
    no.nome = tomar(atspi_accessible_get_name(objeto, &erro));
    descartar(erro);
    no.descricao = tomar(atspi_accessible_get_description(objeto, &erro));
    descartar(erro);
    no.focado = estado.focado;
    no.pai = pai;
    // janela -1 marks a window itself: it becomes its own window. If the first window lands at
    // index 0, it gets janela 0 and pai -1, and its child at index 1 gets janela 0 and pai 0.
    const int indice = static_cast<int>(nos.size());
    no.janela = janela < 0 ? indice : janela;
    nos.push_back(std::move(no));

    const gint filhos = atspi_accessible_get_child_count(objeto, &erro);
    descartar(erro);
    for (gint i = 0; i < filhos; ++i) {
        AtspiAccessible* filho = atspi_accessible_get_child_at_index(objeto, i, &erro);
        descartar(erro);
        if (filho == nullptr) continue;
        // The window is read back through the index because the recursion's push_back calls may
        // have reallocated nos.
        percorrer(filho, nos[static_cast<std::size_t>(indice)].janela, indice, nos);
        g_object_unref(filho);
    }
}

}  // namespace

LeitorAtspi::LeitorAtspi() {
    // 0 is success, 1 "already initialised": either way the connection is there.
    conectado_ = atspi_init() >= 0;
    // The program answers on its user interface thread, which may be busy for a while (the
    // wallet's key derivation): a slow answer is not a missing one.
    atspi_set_timeout(5000, 15000);
}

LeitorAtspi::~LeitorAtspi() {
    if (conectado_) {
        escoar();
        atspi_exit();
    }
}

// Empty when not connected, when there is no desktop or when no application has this pid; if
// several share it, all of their windows are appended.
std::vector<NoAcessivel> LeitorAtspi::ler(long pid) const {
    std::vector<NoAcessivel> nos;
    if (!conectado_) return nos;
    escoar();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) return nos;
    // Clearing the desktop's cache makes the child count reflect the applications registered now,
    // not at an earlier reading.
    atspi_accessible_clear_cache(desktop);
    GError* erro = nullptr;
    const gint aplicacoes = atspi_accessible_get_child_count(desktop, &erro);
    descartar(erro);
    for (gint i = 0; i < aplicacoes; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &erro);
        descartar(erro);
        if (app == nullptr) continue;
        const guint processo = atspi_accessible_get_process_id(app, &erro);
        descartar(erro);
        if (static_cast<long>(processo) == pid) {
            // Never answer from a cache: each reading asks the program.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            atspi_accessible_clear_cache(app);
            const gint janelas = atspi_accessible_get_child_count(app, &erro);
            descartar(erro);
            for (gint j = 0; j < janelas; ++j) {
                AtspiAccessible* janela = atspi_accessible_get_child_at_index(app, j, &erro);
                descartar(erro);
                if (janela == nullptr) continue;
                percorrer(janela, -1, -1, nos);
                g_object_unref(janela);
            }
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return nos;
}

QString LeitorAtspi::texto(const NoAcessivel& no) {
    AtspiText* t = atspi_accessible_get_text_iface(no.objeto.get());
    if (t == nullptr) return {};
    GError* erro = nullptr;
    // The range 0 to -1 asks for the whole text.
    QString s = tomar(atspi_text_get_text(t, 0, -1, &erro));
    descartar(erro);
    g_object_unref(t);
    return s;
}

// Returns -1 both without a text interface and on error, so an empty field (0) stays
// distinguishable.
int LeitorAtspi::caracteres(const NoAcessivel& no) {
    AtspiText* t = atspi_accessible_get_text_iface(no.objeto.get());
    if (t == nullptr) return -1;
    GError* erro = nullptr;
    const gint n = atspi_text_get_character_count(t, &erro);
    const bool falhou = erro != nullptr;
    descartar(erro);
    g_object_unref(t);
    return falhou ? -1 : n;
}

bool LeitorAtspi::agir(const NoAcessivel& no, const char* acao) {
    AtspiAction* a = atspi_accessible_get_action_iface(no.objeto.get());
    if (a == nullptr) return false;
    GError* erro = nullptr;
    bool feito = false;
    const gint n = atspi_action_get_n_actions(a, &erro);
    descartar(erro);
    for (gint i = 0; i < n && !feito; ++i) {
        // Names must match exactly; the loop stops at the first matching action that runs, and
        // success needs both a nonzero return and no error.
        if (tomar(atspi_action_get_action_name(a, i, &erro)) == QString::fromLatin1(acao)) {
            descartar(erro);
            feito = atspi_action_do_action(a, i, &erro) != 0 && erro == nullptr;
        }
        descartar(erro);
    }
    g_object_unref(a);
    return feito;
}

bool LeitorAtspi::focar(const NoAcessivel& no) {
    AtspiComponent* c = atspi_accessible_get_component_iface(no.objeto.get());
    if (c == nullptr) return false;
    GError* erro = nullptr;
    const bool feito = atspi_component_grab_focus(c, &erro) != 0 && erro == nullptr;
    descartar(erro);
    g_object_unref(c);
    return feito;
}

}  // namespace teste
