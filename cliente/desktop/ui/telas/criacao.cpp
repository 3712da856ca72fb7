// Wallet creation: the new words to write down, then the backup quiz that saves the wallet
// and claims the foundation's gift for it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "network/api_cliente.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/tarefas.h"
#include "ui/telas.h"
#include "ui/telas/acesso.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace ui {
namespace {

// The setup generates this many words, and the quiz refuses a mnemonic with fewer, because it asks
// for a position up to 12.
constexpr int kPalavras = 12;

// Views into `texto`, split on runs of white space.
std::vector<std::string_view> dividirPalavras(std::string_view texto) {
    std::vector<std::string_view> palavras;
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t i = 0;
    while (i < texto.size()) {
        while (i < texto.size() && branco(texto[i])) ++i;
        const std::size_t inicio = i;
        while (i < texto.size() && !branco(texto[i])) ++i;
        // A run of blanks at the end leaves i equal to inicio, and nothing is added.
        if (i > inicio) palavras.push_back(texto.substr(inicio, i - inicio));
    }
    return palavras;
}

// Whether the entry holds `esperada`, ignoring blanks around it and letter case.
bool confere(const QLineEdit* entrada, std::string_view esperada) {
    // LerPalavra trims and lower-cases the typed word, so " Casa " matches "casa". Its container
    // is wiped as soon as the comparison ends.
    return acesso::LerPalavra(entrada->text()).ver() == esperada;
}

// One request, no retry; only a granted claim is shown. The main window is the context: the
// dialog belongs over whatever screen is showing by the time the node answers.
void iniciarReivindicacao(QMainWindow* janela, std::string endereco) {
    Tarefa::Avulsa(
        janela,
        [endereco = std::move(endereco)](std::stop_token parar) { return network::ReivindicarFundacao(endereco, parar); },
        [janela](network::ResultadoFundacao resultado) {
            // A refused or failed claim stays silent; only a granted one gets a dialog.
            if (!resultado.Sucesso || resultado.Erro) return;
            MostrarInformacao(janela, QStringLiteral("👑 Fundação Oficial Consagrada!"),
                              QString::fromStdString(resultado.Texto));
        });
}

}  // namespace

void ExibirTelaSetup(QMainWindow* janela) {
    // A generation failure shows the error and leaves the current screen in place.
    auto gerado = wallet::GerarMnemonicComTamanho(kPalavras);
    if (!gerado) {
        MostrarErro(janela, gerado.error());
        return;
    }
    // Shared by the screen's handlers and gone (wiped) with them.
    auto mnemonic = std::make_shared<const wallet::TextoSecreto>(std::move(*gerado));

    std::vector<QWidget*> celulas;
    std::vector<QLabel*> rotulosPalavras;
    int posicao = 0;
    for (const std::string_view palavra : dividirPalavras(mnemonic->ver())) {
        // Positions count from 1, so labels are named "palavra1" to "palavra12", and the marker
        // "#%02d" reads "#01" for the first word.
        ++posicao;
        auto* numero = new TextoPintado(QString::asprintf("#%02d", posicao), CorTema(u"primary"), 11, true);
        QLabel* rotulo = Rotulo(QString::fromUtf8(palavra.data(), static_cast<qsizetype>(palavra.size())),
                                {.negrito = true, .encolherParaCaber = true});
        rotulo->setObjectName(QStringLiteral("palavra%1").arg(posicao));
        rotulosPalavras.push_back(rotulo);
        celulas.push_back(CriarCardCustomizado(Vertical({numero, rotulo})));
    }
    // The words are laid out in a grid built with 3 as its first argument.
    QWidget* grade = GradeAdaptativa(3, celulas);
    grade->setObjectName(QStringLiteral("gradePalavras"));

    QWidget* formulario = Vertical({
        Centralizado(CriarLogoVobrix(42)),
        Rotulo(QStringLiteral("Criação de Carteira Segura (BIP-39)"),
               {.alinhamento = Qt::AlignHCenter, .tamanho = TamanhoTexto::Titulo, .negrito = true,
                .quebra = EhDispositivoMovel()}),
        Separador(),
        Rotulo(QStringLiteral("⚠️ ATENÇÃO: As 12 palavras abaixo representam a posse total dos seus fundos. Anote-as "
                              "em ordem em um local offline seguro. Nunca as compartilhe!"),
               {.quebra = true}),
        Separador(),
        grade,
        Separador(),
        Botao(QStringLiteral("✅  Já anotei todas as 12 palavras com segurança"), QStringLiteral("botaoJaAnotei"),
              [janela, mnemonic] { ExibirQuizVerificacao(janela, *mnemonic); }, Importancia::Alta),
        Botao(QStringLiteral("Voltar ao Início"), QStringLiteral("botaoVoltarInicio"),
              [janela] { ExibirTelaInicial(janela); }),
    });
    if (!EhDispositivoMovel()) formulario->setMinimumWidth(600);

    auto* tela = new acesso::TelaAcesso(
        QStringLiteral("telaSetup"), acesso::Posicionar(CriarCardCustomizado(formulario, CorCardSecao())));
    // Registering each word label makes TelaAcesso clear it and overwrite its text when the screen
    // goes away.
    for (QLabel* rotulo : rotulosPalavras) tela->proteger(rotulo);
    TrocarTela(janela, tela);
}

namespace {

// The quiz: which two words it asks for, its entries, and the checks on them.
struct Quiz {
    std::shared_ptr<const wallet::TextoSecreto> mnemonic;
    // Drawn by criarQuiz. Together with segunda it guarantees one word from each half of the list.
    int primeira = 1;  // one of positions 1-6
    int segunda = 7;   // one of positions 7-12
    QLineEdit* palavra1 = nullptr;
    QLineEdit* palavra2 = nullptr;
    QLineEdit* senha = nullptr;
    QLineEdit* confirmacao = nullptr;
    QPushButton* salvar = nullptr;

    // The checks in the order the user meets them: the wallet to save, or nothing once the
    // error dialog is up.
    [[nodiscard]] std::optional<acesso::NovaCarteira> verificar(QMainWindow* janela) const {
        // The mnemonic is split again on every check. posicao(n) is 1-based, so position 7 reads
        // element 6. Both positions are in range because ExibirQuizVerificacao turns away a
        // mnemonic with fewer than 12 words.
        const std::vector<std::string_view> palavras = dividirPalavras(mnemonic->ver());
        const auto posicao = [&](int n) { return palavras[static_cast<std::size_t>(n - 1)]; };
        if (!confere(palavra1, posicao(primeira)) || !confere(palavra2, posicao(segunda))) {
            MostrarErro(janela, QStringLiteral("Palavras incorretas! Verifique sua anotação e tente novamente."));
            return std::nullopt;
        }
        // The passwords are read only after both words match, so a wrong word shows its error
        // first.
        wallet::TextoSecreto textoSenha = acesso::LerSegredo(senha->text());
        if (wallet::SenhaCurtaDemais(textoSenha.ver())) {
            MostrarErro(janela, QStringLiteral("A senha deve conter pelo menos 6 caracteres"));
            return std::nullopt;
        }
        if (!(acesso::LerSegredo(confirmacao->text()) == textoSenha)) {
            MostrarErro(janela, QStringLiteral("As senhas digitadas não coincidem"));
            return std::nullopt;
        }
        // The key is derived from the mnemonic here, so a derivation error shows up before
        // anything is saved.
        auto chave = wallet::MnemonicParaChavePrivada(mnemonic->ver());
        if (!chave) {
            MostrarErro(janela, chave.error());
            return std::nullopt;
        }
        // The address is taken from the derived key. The mnemonic and key are copied into the
        // wallet to save, and the password is moved.
        return acesso::NovaCarteira{wallet::ObterEnderecoHexString(*chave), *mnemonic, std::move(textoSenha), *chave};
    }
};

// Builds the quiz's widgets and draws its two positions.
Quiz criarQuiz(const wallet::TextoSecreto& mnemonic) {
    Quiz q;
    q.mnemonic = std::make_shared<const wallet::TextoSecreto>(mnemonic);
    // Only chooses what to ask: no cryptographic strength needed.
    const auto agora = std::chrono::system_clock::now().time_since_epoch();
    // The generator is seeded with the current time in nanoseconds, and each draw is 0-5. Draws of
    // 2 and 4, for example, ask for words #3 and #11.
    std::mt19937_64 gerador(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(agora).count()));
    std::uniform_int_distribution<int> seis(0, 5);
    q.primeira = seis(gerador) + 1;
    q.segunda = seis(gerador) + 7;

    q.palavra1 = Entrada(QStringLiteral("entradaPalavra1"), QStringLiteral("Palavra #%1").arg(q.primeira));
    q.palavra2 = Entrada(QStringLiteral("entradaPalavra2"), QStringLiteral("Palavra #%1").arg(q.segunda));
    for (QLineEdit* e : {q.palavra1, q.palavra2}) {
        // Words of a mnemonic: nothing to learn or suggest.
        e->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    }
    q.senha = EntradaSenha(QStringLiteral("entradaNovaSenha"), QStringLiteral("Defina uma senha mestre (mínimo 6 caracteres)"));
    q.confirmacao = EntradaSenha(QStringLiteral("entradaConfirmacaoSenha"), QStringLiteral("Confirme sua senha"));
    q.salvar = Botao(QStringLiteral("🔒  Criptografar e Salvar Carteira"), QStringLiteral("botaoCriptografarSalvar"), {},
                     Importancia::Alta);
    return q;
}

}  // namespace

void ExibirQuizVerificacao(QMainWindow* janela, const wallet::TextoSecreto& mnemonicGerado) {
    // A mnemonic too short for the quiz's positions sends the user back to the setup, which
    // generates new words.
    if (dividirPalavras(mnemonicGerado.ver()).size() < kPalavras) {
        ExibirTelaSetup(janela);
        return;
    }
    // The lambda below copies the Quiz, including its widget pointers and the shared mnemonic, so
    // the quiz outlives this call.
    const Quiz q = criarQuiz(mnemonicGerado);
    // Runs on each press. A failed check stops at its error dialog. Otherwise the wallet is saved
    // under the "Salvando..." caption, and after the save the foundation claim starts and the
    // success dialog shows the file name.
    auto salvar = [q, janela](QWidget* tela) {
        auto nova = q.verificar(janela);
        if (!nova) return;
        acesso::SalvarEAbrir(janela, tela, q.salvar, QStringLiteral("Salvando..."), std::move(*nova),
                             QStringLiteral("Erro ao salvar carteira criptografada: %1"),
                             [janela](const std::string& endereco, const QString& arquivo) {
                                 iniciarReivindicacao(janela, endereco);
                                 MostrarInformacao(
                                     janela, QStringLiteral("Carteira Pronta!"),
                                     QStringLiteral("Carteira '%1' criada e criptografada com sucesso!").arg(arquivo));
                             });
    };
    // The layout needs the widgets themselves; the pointers are copied out of the const Quiz for
    // it.
    QLineEdit* palavra1 = q.palavra1;
    QLineEdit* palavra2 = q.palavra2;
    QLineEdit* senha = q.senha;
    QLineEdit* confirmacao = q.confirmacao;
    QPushButton* botaoSalvar = q.salvar;

    QWidget* formulario = Vertical({
        Rotulo(QStringLiteral("Confirmação de Backup da Carteira"),
               {.alinhamento = Qt::AlignHCenter, .tamanho = TamanhoTexto::Titulo, .negrito = true,
                .quebra = EhDispositivoMovel()}),
        Rotulo(QStringLiteral("Para garantir que seu backup está correto, digite as duas palavras solicitadas:"),
               {.quebra = EhDispositivoMovel()}),
        Separador(),
        GradeAdaptativa(2, {palavra1, palavra2}),
        RotuloDe(QStringLiteral("Nova Senha de Acesso:"), senha),
        senha,
        confirmacao,
        Separador(),
        botaoSalvar,
        Botao(QStringLiteral("Cancelar"), QStringLiteral("botaoCancelar"), [janela] { ExibirTelaInicial(janela); }),
    });

    auto* tela = new acesso::TelaAcesso(
        QStringLiteral("telaQuiz"), acesso::Posicionar(CriarCardCustomizado(formulario, CorCardSecao())));
    // The two word entries and both password entries are registered, so their text is overwritten
    // when the quiz screen goes away.
    for (QLineEdit* e : {palavra1, palavra2, senha, confirmacao}) tela->proteger(e);
    // The handler receives the screen itself, so SalvarEAbrir can keep the whole screen waiting
    // while it saves.
    AoPressionar(botaoSalvar, [salvar, tela] { salvar(tela); });
    // Through the button, which ignores it while a save is running.
    QObject::connect(confirmacao, &QLineEdit::returnPressed, botaoSalvar, &QPushButton::click);
    TrocarTela(janela, tela);
}

}  // namespace ui
