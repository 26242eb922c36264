// The unbound editors and the layout control, offscreen: the solar date editor, the plain date
// edit, the button edit, layout items and groups, and their texts for translation.
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/layout_control.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace nv::grid;

namespace
{

TEST(SolarDateEdit, ShowsTheSolarOrGregorianDateAndGivesTheGregorianOneBack)
{
    SolarDateEdit edit;
    edit.setTextHint("TARIH");
    edit.setDate(QDate(2024, 3, 20));
    EXPECT_EQ(edit.text(), "01.01.1403");
    EXPECT_EQ(edit.date(), QDate(2024, 3, 20));
    // The Gregorian text is year first and joined by the current divider.
    EXPECT_EQ(edit.gregorianText(), "2024.03.20");
    edit.setKind(SolarDateEdit::Kind::Gregorian);
    EXPECT_EQ(edit.text(), "20.03.2024");
    EXPECT_EQ(edit.date(), QDate(2024, 3, 20));
    edit.setDivider(u'/');
    EXPECT_EQ(edit.text(), "20/03/2024");
    EXPECT_EQ(edit.gregorianText(), "2024/03/20");
    // The text hint is kept through changes of kind and divider.
    EXPECT_EQ(edit.textHint(), "TARIH");

    // A solar day typed in gives its Gregorian date.
    edit.setKind(SolarDateEdit::Kind::Solar);
    edit.setDivider(u'.');
    QStringList changed;
    edit.onChange = [&](QWidget *) { changed << edit.gregorianText(); };
    edit.setFocus();
    // Putting the cursor on the day section makes Up step the day rather than another section.
    edit.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "02.01.1403");
    EXPECT_EQ(edit.date(), QDate(2024, 3, 21));
    // One user step gives one onChange, and by then gregorianText already holds the new day.
    EXPECT_EQ(changed, QStringList({"2024.03.21"}));
}

TEST(DateEdit, CanBeEmptyAndTellsOnlyTheUsersChanges)
{
    DateEdit edit;
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(edit.value().isValid());
    EXPECT_EQ(edit.text().trimmed(), "");
    int changes = 0;
    edit.onChange = [&](QWidget *) { ++changes; };
    // A value set by code does not call onChange; only the key step below counts.
    edit.setValue(QDate(2024, 3, 20));
    EXPECT_EQ(edit.text(), "20.03.2024");
    EXPECT_EQ(changes, 0);
    edit.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.value(), QDate(2024, 3, 19));
    EXPECT_EQ(changes, 1);
    // An invalid date makes the edit empty again.
    edit.setValue(QDate());
    EXPECT_TRUE(edit.isEmpty());
}

TEST(ButtonEdit, ButtonsHaveCaptionsAndAClickTellsTheIndex)
{
    QWidget window;
    auto *edit = new ButtonEdit(&window);
    // addButton returns each button's index in the order added.
    EXPECT_EQ(edit->addButton("..."), 0);
    EXPECT_EQ(edit->addButton("Temizle"), 1);
    window.resize(300, 40);
    edit->resize(300, 26);
    window.show();
    QSignalSpy clicks(edit, &ButtonEdit::buttonClicked);
    // Clicked in reverse order, so the signalled index follows the button, not the click count.
    QTest::mouseClick(edit->button(1), Qt::LeftButton);
    QTest::mouseClick(edit->button(0), Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[1][0].toInt(), 0);
    // The buttons sit inside the right edge, the text stops before them.
    EXPECT_LE(edit->button(1)->geometry().right(), edit->width());
    EXPECT_LT(edit->button(0)->geometry().right(), edit->button(1)->geometry().left() + 1);
    // The right text margin covers both buttons, so typed text never runs under them.
    EXPECT_GE(edit->textMargins().right(), edit->button(0)->width() + edit->button(1)->width());

    // All button captions share one slot, listed in button order.
    const QList<nv::ui::TextSlot> held = edit->textSlots();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].kind, nv::ui::TextSlotKind::EditorButtons);
    EXPECT_EQ(held[0].texts, QStringList({"...", "Temizle"}));
    // Setting the slot renames buttons by position; a caption set to its old text stays as it was.
    held[0].set({"...", "Clear"});
    EXPECT_EQ(edit->buttonCaption(1), "Clear");
    EXPECT_EQ(edit->buttonCaption(0), "...");
}

class LayoutControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(500, 400);
        layout = new LayoutControl(&window);
        layout->resize(500, 400);
        LayoutGroup *root = layout->root();
        nameEdit = new QLineEdit;
        nameItem = root->addItem(QString::fromUtf8("Adı"), nameEdit);
        // A hidden tabbed group under the root holds the pages "Genel" and "Adres", each with one
        // item.
        tabs = root->addGroup();
        tabs->setHiddenGroup(true);
        tabs->setDirection(LayoutGroup::Direction::Tabbed);
        general = tabs->addGroup("Genel");
        general->addItem("Kodu", new QLineEdit);
        address = tabs->addGroup("Adres");
        address->addItem("Şehir", new QLineEdit);
        window.show();
        // hitTest and the geometry checks need the window laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    }

    // hitTest takes points in the layout control's coordinates, so centres are mapped there.
    QPoint centreOf(const QWidget *w) const { return w->mapTo(layout, w->rect().center()); }

    QWidget window;
    LayoutControl *layout = nullptr;
    QLineEdit *nameEdit = nullptr;
    LayoutItem *nameItem = nullptr;
    LayoutGroup *tabs = nullptr;
    LayoutGroup *general = nullptr;
    LayoutGroup *address = nullptr;
};

TEST_F(LayoutControlTest, HitTestFindsAnItemByCaptionOrControlAndTheTabsOfAGroup)
{
    // Both the caption label and the control find their item.
    EXPECT_EQ(layout->hitTest(centreOf(nameItem->captionLabel())), nameItem);
    EXPECT_EQ(layout->hitTest(centreOf(nameEdit)), nameItem);
    EXPECT_EQ(layout->itemOf(nameEdit), nameItem);
    EXPECT_EQ(nameItem->group(), layout->root());

    // The tab bar of the hidden tabbed group hits the group; its current tab is the page.
    QTabBar *bar = tabs->tabs()->tabBar();
    // A point on the tab bar of even a hidden group gives the group, not a page or item.
    QWidget *hit = layout->hitTest(centreOf(bar));
    ASSERT_EQ(hit, tabs);
    auto *group = qobject_cast<LayoutGroup *>(hit);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->hiddenGroup());
    EXPECT_EQ(group->direction(), LayoutGroup::Direction::Tabbed);
    EXPECT_EQ(group->currentElement(), general);
    // setItemIndex switches the group's current page and the tab widget together.
    group->setItemIndex(1);
    EXPECT_EQ(group->currentElement(), address);
    EXPECT_EQ(tabs->tabs()->currentWidget(), address);
    EXPECT_EQ(bar->tabText(1), "Adres");
    // A point outside the control finds nothing.
    EXPECT_EQ(layout->hitTest(QPoint(-5, -5)), nullptr);
}

TEST_F(LayoutControlTest, ReplacingTheControlKeepsTheCaptionAndThePlace)
{
    const QRect before = nameEdit->geometry();
    auto *picker = new QLineEdit;
    // setControl returns the old control, which stays as a hidden child of the item.
    QWidget *old = nameItem->setControl(picker);
    // Lets the layout run so the new control's geometry can be compared.
    QApplication::processEvents();
    EXPECT_EQ(old, nameEdit);
    EXPECT_TRUE(nameEdit->isHidden());
    EXPECT_EQ(nameEdit->parent(), nameItem);
    EXPECT_EQ(nameItem->control(), picker);
    EXPECT_EQ(nameItem->caption(), QString::fromUtf8("Adı"));
    EXPECT_EQ(layout->root()->indexOf(nameItem), 0);
    EXPECT_EQ(picker->geometry(), before);
    // The caption's buddy moves to the new control, and the old one no longer maps to the item.
    EXPECT_EQ(nameItem->captionLabel()->buddy(), picker);
    EXPECT_EQ(layout->hitTest(centreOf(picker)), nameItem);
    EXPECT_EQ(layout->itemOf(picker), nameItem);
    EXPECT_EQ(layout->itemOf(nameEdit), nullptr);
}

TEST_F(LayoutControlTest, ItemsAndGroupsOfferTheirCaptionsToTranslation)
{
    QList<nv::ui::TextSlot> held = nameItem->textSlots();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].kind, nv::ui::TextSlotKind::Caption);
    EXPECT_EQ(held[0].texts, QStringList({QString::fromUtf8("Adı")}));
    // Setting the slot renames both the item's caption and its label.
    held[0].set({"Name"});
    EXPECT_EQ(nameItem->caption(), "Name");
    EXPECT_EQ(nameItem->captionLabel()->text(), "Name");

    held = address->textSlots();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].texts, QStringList({"Adres"}));
    held[0].set({"Address"});
    EXPECT_EQ(address->caption(), "Address");
    // A tabbed group's caption is also its tab text, so translating the group renames the tab.
    EXPECT_EQ(tabs->tabs()->tabText(1), "Address"); // the tab follows its group
}

} // namespace
