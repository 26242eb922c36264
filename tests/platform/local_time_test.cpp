// Local times read the zone file once: TZ names it unless the user set one, and Qt still knows
// the system's zone by its name.
#include "platform/local_time.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

TEST(LocalTime, TheZoneFileIsNamedOnceAndTheSystemZoneStaysKnown)
{
    const QByteArray before = qgetenv("TZ");
    qunsetenv("TZ");
    nv::ReadLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
    const QTimeZone zone = QTimeZone::systemTimeZone();
    EXPECT_TRUE(zone.isValid());
    EXPECT_NE(zone.id(), QByteArray("/etc/localtime"));
    const QDateTime noon(QDate(2024, 7, 1), QTime(12, 0));
    EXPECT_EQ(noon.offsetFromUtc(), zone.offsetFromUtc(noon));

    // A zone the user chose is kept.
    qputenv("TZ", "Europe/Istanbul");
    nv::ReadLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), "Europe/Istanbul");
    EXPECT_EQ(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), 3 * 3600);
    qputenv("TZ", before);
    tzset();
}
