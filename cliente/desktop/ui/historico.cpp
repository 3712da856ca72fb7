#include "ui/historico.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>

#include "comum/texto.h"
#include "comum/valor.h"
#include "ui/theme.h"

namespace ui {
namespace {

const QColor kCorRecebida(0x10, 0xB9, 0x81);
const QColor kCorEnviada(0xEF, 0x44, 0x44);

QString simbolo(const LinhaHistorico& l) { return l.recebida ? QStringLiteral("↙️") : QStringLiteral("↗️"); }

QString palavra(const LinhaHistorico& l) {
    return l.recebida ? QStringLiteral("Crédito Recebido") : QStringLiteral("Transferência Enviada");
}

QString valorVBX(const LinhaHistorico& l) {
    return QString::fromStdString(vobrix::valor::FormatarTovrel(l.valor, 4)) + QStringLiteral(" VBX");
}

QString textoValor(const LinhaHistorico& l) { return simbolo(l) + u' ' + valorVBX(l); }

QString detalhe(const LinhaHistorico& l) {
    // One pass over all three: a counterparty holding "%2" stays as it is.
    return QStringLiteral("Contraparte: %1 | Nonce #%2 | Taxa: %3 tovrel")
        .arg(l.contraparte, QString::number(l.nonce), QString::number(l.taxa));
}

// A typical detail line, to size the rows by: every row has the same height.
const QString& detalheTipico() {
    static const QString texto = QStringLiteral("Contraparte: 02a1b2c3...d4e5f6a7 | Nonce #1234567 | Taxa: 1000000 tovrel");
    return texto;
}

// `texto` wrapped at word boundaries into `area`, at most `maxLinhas` lines; what does not
// fit ends the last line in an ellipsis.
void desenharQuebrado(QPainter* pintor, const QFont& fonte, const QRect& area, const QString& texto, int maxLinhas) {
    const QFontMetrics medidas(fonte);
    QTextLayout layout(texto, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcao);
    layout.beginLayout();
    int y = area.top();
    for (int n = 0; n < maxLinhas; ++n) {
        QTextLine linha = layout.createLine();
        if (!linha.isValid()) break;
        linha.setLineWidth(area.width());
        QString parte = texto.mid(linha.textStart(), linha.textLength());
        if (n == maxLinhas - 1 && linha.textStart() + linha.textLength() < texto.size()) {
            parte = medidas.elidedText(texto.mid(linha.textStart()), Qt::ElideRight, area.width());
        }
        pintor->drawText(area.left(), y + medidas.ascent(), parte);
        y += medidas.lineSpacing();
    }
    layout.endLayout();
}

QFont fonte(EstiloFonte estilo, int pixels) {
    QFont f = TemaInstalado().Fonte(estilo);
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

std::vector<LinhaHistorico> PrepararLinhasHistorico(const std::vector<network::EntradaHistorico>& entradas,
                                                    std::string_view enderecoProprio) {
    std::vector<LinhaHistorico> linhas;
    linhas.reserve(entradas.size());
    for (const network::EntradaHistorico& e : entradas) {
        const std::string_view contraparte = e.De() == enderecoProprio ? e.Para() : e.De();
        linhas.push_back({
            .recebida = e.Para() == enderecoProprio,
            .contraparte = QString::fromStdString(vobrix::texto::Encurtar(contraparte, 16, 8, 8)),
            .valor = e.Valor,
            .taxa = e.Taxa,
            .nonce = e.Nonce,
        });
    }
    return linhas;
}

// --- Model ----------------------------------------------------------------------------------

ModeloHistorico::ModeloHistorico(QObject* pai) : QAbstractListModel(pai) {}

void ModeloHistorico::trocar(std::vector<LinhaHistorico> linhas) {
    beginResetModel();
    linhas_.swap(linhas);
    endResetModel();
}

int ModeloHistorico::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(linhas_.size(), INT_MAX));
}

QVariant ModeloHistorico::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() < 0 || static_cast<std::size_t>(indice.row()) >= linhas_.size()) return {};
    const LinhaHistorico& l = linhas_[static_cast<std::size_t>(indice.row())];
    switch (papel) {
        case PapelRecebida: return l.recebida;
        case PapelTextoValor: return textoValor(l);
        case PapelCorValor: return l.recebida ? kCorRecebida : kCorEnviada;
        case PapelDirecao: return palavra(l);
        case PapelDetalhe: return detalhe(l);
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return textoValor(l) + QStringLiteral("  ") + palavra(l) + u'\n' + detalhe(l);
        case Qt::AccessibleTextRole:
            // The arrow says nothing a listener needs; the word says it all.
            return palavra(l) + QStringLiteral(": ") + valorVBX(l) + QStringLiteral(". ") + detalhe(l);
        default: return {};
    }
}

QHash<int, QByteArray> ModeloHistorico::roleNames() const {
    QHash<int, QByteArray> nomes = QAbstractListModel::roleNames();
    nomes.insert(PapelRecebida, "recebida");
    nomes.insert(PapelTextoValor, "textoValor");
    nomes.insert(PapelCorValor, "corValor");
    nomes.insert(PapelDirecao, "direcao");
    nomes.insert(PapelDetalhe, "detalhe");
    return nomes;
}

// --- Delegate -------------------------------------------------------------------------------

DelegadoHistorico::DelegadoHistorico(QObject* pai)
    : QStyledItemDelegate(pai),
      fundo_(CorTema(u"inputBackground")),
      contorno_(CorTema(u"separator")),
      texto_(CorTema(u"foreground")),
      foco_(CorTema(u"primary")),
      fonteValor_(fonte({.negrito = true}, 16)),
      fonteDirecao_(fonte({.italico = true}, TamanhoTema(u"text"))),
      fonteDetalhe_(fonte({}, TamanhoTema(u"text"))),
      margem_(std::max(0, TamanhoTema(u"padding"))) {}

int DelegadoHistorico::alturaLinha() const {
    const int primeira = std::max(QFontMetrics(fonteValor_).height(), QFontMetrics(fonteDirecao_).height());
    const int detalhe = linhasDetalhe_ * QFontMetrics(fonteDetalhe_).lineSpacing();
    // Card padding above and below, the stack's spacing between the lines, and the list's
    // spacing under the card.
    return margem_ + primeira + margem_ + detalhe + margem_ + margem_;
}

QSize DelegadoHistorico::sizeHint(const QStyleOptionViewItem& /*opcao*/, const QModelIndex& /*indice*/) const {
    return {1, alturaLinha()};
}

bool DelegadoHistorico::definirLargura(int largura) {
    const int util = std::max(1, largura - 2 * margem_);
    const QRect caixa = QFontMetrics(fonteDetalhe_).boundingRect(QRect(0, 0, util, 1 << 20), Qt::TextWordWrap,
                                                                detalheTipico());
    const int linhas = std::clamp(caixa.height() / std::max(1, QFontMetrics(fonteDetalhe_).lineSpacing()), 1, 3);
    if (linhas == linhasDetalhe_) return false;
    linhasDetalhe_ = linhas;
    return true;
}

void DelegadoHistorico::paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const {
    pintor->save();
    pintor->setRenderHint(QPainter::Antialiasing);
    const QRect cartao = opcao.rect.adjusted(0, 0, 0, -margem_);

    constexpr qreal kRaio = 12;
    const bool comFoco = (opcao.state & QStyle::State_HasFocus) != 0;
    pintor->setPen(QPen(comFoco ? foco_ : contorno_, comFoco ? 2 : 1));
    pintor->setBrush(fundo_);
    pintor->drawRoundedRect(QRectF(cartao).adjusted(0.5, 0.5, -0.5, -0.5), kRaio, kRaio);

    const QRect conteudo = cartao.adjusted(margem_, margem_, -margem_, -margem_);
    const QFontMetrics medidasValor(fonteValor_);
    const QFontMetrics medidasDirecao(fonteDirecao_);
    const int alturaPrimeira = std::max(medidasValor.height(), medidasDirecao.height());
    const QRect primeira(conteudo.left(), conteudo.top(), conteudo.width(), alturaPrimeira);

    const QString valor = indice.data(ModeloHistorico::PapelTextoValor).toString();
    pintor->setFont(fonteValor_);
    pintor->setPen(indice.data(ModeloHistorico::PapelCorValor).value<QColor>());
    pintor->drawText(primeira, Qt::AlignLeading | Qt::AlignVCenter, valor);

    const int larguraValor = medidasValor.horizontalAdvance(valor);
    const int livre = std::max(0, primeira.width() - larguraValor - margem_);
    pintor->setFont(fonteDirecao_);
    pintor->setPen(texto_);
    pintor->drawText(primeira, Qt::AlignTrailing | Qt::AlignVCenter,
                     medidasDirecao.elidedText(indice.data(ModeloHistorico::PapelDirecao).toString(), Qt::ElideRight,
                                               livre));

    const QRect segunda(conteudo.left(), primeira.bottom() + 1 + margem_, conteudo.width(),
                        conteudo.bottom() - primeira.bottom() - margem_);
    pintor->setFont(fonteDetalhe_);
    desenharQuebrado(pintor, fonteDetalhe_, segunda, indice.data(ModeloHistorico::PapelDetalhe).toString(),
                     linhasDetalhe_);
    pintor->restore();
}

// --- View -----------------------------------------------------------------------------------

VistaHistorico::VistaHistorico(QWidget* pai)
    : QListView(pai), modelo_(new ModeloHistorico(this)), delegado_(new DelegadoHistorico(this)) {
    setObjectName(QStringLiteral("listaHistorico"));
    setAccessibleName(QStringLiteral("Transações"));
    setModel(modelo_);
    setItemDelegate(delegado_);
    // One height for every row: the view lays out any number of them without asking each.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The rows are cards on the section's own card: nothing behind them.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

void VistaHistorico::resizeEvent(QResizeEvent* evento) {
    QListView::resizeEvent(evento);
    // Measured as if the scroll bar showed, so that it coming and going cannot change the
    // height of the rows, which would make it come and go.
    const int largura = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    if (delegado_->definirLargura(largura)) scheduleDelayedItemsLayout();
}

}  // namespace ui
