#include "platform/db/connection_string.h"

#include <QRegularExpression>

namespace nv::db {

ConnectionString::ConnectionString(const QString &text)
{
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        set(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &[k, v] : m_items)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool ConnectionString::has(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::set(const QString &key, const QString &value)
{
    for (auto &item : m_items) {
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    m_items.append({key, value});
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &[k, v] : m_items)
        parts << k + u'=' + v;
    return parts.join(u';');
}

QString ConnectionString::redacted(const QString &text)
{
    QString out = text;
    static const QRegularExpression re(QStringLiteral("((?:Password|Pwd)\\s*=)[^;]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    out.replace(re, QStringLiteral("\\1***"));
    return out;
}

ConnectionString::Server ConnectionString::parseServer(const QString &dataSource)
{
    Server s;
    QString rest = dataSource.trimmed();
    const int comma = rest.lastIndexOf(u',');
    if (comma >= 0) {
        s.port = rest.mid(comma + 1).trimmed().toInt();
        rest = rest.left(comma);
    }
    const int slash = rest.indexOf(u'\\');
    if (slash >= 0) {
        s.instance = rest.mid(slash + 1).trimmed();
        rest = rest.left(slash);
    }
    s.host = rest.trimmed();
    return s;
}

} // namespace nv::db
