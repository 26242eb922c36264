/*
 * Reads, edits and writes INI text while keeping its layout. The file is parsed once into sections
 * of lines, each holding either a key with its value or a raw line (comment, blank or malformed)
 * kept as read, so text() gives back what was read plus the edits. The first section has no name
 * and holds the lines before any header; lookups skip it, compare names without case and take the
 * first match. Edits change only memory until flush replaces the whole file, while appendEntry
 * hands single entries to AppendLog instead.
 */
#include "platform/ini/ini_file.h"

#include "platform/ini/append_log.h"

#include "platform/outside_file.h"
#include "platform/text/codec.h"

#include <QFileInfo>
#include <QSaveFile>

namespace nv::ini {

IniFile::IniFile(const QString &path) : m_path(path)
{
    load();
}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

void IniFile::load()
{
    m_sections.clear();
    // The nameless section is always present, so parse can add to back() before any header and
    // findSection starts at 1.
    m_sections.push_back({});
    if (m_path.isEmpty())
        return;
    if (const std::optional<QByteArray> bytes = readOutsideFile(m_path, MaxIniFileBytes))
        parse(codec::decodePlainText(*bytes));
}

void IniFile::parse(const QString &text)
{
    // Every byte-order mark at the start: one left over would become the mark of the text
    // written back, and the line after it a section on the next read.
    qsizetype start = 0;
    while (start < text.size() && text[start] == QChar(0xFEFF))
        ++start;
    // The text is split on LF and a trailing CR is chopped below, so LF and CR LF files read
    // alike.
    const QStringList lines = QStringView(text).sliced(start).toString().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // A text ending in a line break leaves an empty last piece: "a=1\r\n" gives "a=1\r" and
        // "". The empty piece is dropped so that writing back adds no blank line.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            // A repeated header makes a second section with the same name; lookups and writes only
            // ever reach the first one.
            m_sections.push_back({t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf('=');
        if (t.isEmpty() || t.startsWith(';') || eq < 0) {
            m_sections.back().lines.push_back({{}, {}, line});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // A line such as "=x" has no key, so it is kept raw and no lookup matches it.
        if (key.isEmpty()) {
            m_sections.back().lines.push_back({{}, {}, line});
            continue;
        }
        m_sections.back().lines.push_back({key, line.mid(eq + 1).trimmed(), {}});
    }
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    for (const Line &l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return l.value;
    return std::nullopt;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The key keeps its spelling in the file; only the value changes.
            l.value = oneLine(value);
            return;
        }
    }
    // New keys go after the section's last entry, before trailing blank lines.
    auto pos = s->lines.end();
    // With the lines a=1, blank, blank, the walk stops after a=1 and the new key goes second; a
    // comment at the end stops the walk at once.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty()
           && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, {oneLine(key), oneLine(value), {}});
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        std::erase_if(s->lines, [&](const Line &l) {
            return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}

void IniFile::eraseSection(const QString &section)
{
    std::erase_if(m_sections, [&](const Section &s) {
        // The nameless first section is spared by its address; every other section with the name
        // goes, duplicates included.
        return &s != &m_sections.front() && s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (size_t i = 1; i < m_sections.size(); ++i)
        out << m_sections[i].name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::flush()
{
    if (m_path.isEmpty())
        return false;
    QSaveFile f(m_path);
    // QSaveFile writes to a temporary file, and commit replaces the target only if every write
    // succeeded.
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (m_ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text().toUtf8());
    return f.commit();
}

QString IniFile::oneLine(const QString &text)
{
    if (!text.contains('\n') && !text.contains('\r'))
        return text;
    QString out = text;
    // "a\r\nb" becomes "a<CR><LF>b", and multiLine turns it back.
    out.replace("\r", "<CR>").replace("\n", "<LF>");
    return out;
}

QString IniFile::multiLine(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("<CR>"), QStringLiteral("\r"))
        .replace(QStringLiteral("<LF>"), QStringLiteral("\n"));
}

bool IniFile::appendEntry(const QString &path, const QString &section, const QString &key,
                          const QString &value)
{
    return AppendLog::at(path).append(section, key, value);
}

} // namespace nv::ini
