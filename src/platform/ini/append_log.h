#pragma once
// INI files that grow entry by entry at their end (the run and error logs). What an append
// needs to know (the file's last section, the keys each section holds) is kept in memory per
// file, and the file is read again only when it changed behind the writer's back (its size or
// time differs from what the last write left), so an append costs the same whatever the size.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

namespace nv::ini {

class AppendLog
{
public:
    // The one writer of the file at `path` in this program.
    static AppendLog &at(const QString &path);
    // Forgets every file (a test that rewrites files under the writer's feet needs nothing of
    // it: a change is seen anyway).
    static void forgetAll();

    // Brings what is known in line with the file (reading it only when it changed); false when
    // it exists but cannot be read.
    bool refresh();
    // Whether `section` holds `key` as last known, compared as the INI reader compares them
    // (trimmed, without case).
    bool holds(const QString &section, const QString &key) const;
    // Adds key=value at the end of `section`: at the end of the file when the section is the
    // last one or a new one; otherwise the file is rewritten. Line breaks in key or value are
    // written as <CR> and <LF>. A file made here is readable and writable by its owner only.
    // False when the file cannot be read or written.
    bool append(const QString &section, const QString &key, const QString &value);

private:
    explicit AppendLog(QString path) : m_path(std::move(path)) {}
    void reload();
    void noteWritten();

    QString m_path;
    bool m_known = false;
    qint64 m_size = 0;
    QDateTime m_modified;
    bool m_endsWithNewline = true;
    QString m_lastSection; // folded; empty when the file has no section yet
    QHash<QString, QSet<QString>> m_keys; // folded section -> folded keys
};

} // namespace nv::ini
