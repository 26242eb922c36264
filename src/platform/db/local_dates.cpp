#include "platform/db/local_dates.h"

namespace nv::db
{

namespace
{
constexpr qint64 kEpochDay = 2440588; // 1970-01-01 as a Julian day
}

void LocalDates::readZone()
{
    m_zoneRead = true;
    m_zone = QTimeZone::systemTimeZone();
    // A zone Qt cannot read is left to the C library, value by value.
    if (m_zone.isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        if (m_zone.offsetFromUtc(now) != now.offsetFromUtc())
            m_zone = QTimeZone();
    }
}

QDateTime LocalDates::make(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time);
    const qint64 localMs =
        (date.toJulianDay() - kEpochDay) * 86400000 + time.msecsSinceStartOfDay();
    Recent &recent = m_recent[qHash(localMs) % m_recent.size()];
    if (recent.localMs != localMs || !recent.value.isValid()) {
        recent.localMs = localMs;
        recent.value = makeNew(date, time, localMs);
    }
    return recent.value;
}

QDateTime LocalDates::makeNew(QDate date, QTime time, qint64 localMs)
{
    if (!m_zoneRead)
        readZone();
    if (!m_zone.isValid())
        return QDateTime(date, time);
    const qint64 hour = localMs >= 0 ? localMs / 3600000 : (localMs - 3599999) / 3600000;
    int offset;
    if (hour == m_lastHour) {
        offset = m_lastOffset;
    } else {
        const auto it = m_offsets.constFind(hour);
        if (it != m_offsets.constEnd()) {
            offset = *it;
        } else {
            offset = QDateTime(date, QTime(time.hour(), 0), m_zone).offsetFromUtc();
            m_offsets.insert(hour, offset);
        }
        m_lastHour = hour;
        m_lastOffset = offset;
    }
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(localMs - qint64(offset) * 1000, m_zone);
    // An hour the zone changes its offset in (or skips) goes the long way.
    if (dt.date() != date || dt.time() != time)
        return QDateTime(date, time, m_zone);
    return dt;
}

} // namespace nv::db
