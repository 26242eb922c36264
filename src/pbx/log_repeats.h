#pragma once
// Lines that come again and again are written once: a failure that returns at every poll is
// written when it first comes and when it changes, and otherwise only every ten minutes with
// the number of times it came meanwhile ("(12 kez)").
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace nv::pbx {

// `line` with the count of its repeats: "<ACK> (1.234 kez)".
QString withRepeatCount(const QString &line, qint64 count);

class RepeatedFailures
{
public:
    static constexpr qint64 kRepeatEveryMs = 10 * 60 * 1000;

    // The line to write now for a failure of `source`, or nothing while it repeats.
    std::optional<QString> pass(const QString &source, const QString &line, const QDateTime &now);
    // `source` did its work: its next failure is written at once.
    void cleared(const QString &source) { m_seen.remove(source); }
    bool failing(const QString &source) const { return m_seen.contains(source); }

private:
    struct Seen
    {
        QString line;
        qint64 repeats = 0; // since it was written
        QDateTime written;
    };
    QHash<QString, Seen> m_seen;
};

} // namespace nv::pbx
