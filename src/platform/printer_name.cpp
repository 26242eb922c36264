/*
 * Finds the installed printer a print asks for: the trimmed name, or the default when it is blank,
 * matched without regard to case against the known names and returned in their spelling.
 */
#include "platform/printer_name.h"

#include "platform/error.h"

namespace nv::print {

QString installedPrinter(const QString &name, const QString &defaultName,
                         const QStringList &known)
{
    const QString wanted = name.trimmed().isEmpty() ? defaultName : name.trimmed();
    if (wanted.isEmpty())
        throw Error(QStringLiteral("Yüklü bir yazıcı yok"));
    for (const QString &n : known)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    throw Error(QStringLiteral("\"%1\" yazıcısı yüklü değil").arg(wanted));
}

} // namespace nv::print
