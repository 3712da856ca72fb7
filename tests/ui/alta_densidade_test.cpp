// Every screen at a high pixel density, as a 4K monitor at 150 % or 200 % shows it. The process
// runs with QT_SCALE_FACTOR set (see tests/ui/CMakeLists.txt): every layout is done in logical
// pixels and painted at 1.5 or 2 device pixels each, which is where rounding cuts a caption or
// pushes a widget past the edge, and where a picture made for a plain screen turns blurry.
//
// A screen passes when no text is cut (a one-line label or a button caption wider than its
// room, a wrapping label shorter than its lines, a painted text wider than its widget, a
// select or placeholder shortened on the desktop, where each has room for its whole text), no
// widget ends outside the window (or, inside a scroll area, outside the scrolled content) and
// no scrolled content is wider than its area. What the program paints itself must be drawn
// for the device's pixels: every module of a QR code a whole, equal number of them, pure dark
// or light, as large as the space allows; the logo, the painted amounts and the dialogs'
// badges with edges as fine as the screen can show.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bloco/bloco.h"
#include "leitor_qr.h"
#include "network/api_cliente.h"
#include "no_simulado.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/aplicacao.h"
#include "ui/components.h"
#include "ui/secoes.h"
#include "ui/telas.h"
#include "ui/telas/dashboard.h"
#include "wallet/chaves.h"

namespace {

// The density the process was started with; what every check below is about.
qreal escalaPedida() { return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(); }

wallet::ChavePrivada chaveDemo() {
    return *wallet::ObterChavePrivadaDeTexto("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318");
}

wallet::ChavePrivada outraChave() { return *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + "2"); }

// --- What a user would see as cut ---------------------------------------------------------

// Style options are filled in by protected members; this reaches them without a subclass of
// the widget under test.
template <typename Widget, typename Opcao>
Opcao opcaoDeEstilo(const Widget* w) {
    struct Acesso : Widget {
        using Widget::initStyleOption;
    };
    Opcao opcao;
    (w->*(&Acesso::initStyleOption))(&opcao);
    return opcao;
}

QString descrever(const QWidget* w, const QString& texto = {}) {
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) d += u' ' + w->objectName();
    if (!texto.isEmpty()) d += QStringLiteral(" «%1»").arg(texto);
    return d;
}

// The widest line of `texto` and the height of all of them, as drawn with `medidas`.
QSize tamanhoDoTexto(const QFontMetrics& medidas, const QString& texto) {
    int largura = 0;
    const QStringList linhas = texto.split(u'\n');
    for (const QString& linha : linhas) largura = std::max(largura, medidas.horizontalAdvance(linha));
    return {largura, static_cast<int>(linhas.size()) * medidas.height()};
}

// A label with a buddy shows "&Nome" as "Nome"; a button does the same with its caption.
QString semMnemonico(QString texto) {
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(u'&');
    return texto.replace(u'\x01', u'&');
}

// Widgets inside a scroll area's content are judged against that content; the rest against
// the window.
const QWidget* areaDeReferencia(const QWidget* w, const QMainWindow& janela) {
    for (const QWidget* a = w->parentWidget(); a != nullptr && a != &janela; a = a->parentWidget()) {
        const QWidget* viewport = a->parentWidget();
        const auto* rolagem =
            viewport != nullptr ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (rolagem != nullptr && rolagem->widget() == a) return a;
    }
    return &janela;
}

void verificarLugar(const QWidget* w, const QMainWindow& janela, QStringList& defeitos) {
    const auto* rolagem = w->parentWidget() != nullptr
                              ? qobject_cast<const QScrollArea*>(w->parentWidget()->parentWidget())
                              : nullptr;
    if (rolagem != nullptr && rolagem->widget() == w) {
        // The scrolled content itself: it may be taller than its area, never wider when the
        // area does not scroll sideways.
        if (rolagem->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            w->width() > rolagem->viewport()->width()) {
            defeitos << QStringLiteral("%1: %2 de largura numa área de rolagem de %3, cortado à direita")
                            .arg(descrever(w))
                            .arg(w->width())
                            .arg(rolagem->viewport()->width());
        }
        return;
    }
    const QWidget* area = areaDeReferencia(w, janela);
    const QRect r(w->mapTo(area, QPoint(0, 0)), w->size());
    if (!area->rect().contains(r)) {
        defeitos << QStringLiteral("%1: ocupa (%2,%3 %4×%5), fora de %6 (%7×%8)")
                        .arg(descrever(w))
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(area == &janela ? QStringLiteral("a janela") : QStringLiteral("o conteúdo rolado"))
                        .arg(area->width())
                        .arg(area->height());
    }
}

void verificarRotulo(const QLabel* l, QStringList& defeitos) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return;
    const QString texto = l->buddy() != nullptr ? semMnemonico(l->text()) : l->text();
    const QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->wordWrap()) {
        // All its lines at the width it got.
        if (l->height() < l->heightForWidth(l->width())) {
            defeitos << QStringLiteral("%1: %2 de altura para linhas que pedem %3")
                            .arg(descrever(l, texto))
                            .arg(l->height())
                            .arg(l->heightForWidth(l->width()));
        }
        return;
    }
    // A label that draws its text smaller when narrow says so with a minimum below its natural
    // size: it is cut only when it gets less than that minimum.
    const bool encolhe = l->minimumSizeHint().width() < l->sizeHint().width();
    const QSize precisa = encolhe ? QSize(l->minimumSizeHint().width() - (l->width() - area.width()), 0)
                                  : tamanhoDoTexto(l->fontMetrics(), texto);
    if (precisa.width() > area.width() || precisa.height() > area.height()) {
        defeitos << QStringLiteral("%1: o texto pede %2×%3, cabem %4×%5")
                        .arg(descrever(l, texto))
                        .arg(precisa.width())
                        .arg(precisa.height())
                        .arg(area.width())
                        .arg(area.height());
    }
}

void verificarBotao(const QPushButton* b, QStringList& defeitos) {
    if (b->text().isEmpty()) return;
    const auto opcao = opcaoDeEstilo<QPushButton, QStyleOptionButton>(b);
    // Inside the border and padding the style sheet gives the button.
    const QRect conteudo = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, b);
    const QString texto = semMnemonico(b->text());
    QSize precisa = tamanhoDoTexto(b->fontMetrics(), texto);
    if (!b->icon().isNull()) precisa.rwidth() += b->iconSize().width() + 4;
    if (precisa.width() > conteudo.width() || precisa.height() > conteudo.height()) {
        defeitos << QStringLiteral("%1: a legenda pede %2×%3, cabem %4×%5")
                        .arg(descrever(b, texto))
                        .arg(precisa.width())
                        .arg(precisa.height())
                        .arg(conteudo.width())
                        .arg(conteudo.height());
    }
}

// On the desktop every select shows its whole text. A phone is too narrow for a wallet's path:
// there the select may shorten it, keeping both ends, which tell the folder and the file.
void verificarSelecao(const QComboBox* c, bool movel, QStringList& defeitos) {
    const QString texto = c->currentIndex() < 0 ? c->placeholderText() : c->currentText();
    if (texto.isEmpty()) return;
    const auto opcao = opcaoDeEstilo<QComboBox, QStyleOptionComboBox>(c);
    const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, c);
    const int precisa = c->fontMetrics().horizontalAdvance(texto);
    const auto* caixa = qobject_cast<const ui::CaixaSelecao*>(c);
    if (movel && caixa != nullptr) {
        const QString exibido = caixa->textoExibido();
        if (c->fontMetrics().horizontalAdvance(exibido) > campo.width() || exibido.front() != texto.front() ||
            exibido.back() != texto.back()) {
            defeitos << QStringLiteral("%1: mostra «%2», sem as duas pontas ou maior que os %3 do campo")
                            .arg(descrever(c, texto), exibido)
                            .arg(campo.width());
        }
        return;
    }
    if (precisa > campo.width()) {
        defeitos << QStringLiteral("%1: o texto escolhido pede %2, cabem %3 (aparece encurtado)")
                        .arg(descrever(c, texto))
                        .arg(precisa)
                        .arg(campo.width());
    }
}

void verificarEntrada(const QLineEdit* e, QStringList& defeitos) {
    // Typed text scrolls inside its entry; a placeholder is shortened with "…" instead.
    if (!e->text().isEmpty() || e->placeholderText().isEmpty()) return;
    const auto opcao = opcaoDeEstilo<QLineEdit, QStyleOptionFrame>(e);
    const QRect area =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, e).marginsRemoved(e->textMargins());
    // QLineEdit keeps two pixels clear at each side of its text.
    const int cabe = area.width() - 4;
    const int precisa = e->fontMetrics().horizontalAdvance(e->placeholderText());
    if (precisa > cabe) {
        defeitos << QStringLiteral("%1: a dica pede %2, cabem %3 (aparece encurtada)")
                        .arg(descrever(e, e->placeholderText()))
                        .arg(precisa)
                        .arg(cabe);
    }
}

void verificarTextoPintado(const ui::TextoPintado* t, QStringList& defeitos) {
    const QSize precisa = tamanhoDoTexto(t->fontMetrics(), t->texto());
    if (precisa.width() > t->width() || precisa.height() > t->height()) {
        defeitos << QStringLiteral("%1: o texto pede %2×%3, tem %4×%5")
                        .arg(descrever(t, t->texto()))
                        .arg(precisa.width())
                        .arg(precisa.height())
                        .arg(t->width())
                        .arg(t->height());
    }
}

// Every cut text and misplaced widget the window shows; empty when there is none. A phone's
// entries may shorten their hints: a line of 360 pixels holds fewer words than some hints have.
QStringList Defeitos(const QMainWindow& janela, bool movel) {
    QStringList defeitos;
    for (const QWidget* w : janela.findChildren<QWidget*>()) {
        // Dialogs are windows of their own; hidden widgets show nothing.
        if (w->window() != &janela || !w->isVisible()) continue;
        verificarLugar(w, janela, defeitos);
        if (const auto* l = qobject_cast<const QLabel*>(w)) verificarRotulo(l, defeitos);
        if (const auto* b = qobject_cast<const QPushButton*>(w)) verificarBotao(b, defeitos);
        if (const auto* c = qobject_cast<const QComboBox*>(w)) verificarSelecao(c, movel, defeitos);
        if (const auto* e = qobject_cast<const QLineEdit*>(w);
            e != nullptr && !movel && qobject_cast<QComboBox*>(e->parent()) == nullptr) {
            verificarEntrada(e, defeitos);
        }
        if (const auto* t = qobject_cast<const ui::TextoPintado*>(w)) verificarTextoPintado(t, defeitos);
    }
    return defeitos;
}

// --- What a user would see as blurred -----------------------------------------------------

// The faults of a QR code grabbed off the screen (at the device's pixels): a pixel neither
// dark nor light, a module that is not a whole number of device pixels or not the same
// number as its neighbours, modules smaller than the space they are drawn in allows.
QStringList DefeitosDoQR(const QImage& captura) {
    const QImage img = captura.convertToFormat(QImage::Format_RGB32);
    const QRgb claro = qRgb(255, 255, 255);
    const QRgb escuro = qRgb(0, 0, 0);
    // The light square, quiet zone included, and the symbol's dark modules within it.
    QRect luz;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == claro) luz |= QRect(x, y, 1, 1);
        }
    }
    if (luz.isEmpty()) return {QStringLiteral("nenhum pixel claro: não há QR code")};
    QStringList defeitos;
    QRect simbolo;
    for (int y = luz.top(); y <= luz.bottom(); ++y) {
        for (int x = luz.left(); x <= luz.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == escuro) {
                simbolo |= QRect(x, y, 1, 1);
            } else if (p != claro && defeitos.size() < 5) {
                defeitos << QStringLiteral("pixel (%1,%2) nem escuro nem claro: #%3, borrado")
                                .arg(x)
                                .arg(y)
                                .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            }
        }
    }
    if (!defeitos.isEmpty()) return defeitos;
    // The top-left finder pattern's top edge is 7 dark modules.
    int corrida = 0;
    while (img.pixel(simbolo.left() + corrida, simbolo.top()) == escuro) ++corrida;
    if (corrida % 7 != 0) {
        return {QStringLiteral("o padrão de posição tem %1 pixels: não são 7 módulos inteiros").arg(corrida)};
    }
    const int modulo = corrida / 7;
    // Every change between dark and light falls on the module grid, across and down.
    for (int y = simbolo.top(); y <= simbolo.bottom() && defeitos.size() < 5; ++y) {
        for (int x = simbolo.left() + 1; x <= simbolo.right(); ++x) {
            if (img.pixel(x, y) != img.pixel(x - 1, y) && (x - simbolo.left()) % modulo != 0) {
                defeitos << QStringLiteral("linha %1: troca de cor na coluna %2, fora da grade de %3 pixels")
                                .arg(y)
                                .arg(x)
                                .arg(modulo);
                break;
            }
        }
    }
    for (int x = simbolo.left(); x <= simbolo.right() && defeitos.size() < 5; ++x) {
        for (int y = simbolo.top() + 1; y <= simbolo.bottom(); ++y) {
            if (img.pixel(x, y) != img.pixel(x, y - 1) && (y - simbolo.top()) % modulo != 0) {
                defeitos << QStringLiteral("coluna %1: troca de cor na linha %2, fora da grade de %3 pixels")
                                .arg(x)
                                .arg(y)
                                .arg(modulo);
                break;
            }
        }
    }
    // Drawn for this screen, the modules are as large as the square allows with the 4-module
    // quiet zone; a code enlarged from a smaller picture leaves a wider border than needed.
    const int modulos = simbolo.width() / modulo + 8;
    if ((modulo + 1) * modulos <= std::min(luz.width(), luz.height())) {
        defeitos << QStringLiteral("módulos de %1 pixels num quadrado de %2: caberiam de %3")
                        .arg(modulo)
                        .arg(std::min(luz.width(), luz.height()))
                        .arg(modulo + 1);
    }
    return defeitos;
}

// How many pixels of `img` are none of its `planas` most common colours: the soft pixels along
// edges that antialiasing leaves.
int pixelsDeBorda(const QImage& img, int planas) {
    const QImage rgb = img.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> contagem;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) ++contagem[rgb.pixel(x, y)];
    }
    std::vector<int> vezes;
    for (const auto& [cor, n] : contagem) vezes.push_back(n);
    std::sort(vezes.rbegin(), vezes.rend());
    int borda = 0;
    for (std::size_t i = static_cast<std::size_t>(planas); i < vezes.size(); ++i) borda += vezes[i];
    return borda;
}

// The widget as a plain screen would show it: painted at one device pixel per pixel.
QImage emTelaComum(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return img;
}

// Drawn for the screen, an edge is about one device pixel wide whatever the density, so the
// soft pixels grow with the scale, as the edges' length does. A picture made for a plain
// screen and enlarged has edges `escala` device pixels wide: they grow with its square.
void esperarNitido(const QImage& aqui, const QImage& comum, qreal escala, int planas, const char* oQue) {
    const int bordaAqui = pixelsDeBorda(aqui, planas);
    const int bordaComum = pixelsDeBorda(comum, planas);
    ASSERT_GT(bordaComum, 0) << oQue << ": nada para comparar";
    EXPECT_LE(bordaAqui, 1.5 * escala * bordaComum)
        << oQue << ": " << bordaAqui << " pixels de borda a " << escala << "×, " << bordaComum
        << " numa tela comum: ampliado, não desenhado para a tela";
}

// --- The screens --------------------------------------------------------------------------

// A window on a throw-away profile (telas_apoio::TesteDeTela) talking to a simulated node whose
// demo account has a balance and a history of both directions.
class AltaDensidade : public telas_apoio::TesteDeTela {
public:
    static void SetUpTestSuite() {
        devnode::Config config;
        config.porta = 0;
        config.intervaloBloco = std::chrono::milliseconds(0);
        config.saldosIniciais[wallet::ObterEnderecoHexString(chaveDemo())] = 1'234'567'890'000ull;
        config.saldosIniciais[wallet::ObterEnderecoHexString(outraChave())] = 50'000'000'000ull;
        no_ = std::make_unique<devnode::NoSimulado>(config);
        ASSERT_TRUE(no_->Iniciar().has_value());
        auto transferir = [](const wallet::ChavePrivada& de, const wallet::ChavePrivada& para, std::uint64_t valor) {
            bloco::Transacao tx;
            tx.ChainID = bloco::kChainIDPadrao;
            tx.De = wallet::ObterEnderecoHexString(de);
            tx.Para = wallet::ObterEnderecoHexString(para);
            tx.Valor = valor;
            tx.Taxa = 10000;
            tx.Nonce = 0;
            tx.Assinatura = wallet::AssinarTransacao(de, tx.PayloadAssinatura());
            (void)no_->Atender("POST", "/transacao", bloco::ParaJson(tx).dump());
        };
        transferir(chaveDemo(), outraChave(), 12'50000000ull);
        transferir(outraChave(), chaveDemo(), 3'20000000ull);
        for (int i = 0; i < 42; ++i) no_->ProduzirBloco();
    }
    static void TearDownTestSuite() { no_.reset(); }

    void SetUp() override {
        TesteDeTela::SetUp();
        network::SetNodeURL(no_->URL());
        // Every check here means something only at the density the process was started with.
        ASSERT_GE(escalaPedida(), 1.5) << "rode com QT_SCALE_FACTOR=2 (ou 1.5), como o CTest faz";
    }

    // The phone layout in a phone-sized window, or the desktop's.
    void mostrar(bool movel) {
        ui::DefinirDispositivoMovel(movel);
        if (movel) janela.resize(390, 844);
        janela.show();
        ASSERT_DOUBLE_EQ(janela.devicePixelRatioF(), escalaPedida());
    }

    void assentar() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The signed-in frame on section `id`, once the first status poll is back and the
    // section's own requests have come back too.
    void abrirSecao(const QString& id) {
        ui::ExibirDashboard(&janela, chaveDemo(), QStringLiteral("carteira_demo.dat"));
        ASSERT_TRUE(apoio::EsperarAte([this] {
            auto* v = janela.centralWidget()->findChild<ui::VinculoTexto*>(QStringLiteral("bindSaldo"));
            return v != nullptr && v->valor() != u"0.00 VBX";
        }));
        const QString prefixo = ui::EhDispositivoMovel() ? QStringLiteral("botaoNav_") : QStringLiteral("botaoSecao_");
        if (auto* b = apoio::Achar<QPushButton>(janela.centralWidget(), prefixo + id)) {
            b->click();
        } else {
            // The phone's bottom bar has no way to some sections; the frame still shows them.
            const auto sessao = ui::SessaoAberta(janela).lock();
            ASSERT_NE(sessao, nullptr);
            sessao->irPara(id);
        }
        assentar();
        telas_apoio::EsperarSegundoPlano();
        assentar();
    }

    // The offline signer after signing a transfer: its QR code shows.
    void abrirAirgapAssinado() {
        abrirSecao(QStringLiteral("airgap"));
        auto escrever = [this](const char* nome, const QString& valor) {
            auto* e = apoio::Achar<QLineEdit>(janela.centralWidget(), QString::fromLatin1(nome));
            ASSERT_NE(e, nullptr) << nome;
            e->setText(valor);
        };
        escrever("entradaDestinoOffline", QString::fromStdString(wallet::ObterEnderecoHexString(outraChave())));
        escrever("entradaQuantiaOffline", QStringLiteral("12,5"));
        escrever("entradaNonceOffline", QStringLiteral("3"));
        auto* assinar = apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoAssinarOffline"));
        ASSERT_NE(assinar, nullptr);
        assinar->click();
        EXPECT_NE(telas_apoio::FecharDialogo(ui::kDialogoInformacao), QStringLiteral("<nenhum>"));
        assentar();
    }

    void exibirLogin() {
        perfil.escreverConfiguracao(QStringLiteral("moeda_wallet/carteira_03f1e2.dat"), "{}");
        perfil.escreverConfiguracao(QStringLiteral("moeda_wallet/carteira_02a1b2.dat"), "{}");
        ui::ExibirTelaLogin(&janela);
    }

    void exibirQuiz() {
        const std::array<unsigned char, 16> entropia{};
        auto mnemonic = wallet::MnemonicDeEntropia(entropia);
        ASSERT_TRUE(mnemonic.has_value());
        ui::ExibirQuizVerificacao(&janela, *mnemonic);
    }

    QMainWindow& janelaDoTeste() { return janela; }

private:
    inline static std::unique_ptr<devnode::NoSimulado> no_;
};

struct Tela {
    const char* nome;
    bool movel;
    std::function<void(AltaDensidade&)> exibir;
};

// Names the case in test listings (CTest's names are made from them).
void PrintTo(const Tela& t, std::ostream* saida) { *saida << t.nome << (t.movel ? " no celular" : " no desktop"); }

Tela secao(const char* id, bool movel) {
    return {id, movel, [id](AltaDensidade& t) { t.abrirSecao(QString::fromLatin1(id)); }};
}

// The access screens, each section of the signed-in frame, and the offline signer once it has
// a QR code to show.
std::vector<Tela> telas(bool movel) {
    std::vector<Tela> todas = {
        {"criacao", movel, [](AltaDensidade& t) { ui::ExibirTelaSetup(&t.janelaDoTeste()); }},
        {"quiz", movel, [](AltaDensidade& t) { t.exibirQuiz(); }},
        {"restaurar", movel, [](AltaDensidade& t) { ui::ExibirTelaRestaurar(&t.janelaDoTeste()); }},
        {"login", movel, [](AltaDensidade& t) { t.exibirLogin(); }},
    };
    static const std::deque<std::string> ids = [] {  // the names outlive the table
        std::deque<std::string> d;
        for (const ui::Secao& s : ui::Secoes()) d.push_back(s.ID.toStdString());
        return d;
    }();
    for (const std::string& id : ids) todas.push_back(secao(id.c_str(), movel));
    todas.push_back({"airgap_assinada", movel, [](AltaDensidade& t) { t.abrirAirgapAssinado(); }});
    return todas;
}

std::vector<Tela> escolher() {
    std::vector<Tela> escolhidas;
    for (const bool movel : {false, true}) {
        for (Tela& t : telas(movel)) escolhidas.push_back(std::move(t));
    }
    return escolhidas;
}

class TelaEmAltaDensidade : public AltaDensidade, public ::testing::WithParamInterface<Tela> {};

TEST_P(TelaEmAltaDensidade, NadaCortadoNemForaDaJanela) {
    mostrar(GetParam().movel);
    GetParam().exibir(*this);
    if (HasFatalFailure()) return;
    assentar();
    const QStringList defeitos = Defeitos(janela, GetParam().movel);
    EXPECT_TRUE(defeitos.isEmpty()) << defeitos.join(u'\n').toStdString();
}

std::string nomeDoCaso(const ::testing::TestParamInfo<Tela>& caso) {
    return std::string(caso.param.nome) + (caso.param.movel ? "_celular" : "_desktop");
}

INSTANTIATE_TEST_SUITE_P(Telas, TelaEmAltaDensidade, ::testing::ValuesIn(escolher()), nomeDoCaso);

// The checks above see each kind of fault: a login screen with one fault made on purpose per
// case, and nothing else wrong.
TEST_F(AltaDensidade, CadaDefeitoFeitoDePropositoEVisto) {
    const struct {
        const char* nome;
        std::function<QWidget*(QWidget* tela)> estragar;  // the widget it spoiled
    } casos[] = {
        {"rótulo de uma linha estreito demais",
         [](QWidget* tela) -> QWidget* {
             auto* l = qobject_cast<QLabel*>(apoio::AcharPorTexto(tela, QStringLiteral("Vobrix Wallet")));
             if (l != nullptr) l->setFixedWidth(l->fontMetrics().horizontalAdvance(l->text()) - 2);
             return l;
         }},
        {"rótulo com quebra baixo demais",
         [](QWidget* tela) -> QWidget* {
             auto* l = qobject_cast<QLabel*>(
                 apoio::AcharPorTexto(tela, QStringLiteral("Acesse suas contas com criptografia nativa secp256k1")));
             if (l == nullptr) return nullptr;
             l->setWordWrap(true);
             l->setFixedWidth(l->fontMetrics().horizontalAdvance(l->text()) / 2);
             l->setFixedHeight(l->fontMetrics().height());
             return l;
         }},
        {"legenda de botão",
         [](QWidget* tela) -> QWidget* {
             auto* b = apoio::Achar<QPushButton>(tela, QStringLiteral("botaoDesbloquear"));
             if (b != nullptr) b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()));
             return b;
         }},
        {"dica de entrada",
         [](QWidget* tela) -> QWidget* {
             auto* e = apoio::Achar<QLineEdit>(tela, QStringLiteral("entradaSenha"));
             if (e != nullptr) e->setFixedWidth(e->fontMetrics().horizontalAdvance(e->placeholderText()));
             return e;
         }},
        {"seleção encurtada",
         [](QWidget* tela) -> QWidget* {
             auto* c = apoio::Achar<QComboBox>(tela, QStringLiteral("selecaoCarteira"));
             if (c != nullptr) c->setFixedWidth(c->fontMetrics().horizontalAdvance(c->currentText()));
             return c;
         }},
        {"texto pintado",
         [](QWidget* tela) -> QWidget* {
             auto* t = tela->findChild<ui::TextoPintado*>();
             if (t != nullptr) t->setFixedWidth(t->fontMetrics().horizontalAdvance(t->texto()) - 1);
             return t;
         }},
        {"além da borda da janela",
         [](QWidget* tela) -> QWidget* {
             auto* l = new QLabel(QStringLiteral("x"), tela);
             l->setObjectName(QStringLiteral("rotuloForaDaJanela"));
             l->setGeometry(tela->width() - 4, 10, 20, 20);
             l->show();
             return l;
         }},
    };
    mostrar(false);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exibirLogin();
        assentar();
        ASSERT_TRUE(Defeitos(janela, false).isEmpty()) << Defeitos(janela, false).join(u'\n').toStdString();
        QWidget* estragado = c.estragar(janela.centralWidget());
        ASSERT_NE(estragado, nullptr);
        assentar();
        const QStringList defeitos = Defeitos(janela, false);
        EXPECT_TRUE(defeitos.size() == 1 && defeitos.front().startsWith(descrever(estragado)))
            << defeitos.join(u'\n').toStdString();
    }
}

// --- Sharpness ----------------------------------------------------------------------------

// The QR codes a user scans off the screen, on the desktop and on the phone.
TEST_F(AltaDensidade, QRCodesComModulosInteirosDePixelsELegiveis) {
    const std::string endereco = wallet::ObterEnderecoHexString(chaveDemo());
    const struct {
        const char* nome;
        bool movel;
        bool transacao;  // the offline signer's code, else the receive section's
    } casos[] = {
        {"receber, desktop", false, false},
        {"receber, celular", true, false},
        {"transação assinada, desktop", false, true},
        {"transação assinada, celular", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        mostrar(c.movel);
        janela.resize(c.movel ? QSize(390, 844) : QSize(ui::kLarguraJanela, ui::kAlturaJanela));
        if (c.transacao) {
            abrirAirgapAssinado();
        } else {
            abrirSecao(QStringLiteral("receber"));
        }
        const QString nome =
            c.transacao ? QStringLiteral("imagemQRCodeTransacao") : QStringLiteral("imagemQRCodeEndereco");
        auto* qr = apoio::Achar<ui::Imagem>(janela.centralWidget(), nome);
        ASSERT_NE(qr, nullptr);
        // Off the window, as a camera sees it: where the code sits in the window decides
        // whether it starts on a whole device pixel. Scrolled into view first, whole.
        for (QWidget* a = qr->parentWidget(); a != nullptr; a = a->parentWidget()) {
            if (auto* rolagem = qobject_cast<QScrollArea*>(a)) rolagem->ensureWidgetVisible(qr, 0, 0);
        }
        assentar();
        ASSERT_TRUE(janela.rect().contains(QRect(qr->mapTo(&janela, QPoint(0, 0)), qr->size())));
        const QImage tela = janela.grab().toImage();
        ASSERT_EQ(tela.width(), std::lround(janela.width() * escalaPedida()));
        const QRectF area(QPointF(qr->mapTo(&janela, QPoint(0, 0))) * escalaPedida(),
                          QSizeF(qr->size()) * escalaPedida());
        const QImage captura = tela.copy(area.toAlignedRect());
        const QStringList defeitos = DefeitosDoQR(captura);
        EXPECT_TRUE(defeitos.isEmpty()) << defeitos.join(u'\n').toStdString();
        const auto lido = apoio::LerQRCode(captura);
        ASSERT_TRUE(lido.has_value());
        if (c.transacao) {
            auto* saida = apoio::Achar<QPlainTextEdit>(janela.centralWidget(), QStringLiteral("saidaPayloadAssinado"));
            ASSERT_NE(saida, nullptr);
            EXPECT_EQ(lido->bytes, saida->toPlainText().toStdString());
        } else {
            EXPECT_EQ(lido->bytes, endereco);
        }
    }
}

// The logo, the painted balance and a dialog's badge: drawn for the screen, not enlarged.
TEST_F(AltaDensidade, LogoSaldoESeloDesenhadosParaATela) {
    mostrar(false);
    abrirSecao(QStringLiteral("dashboard"));
    QWidget* tela = janela.centralWidget();

    const qreal escala = escalaPedida();
    auto capturar = [escala](QWidget* w) {
        const QImage img = w->grab().toImage();
        EXPECT_EQ(img.width(), std::lround(w->width() * escala)) << w->objectName().toStdString();
        return img;
    };

    // The square, its letter and what is around it are the flat colours.
    auto* logo = apoio::Achar<QWidget>(tela, QStringLiteral("logoVobrix"));
    ASSERT_NE(logo, nullptr);
    esperarNitido(capturar(logo), emTelaComum(logo), escala, 3, "logo");

    ui::TextoPintado* saldo = nullptr;
    for (auto* t : tela->findChildren<ui::TextoPintado*>()) {
        if (t->texto().endsWith(QStringLiteral(" VBX"))) saldo = t;
    }
    ASSERT_NE(saldo, nullptr);
    esperarNitido(capturar(saldo), emTelaComum(saldo), escala, 2, "saldo");

    // The badge is a picture: made for the dialog's density, against the same badge made for
    // a plain screen.
    QMessageBox* caixa =
        ui::MostrarInformacao(&janela, QStringLiteral("Copiado!"), QStringLiteral("Endereço copiado."));
    ASSERT_NE(caixa, nullptr);
    assentar();
    auto* icone = caixa->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    ASSERT_NE(icone, nullptr);
    const QPixmap selo = icone->pixmap();
    ASSERT_FALSE(selo.isNull());
    EXPECT_DOUBLE_EQ(selo.devicePixelRatio(), escala);
    const QSize lado = selo.deviceIndependentSize().toSize();
    const QImage comum = ui::PintarSelo(ui::CorTema(u"primary"), ui::CorTema(u"background"), QStringLiteral("i"),
                                        lado.width(), 1)
                             .toImage();
    esperarNitido(capturar(icone), comum, escala, 3, "selo do diálogo");
}

}  // namespace
