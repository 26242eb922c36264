// The search box of the second standard window on both back ends (Turkish case rules, whole
// dates, the typing limits in both modes, the keys), the date filter's check box and picker,
// and the filter bar's edits following the list's columns.
#include "ado/std_ado_guests.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/virtual_keys.h"
#include "platform/error.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/text/formats.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace nv::forms;

namespace adotest {
namespace {

using StdAdoSearch = StdAdoGuests;

// Config key for the typing-search row limit in selection mode. kNormalKey is the same limit for
// normal mode.
const QString kSecKey = QStringLiteral("SECMODU nda otomatik arama yapilacak maximum kayit sayisi");
const QString kNormalKey =
    QStringLiteral("NORMAL MOD da otomatik arama yapilacak maximum kayit sayisi");

void setLimit(const QString &key, const char *value)
{
    // Both limits are read from the "Genel Tanimlar" section.
    nv::core::WriteConfig(QStringLiteral("Genel Tanimlar"), key, QString::fromLatin1(value));
}

// The search box's text, typed from the first row.
void typeFromFirst(TFKonuk *w, const char *text)
{
    // Clearing first makes each setText a change from an empty box, and going to the first row
    // makes each search start from row 1.
    w->EAra->clear();
    w->tDBG->first();
    w->EAra->setText(QString::fromUtf8(text));
}

TEST_P(StdAdoSearch, TheSearchFoldsTurkishCaseOnTheFirstColumn)
{
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    // LBul names the column searched, which is SEHIR at first.
    EXPECT_EQ(w->LBul->text(), QStringLiteral("SEHIR"));
    const struct
    {
        const char *text, *row;
    } cases[] = {{"istanbul", "2"}, {"İST", "2"}, {"izm", "3"}, {"IZM", "1"}, {"ank", "1"},
                 {"x", "1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        typeFromFirst(w, c.text);
        EXPECT_EQ(current(w), QString::fromLatin1(c.row));
    }
    typeFromFirst(w, "istanbul");
    EXPECT_TRUE(w->DBG->controller()->isRowSelected(w->tDBG->rowId()));
    // Emptied, the search goes back to the first row, unselected.
    const qint64 found = w->tDBG->rowId();
    // Emptying the box goes back to row 1 and clears the found row's selection.
    w->EAra->clear();
    EXPECT_EQ(current(w), QStringLiteral("1"));
    EXPECT_FALSE(w->DBG->controller()->isRowSelected(found));
}

TEST_P(StdAdoSearch, ADateColumnTakesWholeDatesOnly)
{
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    w->LBul->setText(QStringLiteral("GTARIH"));
    typeFromFirst(w, "16.03.2024");
    EXPECT_EQ(current(w), QStringLiteral("3"));
    // A date typed only in part does not search, so the row stays 1.
    typeFromFirst(w, "16.03.2");
    EXPECT_EQ(current(w), QStringLiteral("1"));
    // Signals are blocked so setText does not search, and Bul is called directly to get the thrown
    // error.
    w->EAra->blockSignals(true);
    w->EAra->setText(QStringLiteral("32.13.2024"));
    w->EAra->blockSignals(false);
    try {
        w->Bul();
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Tarihi Lütfen Tam Giriniz !"));
    }
    // Typed, the error comes as a box.
    nvtest::expectPrompt(nv::prompt::Kind::Error, QString::fromUtf8("Tarihi Lütfen Tam Giriniz"));
    typeFromFirst(w, "15.15.2024");
    EXPECT_EQ(current(w), QStringLiteral("1"));

    // A time column takes a whole time in the same way.
    w->LBul->setText(QStringLiteral("GSAAT"));
    typeFromFirst(w, "12:00");
    EXPECT_EQ(current(w), QStringLiteral("2"));
}

TEST_P(StdAdoSearch, TypingSearchesUpToTheLimitOfItsMode)
{
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    // The limits with no setting are 100 rows in normal mode and 2000 in selection mode.
    EXPECT_EQ(TFStdAdo::TypingSearchLimit(false), 100);
    EXPECT_EQ(TFStdAdo::TypingSearchLimit(true), 2000);
    struct Case
    {
        bool selection;
        const char *limit;
        int read;
        const char *row; // "1": not searched
    };
    // A limit of 2 is below the three rows, so typing does not search. A limit of 3 lets it
    // search. The non-numeric "yok" reads as 100 in normal mode and as 2500 in selection mode, and
    // both let typing search.
    const Case cases[] = {
        {false, "2", 2, "1"}, {false, "3", 3, "3"},     {false, "yok", 100, "3"},
        {true, "2", 2, "1"},  {true, "yok", 2500, "3"}, {true, "3", 3, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selection ? "selection " : "normal ") + c.limit);
        setLimit(c.selection ? kSecKey : kNormalKey, c.limit);
        EXPECT_EQ(TFStdAdo::TypingSearchLimit(c.selection), c.read);
        // SecModu picks which of the two limits the typing search checks.
        w->SecModu = c.selection;
        typeFromFirst(w, "izm");
        EXPECT_EQ(current(w), QString::fromLatin1(c.row));
    }
    w->SecModu = false;
    // Above the limit, Enter and the button still search.
    setLimit(kNormalKey, "1");
    typeFromFirst(w, "izm");
    EXPECT_EQ(current(w), QStringLiteral("1"));
    int key = VK_RETURN;
    // Enter searches even above the limit and sets the key to 0.
    w->EAraKeyUp(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(current(w), QStringLiteral("3"));
    w->tDBG->first();
    w->BBulClick();
    EXPECT_EQ(current(w), QStringLiteral("3"));
    const struct
    {
        int key;
        const char *row;
    } moves[] = {{VK_HOME, "1"}, {VK_DOWN, "2"}, {VK_END, "3"}, {VK_UP, "2"}};
    for (const auto &m : moves) {
        int k = m.key;
        w->EAraKeyUp(k);
        EXPECT_EQ(current(w), QString::fromLatin1(m.row)) << m.key;
    }
    // Keys released in the box come there.
    QTest::keyRelease(w->EAra, Qt::Key_Home);
    EXPECT_EQ(current(w), QStringLiteral("1"));
    QTest::keyRelease(w->EAra, Qt::Key_Return);
    EXPECT_EQ(current(w), QStringLiteral("3"));
}

TEST_P(StdAdoSearch, TheDateBoxAndPickerSetTheDateFilter)
{
    // These settings turn the date filter on for GTARIH, a field that holds a time of day as well.
    TFKonuk *w = openGuests({{"Genel", "Tarih Filitresi Aktif", "1"},
                             {"Genel", "Tablodaki Tarih Alaninin Adi", "GTARIH"},
                             {"Genel", "Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor", "1"}});
    ASSERT_TRUE(w);
    QLineEdit *e = w->filterEdit(QStringLiteral("GTARIH"));
    auto *dtp = w->PFilter->findChild<QDateEdit *>(QStringLiteral("dtpGTARIH"));
    ASSERT_TRUE(e && dtp);
    EXPECT_FALSE(w->cbTarihFiltreVar->isHidden());
    // The filter starts on today's date.
    EXPECT_EQ(e->text(), nv::fmt::shortDate(QDate::currentDate()));

    // Unchecked: no date filter.
    w->cbTarihFiltreVar->click();
    EXPECT_TRUE(dtp->isHidden());
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(ids(w), QStringLiteral("1,2,3"));
    // A picked date while unchecked filters nothing.
    dtp->setDate(QDate(2024, 3, 16));
    // The calendar's clicked signal is what carries a picked date. While the box is unchecked, it
    // changes nothing.
    Q_EMIT dtp->calendarWidget()->clicked(QDate(2024, 3, 16));
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(ids(w), QStringLiteral("1,2,3"));

    // Checked with no date in the edit: today.
    w->cbTarihFiltreVar->click();
    EXPECT_FALSE(dtp->isHidden());
    EXPECT_EQ(e->text(), nv::fmt::shortDate(QDate::currentDate()));
    EXPECT_EQ(dtp->date(), QDate::currentDate());
    // Today's date matches none of the rows.
    EXPECT_EQ(ids(w), QString());
    // The picker's date goes into the edit.
    dtp->setDate(QDate(2024, 3, 15));
    Q_EMIT dtp->calendarWidget()->clicked(QDate(2024, 3, 15));
    // 15.03.2024 keeps rows 1 and 2 even though the field holds times.
    EXPECT_EQ(e->text(), QStringLiteral("15.03.2024"));
    EXPECT_EQ(ids(w), QStringLiteral("1,2"));
    // Checked again with a date in the edit: the picker takes it.
    w->cbTarihFiltreVar->click();
    e->setText(QStringLiteral("16.03.2024"));
    w->cbTarihFiltreVar->click();
    EXPECT_EQ(dtp->date(), QDate(2024, 3, 16));
    EXPECT_EQ(e->text(), QStringLiteral("16.03.2024"));
}

TEST_P(StdAdoSearch, FilterEditsFollowTheColumnsAsTheyAreResizedAndScrolled)
{
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    const QList<nv::grid::GridColumn *> columns = w->DBG->controller()->columns();
    ASSERT_GE(columns.size(), 3);
    const auto lefts = [&] {
        QList<int> out;
        for (nv::grid::GridColumn *c : columns)
            out << w->filterEdit(c->fieldName())->x();
        return out;
    };
    const auto expected = [&](int offset) {
        QList<int> out;
        // Edits start at 13 less the scroll offset, and each one is one pixel wider than its
        // column. With widths 100 and 80 the lefts are 13, 114 and 195.
        int left = 13 - offset;
        for (nv::grid::GridColumn *c : columns) {
            out << left;
            left += c->width() + 1;
        }
        return out;
    };
    EXPECT_EQ(lefts(), expected(0));
    nv::grid::GridHeader *header = w->DBG->gridHeader();
    header->resizeSection(w->DBG->controller()->sectionOf(columns[0]), 300);
    EXPECT_EQ(columns[0]->width(), 300);
    // A column resized to 300 gives its edit 301 pixels.
    EXPECT_EQ(w->filterEdit(columns[0]->fieldName())->width(), 301);
    EXPECT_EQ(lefts(), expected(0));
    // Narrowing the window brings up the horizontal scroll bar. Scrolled to the end, every edit
    // shifts left by the header's offset.
    w->resize(400, w->height());
    QApplication::processEvents();
    QScrollBar *bar = w->DBG->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    ASSERT_GT(header->offset(), 0);
    EXPECT_EQ(lefts(), expected(header->offset()));
}

INSTANTIATE_TEST_SUITE_P(Backends, StdAdoSearch, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
