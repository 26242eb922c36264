// A local filter (record and detail views): the case switch, "ignore times", immediate
// application, the cursor moved off a row that went, the rows counted by the navigator, and
// the row being edited kept until it is posted.
#include "filter_fixture.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "qt_print.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

using namespace nv::grid;
using Op = FilterOperator;

namespace
{

class FilterLocalTest : public gridtest::FilterViewTest
{
protected:
    // Adds two rows whose names differ only in a dotted capital İ against a plain I. They are
    // dated 20 March at 15:00 and 21 March at midnight, for the case-folding and ignore-times
    // tests.
    void moreRows() override
    {
        const QString insert = "INSERT INTO KISI (AD, ULKE, ADET, TARIH) VALUES (:AD, 1, 1, :T)";
        conn.execute(insert, {{"AD", QString::fromUtf8("İSTANBUL")},
                              {"T", QDateTime(QDate(2024, 3, 20), QTime(15, 0))}});
        conn.execute(insert,
                     {{"AD", "ISTANBUL"}, {"T", QDateTime(QDate(2024, 3, 21), QTime(0, 0))}});
    }
    // Picks the day through the filter row's own date editor, as a user would, and Return commits
    // it.
    void pickDate(const QString &field, const QDate &day)
    {
        row->focus();
        row->setFocusedColumn(column(field));
        row->showEditor();
        auto *date = dynamic_cast<EmptyableDateEdit *>(row->editor(column(field)));
        // The column's filter editor must be an EmptyableDateEdit; otherwise the test stops here.
        ASSERT_NE(date, nullptr);
        date->setValue(day);
        QTest::keyClick(date, Qt::Key_Return);
    }
};

TEST_P(FilterLocalTest, TheCaseSwitchBothWays)
{
    makeView(gridtest::ViewKind::Table);
    typeInFilter("AD", "istanbul");
    // Case-sensitive matching is the default, so a lowercase "istanbul" matches neither spelling.
    EXPECT_EQ(shownNames(), QStringList()) << "off: exact";
    c->filter()->setCaseInsensitive(true);
    EXPECT_EQ(shownNames(), QStringList{QString::fromUtf8("İSTANBUL")})
        << "on: Turkish folding, I is the capital of ı";
    // Typed in plain capitals, the text matches only the undotted ISTANBUL; it still does after
    // case folding is turned off.
    typeInFilter("AD", "ISTANBUL");
    EXPECT_EQ(shownNames(), QStringList{"ISTANBUL"});
    c->filter()->setCaseInsensitive(false);
    EXPECT_EQ(shownNames(), QStringList{"ISTANBUL"});
    FilterCriteria eq;
    // Under Turkish folding "ALI" becomes "alı" and misses "ali". "ALİ" with the dotted capital
    // folds to "ali" and matches.
    eq.root().addCondition("AD", Op::Equal, "ALI");
    c->filter()->setCriteria(eq);
    EXPECT_EQ(shownNames(), QStringList());
    c->filter()->setCaseInsensitive(true);
    EXPECT_EQ(shownNames(), QStringList()) << "ALI folds to alı, not ali";
    eq.root().items.clear();
    eq.root().addCondition("AD", Op::Equal, QString::fromUtf8("ALİ"));
    c->filter()->setCriteria(eq);
    EXPECT_EQ(shownNames(), QStringList{"ali"});
}

TEST_P(FilterLocalTest, IgnoreTimesComparesTheDayOfADateTime)
{
    makeView(gridtest::ViewKind::Table);
    pickDate("TARIH", QDate(2024, 3, 20));
    EXPECT_EQ(shownNames(), QStringList()) << "10:05 and 15:00 are not midnight";
    // With times ignored, a condition on a date-time column compares only days, so both rows dated
    // 20 March show.
    c->filter()->setIgnoreTimes(true);
    EXPECT_EQ(shownNames(), QStringList({"ali", QString::fromUtf8("İSTANBUL")}));
    FilterCriteria range;
    // The upper bound is midnight of the 20th. With times ignored it covers that whole day; once
    // times count, the 10:05 and 15:00 rows fall outside it.
    range.root().addCondition("TARIH", Op::Between, QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                              QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
    c->filter()->setCriteria(range);
    EXPECT_EQ(shownNames(), QStringList({"ali", QString::fromUtf8("İSTANBUL")}))
        << "the whole last day";
    c->filter()->setIgnoreTimes(false);
    EXPECT_EQ(shownNames(), QStringList());
}

TEST_P(FilterLocalTest, ATimeColumnAndACheckBoxColumn)
{
    makeView(gridtest::ViewKind::Table);
    row->focus();
    // An hours-and-minutes display format makes the filter row use a time editor after the
    // refresh.
    column("TARIH")->setDisplayFormat("HH:MM");
    row->refresh();
    GridColumn *tarih = column("TARIH");
    ASSERT_NE(qobject_cast<QTimeEdit *>(row->editor(tarih)), nullptr);
    row->setEditorValue(tarih, QTime(15, 0));
    ASSERT_TRUE(row->commitEditor(tarih));
    // The time condition is stored as a date-time on timeOnlyDate() with the chosen time.
    EXPECT_EQ(told.last().root().findCondition("TARIH")->value,
              QVariant(QDateTime(timeOnlyDate(), QTime(15, 0))));
    EXPECT_EQ(shownNames(), QStringList{QString::fromUtf8("İSTANBUL")}) << "the time of day";
    row->setEditorValue(tarih, QTime(0, 0));
    row->commitEditor(tarih);
    EXPECT_EQ(told.last().root().findCondition("TARIH"), nullptr) << "00:00 is no condition";

    GridColumn *aktif = column("AKTIF");
    auto *combo = qobject_cast<QComboBox *>(row->editor(aktif));
    ASSERT_NE(combo, nullptr);
    // The third entry of the Boolean column's combo gives a condition on false, which only veli
    // meets.
    combo->setCurrentIndex(2);
    ASSERT_TRUE(row->commitEditor(aktif));
    EXPECT_EQ(told.last().root().findCondition("AKTIF")->value, QVariant(false));
    EXPECT_EQ(shownNames(), QStringList{"veli"});
}

TEST_P(FilterLocalTest, ImmediateApplicationCursorAndRecordCount)
{
    makeView(gridtest::ViewKind::Table);
    GridNavigator *nav = control->navigator();
    // The navigator text shows the position over the shown row count: five rows, first one
    // current.
    EXPECT_EQ(nav->infoText(), "1 /  5");
    // Veli is made current first, so that typing "a" filters out the current row.
    kisi.moveTo(1); // veli
    // In Immediately mode each keystroke applies the filter, without a commit.
    row->setApplyMode(FilterRow::ApplyMode::Immediately);
    typeInFilter("AD", "a", false);
    EXPECT_EQ(shownNames(), QStringList({"ali", "ayse"})) << "as one types";
    // The cursor moves off the row that went, onto ayse, and the grid's focused row follows the
    // dataset's row id.
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "ayse") << "the cursor left veli";
    EXPECT_EQ(c->focusedRowId(), kisi.rowId());
    EXPECT_EQ(nav->infoText(), "2 /  2");
    QTest::keyClicks(row->editor(column("AD")), "l");
    EXPECT_EQ(shownNames(), QStringList{"ali"});
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "ali");
    EXPECT_EQ(nav->infoText(), "1 /  1");
    // The two keystrokes, "a" and "l", leave two entries in told.
    EXPECT_EQ(told.size(), 2);
    QTest::keyClick(row->editor(column("AD")), Qt::Key_Backspace);
    QTest::keyClick(row->editor(column("AD")), Qt::Key_Backspace);
    // With both letters deleted the condition is gone: all five rows return and the navigator
    // counts five again.
    EXPECT_EQ(shownNames().size(), 5);
    EXPECT_EQ(nav->infoText(), "1 /  5");
}

TEST_P(FilterLocalTest, TheEditedRowStaysUntilPosted)
{
    makeView(gridtest::ViewKind::Table);
    typeInFilter("AD", "a");
    ASSERT_EQ(shownNames(), QStringList({"ali", "ayse"}));
    // Ali is edited into zeki, which no longer matches "a".
    kisi.first();
    kisi.edit();
    kisi.fieldByName("AD")->setAsString("zeki");
    // Changing the case switch applies the filter again while the row is still being edited.
    c->filter()->setCaseInsensitive(true); // filters again
    EXPECT_EQ(shownNames(), QStringList({"zeki", "ayse"})) << "the row being edited stays";
    kisi.post();
    // Posting applies the filter to the new value, and the cursor moves onto ayse.
    EXPECT_EQ(shownNames(), QStringList{"ayse"}) << "posted, it no longer matches";
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "ayse");
}

TEST_P(FilterLocalTest, ThePlainGridFiltersToo)
{
    // The plain grid gets the same filter row. "1" in ADET matches the two rows added by moreRows.
    makeView(gridtest::ViewKind::Plain);
    typeInFilter("ADET", "1");
    EXPECT_EQ(shownNames(), QStringList({QString::fromUtf8("İSTANBUL"), "ISTANBUL"}));
    EXPECT_EQ(c->rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, FilterLocalTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
