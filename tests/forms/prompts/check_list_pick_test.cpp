// The check-list picker over the shared scratch dataset and the branch picker, on both back
// ends.
#include "modal_script.h"
#include "nvtest.h"
#include "qt_print.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/prompts/check_list_pick.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace nv::forms;
using nv::core::FSDM;

namespace {

// One shown item with its check state, compared whole against the expected lists.
struct Item
{
    QString text;
    bool checked;
    bool operator==(const Item &o) const { return text == o.text && checked == o.checked; }
};
// Lets gtest print an Item in failure messages as its text followed by [x] or [ ].
void PrintTo(const Item &i, std::ostream *os)
{
    *os << i.text.toStdString() << (i.checked ? " [x]" : " [ ]");
}

// Reads the dialog's CLB list in shown order; the dialog must be a TFLCSecim.
std::vector<Item> itemsOf(QDialog *w)
{
    std::vector<Item> out;
    const auto *clb = static_cast<TFLCSecim *>(w)->CLB;
    for (int i = 0; i < clb->count(); ++i)
        out.push_back({clb->item(i)->text(), clb->item(i)->checkState() == Qt::Checked});
    return out;
}

// Checks or unchecks the item of the key.
void setChecked(QDialog *w, const QString &key, bool on)
{
    const auto *clb = static_cast<TFLCSecim *>(w)->CLB;
    for (int i = 0; i < clb->count(); ++i)
        if (CheckListItemKey(clb->item(i)->text()) == key)
            clb->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Each test adds four SUBELER rows. Ordered by SUBEID their codes are 02, 020, 01 and 03, so 02 is
// a prefix of 020 and the list order differs from the order of the codes.
class CheckListPickTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FSDM->DB->execute("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES "
                          "(1,'02','Sahil'),(2,'020','Dağ'),(3,'01','Merkez'),(4,'03','Göl')");
    }
    static constexpr const char *kSql = "SELECT SUBEKODU FROM SUBELER ORDER BY SUBEID";
};

// The current selection is a comma-framed list of keys. ',02,' checks 02 but not 020, ',020,'
// checks only 020, and the unframed '02,01' checks nothing. Once 03 is also checked and Aktar
// clicked, the result is the checked keys in list order, framed in commas.
TEST_P(CheckListPickTest, AKeyIsCheckedOnlyWhenItStandsFramedInTheSelection)
{
    const QString sql = "SELECT SUBEKODU || ' ' || SUBEADI FROM SUBELER ORDER BY SUBEID";
    const QString dag = QString::fromUtf8("020 Dağ"), gol = QString::fromUtf8("03 Göl");
    const struct
    {
        const char *current;
        std::vector<Item> shown;
        const char *taken; // after 03 is checked as well
    } cases[] = {
        {",02,", {{"02 Sahil", true}, {dag, false}, {"01 Merkez", false}, {gol, false}},
         ",02,03,"},
        {",020,", {{"02 Sahil", false}, {dag, true}, {"01 Merkez", false}, {gol, false}},
         ",020,03,"},
        {"02,01", {{"02 Sahil", false}, {dag, false}, {"01 Merkez", false}, {gol, false}},
         ",03,"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        std::vector<Item> shown;
        // Runs while the picker is open: records the shown items, checks 03 and clicks Aktar.
        nvtest::expectModal("FLCSECIM", [&](QDialog *w) {
            shown = itemsOf(w);
            setChecked(w, "03", true);
            QTest::mouseClick(static_cast<TFLCSecim *>(w)->btnAktar, Qt::LeftButton);
        });
        EXPECT_EQ(PickFromCheckList(sql, c.current), c.taken);
        EXPECT_EQ(shown, c.shown);
    }
}

// Aktar with nothing checked gives an empty string; Kapat and Escape drop the changes and return
// the selection that was passed in.
TEST_P(CheckListPickTest, AktarWithNothingCheckedGivesEmptyAndKapatKeepsTheSelection)
{
    nvtest::expectModal("FLCSECIM", [](QDialog *w) {
        setChecked(w, "02", false);
        QTest::mouseClick(static_cast<TFLCSecim *>(w)->btnAktar, Qt::LeftButton);
    });
    EXPECT_EQ(PickFromCheckList(kSql, ",02,"), "");

    nvtest::expectModal("FLCSECIM", [](QDialog *w) {
        setChecked(w, "01", true);
        QTest::mouseClick(static_cast<TFLCSecim *>(w)->btnKapat, Qt::LeftButton);
    });
    EXPECT_EQ(PickFromCheckList(kSql, ",02,"), ",02,");

    nvtest::expectModal("FLCSECIM", [](QDialog *w) {
        setChecked(w, "01", true);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(PickFromCheckList(kSql, ",02,"), ",02,");
}

// Checking cbTumunuSec checks every item and unchecking it clears them all. Aktar then gives all
// four keys in list order.
TEST_P(CheckListPickTest, TumunuSecChecksAndUnchecksEveryItem)
{
    std::vector<Item> afterUncheck;
    nvtest::expectModal("FLCSECIM", [&](QDialog *w) {
        auto *all = static_cast<TFLCSecim *>(w)->cbTumunuSec;
        all->setChecked(true);
        all->setChecked(false);
        afterUncheck = itemsOf(w);
        all->setChecked(true);
        QTest::mouseClick(static_cast<TFLCSecim *>(w)->btnAktar, Qt::LeftButton);
    });
    EXPECT_EQ(PickFromCheckList(kSql, ",01,"), ",02,020,01,03,");
    for (const Item &i : afterUncheck)
        EXPECT_FALSE(i.checked) << i.text.toStdString();
}

// A non-empty UserBranchList limits the branch picker to the codes framed in it. ',0,' frames no
// code and the list with quotes matches none, so both show an empty list.
TEST_P(CheckListPickTest, BranchesAreThoseOfTheUserBranchListWhenThereIsOne)
{
    const struct
    {
        const char *list;
        QStringList items;
    } cases[] = {
        {"", {"02 Sahil", QString::fromUtf8("020 Dağ"), "01 Merkez", QString::fromUtf8("03 Göl")}},
        {",01,020,", {QString::fromUtf8("020 Dağ"), "01 Merkez"}},
        {",0,", {}},
        {",01','02,", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        nv::core::gv().UserBranchList = QString::fromUtf8(c.list);
        QStringList shown;
        nvtest::expectModal("FLCSECIM", [&](QDialog *w) {
            for (const Item &i : itemsOf(w))
                shown << i.text;
            QTest::mouseClick(static_cast<TFLCSecim *>(w)->btnKapat, Qt::LeftButton);
        });
        // Closed with Kapat, the branch picker returns the selection it was given.
        EXPECT_EQ(PickBranchesFiltered(",01,"), ",01,");
        shown.sort();
        QStringList expected = c.items;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckListPickTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// The key is the text up to the first blank, the whole text when it has no blank, and empty when
// the text starts with a blank.
TEST(CheckListPick, TheKeyIsTheTextUpToTheFirstBlank)
{
    EXPECT_EQ(CheckListItemKey("02 Sahil Yolu"), "02");
    EXPECT_EQ(CheckListItemKey("02"), "02");
    EXPECT_EQ(CheckListItemKey(" 02"), "");
}

} // namespace
