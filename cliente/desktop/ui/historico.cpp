#include "ui/historico.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "comum/texto.h"
#include "comum/valor.h"
#include "ui/componentes/campos.h"
#include "ui/privacidade.h"
#include "ui/theme.h"

namespace ui {
namespace {

constexpr int kLinhasPorLote = 20000;
// Up to this many entries, every block shows at once; then in steps (see acrescentar).
constexpr std::size_t kAnunciarSempreAte = 20000;
constexpr std::chrono::milliseconds kIntervaloAnuncio(400);

const QColor kCorRecebida(0x10, 0xB9, 0x81);
const QColor kCorEnviada(0xEF, 0x44, 0x44);

QString simbolo(bool recebida) { return recebida ? QStringLiteral("↙️") : QStringLiteral("↗️"); }

QString palavra(bool recebida) {
    return recebida ? QStringLiteral("Crédito Recebido") : QStringLiteral("Transferência Enviada");
}

bool ocultos() { return Privacidade::instancia().saldosOcultos(); }

QString valorVBX(const historico::Linha& l) {
    return QString::fromStdString(vobrix::valor::FormatarTovrel(l.valor, 4)) + QStringLiteral(" VBX");
}

// The counterparty shortened, with its contact's name beside it when it has one.
QString contraparte(const historico::Historico& h, const historico::Agenda& agenda, std::size_t i) {
    QString texto = ParaQString(vobrix::texto::Encurtar(h.contraparte(i), 16, 8, 8));
    if (const std::string* nome = agenda.nome(h, i)) texto += QStringLiteral(" (") + ParaQString(*nome) + u')';
    return texto;
}

// `oculto` stands for the fee when amounts are hidden.
QString detalhe(const historico::Historico& h, const historico::Agenda& agenda, std::size_t i, const QString& oculto) {
    const historico::Linha& l = h.linha(i);
    const QString taxa = ocultos() ? oculto : QString::number(l.taxa) + QStringLiteral(" tovrel");
    // One pass over all three: a counterparty holding "%2" stays as it is.
    return QStringLiteral("Contraparte: %1 | Nonce #%2 | Taxa: %3")
        .arg(contraparte(h, agenda, i), QString::number(l.nonce), taxa);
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

// --- Model ----------------------------------------------------------------------------------

ModeloHistorico::ModeloHistorico(QObject* pai) : QAbstractListModel(pai), anuncio_(new QTimer(this)) {
    // Every amount on show changes with the choice to hide them.
    connect(&Privacidade::instancia(), &Privacidade::mudou, this, [this] { repintar(); });
    anuncio_->setSingleShot(true);
    anuncio_->setInterval(kIntervaloAnuncio);
    connect(anuncio_, &QTimer::timeout, this, [this] { anunciar(); });
}

void ModeloHistorico::repintar() {
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

void ModeloHistorico::definirAgenda(historico::Agenda agenda) {
    agenda_ = std::move(agenda);
    repintar();
}

void ModeloHistorico::acrescentar(const historico::BlocoPtr& bloco, std::shared_ptr<const historico::Frio> frio) {
    if (!bloco || bloco->linhas.empty()) return;
    if (bloco->inicio == 0) {
        anuncio_->stop();
        beginResetModel();
        historico_ = historico::Historico(proprio_, std::move(frio));
        historico_.acrescentar(bloco);
        if (aceitas_) aceitas_ = historico::Filtrar(historico_, filtro_, 0, historico_.tamanho()).value_or(std::vector<std::uint32_t>{});
        anunciadas_ = aceitas_ ? aceitas_->size() : historico_.tamanho();
        totalAnunciado_ = historico_.tamanho();
        endResetModel();
        emit contagemMudou();
        return;
    }
    if (bloco->inicio != historico_.tamanho()) return;  // not the next block of this load
    const std::size_t de = historico_.tamanho();
    historico_.acrescentar(bloco);
    if (aceitas_) {
        if (auto novas = historico::Filtrar(historico_, filtro_, de, historico_.tamanho())) {
            aceitas_->insert(aceitas_->end(), novas->begin(), novas->end());
        }
    }
    // Each new row count makes the view lay out every row again: while a long history grows,
    // it is told in steps that grow with it, so the work stays proportional to the rows.
    const std::size_t pendentes = historico_.tamanho() - totalAnunciado_;
    if (totalAnunciado_ < kAnunciarSempreAte || pendentes >= totalAnunciado_ / 4) {
        anunciar();
    } else if (!anuncio_->isActive()) {
        anuncio_->start();
    }
}

void ModeloHistorico::anunciar() {
    anuncio_->stop();
    const std::size_t linhas = aceitas_ ? aceitas_->size() : historico_.tamanho();
    if (linhas > anunciadas_) {
        beginInsertRows({}, static_cast<int>(anunciadas_), static_cast<int>(linhas - 1));
        anunciadas_ = linhas;
        endInsertRows();
    }
    if (totalAnunciado_ == historico_.tamanho() && linhas == anunciadas_) return;
    totalAnunciado_ = historico_.tamanho();
    emit contagemMudou();
}

void ModeloHistorico::limpar() {
    anuncio_->stop();
    beginResetModel();
    historico_ = historico::Historico(proprio_, nullptr);
    if (aceitas_) aceitas_->clear();
    anunciadas_ = 0;
    totalAnunciado_ = 0;
    endResetModel();
    emit contagemMudou();
}

std::size_t ModeloHistorico::entrada(int linha) const {
    const auto l = static_cast<std::size_t>(linha);
    return aceitas_ ? (*aceitas_)[l] : l;
}

std::span<const std::uint32_t> ModeloHistorico::aceitas() const {
    if (!aceitas_) return {};
    return std::span<const std::uint32_t>(*aceitas_).first(anunciadas_);
}

void ModeloHistorico::aplicarFiltro(historico::Filtro filtro, std::vector<std::uint32_t> aceitas,
                                    std::size_t cobertas, const void* identidade) {
    if (identidade != historico_.identidade() || cobertas > historico_.tamanho()) return;
    if (filtro.todas()) {
        mostrarTodas();
        return;
    }
    if (auto resto = historico::Filtrar(historico_, filtro, cobertas, historico_.tamanho())) {
        aceitas.insert(aceitas.end(), resto->begin(), resto->end());
    }
    anuncio_->stop();
    beginResetModel();
    filtro_ = std::move(filtro);
    aceitas_ = std::move(aceitas);
    anunciadas_ = aceitas_->size();
    totalAnunciado_ = historico_.tamanho();
    endResetModel();
    emit contagemMudou();
}

void ModeloHistorico::mostrarTodas() {
    if (!aceitas_ && filtro_.todas()) return;
    anuncio_->stop();
    beginResetModel();
    filtro_ = {};
    aceitas_.reset();
    anunciadas_ = historico_.tamanho();
    totalAnunciado_ = historico_.tamanho();
    endResetModel();
    emit contagemMudou();
}

int ModeloHistorico::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(anunciadas_);
}

QVariant ModeloHistorico::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() < 0 || indice.row() >= rowCount()) return {};
    const std::size_t i = entrada(indice.row());
    const historico::Linha& l = historico_.linha(i);
    const bool recebida = l.recebida();
    const auto textoValor = [&] { return simbolo(recebida) + u' ' + TextoSaldo(valorVBX(l)); };
    switch (papel) {
        case PapelRecebida: return recebida;
        case PapelEntrada: return QVariant::fromValue<qulonglong>(i);
        case PapelTextoValor: return textoValor();
        case PapelCorValor: return recebida ? kCorRecebida : kCorEnviada;
        case PapelDirecao: return palavra(recebida);
        case PapelDetalhe: return detalhe(historico_, agenda_, i, kSaldoOculto);
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const QString texto = textoValor() + QStringLiteral("  ") + palavra(recebida) + u'\n' +
                                  detalhe(historico_, agenda_, i, kSaldoOculto);
            // The detail names a contact, whose name may look like markup.
            return papel == Qt::ToolTipRole ? TextoDica(texto) : texto;
        }
        case Qt::AccessibleTextRole:
            // The arrow says nothing a listener needs; the word says it all. Hidden amounts
            // are said as such, not as a row of dots.
            return palavra(recebida) + QStringLiteral(": ") + (ocultos() ? kSaldoOcultoFalado : valorVBX(l)) +
                   QStringLiteral(". ") + detalhe(historico_, agenda_, i, kSaldoOcultoFalado);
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
    nomes.insert(PapelEntrada, "entrada");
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
    // Laying the rows out walks all of them, and rows keep arriving while a long history
    // loads: a few tens of thousands at a time, between events, keep the window answering.
    setLayoutMode(QListView::Batched);
    setBatchSize(kLinhasPorLote);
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
