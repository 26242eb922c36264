/*
 * Prefixes CSV cell text that starts like a formula with an apostrophe, unless the whole text is a
 * plain signed number.
 */
#include "platform/text/csv_text.h"

#include <QRegularExpression>

namespace nv::fmt {

QString csvFormulaGuard(const QString &text)
{
    if (text.isEmpty() || !QStringLiteral("=+-@").contains(text.front()))
        return text;
    // "-12,5" matches and stays as it is; "-A1" or "=1+2" gets the apostrophe.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9.,]*$"));
    if (number.match(text).hasMatch())
        return text;
    return u'\'' + text;
}

} // namespace nv::fmt
