#pragma once
// Wall-clock dates and times of the local zone made without a look-up of the zone file per
// value (glibc's mktime reads it for each one). The zone is the system's when the maker makes
// its first value (a read without dates looks up nothing): make one per read, so that the next
// read sees a change of zone.
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QStringView>
#include <QTimeZone>

#include <array>
#include <limits>

namespace nv::db
{

// A date and wall time read off a row and not yet made a QDateTime. A background fetch's worker
// reads dates so, and the GUI thread makes them (the zone look-up beside the worker's reading,
// not after it); a QVariant holds one without an allocation.
struct WallTime {
    QDate date;
    QTime time;
};

// The layer's stored form of every date, "yyyy-MM-dd HH:mm:ss" (each SQLite date, a server
// timestamp without fractions), read straight from its characters; false, and nothing set, for
// any other text or a date or time that does not exist.
bool readStoredForm(QStringView text, WallTime *out);
bool readStoredForm(QByteArrayView text, WallTime *out);
// A day in the form "yyyy-MM-dd" (a server date) read the same way.
bool readIsoDay(QByteArrayView text, QDate *out);

class LocalDates
{
public:
    // `date` at `time` in the local zone; the same instant and wall time as QDateTime(date, time).
    QDateTime make(QDate date, QTime time);
    QDateTime make(const WallTime &w) { return make(w.date, w.time); }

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

Q_DECLARE_METATYPE(nv::db::WallTime)
