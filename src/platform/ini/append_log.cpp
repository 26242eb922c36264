#include "platform/ini/append_log.h"

#include "platform/ini/ini_file.h"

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
        m_keys.clear();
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

void AppendLog::reload()
{
    m_keys.clear();
    m_lastSection.clear();
    const IniFile ini(m_path);
    for (const QString &section : ini.sections()) {
        QSet<QString> &keys = m_keys[folded(section)];
        for (const QString &k : ini.keys(section))
            keys.insert(folded(k));
        m_lastSection = folded(section);
    }
    QFile f(m_path);
    m_endsWithNewline = true;
    if (f.open(QIODevice::ReadOnly) && f.size() > 0 && f.seek(f.size() - 1))
        m_endsWithNewline = f.read(1) == "\n";
    noteWritten();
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
    const auto it = m_keys.constFind(folded(section));
    return it != m_keys.cend() && it->contains(folded(key));
}

bool AppendLog::append(const QString &section, const QString &key, const QString &value)
{
    if (!refresh())
        return false;
    const QString s = folded(section);
    const QByteArray entry = (IniFile::oneLine(key) + '=' + IniFile::oneLine(value)).toUtf8();
    if (m_size >= 0 && m_keys.contains(s) && m_lastSection != s) {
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
    // A log may hold what a user typed: a new one is readable by its owner only.
    if (!f.open(QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool ok = f.write(out) == out.size();
    f.close();
    if (!ok) {
        m_known = false; // read it again next time
        return false;
    }
    m_keys[s].insert(folded(key));
    m_lastSection = s;
    m_endsWithNewline = true;
    noteWritten();
    return true;
}

} // namespace nv::ini
