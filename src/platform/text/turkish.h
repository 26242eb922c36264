#pragma once
// Turkish case rules: I and ı, İ and i are the case pairs.
#include <QString>

namespace nv::turkish {

QString toUpper(const QString &s);
QString toLower(const QString &s);
// Compares without case, in Turkish alphabet order (a b c ç d ... ş t u ü v y z).
int compareNoCase(QStringView a, QStringView b);
// The same on UTF-8 bytes.
int compareNoCaseUtf8(const char *a, qsizetype la, const char *b, qsizetype lb);
// LIKE with % and _ (and an optional escape character), without case by Turkish rules unless
// told to match case.
bool like(QStringView pattern, QStringView value, QChar escape = QChar(),
          Qt::CaseSensitivity cs = Qt::CaseInsensitive);

} // namespace nv::turkish
