#pragma once
// The history list: a list model over the compact rows of historico_dados.h and a delegate
// that paints each row as a card.
//
// A history is as long as the node makes it, so it is never one widget per row: the view
// asks the model for the few rows on screen and the delegate paints them, their texts made
// from the compact rows only then. A load hands its rows over in blocks while the reply is
// still arriving (ModeloHistorico::acrescentar), so the list grows as it is read; a filter is
// computed on the pool over a copy of the history and handed over as the list of entries it
// lets through (ModeloHistorico::aplicarFiltro).
//
// The model, the delegate and the view: UI thread only.

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/historico_dados.h"

class QTimer;

namespace ui {

// The section's save dialog for the CSV export (a QFileDialog), for tests to answer.
inline constexpr char kDialogoExportarCsv[] = "dialogoExportarCsv";

class ModeloHistorico final : public QAbstractListModel {
    Q_OBJECT
public:
    // Named roles, for the delegate and for tests; DisplayRole is the row's visible text and
    // AccessibleTextRole what a screen reader says.
    enum Papel {
        PapelRecebida = Qt::UserRole + 1,  // bool
        PapelTextoValor,                   // "↙️ 1.5000 VBX"
        PapelCorValor,                     // QColor of the amount
        PapelDirecao,                      // "Crédito Recebido" / "Transferência Enviada"
        PapelDetalhe,                      // "Contraparte: … | Nonce #… | Taxa: … tovrel"
        PapelEntrada,                      // qulonglong: the entry's index in the whole history
    };

    explicit ModeloHistorico(QObject* pai = nullptr);

    // The wallet's own address, which every row's direction is relative to.
    void definirProprio(std::string endereco) { proprio_ = std::move(endereco); }
    // Names shown beside the counterparties that are in the address book.
    void definirAgenda(historico::Agenda agenda);
    [[nodiscard]] const historico::Agenda& agenda() const { return agenda_; }

    // The rows of a load as they come: a block that starts at entry 0 begins a new history
    // (whose store is `frio`) and replaces every row shown; each later one is added after
    // the rows so far. Under a filter, only the rows it lets through are added. A long
    // history's rows reach the view in steps (all of them by the time of anunciar).
    void acrescentar(const historico::BlocoPtr& bloco, std::shared_ptr<const historico::Frio> frio);
    // Every row added so far into the view now: for when a load ends.
    void anunciar();
    // No rows.
    void limpar();

    [[nodiscard]] const historico::Historico& historico() const { return historico_; }
    // The entries loaded, and the rows in the view, as the view knows them.
    [[nodiscard]] std::size_t total() const { return totalAnunciado_; }
    [[nodiscard]] std::size_t visiveis() const { return anunciadas_; }
    // The index in the whole history of the entry on row `linha` (below visiveis()).
    [[nodiscard]] std::size_t entrada(int linha) const;
    // Under a filter, the entries of the rows in the view, in order; empty when every entry
    // is shown (filtrando() tells the two apart).
    [[nodiscard]] std::span<const std::uint32_t> aceitas() const;
    [[nodiscard]] bool filtrando() const { return aceitas_.has_value(); }

    [[nodiscard]] const historico::Filtro& filtro() const { return filtro_; }
    // Shows the entries `aceitas` lets through out of the first `cobertas` of the history
    // `identidade`, and those added since that `filtro` lets through. Dropped when another
    // load has begun meanwhile (a new one begins under the filter in force).
    void aplicarFiltro(historico::Filtro filtro, std::vector<std::uint32_t> aceitas, std::size_t cobertas,
                       const void* identidade);
    // Every entry again.
    void mostrarTodas();

    [[nodiscard]] int rowCount(const QModelIndex& pai = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& indice, int papel) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    // The number of rows shown or of entries loaded changed.
    void contagemMudou();

private:
    void repintar();

    std::string proprio_;
    historico::Historico historico_;
    historico::Agenda agenda_;
    historico::Filtro filtro_;
    std::optional<std::vector<std::uint32_t>> aceitas_;  // under a filter: the entries it lets through
    std::size_t anunciadas_ = 0;     // rows the view knows of
    std::size_t totalAnunciado_ = 0;  // entries loaded when it was last told
    QTimer* anuncio_;
};

// Paints a row as the section's card: the amount in its direction's colour (16 px, bold), the
// direction's word in italics at the trailing edge, and the detail line under them, wrapped
// over as many lines as the width needs. Colours and fonts are those of the scheme in force
// when it is made.
class DelegadoHistorico final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DelegadoHistorico(QObject* pai = nullptr);

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

    // Every row has the same height, which depends only on the width: true when a new width
    // changed it.
    bool definirLargura(int largura);

private:
    [[nodiscard]] int alturaLinha() const;

    QColor fundo_, contorno_, texto_, foco_;
    QFont fonteValor_, fonteDirecao_, fonteDetalhe_;
    int margem_ = 10;
    int linhasDetalhe_ = 1;
};

// The list itself: uniform rows painted by DelegadoHistorico, scrolled by pixel.
class VistaHistorico final : public QListView {
    Q_OBJECT
public:
    explicit VistaHistorico(QWidget* pai = nullptr);
    [[nodiscard]] ModeloHistorico* modelo() const { return modelo_; }

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    ModeloHistorico* modelo_;
    DelegadoHistorico* delegado_;
};

}  // namespace ui
