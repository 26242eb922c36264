// Solar date pickers in place of the date edits of list windows and simple dialogs, over a real
// table on both back ends.
#include "nvtest.h"
#include "base/test_windows.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/layout_control.h"

#include <QCalendar>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

using namespace nv::forms;
using nv::grid::DateEdit;
using nv::grid::DBDateEdit;
using nv::grid::SolarDateEdit;

namespace {

// The date that the fixture's row holds and that the tests expect back after a picker edit.
const QDate kNowruz1403(2024, 3, 20); // 01.01.1403

// A list window with a bound date edit and a hidden one, a plain one and a hidden one, and a
// date edit on a bar.
class TFGunler : public testwin::TFStdDev
{
public:
    // The edits differ in binding, visibility and place (in the column or on a bar), so the tests
    // can see which ones the create step replaces with pickers.
    explicit TFGunler(nv::grid::DataSource *source)
    {
        auto *column = new QVBoxLayout(this);
        edTarih = bound(source, QStringLiteral("edTarih"), QStringLiteral("TARIH"));
        edGizli = bound(source, QStringLiteral("edGizli"), QStringLiteral("TARIH2"));
        edGizli->hide();
        edBaslangic = plain(QStringLiteral("edBaslangic"));
        edBitis = plain(QStringLiteral("edBitis"));
        edBitis->hide();
        for (QWidget *w : {static_cast<QWidget *>(edTarih), static_cast<QWidget *>(edGizli),
                           static_cast<QWidget *>(edBaslangic), static_cast<QWidget *>(edBitis)})
            column->addWidget(w);
        auto *bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("BarTarih"));
        edBarTarih = new DateEdit;
        edBarTarih->setObjectName(QStringLiteral("edBarTarih"));
        bar->addWidget(edBarTarih);
        column->addWidget(bar);
        closeOther = new QPushButton(QStringLiteral("Kapat"), this);
        column->addWidget(closeOther);
    }
    DBDateEdit *bound(nv::grid::DataSource *source, const QString &name, const QString &field)
    {
        auto *e = new DBDateEdit(this);
        e->setObjectName(name);
        e->setDataSource(source);
        e->setDataField(field);
        return e;
    }
    DateEdit *plain(const QString &name)
    {
        auto *e = new DateEdit(this);
        e->setObjectName(name);
        return e;
    }
    // Pickers are told apart by their text hint. A bound edit's hint is its data field and a plain
    // edit's hint is its object name; the result is nullptr when no picker matches.
    SolarDateEdit *picker(const QString &hint) const
    {
        for (const QPointer<QWidget> &w : solarPickers())
            if (auto *p = qobject_cast<SolarDateEdit *>(w.data()); p && p->textHint() == hint)
                return p;
        return nullptr;
    }
    DBDateEdit *edTarih, *edGizli;
    DateEdit *edBaslangic, *edBitis, *edBarTarih;
    QPushButton *closeOther;
};

// A simple dialog whose bound date edit stands in a layout item.
class TFTarihSor : public testwin::TFSimple
{
public:
    explicit TFTarihSor(nv::grid::DataSource *source)
    {
        auto *column = new QVBoxLayout(this);
        auto *lc = new nv::grid::LayoutControl(this);
        edTarih = new DBDateEdit;
        edTarih->setObjectName(QStringLiteral("edTarih"));
        edTarih->setDataSource(source);
        edTarih->setDataField(QStringLiteral("TARIH"));
        item = lc->root()->addItem(QStringLiteral("Tarih"), edTarih);
        column->addWidget(lc);
    }
    DBDateEdit *edTarih;
    nv::grid::LayoutItem *item;
};

class Solar : public nvtest::ModuleTest
{
protected:
    // Every backend gets a GUNLER table whose date columns use the dialect's date-time type. Only
    // TARIH is filled in row 1, and the opened dataset feeds the shared data source.
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // A skipped or failed base setup leaves no database, so the table is not made.
        if (IsSkipped() || HasFatalFailure())
            return;
        nv::core::TNorvaniDB &db = *nv::core::FSDM->DB;
        const QString date = db.dialect().columnType(nv::db::FieldKind::DateTime);
        db.execute("CREATE TABLE GUNLER (ID INTEGER PRIMARY KEY, TARIH " + date + ", TARIH2 " +
                   date + ")");
        db.execute("INSERT INTO GUNLER (ID, TARIH) VALUES (1, :T)",
                   {{"T", QDateTime(kNowruz1403, QTime(0, 0))}});
        days = std::make_unique<nv::core::TDDSet>();
        days->setConnection(&db);
        days->setCommandText(QStringLiteral("SELECT * FROM GUNLER"));
        days->open();
        source = std::make_unique<nv::grid::DataSource>(days.get());
    }
    void TearDown() override
    {
        // The switch is global, so it is turned off again to keep it from reaching later tests.
        nv::core::gv().SolarCalendarOn = false;
        nvtest::ModuleTest::TearDown();
    }

    template <class W>
    std::unique_ptr<W> made(bool solar)
    {
        // The switch is set before the window is built and before its create step runs, since that
        // step decides whether to add pickers.
        nv::core::gv().SolarCalendarOn = solar;
        std::unique_ptr<W> w(new W(source.get()));
        // The window's dataset is set before runCreateStep, so the create step runs with it in
        // place.
        w->TRecDDSET = days.get();
        w->runCreateStep();
        return w;
    }

    QDate storedDate()
    {
        // A fresh connection reads the row from the database itself, so only posted values are
        // seen. An empty result gives an invalid QDate.
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery("SELECT TARIH FROM GUNLER WHERE ID = 1", {}, true);
        return q.next() ? nv::db::Field::coerce(nv::db::FieldKind::DateTime, q.value(0))
                              .toDateTime()
                              .date()
                        : QDate();
    }

    testwin::FormsStateGuard state;
    std::unique_ptr<nv::core::TDDSet> days;
    std::unique_ptr<nv::grid::DataSource> source;
};

TEST_P(Solar, PickersStandForTheVisibleDateEditsOfAListWindow)
{
    auto w = made<TFGunler>(true);
    // Three pickers are expected, one for each visible date edit: TARIH, edBaslangic and the bar's
    // edBarTarih. The hidden TARIH2 and edBitis edits get none.
    ASSERT_EQ(w->solarPickers().size(), 3);
    SolarDateEdit *bound = w->picker(QStringLiteral("TARIH"));
    SolarDateEdit *plain = w->picker(QStringLiteral("edBaslangic"));
    SolarDateEdit *onBar = w->picker(QStringLiteral("edBarTarih"));
    ASSERT_TRUE(bound && plain && onBar);
    // Bound and bar pickers are named "PERS_" plus the edit's name, while the plain edit's picker
    // has no name.
    EXPECT_EQ(bound->objectName(), "PERS_edTarih");
    EXPECT_EQ(plain->objectName(), "");
    EXPECT_EQ(onBar->objectName(), "PERS_edBarTarih");
    for (SolarDateEdit *p : {bound, plain, onBar}) {
        EXPECT_EQ(p->kind(), SolarDateEdit::Kind::Solar);
        EXPECT_EQ(p->divider(), u'.');
    }
    EXPECT_TRUE(w->edTarih->isHidden());
    EXPECT_TRUE(w->edBaslangic->isHidden());
    EXPECT_FALSE(w->picker(QStringLiteral("TARIH2")));
    EXPECT_FALSE(w->picker(QStringLiteral("edBitis")));
    w->show();
    EXPECT_TRUE(bound->isVisible());
    EXPECT_TRUE(onBar->isVisible());
    // The bar edit stays in its bar but is no longer visible once its picker is shown.
    EXPECT_FALSE(w->edBarTarih->isVisible());
    EXPECT_EQ(bound->text(), "01.01.1403"); // the show step's Persian text
    w->hide();
}

TEST_P(Solar, DialogsLayoutItemTakesThePicker)
{
    auto w = made<TFTarihSor>(true);
    ASSERT_EQ(w->solarPickers().size(), 1);
    // The picker takes the replaced edit's place as the layout item's control, and the item keeps
    // its caption.
    EXPECT_EQ(w->item->control(), w->solarPickers()[0].data());
    EXPECT_EQ(w->item->caption(), "Tarih");
    EXPECT_TRUE(w->edTarih->isHidden());
}

TEST_P(Solar, NoPickersWithTheSwitchOffOrInOtherWindows)
{
    auto list = made<TFGunler>(false);
    EXPECT_TRUE(list->solarPickers().isEmpty());
    EXPECT_FALSE(list->edTarih->isHidden());
    EXPECT_FALSE(list->edBaslangic->isHidden());
    nv::core::gv().SolarCalendarOn = true;
    // TFTest is neither a list window nor a simple dialog, so even with the switch on its date
    // edit gets no picker.
    std::unique_ptr<testwin::TFTest> other(MakeForm<testwin::TFTest>());
    auto *edit = new DateEdit(other.get());
    EXPECT_TRUE(other->solarPickers().isEmpty());
    EXPECT_FALSE(edit->isHidden());
}

TEST_P(Solar, ExitWritesTheGregorianDate)
{
    days->edit();
    // The row is first moved to another date and posted, so the Nowruz value seen later can only
    // come from the picker.
    days->fieldByName(QStringLiteral("TARIH"))->setValue(QDateTime(QDate(2023, 1, 5), QTime()));
    days->post();
    auto w = made<TFGunler>(true);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    SolarDateEdit *p = w->picker(QStringLiteral("TARIH"));
    p->setFocus(Qt::TabFocusReason);
    // 1 Farvardin 1403 in the Jalali calendar is the QDate 20 March 2024.
    p->setDate(QDate(1403, 1, 1, QCalendar(QCalendar::System::Jalali)));
    EXPECT_EQ(p->text(), "01.01.1403");
    // Moving focus off the picker is its exit, which writes the Gregorian date into the field and
    // leaves the dataset in Edit until the post below.
    w->closeOther->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(days->state(), nv::db::DataSetState::Edit);
    EXPECT_EQ(days->fieldByName(QStringLiteral("TARIH"))->asDateTime().date(), kNowruz1403);
    days->post();
    EXPECT_EQ(storedDate(), kNowruz1403);
    w->hide();
}

TEST_P(Solar, EditChangeGoesBothWays)
{
    auto w = made<TFGunler>(true);
    w->edBarTarih->setValue(kNowruz1403);
    // Calling onChange hands the edit's new value to its picker, which then shows the Persian
    // text.
    w->edBarTarih->onChange(w->edBarTarih);
    EXPECT_EQ(w->picker(QStringLiteral("edBarTarih"))->text(), "01.01.1403");

    SolarDateEdit *plain = w->picker(QStringLiteral("edBaslangic"));
    // The change also goes the other way: 2 Farvardin 1403 reaches the plain edit as 21 March
    // 2024.
    plain->setDate(QDate(1403, 1, 2, QCalendar(QCalendar::System::Jalali)));
    plain->onChange(plain);
    EXPECT_EQ(w->edBaslangic->value(), QDate(2024, 3, 21));
}

// Each test runs once for every backend in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, Solar, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
