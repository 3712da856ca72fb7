// Stand-ins for the login and wallet creation screens: they show which of the two the
// program chose and let the scheme be switched. Replaced by the real screens.

#include <QApplication>

#include <string>
#include <vector>

#include "ui/components.h"
#include "ui/telas.h"
#include "ui/theme.h"
#include "wallet/storage.h"

namespace ui {
namespace {

QWidget* botaoTema(QMainWindow* janela) {
    const bool clara = temaAtual() == u"light";
    return Botao(clara ? QStringLiteral("🌙  Tema escuro") : QStringLiteral("☀️  Tema claro"),
                 QStringLiteral("botaoAlternarTema"), [janela] {
                     AlternarTema(qobject_cast<QApplication*>(QCoreApplication::instance()));
                     ExibirTelaInicial(janela);
                 });
}

void exibirProvisoria(QMainWindow* janela, const QString& nomeObjeto, const QString& titulo, const QString& mensagem,
                      const QString& detalhe) {
    QWidget* conteudo = Vertical({
        Horizontal({Espacador, CriarLogoVobrix(56), Espacador}),
        Rotulo(QStringLiteral("Vobrix Wallet"),
               {.alinhamento = Qt::AlignHCenter, .tamanho = TamanhoTexto::Titulo, .negrito = true}),
        Rotulo(QStringLiteral("Proof of History + Proof of Stake"),
               {.alinhamento = Qt::AlignHCenter, .italico = true, .corTema = "disabled"}),
        Separador(),
        Rotulo(titulo, {.alinhamento = Qt::AlignHCenter, .tamanho = TamanhoTexto::Subtitulo, .negrito = true}),
        Rotulo(mensagem, {.alinhamento = Qt::AlignHCenter, .quebra = true}),
        Rotulo(detalhe, {.alinhamento = Qt::AlignHCenter,
                         .tamanho = TamanhoTexto::Ajuda,
                         .monoespacado = true,
                         .quebra = true,
                         .corTema = "disabled",
                         .selecionavel = true}),
        Horizontal({Espacador, botaoTema(janela), Espacador}),
    });
    // Room for the texts on a desktop; a phone gets whatever width it has.
    if (!EhDispositivoMovel()) conteudo->setMinimumWidth(420);
    QWidget* tela = Centralizado(CriarCardCustomizado(conteudo));
    // The real screens keep these names: tests tell the two apart by them.
    tela->setObjectName(nomeObjeto);
    TrocarTela(janela, tela);
}

}  // namespace

void ExibirTelaLogin(QMainWindow* janela) {
    const std::vector<std::string> carteiras = wallet::ListarCarteiras();
    QString nomes;
    for (const std::string& nome : carteiras) {
        if (!nomes.isEmpty()) nomes += u'\n';
        nomes += QString::fromStdString(nome);
    }
    exibirProvisoria(janela, QStringLiteral("telaLogin"), QStringLiteral("🔐  Acessar carteira"),
                     QStringLiteral("Encontramos %1 carteira(s) salva(s). A tela de acesso está em construção.")
                         .arg(carteiras.size()),
                     nomes);
}

void ExibirTelaSetup(QMainWindow* janela) {
    exibirProvisoria(janela, QStringLiteral("telaSetup"), QStringLiteral("✨  Criar nova carteira"),
                     QStringLiteral("Nenhuma carteira encontrada. A criação de carteiras está em construção."),
                     QString::fromStdString(wallet::ObterDiretorioCarteiras()));
}

}  // namespace ui
