// The poll's probe against its searches: a search whose probe count is 0 finds nothing, so a
// quiet poll can run the probe alone.
#include "link_fixture.h"

#include "pbx/hotel_link_sql.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <functional>
#include <ostream>

using e2e::Guest;
using e2e::LinkFixture;
using nvtest::Backend;

namespace {

// Every test here runs once per backend listed in nvtest::AllBackends (see the instantiation
// below). SetUp hands the parameter to NV_REQUIRE_BACKEND before any test body touches a database.
class LinkProbeTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { NV_REQUIRE_BACKEND(GetParam()); }
};

// Found pairs the probe's four counts with whether each of the four searches returned any row.
// That lets a test check that a search finding work implies a nonzero count.
struct Found
{
    int arrivals, departures, wakeUps, commands; // the probe's counts
    bool checkIn, checkOut, roomMove, wakeUp;    // rows the searches found
};

struct Counts
{
    int arrivals, departures, wakeUps, commands;
    // The defaulted equality lets EXPECT_EQ compare whole Counts. PrintTo, found by
    // argument-dependent lookup, prints failures under the probe's own column names.
    bool operator==(const Counts &) const = default;
};

void PrintTo(const Counts &c, std::ostream *os)
{
    *os << "GELEN " << c.arrivals << ", GIDEN " << c.departures << ", UYANDIRMA " << c.wakeUps
        << ", KOMUT " << c.commands;
}

// Opens the poll probe once on connection c for the given date and reads four integer columns by
// name from the current row. inHouseIndex only chooses which text pollProbe builds; the result
// keeps Counts' field order.
Counts probeCounts(nv::db::Connection &c, const QDate &today, bool inHouseIndex)
{
    nv::db::DataSet probe;
    probe.setConnection(&c);
    probe.setCommandText(nv::pbx::linksql::pollProbe(inHouseIndex));
    probe.params() = nv::pbx::linksql::pollProbeParams(today);
    probe.open();
    const auto count = [&probe](const char *name) {
        return probe.fieldByName(QLatin1String(name))->asInteger();
    };
    return {count("GELEN"), count("GIDEN"), count("UYANDIRMA"), count("KOMUT")};
}

// The probe's counts, the same from the in-house index and without it.
Counts probeCounts(LinkFixture &f)
{
    // Both probe variants run on one fresh connection, so they see the same data. EXPECT_EQ
    // records a mismatch between them but still returns the indexed counts.
    nv::db::Connection c;
    c.setConnectionString(f.db->connectionString());
    const Counts indexed = probeCounts(c, f.clock.date(), true);
    EXPECT_EQ(probeCounts(c, f.clock.date(), false), indexed) << "without the in-house index";
    return indexed;
}

// Counts are taken first, on probeCounts' own connection. Then each search is opened and asked
// only whether it yielded a row. Only the wake-up search takes parameters, built from the fixture
// clock's date.
Found run(LinkFixture &f)
{
    nv::db::Connection c;
    c.setConnectionString(f.db->connectionString());
    const auto rows = [&c](const QString &sql, const QVariantMap &params = {}) {
        nv::db::DataSet ds;
        ds.setConnection(&c);
        ds.setCommandText(sql);
        ds.params() = params;
        ds.open();
        // After open, !eof means at least one row came back; the row's contents are never read.
        return !ds.eof();
    };
    const Counts n = probeCounts(f);
    return {n.arrivals,
            n.departures,
            n.wakeUps,
            n.commands,
            rows(nv::pbx::linksql::checkInSearch()),
            rows(nv::pbx::linksql::checkOutSearch()),
            rows(nv::pbx::linksql::roomMoveSearch()),
            rows(nv::pbx::linksql::wakeUpSearch(),
                 nv::pbx::linksql::wakeUpSearchParams(f.clock.date()))};
}

// A hotel with nothing to send: guests at the exchange in their rooms, a guest in a room
// without a telephone, a guest taken off the exchange, past stays, sent wake-up calls.
void quietHotel(LinkFixture &f)
{
    // Rooms 101 and 102 get extensions of the same name. Room 103 gets none, so guest 3's room has
    // no telephone.
    f.addRoom("101", "101");
    f.addRoom("102", "102");
    // Guests 1 and 2 are also recorded in their rooms through addCheckedIn. Guests 3, 4 and 5 are
    // never recorded, and the quiet test still expects no work for them.
    f.addGuest({1, "101", "I", 1, 1, "Bir", "Misafir"});
    f.addCheckedIn(1, "101");
    f.addGuest({2, "102", "I", QVariant(), 1, "Iki", "Misafir"});
    f.addCheckedIn(2, "102");
    f.addGuest({3, "103", "I", 1, 1, "Telefonsuz", "Oda"}); // no ICHAT row
    f.addGuest({4, "101", "I", 0, 1, "Santralsiz", "Misafir"});
    f.addGuest({5, "102", "C", 1, 1, "Eski", "Misafir"});
    // Today's call has status 0, and the call with status 1 is dated the day before. The quiet
    // test expects the probe to count neither.
    f.addWakeUp(1, "101", f.clock.date(), QTime(6, 30), 0);
    f.addWakeUp(2, "101", f.clock.date().addDays(-1), QTime(6, 30), 1);
}

} // namespace

// Starting from the quiet hotel, all four counts are 0 and no search finds a row. This is the
// state in which a poll can stop after the probe.
TEST_P(LinkProbeTest, AQuietHotelGivesNothingToSearchFor)
{
    LinkFixture f(GetParam());
    nvtest::DataModuleFixture module(*f.db, f.home.path());
    quietHotel(f);
    const Found q = run(f);
    EXPECT_EQ(q.arrivals, 0);
    EXPECT_EQ(q.departures, 0);
    EXPECT_EQ(q.wakeUps, 0);
    EXPECT_EQ(q.commands, 0);
    EXPECT_FALSE(q.checkIn || q.checkOut || q.roomMove || q.wakeUp);
}

// Each case rebuilds the quiet hotel in a fresh fixture and applies one change. It then checks
// whether any work appears and that every search finding a row is matched by a positive count.
// Check-out and room-move rows both answer to the departure count.
TEST_P(LinkProbeTest, EverySearchThatFindsARowHasItsCount)
{
    struct Case
    {
        const char *what;
        std::function<void(LinkFixture &)> change;
        bool found = true; // some search finds a row
    };
    const Case cases[] = {
        // The probe may count more than the searches find, never less.
        {"the recorded room in another case is the same room",
         [](LinkFixture &f) {
             // Room a1 with a guest entered under "A1": this case expects no search row and no
             // command, though the probe's counts here go unchecked.
             f.addRoom("a1", "201");
             f.addGuest({6, "A1", "I", 1, 1, "Buyuk", "Harf"});
             f.addCheckedIn(6, "a1");
         },
         false},
        {"an arrival", [](LinkFixture &f) { f.addGuest({10, "102", "I", 1, 1, "Yeni", "Gelen"}); }},
        {"a departure", [](LinkFixture &f) { f.sql({"UPDATE RES SET DURUM = 'C' WHERE KNO = 1"}); }},
        {"taken off", [](LinkFixture &f) { f.sql({"UPDATE RES SET SANTRAL = 0 WHERE KNO = 2"}); }},
        {"no room any more", [](LinkFixture &f) { f.sql({"UPDATE RES SET ODA = 0 WHERE KNO = 1"}); }},
        {"deleted", [](LinkFixture &f) { f.sql({"DELETE FROM RES WHERE KNO = 2"}); }},
        {"a move", [](LinkFixture &f) { f.sql({"UPDATE RES SET ODANO = '102' WHERE KNO = 1"}); }},
        {"a move to a room without telephone",
         [](LinkFixture &f) { f.sql({"UPDATE RES SET ODANO = '109' WHERE KNO = 1"}); }},
        {"a wake-up call",
         [](LinkFixture &f) { f.addWakeUp(9, "101", f.clock.date(), QTime(7, 0), 1); }},
        {"a command left unsettled", [](LinkFixture &f) {
             f.sql({"INSERT INTO SANTRALKOMUT (KNO, ODANO, KOMUT) VALUES (1, '101', 'CHK1')"});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f(GetParam());
        nvtest::DataModuleFixture module(*f.db, f.home.path());
        quietHotel(f);
        c.change(f);
        const Found r = run(f);
        // An unsettled SANTRALKOMUT row has no search of its own in Found, so a positive command
        // count stands in for it.
        EXPECT_EQ(r.checkIn || r.checkOut || r.roomMove || r.wakeUp || r.commands > 0, c.found);
        EXPECT_TRUE(!r.checkIn || r.arrivals > 0);
        EXPECT_TRUE(!(r.checkOut || r.roomMove) || r.departures > 0);
        EXPECT_TRUE(!r.wakeUp || r.wakeUps > 0);
    }
}

// One instance per backend, each named by nvtest::BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, LinkProbeTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// A long history beside the hotel: past stays of every state in the same rooms, wake-up calls
// of other days still marked to send. Each kind of due work is counted exactly, the history
// never.
TEST_P(LinkProbeTest, FindsEachKindOfDueWorkAmongManyPastRows)
{
    struct Case
    {
        const char *what;
        std::function<void(LinkFixture &)> change;
        Counts expected;
    };
    const Case cases[] = {
        {"nothing due", [](LinkFixture &) {}, {0, 0, 0, 0}},
        {"an arrival", [](LinkFixture &f) { f.addGuest({10, "102", "I", 1, 1, "Yeni", "Gelen"}); },
         {1, 0, 0, 0}},
        {"an arrival written in small letters",
         [](LinkFixture &f) {
             // The state is a lowercase dotless i, and this case expects it to count as one
             // arrival, as "I" does.
             f.addGuest({11, "101", QString::fromUtf8("ı"), QVariant(), 1, "Kucuk", "Harf"});
         },
         {1, 0, 0, 0}},
        {"a departure", [](LinkFixture &f) { f.sql({"UPDATE RES SET DURUM = 'C' WHERE KNO = 1"}); },
         {0, 1, 0, 0}},
        {"taken off", [](LinkFixture &f) { f.sql({"UPDATE RES SET SANTRAL = 0 WHERE KNO = 2"}); },
         {0, 1, 0, 0}},
        {"no room any more", [](LinkFixture &f) { f.sql({"UPDATE RES SET ODA = 0 WHERE KNO = 1"}); },
         {0, 1, 0, 0}},
        {"deleted", [](LinkFixture &f) { f.sql({"DELETE FROM RES WHERE KNO = 2"}); },
         {0, 1, 0, 0}},
        {"a move", [](LinkFixture &f) { f.sql({"UPDATE RES SET ODANO = '102' WHERE KNO = 1"}); },
         {0, 1, 0, 0}},
        {"a wake-up call of today",
         [](LinkFixture &f) { f.addWakeUp(9, "101", f.clock.date(), QTime(7, 0), 1); },
         {0, 0, 1, 0}},
        {"a command left unsettled",
         [](LinkFixture &f) {
             f.sql({"INSERT INTO SANTRALKOMUT (KNO, ODANO, KOMUT) VALUES (1, '101', 'CHK1')"});
         },
         {0, 0, 0, 1}},
    };
    // The history uses keys 100 through 100 + kPast - 1 = 20099. These stay clear of the quiet
    // hotel's keys 1–5 and the cases' 10 and 11.
    constexpr int kPast = 20000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f(GetParam());
        nvtest::DataModuleFixture module(*f.db, f.home.path());
        quietHotel(f);
        nv::db::Connection db;
        db.setConnectionString(f.db->connectionString());
        // A recursive series from 100 up to the bound in %1, so exactly kPast rows, used as
        // derived table N by both inserts below.
        const QString series = QStringLiteral("(WITH RECURSIVE N(I) AS (SELECT 100 UNION ALL "
                                              "SELECT I + 1 FROM N WHERE I < %1) "
                                              "SELECT I FROM N) AS N")
                                   .arg(100 + kPast - 1);
        // Each history row is chosen by divisibility. For I = 105: ODA 0 (105 % 7), room 102
        // (odd), state 'c' (105 % 3), SANTRAL NULL (105 % 5). None of these rows is recorded, yet
        // "nothing due" still expects all counts to be 0.
        db.execute(QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1) "
                                  "SELECT I, CASE WHEN I % 7 = 0 THEN 0 ELSE 1 END, "
                                  "CASE WHEN I % 2 = 0 THEN '101' ELSE '102' END, "
                                  "CASE WHEN I % 3 = 0 THEN 'c' ELSE 'C' END, "
                                  "CASE WHEN I % 5 = 0 THEN NULL ELSE I % 2 END, "
                                  "'Eski Misafir' FROM ")
                   + series);
        // kPast wake-up calls dated yesterday, still at status 1 with a NULL time. The date
        // literal comes from the connection's dialect, so the same insert runs on each backend.
        db.execute(QStringLiteral("INSERT INTO WAKEUP (WUPID, ODANO, TARIH, SAAT, STATU) "
                                  "SELECT I, '101', %1, NULL, 1 FROM ")
                       .arg(db.dialect().dateLiteral(f.clock.date().addDays(-1)))
                   + series);
        // Id kPast + 200 = 20200 lies past the series' last id 20099. The call is dated tomorrow,
        // so only the "of today" case expects a wake-up count of 1.
        f.addWakeUp(kPast + 200, "101", f.clock.date().addDays(1), QTime(6, 0), 1);
        c.change(f);
        // probeCounts also fails the case if the variant without the in-house index disagrees.
        EXPECT_EQ(probeCounts(f), c.expected);
    }
}
