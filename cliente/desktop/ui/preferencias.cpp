#include "ui/preferencias.h"

#include <QSettings>
#include <QStandardPaths>

namespace ui {

QString ArquivoPreferencias() {
    // Asked afresh each time: QSettings' own user path is fixed at its first use.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QString::fromLatin1(kIdAplicacao) + QStringLiteral("/preferencias.conf");
}

QString LerPreferencia(const QString& chave, const QString& padrao) {
    const QSettings arquivo(ArquivoPreferencias(), QSettings::IniFormat);
    const QVariant valor = arquivo.value(chave);
    return valor.isValid() ? valor.toString() : padrao;
}

void GravarPreferencia(const QString& chave, const QString& valor) {
    QSettings arquivo(ArquivoPreferencias(), QSettings::IniFormat);
    // Every start applies the stored scheme through here: a value already stored does not
    // rewrite the file (a lock file, a copy and a rename before the first screen).
    if (arquivo.contains(chave) && arquivo.value(chave).toString() == valor) return;
    arquivo.setValue(chave, valor);
    arquivo.sync();
}

}  // namespace ui
