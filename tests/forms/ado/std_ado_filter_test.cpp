// The list query of the second standard window on both back ends: the filter bar's texts as
// conditions, the row limit, the tab and the extra filter, and the sort mark.
#include "ado/std_ado_windows.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "platform/error.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using nv::core::gv;

namespace adotest {
namespace {

// Tests the customer window's list query: each test opens the window with its filter bar, sets
// filter texts or marks, and compares the built or run query text and the listed IDs.
class StdAdoFilter : public StdAdoTest
{
protected:
    // The window opened twice, so that its filter bar is built.
    TFMusteri *openWithBar()
    {
        // A failed first open returns null, so the caller's ASSERT_TRUE stops the test; otherwise
        // the second open gives the window with its bar.
        TFMusteri *w = open();
        if (!w)
            return nullptr;
        w->close();
        return open();
    }
    static QLineEdit *edit(TFMusteri *w, const char *field)
    {
        return w->filterEdit(QString::fromLatin1(field));
    }
    // Walks tDBG from first to eof and collects each row's ID as text, which leaves the cursor
    // past the last row.
    static QStringList ids(TFMusteri *w)
    {
        QStringList out;
        for (w->tDBG->first(); !w->tDBG->eof(); w->tDBG->next())
            out << w->tDBG->fieldByName(QStringLiteral("ID"))->asString();
        return out;
    }
};

TEST_P(StdAdoFilter, FilterTextsBecomeConditions)
{
    // The cases with no condition are then expected to end in LIMIT 1000.
    gv().StdRecordCount = QStringLiteral("1000");
    TFMusteri *w = openWithBar();
    ASSERT_TRUE(w);
    struct Case
    {
        const char *field;
        const char *text;
        const char *condition; // empty: none
        const char *rows;
    };
    // On the numeric ID field, an operator prefix becomes a comparison and a bare number an
    // equality, while "12a" is no number and gives no condition. On ADI, text becomes a prefix
    // LIKE, "=" gives an exact match and a single quote is doubled.
    const Case cases[] = {
        {"ID", ">=2", "ID  >= 2", "2,3"},
        {"ID", "5", "ID  = 5", ""},
        {"ID", "1", "ID  = 1", "1"},
        {"ID", "12a", "", "1,2,3"},
        {"ID", "<>2", "ID  <> 2", "1,3"},
        {"ADI", "A", "ADI  LIKE 'A%'", "1,2"},
        {"ADI", "abc", "ADI  LIKE 'abc%'", ""},
        {"ADI", "=Can", "ADI  = 'Can'", "3"},
        {"ADI", "o'neil", "ADI  LIKE 'o''neil%'", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        w->SBSilClick();
        QLineEdit *e = edit(w, c.field);
        ASSERT_TRUE(e);
        e->setText(QString::fromUtf8(c.text));
        const QString cond = QString::fromUtf8(c.condition);
        const QString sql = w->ListSelect();
        if (cond.isEmpty()) {
            EXPECT_EQ(sql, QStringLiteral("SELECT  * FROM MUSTERI ORDER BY ID  LIMIT 1000"));
        } else {
            EXPECT_EQ(sql, QStringLiteral("SELECT  * FROM MUSTERI WHERE ") + cond
                               + QStringLiteral(" ORDER BY ID "));
        }
        w->Filitrele();
        EXPECT_EQ(ids(w).join(u','), QString::fromLatin1(c.rows));
        // The query that Filitrele ran must be exactly the text that ListSelect built.
        EXPECT_EQ(w->tDBG->commandText(), sql);
    }
}

TEST_P(StdAdoFilter, TheLimitGoesWithColumnAndTabFiltersOnly)
{
    // With a limit of 2, the first list shows only rows 1 and 2 of the three.
    gv().StdRecordCount = QStringLiteral("2");
    TFMusteri *w = openWithBar();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->tDBG->commandText(), QStringLiteral("SELECT  * FROM MUSTERI ORDER BY ID  LIMIT 2"));
    EXPECT_EQ(ids(w).join(u','), QStringLiteral("1,2"));

    // A tab filter alone becomes the whole condition, and the query then carries no LIMIT.
    w->TabFiltresi = QStringLiteral("ID>=2");
    w->Filitrele();
    EXPECT_EQ(w->tDBG->commandText(),
              QStringLiteral("SELECT  * FROM MUSTERI WHERE ID>=2 ORDER BY ID "));
    EXPECT_EQ(ids(w).join(u','), QStringLiteral("2,3"));

    w->TabFiltresi.clear();
    // The extra filter is wrapped as "(text\n)" and keeps LIMIT 2; the newline ends any trailing
    // "--" comment before the closing parenthesis.
    w->EkFilitre->setText(QStringLiteral("ID>=2"));
    w->Filitrele();
    EXPECT_EQ(w->tDBG->commandText(),
              QStringLiteral("SELECT  * FROM MUSTERI WHERE (ID>=2\n) ORDER BY ID  LIMIT 2"));
    EXPECT_EQ(ids(w).join(u','), QStringLiteral("2,3"));
}

TEST_P(StdAdoFilter, ASecondStatementInTheExtraFilterIsRefused)
{
    TFMusteri *w = openWithBar();
    ASSERT_TRUE(w);
    // The query from before each refused filter is kept for comparison: a refusal must leave it
    // unchanged.
    const QString before = w->tDBG->commandText();
    for (const char *extra : {"ID=1; DELETE FROM MUSTERI", "ID=1;"}) {
        SCOPED_TRACE(extra);
        w->EkFilitre->setText(QString::fromLatin1(extra));
        EXPECT_ANY_THROW(w->Filitrele());
        EXPECT_EQ(w->tDBG->commandText(), before);
    }
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM MUSTERI ORDER BY ID")),
              (QStringList{"1", "2", "3"}));
    // A comment in it reaches no further than its own parentheses.
    w->EkFilitre->setText(QStringLiteral("ID=1 OR 1=1 --"));
    w->TabFiltresi = QStringLiteral("ID=3");
    // The "OR 1=1" stays inside the extra filter's parentheses beside the tab filter, so only row
    // 3 is listed.
    w->Filitrele();
    EXPECT_EQ(ids(w).join(u','), QStringLiteral("3"));
}

TEST_P(StdAdoFilter, HostileExtraFiltersLeaveTheTableAndTheOtherFilters)
{
    TFMusteri *w = openWithBar();
    ASSERT_TRUE(w);
    const bool pg = GetParam() == nvtest::Backend::PostgreSQL;
    struct Case
    {
        const char *extra;
        const char *ids; // null: refused
        bool postgresOnly;
    };
    // Null ids means the filter must be refused. Refused are quotes written as $q$ or E'\'' that
    // would close the parentheses, and parentheses that do not balance. A ")" inside a string, or
    // a comment after a condition, is accepted. The $q$ and E'…' forms without a parenthesis are
    // accepted on PostgreSQL only.
    const Case cases[] = {
        {"ADI = $q$'$q$ ) ; UPDATE MUSTERI SET ADI='X'; SELECT * FROM MUSTERI WHERE (1=1",
         nullptr, false},
        {"ADI = E'\\'' ) ; UPDATE MUSTERI SET ADI='X'; SELECT * FROM MUSTERI WHERE (1=1",
         nullptr, false},
        {"ADI = e'\\'' ) OR (1=1", nullptr, false},
        {"ID=-1) OR (1=1", nullptr, false},
        {"(ID=1", nullptr, false},
        {"ADI=')'", "", false},
        {"ID=3 -- )", "3", false},
        {"ADI = $q$Can$q$", "3", true},
        {"ADI = E'Can'", "3", true},
    };
    // The tab filter stands beside the extra filter: nothing may widen the list past it.
    w->TabFiltresi = QStringLiteral("ID>=2");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra);
        w->EkFilitre->setText(QString::fromUtf8(c.extra));
        // A refusal must be an nv::Error, and a PostgreSQL-only form counts as refused on the
        // other back end.
        if (!c.ids || (c.postgresOnly && !pg)) {
            EXPECT_THROW(w->Filitrele(), nv::Error);
        } else {
            w->Filitrele();
            EXPECT_EQ(ids(w).join(u','), QString::fromLatin1(c.ids));
        }
        // After every case the names must be unchanged, so no statement carried by the filter
        // changed the table.
        EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM MUSTERI ORDER BY ID")),
                  (QStringList{"Ali", "Ayşe", "Can"}));
    }
}

TEST_P(StdAdoFilter, ASecondClickOnTheMarkedColumnUnmarksIt)
{
    TFMusteri *w = openWithBar();
    ASSERT_TRUE(w);
    nv::grid::GridColumn *adi = w->DBG->controller()->columnByFieldName(QStringLiteral("ADI"));
    ASSERT_TRUE(adi);
    // The first click on the ADI title marks that column and orders the list by ADI.
    w->DBGTitleClick(adi);
    EXPECT_TRUE(w->SortMarked(adi));
    EXPECT_TRUE(w->tDBG->commandText().contains(QStringLiteral("ORDER BY ADI ")));
    EXPECT_EQ(ids(w).join(u','), QStringLiteral("1,2,3"));
    nv::grid::GridColumn *soy = w->DBG->controller()->columnByFieldName(QStringLiteral("SOYADI"));
    // A click on another title moves the mark to it; 3,2,1 is the order by SOYADI.
    w->DBGTitleClick(soy);
    EXPECT_FALSE(w->SortMarked(adi));
    EXPECT_EQ(ids(w).join(u','), QStringLiteral("3,2,1"));
    // A second click on the marked column unmarks it, and the list falls back to ORDER BY ID.
    w->DBGTitleClick(soy);
    EXPECT_FALSE(w->SortMarked(soy));
    EXPECT_TRUE(w->tDBG->commandText().contains(QStringLiteral("ORDER BY ID ")));
}

// Each test runs once for every back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, StdAdoFilter, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
