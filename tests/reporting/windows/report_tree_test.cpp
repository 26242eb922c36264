// The report tree frame over seeded trees of two modules on both back ends: the rights rule,
// arranging (rename, moves, drops, new nodes, delete, clone, renumber), the search and the
// focused report.
#include "report_designer_fixture.h"

#include "platform/db/dataset.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/ui/prompt.h"
#include "platform/ui/tree_list.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/windows/report_tree.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace nvtest
{
namespace
{

using nv::prompt::Answer;
using nv::prompt::Kind;
using nv::reporting::GuidText;
using nv::reporting::TfrmTree;

// One seeded row: its name (the key of the test), its parent's name ("" top level, "-" a null
// MASTERGUID), category or report, module, title.
struct TreeSeed {
    // The key into the fixture's guid and id hashes, and the text other seeds give as their
    // parent; a parent must come before its children in kTreeSeeds, since SetUp looks up the
    // parent's guid while inserting the child.
    const char *name;
    const char *parent;
    bool category;
    int module;
    const char *title;
};

// Module 1: categories four levels deep with a report at each level; module 2 a small tree of
// its own.
const TreeSeed kTreeSeeds[] = {
    {"C1", "", true, 1, "Muhasebe"},
    {"R1", "C1", false, 1, "Kasa Raporu"},
    {"C2", "C1", true, 1, "Gelirler"},
    {"R2", "C2", false, 1, "Gelir Raporu"},
    {"C3", "C2", true, 1, "Aylık"},
    {"R3", "C3", false, 1, "Aylık Rapor"},
    {"C4", "C3", true, 1, "Detay"},
    {"R4", "C4", false, 1, "Detay Listesi"},
    {"C5", "", true, 1, "Ön Büro"},
    {"R5", "C5", false, 1, "Oda Listesi"},
    {"R6", "-", false, 1, "Randevu Raporu"},
    {"M1", "", true, 2, "Diğer Modül"},
    {"M2", "M1", false, 2, "Modül Raporu"},
};

// What shape() gives for module 1 as seeded with no rights rows: siblings in ORDERNO order,
// children in parentheses, and R6 with its null MASTERGUID at the top level beside the rows whose
// parent is empty.
const QString kTreeShape = "Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay "
                     "Listesi)))),Ön Büro(Oda Listesi),Randevu Raporu";

// Reseeds both modules with fresh guids for every test, builds a frame on demand and reads the
// tree and the stored rows back by seed name.
class ReportTreeTest : public ReportDesignerTest
{
protected:
    // Each seed gets the next number in one counter shared by both modules: module 1 rows get 0 to
    // 10 in array order (C1 0, R2 3, C5 8, R6 10), and module 2 rows get 70 plus the counter (M1
    // 81, M2 82).
    void SetUp() override
    {
        ReportDesignerTest::SetUp();
        // When the base fixture skipped the test nothing is seeded, so the test bodies never see a
        // half-built table.
        if (IsSkipped())
            return;
        nv::db::TransactionScope work(*setup);
        int order = 0;
        for (const TreeSeed &s : kTreeSeeds) {
            guid[s.name] = GuidText(QUuid::createUuid());
            const QString parent = QString::fromUtf8(s.parent);
            nv::db::Params row{{"GUID", guid[s.name]},
                               {"TITLE", QString::fromUtf8(s.title)},
                               {"MODULEID", s.module},
                               {"REPORTTYPE", s.category ? 0 : 1},
                               {"ORDERNO", s.module == 1 ? order++ : 70 + order++},
                               {"SQL", "SELECT 1 AS A"},
                               {"KEYFIELDS", "A"}};
            // "-" leaves MASTERGUID out of the insert so it stays null; "" stores an empty text;
            // any other value stores the parent's guid, which SetUp has already made because
            // parents come first.
            if (parent != "-")
                row.insert("MASTERGUID", parent.isEmpty() ? QString() : guid[parent]);
            insertRow(*setup, row);
            // Reads back the REPORTID the database gave the row, because rights rows refer to
            // reports by that id and not by guid.
            id[s.name] = firstColumn(*setup, "SELECT REPORTID FROM RT_REPORTS WHERE GUID = '" +
                                                 guid[s.name] + "'")
                             .value(0)
                             .toInt();
        }
        work.commit();
    }

    void TearDown() override
    {
        // The frame is destroyed first, while the connections it was handed still exist, and
        // before the hooks and the base fixture are reset.
        tree.reset();
        // Undoes hooks that tests replace, such as PreviewShowReport, so the next test starts with
        // the defaults.
        nv::reporting::ResetReportingHooks();
        ReportDesignerTest::TearDown();
    }

    // Each call replaces the frame and loads the tree again from the database, so tests call it
    // again after changing rows or rights; group is matched against RT_USERRIGHTS.USERCODE and
    // module against MODULEID.
    TfrmTree *frame(const QString &group = "G", int module = 1)
    {
        tree = std::make_unique<TfrmTree>();
        tree->resize(900, 600);
        tree->PrepareReports(cnn.get(), nullptr, group, cnn.get(), "KESRASETUP", module);
        return tree.get();
    }
    // Only tests that use the in-place editor, keyboard input or painting show the frame; the
    // assertion fails the test if the window never becomes active.
    void show()
    {
        tree->show();
        tree->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    }

    // A null name binds a null REPORTID typed as int, which gives a rights row that points at no
    // report.
    void right(const QString &group, const char *name, const QVariant &rights)
    {
        setup->execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES "
                       "(:G, :R, :ID)",
                       {{"G", group},
                        {"R", rights},
                        {"ID", name ? QVariant(id[name]) : QVariant(QMetaType::fromType<int>())}});
    }

    // The tree as "title(children,...),...".
    static QString shape(const nv::ui::TreeList &t, QTreeWidgetItem *parent = nullptr)
    {
        QStringList out;
        // Called with no parent it walks the top level; called with a node it walks that node's
        // children.
        const int n = parent ? parent->childCount() : t.topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem *c = parent ? parent->child(i) : t.topLevelItem(i);
            // A node with children is written as "title(child,child)" through recursion, and a
            // leaf as its bare title.
            out << t.nodeText(c) + (c->childCount() ? "(" + shape(t, c) + ")" : QString());
        }
        return out.join(',');
    }
    QString shape() const { return shape(*tree->TTree); }
    // A name that is not seeded gives an empty guid; the tests use a null result to mean the node
    // is no longer in the tree.
    QTreeWidgetItem *node(const char *name) const { return tree->NodeOfGuid(guid.value(name)); }
    void focus(const char *name) { tree->TTree->focusNode(node(name)); }
    // The column of a seeded row ("<null>" for null).
    QString stored(const char *name, const QString &col)
    {
        // When the row is gone, local returns an empty list and value(0) returns "", which the
        // delete test relies on.
        return local(col, "GUID = '" + guid.value(name) + "'").value(0);
    }
    // A snapshot of the whole table in id order, used to show that refused actions wrote nothing.
    QStringList allRows() { return rowTexts(*setup, "SELECT * FROM RT_REPORTS ORDER BY REPORTID"); }

    QLineEdit *openEditor() const
    {
        // The in-place editor is the visible QLineEdit on the tree's viewport; nullptr means no
        // edit is open.
        for (QLineEdit *e : tree->TTree->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Renames the focused node through the in-place editor.
    void rename(const QString &title)
    {
        tree->ATreeRename->trigger();
        QLineEdit *e = openEditor();
        ASSERT_NE(e, nullptr);
        e->setText(title);
        // Return commits the edit, processEvents lets the commit and its write run, and the last
        // check proves the editor closed instead of staying open.
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(tree->TTree->isEditing());
    }

    QHash<QString, QString> guid;
    QHash<QString, int> id;
    std::unique_ptr<TfrmTree> tree;
};

// --- rights ----------------------------------------------------------------------------------

TEST_P(ReportTreeTest, RightsHideARowAndEverythingBelowIt)
{
    struct Right {
        const char *group;
        const char *report; // null: a rights row without a report
        int rights;
    };
    struct Case {
        const char *what;
        QList<Right> rights;
        QString group;
        QString shape;
    };
    // The expected tree once C1 is hidden, which also takes away its four-level subtree.
    const QString withoutMuhasebe = "Ön Büro(Oda Listesi),Randevu Raporu";
    // Every case runs against group G unless it says otherwise. A rights row hides only at RIGHTS
    // 0, only for its own group, and for a category it hides the whole subtree; R4 hidden leaves
    // Detay as a leaf. The last two cases show that a group code containing quotes is matched as a
    // literal value: G's row does not apply to it, and only a row with that exact code hides C1.
    const Case cases[] = {
        {"no rights rows", {}, "G", kTreeShape},
        {"RIGHTS 0 on the top category", {{"G", "C1", 0}}, "G", withoutMuhasebe},
        {"RIGHTS 1 on it", {{"G", "C1", 1}}, "G", kTreeShape},
        {"RIGHTS 0 on a category two levels down", {{"G", "C3", 0}}, "G",
         "Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu)),Ön Büro(Oda Listesi),Randevu Raporu"},
        {"RIGHTS 0 on a report four levels down", {{"G", "R4", 0}}, "G",
         "Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay))),"
         "Ön Büro(Oda Listesi),Randevu Raporu"},
        {"a rights row without a report", {{"G", nullptr, 0}}, "G", kTreeShape},
        {"another group's row", {{"H", "C1", 0}}, "G", kTreeShape},
        {"a row without a parent beside a hidden one", {{"G", "C5", 0}}, "G",
         "Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay Listesi)))),"
         "Randevu Raporu"},
        {"the group code is a plain value", {{"G", "C1", 0}}, "x' OR '1'='1", kTreeShape},
        {"the same code as a group of its own", {{"x' OR '1'='1", "C1", 0}}, "x' OR '1'='1",
         withoutMuhasebe},
    };
    // Each case clears all rights rows and builds a new frame, so no case sees another's rows.
    for (const Case &c : cases) {
        setup->execute("DELETE FROM RT_USERRIGHTS");
        for (const Right &r : c.rights)
            right(r.group, r.report, r.rights);
        frame(c.group);
        EXPECT_EQ(shape(), c.shape) << c.what;
    }
    // The other module keeps its own tree.
    setup->execute("DELETE FROM RT_USERRIGHTS");
    // The rights row hides C1 in module 1 only; module 2 still shows its whole tree.
    right("G", "C1", 0);
    frame("G", 2);
    EXPECT_EQ(shape(), "Diğer Modül(Modül Raporu)");
}

TEST_P(ReportTreeTest, AParentCycleInTheDataEnds)
{
    const QString a = GuidText(QUuid::createUuid()), b = GuidText(QUuid::createUuid());
    // A and B name each other as parent in module 3, so neither is a root in the data.
    insertRow(*setup, {{"GUID", a}, {"TITLE", "Döngü A"}, {"MODULEID", 3}, {"REPORTTYPE", 0},
                       {"MASTERGUID", b}, {"ORDERNO", 0}});
    insertRow(*setup, {{"GUID", b}, {"TITLE", "Döngü B"}, {"MODULEID", 3}, {"REPORTTYPE", 1},
                       {"MASTERGUID", a}, {"ORDERNO", 1}});
    frame("G", 3);
    // The sum is 2 both for one root with one child and for two roots, so the test only asks that
    // the load ends and that each row shows once.
    EXPECT_EQ(tree->TTree->topLevelItemCount() + tree->TTree->topLevelItem(0)->childCount(), 2);
    // With RIGHTS 0 on A, B goes as well, since it lies below A in the cycle, and the tree ends up
    // empty.
    setup->execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) SELECT 'G', 0, "
                   "REPORTID FROM RT_REPORTS WHERE GUID = '" + a + "'");
    frame("G", 3);
    EXPECT_EQ(shape(), "");
}

// --- arranging -------------------------------------------------------------------------------

TEST_P(ReportTreeTest, ARenamedTopLevelNodeHasAnEmptyParentAndItsNewTitle)
{
    frame();
    show();
    // R6 was seeded with a null parent; after the rename the frame stores an empty text, not a
    // null.
    ASSERT_EQ(stored("R6", "MASTERGUID"), "<null>");
    focus("R6");
    rename("Randevu Özeti");
    EXPECT_EQ(stored("R6", "MASTERGUID"), "");
    EXPECT_EQ(stored("R6", "TITLE"), "Randevu Özeti");
    EXPECT_EQ(stored("R6", "REPORTTYPE"), "1");
    EXPECT_EQ(stored("R6", "MODULEID"), "1");
    EXPECT_EQ(stored("R6", "SQL"), "SELECT 1 AS A"); // the other columns stay
}

TEST_P(ReportTreeTest, MovesKeepTheirPlaceAfterAReload)
{
    struct Case {
        const char *what;
        const char *node;
        // A pointer to the frame's action member, so one loop can run every move action.
        QAction *TfrmTree::*action;
        QString shape;
    };
    const Case cases[] = {
        {"up past a leaf", "C2", &TfrmTree::ATreeMoveUp,
         "Muhasebe(Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay Listesi))),Kasa Raporu),"
         "Ön Büro(Oda Listesi),Randevu Raporu"},
        {"down past a subtree", "R1", &TfrmTree::ATreeMoveDown,
         "Muhasebe(Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay Listesi))),Kasa Raporu),"
         "Ön Büro(Oda Listesi),Randevu Raporu"},
        {"down as the last child", "C5", &TfrmTree::ATreeMoveDown,
         "Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay Listesi)))),"
         "Randevu Raporu,Ön Büro(Oda Listesi)"},
        {"to the grandparent's first child", "C3", &TfrmTree::ATreeMoveLeft,
         "Muhasebe(Aylık(Aylık Rapor,Detay(Detay Listesi)),Kasa Raporu,Gelirler(Gelir Raporu)),"
         "Ön Büro(Oda Listesi),Randevu Raporu"},
        {"to the top level", "R5", &TfrmTree::ATreeMoveLeft,
         "Oda Listesi,Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay "
         "Listesi)))),Ön Büro,Randevu Raporu"},
        {"up at the top of its siblings does nothing", "R1", &TfrmTree::ATreeMoveUp, kTreeShape},
        {"left at the top level does nothing", "C1", &TfrmTree::ATreeMoveLeft, kTreeShape},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the seeded order.
        int order = 0;
        // Each case restores the seeded ORDERNO numbering and parents first; here both "" and "-"
        // become an empty text.
        for (const TreeSeed &s : kTreeSeeds)
            setup->execute("UPDATE RT_REPORTS SET ORDERNO = :O, MASTERGUID = :M WHERE GUID = :G",
                           {{"O", s.module == 1 ? order++ : 70 + order++},
                            {"M", QString(s.parent).isEmpty() || QString(s.parent) == "-"
                                      ? QVariant(QString())
                                      : QVariant(guid[s.parent])},
                            {"G", guid[s.name]}});
        frame();
        focus(c.node);
        (tree.get()->*c.action)->trigger();
        EXPECT_EQ(shape(), c.shape);
        // The moved node keeps the focus.
        EXPECT_EQ(tree->FocusedNode(), node(c.node));
        // The parent's guid is read from the tree before the reload; at the top level it is a null
        // QString, which is compared below with the stored MASTERGUID.
        const QString parentGuid =
            node(c.node)->parent() ? tree->NodeValue(node(c.node)->parent(), "GUID") : QString();
        // Reloading from the database shows that the move was stored and not only drawn.
        tree->LoadTree();
        EXPECT_EQ(shape(), c.shape) << "after the reload";
        // The cases that do nothing skip the parent check.
        if (c.shape != kTreeShape) {
            EXPECT_EQ(stored(c.node, "MASTERGUID"), parentGuid);
        }
    }
}

TEST_P(ReportTreeTest, ReorderNumbersTheTreeAndLeavesTheOtherModule)
{
    // Every module 1 row gets the same ORDERNO, so only the renumbering can make the numbers
    // distinct.
    setup->execute("UPDATE RT_REPORTS SET ORDERNO = 5 WHERE MODULEID = 1");
    const QStringList otherModule = local("ORDERNO", "MODULEID = 2");
    frame();
    tree->ATreeReorderAll->trigger();
    QStringList expected;
    int i = 0;
    // The iterator walks all items in pre-order, expanded or not, so position i is the number each
    // row should get: C1 0, R1 1, C2 2, and so on.
    for (QTreeWidgetItemIterator it(tree->TTree); *it; ++it)
        expected << tree->NodeValue(*it, "GUID") + "|" + QString::number(i++);
    // Eleven rows of module 1 are visible.
    EXPECT_EQ(i, 11);
    QStringList got = rowTexts(*setup, "SELECT GUID, ORDERNO FROM RT_REPORTS WHERE MODULEID = 1");
    // The query has no ORDER BY, so both lists are sorted before they are compared.
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(local("ORDERNO", "MODULEID = 2"), otherModule);
}

TEST_P(ReportTreeTest, DeletingACategoryDeletesOnlyItsOwnRow)
{
    frame();
    const int before = localRows();
    focus("C2");
    // With No answered the row and the node both stay.
    expectPrompt(Kind::Question, "Rapor kaydını silmek istediğinizden emin misiniz ?", Answer::No);
    tree->ATreeDeleteNode->trigger();
    EXPECT_EQ(localRows(), before);
    EXPECT_NE(node("C2"), nullptr);

    expectPrompt(Kind::Question, "Rapor kaydını silmek istediğinizden emin misiniz ?", Answer::Yes);
    tree->ATreeDeleteNode->trigger();
    // Only C2's own row goes; its children keep their MASTERGUID pointing at the deleted guid.
    EXPECT_EQ(localRows(), before - 1);
    EXPECT_EQ(stored("C2", "GUID"), "");
    EXPECT_EQ(node("C2"), nullptr);
    // The children leave the view with their parent until the next load.
    EXPECT_EQ(shape(), "Muhasebe(Kasa Raporu),Ön Büro(Oda Listesi),Randevu Raporu");
    // Its children, now without a parent, show at the top level.
    tree->LoadTree();
    // Children whose parent row is gone load at the top level, placed by ORDERNO: C1 0, R2 3, C3
    // 4, C5 8, R6 10.
    EXPECT_EQ(shape(), "Muhasebe(Kasa Raporu),Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay "
                       "Listesi)),Ön Büro(Oda Listesi),Randevu Raporu");

    // With no row in the tree's data set the question is the other one.
    frame("G", 9);
    tree->ATreeNewNode->trigger();
    expectPrompt(Kind::Question, "Kırılımı silmek istediğinizden emin misiniz ?", Answer::Yes);
    tree->ATreeDeleteNode->trigger();
    EXPECT_EQ(tree->TTree->topLevelItemCount(), 0);
}

TEST_P(ReportTreeTest, ACloneIsANewRowWithTheNewTitle)
{
    // R1 gets a layout name and two extra columns, to show which columns the clone copies and
    // which it leaves empty.
    setup->execute("UPDATE RT_REPORTS SET RPRNAME = 'KASA.RPR', GRIDDESIGN = 'g', "
                   "VIEW3_TITLE = 'v' WHERE GUID = :G",
                   {{"G", guid["R1"]}});
    frame();
    focus("R1");
    // The answer carries a quote, so the lookup below doubles it; it shows that the title is
    // stored as a value.
    expectInput(Kind::TextInput, "Yeni oluşacak rapor için başlık yazınız", "O'Brien");
    expectPrompt(Kind::Information, "Kopya rapor oluşturuldu!");
    const int nodes = tree->TTree->topLevelItemCount();
    tree->ATreeCloneReport->trigger();
    // The input prompt is the second-to-last one shown; the information prompt that follows it is
    // the last.
    const auto &input = shownPrompts().at(shownPrompts().size() - 2);
    EXPECT_EQ(input.title, "Rapor Çoğalt");
    // The default offered for the new title is a fixed prefix followed by the source title.
    EXPECT_EQ(input.value, "Kopyası - Kasa Raporu");
    const QString copy = local("GUID", "TITLE = 'O''Brien'").value(0);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_NE(copy, guid["R1"]);
    EXPECT_TRUE(copy.startsWith('{') && copy.endsWith('}'));
    // The layout name is not copied; the new row has a null RPRNAME.
    EXPECT_EQ(local("RPRNAME", "GUID = '" + copy + "'"), QStringList{"<null>"});
    const QString others = "SQL, GRIDDESIGN, VIEW3_TITLE, MODULEID, MASTERGUID, ORDERNO, "
                           "REPORTTYPE, KEYFIELDS";
    // All the listed columns match the source row, including its parent and ORDERNO.
    EXPECT_EQ(rowTexts(*setup, "SELECT " + others + " FROM RT_REPORTS WHERE GUID = '" + copy + "'"),
              rowTexts(*setup, "SELECT " + others + " FROM RT_REPORTS WHERE GUID = '" +
                                   guid["R1"] + "'"));
    // The copy's id is above every seeded id, M2 being the last row seeded.
    EXPECT_GT(local("REPORTID", "GUID = '" + copy + "'").value(0).toInt(), id["M2"]);
    // The tree is not reloaded.
    EXPECT_EQ(tree->TTree->topLevelItemCount(), nodes);
    EXPECT_EQ(tree->NodeOfGuid(copy), nullptr);

    // Cancelling writes nothing.
    const int rows = localRows();
    // Cancel on the title prompt writes no row.
    expectInput(Kind::TextInput, "Yeni oluşacak", "", Answer::Cancel);
    tree->ATreeCloneReport->trigger();
    EXPECT_EQ(localRows(), rows);
}

TEST_P(ReportTreeTest, ANewCategoryIsStoredOnlyOnceRenamedMovedOrDropped)
{
    frame();
    show();
    struct Case {
        const char *what;
        const char *focused;
        QAction *TfrmTree::*action;
        const char *parent; // of the new node
        // The step that makes the frame store the new node; until it runs, the node exists only in
        // the tree.
        std::function<void(QTreeWidgetItem *)> store;
    };
    // A new category goes beside the focused category, or under it for a sub-category; with a
    // report focused it goes under the report's parent, C1 for R1.
    const Case cases[] = {
        {"a sibling, renamed", "C2", &TfrmTree::ATreeNewNode, "C1",
         [&](QTreeWidgetItem *) { rename("Yeni Grup"); }},
        {"a sub-category, moved up", "C5", &TfrmTree::ATreeNewSubNode, "C5",
         [&](QTreeWidgetItem *) { tree->ATreeMoveUp->trigger(); }},
        {"under a report's parent, dropped", "R1", &TfrmTree::ATreeNewSubNode, "C1",
         [&](QTreeWidgetItem *n) { ASSERT_TRUE(tree->TTree->dropNode(n, node("C5"))); }},
    };
    // All cases share one shown frame, so the nodes added by earlier cases are still there.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        focus(c.focused);
        (tree.get()->*c.action)->trigger();
        QTreeWidgetItem *n = tree->FocusedNode();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->parent(), node(c.parent));
        EXPECT_EQ(tree->NodeValue(n, "REPORTTYPE"), "0");
        EXPECT_EQ(tree->NodeValue(n, "MASTERGUID"), guid[c.parent]);
        const QString g = tree->NodeValue(n, "GUID");
        EXPECT_TRUE(g.startsWith('{') && g.endsWith('}')) << qPrintable(g);
        // Unlike a new report node, a new category does not open the in-place editor.
        EXPECT_FALSE(tree->TTree->isEditing());
        // Nothing is written on creation.
        EXPECT_EQ(local("GUID", "GUID = '" + g + "'"), QStringList());
        c.store(n);
        EXPECT_EQ(local("GUID", "GUID = '" + g + "'"), QStringList{g});
        // The stored parent is the node's parent after the step: C1 after the rename, and C5 after
        // both the move up and the drop.
        EXPECT_EQ(local("MASTERGUID", "GUID = '" + g + "'"),
                  QStringList{tree->NodeValue(n->parent(), "GUID")});
        EXPECT_EQ(local("REPORTTYPE", "GUID = '" + g + "'"), QStringList{"0"});
    }
}

TEST_P(ReportTreeTest, ANewReportGoesUnderTheFocusedCategory)
{
    frame();
    show();
    // The tree's new report node: under the category, its title edited at once.
    focus("C2");
    // The new report node goes under the focused category with REPORTTYPE 1 and opens its editor
    // at once.
    tree->ATreeNewReport->trigger();
    QTreeWidgetItem *n = tree->FocusedNode();
    EXPECT_EQ(n->parent(), node("C2"));
    EXPECT_EQ(tree->NodeValue(n, "REPORTTYPE"), "1");
    EXPECT_TRUE(tree->TTree->isEditing());
    // Escape cancels the edit so the following designer cases start with no editor open.
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    QApplication::processEvents();

    // The designer's new report: the focused category, or the focused report's parent.
    QList<nv::reporting::TNorReportDesigner *> raised;
    // Records each designer the frame raises as a new report.
    tree->setOnNewReport([&](nv::reporting::TNorReportDesigner *d) { raised << d; });
    struct Case {
        const char *focused;
        const char *master;
    };
    // A focused category is used as the master, a focused report gives its parent, and a top-level
    // report such as R6 gives a null master.
    for (const Case &c : {Case{"C3", "C3"}, Case{"R1", "C1"}, Case{"R6", nullptr}}) {
        focus(c.focused);
        tree->ANewReport->trigger();
        ASSERT_NE(tree->Designer(), nullptr);
        EXPECT_EQ(raised.value(raised.size() - 1), tree->Designer());
        EXPECT_EQ(tree->Designer()->ReportCaption(), "Yeni Rapor");
        EXPECT_TRUE(tree->Designer()->isNew());
        EXPECT_EQ(tree->Designer()->Aktif_Modul, 1);
        EXPECT_EQ(tree->Designer()->Cnn(), cnn.get());
        // Guid texts are compared only when a master is expected; otherwise both sides are empty
        // and the null check below carries the case.
        EXPECT_EQ(c.master ? GuidText(tree->Designer()->MasterGuid()) : QString(),
                  c.master ? guid[c.master] : QString())
            << c.focused;
        if (!c.master) {
            EXPECT_TRUE(tree->Designer()->MasterGuid().isNull());
        }
    }
    EXPECT_EQ(raised.size(), 3);
}

TEST_P(ReportTreeTest, DropsGoOnlyOntoCategoriesOutsideTheNodesOwnSubtree)
{
    frame();
    const QStringList before = allRows();
    struct Case {
        const char *what;
        const char *node;
        const char *target;
    };
    // Refused drops: into the node's own subtree, onto itself and onto a report; none of them
    // changes the tree or the table.
    for (const Case &c : {Case{"into its own grandchild", "C2", "C4"},
                          Case{"onto itself", "C2", "C2"}, Case{"onto a report", "C5", "R2"}}) {
        focus(c.node);
        EXPECT_FALSE(tree->TTree->dropNode(node(c.node), node(c.target))) << c.what;
        EXPECT_EQ(shape(), kTreeShape) << c.what;
    }
    EXPECT_EQ(allRows(), before);

    focus("C5");
    // A category dropped on another category is stored under it and, after the reload, comes last
    // among that category's children.
    ASSERT_TRUE(tree->TTree->dropNode(node("C5"), node("C3")));
    EXPECT_EQ(stored("C5", "MASTERGUID"), guid["C3"]);
    tree->LoadTree();
    EXPECT_EQ(shape(), "Muhasebe(Kasa Raporu,Gelirler(Gelir Raporu,Aylık(Aylık Rapor,Detay(Detay "
                       "Listesi),Ön Büro(Oda Listesi)))),Randevu Raporu");
}

// --- search ----------------------------------------------------------------------------------

TEST_P(ReportTreeTest, SearchFindsWrapsOnceAndHighlights)
{
    frame();
    show();
    auto focusedTitle = [&] { return tree->TTree->nodeText(tree->FocusedNode()); };
    // Typing moves the focus to a title that starts with the text, matched without regard to case,
    // so "ra" finds "Randevu Raporu".
    QTest::keyClicks(tree->txtSearch, "ra");
    EXPECT_EQ(focusedTitle(), "Randevu Raporu"); // typing: titles that start with the text
    EXPECT_FALSE(tree->FIsNode);
    // Starting from R6, each "Sonraki" click goes to the next title that contains the text in tree
    // order: it wraps once past the end to "Kasa Raporu", then stops on the last match.
    const QStringList next = {"Kasa Raporu", "Gelir Raporu", "Aylık Rapor", "Randevu Raporu",
                              "Randevu Raporu", "Randevu Raporu"};
    QStringList got;
    for (int i = 0; i < next.size(); ++i) {
        tree->txtSearch->button(0)->click();
        got << focusedTitle();
    }
    EXPECT_EQ(got, next); // past the last match once to the top, the second time it stops
    // FIsNode records that the single wrap has been used.
    EXPECT_TRUE(tree->FIsNode);

    // The highlight: the focused match white on blue, the others black on yellow, categories
    // bold.
    const nv::ui::TreePaint focused = tree->TTree->paintOf(node("R6"));
    EXPECT_EQ(focused.before, "");
    EXPECT_EQ(focused.match, "Ra");
    EXPECT_EQ(focused.after, "ndevu Raporu");
    EXPECT_EQ(focused.matchBackground, QColor(Qt::blue));
    EXPECT_EQ(focused.matchText, QColor(Qt::white));
    EXPECT_FALSE(focused.bold);
    const nv::ui::TreePaint other = tree->TTree->paintOf(node("R1"));
    EXPECT_EQ(QStringList({other.before, other.match, other.after}),
              QStringList({"Kasa ", "Ra", "poru"}));
    EXPECT_EQ(other.matchBackground, QColor(Qt::yellow));
    EXPECT_EQ(other.matchText, QColor(Qt::black));
    // Categories are painted bold, and "Muhasebe" has no match, so its match part is empty.
    EXPECT_TRUE(tree->TTree->paintOf(node("C1")).bold);
    EXPECT_TRUE(tree->TTree->paintOf(node("C1")).match.isEmpty());

    // An optional screenshot, saved only when NV_SCREENS names a folder.
    if (qEnvironmentVariableIsSet("NV_SCREENS")) {
        tree->TTree->expandAll();
        QApplication::processEvents();
        tree->grab().save(qEnvironmentVariable("NV_SCREENS") + "/rtree-search.png");
    }

    // "X" clears the text and the highlight; a new text clears the wrap.
    tree->txtSearch->button(1)->click();
    EXPECT_EQ(tree->txtSearch->text(), "");
    EXPECT_EQ(tree->TTree->searchText(), "");
    EXPECT_TRUE(tree->TTree->paintOf(node("R1")).match.isEmpty());
    // Clearing the text also resets the wrap flag, so the next search can wrap again.
    EXPECT_FALSE(tree->FIsNode);
}

// --- the focused report ----------------------------------------------------------------------

TEST_P(ReportTreeTest, TheSelectedReportIsPreparedAndPreviewedWithTheType)
{
    // R2's default output type becomes 3, which selects btnRType[3] below.
    setup->execute("UPDATE RT_REPORTS SET DEFAULTFORMAT = 3 WHERE GUID = :G", {{"G", guid["R2"]}});
    frame();
    struct Seen {
        nv::reporting::TNorReportDesigner *designer;
        nv::reporting::TfrmFilter *filter;
        bool reloadCopy;
        int type;
    };
    QList<Seen> previews;
    // The hook records each preview call instead of opening a preview.
    nv::reporting::reportingHooks().PreviewShowReport =
        [&](nv::reporting::TNorReportDesigner *&d, nv::reporting::TfrmFilter *f, bool copy,
            int type) { previews << Seen{d, f, copy, type}; };
    QList<int> clicked;
    tree->setOnReportTypeClick([&](nv::reporting::TNorReportTypes t) { clicked << int(t); });

    // A category: nothing, and the report actions are off.
    focus("C2");
    // With a category focused there is no report id and the report actions are disabled.
    EXPECT_EQ(tree->GetSelectedReportUUID(true), "");
    EXPECT_FALSE(tree->AEditReport->isEnabled());
    EXPECT_FALSE(tree->APreview->isEnabled());
    EXPECT_FALSE(tree->APrepare->isEnabled());

    focus("R2");
    EXPECT_TRUE(tree->APrepare->isEnabled());
    EXPECT_EQ(tree->GetSelectedReportUUID(true), guid["R2"]);
    // Preparing a report shares the frame's designer with the filter frame, which shows the report
    // title.
    EXPECT_EQ(tree->frmFilter1->Designer(), tree->Designer());
    EXPECT_EQ(tree->frmFilter1->lblReportTitle->text(), "Gelir Raporu");
    EXPECT_FALSE(tree->isLoading());
    // A report whose row is gone gives '', not the report prepared before it.
    setup->execute("DELETE FROM RT_REPORTS WHERE GUID = :G", {{"G", guid["R3"]}});
    focus("R3");
    expectPrompt(Kind::Information, "");
    // The failure leaves no id, rather than R2's, which had been prepared before.
    EXPECT_EQ(tree->GetSelectedReportUUID(true), "");
    focus("R2");
    EXPECT_EQ(tree->GetSelectedReportUUID(true), guid["R2"]);
    // The default type's button is down and bold.
    EXPECT_TRUE(tree->btnRType[3]->isChecked());
    EXPECT_TRUE(tree->btnRType[3]->font().bold());
    EXPECT_FALSE(tree->btnRType[0]->font().bold());

    // Clicking a type button reports the type to the callback and previews at once with that type,
    // the shared designer and the filter frame.
    QTest::mouseClick(tree->btnRType[2], Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(clicked, QList<int>{2});
    EXPECT_EQ(previews[0].type, 2);
    EXPECT_EQ(previews[0].designer, tree->Designer());
    EXPECT_EQ(previews[0].filter, tree->frmFilter1);
    EXPECT_TRUE(previews[0].reloadCopy);
    EXPECT_TRUE(tree->btnRType[2]->isChecked());

    // Another report focused: the preview prepares it first.
    focus("R1");
    // Preview on a report that has not been prepared yet prepares it first, so the designer
    // carries R1's id.
    tree->APreview->trigger();
    ASSERT_EQ(previews.size(), 2);
    EXPECT_EQ(GuidText(previews[1].designer->ReportId()), guid["R1"]);
    EXPECT_EQ(previews[1].type, 0); // R1's default type
}

TEST_P(ReportTreeTest, ASavedReportRenamesItsNodeOrIsAddedUnderTheFocusedCategory)
{
    frame();
    auto saved = designer();
    // A designer whose id is already in the tree renames that node and returns it.
    saved->setReportId(nv::reporting::GuidFromText(guid["R3"]));
    saved->setReportCaption("Aylık Özet");
    EXPECT_EQ(tree->ReportSaved(saved.get()), node("R3"));
    EXPECT_EQ(tree->TTree->nodeText(node("R3")), "Aylık Özet");

    auto fresh = newReport("Yeni Liste");
    focus("R5");
    // A report not yet in the tree is added under the focused category, or under the parent of the
    // focused report: C5 for R5.
    QTreeWidgetItem *n = tree->ReportSaved(fresh.get());
    EXPECT_EQ(n->parent(), node("C5"));
    EXPECT_EQ(tree->FocusedNode(), n);
    EXPECT_EQ(tree->NodeValue(n, "MASTERGUID"), guid["C5"]);
    EXPECT_EQ(tree->NodeValue(n, "REPORTTYPE"), "1");
    EXPECT_EQ(tree->NodeValue(n, "GUID"), GuidText(fresh->ReportId()));
}

TEST_P(ReportTreeTest, TheComponentsAndActionsCarryTheirNamesAndCaptions)
{
    frame();
    EXPECT_EQ(tree->TTree->columnNames(),
              QStringList({"TTreePARENTID", "TTreeREPORTID", "TTreeTITLE", "TTreeIMGINDEX",
                           "TTreeORDERNO", "TTreeORDERNO2", "TTreeREPORTTYPE", "TTreeGUID",
                           "TTreeMASTERGUID"}));
    // Only column 2, TITLE, is visible.
    for (int c = 0; c < tree->TTree->columnCount(); ++c)
        EXPECT_EQ(tree->TTree->isColumnHidden(c), c != 2);
    EXPECT_TRUE(tree->TTree->isHeaderHidden());
    EXPECT_EQ(tree->txtSearch->buttonCaption(0), "Sonraki");
    EXPECT_EQ(tree->txtSearch->buttonCaption(1), "X");
    QStringList buttons;
    for (QToolButton *b : tree->btnRType)
        buttons << b->objectName() + "=" + b->text() + "/" + b->property("tag").toString();
    // Each button's tag is its index, which is the type number passed on a click.
    EXPECT_EQ(buttons, QStringList({"btnRType1=Liste (Grid)/0", "btnRType2=Liste (Önizle)/1",
                                    "btnRType3=Özel Tasarım/2", "btnRType4=Dinamik (Lazer)/3",
                                    "btnRType5=Dinamik (Nokta Vuruşlu)/4",
                                    "btnRType6=Excel'e Gönder/5"}));
    QStringList actions;
    for (QAction *a : tree->ActionList1())
        actions << a->objectName() + "=" + a->text();
    EXPECT_EQ(actions,
              QStringList({"AEditReport=Raporu Düzenle", "APreview=Önizle",
                           "ANewReport=Yeni Rapor Ekle", "APrepare=Hazırla",
                           "ATreeNewNode=Yeni Kategori", "ATreeNewSubNode=Yeni Alt Kategori",
                           "ATreeDeleteNode=Sil", "ATreeExpand=Genişlet", "ATreeColapse=Daralt",
                           "ATreeMoveUp=Yukarı Taşı", "ATreeMoveDown=Aşağı Taşı",
                           "ATreeNewReport=Yeni Rapor Ekle", "ATreeRename=İsim Değiştir",
                           "ATreeReorderAll=Sıralamayı Düzenle", "ATreeCloneReport=Çoğalt",
                           "ATreeMoveLeft=Üst Kategoriye Taşı"}));
    // The data set's calculated fields and the node images: 0 category, 1 report.
    ASSERT_TRUE(tree->TAgac->locate("GUID", guid["R2"]));
    EXPECT_EQ(tree->TAgac->fieldByName("IMAGEINDEX")->asInteger(), 1);
    EXPECT_EQ(tree->TAgac->fieldByName("ORDERNO2")->asInteger(), 3);
    EXPECT_EQ(tree->TTree->imageIndex(node("R2")), 1);
    EXPECT_EQ(tree->TTree->imageIndex(node("C2")), 0);
    EXPECT_EQ(tree->NodeValue(node("R2"), "ORDERNO2"), "3");
}

TEST_P(ReportTreeTest, ALargeTreeLoads)
{
    // 5,000 rows: 50 categories of 99 reports each, beside the seeded ones.
    {
        nv::db::TransactionScope work(*setup);
        // 50 categories in module 5, each with 99 reports, make 50 + 4950 = 5000 rows; ORDERNO c *
        // 100 + r keeps every report after its own category.
        for (int c = 0; c < 50; ++c) {
            const QString cat = GuidText(QUuid::createUuid());
            insertRow(*setup, {{"GUID", cat}, {"TITLE", "Grup " + QString::number(c)},
                               {"MODULEID", 5}, {"REPORTTYPE", 0}, {"MASTERGUID", ""},
                               {"ORDERNO", c * 100}});
            for (int r = 1; r < 100; ++r)
                insertRow(*setup, {{"GUID", GuidText(QUuid::createUuid())},
                                   {"TITLE", "Rapor " + QString::number(r)},
                                   {"MODULEID", 5}, {"REPORTTYPE", 1}, {"MASTERGUID", cat},
                                   {"ORDERNO", c * 100 + r}});
        }
        work.commit();
    }
    // A rights row on module 1 must not change module 5's tree.
    right("G", "C1", 0);
    frame("G", 5);
    EXPECT_EQ(tree->TTree->topLevelItemCount(), 50);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(tree->TTree); *it; ++it)
        ++nodes;
    EXPECT_EQ(nodes, 5000);
    // The last category's 99th report is child index 98, since r runs from 1 to 99.
    EXPECT_EQ(tree->TTree->nodeText(tree->TTree->topLevelItem(49)->child(98)), "Rapor 99");
}

// Every test runs once for each back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, ReportTreeTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());

} // namespace
} // namespace nvtest
