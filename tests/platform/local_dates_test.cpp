// Local dates made without a zone look-up per value: the same instant and wall time as Qt's
// local time, and a change of zone seen by the next maker (the next read).
#include "platform/db/local_dates.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <ctime>
#include <vector>

using nv::db::LocalDates;

namespace
{

// The process's zone for a while.
class ZoneFor
{
public:
    explicit ZoneFor(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        set(zone);
    }
    ~ZoneFor()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void set(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(LocalDates, SameInstantAndWallTimeAsQtsLocalTime)
{
    struct Case {
        const char *zone;
        QDate date;
        QTime time;
    };
    const Case cases[] = {
        {"Europe/Istanbul", {2024, 3, 4}, {0, 0}},
        {"Europe/Istanbul", {2024, 3, 4}, {23, 59, 59}},
        {"Europe/Istanbul", {2015, 11, 8}, {1, 30}},  // before the zone's last change of rules
        {"Europe/Istanbul", {1899, 12, 30}, {8, 30}}, // a time on its own
        {"Europe/Istanbul", {1969, 12, 31}, {23, 30}}, // the hour before the epoch
        {"Europe/Berlin", {2024, 1, 15}, {12, 0}},
        {"Europe/Berlin", {2024, 7, 15}, {12, 0}},
        {"Europe/Berlin", {2024, 3, 31}, {1, 59, 59}}, // just before the clocks go forward
        {"Europe/Berlin", {2024, 3, 31}, {3, 0}},      // just after
        {"Europe/Berlin", {2024, 10, 27}, {3, 30}},    // after the clocks went back
        {"Europe/Berlin", {2040, 7, 1}, {9, 15, 1}},   // by the zone's rule, past its table
        {"UTC", {2024, 3, 4}, {10, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.zone << " " << c.date.toString(Qt::ISODate).toStdString() << " "
                     << c.time.toString().toStdString());
        ZoneFor zone(c.zone);
        LocalDates dates;
        // Twice: the second comes from the maker's own store.
        for (int pass = 0; pass < 2; ++pass) {
            const QDateTime got = dates.make(c.date, c.time);
            const QDateTime want(c.date, c.time);
            EXPECT_EQ(got, want);
            EXPECT_EQ(got.toMSecsSinceEpoch(), want.toMSecsSinceEpoch());
            EXPECT_EQ(got.date(), c.date);
            EXPECT_EQ(got.time(), c.time);
            EXPECT_EQ(got.toString("yyyy-MM-dd HH:mm:ss"), want.toString("yyyy-MM-dd HH:mm:ss"));
        }
    }
    // An invalid date stays invalid.
    LocalDates dates;
    EXPECT_FALSE(dates.make(QDate(), QTime(1, 0)).isValid());
}

TEST(LocalDates, AChangeOfZoneIsSeenByTheNextMaker)
{
    ZoneFor zone("Europe/Istanbul");
    LocalDates before;
    const QDate day(2024, 7, 1);
    const QTime noon(12, 0);
    EXPECT_EQ(before.make(day, noon).offsetFromUtc(), 3 * 3600);
    ZoneFor::set("Europe/Berlin");
    LocalDates after;
    EXPECT_EQ(after.make(day, noon).offsetFromUtc(), 2 * 3600);
    EXPECT_EQ(after.make(day, noon), QDateTime(day, noon));
}

// Values met again, among many others, are the ones first made.
TEST(LocalDates, ValuesMetAgainAmongManyAreTheSame)
{
    ZoneFor zone("Europe/Berlin");
    LocalDates dates;
    std::vector<QDateTime> first;
    const QDateTime start(QDate(2024, 3, 30), QTime(0, 0, 7));
    for (int i = 0; i < 500; ++i) {
        const QDateTime at = start.addSecs(i * 601);
        first.push_back(dates.make(at.date(), at.time()));
    }
    for (int i = 499; i >= 0; --i) {
        SCOPED_TRACE(i);
        const QDateTime at = start.addSecs(i * 601);
        const QDateTime again = dates.make(at.date(), at.time());
        EXPECT_EQ(again, first[size_t(i)]);
        EXPECT_EQ(again.time(), at.time());
        EXPECT_EQ(again, QDateTime(at.date(), at.time()));
    }
}
