// The table wizard's choice of table, fields and their order, through its named controls.
#include "table_wizard_fixture.h"

#include <QPushButton>

using namespace nvtest;

namespace {

// Text of the first item in the field list, the entry that ticks every field at once; the tests
// pass it to toggle and ticked like any field name.
const QString kAll = QStringLiteral("* (Tümü)");

// A null item counts as not enabled, so a field name missing from the list fails the check instead
// of dereferencing null.
bool fieldItemEnabled(QListWidgetItem *item)
{
    return item && item->flags().testFlag(Qt::ItemIsEnabled);
}

} // namespace

// At open, the table box holds the tables and the view in the order shown, with no system tables
// and nothing chosen (index -1); neither it nor any sort box takes typed text, and cxButton2 stays
// off while no field is chosen.
TEST_P(TableWizardTest, ListsTablesAndViewsWithoutSystemTables)
{
    auto w = openWizard();
    QStringList items;
    for (int i = 0; i < w->txtTables->count(); ++i)
        items << w->txtTables->itemText(i);
    EXPECT_EQ(items, spelled(QStringList{"MUSTERI", "PERSONEL", "Satış Özeti", "USER"}));
    EXPECT_EQ(w->txtTables->currentIndex(), -1);
    EXPECT_FALSE(w->txtTables->isEditable());
    for (QComboBox *box : w->txtSort)
        EXPECT_FALSE(box->isEditable());
    EXPECT_FALSE(w->cxButton2->isEnabled());
}

TEST_P(TableWizardTest, AllFieldsChoosesTheTableOrderAndLocksTheFieldItems)
{
    auto w = openWizard();
    chooseTable(*w, "MUSTERI");
    QStringList items;
    for (int i = 0; i < w->lstFields->count(); ++i)
        items << w->lstFields->item(i)->text();
    // The check list puts the all entry first and then the fields by name (ADI before ID), while
    // the chosen list at 47 follows the table's own column order.
    EXPECT_EQ(items, QStringList{kAll} + spelled(QStringList{"ADI", "ID", "ORDER", "SEHIR",
                                                             "SOY AD"}));

    // SEHIR is ticked before the all entry, yet ticking all rebuilds the chosen list in table
    // order, so SEHIR ends up last rather than first.
    toggle(*w, "SEHIR");
    toggle(*w, kAll);
    ASSERT_TRUE(ticked(*w, kAll));
    EXPECT_EQ(chosen(*w), spelled(QStringList{"ID", "ADI", "SOY AD", "ORDER", "SEHIR"}));
    // While all is ticked, each field item is disabled, so a field can't be unticked on its own.
    for (const char *f : {"ID", "ADI", "SOY AD", "ORDER", "SEHIR"})
        EXPECT_FALSE(fieldItemEnabled(fieldItem(*w, f))) << f;
    EXPECT_TRUE(w->cxButton2->isEnabled());

    // With all ticked, no chosen field can be removed, but reordering still works: ADI is second,
    // so Up is on.
    selectChosen(*w, "ADI");
    EXPECT_FALSE(w->ARemove->isEnabled());
    EXPECT_FALSE(w->btnRemove->isEnabled());
    EXPECT_TRUE(w->AUp->isEnabled());
    // A disabled field item does not tick.
    toggle(*w, "ADI");
    EXPECT_FALSE(ticked(*w, "ADI"));
    EXPECT_EQ(chosen(*w).size(), 5);

    // Unticking all keeps only the fields ticked one by one before it, here SEHIR alone, and
    // enables the items again.
    toggle(*w, kAll);
    EXPECT_FALSE(ticked(*w, kAll));
    EXPECT_EQ(chosen(*w), spelled(QStringList{"SEHIR"}));
    EXPECT_TRUE(fieldItemEnabled(fieldItem(*w, "ADI")));
    EXPECT_TRUE(ticked(*w, "SEHIR"));
}

TEST_P(TableWizardTest, TickedFieldsAreAppendedAndUntickedOnesTakenOut)
{
    auto w = openWizard();
    chooseTable(*w, "MUSTERI");
    // Ticked fields go to the end of the chosen list in tick order, not table order; unticking ADI
    // takes it from the middle and leaves the others as they were. cxButton2 stays on until the
    // list is empty.
    toggle(*w, "SOY AD");
    toggle(*w, "ADI");
    toggle(*w, "ID");
    EXPECT_EQ(chosen(*w), spelled(QStringList{"SOY AD", "ADI", "ID"}));
    toggle(*w, "ADI");
    EXPECT_EQ(chosen(*w), spelled(QStringList{"SOY AD", "ID"}));
    EXPECT_TRUE(w->cxButton2->isEnabled());
    toggle(*w, "SOY AD");
    toggle(*w, "ID");
    EXPECT_TRUE(chosen(*w).isEmpty());
    EXPECT_FALSE(w->cxButton2->isEnabled());
}

TEST_P(TableWizardTest, ChangingTheTableKeepsOnlySortsOfFieldsItHas)
{
    auto w = openWizard();
    chooseTable(*w, "MUSTERI");
    toggle(*w, "ADI");
    toggle(*w, "SEHIR");
    // Sort slots are numbered from 1, and sorts returns all six. After switching to PERSONEL, slot
    // 1 keeps ADI and slot 3 keeps SOY AD, while ORDER (slot 2) and SEHIR (slot 5) are cleared
    // because PERSONEL lacks them. The slots do not close up.
    setSort(*w, 1, "ADI");
    setSort(*w, 2, "ORDER");
    setSort(*w, 3, "SOY AD");
    setSort(*w, 5, "SEHIR");
    // The sort list is the table's fields in its order, after the empty entry.
    EXPECT_EQ(w->repFieldList->stringList(),
              QStringList{QString()} +
                  spelled(QStringList{"ID", "ADI", "SOY AD", "ORDER", "SEHIR"}));

    // Choosing another table drops every chosen field and turns cxButton2 off. The check list
    // becomes the all entry plus PERSONEL's four fields, 5 items, with the quoted name KOD"NO
    // listed as is.
    chooseTable(*w, "PERSONEL");
    EXPECT_TRUE(chosen(*w).isEmpty());
    EXPECT_FALSE(ticked(*w, "ADI"));
    EXPECT_FALSE(w->cxButton2->isEnabled());
    EXPECT_EQ(sorts(*w), (QStringList{spelled("ADI"), "", "SOY AD", "", "", ""}));
    EXPECT_EQ(w->repFieldList->stringList(),
              QStringList{QString()} + spelled(QStringList{"ID", "ADI", "SOY AD", "KOD\"NO"}));
    EXPECT_EQ(w->lstFields->count(), 5);
}

TEST_P(TableWizardTest, RefreshKeepsAListedTableAndClearsADroppedOne)
{
    auto w = openWizard();
    chooseTable(*w, "PERSONEL");
    toggle(*w, "ADI");
    setSort(*w, 1, "ADI");
    database->exec({"CREATE TABLE YENI (KOD integer)"});

    // cxButton1 reloads the table list: the new YENI shows up, and the still-listed PERSONEL stays
    // chosen with its chosen fields.
    QTest::mouseClick(w->cxButton1, Qt::LeftButton);
    EXPECT_GE(w->txtTables->findText(spelled("YENI")), 0);
    EXPECT_EQ(w->txtTables->currentText(), spelled("PERSONEL"));
    EXPECT_EQ(chosen(*w), spelled(QStringList{"ADI"}));
    EXPECT_TRUE(w->cxButton2->isEnabled());

    database->exec({"DROP TABLE PERSONEL"});
    // Once the chosen table is gone, the refresh clears the choice, the check list, the chosen
    // fields and all six sort slots.
    QTest::mouseClick(w->cxButton1, Qt::LeftButton);
    EXPECT_EQ(w->txtTables->findText(spelled("PERSONEL")), -1);
    EXPECT_EQ(w->txtTables->currentText(), QString());
    EXPECT_EQ(w->lstFields->count(), 0);
    EXPECT_TRUE(chosen(*w).isEmpty());
    EXPECT_EQ(sorts(*w), QStringList(6, QString()));
    EXPECT_FALSE(w->cxButton2->isEnabled());
}

TEST_P(TableWizardTest, UpAndDownStopAtTheEndsAndKeepTheFieldSelected)
{
    auto w = openWizard();
    chooseTable(*w, "MUSTERI");
    for (const char *f : {"ID", "ADI", "SEHIR"})
        toggle(*w, f);
    // Up and Down stay off until a chosen field is selected.
    EXPECT_FALSE(w->AUp->isEnabled());
    EXPECT_FALSE(w->ADown->isEnabled());
    selectChosen(*w, "ID");

    enum How { UpButton, DownButton, CtrlUp, CtrlDown };
    struct Step
    {
        How how;
        QStringList order;
        bool upEnabled;
        bool downEnabled;
    };
    // Each step gives the order and button states expected after its action. ID starts at the top,
    // so the first Ctrl+Up and the click on the disabled Up change nothing. Two downward steps
    // take it to the bottom, where Down turns off and further downward steps do nothing. Ctrl+Up
    // and Up then bring it back to the top.
    const Step steps[] = {
        {CtrlUp, {"ID", "ADI", "SEHIR"}, false, true},
        {UpButton, {"ID", "ADI", "SEHIR"}, false, true},
        {CtrlDown, {"ADI", "ID", "SEHIR"}, true, true},
        {DownButton, {"ADI", "SEHIR", "ID"}, true, false},
        {CtrlDown, {"ADI", "SEHIR", "ID"}, true, false},
        {DownButton, {"ADI", "SEHIR", "ID"}, true, false},
        {CtrlUp, {"ADI", "ID", "SEHIR"}, true, true},
        {UpButton, {"ID", "ADI", "SEHIR"}, false, true},
    };
    // n is the step's index, printed with each failed expectation.
    int n = 0;
    for (const Step &s : steps) {
        switch (s.how) {
        case UpButton:
            QTest::mouseClick(w->btnUp, Qt::LeftButton);
            break;
        case DownButton:
            QTest::mouseClick(w->btnDown, Qt::LeftButton);
            break;
        case CtrlUp:
            QTest::keyClick(w->lstVisibleFlds, Qt::Key_Up, Qt::ControlModifier);
            break;
        case CtrlDown:
            QTest::keyClick(w->lstVisibleFlds, Qt::Key_Down, Qt::ControlModifier);
            break;
        }
        EXPECT_EQ(chosen(*w), spelled(s.order)) << "step " << n;
        // After every move the moved field must still be the selected one, and the action and its
        // button must agree.
        EXPECT_EQ(selectedChosen(*w), spelled("ID")) << "step " << n;
        EXPECT_EQ(w->AUp->isEnabled(), s.upEnabled) << "step " << n;
        EXPECT_EQ(w->btnUp->isEnabled(), s.upEnabled) << "step " << n;
        EXPECT_EQ(w->ADown->isEnabled(), s.downEnabled) << "step " << n;
        EXPECT_EQ(w->btnDown->isEnabled(), s.downEnabled) << "step " << n;
        ++n;
    }
}

TEST_P(TableWizardTest, RemoveUnticksTheFieldInTheCheckList)
{
    auto w = openWizard();
    chooseTable(*w, "MUSTERI");
    toggle(*w, "ADI");
    toggle(*w, "SOY AD");
    // The removal is done from the cxTabSheet2 page; ARemove stays off until a chosen field is
    // selected.
    w->cxPageControl1->setCurrentWidget(w->cxTabSheet2);
    EXPECT_FALSE(w->ARemove->isEnabled());
    selectChosen(*w, "ADI");
    ASSERT_TRUE(w->btnRemove->isEnabled());

    // Removing ADI from the chosen list also unticks it in the check list, leaves SOY AD ticked
    // and turns ARemove off again.
    QTest::mouseClick(w->btnRemove, Qt::LeftButton);
    EXPECT_EQ(chosen(*w), QStringList{"SOY AD"});
    EXPECT_FALSE(ticked(*w, "ADI"));
    EXPECT_TRUE(ticked(*w, "SOY AD"));
    EXPECT_FALSE(w->ARemove->isEnabled());

    // Ticking ADI again appends it after SOY AD instead of restoring its old place.
    toggle(*w, "ADI");
    EXPECT_EQ(chosen(*w), (QStringList{"SOY AD", spelled("ADI")}));
}

// Each test runs once for every back end in AllBackends, with the back end's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, TableWizardTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
