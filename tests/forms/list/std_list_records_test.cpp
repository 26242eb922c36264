// Record editing of the standard list window on both back ends, continued: the Persian date
// picker, the detail page and the way back from it, the save before a move in module 16, the
// batch (cached updates) save, cancel and delete, a post from the grid, a copy of 300 fields
// and the connection of the save.
#include "list/record_windows.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QCalendar>
#include <QLabel>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nv::db::DataSetState;
using nv::prompt::Answer;
using nv::prompt::Kind;
using recwin::EditSetup;
using recwin::kClass;
using recwin::kComponent;
using recwin::TFKayitListe;

namespace {

class StdListRecords : public recwin::RecordListTest
{
protected:
    // ADI of the KAYIT row with this id, or an empty string when there is no such row.
    static QString adi(int id)
    {
        return column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = %1").arg(id)).value(0);
    }
};

// --- the Persian date ---------------------------------------------------------------------------

TEST_P(StdListRecords, APersianDateIsWrittenAsItsGregorianDayToTheFieldItsPickerNames)
{
    // TARIH starts null, so any stored date comes from the picker.
    db().execute(QStringLiteral("CREATE TABLE TARIHLI (ID INTEGER PRIMARY KEY, TARIH DATE)"));
    db().execute(QStringLiteral("INSERT INTO TARIHLI (ID) VALUES (1)"));
    EditSetup s;
    s.table = QStringLiteral("TARIHLI");
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    const QCalendar solar(QCalendar::System::Jalali);
    struct Case
    {
        QChar divider;
        int year, month, day; // solar
        QDate gregorian;
    };
    // 1 Farvardin 1403 is 20 March 2024 and the day before it is 19 March; the two dividers show
    // that both are read.
    const Case cases[] = {
        {u'.', 1403, 1, 1, QDate(2024, 3, 20)},
        {u'/', 1402, 12, 29, QDate(2024, 3, 19)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gregorian.toString(Qt::ISODate).toStdString());
        // The text hint names the field TARIH that receives the date.
        auto *picker = new nv::grid::SolarDateEdit(w->TSR);
        picker->setDivider(c.divider);
        picker->setTextHint(QStringLiteral("TARIH"));
        picker->setDate(QDate(c.year, c.month, c.day, solar));
        ASSERT_FALSE(picker->text().isEmpty());
        // Leaving the picker puts the data set in Edit and writes the Gregorian date.
        w->PersianDateExit(picker);
        EXPECT_EQ(w->tDBG->state(), DataSetState::Edit);
        EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("TARIH"))->value().toDate(), c.gregorian);
        // The save returns to browsing; the stored text then reads, e.g., 20.03.2024.
        w->AKaydetExecute();
        EXPECT_EQ(w->tDBG->state(), DataSetState::Browse);
        // The list's text of a date is day.month.year.
        EXPECT_EQ(column(QStringLiteral("SELECT TARIH FROM TARIHLI")),
                  QStringList{c.gregorian.toString(QStringLiteral("dd.MM.yyyy"))});
        // Each case uses its own picker, so the next one is the only picker on the page.
        delete picker;
    }
    // Another control writes nothing.
    QLabel label(w->TSR);
    // Date-like text on a label must not start an edit.
    label.setText(QStringLiteral("2024.01.01"));
    w->PersianDateExit(&label);
    EXPECT_EQ(w->tDBG->state(), DataSetState::Browse);
}

// --- the detail page ----------------------------------------------------------------------------

TEST_P(StdListRecords, TheDetailPageReadsAddsSavesCopiesAndDeletesItsRows)
{
    EditSetup s;
    s.detail = true;
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    // The detail page opens active with the one KAYITSATIR row of record 1.
    w->ADetayExecute(w);
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSD"));
    nv::core::TDDSet *d = w->tDetay;
    ASSERT_TRUE(d && d->isActive());
    EXPECT_EQ(d->recordCount(), 1);

    // Yenile reads again what another user wrote.
    db().execute(QStringLiteral(
        "INSERT INTO KAYITSATIR (SID, KAYITID, NOTU) VALUES (2, 1, 'ikinci')"));
    w->action(QStringLiteral("ADYenile"))->Execute();
    EXPECT_EQ(d->recordCount(), 2);

    // A new row, saved on leaving the grid after the question.
    w->BtnDEkleClick();
    ASSERT_EQ(d->state(), DataSetState::Insert);
    d->fieldByName(QStringLiteral("SID"))->setValue(3);
    d->fieldByName(QStringLiteral("KAYITID"))->setValue(1);
    d->fieldByName(QStringLiteral("NOTU"))->setValue(QStringLiteral("yeni"));
    yes(Kind::Question, QStringLiteral("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?"));
    w->DBDExit();
    EXPECT_EQ(d->state(), DataSetState::Browse);
    EXPECT_EQ(column(QStringLiteral("SELECT NOTU FROM KAYITSATIR WHERE SID = 3")),
              QStringList{QStringLiteral("yeni")});
    // Without changes it asks nothing.
    w->DBDExit();

    // The copy takes the data fields' values.
    w->BtnDCogaltClick();
    ASSERT_EQ(d->state(), DataSetState::Insert);
    EXPECT_EQ(d->fieldByName(QStringLiteral("NOTU"))->asString(), QStringLiteral("yeni"));
    EXPECT_EQ(d->fieldByName(QStringLiteral("KAYITID"))->asString(), QStringLiteral("1"));
    d->cancel();

    // The delete takes the focused row when none is selected.
    ASSERT_TRUE(d->locate(QStringLiteral("SID"), 2));
    w->DBD->controller()->clearSelection();
    yes(Kind::YesNoCancel, QStringLiteral("1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    w->BtnDSilClick();
    EXPECT_EQ(column(QStringLiteral("SELECT SID FROM KAYITSATIR ORDER BY SID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    // The detail navigator: 13 the column width, 15 taken and nothing else.
    nv::grid::GridController *g = w->DBD->controller();
    const bool width = g->columnAutoWidth();
    const bool filterRowShown = g->filterRow() && g->filterRow()->isVisible();
    // Button 13 flips the automatic column width; 15 is marked handled but leaves the width and
    // the filter row unchanged.
    for (int index : {13, 15}) {
        bool handled = false;
        w->DBDNavigatorButtonsButtonClick(index, handled);
        EXPECT_TRUE(handled) << index;
    }
    EXPECT_EQ(g->columnAutoWidth(), !width);
    EXPECT_EQ(g->filterRow() && g->filterRow()->isVisible(), filterRowShown);

    // Kapat on the detail page goes back to the list.
    w->action(QStringLiteral("Kapat"))->Execute();
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_TRUE(w->isVisible());
}

TEST_P(StdListRecords, BackFromAWindowOpenedOnItsDetailPageEndsOrHidesIt)
{
    EditSetup s;
    s.detail = true;
    // Modal: the window ends with OK.
    registerWindow(s);
    nvtest::expectModal(kComponent, [](QDialog *dialog) {
        auto *m = dynamic_cast<TFKayitListe *>(dialog);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->AP, 2);
        ASSERT_EQ(m->PC->activePageName(), QStringLiteral("TSD"));
        m->action(QStringLiteral("ADgeri"))->Execute();
        EXPECT_EQ(m->result(), int(mrOk));
    });
    QPointer<QWidget> modal;
    OpenForm(kClass, &modal, 2, QStringLiteral("ID=1"), true);
    EXPECT_EQ(nvtest::modalRuns(), QStringList{kComponent});

    // Not modal: hidden by the hide setting, else ended with OK.
    struct Case
    {
        const char *setting;
        int result;
    };
    // With the hide setting 1 the window is hidden with result 0; with 0 it ends with OK; in both
    // cases it stays alive and is not visible.
    for (const Case &c : {Case{"1", 0}, Case{"0", int(mrOk)}}) {
        SCOPED_TRACE(c.setting);
        nv::core::WriteConfig(QStringLiteral("Sistem"),
                              QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"),
                              QString::fromLatin1(c.setting));
        TFKayitListe *w = open(s, 2, QStringLiteral("ID=1"));
        ASSERT_TRUE(w);
        ASSERT_EQ(w->AP, 2);
        ASSERT_TRUE(w->isVisible());
        QPointer<QWidget> alive(w);
        w->action(QStringLiteral("ADgeri"))->Execute();
        ASSERT_FALSE(alive.isNull());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), c.result);
        // The opened windows are freed between cases, so the next open makes a new window.
        FreeOpenedWindows();
    }
}

// --- moving in module 16 ------------------------------------------------------------------------

TEST_P(StdListRecords, InModule16AMoveSavesTheListRowFirstAndStaysOnTheList)
{
    // Module 16 turns a move into a save of the list row first.
    gv().ActiveModule = 16;
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    w->tDBG->edit();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Alim"));
    // Row 1 is saved as Alim, the move lands on ID 2 in browse state, and the list page stays; the
    // saved row's code is left in SelectedRecordCode.
    w->action(QStringLiteral("ASonraki"))->Execute();
    EXPECT_EQ(adi(1), QStringLiteral("Alim"));
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("2"));
    EXPECT_EQ(w->tDBG->state(), DataSetState::Browse);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->Browser);
    EXPECT_EQ(fg().SelectedRecordCode, QStringLiteral("1"));

    // The save's mandatory fields stop the move.
    w->ZorunluAlan = QStringLiteral("GRUP");
    w->tDBG->edit();
    w->tDBG->fieldByName(QStringLiteral("GRUP"))->setValue(QVariant());
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Alanı Doldurulması Zorunludur"));
    w->action(QStringLiteral("ASonKayit"))->Execute();
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("2"));
    EXPECT_EQ(w->tDBG->state(), DataSetState::Edit);
    EXPECT_FALSE(w->Browser);
    w->tDBG->cancel();
}

// --- batch -------------------------------------------------------------------------------------

TEST_P(StdListRecords, UnderCachedUpdatesTheSaveSendsTheBatchAndTheCancelDropsIt)
{
    EditSetup s;
    s.rows = true;
    s.cached = true;
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->cachedUpdates());
    // Reads the table directly, so it shows only what has reached the database.
    const auto notes = [] { return column(QStringLiteral("SELECT NOTU FROM KAYITSATIR ORDER BY SID")); };

    // Save: the list row and the record rows are written; the rows' filter stays on.
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    w->AYenileExecute();
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    ASSERT_TRUE(w->tSatir->isActive());
    // The filter hides the existing row 'ilk'; after the save the rows data set keeps filtered set
    // but is closed.
    w->tSatir->setFilterText(QStringLiteral("NOTU<>'ilk'"));
    w->tSatir->setFiltered(true);
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Ali Can"));
    // On the record page this adds a row to the rows data set.
    w->AEkleExecute();
    ASSERT_EQ(w->tSatir->state(), DataSetState::Insert);
    w->tSatir->fieldByName(QStringLiteral("NOTU"))->setValue(QStringLiteral("toplu"));
    w->tSatir->post();
    // Cached: the row waits in the batch and the table still holds only 'ilk'.
    EXPECT_TRUE(w->tSatir->hasPendingUpdates());
    EXPECT_EQ(notes(), QStringList{QStringLiteral("ilk")});
    w->action(QStringLiteral("AKaydet"))->Execute();
    EXPECT_EQ(adi(1), QStringLiteral("Ali Can"));
    EXPECT_EQ(notes(), (QStringList{QStringLiteral("ilk"), QStringLiteral("toplu")}));
    EXPECT_FALSE(w->tDBG->hasPendingUpdates());
    EXPECT_TRUE(w->tSatir->filtered());
    EXPECT_FALSE(w->tSatir->isActive());
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));

    // Cancel: the pending rows go.
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 2));
    w->AYenileExecute();
    ASSERT_TRUE(w->tSatir->isActive());
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Veli Can"));
    w->tSatir->append();
    w->tSatir->fieldByName(QStringLiteral("NOTU"))->setValue(QStringLiteral("iptal"));
    w->tSatir->post();
    // Kapat with pending changes asks; Yes drops them, so ADI stays Veli and no 'iptal' row is
    // written.
    yes(Kind::Question, QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?"));
    w->action(QStringLiteral("Kapat"))->Execute();
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_FALSE(w->tSatir->isActive());
    EXPECT_FALSE(w->tDBG->hasPendingUpdates());
    EXPECT_EQ(adi(2), QStringLiteral("Veli"));
    EXPECT_EQ(notes(), (QStringList{QStringLiteral("ilk"), QStringLiteral("toplu")}));

    // Delete: the selected rows go in one batch.
    nv::grid::GridController *g = w->DBG->controller();
    g->clearSelection();
    // Rows at positions 1 and 2 are selected; the delete removes both at once and leaves only ID 1
    // in KAYIT, with no updates pending.
    g->setRowSelected(w->tDBG->rowIdAt(1), true);
    g->setRowSelected(w->tDBG->rowIdAt(2), true);
    yes(Kind::YesNoCancel, QStringLiteral("2 Adet Seçili Kayıt Silinecektir."));
    w->action(QStringLiteral("ASil"))->Execute();
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KAYIT")), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(w->tDBG->hasPendingUpdates());
}

// --- a post from the grid -----------------------------------------------------------------------

TEST_P(StdListRecords, APostFromTheGridReachesThePostErrorEventAndTheRowStaysEditing)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    // ADI is required; the emptied field must stop the post that moving down triggers.
    w->tDBG->fieldByName(QStringLiteral("ADI"))->required = true;
    nv::grid::GridController *g = w->DBG->controller();
    g->setFocusedRow(0);
    w->tDBG->edit();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QVariant());
    nvtest::expectPrompt(Kind::Information, QStringLiteral(" alanını doldurmak zorundasınız!"));
    QTest::keyClick(w->DBG, Qt::Key_Down);
    const QString field = w->tDBG->fieldByName(QStringLiteral("ADI"))->fieldName();
    // The message puts the field name in single quotes, built here from fieldName.
    EXPECT_EQ(lastPrompt(), u'\'' + field + QStringLiteral("' alanını doldurmak zorundasınız!"));
    // The post is refused: the row stays in Edit, the focus stays on row 0, and the database still
    // holds Ali.
    EXPECT_EQ(w->tDBG->state(), DataSetState::Edit);
    EXPECT_EQ(g->focusedRow(), 0);
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("1"));
    EXPECT_EQ(adi(1), QStringLiteral("Ali"));
    w->tDBG->cancel();
}

// --- a wide copy and the save's connection ------------------------------------------------------

TEST_P(StdListRecords, ACopyOf300FieldsKeepsEveryValue)
{
    // ID plus C1 to C299, each holding ten times its number, so C299 is 2990.
    QStringList columns{QStringLiteral("ID INTEGER PRIMARY KEY")};
    QStringList values{QStringLiteral("1")};
    for (int i = 1; i < 300; ++i) {
        columns << QStringLiteral("C%1 INTEGER").arg(i);
        values << QString::number(i * 10);
    }
    db().execute(QStringLiteral("CREATE TABLE GENIS (%1)").arg(columns.join(u',')));
    db().execute(QStringLiteral("INSERT INTO GENIS VALUES (%1)").arg(values.join(u',')));
    EditSetup s;
    s.table = QStringLiteral("GENIS");
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->tDBG->fieldCount(), 300);
    // The copy fills all 299 data fields, but not ID, whose value is not copied.
    w->ACogaltExecute();
    ASSERT_EQ(w->tDBG->state(), DataSetState::Insert);
    int copied = 0;
    for (int i = 1; i < 300; ++i)
        copied += w->tDBG->fields(i)->value().toInt() == i * 10;
    EXPECT_EQ(copied, 299);
    EXPECT_NE(w->tDBG->fields(0)->asString(), QStringLiteral("1"));
    w->AKaydetExecute();
    // The save adds a second row, so C299 reads 2990 twice.
    EXPECT_EQ(column(QStringLiteral("SELECT C299 FROM GENIS ORDER BY ID")),
              (QStringList{QStringLiteral("2990"), QStringLiteral("2990")}));
}

TEST_P(StdListRecords, TheSaveGivesTheGridsDataSetTheListsConnectionUnlessItIsOpen)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->connection());
    ASSERT_NE(w->tDBG->connection(), FSDM->DBSetup);
    struct Case
    {
        const char *name;
        bool open;
        nv::db::Connection *own;
        nv::db::Connection *after;
    };
    // A closed data set takes the list's connection whether it had none or another; an open one
    // keeps its own connection and stays open.
    const Case cases[] = {
        {"closed, none", false, nullptr, w->tDBG->connection()},
        {"closed, another", false, FSDM->DBSetup, w->tDBG->connection()},
        {"open, another", true, FSDM->DBSetup, FSDM->DBSetup},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *other = new nv::core::TDDSet(w);
        other->setConnection(c.own);
        other->eTableName = QStringLiteral("OPTIONS");
        if (c.open)
            other->open();
        // The grid now shows other; after the save tGrid must point at it.
        w->DBG->controller()->setDataSource(new nv::grid::DataSource(other, w));
        w->AKaydetExecute();
        EXPECT_EQ(w->tGrid.data(), other);
        EXPECT_EQ(other->connection(), c.after);
        EXPECT_EQ(other->isActive(), c.open);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StdListRecords, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
