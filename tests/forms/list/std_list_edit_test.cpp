// Record editing of the standard list window on both back ends, opened through the opener over
// real tables: add, edit, delete and its failures, copy, mandatory fields, post errors and the
// counter repair, save, pick, cancel and close, the record rows, the navigators, the record
// history and the documents folder.
#include "list/record_windows.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/list/std_list_window.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nv::db::DataSetState;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

using recwin::EditSetup;
using recwin::kClass;
using recwin::kComponent;
using recwin::TFKayitListe;

// The record list fixture, unchanged; every test opens TFKayitListe through open(), which
// re-registers the class with the given setup.
class StdListEdit : public recwin::RecordListTest
{
};

// --- add and edit -------------------------------------------------------------------------------

TEST_P(StdListEdit, AddOnTheRecordPageAsksSavesAndInsertsANewListRow)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 2));
    // The focused row, ID 2, goes into editing on the record page; the record grid is hidden
    // because no record rows were set up.
    w->AYenileExecute();
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    ASSERT_TRUE(w->cxStdRGrid->isHidden());
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Velican"));
    // The edited row is saved before the new row starts, so the question answered Yes comes first
    // and ID 2 is already stored when the add begins.
    yes(Kind::Question, QStringLiteral("Girdiğiniz bilgiler kaydedilerek yeni bir kayıt"));
    w->AEkleExecute();
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = 2")),
              QStringList{QStringLiteral("Velican")});
    EXPECT_EQ(w->tDBG->state(), DataSetState::Insert);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    // The four rows are the three stored ones plus the row now being inserted.
    EXPECT_EQ(w->tDBG->recordCount(), 4);
}

TEST_P(StdListEdit, RefusalsOfAddEditAndShow)
{
    struct Case
    {
        const char *name;
        EditSetup setup;
        bool noRight;
        // A pointer to a TFStdDev member, called on the opened window for the case's refusal.
        void (TFStdDev::*handler)();
        Kind kind;
        const char *text;
    };
    // A statement with a subquery makes the list read-only, and a condition that matches no ID
    // gives an empty list.
    EditSetup readOnly;
    readOnly.commandText = QStringLiteral("SELECT * FROM (SELECT ID, ADI, GRUP FROM KAYIT) T");
    EditSetup empty;
    empty.commandText = QStringLiteral("SELECT ID, ADI, GRUP FROM KAYIT WHERE ID < 0");
    const Case cases[] = {
        {"add, read-only", readOnly, false, &TFStdDev::AEkleExecute, Kind::Information,
         "Sadece Okuma Modu Aktif"},
        {"edit without the right", EditSetup{}, true, &TFStdDev::AYenileExecute, Kind::Error,
         "Yetkiniz Yok"},
        {"show, empty", empty, false, &TFStdDev::AGorExecute, Kind::Error, "Kayıt Yok!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFKayitListe *w = open(c.setup);
        ASSERT_TRUE(w);
        // YetkiYenile set to false takes away the edit right for this case only.
        if (c.noRight)
            w->YetkiYenile = false;
        nvtest::expectPrompt(c.kind, QString::fromUtf8(c.text));
        nv::guarded([&] { (w->*c.handler)(); });
        EXPECT_EQ(lastPrompt(), QString::fromUtf8(c.text));
        // Each refusal shows only its prompt and leaves the list browsing on page TSG.
        EXPECT_EQ(w->tDBG->state(), DataSetState::Browse);
        EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
        // Each case's window is freed before the next open registers the class with another setup.
        FreeOpenedWindows();
    }
}

// --- delete -------------------------------------------------------------------------------------

TEST_P(StdListEdit, OneSelectedRowIsDeletedWithTheFocusedOne)
{
    // Without KAYITSATIR rows no foreign key can refuse the delete.
    db().execute(QStringLiteral("DELETE FROM KAYITSATIR"));
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    auto *g = w->DBG->controller();
    // The focused row is the last, ID 3, and the one selected row is rowIdAt(0), ID 1. The prompt
    // counts two rows, so the focused row is deleted along with the selection, which leaves only
    // ID 2.
    w->tDBG->last();
    g->clearSelection();
    g->setRowSelected(w->tDBG->rowIdAt(0), true);
    ASSERT_EQ(g->selectedCount(), 1);
    yes(Kind::YesNoCancel, QStringLiteral("2 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    w->ASilExecute();
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KAYIT")), QStringList{QStringLiteral("2")});
    // The record info shows position 1 of 1 after the two deletes.
    EXPECT_EQ(w->mnuRecInfo->text(), QStringLiteral("1 / 1"));
}

TEST_P(StdListEdit, AParentRowsDeleteNamesTheChildTableAndAFailedDeleteReopensTheList)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    auto *g = w->DBG->controller();
    // Rows 1 (referred to) and 2: row 2 goes first, row 1 is refused.
    g->clearSelection();
    g->setRowSelected(w->tDBG->rowIdAt(0), true);
    g->setRowSelected(w->tDBG->rowIdAt(1), true);
    // Yes confirms the two-row delete, and the foreign key on row 1 then raises the error prompt
    // that names the child table.
    yes(Kind::YesNoCancel, QStringLiteral("2 Adet"));
    nvtest::expectPrompt(Kind::Error, QStringLiteral("İlişkili tablo: "));
    w->action(QStringLiteral("ASil"))->Execute();
    EXPECT_TRUE(lastPrompt().endsWith(QStringLiteral("İlişkili tablo: KAYITSATIR"),
                                      Qt::CaseInsensitive))
        << lastPrompt().toStdString();
    // Row 1 must survive. Whatever happened to row 2, the reopened list must match the table's row
    // count and have no selection.
    const QStringList held = column(QStringLiteral("SELECT ID FROM KAYIT ORDER BY ID"));
    EXPECT_TRUE(held.contains(QStringLiteral("1")));
    // The list shows what the table holds.
    EXPECT_EQ(w->tDBG->recordCount(), held.size());
    EXPECT_EQ(g->selectedCount(), 0);
}

// --- copy ---------------------------------------------------------------------------------------

TEST_P(StdListEdit, CopyLeavesOutKeysTheIgnoreListAndTheModuleRule)
{
    db().execute(QStringLiteral(
        "CREATE TABLE FIS (FISID INTEGER PRIMARY KEY, OTOIDNO INTEGER, ID INTEGER, ADI VARCHAR(20), "
        "BELGENO VARCHAR(20), DURUM INTEGER, MUHFC INTEGER, FISNO INTEGER, NOTU VARCHAR(20))"));
    db().execute(QStringLiteral("INSERT INTO FIS VALUES (7, 8, 9, 'Ali', 'B-1', 1, 2, 3, 'not')"));
    struct Case
    {
        const char *module;
        const char *copied; // the fields copied, by name
    };
    // Under SANTRAL, DURUM, MUHFC and FISNO are copied; under ZEB they are also left out. In both
    // cases OTOIDNO and ID stay empty, and BELGENO is left out by the ignore list.
    const Case cases[] = {
        {"SANTRAL", "ADI DURUM MUHFC FISNO NOTU"},
        {"ZEB", "ADI NOTU"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        gv().ModuleCode = QString::fromLatin1(c.module);
        EditSetup s;
        s.table = QStringLiteral("FIS");
        TFKayitListe *w = open(s);
        ASSERT_TRUE(w);
        w->AddCloneIgnore(QStringLiteral("BELGENO"));
        EXPECT_EQ(w->ignored(), QStringList{QStringLiteral("BELGENO")});
        // The copy starts an insert on the record page, filled from the focused row (FISID 7).
        w->ACogaltExecute();
        ASSERT_EQ(w->tDBG->state(), DataSetState::Insert);
        EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
        QStringList copied;
        for (int i = 0; i < w->tDBG->fieldCount(); ++i) {
            const nv::db::Field *f = w->tDBG->fields(i);
            // The first field takes its key from the counter, never from the copy.
            if (i > 0 && !f->isNull())
                copied << f->fieldName().toUpper();
        }
        EXPECT_EQ(copied.join(u' '), QString::fromLatin1(c.copied));
        EXPECT_NE(w->tDBG->fields(0)->asString(), QStringLiteral("7"));
        // The copy is cancelled so nothing is written before the next case opens the window again.
        w->tDBG->cancel();
        FreeOpenedWindows();
    }
}

// --- mandatory fields and post errors -----------------------------------------------------------

TEST_P(StdListEdit, AMandatoryFieldStopsTheSaveWithItsDisplayLabel)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    // The names are comma-separated. YOK has no field and is passed over, so GRUP, left empty by
    // the add, is the field reported.
    w->ZorunluAlan = QStringLiteral("YOK,GRUP");
    // The prompt names the field by its display label, not by its field name.
    w->tDBG->fieldByName(QStringLiteral("GRUP"))->displayLabel = QStringLiteral("Grup Kodu");
    w->AEkleExecute();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Yeni"));
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Grup Kodu Alanı Doldurulması Zorunludur. "
                                                     "Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz"));
    w->action(QStringLiteral("AKaydet"))->Execute();
    EXPECT_EQ(w->tDBG->state(), DataSetState::Insert);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    // The save stopped, so KAYIT still has its three rows.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KAYIT")).size(), 3);
}

TEST_P(StdListEdit, ADuplicateKeyAnsweredYesTakesANewKeyFromACounterNeverLowered)
{
    // The KAYIT counter is set to 50 so that the repaired key can be checked against it.
    db().execute(QStringLiteral("DELETE FROM SAYACLAR WHERE TABLENAME = 'KAYIT'"));
    db().execute(QStringLiteral("INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('KAYIT', 50)"));
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    w->AEkleExecute();
    // ID 2 already exists, so the post hits a duplicate key and the counter repair is offered.
    w->tDBG->fieldByName(QStringLiteral("ID"))->setValue(2);
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Yeni"));
    yes(Kind::Question, QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"));
    nvtest::expectPrompt(Kind::Information, QStringLiteral(" Hatası Düzeltildi"));
    w->action(QStringLiteral("AKaydet"))->Execute();
    // The post ended silently: the row is still new, with a key past the counter's.
    EXPECT_EQ(w->tDBG->state(), DataSetState::Insert);
    const int key = w->tDBG->fieldByName(QStringLiteral("ID"))->value().toInt();
    // The repaired key is at least 50, and the stored counter is not lowered below 50.
    EXPECT_GE(key, 50);
    EXPECT_GE(column(QStringLiteral("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME = 'KAYIT'"))
                  .value(0)
                  .toInt(),
              50);
    // A second save posts the row under the repaired key.
    w->action(QStringLiteral("AKaydet"))->Execute();
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = %1").arg(key)),
              QStringList{QStringLiteral("Yeni")});
}

TEST_P(StdListEdit, PostErrorsAreShownTranslatedAndLeaveTheRowEditing)
{
    struct Case
    {
        const char *name;
        bool duplicate; // else a required field left empty
        const char *shown;
        bool scroll;    // the post comes from leaving the row
    };
    const Case cases[] = {
        {"duplicate key answered No, save", true, nullptr, false},
        {"required field, save", false, "' alanını doldurmak zorundasınız!", false},
        {"required field, scroll", false, "' alanını doldurmak zorundasınız!", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFKayitListe *w = open();
        ASSERT_TRUE(w);
        // ADI is marked required only in the required-field cases.
        w->tDBG->fieldByName(QStringLiteral("ADI"))->required = !c.duplicate;
        ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 2));
        w->AYenileExecute();
        if (c.duplicate) {
            // ID 3 belongs to another row, so the post fails with a duplicate key, and the repair
            // is refused with No.
            w->tDBG->fieldByName(QStringLiteral("ID"))->setValue(3);
            nvtest::expectPrompt(Kind::Question, QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"),
                                 Answer::No);
        } else {
            w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QVariant());
        }
        nvtest::expectPrompt(Kind::Information, QString());
        // In the scroll case the post comes from moving to the next row, and it runs inside
        // guarded.
        if (c.scroll)
            nv::guarded([&] { w->tDBG->next(); });
        else
            w->action(QStringLiteral("AKaydet"))->Execute();
        const auto &shown = nvtest::shownPrompts();
        ASSERT_FALSE(shown.empty());
        // The field as the data layer names it (PostgreSQL in lower case).
        const QString adi = w->tDBG->fieldByName(QStringLiteral("ADI"))->fieldName();
        // A required-field error quotes the field name before the shown text; the duplicate case
        // checks only that no repair success message appears.
        if (c.shown)
            EXPECT_EQ(shown.back().text, u'\'' + adi + QString::fromUtf8(c.shown));
        else
            EXPECT_FALSE(shown.back().text.contains(QStringLiteral("Düzeltildi")));
        EXPECT_EQ(shown.back().kind, Kind::Information);
        EXPECT_EQ(w->tDBG->state(), DataSetState::Edit);
        EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
        // In every case the row stays in edit mode and ID 2 keeps 'Veli'.
        EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = 2")),
                  QStringList{QStringLiteral("Veli")});
        w->tDBG->cancel();
        FreeOpenedWindows();
    }
}

// --- save, pick and close -----------------------------------------------------------------------

TEST_P(StdListEdit, ASaveOnTheRecordPageShowsTheListAndOnAWindowOpenedThereClosesWithOK)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    w->AEkleExecute();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Dördüncü"));
    // A save from the record page writes the fourth row and returns to the list page TSG.
    w->AKaydetExecute();
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM KAYIT")), QStringList{"4"});

    // The class is registered again with the default setup before the modal open.
    registerWindow({});
    // The script runs when FKAYITLISTE is shown modally. Opened in mode 1 with a filter, the
    // window is already editing the filtered row, and its save closes the dialog with mrOk.
    nvtest::expectModal(kComponent, [](QDialog *d) {
        auto *m = dynamic_cast<TFKayitListe *>(d);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->AP, 1);
        ASSERT_EQ(m->tDBG->state(), DataSetState::Edit);
        m->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Veli Can"));
        m->action(QStringLiteral("AKaydet"))->Execute();
        EXPECT_EQ(m->result(), int(mrOk));
    });
    QPointer<QWidget> modal;
    OpenForm(kClass, &modal, 1, QStringLiteral("ID=2"), true);
    EXPECT_EQ(nvtest::modalRuns(), QStringList{kComponent});
    // The saved row's code, 2, is left as the selected record code.
    EXPECT_EQ(fg().SelectedRecordCode, QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = 2")),
              QStringList{QStringLiteral("Veli Can")});
}

TEST_P(StdListEdit, APickEndsWith99AndTheRecordCode)
{
    registerWindow({});
    nvtest::expectModal(kComponent, [](QDialog *d) {
        auto *m = dynamic_cast<TFKayitListe *>(d);
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->SecModu);
        // Under the filter ID<3 the last row is ID 2, and that is the row ASec picks.
        m->tDBG->last();
        m->action(QStringLiteral("ASec"))->Execute();
        EXPECT_TRUE(m->Secildi);
        EXPECT_FALSE(m->SecModu);
    });
    // A pick closes the modal window with mrRecordPicked and stores the picked row's code.
    EXPECT_EQ(ShowStdFormModal(kClass, nullptr, QStringLiteral("ID<3")), int(mrRecordPicked));
    EXPECT_EQ(fg().SelectedRecordCode, QStringLiteral("2"));
}

TEST_P(StdListEdit, KapatHidesClosesOrFrees)
{
    struct Case
    {
        const char *setting;
        bool mdi;
        bool alive, visible;
    };
    // With setting 1 the window is hidden and keeps its list open. With setting 0 outside MDI it
    // is also hidden, but its list is closed. With setting 0 in MDI the window is freed.
    const Case cases[] = {
        {"1", true, true, false},
        {"0", false, true, false},
        {"0", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " mdi " << c.mdi);
        nv::core::WriteConfig(QStringLiteral("Sistem"),
                              QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"),
                              QString::fromLatin1(c.setting));
        // Opened on its own (MDI), then closed under the case's mode.
        gv().MdiMode = true;
        TFKayitListe *w = open();
        ASSERT_TRUE(w);
        // The mode is changed only after the open, so only the close follows the case's mode.
        gv().MdiMode = c.mdi;
        QPointer<QWidget> alive(w);
        const bool datasetOpen = w->tDBG->isActive();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        // Escape on the grid triggers the close once the window is active.
        QTest::keyClick(w->DBG, Qt::Key_Escape);
        // Deferred deletes are run so that a freed window is gone before alive is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!alive.isNull(), c.alive);
        if (alive) {
            EXPECT_EQ(alive->isVisible(), c.visible);
            // Hidden, the window keeps its list; closed, the list was closed.
            EXPECT_EQ(w->tDBG->isActive(), datasetOpen && QLatin1String(c.setting) == "1");
        }
        FreeOpenedWindows();
    }
}

TEST_P(StdListEdit, ClosingTheRecordPageAsksAndNoKeepsTheWindow)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    w->AYenileExecute();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Vel"));
    // Answering No to the unsaved-close question keeps the window shown and the row editing.
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Kaydetmeden kapatıyorsunuz. Emin misiniz?"),
                         Answer::No);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tDBG->state(), DataSetState::Edit);

    // Yes: the changes go (after the cancel's own question) and the window closes.
    QPointer<QWidget> alive(w);
    // Two questions come in turn, the close's and then the cancel's; with both answered Yes the
    // edit is dropped and ID 1 keeps 'Ali'.
    yes(Kind::Question, QStringLiteral("Kaydetmeden kapatıyorsunuz."));
    yes(Kind::Question, QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?"));
    w->close();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = 1")), QStringList{"Ali"});
}

TEST_P(StdListEdit, KapatOnTheRecordPageCancelsAndShowsTheList)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    w->AYenileExecute();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Alican"));
    nvtest::expectPrompt(Kind::Question, QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek"),
                         Answer::No);
    // No keeps the edit. The second call, answered Yes, cancels it, restores 'Ali' and shows page
    // TSG with the window still open.
    w->KapatExecute();
    EXPECT_EQ(w->tDBG->state(), DataSetState::Edit);
    yes(Kind::Question, QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek"));
    w->KapatExecute();
    EXPECT_EQ(w->tDBG->state(), DataSetState::Browse);
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Ali"));
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_TRUE(w->isVisible());
}

// --- record rows ----------------------------------------------------------------------------

TEST_P(StdListEdit, ARecordRowOfANewRecordPostsTheListRowFirst)
{
    EditSetup s;
    s.rows = true;
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    // With record rows set up, tRec returns tSatir, the dataset of the record grid.
    ASSERT_EQ(w->tRec(), w->tSatir);
    w->action(QStringLiteral("AEkle"))->Execute();
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    ASSERT_FALSE(w->cxStdRGrid->isHidden());
    // On the record page with the record grid, add appends a record row.
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Beşinci"));
    const QVariant key = w->tDBG->fieldByName(QStringLiteral("ID"))->value();
    // Appending a record row to an unsaved new record first posts the list row, which is now
    // browsing and stored in KAYIT, and runs tSatir's before-insert hook once.
    w->tSatir->append();
    EXPECT_EQ(w->keptBeforeInserts, 1);
    EXPECT_EQ(w->tDBG->state(), DataSetState::Browse);
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KAYIT WHERE ID = %1").arg(key.toInt())),
              QStringList{QStringLiteral("Beşinci")});
    // onNewRecord filled KAYITID with the list's ID, so the stored row refers to the new record.
    w->tSatir->fieldByName(QStringLiteral("NOTU"))->setValue(QStringLiteral("satır"));
    w->tSatir->post();
    EXPECT_EQ(column(QStringLiteral("SELECT KAYITID FROM KAYITSATIR WHERE NOTU = 'satır'")),
              QStringList{key.toString()});

    // The row's delete asks first.
    yes(Kind::Question, QStringLiteral("Seçili Satır Silinecektir ; Emin misiniz ?"));
    // The record-row delete asks first, and Yes removes the row from KAYITSATIR.
    w->action(QStringLiteral("ARecSatirSil"))->Execute();
    EXPECT_TRUE(column(QStringLiteral("SELECT SID FROM KAYITSATIR WHERE NOTU = 'satır'")).isEmpty());
}

TEST_P(StdListEdit, RowsAreReadFromAFileOnlyWithTheAddRight)
{
    // A row of another record: its master key is not taken from the file.
    const QByteArray file =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
        "<s:AttributeType name='SID'><s:datatype dt:type='int'/></s:AttributeType>"
        "<s:AttributeType name='KAYITID'><s:datatype dt:type='int'/></s:AttributeType>"
        "<s:AttributeType name='NOTU'><s:datatype dt:type='string' dt:maxLength='30'/>"
        "</s:AttributeType><s:AttributeType name='YOK'/></s:ElementType></s:Schema>"
        "<rs:data><z:row SID='40' KAYITID='3' NOTU='dosyadan' YOK='x'/></rs:data></xml>";
    // The file's one row carries SID 40, KAYITID 3 and a YOK attribute that matches no column.
    home->writeFile(QStringLiteral("satir.xml"), file);
    EditSetup s;
    s.rows = true;
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 2));
    w->AYenileExecute();
    ASSERT_TRUE(w->tSatir->isActive());

    // Without the add right the read is refused and nothing is stored for record 2.
    w->YetkiEkle = false;
    nvtest::expectPrompt(Kind::Error, QStringLiteral("Yetkiniz Yok"));
    w->action(QStringLiteral("BBDosyadanOku"))->Execute();
    EXPECT_TRUE(column(QStringLiteral("SELECT SID FROM KAYITSATIR WHERE KAYITID = 2")).isEmpty());

    w->YetkiEkle = true;
    // With the right, the open-file input returns the written file, and its row is stored under
    // record 2, the list's current ID.
    nvtest::expectInput(Kind::OpenFile, QString(), home->file(QStringLiteral("satir.xml")));
    w->action(QStringLiteral("BBDosyadanOku"))->Execute();
    EXPECT_EQ(w->tSatir->recordCount(), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT NOTU FROM KAYITSATIR WHERE KAYITID = 2")),
              QStringList{QStringLiteral("dosyadan")});
}

TEST_P(StdListEdit, TheNavigatorButtonsToggleWidthAndTheFilterRow)
{
    EditSetup s;
    s.rows = true;
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    w->AYenileExecute();
    auto *r = w->RDBD->controller();
    const bool width = r->columnAutoWidth();
    bool handled = false;
    // Button 13 flips automatic column width. Button 15 shows the filter row, leaving grid mode
    // and filtering case-insensitively, and a second press hides it and returns to grid mode.
    // Button 3 is left unhandled.
    w->RDBDNavigatorButtonsButtonClick(13, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(r->columnAutoWidth(), !width);
    handled = false;
    w->RDBDNavigatorButtonsButtonClick(15, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(r->filterRow()->isVisible());
    EXPECT_FALSE(r->gridMode());
    EXPECT_TRUE(r->filter()->caseInsensitive());
    w->RDBDNavigatorButtonsButtonClick(15, handled);
    EXPECT_FALSE(r->filterRow()->isVisible());
    EXPECT_TRUE(r->gridMode());
    handled = false;
    w->RDBDNavigatorButtonsButtonClick(3, handled);
    EXPECT_FALSE(handled);
}

// --- moving, history and documents ---------------------------------------------------------

TEST_P(StdListEdit, MovingSelectsTheFocusedRow)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    auto *g = w->DBG->controller();
    // All rows are selected first; after each move only the focused row stays selected.
    g->selectAll();
    w->ASonKayitExecute();
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("3"));
    EXPECT_EQ(g->selectedRowIds(), QList<qint64>{w->tDBG->rowId()});
    w->AOncekiExecute();
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("2"));
    // First and then next lands on ID 2, still with one row selected.
    w->AIlkKayitExecute();
    w->ASonrakiExecute();
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("2"));
    EXPECT_EQ(g->selectedCount(), 1);
}

TEST_P(StdListEdit, TheRecordHistoryOpensTheLogOnTheRecord)
{
    TFKayitListe *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 3));
    // The log window opens modally; its filter gives the record number as quoted text along with
    // the table name.
    nvtest::expectModal(QStringLiteral("FLOG"), [](QDialog *d) {
        auto *fields = asOpenerFields(d);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->FCSRFilitre, QStringLiteral("KAYITNO='3' AND TABLOADI='KAYIT'"));
        // Closing with mrOk lets the action return to the test.
        d->done(mrOk);
    });
    w->action(QStringLiteral("AKayitGecmisi"))->Execute();
}

TEST_P(StdListEdit, TheDocumentsFolderIsOneCleanedPartOfTheRecordKey)
{
    db().execute(QStringLiteral("CREATE TABLE BELGELI (KOD VARCHAR(20) PRIMARY KEY, ADI VARCHAR(20))"));
    struct Case
    {
        const char *key; // null: no row
        const char *part;
    };
    // A key becomes one folder part: '12' as it is, no row '00'. A '/' becomes '_' and a bare '..'
    // becomes '__', so the folder stays inside the application folder.
    const Case cases[] = {{"12", "12"}, {nullptr, "00"}, {"../x", ".._x"}, {"..", "__"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        db().execute(QStringLiteral("DELETE FROM BELGELI"));
        // The key is bound as a parameter, so '..' and '/' reach the table unchanged.
        if (c.key)
            db().execute(QStringLiteral("INSERT INTO BELGELI (KOD) VALUES (:K)"),
                         {{QStringLiteral("K"), QString::fromUtf8(c.key)}});
        EditSetup s;
        s.table = QStringLiteral("BELGELI");
        TFKayitListe *w = open(s);
        ASSERT_TRUE(w);
        w->action(QStringLiteral("ABelgeler"))->Execute();
        QWidget *dialog = FindForm(QStringLiteral("FStdBelge"));
        ASSERT_TRUE(dialog);
        // The dialog gets its target folder in the HedefDizin property, ending in the component
        // name and the key's part.
        const QString folder = dialog->property("HedefDizin").toString();
        EXPECT_EQ(folder, nv::core::AppFolder() + QStringLiteral("BELGELER/") + kComponent + u'/'
                              + QString::fromLatin1(c.part) + u'/');
        EXPECT_TRUE(QDir(folder).exists());
        // The cleaned path must still begin with the application folder.
        EXPECT_TRUE(QDir::cleanPath(folder).startsWith(QDir::cleanPath(nv::core::AppFolder())));
        EXPECT_EQ(dialog->property("HdfFilterFileExt").toString(), QString());
        EXPECT_TRUE(dialog->isVisible());
        FreeOpenedWindows();
    }
    // In the shared folder the mask is the record's prefix.
    nv::core::WriteConfig(QStringLiteral("Belgeler"),
                          QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"),
                          QStringLiteral("1"));
    EditSetup s;
    s.table = QStringLiteral("BELGELI");
    TFKayitListe *w = open(s);
    ASSERT_TRUE(w);
    QString mask;
    EXPECT_EQ(w->BelgelerKlasoru(&mask), nv::core::AppFolder(QStringLiteral("BELGELER")));
    EXPECT_EQ(mask, QStringLiteral("__*"));
}

// Each edit test runs once for every backend in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, StdListEdit, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
