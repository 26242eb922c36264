#pragma once
// Wall-clock dates and times of the local zone made without a look-up of the zone file per
// value (glibc's mktime reads it for each one). The zone is the system's when the maker makes
// its first value (a read without dates looks up nothing): make one per read, so that the next
// read sees a change of zone.
#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace nv::db
{

class LocalDates
{
public:
    // `date` at `time` in the local zone; the same instant and wall time as QDateTime(date, time).
    QDateTime make(QDate date, QTime time);

private:
    void readZone();

    bool m_zoneRead = false;
    QTimeZone m_zone;
    qint64 m_lastHour = -1;
    int m_lastOffset = 0;
    QHash<qint64, int> m_offsets; // seconds east of UTC by local hour since the epoch
};

} // namespace nv::db
