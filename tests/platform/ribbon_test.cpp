// The ribbon over real widgets offscreen: contexts and their tabs, items that follow their
// actions, and the signals of the edit, combo and list items and of the tab header.
#include "platform/ui/ribbon.h"
#include "qt_print.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nv::ui;

namespace
{

// The reporting tool's tabs: one plain tab and two tabs of contexts.
struct RibbonWindow {
    // Builds the design tab plus the grid and tree tabs, each tied to its own context; both
    // contexts share one caption.
    RibbonWindow()
    {
        window.resize(900, 300);
        auto *layout = new QVBoxLayout(&window);
        ribbon = new Ribbon(&window);
        ribbon->setObjectName("Ribbon");
        layout->addWidget(ribbon);
        layout->addStretch(1);
        design = ribbon->addTab("rTabDesign", QString::fromUtf8("Tasarım"));
        grid = ribbon->addTab("rTabGridTasarim", QString::fromUtf8("Grid Tasarım"));
        tree = ribbon->addTab("rTabTreeDesign", QString::fromUtf8("Ağaç Tasarım"));
        // New contexts start hidden, so until one is shown only the design tab has a header.
        gridContext = ribbon->addContext("Context0", QString::fromUtf8("Tasarım Yardımcısı"));
        treeContext = ribbon->addContext("Context1", QString::fromUtf8("Tasarım Yardımcısı"));
        grid->setContext(gridContext);
        tree->setContext(treeContext);

        run = new QAction(QString::fromUtf8("Çalıştır"), &window);
        run->setShortcut(QKeySequence("Ctrl+R"));
        RibbonGroup *g = design->addGroup("grpTasarim", QString::fromUtf8("Tasarım"));
        // The large button follows `run`, whose Ctrl+R shortcut the click test sends to the
        // window.
        runButton = g->addLargeButton(run);
        save = new QAction("Kaydet", &window);
        auto *saveMenu = new QMenu(&window);
        saveServer = saveMenu->addAction("Sunucuya Gönder");
        saveButton = g->addDropDownButton(saveMenu, save);
        RibbonGroup *output = design->addGroup("grpRaporlama", "  Raporlama  ");
        // Six entries; the list test uses index 3 as the loaded default and index 5, "Excel", as
        // the clicked one.
        list = output->addList("lstReportType", QString::fromUtf8("Varsayılan Rapor Çıktısı"));
        list->setItems({"Liste", QString::fromUtf8("Liste Önizleme"), QString::fromUtf8("Özel"),
                        "Dinamik (Laser)", QString::fromUtf8("Dinamik (Nokta Vuruşlu)"), "Excel"});
        zoom = output->addCombo("cbZoom");
        zoom->setItems({"50%", "100%", "Tam Sayfa"});
        // Editable, so the combo test can type a value of its own.
        zoom->setEditable(true);
        RibbonGroup *columns = grid->addGroup("grpListe", QString::fromUtf8("Liste Tasarımı"));
        caption = columns->addEdit("txtColumnCaption", QString::fromUtf8("Sütun Başlığı"));
    }

    QWidget window;
    Ribbon *ribbon;
    RibbonTab *design, *grid, *tree;
    RibbonContext *gridContext, *treeContext;
    QAction *run, *save, *saveServer;
    QToolButton *runButton, *saveButton;
    RibbonList *list;
    RibbonCombo *zoom;
    RibbonEdit *caption;
};

// Texts of the visible headers, in tab-bar order.
QStringList headerTabs(const Ribbon *ribbon)
{
    QStringList out;
    for (int i = 0; i < ribbon->tabBar()->count(); ++i)
        if (ribbon->tabBar()->isTabVisible(i))
            out << ribbon->tabBar()->tabText(i);
    return out;
}

QString activeName(const Ribbon *ribbon)
{
    // "-" stands for no active tab at all.
    return ribbon->activeTab() ? ribbon->activeTab()->objectName() : QString("-");
}

// Clicks and shortcuts reach the widgets only once the window is shown and active.
void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST(RibbonTest, AContextShowsItsTabsOnlyWhileItIsVisible)
{
    RibbonWindow w;
    const QString designTab = QString::fromUtf8("Tasarım");
    const QString gridTab = QString::fromUtf8("Grid Tasarım");
    const QString treeTab = QString::fromUtf8("Ağaç Tasarım");
    QSignalSpy changed(w.ribbon, &Ribbon::tabChanged);
    EXPECT_EQ(headerTabs(w.ribbon), QStringList{designTab}) << "new contexts are hidden";

    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList tabs;
        const char *active;
    };
    // Each step acts, then the visible headers and the active tab are checked against the table.
    const Step steps[] = {
        {"grid context shown",
         [&] { w.gridContext->setVisible(true); },
         {designTab, gridTab},
         "rTabDesign"},
        {"grid tab activated",
         [&] { EXPECT_TRUE(w.ribbon->setActiveTab(w.grid)); },
         {designTab, gridTab},
         "rTabGridTasarim"},
        {"tree context shown",
         [&] { w.treeContext->setVisible(true); },
         {designTab, gridTab, treeTab},
         "rTabGridTasarim"},
        // The active tab's context goes: the first shown tab takes its place.
        {"grid context hidden",
         [&] { w.gridContext->setVisible(false); },
         {designTab, treeTab},
         "rTabDesign"},
        {"tree tab hidden within its visible context",
         [&] { w.tree->setVisible(false); },
         {designTab},
         "rTabDesign"},
        {"tree tab visible again",
         [&] { w.tree->setVisible(true); },
         {designTab, treeTab},
         "rTabDesign"},
        {"tree context hidden",
         [&] { w.treeContext->setVisible(false); },
         {designTab},
         "rTabDesign"},
        {"tree tab's context taken away",
         [&] { w.tree->setContext(nullptr); },
         {designTab, treeTab},
         "rTabDesign"},
        {"design tab hidden", [&] { w.design->setVisible(false); }, {treeTab}, "rTabTreeDesign"},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(headerTabs(w.ribbon), s.tabs) << s.what;
        EXPECT_EQ(activeName(w.ribbon), s.active) << s.what;
        // Whichever tab is active, its bar of groups is the one visible in the window.
        EXPECT_EQ(w.ribbon->activeTab()->bar()->isVisibleTo(&w.window), true) << s.what;
    }
    // A hidden tab cannot be activated.
    EXPECT_FALSE(w.ribbon->setActiveTab(w.grid));
    EXPECT_EQ(activeName(w.ribbon), "rTabTreeDesign");
    // One signal for each change of the active tab, with the tab.
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed[0][0].value<RibbonTab *>(), w.grid);
    EXPECT_EQ(changed[1][0].value<RibbonTab *>(), w.design);
    EXPECT_EQ(changed[2][0].value<RibbonTab *>(), w.tree);
}

TEST(RibbonTest, ClickingATabHeaderActivatesItsTab)
{
    RibbonWindow w;
    w.gridContext->setVisible(true);
    showActive(w.window);
    QSignalSpy changed(w.ribbon, &Ribbon::tabChanged);
    QTabBar *header = w.ribbon->tabBar();
    // With the grid context shown, the visible headers are design at 0 and grid at 1.
    QTest::mouseClick(header, Qt::LeftButton, {}, header->tabRect(1).center());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<RibbonTab *>(), w.grid);
    EXPECT_TRUE(w.grid->bar()->isVisible());
    EXPECT_FALSE(w.design->bar()->isVisible());
    // The column caption edit sits in the grid tab's group, so activating the tab shows it.
    EXPECT_TRUE(w.caption->isVisible());

    // Headers hidden: the groups stay.
    w.ribbon->setTabHeadersVisible(false);
    EXPECT_FALSE(header->isVisible());
    EXPECT_TRUE(w.caption->isVisible());
}

TEST(RibbonTest, ButtonsFollowTheirActionsAndADisabledOneRunsNeitherByClickNorByShortcut)
{
    RibbonWindow w;
    showActive(w.window);
    int runs = 0;
    QObject::connect(w.run, &QAction::triggered, [&] { ++runs; });
    struct Case {
        bool enabled;
        int runs;
    };
    // Enabled, the click and the shortcut each trigger once, giving 2; disabled, neither does,
    // giving 0.
    for (const Case c : {Case{true, 2}, Case{false, 0}}) {
        runs = 0;
        w.run->setEnabled(c.enabled);
        EXPECT_EQ(w.runButton->isEnabled(), c.enabled);
        QTest::mouseClick(w.runButton, Qt::LeftButton);
        QTest::keyClick(&w.window, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(runs, c.runs) << "enabled " << c.enabled;
        // Nor by the code path a button takes when clicked.
        w.runButton->click();
        // `click()` adds one more run only while the action is enabled.
        EXPECT_EQ(runs, c.runs + (c.enabled ? 1 : 0));
    }
    // A disabled drop-down button is closed to its menu too.
    w.save->setEnabled(false);
    EXPECT_FALSE(w.saveButton->isEnabled());
    // Disabling leaves the menu attached, with its first entry unchanged.
    EXPECT_EQ(w.saveButton->menu()->actions().value(0), w.saveServer);

    w.run->setEnabled(true);
    w.run->setVisible(false);
    QApplication::processEvents(); // the bar lays itself out again
    EXPECT_FALSE(w.runButton->isVisibleTo(&w.window));
    w.run->setVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(w.runButton->isVisibleTo(&w.window));
    // Checkable and checked state also pass from the action to the button.
    w.run->setCheckable(true);
    w.run->setChecked(true);
    EXPECT_TRUE(w.runButton->isChecked());
}

TEST(RibbonTest, ARadioGroupKeepsOneCheckedAndACheckGroupEachOnItsOwn)
{
    RibbonWindow w;
    RibbonGroup *g = w.design->addGroup("grpRapor", "Rapor");
    QAction *own = new QAction(QString::fromUtf8("Özel Tasarım"), &w.window);
    QAction *laser = new QAction("Dinamik (Lazer)", &w.window);
    QAction *dots = new QAction(QString::fromUtf8("Dinamik (Nokta Vuruşlu)"), &w.window);
    // The radio group is exclusive: triggering `laser` unchecks `own`, and triggering it again
    // leaves it checked.
    QActionGroup *radio = g->addRadioGroup({own, laser, dots});
    QAction *a = new QAction("A", &w.window);
    QAction *b = new QAction("B", &w.window);
    // In the check group each action toggles on its own, so `a` and `b` can both be checked and
    // `b` goes off again on its second trigger.
    g->addCheckGroup({a, b});
    own->trigger();
    laser->trigger();
    laser->trigger(); // the checked one stays checked
    EXPECT_EQ(radio->checkedAction(), laser);
    EXPECT_FALSE(own->isChecked());
    a->trigger();
    b->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    b->trigger();
    EXPECT_FALSE(b->isChecked());
}

TEST(RibbonTest, TheListAsksForItsDataWhenOpenedAndReportsTheClickedEntry)
{
    RibbonWindow w;
    showActive(w.window);
    int requests = 0;
    // Emitted when the list is opened, before the menu is shown; the handler's index is what the
    // menu's check marks then show.
    QObject::connect(w.list, &RibbonList::dataRequested, [&] {
        ++requests;
        w.list->setItemIndex(3); // the loaded report's default output type
    });
    QSignalSpy clicked(w.list, &RibbonList::itemClicked);
    QTest::mouseClick(w.list, Qt::LeftButton);
    QMenu *menu = w.list->listMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(requests, 1);
    QList<bool> checked;
    for (QAction *a : menu->actions())
        checked << a->isChecked();
    // Only the fourth entry, index 3 as the handler set it, is checked.
    EXPECT_EQ(checked, QList<bool>({false, false, false, true, false, false}));

    QAction *excel = menu->actions().value(5);
    // Clicking "Excel" reports index 5, moves the list's index there and closes the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(excel).center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 5);
    EXPECT_EQ(w.list->itemIndex(), 5);
    EXPECT_FALSE(menu->isVisible());

    // Nine is past the six entries, so the list reports no item: -1.
    w.list->setItemIndex(9);
    EXPECT_EQ(w.list->itemIndex(), -1);
}

TEST(RibbonTest, TheEditSignalsEveryKeystrokeAndTheComboEachNewValue)
{
    RibbonWindow w;
    w.gridContext->setVisible(true);
    w.ribbon->setActiveTab(w.grid);
    showActive(w.window);
    QSignalSpy edits(w.caption, &RibbonEdit::changed);
    // Text set in code emits nothing; select-all then makes the first keystroke replace it.
    w.caption->setText("Kodu");
    EXPECT_EQ(edits.size(), 0) << "a text set by code is no keystroke";
    w.caption->lineEdit()->setFocus();
    w.caption->lineEdit()->selectAll();
    QTest::keyClicks(w.caption->lineEdit(), "Ad");
    QTest::keyClick(w.caption->lineEdit(), Qt::Key_Backspace);
    QStringList seen;
    for (const QList<QVariant> &e : edits)
        seen << e[0].toString();
    // "A", "Ad", then Backspace back to "A": one signal per keystroke, each carrying the whole
    // text.
    EXPECT_EQ(seen, QStringList({"A", "Ad", "A"}));

    w.ribbon->setActiveTab(w.design);
    QSignalSpy zooms(w.zoom, &RibbonCombo::changed);
    // Set in code, so it emits nothing.
    w.zoom->setText("100%");
    QLineEdit *edit = w.zoom->comboBox()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "75");
    EXPECT_EQ(zooms.size(), 0) << "typing is not yet a value";
    QTest::keyClick(edit, Qt::Key_Return);
    // Only the first Return emits "75"; the second one gives the same value again and emits
    // nothing.
    QTest::keyClick(edit, Qt::Key_Return); // the same value again
    w.zoom->setText("100%");
    // Down moves from "100%" at index 1 to "Tam Sayfa" at index 2, which counts as a value chosen.
    QTest::keyClick(w.zoom->comboBox(), Qt::Key_Down); // the next item, as chosen
    seen.clear();
    for (const QList<QVariant> &z : zooms)
        seen << z[0].toString();
    EXPECT_EQ(seen, QStringList({"75", "Tam Sayfa"}));
}
