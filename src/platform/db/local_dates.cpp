/*
 * Parses the fixed stored date forms by character position, and turns wall dates and times into
 * local QDateTime values with few zone look-ups. LocalDates reads the system zone once, on first
 * need, and caches the UTC offset of each local hour. It also keeps the 64 values made last in
 * slots chosen by hash, so rows that repeat a timestamp share one value.
 */
#include "platform/db/local_dates.h"

namespace nv::db
{

namespace
{
constexpr qint64 kEpochDay = 2440588; // 1970-01-01 as a Julian day

// Both overloads give a character's code, so the parsers below work on QStringView and
// QByteArrayView alike. A char is widened as unsigned so that bytes above 127 do not turn
// negative.
char16_t codeOf(QChar c)
{
    return c.unicode();
}
char16_t codeOf(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

// The digits of t[from, from + len) as a number; `ok` cleared when one is no digit.
template <class Text>
int digitsOf(Text t, int from, int len, bool &ok)
{
    // Keeps summing after a non-digit, so the result is then meaningless and callers must check
    // `ok`. For example, "07" gives 0*10+7 = 7.
    int v = 0;
    for (int i = from; i < from + len; ++i) {
        const char16_t c = codeOf(t[i]);
        if (c < u'0' || c > u'9')
            ok = false;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-MM-dd" at the start of `t`.
template <class Text>
QDate dayOf(Text t, bool &ok)
{
    // Reads positions 0 to 9, so the caller must first check that the text is at least ten
    // characters long. QDate rejects a day that does not exist, and callers catch that with
    // isValid.
    if (codeOf(t[4]) != u'-' || codeOf(t[7]) != u'-')
        ok = false;
    return QDate(digitsOf(t, 0, 4, ok), digitsOf(t, 5, 2, ok), digitsOf(t, 8, 2, ok));
}

template <class Text>
bool readStored(Text t, WallTime *out)
{
    if (t.size() != 19 || codeOf(t[10]) != u' ' || codeOf(t[13]) != u':'
        || codeOf(t[16]) != u':')
        return false;
    bool ok = true;
    // Hours, minutes and seconds are range-checked here because QTime is built from a millisecond
    // count that would otherwise roll over into another time. For example, 01:02:03 gives
    // ((1*60+2)*60+3)*1000 = 3723000.
    const int h = digitsOf(t, 11, 2, ok), m = digitsOf(t, 14, 2, ok), s = digitsOf(t, 17, 2, ok);
    if (!ok || h > 23 || m > 59 || s > 59)
        return false;
    const QDate d = dayOf(t, ok);
    if (!ok || !d.isValid())
        return false;
    *out = {d, QTime::fromMSecsSinceStartOfDay(((h * 60 + m) * 60 + s) * 1000)};
    return true;
}
} // namespace

bool readStoredForm(QStringView text, WallTime *out)
{
    return readStored(text, out);
}

bool readStoredForm(QByteArrayView text, WallTime *out)
{
    return readStored(text, out);
}

bool readIsoDay(QByteArrayView text, QDate *out)
{
    if (text.size() != 10)
        return false;
    bool ok = true;
    const QDate d = dayOf(text, ok);
    if (!ok || !d.isValid())
        return false;
    *out = d;
    return true;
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
    // The wall time is counted as if it were UTC milliseconds since the epoch, and this count is
    // the key for both caches.
    const qint64 localMs =
        (date.toJulianDay() - kEpochDay) * 86400000 + time.msecsSinceStartOfDay();
    // Each hash value modulo 64 picks one slot, and a different wall time landing in the same slot
    // replaces the value there. The validity check keeps an untouched slot, whose localMs is 0,
    // from passing for midnight at the epoch.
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
    // When readZone rejected the zone, each value is left to QDateTime's own local time.
    if (!m_zone.isValid())
        return QDateTime(date, time);
    // Floors toward minus infinity so that times before the epoch fall into the right hour: -1
    // gives (-1-3599999)/3600000 = -1, not 0.
    const qint64 hour = localMs >= 0 ? localMs / 3600000 : (localMs - 3599999) / 3600000;
    int offset;
    if (hour == m_lastHour) {
        offset = m_lastOffset;
    } else {
        const auto it = m_offsets.constFind(hour);
        if (it != m_offsets.constEnd()) {
            offset = *it;
        } else {
            // The offset is taken at the start of the hour and reused for every minute of that
            // hour.
            offset = QDateTime(date, QTime(time.hour(), 0), m_zone).offsetFromUtc();
            m_offsets.insert(hour, offset);
        }
        m_lastHour = hour;
        m_lastOffset = offset;
    }
    // Subtracting the offset turns the wall time into an instant. The check below catches the
    // hours where that offset is not the right one.
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(localMs - qint64(offset) * 1000, m_zone);
    // An hour the zone changes its offset in (or skips) goes the long way.
    if (dt.date() != date || dt.time() != time)
        return QDateTime(date, time, m_zone);
    return dt;
}

} // namespace nv::db
