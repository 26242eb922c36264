// The data-aware editors over real tables on both back ends, in a shown window offscreen:
// automatic edit, writing on exit and on "update record", refreshing as the dataset moves,
// a refused value, and the data-aware marker.
#include "grid_fixture.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/ui/data_aware.h"

#include <QApplication>
#include <QTest>

using namespace nv::db;
using namespace nv::grid;

namespace
{

class DBEditorsTest : public gridtest::GridDbTest
{
protected:
    void tablesReady() override
    {
        openUlke();
        // Gives TUTAR a display format and TEL an edit mask; the tests further down check both.
        openKisi([](FieldDef &d) {
            if (d.name == "TUTAR")
                d.properties.displayFormat = "#,##0.00";
            if (d.name == "TEL")
                d.properties.editMask = "000-0000;0;_";
        });
        source.setDataSet(&kisi);
    }

    // Binds the editor to the shared source and the field, then adds it to the window, which
    // returns it.
    template <class E> E *bound(E *editor, const char *field)
    {
        editor->setDataSource(&source);
        editor->setDataField(field);
        return win.add(editor);
    }

    // Replaces the edit's text by typing, as a user does.
    static void retype(QWidget *edit, const QString &text)
    {
        edit->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects all, so the typed text replaces the old text instead of being appended.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    DataSource source;
    gridtest::EditorWindow win;
};

TEST_P(DBEditorsTest, TypingEditsTheRowAndLeavingWritesTheFieldWithoutPosting)
{
    auto *ad = bound(new DBEdit, "AD");
    ASSERT_TRUE(win.show());
    EXPECT_EQ(ad->text(), "ali");
    EXPECT_FALSE(ad->isReadOnly());
    // Typing puts the dataset into Edit through automatic edit, but the field takes the text only
    // when the focus leaves.
    retype(ad, "alim");
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "ali"); // not before the focus leaves
    win.leave();
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "alim");
    // Leaving writes the field but does not post, so the table still holds "ali" until post.
    EXPECT_EQ(kisi.state(), DataSetState::Edit); // an editor never posts
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ali");
    kisi.post();
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "alim");
}

TEST_P(DBEditorsTest, WithoutAutomaticEditABrowsingDatasetTakesNoChange)
{
    // With automatic edit off, a browsing dataset makes the editors read-only or ignore their
    // input.
    source.setAutoEdit(false);
    auto *ad = bound(new DBEdit, "AD");
    auto *aktif = bound(new DBCheckBox("Aktif"), "AKTIF");
    auto *ulkeCombo = bound(new DBLookupCombo, "ULKEADI");
    ASSERT_TRUE(win.show());
    EXPECT_TRUE(ad->isReadOnly());
    retype(ad, "x");
    aktif->click();
    ulkeCombo->setFocus(Qt::TabFocusReason);
    // Down would pick another country. The combo still shows the old one, as the checks after
    // leaving show.
    QTest::keyClick(ulkeCombo, Qt::Key_Down);
    win.leave();
    EXPECT_EQ(ad->text(), "ali");
    EXPECT_TRUE(aktif->isChecked());
    EXPECT_EQ(ulkeCombo->currentText(), QString::fromUtf8("Türkiye"));
    EXPECT_EQ(kisi.state(), DataSetState::Browse);
    EXPECT_FALSE(kisi.modified());

    // Once the dataset edits, the same editors take changes.
    kisi.edit();
    EXPECT_FALSE(ad->isReadOnly());
    retype(ad, "x");
    win.leave();
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "x");
}

TEST_P(DBEditorsTest, EditorsFollowTheDatasetButNotWhileItsControlsAreDisabled)
{
    auto *ad = bound(new DBEdit, "AD");
    auto *ulkeAdi = bound(new DBEdit, "ULKEADI");
    // Counts dataChanged so the test can show that enabling sends exactly one.
    int told = 0;
    QObject::connect(&source, &DataSource::dataChanged, [&] { ++told; });
    kisi.next();
    EXPECT_EQ(ad->text(), "veli");
    EXPECT_EQ(ulkeAdi->text(), QString::fromUtf8("İran"));
    // While controls are disabled, moving and editing reach no editor. Enabling sends one
    // dataChanged, and the editors then show the current row.
    kisi.disableControls();
    kisi.next();
    kisi.edit();
    kisi.fieldByName("AD")->setValue("AYSE");
    told = 0;
    EXPECT_EQ(ad->text(), "veli");
    kisi.enableControls();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ad->text(), "AYSE");
    EXPECT_EQ(ulkeAdi->text(), "");
    // A value set by code shows at once, the lookup it changes too.
    kisi.fieldByName("ULKE")->setValue(1);
    EXPECT_EQ(ulkeAdi->text(), QString::fromUtf8("Türkiye"));
    // Cancel brings back the stored "ayse".
    kisi.cancel();
    EXPECT_EQ(ad->text(), "ayse");
    // A closed dataset, or a disabled source, shows nothing.
    source.setEnabled(false);
    EXPECT_EQ(ad->text(), "");
    source.setEnabled(true);
    EXPECT_EQ(ad->text(), "ayse");
    kisi.close();
    EXPECT_EQ(ad->text(), "");
}

TEST_P(DBEditorsTest, UpdateRecordHandsInAnOpenEditBeforeThePost)
{
    auto *ad = bound(new DBEdit, "AD");
    auto *notlar = bound(new DBMemo, "NOTLAR");
    ASSERT_TRUE(win.show());
    // In a memo, Return adds a new line, so the stored value gets "\n" between the two parts.
    retype(notlar, "bir");
    QTest::keyClick(notlar, Qt::Key_Return); // a new line, not a move
    QTest::keyClicks(notlar, "satir");
    // Moving the focus to AD hands in the memo. AD's own text is still pending, and post hands it
    // in.
    retype(ad, "veli2"); // the focus stays in the edit
    EXPECT_EQ(QApplication::focusWidget(), ad);
    kisi.post();
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "veli2");
    EXPECT_EQ(scalar("SELECT NOTLAR FROM KISI WHERE ID = 1").toString(), "bir\nsatir");
    // Moving off a changed row hands in and posts it as well.
    retype(ad, "ali3");
    // Moving off a changed row hands in and posts it; the editor then shows the next row's "veli".
    kisi.next();
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ali3");
    EXPECT_EQ(ad->text(), "veli");
}

TEST_P(DBEditorsTest, AValueOfTheWrongKindIsRefusedAndKeepsTheTextAndTheFocus)
{
    auto *adet = bound(new DBEdit, "ADET");
    ASSERT_TRUE(win.show());
    // "12a" is not an integer. Leaving shows an error prompt, keeps the field at 3, and returns
    // the focus with the text kept.
    retype(adet, "12a");
    nvtest::expectPrompt(nv::prompt::Kind::Error, "'12a' is not a valid integer value");
    win.leave();
    QCoreApplication::processEvents();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(kisi.fieldByName("ADET")->asInteger(), 3);
    EXPECT_EQ(adet->text(), "12a");
    EXPECT_EQ(QApplication::focusWidget(), adet);

    // The same value handed in by a post stops the post; nothing is written.
    EXPECT_THROW(kisi.post(), nv::Error);
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE ID = 1").toInt(), 3);
    // Corrected, it goes.
    retype(adet, "12");
    win.leave();
    kisi.post();
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE ID = 1").toInt(), 12);
}

TEST_P(DBEditorsTest, AnEditShowsTheDisplayTextAndEditsTheEditTextThroughItsMask)
{
    auto *tutar = bound(new DBEdit, "TUTAR");
    auto *tel = bound(new DBEdit, "TEL");
    ASSERT_TRUE(win.show());
    // Unfocused, the edit shows the display format, "1.234,50". Focused, it shows the edit text,
    // "1234,5".
    EXPECT_EQ(tutar->text(), "1.234,50");
    tutar->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tutar->text(), "1234,5");
    QTest::keyClick(tutar, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tutar, "99,9");
    win.leave();
    // After leaving, the display format shows again: "99,9" is stored as 99.9 and shown as
    // "99,90".
    EXPECT_EQ(tutar->text(), "99,90");
    EXPECT_DOUBLE_EQ(kisi.fieldByName("TUTAR")->asFloat(), 99.9);

    // The mask's literals are shown but not stored (save-literals 0).
    EXPECT_EQ(tel->inputMask(), "999-9999;_");
    tel->setFocus(Qt::TabFocusReason);
    tel->setCursorPosition(0);
    // Puts the cursor at 0 so the digits fill the mask from the start.
    QTest::keyClicks(tel, "5551234");
    EXPECT_EQ(tel->displayText(), "555-1234");
    win.leave();
    EXPECT_EQ(kisi.fieldByName("TEL")->asString(), "5551234");
    kisi.post();
    EXPECT_EQ(scalar("SELECT TEL FROM KISI WHERE ID = 1").toString(), "5551234");
    EXPECT_EQ(tel->displayText(), "555-1234");
}

TEST_P(DBEditorsTest, CheckBoxComboAndDateEditWriteTheirValues)
{
    auto *aktif = bound(new DBCheckBox("Aktif"), "AKTIF");
    auto *ad = bound(new DBComboBox, "AD");
    ad->setItems({"ali", "veli", "deniz"});
    auto *tarih = bound(new DBDateEdit, "TARIH");
    ASSERT_TRUE(win.show());
    EXPECT_TRUE(aktif->isChecked());
    EXPECT_EQ(ad->currentIndex(), 0);
    EXPECT_EQ(tarih->value(), QDate(2024, 3, 20));

    aktif->setFocus(Qt::TabFocusReason);
    aktif->click();
    ad->setFocus(Qt::TabFocusReason);
    // Only the item's text changes, not its stored value. Two Downs from index 0 reach index 2 and
    // write "deniz".
    ad->setItemText(2, "Deniz (çeviri)"); // a translated item keeps its stored value
    QTest::keyClick(ad, Qt::Key_Down);
    QTest::keyClick(ad, Qt::Key_Down);
    tarih->setFocus(Qt::TabFocusReason);
    tarih->setValue(QDate(2024, 4, 1));
    win.leave();
    EXPECT_FALSE(kisi.fieldByName("AKTIF")->asBoolean());
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "deniz");
    // The date changes; the time of day the field held stays.
    EXPECT_EQ(kisi.fieldByName("TARIH")->asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(10, 5)));
    kisi.post();
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "deniz");

    // A text typed into the combo is stored as it stands; an emptied date edit writes null.
    kisi.last();
    // On the last row a null AKTIF shows unchecked and a null TARIH shows an empty date edit.
    EXPECT_FALSE(aktif->isChecked()); // null shows unchecked
    EXPECT_TRUE(tarih->isEmpty());
    retype(ad, "yeni ad");
    tarih->setFocus(Qt::TabFocusReason);
    tarih->setValue(QDate(2025, 1, 2));
    win.leave();
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "yeni ad");
    tarih->setFocus(Qt::TabFocusReason);
    // An invalid QDate empties the date edit, which then writes null.
    tarih->setValue(QDate());
    win.leave();
    EXPECT_TRUE(kisi.fieldByName("TARIH")->isNull());
}

TEST_P(DBEditorsTest, EveryBoundEditorCarriesTheMarkerOfItsKind)
{
    // Each editor is paired with the kind name that dataAwareKind must return for it.
    const std::pair<QWidget *, const char *> editors[] = {
        {new DBEdit, "DBEdit"},         {new DBMemo, "DBMemo"},
        {new DBCheckBox, "DBCheckBox"}, {new DBComboBox, "DBComboBox"},
        {new DBDateEdit, "DBDateEdit"}, {new DBLookupCombo, "DBLookupCombo"},
    };
    for (const auto &[w, kind] : editors) {
        win.add(w);
        EXPECT_TRUE(nv::ui::isDataAware(w)) << kind;
        EXPECT_EQ(nv::ui::dataAwareKind(w), kind);
    }
    // The spare widget, a plain DateEdit and a plain LookupCombo are not data-aware.
    EXPECT_FALSE(nv::ui::isDataAware(win.spare()));
    EXPECT_FALSE(nv::ui::isDataAware(win.add(new DateEdit)));
    EXPECT_FALSE(nv::ui::isDataAware(win.add(new LookupCombo)));
}

TEST_P(DBEditorsTest, HooksRunOnEnterChangeKeyAndExitAndTheHintShowsWhenSwitchedOn)
{
    auto *ad = bound(new DBEdit, "AD");
    QStringList ran;
    ad->onEnter = [&](QWidget *) { ran << "enter"; };
    ad->onExit = [&](QWidget *) { ran << "exit"; };
    ad->onChange = [&](QWidget *) { ran << "change"; };
    // F3 is recorded and swallowed by setting key to 0, so only End and X reach the edit: "ali"
    // becomes "alix".
    ad->onKeyDown = [&](QWidget *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3) {
            ran << "F3";
            key = 0;
        }
    };
    ASSERT_TRUE(win.show());
    ad->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ad, Qt::Key_End);
    QTest::keyClick(ad, Qt::Key_X);
    QTest::keyClick(ad, Qt::Key_F3);
    win.leave();
    EXPECT_EQ(ran, QStringList({"enter", "change", "F3", "exit"}));
    EXPECT_EQ(kisi.fieldByName("AD")->asString(), "alix");
    // A value shown by the dataset is no change.
    ran.clear();
    // A value shown because the dataset moved runs no onChange.
    kisi.next();
    EXPECT_TRUE(ran.isEmpty());

    ad->setHint(QString::fromUtf8("Kayıt seçimi için F3 e basınız"));
    // A hint becomes the tooltip only once setShowHint(true) is called.
    EXPECT_TRUE(ad->toolTip().isEmpty());
    ad->setShowHint(true);
    EXPECT_EQ(ad->toolTip(), QString::fromUtf8("Kayıt seçimi için F3 e basınız"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DBEditorsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
