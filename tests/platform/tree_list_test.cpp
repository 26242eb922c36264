// The unbound tree list offscreen: absolute indexes, moves, the builder, drops, renaming on
// request, the search paint and finding by pattern.
#include "log_capture.h"
#include "platform/ui/tree_list.h"
#include "qt_print.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using nv::ui::TreeList;
using nv::ui::TreePaint;
using nv::ui::TreeRow;

namespace
{

// The column names given to every tree in these tests; TTreeTITLE is named as the column that
// holds the node text.
const QStringList kTreeColumns = {"TTreeTITLE", "TTreeREPORTTYPE", "TTreeGUID", "TTreeMASTERGUID"};

// The tree list with its drag data reachable, as a drag from it carries.
class ReportTree : public TreeList
{
public:
    // Sets the columns and a size large enough that visualItemRect gives points inside the
    // viewport for the drag events.
    ReportTree()
    {
        setColumnNames(kTreeColumns, "TTreeTITLE");
        resize(300, 400);
    }
    using TreeList::mimeData;
};

// Makes a row whose title and GUID are its key, with its type as text and its parent as master
// GUID. For example, treeRow("A1", "A", 0) gives the values {"A1", "0", "A1", "A"}. Because the
// title is the key, nodeNamed can find a node by its key.
TreeRow treeRow(const char *key, const char *parent, int order, int type = 0)
{
    const QString k = QString::fromUtf8(key);
    return {k, QString::fromUtf8(parent), order, {k, QString::number(type), k, parent}, type};
}

// A
//   A1
//     A1a
//     A1b
//   A2
// B
//   B1
QList<TreeRow> threeLevels()
{
    // A1a and A1b have type 1, which the drop hook below refuses as a target.
    return {treeRow("A", "", 0),        treeRow("A1", "A", 0), treeRow("A1a", "A1", 0, 1),
            treeRow("A1b", "A1", 1, 1), treeRow("A2", "A", 1), treeRow("B", "", 1),
            treeRow("B1", "B", 0)};
}

// The tree as text: "A(A1(A1a,A1b),A2),B(B1)".
QString shapeOf(QTreeWidgetItem *parent, const TreeList &tree)
{
    // Writes each node's text followed by its children in parentheses, and joins siblings with
    // commas. A leaf gets no parentheses because its inner text is empty.
    QStringList parts;
    const int n = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *c = parent ? parent->child(i) : tree.topLevelItem(i);
        const QString inner = shapeOf(c, tree);
        parts << tree.nodeText(c) + (inner.isEmpty() ? QString() : "(" + inner + ")");
    }
    return parts.join(',');
}

QString shapeOf(const TreeList &tree)
{
    return shapeOf(nullptr, tree);
}

// The iterator walks every item in pre-order whether or not it is expanded, so the first node with
// the given text is returned, or nullptr if none has it. The const_cast is needed because the
// iterator takes a non-const tree.
QTreeWidgetItem *nodeNamed(const TreeList &tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(const_cast<TreeList *>(&tree)); *it; ++it)
        if (tree.nodeText(*it) == text)
            return *it;
    return nullptr;
}

} // namespace

TEST(TreeListTest, AbsoluteIndexesCountEveryNodeAboveWhetherExpandedOrNot)
{
    ReportTree tree;
    tree.build(threeLevels());
    ASSERT_EQ(shapeOf(tree), "A(A1(A1a,A1b),A2),B(B1)");
    // An absolute index is the node's pre-order position. For example, A2 is 4 because A, A1, A1a
    // and A1b come before it, collapsed or not.
    const std::pair<const char *, int> expected[] = {{"A", 0},  {"A1", 1}, {"A1a", 2}, {"A1b", 3},
                                                     {"A2", 4}, {"B", 5},  {"B1", 6}};
    for (const bool expanded : {false, true}) {
        expanded ? tree.expandAll() : tree.collapseAll();
        for (const auto &[text, index] : expected)
            EXPECT_EQ(tree.absoluteIndex(nodeNamed(tree, text)), index)
                << text << (expanded ? " expanded" : " collapsed");
    }
    // An item of another tree has no index: -1.
    QTreeWidget other;
    auto *stranger = new QTreeWidgetItem(&other);
    EXPECT_EQ(tree.absoluteIndex(stranger), -1);
}

TEST(TreeListTest, TheThreeMovesKeepTheSubtreeItsExpandedNodesAndTheFocus)
{
    struct Case {
        const char *what;
        std::function<bool(ReportTree &, QTreeWidgetItem *)> move;
        const char *node;
        bool done;
        const char *shape;
    };
    auto named = [](ReportTree &t, const char *n) { return nodeNamed(t, n); };
    // Each case starts from a fresh, fully expanded tree. The two refused moves, into the node's
    // own subtree, return false and leave the shape as built.
    const Case cases[] = {
        {"A2 before A1",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveBefore(n, named(t, "A1")); }, "A2",
         true, "A(A2,A1(A1a,A1b)),B(B1)"},
        {"A1 before B",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveBefore(n, named(t, "B")); }, "A1",
         true, "A(A2),A1(A1a,A1b),B(B1)"},
        {"A1 last child of B",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveToLastChild(n, named(t, "B")); },
         "A1", true, "A(A2),B(B1,A1(A1a,A1b))"},
        {"B1 first child of A",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveToFirstChild(n, named(t, "A")); },
         "B1", true, "A(B1,A1(A1a,A1b),A2),B"},
        {"A1b first at the top level",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveToFirstChild(n, nullptr); }, "A1b",
         true, "A1b,A(A1(A1a),A2),B(B1)"},
        {"A into its own grandchild",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveToLastChild(n, named(t, "A1a")); },
         "A", false, "A(A1(A1a,A1b),A2),B(B1)"},
        {"A1 before its own child",
         [&](ReportTree &t, QTreeWidgetItem *n) { return t.moveBefore(n, named(t, "A1b")); }, "A1",
         false, "A(A1(A1a,A1b),A2),B(B1)"},
    };
    for (const Case &c : cases) {
        ReportTree tree;
        tree.build(threeLevels());
        tree.expandAll();
        QTreeWidgetItem *node = nodeNamed(tree, c.node);
        // After the move, the focused node is still the same item pointer, and A1 stays expanded
        // even when it or its parent moved.
        tree.focusNode(node);
        EXPECT_EQ(c.move(tree, node), c.done) << c.what;
        EXPECT_EQ(shapeOf(tree), c.shape) << c.what;
        EXPECT_EQ(tree.focusedNode(), node) << c.what;
        EXPECT_TRUE(nodeNamed(tree, "A1")->isExpanded()) << c.what;
    }
}

TEST(TreeListTest, TheBuilderOrdersSiblingsAndPutsOrphansAndCyclesAtTheTopLevel)
{
    // Collects the messages logged under "nv.ui.tree"; the build must log exactly one line, naming
    // every node caught in a parent cycle.
    nvtest::LogCapture log("nv.ui.tree");
    ReportTree tree;
    const QList<TreeRow> rows = {
        treeRow("K", "", 2),          treeRow("K3", "K", 3),  treeRow("K1", "K", 1),
        treeRow("K2", "K", 2),        treeRow("K2b", "K", 2), // same order: as given
        treeRow("Yetim", "{yok}", 0),                         // its parent is no row
        treeRow("D1", "D2", 5),       treeRow("D2", "D1", 4), // a cycle of two
        treeRow("D1x", "D1", 0),                              // under the cycle
        treeRow("Kendi", "Kendi", 6),                         // its own parent
        treeRow("Ilk", "", 1),
    };
    const QHash<QString, QTreeWidgetItem *> nodes = tree.build(rows);
    // Traced from the rows: the top level holds Yetim (order 0, orphan), Ilk 1, K 2, D2 4, D1 5
    // and Kendi 6, sorted by order. K's children are sorted 1, 2, 2, 3, with equal orders kept as
    // given, and D1x stays under D1.
    EXPECT_EQ(shapeOf(tree), "Yetim,Ilk,K(K1,K2,K2b,K3),D2,D1(D1x),Kendi");
    // build returns one item per row key, the orphaned and cyclic rows included.
    EXPECT_EQ(nodes.size(), rows.size());
    EXPECT_EQ(tree.value(nodes.value("K3"), "TTreeMASTERGUID"), "K");
    EXPECT_EQ(tree.imageIndex(nodes.value("K1")), 0);
    ASSERT_EQ(log.lines().size(), 1);
    for (const char *key : {"D1", "D2", "Kendi"})
        EXPECT_TRUE(log.lines().first().contains(key)) << log.lines().first().toStdString();

    // A second build replaces the first.
    tree.build({treeRow("Tek", "", 0)});
    EXPECT_EQ(shapeOf(tree), "Tek");
}

TEST(TreeListTest, ADropIntoTheNodesOwnSubtreeIsRefusedBeforeTheHookIsAsked)
{
    struct Case {
        const char *node;
        const char *target;
        bool hookAsked;
        bool dropped;
        const char *shape;
    };
    // In the first three cases the target is the node itself or inside its subtree, so the drop is
    // refused without asking the hook. The last case reaches the hook, which refuses A1a as a
    // report.
    const Case cases[] = {
        {"A", "A", false, false, "A(A1(A1a,A1b),A2),B(B1)"},
        {"A", "A1a", false, false, "A(A1(A1a,A1b),A2),B(B1)"},
        {"A1", "A1b", false, false, "A(A1(A1a,A1b),A2),B(B1)"},
        {"A1", "B", true, true, "A(A2),B(B1,A1(A1a,A1b))"},
        {"B1", "A1", true, true, "A(A1(A1a,A1b,B1),A2),B"},
        {"B", "A1a", true, false, "A(A1(A1a,A1b),A2),B(B1)"}, // a report: the hook says no
    };
    for (const Case &c : cases) {
        // Each case runs once through dropNode and once through drag events on the viewport, and
        // both must give the same result.
        for (const bool byEvents : {false, true}) {
            ReportTree tree;
            tree.build(threeLevels());
            tree.show();
            tree.expandAll();
            int asked = 0;
            // The hook counts its calls and accepts any target whose TTreeREPORTTYPE is not "1".
            tree.setDropAcceptHook([&](QTreeWidgetItem *, QTreeWidgetItem *target) {
                ++asked;
                return tree.value(target, "TTreeREPORTTYPE") != "1";
            });
            QSignalSpy dropped(&tree, &TreeList::dropped);
            QTreeWidgetItem *node = nodeNamed(tree, c.node);
            QTreeWidgetItem *target = nodeNamed(tree, c.target);
            const std::string what = std::string(c.node) + " onto " + c.target +
                                     (byEvents ? " by drag events" : " by call");
            if (byEvents) {
                // The events a drag from this tree brings to its viewport, with the actions
                // the tree offers.
                std::unique_ptr<QMimeData> data(tree.mimeData({node}));
                const QPoint at = tree.visualItemRect(target).center();
                // The enter event is accepted for any node of this tree, even one whose drop will
                // be refused; the refusal shows first in the move event.
                QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(),
                                      Qt::LeftButton, {});
                QApplication::sendEvent(tree.viewport(), &enter);
                EXPECT_TRUE(enter.isAccepted()) << what << ": a node of this tree";
                QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                    {});
                QApplication::sendEvent(tree.viewport(), &move);
                EXPECT_EQ(move.isAccepted(), c.dropped) << what;
                QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                {});
                QApplication::sendEvent(tree.viewport(), &drop);
                EXPECT_EQ(drop.isAccepted(), c.dropped) << what;
                if (c.dropped) {
                    // The drop answers with CopyAction. A Qt item view that started a drag removes
                    // the source rows after a MoveAction, so answering with a move would lose the
                    // node the tree has just moved.
                    EXPECT_EQ(drop.dropAction(), Qt::CopyAction)
                        << "the drag source must not remove the moved node";
                }
            } else {
                EXPECT_EQ(tree.dropNode(node, target), c.dropped) << what;
            }
            EXPECT_EQ(asked > 0, c.hookAsked) << what;
            EXPECT_EQ(shapeOf(tree), c.shape) << what;
            // dropped is emitted once, carrying the node and target, and only when the drop
            // succeeds.
            ASSERT_EQ(dropped.size(), c.dropped ? 1 : 0) << what;
            if (c.dropped) {
                EXPECT_EQ(dropped[0][0].value<QTreeWidgetItem *>(), node);
                EXPECT_EQ(dropped[0][1].value<QTreeWidgetItem *>(), target);
            }
        }
    }
}

TEST(TreeListTest, ADragFromAnotherTreeIsRefused)
{
    ReportTree tree, other;
    // A drag from the tree offers the copy action its drop answers with.
    EXPECT_TRUE(tree.model()->supportedDragActions() & Qt::CopyAction);
    tree.build(threeLevels());
    other.build(threeLevels());
    tree.show();
    // The mime data comes from the other tree's B1, so both the enter and the drop are refused and
    // neither tree changes.
    std::unique_ptr<QMimeData> data(other.mimeData({nodeNamed(other, "B1")}));
    const QPoint at = tree.visualItemRect(nodeNamed(tree, "A")).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(shapeOf(tree), "A(A1(A1a,A1b),A2),B(B1)");
    EXPECT_EQ(shapeOf(other), "A(A1(A1a,A1b),A2),B(B1)");
}

TEST(TreeListTest, ANodeIsRenamedOnlyOnRequestAndEditingIsOffAfterIt)
{
    ReportTree tree;
    tree.build(threeLevels());
    tree.show();
    // The window is made active so that the key and mouse events sent below reach it.
    tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    QTreeWidgetItem *a1 = nodeNamed(tree, "A1");
    tree.focusNode(a1);
    QSignalSpy edited(&tree, &TreeList::edited);
    auto doubleClick = [&] {
        const QPoint at = tree.visualItemRect(a1).center();
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        bool editing;
    };
    // A double click and F2 do not start editing until beginEdit is called, which then opens an
    // editor on the focused node A1.
    const Step steps[] = {
        {"double click before the request", doubleClick, false},
        {"F2 before the request", [&] { QTest::keyClick(&tree, Qt::Key_F2); }, false},
        {"the request", [&] { tree.beginEdit(); }, true},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(tree.isEditing(), s.editing) << s.what;
    }
    // The open editor (a closed one is deleted later).
    auto openEditor = [&]() -> QLineEdit * {
        for (QLineEdit *e : tree.viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    QLineEdit *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Gelir Raporlari"); // keyClicks takes ASCII only
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view ends the edit after the key
    EXPECT_FALSE(tree.isEditing());
    // Committing emits edited once for A1, stores the text and clears A1's editable flag.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].value<QTreeWidgetItem *>(), a1);
    EXPECT_EQ(tree.nodeText(a1), QString("Gelir Raporlari"));
    EXPECT_FALSE(a1->flags() & Qt::ItemIsEditable);

    // Editing is off again: a double click does not start it.
    doubleClick();
    EXPECT_FALSE(tree.isEditing());
    // An edit ended by Esc ends the same way.
    tree.beginEdit();
    ASSERT_TRUE(tree.isEditing());
    ASSERT_NE(openEditor(), nullptr);
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(tree.isEditing());
    EXPECT_EQ(edited.size(), 2);
    EXPECT_EQ(tree.nodeText(a1), QString("Gelir Raporlari"));
}

TEST(TreeListTest, ThePaintHookGetsTheTextSplitAtTheSearchMatch)
{
    ReportTree tree;
    tree.build({treeRow("Kasa Raporu", "", 0, 1), treeRow("Diğer", "", 1, 0),
                treeRow("Kasa Raporu 2", "", 2, 1)});
    QTreeWidgetItem *first = tree.topLevelItem(0);
    tree.focusNode(first);
    // The "%" signs are dropped from the search text, leaving "ra".
    tree.setSearchText("%ra%");
    EXPECT_EQ(tree.searchText(), "ra");
    QHash<QString, TreePaint> painted;
    QHash<QString, bool> focusedWhenPainted;
    // The hook gets each node, whether it has focus and a TreePaint already split at the match,
    // and marks folders (image 0) bold. The first node's key gets "#1" so it can be told apart.
    tree.setPaintHook([&](QTreeWidgetItem *node, bool focused, TreePaint &p) {
        p.bold = tree.imageIndex(node) == 0;
        const QString text = tree.nodeText(node) + (node == first ? "#1" : "");
        painted.insert(text, p);
        focusedWhenPainted.insert(text, focused);
    });
    tree.show();
    (void)tree.grab(); // paints every row

    struct Case {
        const char *node;
        const char *before, *match, *after;
        QColor back, fore;
        bool bold, focused;
    };
    // The match is found without regard to case but keeps the text's own letters, so "Kasa Raporu"
    // splits into "Kasa ", "Ra" and "poru". The focused row's match is white on blue and other
    // matches black on yellow. A row with no match has all its text in before, and its colours
    // stay invalid.
    const Case cases[] = {
        {"Kasa Raporu#1", "Kasa ", "Ra", "poru", Qt::blue, Qt::white, false, true},
        {"Kasa Raporu 2", "Kasa ", "Ra", "poru 2", Qt::yellow, Qt::black, false, false},
        {"Diğer", "Diğer", "", "", QColor(), QColor(), true, false},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromUtf8(c.node);
        ASSERT_TRUE(painted.contains(key)) << c.node;
        const TreePaint p = painted.value(key);
        EXPECT_EQ(p.before, QString::fromUtf8(c.before)) << c.node;
        EXPECT_EQ(p.match, c.match) << c.node;
        EXPECT_EQ(p.after, c.after) << c.node;
        EXPECT_EQ(p.matchBackground, c.back) << c.node;
        EXPECT_EQ(p.matchText, c.fore) << c.node;
        EXPECT_EQ(p.bold, c.bold) << c.node;
        EXPECT_EQ(focusedWhenPainted.value(key), c.focused) << c.node;
    }

    // Turkish folding: "İ" matches "i", and "I" does not.
    tree.build({treeRow("Gelir Listesi", "", 0)});
    // paintOf gives the split without painting. Under Turkish folding, "LİS" finds "Lis", while
    // "LIS" finds nothing.
    tree.setSearchText(QString::fromUtf8("LİS"));
    EXPECT_EQ(tree.paintOf(tree.topLevelItem(0)).match, "Lis");
    tree.setSearchText("LIS");
    EXPECT_EQ(tree.paintOf(tree.topLevelItem(0)).match, "");
}

TEST(TreeListTest, FindGoesForwardFromANodeByALikePattern)
{
    ReportTree tree;
    tree.build({treeRow("Kasa", "", 0), treeRow("Kasa Raporu", "Kasa", 0),
                treeRow("Gelir Listesi", "", 1), treeRow("Oda Raporu", "Gelir Listesi", 0),
                treeRow("A_B", "", 2), treeRow("AxB", "", 3)});
    tree.collapseAll(); // collapsed nodes are searched too
    struct Case {
        const char *pattern;
        const char *from;  // "" for the first node
        const char *found; // "" for none
    };
    // "%" stands for any run of letters, and case is ignored with Turkish folding. The search
    // starts at the given node itself and goes forward in pre-order without wrapping, so from A_B
    // nothing is found. "_" is matched literally, so "A_B%" does not match AxB.
    const Case cases[] = {
        {"%ra%", "", "Kasa Raporu"},
        {"%ra%", "Kasa Raporu", "Kasa Raporu"}, // from the node itself
        {"%ra%", "Gelir Listesi", "Oda Raporu"},
        {"%ra%", "A_B", ""},
        {"kasa%", "", "Kasa"},
        {"oda%", "", "Oda Raporu"},
        {"%LİSTE%", "", "Gelir Listesi"},
        {"%LISTE%", "", ""},
        {"A_B%", "", "A_B"},
        {"A_B%", "AxB", ""}, // "_" is no wildcard
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *from = *c.from ? nodeNamed(tree, c.from) : nullptr;
        QTreeWidgetItem *found = tree.findNode(QString::fromUtf8(c.pattern), from);
        EXPECT_EQ(tree.nodeText(found), c.found) << c.pattern << " from " << c.from;
    }
    // Going on from the node after a match.
    QTreeWidgetItem *first = tree.findNode("%raporu%", nullptr);
    // nextNode steps past Kasa Raporu, so the same pattern then finds Oda Raporu.
    EXPECT_EQ(tree.nodeText(tree.findNode("%raporu%", tree.nextNode(first))), "Oda Raporu");
    // makeVisible expands only the ancestors of the node, so Kasa stays collapsed.
    tree.makeVisible(nodeNamed(tree, "Oda Raporu"));
    EXPECT_TRUE(nodeNamed(tree, "Gelir Listesi")->isExpanded());
    EXPECT_FALSE(nodeNamed(tree, "Kasa")->isExpanded());
}

TEST(TreeListTest, DeletingANodeTakesItsChildrenAndAddingPlacesItLast)
{
    ReportTree tree;
    tree.build(threeLevels());
    // Deleting A1 removes A1a and A1b with it.
    tree.deleteNode(nodeNamed(tree, "A1"));
    EXPECT_EQ(shapeOf(tree), "A(A2),B(B1)");
    // addNode appends as the last child, or as the last top-level node for nullptr. Its values
    // stay empty until set, and an unknown column name reads as "".
    QTreeWidgetItem *n = tree.addNode(nodeNamed(tree, "A"));
    tree.setValue(n, "TTreeTITLE", "Yeni");
    QTreeWidgetItem *top = tree.addNode(nullptr);
    tree.setValue(top, "TTreeTITLE", "Son");
    EXPECT_EQ(shapeOf(tree), "A(A2,Yeni),B(B1),Son");
    EXPECT_EQ(tree.value(n, "TTreeGUID"), "");
    EXPECT_EQ(tree.value(n, "YOK"), "");
    EXPECT_EQ(tree.columnCount(), kTreeColumns.size());
    // Only the title column, 0, is shown, and the header is hidden.
    for (int c = 0; c < tree.columnCount(); ++c)
        EXPECT_EQ(tree.isColumnHidden(c), c != 0) << c;
    EXPECT_TRUE(tree.isHeaderHidden());
}
