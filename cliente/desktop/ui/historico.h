#pragma once
// The history list: rows prepared off the UI thread, a list model over them and a delegate
// that paints each row as a card.
//
// A history is as long as the node makes it, so it is never one widget per row: the view
// asks the model for the few rows on screen and the delegate paints them. A load decodes and
// prepares its rows on the pool (PrepararLinhasHistorico) and the UI thread only swaps the
// finished vector into the model (ModeloHistorico::trocar), whatever its length.
//
// Rows and the preparation: any thread. The model, the delegate and the view: UI thread only.

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>
#include <string_view>
#include <vector>

#include "network/api_cliente.h"

namespace ui {

// One entry as the section shows it. Texts are formatted only for rows on screen, so a row
// holds just what they are made of.
struct LinhaHistorico {
    bool recebida = false;       // `Para` is the own address, byte for byte
    QString contraparte;         // already shortened
    std::uint64_t valor = 0;     // tovrel
    std::uint64_t taxa = 0;      // tovrel
    std::uint64_t nonce = 0;
};

// The node's entries as rows, in the node's order. Any thread.
[[nodiscard]] std::vector<LinhaHistorico> PrepararLinhasHistorico(
    const std::vector<network::EntradaHistorico>& entradas, std::string_view enderecoProprio);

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
    };

    explicit ModeloHistorico(QObject* pai = nullptr);

    // Replaces every row at once.
    void trocar(std::vector<LinhaHistorico> linhas);

    [[nodiscard]] int rowCount(const QModelIndex& pai = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& indice, int papel) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<LinhaHistorico> linhas_;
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
