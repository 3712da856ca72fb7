#include "ui/notificacoes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

#include <string>

#include "comum/valor.h"
#include "ui/preferencias.h"
#include "ui/privacidade.h"

namespace ui {

AvisoRecebimento::AvisoRecebimento(QWidget* quadro) : QObject(quadro), quadro_(quadro) {}

void AvisoRecebimento::saldoLido(std::uint64_t tovrel) {
    const std::optional<std::uint64_t> antes = anterior_;
    anterior_ = tovrel;
    // The user looking at the window sees the balance change there.
    if (!antes || tovrel <= *antes || quadro_->window()->isActiveWindow()) return;
    NotificarDesktop(TextoRecebido(tovrel - *antes));
}

QString TextoRecebido(std::uint64_t tovrel) {
    std::string valor = vobrix::valor::FormatarTovrel(tovrel, 8);
    const std::size_t ponto = valor.find('.');
    while (valor.size() > ponto + 5 && valor.back() == '0') valor.pop_back();
    return QStringLiteral("Recebido +%1 VBX").arg(TextoSaldo(QString::fromStdString(valor)));
}

void NotificarDesktop(const QString& resumo) {
    QDBusConnection barramento = QDBusConnection::sessionBus();
    if (!barramento.isConnected()) return;
    QDBusMessage pedido = QDBusMessage::createMethodCall(
        QString::fromLatin1(kServicoNotificacoes), QString::fromLatin1(kCaminhoNotificacoes),
        QString::fromLatin1(kServicoNotificacoes), QStringLiteral("Notify"));
    // The launcher entry gives the desktop the program's name and icon.
    const QVariantMap dicas{{QStringLiteral("desktop-entry"), QString::fromLatin1(kIdAplicacao)},
                            {QStringLiteral("category"), QStringLiteral("transfer.complete")}};
    pedido << QStringLiteral("Vobrix Wallet") << 0u << QString::fromLatin1(kIdAplicacao) << resumo << QString()
           << QStringList() << dicas << -1;
    // An answer, an error or none at all: nothing to do with it.
    pedido.setAutoStartService(true);
    (void)barramento.asyncCall(pedido);
}

}  // namespace ui
