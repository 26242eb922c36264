// Lookup combos over real tables on both back ends: bound on a lookup field, bound on a plain
// field with a list of its own, unbound; the header switch, the hooks and Alt+Down.
#include "grid_fixture.h"
#include "platform/grid/editors/lookup_combo.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeView>

using namespace nv::db;
using namespace nv::grid;

namespace
{

class LookupComboTest : public gridtest::GridDbTest
{
protected:
    void tablesReady() override
    {
        openUlke();
        openKisi();
        source.setDataSet(&kisi);
        list.setDataSet(&ulke);
    }

    // Chooses the next row of a closed combo with the arrow key, as a user does.
    static void chooseNext(QWidget *combo)
    {
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo, Qt::Key_Down);
    }

    DataSource source;
    DataSource list;
    gridtest::EditorWindow win;
};

TEST_P(LookupComboTest, BoundOnALookupFieldItWritesTheKeyField)
{
    auto *combo = win.add(new DBLookupCombo);
    combo->setDataSource(&source);
    combo->setDataField("ULKEADI");
    ASSERT_TRUE(win.show());
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("Türkiye"));
    EXPECT_EQ(combo->editValue().toInt(), 1);
    chooseNext(combo);
    EXPECT_EQ(kisi.state(), DataSetState::Edit);
    win.leave();
    EXPECT_EQ(kisi.fieldByName("ULKE")->asInteger(), 2);
    EXPECT_EQ(kisi.fieldByName("ULKEADI")->asString(), QString::fromUtf8("İran"));
    kisi.post();
    EXPECT_EQ(scalar("SELECT ULKE FROM KISI WHERE ID = 1").toInt(), 2);
    // A key without a row in the list shows an empty box.
    kisi.last();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(combo->editValue().toInt(), 9);
}

TEST_P(LookupComboTest, BoundOnAPlainFieldItWritesThatFieldFromItsOwnList)
{
    auto *combo = win.add(new DBLookupCombo);
    combo->setDataSource(&source);
    combo->setDataField("ADET");
    combo->setListSource(&list);
    combo->setKeyFieldNames("KODU");
    combo->setListFieldNames("ADI");
    ASSERT_TRUE(win.show());
    EXPECT_EQ(combo->currentText(), ""); // ADET 3 is no KODU
    kisi.edit();
    kisi.fieldByName("ADET")->setValue(1);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("Türkiye"));
    chooseNext(combo);
    win.leave();
    EXPECT_EQ(kisi.fieldByName("ADET")->asInteger(), 2);
    EXPECT_EQ(kisi.fieldByName("ULKE")->asInteger(), 1);
    // A value set by code is a change like the user's, handed in by the post.
    combo->setEditValue(1);
    kisi.post();
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE ID = 1").toInt(), 1);
}

TEST_P(LookupComboTest, UnboundItGivesItsEditValueAndTellsEachChange)
{
    auto *combo = win.add(new LookupCombo);
    combo->setListSource(&list);
    combo->setKeyFieldNames("KODU");
    combo->setListFieldNames("ADI;KODU");
    int changes = 0;
    QObject::connect(combo, &LookupComboBase::editValueChanged, [&] { ++changes; });
    ASSERT_TRUE(win.show());
    EXPECT_TRUE(combo->editValue().isNull());
    combo->setEditValue(2);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("İran"));
    EXPECT_EQ(changes, 1);
    combo->setEditValue("1"); // the key's kind decides
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("Türkiye"));
    chooseNext(combo);
    EXPECT_EQ(combo->editValue().toInt(), 2);
    EXPECT_EQ(changes, 3);
    // The list's columns are the list fields, in their order.
    QTreeView *view = combo->listView();
    EXPECT_EQ(view->header()->visualIndex(ulke.fieldByName("ADI")->index()), 0);
    EXPECT_FALSE(view->isColumnHidden(ulke.fieldByName("KODU")->index()));
    // The value stays with its row when the list changes under it.
    ulke.setFilterText("KODU > 1");
    ulke.setFiltered(true);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("İran"));
    combo->setEditValue(1);
    EXPECT_EQ(combo->currentText(), ""); // filtered out
    ulke.setFiltered(false);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("Türkiye"));
}

TEST_P(LookupComboTest, AListFilterListsItsRowsAndStillShowsAValueItLeavesOut)
{
    conn.execute(QString::fromUtf8("INSERT INTO ULKE VALUES (3, 'Irak'), (4, 'Mısır')"));
    ulke.close();
    ulke.open();
    auto *combo = win.add(new LookupCombo);
    combo->setListSource(&list);
    combo->setKeyFieldNames("KODU");
    combo->setListFieldNames("ADI");
    bool evenOnly = true;
    combo->setListFilter([&evenOnly](const DataSet &ds, int row) {
        return !evenOnly || ds.fieldValue(row, ds.fieldByName("KODU")->index()).toInt() % 2 == 0;
    });
    ASSERT_TRUE(win.show());
    struct Case
    {
        int value;
        const char *shown;
        int index; // in the box's list
    };
    const Case cases[] = {{2, "İran", 0}, {4, "Mısır", 1}, {3, "Irak", -1}, {9, "", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        combo->setEditValue(c.value);
        EXPECT_EQ(combo->shownText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(combo->currentIndex(), c.index);
    }
    EXPECT_EQ(combo->count(), 2);
    // Choosing and stepping go by the listed rows.
    combo->setEditValue(2);
    chooseNext(combo);
    EXPECT_EQ(combo->editValue().toInt(), 4);
    Q_EMIT combo->activated(0);
    EXPECT_EQ(combo->editValue().toInt(), 2);
    // A changed filter applies when asked; the list's rows change through it.
    evenOnly = false;
    combo->refilter();
    EXPECT_EQ(combo->count(), 4);
    combo->setEditValue(3);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_P(LookupComboTest, HeaderSwitchHooksInOrderAndAltDownDropsTheList)
{
    auto *combo = win.add(new LookupCombo);
    combo->setListSource(&list);
    combo->setKeyFieldNames("KODU");
    combo->setListFieldNames("ADI");
    EXPECT_TRUE(combo->headerVisible());
    combo->setHeaderVisible(false);
    QStringList ran;
    combo->onEnter = [&](QWidget *) { ran << "enter"; };
    combo->onInitPopup = [&](QWidget *) { ran << "popup"; };
    combo->onChange = [&](QWidget *) { ran << "change"; };
    combo->onExit = [&](QWidget *) { ran << "exit"; };
    ASSERT_TRUE(win.show());
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_TRUE(combo->listView()->header()->isHidden());
    combo->hidePopup();
    QTest::keyClick(combo, Qt::Key_Down);
    win.leave();
    EXPECT_EQ(ran, QStringList({"enter", "popup", "change", "exit"}));

    // By call, and with the header switched back on.
    combo->setHeaderVisible(true);
    combo->dropDown();
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_FALSE(combo->listView()->header()->isHidden());
    combo->hidePopup();
    EXPECT_EQ(ran.count("popup"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, LookupComboTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
