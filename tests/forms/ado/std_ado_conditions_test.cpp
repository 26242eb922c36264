// The list query's conditions of the second standard window on both back ends that need the
// guest list: both guest names, a looked-up column, the date filter's field that holds times,
// a time column, and the row limit beside the tab filter.
#include "ado/std_ado_guests.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"

#include <QLineEdit>

using nv::core::gv;

namespace adotest {
namespace {

// The settings section that openGuests receives for the date filter's keys.
const char *const kGenel = "Genel";

using StdAdoConditions = StdAdoGuests;

TEST_P(StdAdoConditions, GuestNamesLookupsAndTimesBecomeConditions)
{
    // With a limit of 1000, a list with no condition ends in LIMIT 1000; every query that has a
    // condition is expected to drop the limit.
    gv().StdRecordCount = QStringLiteral("1000");
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    struct Case
    {
        const char *field;
        const char *text;
        QString condition;
        const char *rows;
    };
    // With the setting on, a MADI1 text searches both guest names with LIKE '%…%'. A single quote
    // is doubled. ULKEADI becomes a subquery on ULKE, and a leading "=" turns LIKE 'x%' into an
    // equality. GSAAT times compare as date-times on 1899-12-30. An impossible time such as 25:99
    // gives no condition, so all three rows are listed.
    const Case cases[] = {
        {"MADI1", "ali", " ((MADI1 LIKE '%ali%') OR (MADI2 LIKE '%ali%'))", "1,2"},
        {"MADI1", "o'n", " ((MADI1 LIKE '%o''n%') OR (MADI2 LIKE '%o''n%'))", ""},
        {"MADI2", "Ec", "MADI2  LIKE 'Ec%'", "3"},
        {"ULKEADI", "Tür", "(ULKE IN (SELECT KODU FROM ULKE WHERE ADI  LIKE 'Tür%'))", "1,2"},
        {"ULKEADI", "=Almanya", "(ULKE IN (SELECT KODU FROM ULKE WHERE ADI  = 'Almanya'))", "3"},
        {"GSAAT", "10:30", "GSAAT  = " + dateTime(QDateTime(QDate(1899, 12, 30), QTime(10, 30))),
         "1"},
        {"GSAAT", ">=10:31", "GSAAT  >= " + dateTime(QDateTime(QDate(1899, 12, 30), QTime(10, 31))),
         "2"},
        {"GSAAT", "25:99", "", "1,2,3"},
        // A date on a column that holds times finds no timed row (only the date filter's field
        // compares the date part).
        {"GTARIH", "15.03.2024", "GTARIH  = " + nv::core::FSDM->DB->dialect().dateLiteral(
                                                    QDate(2024, 3, 15)),
         ""},
        {"GTARIH", ">15.03.2024", "GTARIH  > " + nv::core::FSDM->DB->dialect().dateLiteral(
                                                     QDate(2024, 3, 15)),
         "1,2,3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // Each case starts from SBSilClick, so the query is expected to carry only this case's
        // single condition.
        w->SBSilClick();
        QLineEdit *e = w->filterEdit(QString::fromLatin1(c.field));
        ASSERT_TRUE(e);
        e->setText(QString::fromUtf8(c.text));
        // ListSelect only builds the query text; Filitrele runs it, and ids reads the IDs of the
        // rows it returned.
        const QString sql = w->ListSelect();
        if (c.condition.isEmpty())
            EXPECT_EQ(sql, QStringLiteral("SELECT  * FROM KONUK ORDER BY ID  LIMIT 1000"));
        else
            EXPECT_EQ(sql, "SELECT  * FROM KONUK WHERE " + c.condition + " ORDER BY ID ");
        w->Filitrele();
        EXPECT_EQ(ids(w), QString::fromLatin1(c.rows));
    }

    // With the setting off, MADI1 is a column like any other.
    nv::core::WriteConfig(QStringLiteral("Onburo"),
                          QStringLiteral("Listede Isim Ararken 1. ve 2. Kisi de Birlikte Ara"),
                          QStringLiteral("0"));
    // MADI1 now makes a plain prefix LIKE on itself alone: "Sal" finds only guest 2.
    w->SBSilClick();
    w->filterEdit(QStringLiteral("MADI1"))->setText(QStringLiteral("Sal"));
    EXPECT_EQ(w->ListSelect(),
              QStringLiteral("SELECT  * FROM KONUK WHERE MADI1  LIKE 'Sal%' ORDER BY ID "));
    w->Filitrele();
    EXPECT_EQ(ids(w), QStringLiteral("2"));
}

TEST_P(StdAdoConditions, TheDateFilterFieldThatHoldsTimesComparesItsDatePart)
{
    // Three settings turn the date filter on, name its field in lower case as gtarih, and mark
    // that field as holding times. The GTARIH condition is then expected on the column's date
    // part.
    TFKonuk *w = openGuests({{kGenel, "Tarih Filitresi Aktif", "1"},
                             {kGenel, "Tablodaki Tarih Alaninin Adi", "gtarih"},
                             {kGenel, "Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor", "1"}});
    ASSERT_TRUE(w);
    QLineEdit *e = w->filterEdit(QStringLiteral("GTARIH"));
    ASSERT_TRUE(e);
    // The list opens on today.
    EXPECT_EQ(ids(w), QString());
    e->setText(QStringLiteral("15.03.2024"));
    const nv::db::Dialect &d = nv::core::FSDM->DB->dialect();
    // PostgreSQL casts the column to DATE; the other back end is expected to wrap it in
    // datetime(date(...)).
    const QString part = d.isPostgres() ? QStringLiteral("CAST(GTARIH AS DATE)")
                                        : QStringLiteral("datetime(date(GTARIH))");
    EXPECT_EQ(w->ListSelect(), "SELECT  * FROM KONUK WHERE " + part + "  = "
                                   + d.dateLiteral(QDate(2024, 3, 15)) + " ORDER BY ID ");
    w->Filitrele();
    EXPECT_EQ(ids(w), QStringLiteral("1,2"));
    // With the date part compared, "<=16.03.2024" takes in row 3 as well as the two rows of the
    // 15th.
    e->setText(QStringLiteral("<=16.03.2024"));
    w->Filitrele();
    EXPECT_EQ(ids(w), QStringLiteral("1,2,3"));
    // Text that is not a date leaves no condition, not even today's, so the run query is the plain
    // limited list.
    e->setText(QStringLiteral("16.3.24x"));
    w->Filitrele();
    EXPECT_EQ(w->tDBG->commandText(), QStringLiteral("SELECT  * FROM KONUK ORDER BY ID  LIMIT ")
                                          + gv().StdRecordCount);
}

// Each test runs once for every back end in nvtest::AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, StdAdoConditions, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
