// The settings section: scheme, node address, a new address-book entry, the open wallet file
// and the lock.

#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <stop_token>
#include <string>

#include "comum/texto_exibicao.h"
#include "network/api_cliente.h"
#include "ui/avisos_envio.h"
#include "ui/components.h"
#include "ui/preferencias.h"
#include "ui/secoes.h"
#include "ui/tarefas.h"
#include "ui/telas.h"
#include "ui/bloqueio.h"
#include "ui/telas/aba_config.h"
#include "ui/telas/alterar_senha.h"
#include "ui/telas/dashboard.h"
#include "ui/theme.h"
#include "wallet/chaves.h"
#include "wallet/storage.h"

namespace ui {
namespace {

const QString kNoPadrao = QString::fromUtf8(network::kNodeURLPadrao.data(),
                                            static_cast<qsizetype>(network::kNodeURLPadrao.size()));
const QString kNoLocal = QStringLiteral("http://127.0.0.1:8080");

QString hostPadrao() { return QUrl(kNoPadrao).host(); }

QStringList opcoesNo() {
    return {QStringLiteral("🌐 Mainnet Oficial (") + kNoPadrao + u')',
            QStringLiteral("💻 Nó Local Dev (http://127.0.0.1:8080)"), QStringLiteral("⚙️ Personalizado")};
}

// The option that describes the node in use when the section opens.
int opcaoInicial(const QString& atual) {
    if (atual.contains(hostPadrao())) return 0;
    if (atual.contains(u"127.0.0.1") || atual.contains(u"localhost")) return 1;
    return 2;
}

// Choosing an option rewrites the entry, except for the custom one.
void aoEscolherNo(QLineEdit* entrada, const QString& opcao) {
    if (opcao.contains(hostPadrao())) {
        entrada->setText(kNoPadrao);
    } else if (opcao.contains(u"127.0.0.1")) {
        entrada->setText(kNoLocal);
    }
}

QWidget* blocoTema(const SessaoPtr& sessao) {
    const bool escuro = temaAtual() == u"dark";
    auto aplicar = [sessao](const char* nome) {
        return [sessao, nome] {
            DefinirTema(qobject_cast<QApplication*>(QCoreApplication::instance()), QString::fromLatin1(nome));
            sessao->renderizar();
        };
    };
    return GradeAdaptativa(2, {Botao(QStringLiteral("🌙 Modo Noturno (Cyberpunk)"), QStringLiteral("botaoModoNoturno"),
                                     aplicar("dark"), escuro ? Importancia::Alta : Importancia::Padrao),
                               Botao(QStringLiteral("☀️ Modo Claro (Clean)"), QStringLiteral("botaoModoClaro"),
                                     aplicar("light"), escuro ? Importancia::Padrao : Importancia::Alta)});
}

// The selector, the entry, the test button and its result line.
std::vector<Item> blocoNo() {
    QLineEdit* entrada = Entrada(QStringLiteral("entradaNo"), QStringLiteral("Ex: ") + kNoPadrao);
    entrada->setText(QString::fromStdString(network::GetNodeURL()));
    QComboBox* selecao =
        Selecao(QStringLiteral("selecaoNo"), opcoesNo(), [entrada](const QString& opcao) { aoEscolherNo(entrada, opcao); });
    // Runs the change rule too, so a local address shows as the local option's address; the
    // node in use only changes after a successful test.
    selecao->setCurrentIndex(opcaoInicial(entrada->text()));
    // The select shortens its text in the middle, so the longest option need not fit: its
    // width would otherwise push a phone's settings past the screen's edge.
    selecao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selecao->setMinimumContentsLength(16);

    QLabel* latencia = Rotulo(QStringLiteral("Latência: não testado"), {.quebra = true});
    latencia->setObjectName(QStringLiteral("rotuloLatencia"));

    QPushButton* testar =
        Botao(QStringLiteral("⚡ Testar e Salvar Conexão RPC"), QStringLiteral("botaoTestarConexao"), {}, Importancia::Alta);
    // The node in use changes only when a test succeeds while the section is still open: a
    // test left behind is cancelled and changes nothing.
    auto* teste = new Tarefa(testar);
    AoPressionar(testar, [entrada, latencia, testar, teste] {
        const std::string endereco = network::SanitizarURL(entrada->text().toStdString());
        entrada->setText(QString::fromStdString(endereco));
        latencia->setText(QStringLiteral("Testando conexão com o nó..."));
        teste->iniciar(
            [endereco](std::stop_token parar) { return network::TestarConexao(endereco, parar); },
            [endereco, latencia](vobrix::Resultado<std::chrono::nanoseconds> resultado) {
                if (resultado) {
                    network::SetNodeURL(endereco);
                    GravarPreferencia(QString::fromLatin1(kPreferenciaRpcUrl), QString::fromStdString(endereco));
                }
                latencia->setText(TextoTesteConexao(resultado));
            },
            Ocupado::Botao(testar, QStringLiteral("⏳  Testando...")));
    });

    return {RotuloDe(QStringLiteral("🌐  Conexão de Rede Blockchain:"), selecao, {.negrito = true}), selecao, entrada,
            testar, latencia};
}

std::vector<Item> blocoContato(QMainWindow* janela, std::shared_ptr<const wallet::Contrapartes> contrapartes) {
    QLineEdit* nome = Entrada(QStringLiteral("entradaNomeContato"), QStringLiteral("Nome do Contato"));
    QLineEdit* endereco = Entrada(QStringLiteral("entradaEnderecoContato"), QStringLiteral("Endereço Hex (66 caracteres)"));
    QPushButton* salvar = Botao(QStringLiteral("Salvar no Catálogo"), QStringLiteral("botaoSalvarContato"), {});
    auto* gravacao = new Tarefa(salvar);
    AoPressionar(salvar, [nome, endereco, salvar, gravacao, janela, contrapartes] {
        const QString n = nome->text().trimmed();
        // More than the length: a contact that is no public key would poison every later send.
        const auto e = wallet::ValidarEnderecoDestino(endereco->text().trimmed().toStdString());
        if (n.isEmpty() || !e) {
            MostrarErro(janela, QStringLiteral("Digite um nome e uma chave pública de 66 caracteres hex"));
            return;
        }
        // A look-alike saved as a contact would pass for a trusted address at every later send.
        ConferirDestino(janela, *e, wallet::ListarContatos(), *contrapartes, UsoDestino::Contato,
                        [n, e = *e, nome, endereco, janela, gravacao, ainda = QPointer<QPushButton>(salvar)] {
            if (ainda == nullptr) return;
            gravacao->iniciar(
                [n = n.toStdString(), e] { return wallet::SalvarContato(n, e); },
                [n, nome, endereco, janela](vobrix::Resultado<std::string> resultado) {
                    if (!resultado) {
                        MostrarErro(janela, resultado.error());
                        return;
                    }
                    const QString exibido =
                        QString::fromStdString(vobrix::TextoExibivel(n.toStdString(), vobrix::kMaximoCaracteresNome));
                    QString mensagem = QStringLiteral("Contato '%1' adicionado!").arg(exibido);
                    if (!resultado->empty()) mensagem += QStringLiteral("\n\n") + QString::fromStdString(*resultado);
                    MostrarInformacao(janela, QStringLiteral("Salvo"), mensagem);
                    nome->clear();
                    endereco->clear();
                },
                Ocupado::Botao(ainda.data()));
        });
    });
    return {Rotulo(QStringLiteral("📖  Adicionar Contato"), {.negrito = true}), nome, endereco, salvar};
}

// The idle lock's minutes and the password change.
std::vector<Item> blocoSeguranca(QMainWindow* janela, const QString& nomeArquivo) {
    const std::vector<int> minutos = {0, 1, 5, 10, 30};
    QStringList opcoes;
    for (int m : minutos) {
        opcoes << (m == 0 ? QStringLiteral("Nunca") : m == 1 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minutos").arg(m));
    }
    QComboBox* selecao = Selecao(QStringLiteral("selecaoBloqueio"), opcoes);
    const auto atual = std::find(minutos.begin(), minutos.end(), MinutosBloqueio());
    if (atual != minutos.end()) {
        selecao->setCurrentIndex(static_cast<int>(atual - minutos.begin()));
    } else {
        // A value from outside the list (edited by hand) shows as it is.
        selecao->addItem(QStringLiteral("%1 minutos").arg(MinutosBloqueio()));
        selecao->setCurrentIndex(selecao->count() - 1);
    }
    QObject::connect(selecao, &QComboBox::activated, selecao, [minutos](int indice) {
        ComBarreira([&] {
            if (indice >= 0 && static_cast<std::size_t>(indice) < minutos.size()) {
                DefinirMinutosBloqueio(minutos[static_cast<std::size_t>(indice)]);
            }
        });
    });
    return {Rotulo(QStringLiteral("🛡️  Segurança:"), {.negrito = true}),
            RotuloDe(QStringLiteral("Bloquear automaticamente após inatividade:"), selecao, {.quebra = true}), selecao,
            Botao(QStringLiteral("🔑  Alterar Senha"), QStringLiteral("botaoAlterarSenha"),
                  [janela, nomeArquivo] { (void)AbrirAlterarSenha(janela, nomeArquivo); })};
}

}  // namespace

QString TextoTesteConexao(const vobrix::Resultado<std::chrono::nanoseconds>& resultado) {
    if (!resultado) {
        return QStringLiteral("❌ Falha na conexão: %1").arg(QString::fromStdString(resultado.error().mensagem()));
    }
    return QStringLiteral("🟢 Conectado com sucesso! Latência: %1 ms").arg(resultado->count() / 1'000'000);
}

QWidget* CriarAbaConfiguracoes(const SessaoPtr& sessao) {
    QMainWindow* janela = sessao->janela;

    std::vector<Item> itens = {
        Rotulo(QStringLiteral("⚙️  Configurações & Temas"), {.negrito = true, .quebra = true}),
        Separador(),
        Rotulo(QStringLiteral("🎨  Aparência da Carteira:"), {.negrito = true}),
        blocoTema(sessao),
        Separador(),
    };
    for (Item& i : blocoNo()) itens.push_back(i);
    itens.emplace_back(Separador());
    for (Item& i : blocoContato(janela, sessao->contrapartes)) itens.push_back(i);
    itens.emplace_back(Separador());

    QLabel* arquivo = Rotulo(QStringLiteral("Arquivo de Carteira Ativo: %1")
                                 .arg(QString::fromStdString(vobrix::TextoExibivel(sessao->nomeArquivo.toStdString()))),
                             {.quebra = true, .selecionavel = true});
    arquivo->setObjectName(QStringLiteral("rotuloArquivoAtivo"));
    itens.emplace_back(arquivo);
    itens.emplace_back(Rotulo(QString()));
    for (Item& i : blocoSeguranca(janela, sessao->nomeArquivo)) itens.push_back(i);
    itens.emplace_back(Rotulo(QString()));
    // Only the window is captured: the session, and the key in it, go with the frame.
    itens.emplace_back(Botao(QStringLiteral("🔒  Bloquear Carteira (Sair)"), QStringLiteral("botaoBloquear"),
                             [janela] { BloquearCarteira(janela); }, Importancia::Perigo));

    const QColor preenchimento = temaAtual() == u"light" ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0C, 0x10, 0x22);
    QWidget* secao = RolagemVertical(ComMargem(CriarCardCustomizado(Vertical(itens), preenchimento)));
    secao->setObjectName(QStringLiteral("abaConfiguracoes"));
    return secao;
}

}  // namespace ui
