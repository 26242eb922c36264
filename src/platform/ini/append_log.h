#pragma once
// INI files that grow entry by entry at their end (the run and error logs). What an append
// needs to know (the sections, the file's last section, and the keys of the key scope: the
// section and the start of the keys being written now, such as the stamp of this second) is
// kept in memory per file, and the file is read again only when it changed behind the writer's
// back (its size or time differs from what the last write left), so an append costs the same
// whatever the size, and the memory does not grow with the file.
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

    // The keys holds() answers from memory: those of `section` that begin with `prefix`. Keys
    // are written in rising order of their starts (a time stamp), so a prefix above every key
    // start of the section needs no read of the file; any other one (the clock went back) reads
    // it once.
    void setKeyScope(const QString &section, const QString &prefix);
    // Brings what is known in line with the file (reading it only when it changed); false when
    // it exists but cannot be read.
    bool refresh();
    // Whether `section` holds `key` as last known, compared as the INI reader compares them
    // (trimmed, without case). A key outside the scope is looked up in the file.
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
    bool inScope(const QString &foldedSection, const QString &foldedKey) const;
    void noteKey(const QString &foldedSection, const QString &foldedKey);

    QString m_path;
    bool m_known = false;
    qint64 m_size = 0;
    QDateTime m_modified;
    bool m_endsWithNewline = true;
    QString m_lastSection; // folded; empty when the file has no section yet
    QSet<QString> m_sections; // folded
    bool m_scopeSet = false;
    QString m_scopeSection; // folded
    QString m_scopePrefix;  // folded
    QSet<QString> m_scopeKeys; // folded
    // The greatest start (as long as the prefix) of a key of the scope's section.
    QString m_highest;
};

} // namespace nv::ini
