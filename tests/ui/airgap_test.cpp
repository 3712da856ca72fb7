// The offline signer, driven through its widgets, its export checked from outside.

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextOption>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "leitor_qr.h"
#include "verificar_exportacao.h"
#include "network/api_cliente.h"
#include "no_falso.h"
#include "qt_apoio.h"
#include "telas_apoio.h"
#include "ui/components.h"
#include "ui/telas/dashboard.h"
#include "ui/secoes.h"
#include "wallet/chaves.h"

namespace {

// A private key from 64 hex characters, 63 zeros then `ultimo`; the dereference relies on such
// text always being accepted.
wallet::ChavePrivada chave(char ultimo) { return *wallet::ObterChavePrivadaDeTexto(std::string(63, '0') + ultimo); }

// The tests' own address comes from key '1' and the destination from key '2', so the two always
// differ.
const QString kProprio = QString::fromStdString(wallet::ObterEnderecoHexString(chave('1')));
const QString kDestino = QString::fromStdString(wallet::ObterEnderecoHexString(chave('2')));

// Fixture for the offline signing section; the base supplies the `janela` window and the temporary
// profile `perfil` the tests use.
class AbaAirGapped : public telas_apoio::TesteDeTela {
protected:
    // The section on its own, as the frame builds it.
    void abrir() {
        // The section reads its key, window and address from this session, so all three are set
        // before it is built and swapped in as the central widget.
        sessao = std::make_shared<ui::Sessao>(chave('1'));
        sessao->janela = &janela;
        sessao->endereco = kProprio;
        ui::TrocarTela(&janela, ui::CriarAbaAirGapped(sessao));
    }

    std::shared_ptr<ui::Sessao> sessao;

    // Lookups go through the central widget, so they only see the section currently shown.
    template <typename T = QWidget>
    [[nodiscard]] T* w(const char* nome) const {
        return apoio::Achar<T>(janela.centralWidget(), QString::fromLatin1(nome));
    }

    void preencher(const QString& destino, const QString& quantia, const QString& taxa, const QString& nonce) {
        w<QLineEdit>("entradaDestinoOffline")->setText(destino);
        w<QLineEdit>("entradaQuantiaOffline")->setText(quantia);
        w<QLineEdit>("entradaTaxaOffline")->setText(taxa);
        w<QLineEdit>("entradaNonceOffline")->setText(nonce);
    }

    // Signs what is typed; the success dialog's text.
    QString assinar() {
        w<QPushButton>("botaoAssinarOffline")->click();
        QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoInformacao);
        if (caixa == nullptr) return QStringLiteral("<sem dialogo>: ") + telas_apoio::FecharDialogo(ui::kDialogoErro);
        EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Transação Assinada com Sucesso!"));
        return telas_apoio::FecharDialogo(ui::kDialogoInformacao);
    }

    [[nodiscard]] QString saida() const { return w<QPlainTextEdit>("saidaPayloadAssinado")->toPlainText(); }
};

TEST_F(AbaAirGapped, PelaNavegacaoComOsTextosEOsValoresIniciais) {
    // Reaches the section the way a user does: the dashboard first, then its section button.
    ui::ExibirDashboard(&janela, chave('1'), QStringLiteral("carteira_02abcd.dat"));
    apoio::Achar<QPushButton>(janela.centralWidget(), QStringLiteral("botaoSecao_airgap"))->click();
    ASSERT_NE(w("abaAirGapped"), nullptr);
    // Every fixed text of the section must appear exactly, emoji included.
    for (const char* texto :
         {"📴 Assinador de Transações Offline (Air-Gapped)",
          "Assine transferências com isolamento total de rede (Cold Storage). A chave privada nunca sai deste "
          "dispositivo.",
          "Destinatário (Chave Pública):", "Quantia em MOEDA:", "Taxa (Subunidades):", "Nonce Sequencial:",
          "🔐 Assinar Transação Offline Agora", "📦 Transação Assinada Pronta para Transmissão:",
          "O QR Code da transação assinada aparecerá aqui após a assinatura.", "Payload JSON Assinado:",
          "📋 Copiar Payload Assinado", "💾 Salvar Arquivo (.signedtx)"}) {
        EXPECT_NE(apoio::AcharPorTexto(w("abaAirGapped"), QString::fromUtf8(texto)), nullptr) << texto;
    }
    // Each entry's placeholder and starting text; only the fee starts filled in, with 10000.
    const struct {
        const char* nome;
        const char* placeholder;
        const char* texto;
    } entradas[] = {
        {"entradaDestinoOffline", "Endereço de destino (Chave Pública Hex de 66 caracteres)", ""},
        {"entradaQuantiaOffline", "Quantia em MOEDA (ex: 10.5)", ""},
        {"entradaTaxaOffline", "Taxa em subunidades (padrão: 100)", "10000"},
        {"entradaNonceOffline", "Nonce da sua conta (ex: 0 se for a 1ª transação)", ""},
    };
    for (const auto& e : entradas) {
        auto* entrada = w<QLineEdit>(e.nome);
        ASSERT_NE(entrada, nullptr) << e.nome;
        EXPECT_EQ(entrada->placeholderText(), QString::fromUtf8(e.placeholder));
        EXPECT_EQ(entrada->text(), QString::fromUtf8(e.texto));
    }
    auto* saida = w<QPlainTextEdit>("saidaPayloadAssinado");
    EXPECT_TRUE(saida->isReadOnly());
    EXPECT_TRUE(saida->toPlainText().isEmpty());
    EXPECT_EQ(saida->placeholderText(), QStringLiteral("O JSON da transação assinada aparecerá aqui..."));
    EXPECT_EQ(saida->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(w("botaoAssinarOffline")->property("importancia"), QStringLiteral("alta"));
    // Every widget of the section is expected to have an accessible name.
    EXPECT_TRUE(telas_apoio::SemNomeAcessivel(w("abaAirGapped")).isEmpty());
}

TEST_F(AbaAirGapped, AssinaExportaEMostraOQRSemFalarComONo) {
    // A fake node whose URL the client is pointed at, so any request the signer made would be
    // recorded and caught by the last check.
    teste::NoFalso no;
    network::SetNodeURL(no.URL());
    abrir();
    // Padded, upper-cased destination, comma as decimal mark, empty fee and padded nonce: all are
    // expected to be normalised rather than refused.
    preencher(QStringLiteral("  ") + kDestino.toUpper() + QStringLiteral(" "), QStringLiteral("10,5"),
              QStringLiteral(""), QStringLiteral(" 0 "));
    const QString mensagem = assinar();

    const std::string exportacao = saida().toStdString();
    ASSERT_NO_FATAL_FAILURE(apoio::VerificarExportacaoDeFora(exportacao));
    const auto json = nlohmann::json::parse(exportacao);
    EXPECT_EQ(json["de"], kProprio.toStdString());
    EXPECT_EQ(json["para"], kDestino.toStdString());
    // 10,5 coins are 10.5 × 100,000,000 = 1,050,000,000 subunits; the empty fee became 10000.
    EXPECT_EQ(json["valor"], 1050000000u);
    EXPECT_EQ(json["taxa"], 10000u);
    EXPECT_EQ(json["nonce"], 0u);
    EXPECT_NEAR(json["gerado_em"].get<double>(), static_cast<double>(QDateTime::currentSecsSinceEpoch()), 5);
    // The export ends right at its closing brace, with no trailing newline.
    EXPECT_EQ(exportacao.back(), '}');

    // The success message quotes only the first 16 hex digits of the hash.
    EXPECT_EQ(mensagem, QStringLiteral("Sua transação (Nonce #0) foi assinada offline de forma determinística e "
                                       "segura!\n\nHash da TX: %1...\n\nVocê pode ler o QR Code com a câmera do "
                                       "smartphone ou copiar o payload para transmitir.")
                            .arg(QString::fromStdString(json["tx_hash"].get<std::string>().substr(0, 16))));

    // The QR code holds the export exactly, and replaced the placeholder.
    auto* qr = w<ui::Imagem>("imagemQRCodeTransacao");
    ASSERT_NE(qr, nullptr);
    EXPECT_GE(qr->minimumSizeHint().width(), 220);
    // The QR image is decoded back and must carry the export byte for byte.
    const auto lido = apoio::LerQRCode(qr->imagem());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->bytes, exportacao);
    EXPECT_EQ(apoio::AcharPorTexto(janela.centralWidget(),
                                   QStringLiteral("O QR Code da transação assinada aparecerá aqui após a assinatura.")),
              nullptr);
    // Nothing typed was changed.
    EXPECT_EQ(w<QLineEdit>("entradaQuantiaOffline")->text(), QStringLiteral("10,5"));
    // The fee field stays empty even though 10000 was signed: the default is applied without being
    // written back.
    EXPECT_EQ(w<QLineEdit>("entradaTaxaOffline")->text(), QString());

    // The same fields again: the same signature and hash.
    assinar();
    const auto denovo = nlohmann::json::parse(saida().toStdString());
    EXPECT_EQ(denovo["assinatura"], json["assinatura"]);
    EXPECT_EQ(denovo["tx_hash"], json["tx_hash"]);

    // Copy and save too; the node saw none of it.
    w<QPushButton>("botaoCopiarPayload")->click();
    apoio::FecharTodosDialogos();
    w<QPushButton>("botaoSalvarSignedtx")->click();
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));
    apoio::FecharTodosDialogos();
    EXPECT_TRUE(no.Recebidas().empty());
}

TEST_F(AbaAirGapped, CabeNumCelularDepoisDeAssinar) {
    // Phone mode at 390x844, shown so layout runs with real sizes.
    ui::DefinirDispositivoMovel(true);
    janela.resize(390, 844);
    janela.show();
    abrir();
    preencher(kDestino, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    assinar();
    QApplication::processEvents();
    // In phone mode the central widget is a scroll area; every visible label, button and entry
    // must end inside its viewport horizontally, e.g. at x 379 or less in a viewport 380 wide.
    auto* rolagem = qobject_cast<QScrollArea*>(janela.centralWidget());
    ASSERT_NE(rolagem, nullptr);
    QWidget* visivel = rolagem->viewport();
    for (QWidget* item : rolagem->widget()->findChildren<QWidget*>()) {
        const bool campo = qobject_cast<QLabel*>(item) != nullptr || qobject_cast<QPushButton*>(item) != nullptr ||
                           qobject_cast<QLineEdit*>(item) != nullptr || qobject_cast<QPlainTextEdit*>(item) != nullptr;
        if (!campo || !item->isVisible()) continue;
        const QRect area(item->mapTo(visivel, QPoint(0, 0)), item->size());
        EXPECT_LE(area.right(), visivel->width() - 1) << item->objectName().toStdString() << " "
                                                      << item->property("text").toString().toStdString();
    }
}

TEST_F(AbaAirGapped, RecusasNaOrdemDasVerificacoesDeixamOQueHavia) {
    abrir();
    // A first valid signature gives a result that every refusal below must leave in place.
    preencher(kDestino, QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("1"));
    assinar();
    const QString antes = saida();
    ASSERT_FALSE(antes.isEmpty());

    const QString destino = QStringLiteral("Endereço de destino inválido! Deve conter exatamente 66 caracteres "
                                           "hexadecimais.");
    const QString proprio = QStringLiteral("O endereço de destino não pode ser o seu próprio endereço.");
    const QString quantia = QStringLiteral("Digite uma quantia válida maior que zero.");
    const QString nonce = QStringLiteral("Digite um Nonce sequencial numérico válido (ex: 0, 1, 2...).");
    // Each row breaks one field and expects the message of the first check it fails, in the order
    // destination, own address, amount, nonce; the fee "abc" in every row is never what gets
    // reported.
    const struct {
        QString destino, quantia, nonce, erro;
    } casos[] = {
        {kDestino.left(65), QStringLiteral("1"), QStringLiteral("0"), destino},
        // 66 characters that are no public key would lose the coins: refused too.
        {QString(66, u'z'), QStringLiteral("1"), QStringLiteral("0"), destino},
        {QStringLiteral("04") + kDestino.mid(2), QStringLiteral("1"), QStringLiteral("0"), destino},
        {kProprio, QStringLiteral("1"), QStringLiteral("0"), proprio},
        {kProprio.toUpper(), QStringLiteral("1"), QStringLiteral("0"), proprio},
        {kDestino, QStringLiteral(" 10"), QStringLiteral("0"), quantia},
        {kDestino, QStringLiteral("0"), QStringLiteral("0"), quantia},
        {kDestino, QStringLiteral("abc"), QStringLiteral("0"), quantia},
        {kDestino, QStringLiteral("1"), QString(), nonce},
        {kDestino, QStringLiteral("1"), QStringLiteral("-1"), nonce},
        {QStringLiteral("x"), QStringLiteral("abc"), QString(), destino},
        {kDestino, QStringLiteral("abc"), QString(), quantia},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro.toStdString() + " / " + c.destino.toStdString());
        preencher(c.destino, c.quantia, QStringLiteral("abc"), c.nonce);
        w<QPushButton>("botaoAssinarOffline")->click();
        EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoErro), c.erro);
        // The previous export and QR image stay untouched after every refusal.
        EXPECT_EQ(saida(), antes);
        EXPECT_NE(w("imagemQRCodeTransacao"), nullptr);
    }
}

TEST_F(AbaAirGapped, CopiarESalvarSemNadaAssinadoAvisam) {
    abrir();
    // Puts known text on the clipboard so a copy with nothing signed can be seen not to overwrite
    // it.
    QApplication::clipboard()->setText(QStringLiteral("antes"));
    for (const char* botao : {"botaoCopiarPayload", "botaoSalvarSignedtx"}) {
        w<QPushButton>(botao)->click();
        QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoInformacao);
        ASSERT_NE(caixa, nullptr) << botao;
        EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Aviso"));
        EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
                  QStringLiteral("Nenhuma transação assinada gerada ainda."));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("antes"));
    // Nothing may have been written to the wallet directory either.
    EXPECT_FALSE(QDir(perfil.configuracao() + QStringLiteral("/moeda_wallet"))
                     .entryList({QStringLiteral("*.signedtx")})
                     .size() > 0);
}

TEST_F(AbaAirGapped, CopiaESalvaExatamenteASaida) {
    abrir();
    // Copying puts exactly the shown export on the clipboard, and saving writes it to a file.
    preencher(kDestino, QStringLiteral("0.1"), QStringLiteral("250"), QStringLiteral("4"));
    assinar();

    w<QPushButton>("botaoCopiarPayload")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), saida());
    QMessageBox* caixa = apoio::DialogoAberto(ui::kDialogoInformacao);
    ASSERT_NE(caixa, nullptr);
    EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Copiado!"));
    EXPECT_EQ(telas_apoio::FecharDialogo(ui::kDialogoInformacao),
              QStringLiteral("Transação assinada copiada para a área de transferência."));

    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    w<QPushButton>("botaoSalvarSignedtx")->click();
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao)->windowTitle(), QStringLiteral("Arquivo Salvo!"));
    const QString mensagem = telas_apoio::FecharDialogo(ui::kDialogoInformacao);

    const QString dir = perfil.configuracao() + QStringLiteral("/moeda_wallet");
    // Hidden files are listed too, so a stray temporary file would also break the count of one.
    const QStringList arquivos = QDir(dir).entryList({QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(u',').toStdString();
    const QString nome = arquivos.first();
    EXPECT_TRUE(nome.startsWith(QStringLiteral("tx_assinada_") + kProprio.left(8) + u'_')) << nome.toStdString();
    EXPECT_TRUE(nome.endsWith(QStringLiteral(".signedtx")));
    // The name splits on '_' into "tx", "assinada", the 8-character address prefix and
    // "<seconds>.signedtx"; field 3 before the dot is the save time, which must fall between the
    // click and now.
    const qint64 quando = nome.section(u'_', 3, 3).section(u'.', 0, 0).toLongLong();
    EXPECT_GE(quando, antes);
    EXPECT_LE(quando, QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(mensagem, QStringLiteral("Arquivo gravado com sucesso em:\n") + dir + u'/' + nome);
    EXPECT_EQ(telas_apoio::LerArquivo(dir + u'/' + nome), saida().toUtf8());
    struct stat st {};
    ASSERT_EQ(::stat((dir + u'/' + nome).toLocal8Bit().constData(), &st), 0);
    // Only permission bits are compared: owner read-write, group and others read.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(AbaAirGapped, FalhaAoSalvarMostraOMotivo) {
    abrir();
    preencher(kDestino, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    assinar();
    // A file where the wallet directory should be (made when the section read the address
    // book from it).
    ASSERT_TRUE(QDir(perfil.configuracao() + QStringLiteral("/moeda_wallet")).removeRecursively());
    // An empty file named moeda_wallet makes creating the directory, and so the save, fail.
    perfil.escreverConfiguracao(QStringLiteral("moeda_wallet"), "");
    w<QPushButton>("botaoSalvarSignedtx")->click();
    ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoErro) != nullptr; }));
    EXPECT_TRUE(telas_apoio::FecharDialogo(ui::kDialogoErro).startsWith(QStringLiteral("Falha ao salvar arquivo: ")));
    // After a failed save the button is enabled again for a retry.
    EXPECT_TRUE(w("botaoSalvarSignedtx")->isEnabled());
}

TEST_F(AbaAirGapped, SalvamentoQueTerminaDepoisDeSairDaSecaoNaoMexeEmNada) {
    abrir();
    preencher(kDestino, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    assinar();
    w<QPushButton>("botaoSalvarSignedtx")->click();
    // The section is swapped out and its deferred deletion forced while the save still runs; when
    // the background work ends, no box may appear.
    ui::TrocarTela(&janela, new QWidget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    telas_apoio::EsperarSegundoPlano();
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoErro), nullptr);
}

// A typed fee above a hundred times the usual is asked about first, "Não" being the default;
// "Não" signs nothing, "Sim" signs that fee.
TEST_F(AbaAirGapped, TaxaDigitadaAcimaDoTetoPerguntaAntesDeAssinar) {
    abrir();
    // Fees up to 1,000,000 (100 × 10000) sign directly; one subunit more asks first, as does the
    // largest 64-bit value.
    const struct {
        const char* taxa;
        QString linhaTaxa;  // empty: no warning
    } casos[] = {
        {"1000000", {}},
        {"1000001", QStringLiteral("• Taxa: 0.01000001 VBX (1.000.001 tovrel)\n")},
        {"18446744073709551615",
         QStringLiteral("• Taxa: 184467440737.09551615 VBX (18.446.744.073.709.551.615 tovrel)\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.taxa);
        // Cleared each round so that an empty output proves "Não" signed nothing.
        w<QPlainTextEdit>("saidaPayloadAssinado")->clear();
        preencher(kDestino, QStringLiteral("1"), QString::fromLatin1(c.taxa), QStringLiteral("3"));
        if (!c.linhaTaxa.isEmpty()) {
            w<QPushButton>("botaoAssinarOffline")->click();
            QMessageBox* aviso = apoio::DialogoAberto(ui::kDialogoAviso);
            ASSERT_NE(aviso, nullptr);
            EXPECT_EQ(aviso->windowTitle(), QStringLiteral("Taxa Muito Alta"));
            EXPECT_TRUE(aviso->text().contains(c.linhaTaxa)) << aviso->text().toStdString();
            EXPECT_TRUE(aviso->text().contains(QStringLiteral("Confira o valor digitado no campo de taxa")));
            EXPECT_EQ(aviso->defaultButton(), aviso->button(QMessageBox::No));
            ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::No));
            EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
            EXPECT_TRUE(saida().isEmpty());

            w<QPushButton>("botaoAssinarOffline")->click();
            ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::Yes));
            ASSERT_TRUE(apoio::EsperarAte([] { return apoio::DialogoAberto(ui::kDialogoInformacao) != nullptr; }));
            telas_apoio::FecharDialogo(ui::kDialogoInformacao);
        } else {
            EXPECT_TRUE(assinar().startsWith(QStringLiteral("Sua transação (Nonce #3)")));
        }
        EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoAviso), nullptr);
        // Parsed without exceptions, so bad output fails the is_object check instead of aborting
        // the test.
        const auto exportado = nlohmann::json::parse(saida().toStdString(), nullptr, false);
        ASSERT_TRUE(exportado.is_object()) << saida().toStdString();
        // The signed fee is exactly the typed one, the maximum included.
        EXPECT_EQ(exportado["taxa"].get<std::uint64_t>(), std::stoull(c.taxa));
    }
}

// A destination with the ends of a counterparty of the last history load and another middle
// is shown beside it before anything is signed.
TEST_F(AbaAirGapped, DestinoParecidoComOHistoricoPerguntaAntesDeAssinar) {
    abrir();
    // Registers the destination as a known counterparty; EnderecoParecido then builds an address
    // that resembles it.
    sessao->contrapartes->adicionar(kDestino.toStdString());
    const QString falso = QString::fromStdString(telas_apoio::EnderecoParecido(kDestino.toStdString()));
    preencher(falso, QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("0"));
    w<QPushButton>("botaoAssinarOffline")->click();
    QMessageBox* aviso = apoio::DialogoAberto(ui::kDialogoAviso);
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->windowTitle(), QStringLiteral("Endereço Parecido"));
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("Conhecido, do seu histórico de transações:\n")))
        << aviso->text().toStdString();
    EXPECT_EQ(aviso->defaultButton(), aviso->button(QMessageBox::No));
    ASSERT_TRUE(apoio::ResponderDialogo(ui::kDialogoAviso, QMessageBox::No));
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoInformacao), nullptr);
    EXPECT_TRUE(saida().isEmpty());

    // The counterparty itself signs at once.
    preencher(kDestino, QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("0"));
    EXPECT_TRUE(assinar().startsWith(QStringLiteral("Sua transação (Nonce #0)")));
    EXPECT_EQ(apoio::DialogoAberto(ui::kDialogoAviso), nullptr);
}

}  // namespace
