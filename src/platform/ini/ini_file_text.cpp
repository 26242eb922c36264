// The text form of an INI file and its typed readers.
#include "platform/ini/ini_file.h"

#include <cctype>
#include <limits>

namespace nv::ini
{

IniFile IniFile::fromText(const QString &text)
{
    // An empty path makes load() read nothing, and flush() later returns false.
    IniFile file{QString()};
    file.parse(text);
    return file;
}

QString IniFile::text() const
{
    QString out;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        if (i > 0)
            out += '[' + s.name + "]\r\n";
        for (const Line &l : s.lines)
            out += (l.key.isEmpty() ? l.raw : l.key + '=' + l.value) + "\r\n";
        const bool endsBlank = !s.lines.empty() && s.lines.back().key.isEmpty() &&
                               s.lines.back().raw.trimmed().isEmpty();
        // A section that already ends in a blank line gets no second one, so repeated writes do
        // not stack blank lines.
        if (m_blankAfterSections && i > 0 && !endsBlank)
            out += "\r\n";
    }
    return out;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> v = value(section, key);
    if (!v)
        return defaultValue;
    QString t = *v;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    bool ok = false;
    qint64 n = 0;
    // Digits only after the prefix and the sign: Qt's reader would take a second sign.
    const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? t.mid(2) : t;
    // The first character must be a hex digit, so "+-5" and " 5" give the default; a decimal "5A"
    // passes this check but fails toLongLong.
    if (digits.isEmpty() || !std::isxdigit(digits.front().toLatin1()))
        return defaultValue;
    if (hex)
        n = digits.toLongLong(&ok, 16);
    else
        n = t.toLongLong(&ok, 10);
    // "-0x1A" gives the digits "1A", then 26, then -26. "2147483648" lies above int and gives the
    // default.
    if (negative)
        n = -n;
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return defaultValue;
    return int(n);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace nv::ini
