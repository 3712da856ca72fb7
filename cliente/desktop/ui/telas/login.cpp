// The login screen: pick a saved wallet, type its password, open the dashboard.

#include <QApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comum/texto_exibicao.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/telas.h"
#include "ui/telas/acesso.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace ui {

namespace {

// The login form's entries and what it unlocks.
struct FormularioLogin {
    QMainWindow* janela;
    // Kept as listed, byte for byte: the combo's texts are only for showing.
    std::shared_ptr<const std::vector<std::string>> carteiras;
    QComboBox* selecao;
    QLineEdit* senha;
    QPushButton* desbloquear;

    // Checks the form, then reads the chosen file with the password off the UI thread while
    // the whole screen `tela` waits, and opens the wallet.
    void desbloquearEm(QWidget* tela) const {
        const int indice = selecao->currentIndex();
        if (indice < 0 || indice >= static_cast<int>(carteiras->size())) {
            MostrarErro(janela, QStringLiteral("Por favor, selecione um arquivo de carteira"));
            return;
        }
        if (senha->text().isEmpty()) {
            MostrarErro(janela, QStringLiteral("Digite a sua senha de acesso"));
            return;
        }
        std::string arquivo = (*carteiras)[static_cast<std::size_t>(indice)];
        Tarefa::Avulsa(
            tela,
            [arquivo, textoSenha = acesso::LerSegredo(senha->text())]() mutable {
                auto segredo = wallet::CarregarCarteira(arquivo, textoSenha.ver());
                textoSenha.limpar();
                return segredo;
            },
            [janela = janela, arquivo](vobrix::Resultado<wallet::TextoSecreto> segredo) {
                abrir(janela, arquivo, std::move(segredo));
            },
            // The whole screen waits, so nothing can be pressed twice or changed under the work.
            Ocupado::Botao(desbloquear, QStringLiteral("Desbloqueando..."), {tela}));
    }

    // The words are checked here, on the UI thread: checking may switch the active word list.
    static void abrir(QMainWindow* janela, const std::string& arquivo, vobrix::Resultado<wallet::TextoSecreto> segredo) {
        if (!segredo) {
            MostrarErro(janela, QStringLiteral("Senha incorreta ou arquivo de carteira corrompido: %1")
                                    .arg(QString::fromStdString(segredo.error().mensagem())));
            return;
        }
        auto chave = wallet::ObterChavePrivadaDeTexto(segredo->ver());
        segredo->limpar();
        if (!chave) {
            MostrarErro(janela, chave.error());
            return;
        }
        ExibirDashboard(janela, *chave, QString::fromStdString(arquivo));
    }
};

FormularioLogin criarFormulario(QMainWindow* janela, const QString& selecionada) {
    auto carteiras = std::make_shared<const std::vector<std::string>>(wallet::ListarCarteiras());
    QStringList opcoes;
    // A file name is anybody's to choose: shown without the control and bidirectional
    // characters that would make one name read as another.
    for (const std::string& nome : *carteiras) opcoes << QString::fromStdString(vobrix::TextoExibivel(nome));

    QComboBox* selecao = Selecao(QStringLiteral("selecaoCarteira"), opcoes);
    if (!opcoes.isEmpty()) {
        selecao->setCurrentIndex(static_cast<int>(std::max<qsizetype>(0, opcoes.indexOf(selecionada))));
    }
    // A full path is long: the list shows it whole, the closed box need not be as wide.
    selecao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selecao->setMinimumContentsLength(24);
    return {janela, std::move(carteiras), selecao,
            EntradaSenha(QStringLiteral("entradaSenha"), QStringLiteral("Digite a senha de descriptografia...")),
            Botao(QStringLiteral("🔓  Desbloquear Carteira"), QStringLiteral("botaoDesbloquear"), {}, Importancia::Alta)};
}

}  // namespace

void ExibirTelaLogin(QMainWindow* janela, const QString& selecionada) {
    const FormularioLogin f = criarFormulario(janela, selecionada);
    QComboBox* selecao = f.selecao;
    QLineEdit* senha = f.senha;
    QPushButton* botaoDesbloquear = f.desbloquear;

    const bool movel = EhDispositivoMovel();
    QWidget* formulario = Vertical({
        Centralizado(CriarLogoVobrix(56)),
        Rotulo(QStringLiteral("Vobrix Wallet"),
               {.alinhamento = Qt::AlignHCenter, .tamanho = TamanhoTexto::Titulo, .negrito = true, .quebra = movel}),
        Rotulo(QStringLiteral("Acesse suas contas com criptografia nativa secp256k1"),
               {.alinhamento = Qt::AlignHCenter, .italico = true, .quebra = movel}),
        Separador(),
        RotuloDe(QStringLiteral("Carteira Cadastrada:"), selecao),
        selecao,
        RotuloDe(QStringLiteral("Senha de Acesso:"), senha),
        senha,
        Rotulo(QString()),
        botaoDesbloquear,
        Separador(),
        Grade(2, {Botao(QStringLiteral("➕  Nova Carteira"), QStringLiteral("botaoNovaCarteira"),
                        [janela] { ExibirTelaSetup(janela); }),
                  Botao(QStringLiteral("🔄  Restaurar via Seed"), QStringLiteral("botaoRestaurar"),
                        [janela] { ExibirTelaRestaurar(janela); })}),
        Rotulo(QString()),
        Centralizado(Botao(QStringLiteral("🌓 Alternar Tema Claro/Escuro"), QStringLiteral("botaoAlternarTema"),
                           [janela] {
                               AlternarTema(qobject_cast<QApplication*>(QCoreApplication::instance()));
                               ExibirTelaLogin(janela);
                           })),
    });

    if (!movel) formulario->setMinimumWidth(500);
    QWidget* conteudo = acesso::Posicionar(Vertical({
        CriarCardCustomizado(formulario, CorCardSecao()),
        Rotulo(QStringLiteral("Vobrix Blockchain • Proof of History • 100% Processos Nativos"),
               {.alinhamento = Qt::AlignHCenter, .italico = true, .quebra = movel}),
    }));
    auto* tela = new acesso::TelaAcesso(QStringLiteral("telaLogin"), conteudo);
    tela->proteger(senha);
    AoPressionar(botaoDesbloquear, [f, tela] { f.desbloquearEm(tela); });
    // Through the button, which ignores it while an unlock is running.
    QObject::connect(senha, &QLineEdit::returnPressed, botaoDesbloquear, &QPushButton::click);
    TrocarTela(janela, tela);
    // The wallet is already chosen in the usual case: the password is what is left to type.
    if (!f.carteiras->empty()) senha->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
