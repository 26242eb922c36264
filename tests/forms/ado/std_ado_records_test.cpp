// Record editing of the second standard window on both back ends: copy, delete of the selected
// rows and its failures, mandatory fields, saves (on the record page, in batch), the picker,
// the audit row and the record print.
#include "ado/std_ado_windows.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/page_control.h"
#include "forms/opening/form_opener.h"
#include "modal_script.h"
#include "platform/grid/views/db_grid.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Kind;

namespace adotest {
namespace {

// Adds two helpers over the base fixture's column query: column_ returns the first value, or an
// empty string when no row is found, and musteri reads one column of one customer by ID.
class StdAdoRecords : public StdAdoTest
{
protected:
    QString musteri(int id, const char *column) const
    {
        return column_(QStringLiteral("SELECT %1 FROM MUSTERI WHERE ID = %2")
                           .arg(QString::fromLatin1(column))
                           .arg(id));
    }
    QString column_(const QString &sql) const
    {
        const QStringList rows = column(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
};

// The chooser of report forms, as the record print finds it by class name.
class TFRPFSec : public TFormML
{
public:
    explicit TFRPFSec(QWidget *parent = nullptr) : TFormML(parent)
    {
        // The list box is parented to the dialog so that a modal script can find it by the name LB
        // and choose a row.
        auto *lb = new QListWidget(this);
        lb->setObjectName(QStringLiteral("LB"));
    }
};

TEST_P(StdAdoRecords, CopyLeavesTheKeyToTheDatabaseAndTakesTheRest)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    w->tDBG->first();
    // Copying the first row puts the window in COGALT mode on the record page TSR, with OldRecord
    // holding one null entry per field.
    w->CloneRecClick();
    EXPECT_EQ(w->IslemMode, QStringLiteral("COGALT"));
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    EXPECT_EQ(w->OldRecord.size(), size_t(w->tDBG->fieldCount()));
    EXPECT_TRUE(std::all_of(w->OldRecord.begin(), w->OldRecord.end(),
                            [](const QVariant &v) { return v.isNull(); }));
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Insert);
    // KODU must be unique, so the copy gets a new code; the ID is left for the database to assign,
    // which is why it differs from 1.
    w->tDBG->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("A9"));
    w->BtnKaydetClick();
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM MUSTERI WHERE KODU = 'A9'")),
              QStringList{QStringLiteral("Ali")});
    EXPECT_EQ(column_(QStringLiteral("SELECT SOYADI FROM MUSTERI WHERE KODU = 'A9'")),
              QStringLiteral("Veli"));
    EXPECT_NE(column_(QStringLiteral("SELECT ID FROM MUSTERI WHERE KODU = 'A9'")),
              QStringLiteral("1"));
}

TEST_P(StdAdoRecords, TwoSelectedRowsAndTheCurrentOneAreAskedForAndDeleted)
{
    // Payments are removed first so no customer is refused for being referenced.
    FSDM->DB->execute(QStringLiteral("DELETE FROM MUSHAREKET"));
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    auto *gc = w->DBG->controller();
    // Rows 1 and 2 selected, row 3 current.
    w->tDBG->last();
    gc->clearSelection();
    gc->setRowSelected(w->tDBG->rowIdAt(0), true);
    gc->setRowSelected(w->tDBG->rowIdAt(1), true);
    ASSERT_EQ(gc->selectedCount(), 2);
    answerYes(QStringLiteral("3 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    w->DeleteRecClick();
    EXPECT_EQ(w->IslemMode, QStringLiteral("SIL"));
    // All three rows are gone and the count label shows zero.
    EXPECT_TRUE(column(QStringLiteral("SELECT ID FROM MUSTERI")).isEmpty());
    EXPECT_EQ(w->LCount->text(), QStringLiteral("Toplam : 0 Kayıt"));
}

TEST_P(StdAdoRecords, AFailedDeleteIsShownAndTheListReadAgain)
{
    FSDM->DB->execute(QStringLiteral("DELETE FROM MUSHAREKET"));
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // Another user changed the row's key meanwhile: the delete finds no row.
    FSDM->DB->execute(QStringLiteral("UPDATE MUSTERI SET ID = 7 WHERE ID = 2"));
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("KODU"), QStringLiteral("A2")));
    answerYes(QStringLiteral("1 Adet Seçili Kayıt"));
    // The error prompt is expected with any text. The list is then read again, so it shows the
    // moved row under ID 7.
    nvtest::expectPrompt(Kind::Error, QString());
    QTest::mouseClick(w->DeleteRec, Qt::LeftButton);
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM MUSTERI ORDER BY ID")),
              (QStringList{"1", "3", "7"}));
    EXPECT_EQ(w->tDBG->recordCount(), 3);
    EXPECT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 7));
}

TEST_P(StdAdoRecords, ARowOthersReferToIsRefusedNamingTheirTable)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    answerYes(QStringLiteral("1 Adet Seçili Kayıt"));
    // Customer 1 has payment rows, so the delete is refused. The error text must end with the
    // referring table's name, compared without regard to case.
    nvtest::expectPrompt(Kind::Error, QStringLiteral("İlişkili tablo: "));
    QTest::mouseClick(w->DeleteRec, Qt::LeftButton);
    const auto &shown = nvtest::shownPrompts();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.endsWith(QStringLiteral("İlişkili tablo: MUSHAREKET"),
                                           Qt::CaseInsensitive))
        << shown.back().text.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM MUSTERI ORDER BY ID")),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(w->tDBG->recordCount(), 3);
}

TEST_P(StdAdoRecords, AMandatoryFieldStopsTheSave)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // YOK is not a column of the list and raises nothing; SOYADI, left empty, raises the error.
    w->ZorunluAlanlar = {QStringLiteral("YOK"), QStringLiteral("SOYADI")};
    w->NewRecClick();
    ASSERT_EQ(w->tDBG->state(), nv::db::DataSetState::Insert);
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Yeni"));
    nvtest::expectPrompt(Kind::Error, QStringLiteral(" Alanı Doldurulması Zorunludur\rLütfen "
                                                     "Kaydetmeden Önce Bu Alanı Doldurunuz"));
    QTest::mouseClick(w->BtnKaydet, Qt::LeftButton);
    const auto &shown = nvtest::shownPrompts();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.startsWith(QStringLiteral("SOYADI Alanı"), Qt::CaseInsensitive));
    // The record stays in insert mode on the record page, and nothing is stored.
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Insert);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM MUSTERI")).size(), 3);
}

TEST_P(StdAdoRecords, ASaveOnAWindowOpenedOnItsRecordSetsTheSelectedRecord)
{
    // Opened with 1 and the filter ID=2, the window starts with AP 1, already editing that record.
    TFMusteri *w = open(1, QStringLiteral("ID=2"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->AP, 1);
    ASSERT_EQ(w->tDBG->state(), nv::db::DataSetState::Edit);
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Ayşen"));
    QPointer<TFMusteri> alive(w);
    // In this mode, saving stores the key as the selected record and closes or hides the window;
    // the QPointer covers both outcomes.
    w->BtnKaydetClick();
    EXPECT_EQ(fg().SelectedRecordCode, QStringLiteral("2"));
    EXPECT_EQ(musteri(2, "ADI"), QStringLiteral("Ayşen"));
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_P(StdAdoRecords, SaveAndNewStoresTheRecordAndStartsAnother)
{
    TFMusteri *w = open(1, QStringLiteral("ID=2"));
    ASSERT_TRUE(w);
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Ayşegül"));
    // Save-and-new stores the edit and starts an insert in EKLE mode, resetting AP to 0 and
    // clearing KaydetYeni.
    w->BitBtn10Click();
    EXPECT_EQ(musteri(2, "ADI"), QStringLiteral("Ayşegül"));
    EXPECT_EQ(w->AP, 0);
    EXPECT_FALSE(w->KaydetYeni);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Insert);
    EXPECT_EQ(w->IslemMode, QStringLiteral("EKLE"));

    // A save that fails keeps its record and starts no other.
    w->tDBG->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("A1"));
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Kayıt yapılamadı : "));
    w->BitBtn10Click();
    EXPECT_EQ(w->tDBG->fieldByName(QStringLiteral("KODU"))->asString(), QStringLiteral("A1"));
    EXPECT_FALSE(w->KaydetYeni);
    // The failed insert is cancelled before the test ends.
    w->BtnVazgecClick();
}

TEST_P(StdAdoRecords, ABatchSaveWritesTheMasterFirstOrNothing)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // The list and the notes are reopened with cached updates, so changes stay in memory until the
    // window's save applies them.
    w->tDBG->close();
    w->tDBG->setCachedUpdates(true);
    w->tNot->setCachedUpdates(true);
    w->tDBG->open();
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    w->EditRecClick();
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    // Editing switches to TSR and opens the notes of customer 1.
    ASSERT_TRUE(w->tNot->isActive());
    // The master breaks its unique code; the new note would be stored first as written.
    w->tDBG->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("A2"));
    w->tNot->append();
    w->tNot->fieldByName(QStringLiteral("NOTU"))->setValue(QStringLiteral("yeni not"));
    w->tNot->post();
    nvtest::expectPrompt(Kind::Information, QStringLiteral("Kayıt yapılamadı : "));
    w->BtnKaydetClick();
    // Because the master's write fails, the note is not stored either: only the existing note is
    // there, and customer 1 keeps A1.
    EXPECT_EQ(column(QStringLiteral("SELECT NOTU FROM MUSNOT")), QStringList{"ilk not"});
    EXPECT_EQ(musteri(1, "KODU"), QStringLiteral("A1"));
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));

    // Mended, both are stored.
    w->tDBG->edit();
    w->tDBG->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("B1"));
    w->BtnKaydetClick();
    EXPECT_EQ(musteri(1, "KODU"), QStringLiteral("B1"));
    EXPECT_EQ(column(QStringLiteral("SELECT NOTU FROM MUSNOT ORDER BY NID")),
              (QStringList{"ilk not", "yeni not"}));
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
}

TEST_P(StdAdoRecords, EnteringTheRecordGridSavesANewMasterFirst)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    w->NewRecClick();
    // The new master gets ID 8 by hand so the note's MUSID can be checked below.
    w->tDBG->fieldByName(QStringLiteral("ID"))->setValue(8);
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Yeni"));
    w->tDBG->fieldByName(QStringLiteral("KODU"))->setValue(QStringLiteral("A8"));
    // Focus changes act only in an active window, so the test waits for activation.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Focusing the record page grid stores the pending master first and leaves it in edit mode, so
    // the new note gets MUSID 8.
    w->RDBD->setFocus();
    EXPECT_EQ(musteri(8, "KODU"), QStringLiteral("A8"));
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Edit);
    // Detail rows now belong to a stored master.
    w->tNot->append();
    w->tNot->fieldByName(QStringLiteral("NOTU"))->setValue(QStringLiteral("not"));
    w->tNot->post();
    EXPECT_EQ(column(QStringLiteral("SELECT MUSID FROM MUSNOT WHERE NOTU = 'not'")),
              QStringList{QStringLiteral("8")});
    w->BtnVazgecClick();
}

TEST_P(StdAdoRecords, LeavingTheDetailGridWithChangesAsksToSaveThem)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->BtnDetayClick();
    // BitBtn3 puts the current payment into edit mode on the detail page.
    w->BitBtn3Click();
    ASSERT_EQ(w->tHar->state(), nv::db::DataSetState::Edit);
    w->tHar->fieldByName(QStringLiteral("BORC"))->setValue(250);
    nvtest::expectPrompt(Kind::Question,
                         QStringLiteral("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?"),
                         nv::prompt::Answer::Yes);
    // Moving focus to the detail search edit brings up the save question; Yes posts the change, so
    // the payment of 250 is stored.
    w->EAraD->setFocus();
    EXPECT_EQ(w->tHar->state(), nv::db::DataSetState::Browse);
    EXPECT_EQ(column(QStringLiteral("SELECT BORC FROM MUSHAREKET WHERE BORC > 200")).size(), 1);
}

TEST_P(StdAdoRecords, ThePickerEndsWith99AndTheRecordKey)
{
    // The picker window sees only IDs above 1, which is two rows. Picking the last row ends the
    // modal with mrRecordPicked and sets the selected code to 3.
    nvtest::expectModal(QStringLiteral("FMUSTERI"), [](QDialog *d) {
        auto *w = qobject_cast<TFMusteri *>(d);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->SecModu);
        EXPECT_EQ(w->tDBG->recordCount(), 2);
        w->tDBG->last();
        w->SelectRecClick();
    });
    const int result = ShowStdFormModal(QStringLiteral("TFMusteri"), nullptr, QStringLiteral("ID>1"));
    EXPECT_EQ(result, mrRecordPicked);
    EXPECT_EQ(fg().SelectedRecordCode, QStringLiteral("3"));
}

TEST_P(StdAdoRecords, TheAuditRowMasksThePasswordColumn)
{
    // With list logging on, LogTut writes an audit row for the edit of record 1 under the set
    // user.
    gv().ListLogOn = true;
    FSDM->User = QStringLiteral("AHMET");
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    w->EditRecClick();
    w->tDBG->fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Ahmet"));
    w->tDBG->fieldByName(QStringLiteral("SIFRESI"))->setValue(QStringLiteral("yenigizli"));
    w->LogTut();
    QSqlQuery q = FSDM->DB->runQuery(
        QStringLiteral("SELECT ISLEM, KAYITNO, DEGISIKLIK, ICERIK1 FROM LOG WHERE ISLEM = 'YENILE' "
                       "AND KAYITNO = '1'"),
        {}, true);
    ASSERT_TRUE(q.next());
    const QString changes = q.value(2).toString();
    const QString content = q.value(3).toString();
    // DEGISIKLIK lists changed values as old->new. ICERIK1 shows each field in quotes, with old
    // and new values separated by a tab arrow and the password column shown only as "***". The
    // first line of ICERIK1 ends with the record key.
    EXPECT_TRUE(changes.contains(QStringLiteral("Ali->Ahmet "))) << changes.toStdString();
    EXPECT_FALSE(content.contains(QStringLiteral("gizli"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("\"***\""))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral(" \"Ali\"\t-->\t \"Ahmet\""))) << content.toStdString();
    EXPECT_TRUE(content.split(QStringLiteral("\r\n")).first().endsWith(QStringLiteral(":\"1\"")));
    w->tDBG->cancel();
}

TEST_P(StdAdoRecords, TheRecordHistoryFilterQuotesTheKey)
{
    // The code holds a single quote, written doubled in the SQL literal.
    FSDM->DB->execute(QStringLiteral("UPDATE MUSTERI SET KODU = 'O''Brien' WHERE ID = 1"));
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    w->tDBG->close();
    // With eNotClrCT set, the command text given here is the one used, so KODU is the first
    // column. The history filter takes its key from that column and doubles the quote.
    w->tDBG->eNotClrCT = true;
    w->tDBG->setCommandText(QStringLiteral("SELECT KODU, ADI FROM MUSTERI ORDER BY ID"));
    w->tDBG->open();
    const QString filter = w->RecordHistoryFilter();
    EXPECT_EQ(filter, QStringLiteral("KAYITNO='O''Brien' AND TABLOADI='MUSTERI'"));
    // The viewer's list takes it as it stands.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LOGLISTESI WHERE ") + filter),
              QStringList{QStringLiteral("0")});
}

TEST_P(StdAdoRecords, ARecordPrintWithOneFormTakesTheWindowsName)
{
    QStringList printed;
    // The FR3 hook records each printed file and checks that all three data sets are passed, with
    // the second one open.
    stdAdoHooks().runFr3 = [&](const QString &file, nv::db::DataSet *m, nv::db::DataSet *rd,
                               nv::db::DataSet *d) {
        printed << file;
        EXPECT_TRUE(m && rd && d);
        EXPECT_TRUE(rd->isActive());
    };
    RegisterFormClass<TFRPFSec>(QStringLiteral("TFRPFSec"));
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // With one form in the Raporlar section, no chooser appears and the window's own name is
    // printed. The print also writes 'FRF Dizaynı Kullan=1' into the layout file.
    home->writeFile(QStringLiteral("Tnm/FMUSTERI.Tnm"),
                    QStringLiteral("[Raporlar]\nKart Formu=BASKA\n").toUtf8());
    w->EditRecClick();
    w->KYazClick();
    EXPECT_EQ(printed, QStringList{QStringLiteral("FMUSTERI.FR3")});
    EXPECT_TRUE(home->readFile(QStringLiteral("Tnm/FMUSTERI.Tnm")).contains("FRF Dizaynı Kullan=1"));

    // Two forms: the chooser's 10 ends the print, otherwise the chosen form's value.
    home->writeFile(QStringLiteral("Tnm/FMUSTERI.Tnm"),
                    QStringLiteral("[Raporlar]\nKart Formu=BASKA\nZarf=ZARF\n").toUtf8());
    // The chooser returns 10, which ends the print, so the printed list does not grow.
    nvtest::expectModal(QStringLiteral("FRPFSEC"), 10);
    w->EditRecClick();
    w->KYazClick();
    EXPECT_EQ(printed.size(), 1);
    // Selecting row 1 of LB and confirming prints the second form's value, ZARF.
    nvtest::expectModal(QStringLiteral("FRPFSEC"), [](QDialog *d) {
        d->findChild<QListWidget *>(QStringLiteral("LB"))->setCurrentRow(1);
        d->done(mrOk);
    });
    w->EditRecClick();
    w->KYazClick();
    EXPECT_EQ(printed.last(), QStringLiteral("ZARF.FR3"));
    // The hooks and the chooser registration are reset at the end of this test; the fixture's
    // TearDown does not reset them.
    stdAdoHooks() = {};
    UnregisterFormClass(QStringLiteral("TFRPFSec"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StdAdoRecords, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
