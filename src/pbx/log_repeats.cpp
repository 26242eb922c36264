/*
 * Writes each source's failure line once, then holds back its repeats and writes their count at
 * most every ten minutes.
 */
#include "pbx/log_repeats.h"

#include "platform/text/translate.h"
#include "pbx/protocol/pbx_protocol.h"

namespace nv::pbx {

QString withRepeatCount(const QString &line, qint64 count)
{
    return line + core::Translate(QStringLiteral(" (%1 kez)")).arg(countText(count));
}

std::optional<QString> RepeatedFailures::pass(const QString &source, const QString &line,
                                              const QDateTime &now)
{
    auto it = m_seen.find(source);
    // A new source or a changed line restarts the count and is written at once.
    if (it == m_seen.end() || it->line != line) {
        m_seen.insert(source, {line, 0, now});
        return line;
    }
    ++it->repeats;
    // With a poll every 5 s, the line is written at 0 s, then again at 600 s with 120 repeats.
    if (it->written.msecsTo(now) < kRepeatEveryMs)
        return std::nullopt;
    const QString out = withRepeatCount(line, it->repeats);
    it->repeats = 0;
    it->written = now;
    return out;
}

} // namespace nv::pbx
