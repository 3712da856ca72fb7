// The restore screen: a wallet brought back from its words or its private key.

#include <string>

#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/telas.h"
#include "ui/telas/acesso.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace ui {

void ExibirTelaRestaurar(QMainWindow* janela) {
    QPlainTextEdit* segredo = EntradaMultilinha(QStringLiteral("entradaSegredo"),
                                                QStringLiteral("ex: adega acaso agulha ... OU 4c0883a69102937d6231..."));
    segredo->setWordWrapMode(QTextOption::WordWrap);
    segredo->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    QLineEdit* senha = EntradaSenha(QStringLiteral("entradaSenha"),
                                    QStringLiteral("Defina a nova senha para proteger este dispositivo"));

    QPushButton* botaoRestaurar = Botao(QStringLiteral("🔄  Restaurar e Abrir Carteira"),
                                        QStringLiteral("botaoRestaurarAbrir"), {}, Importancia::Alta);
    auto restaurar = [janela, segredo, senha, botaoRestaurar](QWidget* tela) {
        // The file keeps the text exactly as typed; the key is what it turns into.
        wallet::TextoSecreto texto = acesso::LerSegredo(segredo->toPlainText());
        auto chave = wallet::ObterChavePrivadaDeTexto(texto.ver());
        if (!chave) {
            MostrarErro(janela, QStringLiteral("Formato inválido! Insira 12 palavras em inglês válidas ou uma chave "
                                               "privada hex de 64 caracteres."));
            return;
        }
        wallet::TextoSecreto textoSenha = acesso::LerSegredo(senha->text());
        if (wallet::SenhaCurtaDemais(textoSenha.ver())) {
            MostrarErro(janela, QStringLiteral("A senha deve ter pelo menos 6 caracteres"));
            return;
        }
        // The same wallet under the same password takes its old name back; a file holding any
        // other wallet is left alone and this one gets the next free name.
        acesso::SalvarEAbrir(
            janela, tela, botaoRestaurar, QStringLiteral("Restaurando..."),
            {wallet::ObterEnderecoHexString(*chave), std::move(texto), std::move(textoSenha), *chave},
            QStringLiteral("Erro ao salvar carteira: %1"),
            [janela](const std::string& /*endereco*/, const QString& arquivo) {
                MostrarInformacao(janela, QStringLiteral("Sucesso"),
                                  QStringLiteral("Carteira restaurada e salva como %1!").arg(arquivo));
            });
    };

    QWidget* formulario = Vertical({
        Rotulo(QStringLiteral("Restaurar Carteira Existente"),
               {.alinhamento = Qt::AlignHCenter, .tamanho = TamanhoTexto::Titulo, .negrito = true,
                .quebra = EhDispositivoMovel()}),
        RotuloDe(QStringLiteral("Cole suas 12 palavras mnemônicas OU sua Chave Privada Hex (64 caracteres):"), segredo,
                 {.quebra = EhDispositivoMovel()}),
        Separador(),
        segredo,
        RotuloDe(QStringLiteral("Senha de Acesso:"), senha),
        senha,
        Separador(),
        botaoRestaurar,
        Botao(QStringLiteral("Voltar"), QStringLiteral("botaoVoltar"), [janela] { ExibirTelaInicial(janela); }),
    });

    auto* tela = new acesso::TelaAcesso(
        QStringLiteral("telaRestaurar"), acesso::Posicionar(CriarCardCustomizado(formulario, CorCardSecao())));
    tela->proteger(segredo);
    tela->proteger(senha);
    AoPressionar(botaoRestaurar, [restaurar, tela] { restaurar(tela); });
    // Through the button, which ignores it while a save is running.
    QObject::connect(senha, &QLineEdit::returnPressed, botaoRestaurar, &QPushButton::click);
    TrocarTela(janela, tela);
}

}  // namespace ui
