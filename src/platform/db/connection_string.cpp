/*
 * Reads and writes key=value;key=value connection strings, keeping the items in their written
 * order as a list of pairs whose keys compare without case. The constructor scans the text and
 * stores each item through set, so a repeated key keeps its first position and spelling but takes
 * its last value. toString writes the items back through quoted, so a value that was read comes
 * back the same when the string is read again. withoutPassword and redacted parse the text, change
 * the password items and write the string back. parseServer splits a data source and does not use
 * the item list.
 */
#include "platform/db/connection_string.h"

#include <QStringList>

namespace nv::db {

ConnectionString::ConnectionString(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // In "a;b=1" the '=' comes after the first ';', so "a" is skipped and parsing resumes at
        // "b=1".
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without '=' is passed over.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text.at(i).isSpace() && text.at(i) != u';')
            ++i;
        QString value;
        if (i < n && text.at(i) == u'"') {
            // A quoted value ends at a lone double quote; a doubled one stands for itself.
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // Anything between the closing quote and the next ';' is dropped, so `"x" y;` gives x.
            const qsizetype end = text.indexOf(u';', i);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(u';', i);
            // With no ';' left, mid(-1) takes the rest of the text, and the value is trimmed.
            value = text.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? n : end + 1;
        }
        // An empty key such as in "=v" is dropped.
        if (!key.isEmpty())
            set(key, value);
    }
}

QString ConnectionString::value(const QString &key) const
{
    // Keys are unique without case because set replaces an existing item, so the first match is
    // the only one. A missing key and an empty value both give an empty string; has tells them
    // apart.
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

void ConnectionString::remove(const QString &key)
{
    m_items.removeIf([&](const auto &item) { return item.first.compare(key, Qt::CaseInsensitive) == 0; });
}

QString ConnectionString::quoted(const QString &value)
{
    // "a b" stays plain; " a" becomes "\" a\"", "x;y" becomes "\"x;y\"" and a"b becomes
    // "\"a\"\"b\"".
    const bool plain = !value.contains(u';') && !value.contains(u'"')
                       && (value.isEmpty() || (!value.front().isSpace() && !value.back().isSpace()));
    if (plain)
        return value;
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &[k, v] : m_items)
        parts << k + u'=' + quoted(v);
    return parts.join(u';');
}

bool ConnectionString::isPasswordKey(const QString &key)
{
    // Matched without case, so "PWD" and "password" count too.
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
}

QString ConnectionString::withoutPassword(const QString &text)
{
    ConnectionString cs(text);
    // Removes both a Password and a Pwd item when the text holds both.
    cs.m_items.removeIf([](const auto &item) { return isPasswordKey(item.first); });
    return cs.toString();
}

QString ConnectionString::redacted(const QString &text)
{
    ConnectionString cs(text);
    for (auto &item : cs.m_items)
        if (isPasswordKey(item.first))
            item.second = QStringLiteral("***");
    return cs.toString();
}

ConnectionString::Server ConnectionString::parseServer(const QString &dataSource)
{
    Server s;
    QString rest = dataSource.trimmed();
    // The port is read after the last comma; toInt gives 0 for an empty or non-numeric port. The
    // instance follows the first backslash. For example, "db\inst, 5433" gives host db, instance
    // inst and port 5433.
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
