#include "platform/ini/append_log.h"

#include "platform/ini/ini_file.h"
#include "platform/text/codec.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <unordered_map>

namespace nv::ini {

namespace {

// A day file a day: a few files are written at a time; more than that starts the list again.
constexpr size_t kKeptFiles = 16;

std::unordered_map<QString, std::unique_ptr<AppendLog>> &logs()
{
    static std::unordered_map<QString, std::unique_ptr<AppendLog>> m;
    return m;
}

QString folded(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace

AppendLog &AppendLog::at(const QString &path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    auto &m = logs();
    auto it = m.find(key);
    if (it != m.end())
        return *it->second;
    if (m.size() >= kKeptFiles)
        m.clear();
    return *m.emplace(key, std::unique_ptr<AppendLog>(new AppendLog(key))).first->second;
}

void AppendLog::forgetAll()
{
    logs().clear();
}

bool AppendLog::refresh()
{
    const QFileInfo fi(m_path);
    if (!fi.exists()) {
        m_known = true;
        m_size = -1;
        m_modified = QDateTime();
        m_endsWithNewline = true;
        m_lastSection.clear();
        m_sections.clear();
        m_scopeKeys.clear();
        m_highest.clear();
        return true;
    }
    if (!fi.isFile())
        return false;
    if (m_known && fi.size() == m_size && fi.lastModified() == m_modified)
        return true;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    reload();
    return true;
}

// The file read line by line, as the INI reader reads it: the sections, and the keys of the
// scope with the greatest key start of its section.
void AppendLog::reload()
{
    m_sections.clear();
    m_scopeKeys.clear();
    m_highest.clear();
    m_lastSection.clear();
    m_endsWithNewline = true;
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly)) {
        QString section;
        bool endsWithNewline = true;
        while (!f.atEnd()) {
            const QByteArray raw = f.readLine();
            endsWithNewline = raw.endsWith('\n');
            const QString line = codec::decodePlainText(raw).trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                section = folded(line.mid(1, line.size() - 2));
                m_sections.insert(section);
                m_lastSection = section;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0 || line.startsWith(u';') || section.isEmpty())
                continue;
            const QString key = folded(line.left(eq));
            if (!key.isEmpty())
                noteKey(section, key);
        }
        m_endsWithNewline = endsWithNewline;
    }
    noteWritten();
}

bool AppendLog::inScope(const QString &foldedSection, const QString &foldedKey) const
{
    return m_scopeSet && foldedSection == m_scopeSection && foldedKey.startsWith(m_scopePrefix);
}

void AppendLog::noteKey(const QString &foldedSection, const QString &foldedKey)
{
    if (!m_scopeSet || foldedSection != m_scopeSection)
        return;
    const QString start = foldedKey.left(m_scopePrefix.size());
    if (start > m_highest)
        m_highest = start;
    if (foldedKey.startsWith(m_scopePrefix))
        m_scopeKeys.insert(foldedKey);
}

void AppendLog::setKeyScope(const QString &section, const QString &prefix)
{
    const QString s = folded(section);
    const QString p = prefix.toCaseFolded();
    if (m_scopeSet && s == m_scopeSection && p == m_scopePrefix)
        return;
    const bool later = m_scopeSet && m_known && s == m_scopeSection
                       && p.size() == m_scopePrefix.size() && p > m_highest;
    m_scopeSet = true;
    m_scopeSection = s;
    m_scopePrefix = p;
    m_scopeKeys.clear();
    if (later)
        return;
    m_highest.clear();
    if (m_known && m_size >= 0)
        reload();
}

void AppendLog::noteWritten()
{
    const QFileInfo fi(m_path);
    m_known = true;
    m_size = fi.exists() ? fi.size() : -1;
    m_modified = fi.exists() ? fi.lastModified() : QDateTime();
}

bool AppendLog::holds(const QString &section, const QString &key) const
{
    const QString s = folded(section);
    const QString k = folded(key);
    if (!m_sections.contains(s))
        return false;
    if (inScope(s, k))
        return m_scopeKeys.contains(k);
    const IniFile ini(m_path);
    return ini.value(section.trimmed(), key.trimmed()).has_value();
}

bool AppendLog::append(const QString &section, const QString &key, const QString &value)
{
    if (!refresh())
        return false;
    const QString s = folded(section);
    const QByteArray entry = (IniFile::oneLine(key) + '=' + IniFile::oneLine(value)).toUtf8();
    if (m_size >= 0 && m_sections.contains(s) && m_lastSection != s) {
        // The section stands before another one: only a rewrite puts the entry into it.
        IniFile ini(m_path);
        ini.writeString(section, key, value);
        const bool ok = ini.flush();
        reload();
        return ok;
    }
    QByteArray out;
    if (m_size > 0 && !m_endsWithNewline)
        out += "\r\n";
    if (m_lastSection != s || m_size < 0)
        out += '[' + section.toUtf8() + "]\r\n";
    out += entry + "\r\n";
    QFile f(m_path);
    // A log may hold what a user typed: a new one is readable by its owner only. Unbuffered,
    // so that a full disk fails the write itself, not a flush in close().
    if (!f.open(QIODevice::Append | QIODevice::Unbuffered,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const qint64 before = f.size();
    const bool ok = f.write(out) == out.size();
    if (!ok)
        f.resize(before); // the cut entry goes, so the next one starts on a line of its own
    f.close();
    if (!ok) {
        m_known = false; // read it again next time
        return false;
    }
    m_sections.insert(s);
    noteKey(s, folded(key));
    m_lastSection = s;
    m_endsWithNewline = true;
    noteWritten();
    return true;
}

} // namespace nv::ini
