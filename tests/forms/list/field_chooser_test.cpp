// The field chooser over a real table behind a small designer window, its list moves, and the
// column chooser built on it.
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "forms/base/form_registry.h"
#include "forms/list/field_chooser.h"
#include "forms/list/report_designer_link.h"
#include "platform/db/dataset_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>

using namespace nv::forms;
using nv::core::TDDSet;

namespace {

// The legacy designer as the field chooser sees it: table box, dataset and editor.
class TestDesigner : public TFormML, public ReportDesignerLink
{
public:
    // The object name is set first, and the table box is editable so tests can put any table name
    // in it, including one that does not exist. While an instance lives, the chooser tests expect
    // the chooser to read its table box and dataset. The test that needs no designer asserts that
    // FindReportDesigner returns null, so each instance must be gone before such a test runs.
    TestDesigner()
    {
        setObjectName(QStringLiteral("FRAPORTAS"));
        tableCB = new QComboBox(this);
        tableCB->setEditable(true);
        MM = new QPlainTextEdit(this);
        q = new TDDSet(this);
        q->setObjectName(QStringLiteral("q"));
    }
    // These three overrides route the ReportDesignerLink calls to the widgets below. The editor
    // line goes through ReplaceFirstLine, which replaces only the text up to the first newline.
    QString tableBoxText() const override { return tableCB->currentText(); }
    TDDSet *designerDataSet() const override { return q; }
    void replaceFirstEditorLine(const QString &line) override { ReplaceFirstLine(MM, line); }

    // All three are children of this window, so Qt deletes them with it; the tests only read and
    // set them.
    QComboBox *tableCB;
    QPlainTextEdit *MM;
    TDDSet *q;
};

// Returns the item texts in row order, ready to compare with a QStringList; an empty list gives an
// empty result.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Same as the list version, for combo box entries in index order.
QStringList texts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Collects row indices in ascending order by scanning every row, so expectations do not depend on
// the order in which items were selected.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << i;
    return out;
}

// Clears first so no earlier selection leaks into a case. Each entry must match exactly one item
// by exact text; a missing or duplicated entry fails and returns from this helper only. An empty
// list just leaves nothing selected.
void select(QListWidget *list, const QStringList &entries)
{
    list->clearSelection();
    for (const QString &e : entries) {
        const auto found = list->findItems(e, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << e.toStdString();
        found[0]->setSelected(true);
    }
}

// Captions are read through the "text" property, which labels, buttons and the check box all
// carry; the window title is checked separately.
TEST(FieldChooser, ControlsCarryTheirNamesAndCaptions)
{
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    EXPECT_EQ(f->windowTitle(), "Alan Seçimi");
    const QList<std::pair<QString, QString>> captions = {
        {"SrcLabel", "Alan Seçenekleri"}, {"DstLabel", "Seçilenler"}, {"IncludeBtn", ">"},
        {"IncAllBtn", ">>"},  {"ExcludeBtn", "<"}, {"ExAllBtn", "<<"},  {"UpBtn", "^"},
        {"DownBtn", "v"},     {"SiraLabel", "Sıra"}, {"Label1", "Sıralama"},
        {"Hepsi", "Tüm Alanları Seç (*)"}, {"OkBtn", "&Aktar"}, {"BtnVazgec", "&Vazgeç"},
    };
    for (const auto &[name, caption] : captions) {
        QObject *o = f->findChild<QObject *>(name);
        ASSERT_NE(o, nullptr) << name.toStdString();
        EXPECT_EQ(o->property("text").toString(), caption) << name.toStdString();
    }
    for (QListWidget *l : {f->SrcList, f->DstList})
        EXPECT_EQ(l->selectionMode(), QAbstractItemView::ExtendedSelection);
    // On a fresh form, before any SetButtons call, the include pair starts enabled and the exclude
    // pair disabled, even though both lists are empty.
    EXPECT_TRUE(f->IncludeBtn->isEnabled());
    EXPECT_TRUE(f->IncAllBtn->isEnabled());
    EXPECT_FALSE(f->ExcludeBtn->isEnabled());
    EXPECT_FALSE(f->ExAllBtn->isEnabled());
    // CancelWritesNothing relies on this: Esc inside the dialog ends it with mrCancel.
    EXPECT_EQ(f->cancelButton(), f->BtnVazgec);
}

// Each window is built by class name through the registry. Each one must come back under its
// component name with its create step already done.
TEST(FieldChooser, WindowsAreRegisteredUnderTheirClassNames)
{
    const QList<std::pair<QString, QString>> classes = {
        {"TFAlanSec", "FALANSEC"}, {"TFKolonD", "FKOLOND"}, {"TFLCTuru", "FLCTURU"}};
    for (const auto &[className, componentName] : classes) {
        std::unique_ptr<TFormML> f(CreateForm(className));
        EXPECT_EQ(f->objectName(), componentName);
        EXPECT_TRUE(f->createStepDone());
    }
}

TEST(FieldChooser, WithoutADesignerTheShowListsNothingAndTheTransferWritesNothing)
{
    // Asserted first because a designer left alive by another test would give the show something
    // to list and the transfer something to write into.
    ASSERT_EQ(FindReportDesigner(), nullptr);
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    // The script runs when the modal dialog named FALANSEC opens. It sees empty field and sort
    // lists, then presses OK, which still ends the dialog with mrOk.
    nvtest::expectModal(QStringLiteral("FALANSEC"), [](QDialog *w) {
        auto *chooser = static_cast<TFAlanSec *>(w);
        EXPECT_EQ(chooser->SrcList->count(), 0);
        EXPECT_EQ(chooser->cbSiralama->count(), 0);
        chooser->OkBtn->click();
    });
    EXPECT_EQ(ShowModal(f.get()), mrOk);
}

// --- moves ---------------------------------------------------------------------------------

struct MoveCase
{
    // Used as the SCOPED_TRACE label, so a failure names its case.
    const char *name;
    // Starting contents of the source and destination lists.
    QStringList src, dst;
    // Entries selected by text after the lists are filled; an empty list means nothing is
    // selected.
    QStringList srcSelected, dstSelected;
    // Buttons clicked in this order. Member pointers of TFAlanSec apply to any window that is
    // TFAlanSec or derives from it, which is what lets runMoves use the same table for TFKolonD.
    QList<QToolButton *TFAlanSec::*> clicks;
    // Expected list contents after the clicks.
    QStringList srcAfter, dstAfter;
    // Expected selected rows afterwards, in ascending order.
    QList<int> srcSelectedAfter, dstSelectedAfter;
    // ">", ">>", "<", "<<" enabled afterwards.
    std::array<bool, 4> enabled;
};

// Shared starting lists for the table below.
const QStringList kFive = {"A", "B", "C", "D", "E"};
const QStringList kAbc = {"A", "B", "C"};

// Worked example for the second case: the source is A..E, the destination is X, and D then B are
// selected. Include appends in source order, not selection order, giving X,B,D, and selects row 1
// (now C), the position B held. In the third case, D and E leave rows 3 and 4; position 3 no
// longer exists, so the last row, 2, is selected. In every case the include pair is enabled
// exactly when the source is non-empty, and the exclude pair exactly when the destination is
// non-empty.
const MoveCase kMoves[] = {
    {"include with nothing selected selects the first source entry", kFive, {}, {}, {},
     {&TFAlanSec::IncludeBtn}, kFive, {}, {0}, {}, {true, true, false, false}},
    {"include appends the selected in order and selects the first selected position", kFive,
     {"X"}, {"D", "B"}, {}, {&TFAlanSec::IncludeBtn}, {"A", "C", "E"}, {"X", "B", "D"}, {1}, {},
     {true, true, true, true}},
    {"include of the last entries selects the last one left", kFive, {}, {"D", "E"}, {},
     {&TFAlanSec::IncludeBtn}, {"A", "B", "C"}, {"D", "E"}, {2}, {}, {true, true, true, true}},
    {"include of the only entry leaves the emptied list without selection", {"A"}, {}, {"A"},
     {}, {&TFAlanSec::IncludeBtn}, {}, {"A"}, {}, {}, {false, false, true, true}},
    {"exclude moves back to the end of the source list", {"X"}, kAbc, {}, {"B", "C"},
     {&TFAlanSec::ExcludeBtn}, {"X", "B", "C"}, {"A"}, {}, {0}, {true, true, true, true}},
    {"include all then exclude all keep the order", {"B", "A", "C"}, {"X"}, {"A"}, {},
     {&TFAlanSec::IncAllBtn, &TFAlanSec::ExAllBtn}, {"X", "B", "A", "C"}, {}, {}, {},
     {true, true, false, false}},
    {"include all leaves the emptied list without selection", kAbc, {}, {"B"}, {},
     {&TFAlanSec::IncAllBtn}, {}, kAbc, {}, {}, {false, false, true, true}},
    {"up on the first entry changes nothing", {}, kAbc, {}, {"A"}, {&TFAlanSec::UpBtn}, {},
     kAbc, {}, {0}, {false, false, true, true}},
    {"down on the last entry changes nothing", {}, kAbc, {}, {"C"}, {&TFAlanSec::DownBtn}, {},
     kAbc, {}, {2}, {false, false, true, true}},
    {"up moves the entry and keeps it selected", {}, kAbc, {}, {"C"}, {&TFAlanSec::UpBtn}, {},
     {"A", "C", "B"}, {}, {1}, {false, false, true, true}},
    {"down moves the first selected entry only", {}, kAbc, {}, {"A", "C"},
     {&TFAlanSec::DownBtn}, {}, {"B", "A", "C"}, {}, {1, 2}, {false, false, true, true}},
    {"up and down with nothing selected change nothing", {}, kAbc, {}, {},
     {&TFAlanSec::UpBtn, &TFAlanSec::DownBtn}, {}, kAbc, {}, {}, {false, false, true, true}},
};

// Window must have the TFAlanSec members used by the table. Each case gets a fresh window, so no
// selection or enablement carries over between cases.
template <class Window>
void runMoves()
{
    for (const MoveCase &c : kMoves) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Window> f(MakeForm<Window>());
        f->SrcList->addItems(c.src);
        f->DstList->addItems(c.dst);
        f->SetButtons(); // as the caller does after filling the lists
        select(f->SrcList, c.srcSelected);
        select(f->DstList, c.dstSelected);
        // Clicks run in table order, for example include-all followed by exclude-all.
        for (auto button : c.clicks)
            (f.get()->*button)->click();
        EXPECT_EQ(texts(f->SrcList), c.srcAfter);
        EXPECT_EQ(texts(f->DstList), c.dstAfter);
        EXPECT_EQ(selectedRows(f->SrcList), c.srcSelectedAfter);
        EXPECT_EQ(selectedRows(f->DstList), c.dstSelectedAfter);
        // Kept in the same order as MoveCase::enabled: >, >>, <, <<.
        const std::array<bool, 4> enabled = {f->IncludeBtn->isEnabled(),
                                             f->IncAllBtn->isEnabled(),
                                             f->ExcludeBtn->isEnabled(), f->ExAllBtn->isEnabled()};
        EXPECT_EQ(enabled, c.enabled);
    }
}

TEST(FieldChooserMoves, ButtonsMoveAndSelectAsTheTableSays)
{
    runMoves<TFAlanSec>();
}

// The column chooser must pass the identical table, so it shares the move and enablement rules.
TEST(FieldChooserMoves, ColumnChooserMovesTheSameWay)
{
    runMoves<TFKolonD>();
}

// The items carry UserRole data 10, 11 and 12 for A, B and C. The checks show that moving keeps
// each item's data rather than rebuilding the item from its text.
TEST(FieldChooserMoves, MovedEntriesKeepTheirData)
{
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    for (int i = 0; i < 3; ++i) {
        // QChar(u'A' + i) gives A, B, C; constructing the item with the list as parent appends it.
        auto *item = new QListWidgetItem(QString(QChar(u'A' + i)), f->SrcList);
        item->setData(Qt::UserRole, 10 + i);
    }
    select(f->SrcList, {"A", "C"});
    f->MoveSelected(f->SrcList, f->DstList);
    ASSERT_EQ(texts(f->DstList), (QStringList{"A", "C"}));
    EXPECT_EQ(f->DstList->item(0)->data(Qt::UserRole), 10);
    EXPECT_EQ(f->DstList->item(1)->data(Qt::UserRole), 12);
    // A direct MoveSelected leaves nothing selected in the source, and GetFirstSelection reports
    // that as -1. The include button instead reselects a position.
    EXPECT_EQ(f->GetFirstSelection(f->SrcList), -1);
    // Include-all appends the remaining B at row 2, still carrying 11.
    f->IncAllBtn->click();
    EXPECT_EQ(f->DstList->item(2)->data(Qt::UserRole), 11);
}

TEST(FieldChooserMoves, DoubleClicksIncludeAndExclude)
{
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    f->SrcList->addItems(kAbc);
    // Real mouse events need an exposed window; otherwise item rectangles and the viewport have no
    // on-screen geometry.
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // A single click first selects the row under the cursor, then the double click moves it. A
    // double click in the source includes the row; in the destination it excludes the row back to
    // the end of the source.
    auto doubleClick = [](QListWidget *list, int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(f->SrcList, 1);
    EXPECT_EQ(texts(f->SrcList), (QStringList{"A", "C"}));
    EXPECT_EQ(texts(f->DstList), QStringList{"B"});
    doubleClick(f->DstList, 0);
    EXPECT_EQ(texts(f->SrcList), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(f->DstList->count(), 0);
    f->hide();
}

// --- the column chooser ----------------------------------------------------------------------

TEST(ColumnChooser, ShowsTheCallersListsAndTransfersNothing)
{
    // A designer with a table that does not exist and a known editor text, so the checks at the
    // end can show that the column chooser leaves both untouched.
    auto designer = std::make_unique<TestDesigner>();
    designer->tableCB->setEditText(QStringLiteral("YOK_BOYLE_TABLO"));
    designer->MM->setPlainText(QStringLiteral("SELECT * FROM X"));
    std::unique_ptr<TFKolonD> f(MakeForm<TFKolonD>());
    EXPECT_EQ(f->windowTitle(), "Kolon Dizayn");
    // The sort controls and the all-fields box are hidden on the column chooser.
    for (QWidget *w : std::initializer_list<QWidget *>{f->Label1, f->cbSiralama, f->Hepsi})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The caller fills both lists and calls SetButtons itself; the show keeps these lists instead
    // of querying fields.
    f->SrcList->addItems({"KODU", "ADI"});
    f->DstList->addItems({"TUTAR"});
    f->SetButtons();
    nvtest::expectModal(QStringLiteral("FKOLOND"), [](QDialog *w) {
        auto *k = static_cast<TFKolonD *>(w);
        EXPECT_EQ(texts(k->SrcList), (QStringList{"KODU", "ADI"}));
        // Row 1 is ADI. Including it appends it after TUTAR in the destination.
        k->SrcList->item(1)->setSelected(true);
        k->IncludeBtn->click();
        k->OkBtn->click();
    });
    EXPECT_EQ(ShowModal(f.get()), mrOk);
    // The lists outlive the modal run, so the caller reads the result from the form after
    // ShowModal returns.
    EXPECT_EQ(texts(f->SrcList), QStringList{"KODU"});
    EXPECT_EQ(texts(f->DstList), (QStringList{"TUTAR", "ADI"}));
    // No field query ran on the designer's dataset, and its editor is as it was.
    EXPECT_TRUE(designer->q->eFilter.isEmpty());
    // Both values stay empty because only a field query would have set them (compare the
    // real-table test, which expects "T" and "1=0").
    EXPECT_TRUE(designer->q->eTableName.isEmpty());
    EXPECT_EQ(designer->MM->toPlainText(), "SELECT * FROM X");
}

// --- over a real table --------------------------------------------------------------------

class FieldChooserTable : public nvtest::ModuleTest
{
protected:
    // The base setup may skip the test or fail, for example when a back end is unavailable;
    // nothing below may run then.
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto &db = *nv::core::FSDM->DB;
        db.execute("CREATE TABLE T (KODU VARCHAR(10), ADI VARCHAR(40), TUTAR INTEGER)");
        // Zeynep is inserted before Ahmet, so the final check of ORDER BY ADI in the transfer test
        // can see a real reordering.
        db.execute("INSERT INTO T (KODU, ADI, TUTAR) VALUES ('2', 'Zeynep', 5)");
        db.execute("INSERT INTO T (KODU, ADI, TUTAR) VALUES ('1', 'Ahmet', 7)");
        designer = std::make_unique<TestDesigner>();
        designer->tableCB->setEditText(QStringLiteral("T"));
        // A command text and a filter of an earlier use are replaced.
        designer->q->setCommandText(QStringLiteral("SELECT KODU FROM T"));
        designer->q->eFilter = QStringLiteral("KODU = '1'");
        // Three lines, so the transfer tests can show that only the first one is replaced.
        designer->MM->setPlainText(QStringLiteral("eski satır\nikinci satır\nüçüncü satır"));
    }
    void TearDown() override
    {
        // The designer goes before the base teardown, so no designer outlives this test.
        designer.reset();
        nvtest::ModuleTest::TearDown();
    }

    // The rows of a statement on the main connection, as "KODU/ADI" texts.
    QStringList rowsOf(const QString &sql)
    {
        // Rows are read in the order the back end returns them; only the first two columns are
        // joined, with '/'.
        QSqlQuery q = nv::core::FSDM->DB->runQuery(sql, {}, true);
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + u'/' + q.value(1).toString();
        return out;
    }

    std::unique_ptr<TestDesigner> designer;
};

TEST_P(FieldChooserTable, ShowListsTheFieldsInOrderAndLeavesTheDatasetClosed)
{
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    int rowsSeen = -1;
    // Records the row count each time the dataset becomes active. It stays -1 if the show never
    // opens the dataset.
    QObject::connect(designer->q, &nv::db::DataSet::stateChanged, f.get(), [&] {
        if (designer->q->isActive())
            rowsSeen = designer->q->recordCount();
    });
    f->show();
    const QStringList fields = {"KODU", "ADI", "TUTAR"};
    EXPECT_EQ(texts(f->SrcList), fields);
    EXPECT_EQ(texts(f->cbSiralama), fields);
    EXPECT_TRUE(f->cbSiralama->currentText().isEmpty());
    // The field query ran with the filter "1=0": it opened, returned no rows, and closed again.
    EXPECT_EQ(rowsSeen, 0);
    EXPECT_FALSE(designer->q->isActive());
    EXPECT_EQ(designer->q->eTableName, "T");
    // The earlier command text and filter from SetUp were replaced by the table name and "1=0".
    EXPECT_EQ(designer->q->eFilter, "1=0");
    f->hide();
}

TEST_P(FieldChooserTable, ShowOfAMissingTableReportsAndClosesTheDataset)
{
    designer->tableCB->setEditText(QStringLiteral("YOK_BOYLE_TABLO"));
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    // An error prompt is expected during the show; with no field list to read, the source list
    // stays empty and the dataset ends closed.
    nvtest::expectPrompt(nv::prompt::Kind::Error, QString());
    f->show();
    EXPECT_EQ(f->SrcList->count(), 0);
    EXPECT_FALSE(designer->q->isActive());
    f->hide();
}

TEST_P(FieldChooserTable, TransferWritesTheSelectIntoTheFirstEditorLine)
{
    struct Case
    {
        const char *name;
        QStringList chosen;
        bool all;
        QString order;
        QString select;
    };
    // Worked example: KODU and then ADI are included one at a time and ADI is picked as the order,
    // giving "SELECT KODU,ADI  FROM T WHERE 1=1  ORDER BY ADI", double spaces included. A checked
    // Hepsi gives "*" even with ADI chosen, and nothing chosen leaves an empty field list.
    const Case cases[] = {
        {"two fields and an order", {"KODU", "ADI"}, false, "ADI",
         "SELECT KODU,ADI  FROM T WHERE 1=1  ORDER BY ADI"},
        {"every field", {"ADI"}, true, "", "SELECT * FROM T WHERE 1=1 "},
        {"nothing chosen", {}, false, "", "SELECT  FROM T WHERE 1=1 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case because the previous case replaced the first line.
        designer->MM->setPlainText(QStringLiteral("eski satır\nikinci satır\nüçüncü satır"));
        std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
        nvtest::expectModal(QStringLiteral("FALANSEC"), [&](QDialog *w) {
            auto *chooser = static_cast<TFAlanSec *>(w);
            for (const QString &field : c.chosen) {
                select(chooser->SrcList, {field});
                chooser->IncludeBtn->click();
            }
            chooser->Hepsi->setChecked(c.all);
            // With no order the sort box stays empty, and the statement has no ORDER BY.
            if (!c.order.isEmpty())
                chooser->cbSiralama->setCurrentIndex(chooser->cbSiralama->findText(c.order));
            chooser->OkBtn->click();
        });
        EXPECT_EQ(ShowModal(f.get()), mrOk);
        // Only the first line changes; the second and third lines survive intact.
        EXPECT_EQ(designer->MM->toPlainText(),
                  c.select + QStringLiteral("\nikinci satır\nüçüncü satır"));
    }
    // The written statement runs on the back end.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT KODU,ADI  FROM T WHERE 1=1  ORDER BY ADI")),
              (QStringList{"1/Ahmet", "2/Zeynep"}));
}

TEST_P(FieldChooserTable, CancelWritesNothing)
{
    std::unique_ptr<TFAlanSec> f(MakeForm<TFAlanSec>());
    nvtest::expectModal(QStringLiteral("FALANSEC"), [](QDialog *w) {
        auto *chooser = static_cast<TFAlanSec *>(w);
        chooser->IncAllBtn->click();
        // Esc after include-all ends the dialog with mrCancel, and the chosen fields are not
        // written.
        QTest::keyClick(chooser->DstList, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowModal(f.get()), mrCancel);
    EXPECT_EQ(designer->MM->toPlainText(), "eski satır\nikinci satır\nüçüncü satır");
}

// Every test of the suite runs once per back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, FieldChooserTable, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

TEST(ReplaceFirstLine, ReplacesTheFirstLineOnly)
{
    // An empty editor simply gets the line, a single line is swapped, and an empty second line
    // survives along with everything after it.
    const std::pair<QString, QString> cases[] = {
        {"", "SELECT 1"}, {"eski", "SELECT 1"}, {"eski\n\nson", "SELECT 1\n\nson"}};
    for (const auto &[before, after] : cases) {
        QPlainTextEdit editor;
        editor.setPlainText(before);
        ReplaceFirstLine(&editor, QStringLiteral("SELECT 1"));
        EXPECT_EQ(editor.toPlainText(), after) << before.toStdString();
    }
}

} // namespace
