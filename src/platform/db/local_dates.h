#pragma once
// Wall-clock dates and times of the local zone made without a look-up of the zone file per
// value (glibc's mktime reads it for each one). The zone is the system's when the maker makes
// its first value (a read without dates looks up nothing): make one per read, so that the next
// read sees a change of zone.
#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <array>
#include <limits>

namespace nv::db
{

class LocalDates
{
public:
    // `date` at `time` in the local zone; the same instant and wall time as QDateTime(date, time).
    QDateTime make(QDate date, QTime time);

private:
    QDateTime makeNew(QDate date, QTime time, qint64 localMs);
    void readZone();

    bool m_zoneRead = false;
    QTimeZone m_zone;
    // The values made last, by their wall time: a value met again is a shared copy.
    struct Recent {
        qint64 localMs = 0;
        QDateTime value;
    };
    std::array<Recent, 64> m_recent;
    qint64 m_lastHour = std::numeric_limits<qint64>::min(); // none yet
    int m_lastOffset = 0;
    QHash<qint64, int> m_offsets; // seconds east of UTC by local hour since the epoch
};

} // namespace nv::db
