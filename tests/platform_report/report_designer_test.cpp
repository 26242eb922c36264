// The layout designer run through the modal seam with scripts, offscreen: the canvas worked
// with the mouse and the keys, the property table, bands, files and the save hook, the data
// tree, variables and functions, and the preview over a real table on both back ends.
// NV_SCREENS keeps a picture of the window.
#include "forms/base/modal.h"
#include "forms/prompts/look_and_feel.h"
#include "modal_script.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/band_report.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview_window.h"
#include "report_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace reporttest;

namespace {

// The component name that nvtest::expectModal matches, so a queued script runs when the designer
// is shown modally.
const QString Designer = QLatin1String(ReportDesigner::ComponentName);

// Records a failure that names the dialog when it is not a designer, and returns null in that
// case.
ReportDesigner *designerOf(QDialog *w)
{
    auto *d = qobject_cast<ReportDesigner *>(w);
    EXPECT_TRUE(d) << w->objectName().toStdString();
    return d;
}

// The action is looked up by its object name; a missing one fails the assertion and returns from
// this helper only, not from the calling test.
void trigger(ReportDesigner *d, const char *name)
{
    QAction *a = d->action(QLatin1String(name));
    ASSERT_TRUE(a) << name;
    a->trigger();
}

// A mouse event with its buttons held, as a drag sends it.
void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::KeyboardModifiers mods = {})
{
    // A release reports no buttons held, while a press or a move reports the left button held, so
    // a press, moves and a release together look like a drag to the canvas.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, mods);
    QApplication::sendEvent(w, &e);
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    // MatchFixedString compares the whole text without regard to case, and MatchRecursive also
    // searches child items; the first match wins, and null is returned when nothing matches.
    const auto items = tree->findItems(text, Qt::MatchFixedString | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.front();
}

// A view takes a double click on the item it was pressed on.
void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_TRUE(item);
    // Both clicks land on the item's centre, in the viewport's coordinates.
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// The value cell of the property, edited as a user does.
void editProperty(ReportDesigner *d, const QString &name, const QString &value)
{
    QTableWidget *t = d->propertyTable();
    // Only the first row whose name cell matches is edited; an unknown name records a failure and
    // lets the test go on.
    for (int i = 0; i < t->rowCount(); ++i)
        if (t->item(i, 0)->text() == name) {
            t->item(i, 1)->setText(value);
            return;
        }
    ADD_FAILURE() << "no property " << name.toStdString();
}

// A title, a master band on frDB and a footer.
void buildLayout(Report &report)
{
    // Used both on the fixture's report and on a BandReport host, so the two preview tests see the
    // same three bands.
    Page *page = report.addPage();
    addBand(page, BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 40,
            {QStringLiteral("Misafir Listesi")});
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20, {}, QStringLiteral("frDB"));
    addBand(page, BandKind::Footer, QStringLiteral("Footer1"), 20,
            {QStringLiteral("Toplam: [COUNT(MasterData1)]")});
    // Two variables in this order; the variables test expects two rows with SQLD first.
    report.dataSourceNames << QStringLiteral("frDB");
    report.setVariable(QStringLiteral("SQLD"), QStringLiteral("SELECT * FROM HAREKET"));
    report.setVariable(QStringLiteral("MFIELD"), QStringLiteral("ID"));
}

// Each test runs the designer through the modal seam over this report, with 30 in-memory rows
// bound as frDB.
class ReportDesignerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runner in place before the test is kept, and TearDown puts it back so later tests
        // see the seam unchanged.
        previous = setModalRunner(&nv::forms::ShowModal);
        buildLayout(report);
        engine.bindSource(QStringLiteral("frDB"), rows.get());
    }
    void TearDown() override { setModalRunner(previous); }
    // The script is queued before the designer is built, so it runs while run() holds the dialog
    // modal; the return value is the dialog's result.
    int run(nvtest::ModalScript script, const DesignerOptions &options = {})
    {
        nvtest::expectModal(Designer, std::move(script));
        ReportDesigner d(engine, options);
        d.resize(1200, 850);
        return d.run();
    }

    ModalRunner previous;
    Report report;
    // Declared after report because the engine is built over it.
    ReportEngine engine{report};
    std::unique_ptr<MemoryDataSource> rows = people(30);
    QTemporaryDir dir;
};

TEST_F(ReportDesignerTest, AFieldFromTheDataTreeIsMovedResizedSavedAndUndone)
{
    const QString path = dir.filePath(QStringLiteral("liste.fr3"));
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        ReportDesignCanvas *canvas = d->canvas();
        Band *master = report.findBand(QStringLiteral("MasterData1"));
        // A click on the band's caption strip selects it.
        const QRect band = canvas->bandRect(master);
        // The click lands 30 right of the band's left edge and 5 above its top, in the caption
        // strip over the band.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, band.topLeft() + QPoint(30, -5));
        EXPECT_EQ(d->selectedBand(), master);
        EXPECT_EQ(d->propertyValue(QStringLiteral("DataSource")), QStringLiteral("frDB"));

        QTreeWidget *tree = d->dataTree();
        // Fields are listed as children of their source's node.
        QTreeWidgetItem *adi = findItem(tree, QStringLiteral("ADI"));
        ASSERT_TRUE(adi);
        EXPECT_EQ(adi->parent()->text(0), QStringLiteral("frDB"));
        // With the band selected, the double-click inserts a text for the field into that band at
        // its top-left.
        doubleClick(tree, adi);
        auto *text = dynamic_cast<TextObject *>(d->selectedObject());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->band(), master);
        EXPECT_EQ(text->text, QStringLiteral("[frDB.\"ADI\"]"));
        const QRectF start = text->geometry;
        EXPECT_EQ(start.topLeft(), QPointF(0, 0));

        // Dragged by the mouse 30 right and 2 down.
        const QPoint centre = canvas->objectRect(text).center();
        // The two moves, of 10,1 and then 30,2, end at the release point, so the object moves by
        // 30,2 in all.
        mouse(canvas, QEvent::MouseButtonPress, centre);
        mouse(canvas, QEvent::MouseMove, centre + QPoint(10, 1));
        mouse(canvas, QEvent::MouseMove, centre + QPoint(30, 2));
        mouse(canvas, QEvent::MouseButtonRelease, centre + QPoint(30, 2));
        EXPECT_EQ(text->geometry, start.translated(30, 2));
        // The corner resizes.
        const QPoint corner = canvas->objectRect(text).bottomRight() - QPoint(1, 1);
        mouse(canvas, QEvent::MouseButtonPress, corner);
        mouse(canvas, QEvent::MouseMove, corner + QPoint(20, 0));
        mouse(canvas, QEvent::MouseButtonRelease, corner + QPoint(20, 0));
        EXPECT_EQ(text->geometry.size(), start.size() + QSizeF(20, 0));
        const QRectF afterMouse = text->geometry;

        // Keys: the grid step, Ctrl one pixel, Shift resizes.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            QRectF change; // dx, dy, dw, dh
        } keys[] = {
            {Qt::Key_Right, Qt::NoModifier, {ReportDesigner::GridStep, 0, 0, 0}},
            {Qt::Key_Down, Qt::ControlModifier, {0, 1, 0, 0}},
            {Qt::Key_Left, Qt::ControlModifier, {-1, 0, 0, 0}},
            {Qt::Key_Right, Qt::ShiftModifier, {0, 0, ReportDesigner::GridStep, 0}},
            {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, {0, 0, 0, -1}},
        };
        // The expected rectangle takes each key's change in turn; for example Right moves left by
        // GridStep, then Ctrl+Down adds 1 to the top.
        QRectF expected = afterMouse;
        for (const auto &k : keys) {
            QTest::keyClick(canvas, k.key, k.mods);
            expected.translate(k.change.x(), k.change.y());
            expected.setSize(expected.size() + k.change.size());
            EXPECT_EQ(text->geometry, expected) << int(k.key);
        }
        // The property table shows Left as the plain number of the final geometry.
        EXPECT_EQ(d->propertyValue(QStringLiteral("Left")), QString::number(expected.left()));

        // Queues the path as the answer to the save dialog, which is shown under this title.
        nvtest::expectInput(nv::prompt::Kind::SaveFile, QStringLiteral("Rapor Kaydet"), path);
        trigger(d, "actSaveAs");
        EXPECT_EQ(d->fileName(), path);
        Report read;
        loadReport(read, path);
        // The written file must load back to the same XML as the layout in memory.
        EXPECT_EQ(reportToXml(read), reportToXml(report));
        EXPECT_EQ(read.findObject(text->name)->geometry, expected);

        // Undo the keys and the mouse, one change at a time (undo makes the objects anew).
        const QString name = text->name;
        // One undo per key press, five in all.
        for (size_t i = 0; i < std::size(keys); ++i)
            ASSERT_TRUE(d->undo());
        EXPECT_EQ(d->selectedObject(), report.findObject(name));
        EXPECT_EQ(report.findObject(name)->geometry, afterMouse);
        // These two undo the resize and then the drag.
        trigger(d, "actUndo");
        trigger(d, "actUndo");
        EXPECT_EQ(report.findObject(name)->geometry, start);
        trigger(d, "actUndo"); // the text itself
        EXPECT_FALSE(report.findObject(name));
        EXPECT_FALSE(d->selectedObject());
        w->accept();
    });
}

// Checks what a drag of a field carries, and that a drop on a band makes a text where it lands.
TEST_F(ReportDesignerTest, AFieldDroppedOnABandBecomesATextThere)
{
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        ReportDesignCanvas *canvas = d->canvas();
        Band *footer = report.findBand(QStringLiteral("Footer1"));
        const QPoint at = canvas->bandRect(footer).topLeft() + QPoint(250, 3);
        // What the tree hands a drag of a field.
        QTreeWidget *tree = d->dataTree();
        QTreeWidgetItem *tutar = findItem(tree, QStringLiteral("TUTAR"));
        ASSERT_TRUE(tutar);
        // The item's index is built as its row under the first top-level row, the node the field
        // hangs from, as the view does when a drag starts.
        std::unique_ptr<QMimeData> dragged(
            tree->model()->mimeData({tree->model()->index(tutar->parent()->indexOfChild(tutar), 0,
                                                          tree->model()->index(0, 0))}));
        ASSERT_TRUE(dragged);
        EXPECT_EQ(dragged->text(), QStringLiteral("[frDB.\"TUTAR\"]"));
        // A source bound elsewhere, dropped as the tree drops it.
        QMimeData mime;
        // The designer's own MIME type for a field; its source frDB2 is not in the layout yet.
        mime.setData(QStringLiteral("application/x-nv-report-field"), "[frDB2.\"TUTAR\"]");
        // The enter and move events must both be accepted, or the canvas would not get the drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &drop);
        auto *text = dynamic_cast<TextObject *>(d->selectedObject());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->band(), footer);
        EXPECT_EQ(text->text, QStringLiteral("[frDB2.\"TUTAR\"]"));
        EXPECT_EQ(text->geometry.topLeft(), QPointF(250, 3));
        // Dropping a field from a source the layout does not know adds that source's name to the
        // layout.
        EXPECT_TRUE(report.dataSourceNames.contains(QStringLiteral("frDB2")));
        // Off the page nothing is made.
        QDropEvent outside(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &outside);
        EXPECT_EQ(d->selectedObject(), text);
        w->accept();
    });
}

TEST_F(ReportDesignerTest, BandsAddedAndRemovedGroupConditionAndLandscape)
{
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        QComboBox *kinds = d->bandKindCombo();
        // actAddBand adds a band of the kind chosen in this combo, named by its kind and a number,
        // and selects it.
        kinds->setCurrentIndex(kinds->findText(QStringLiteral("GroupHeader")));
        trigger(d, "actAddBand");
        Band *group = report.findBand(QStringLiteral("GroupHeader1"));
        ASSERT_TRUE(group);
        EXPECT_EQ(d->selectedBand(), group);
        // Shown between the title and the master band.
        const auto places = d->canvas()->places();
        // The four places are the title, the new group header, the master band and the footer.
        ASSERT_EQ(places.size(), 4u);
        EXPECT_EQ(places[1].band, group);
        EXPECT_TRUE(d->propertyNames().contains(QStringLiteral("ReprintOnNewPage")));
        editProperty(d, QStringLiteral("Condition"), QStringLiteral("frDB.\"DEPT\""));
        // A comma decimal is taken, so "24,5" gives 24.5.
        editProperty(d, QStringLiteral("Height"), QStringLiteral("24,5"));
        editProperty(d, QStringLiteral("ReprintOnNewPage"), QStringLiteral("True"));
        EXPECT_EQ(group->condition, QStringLiteral("frDB.\"DEPT\""));
        EXPECT_DOUBLE_EQ(group->height, 24.5);
        EXPECT_TRUE(group->reprintOnNewPage);

        kinds->setCurrentIndex(kinds->findText(QStringLiteral("MasterData")));
        // A second master band takes the source already in use, frDB; actDelete then removes the
        // selected band and clears the selection.
        trigger(d, "actAddBand");
        Band *second = report.findBand(QStringLiteral("MasterData2"));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->dataSource, QStringLiteral("frDB"));
        trigger(d, "actDelete");
        EXPECT_FALSE(report.findBand(QStringLiteral("MasterData2")));
        EXPECT_FALSE(d->selectedBand());

        // The page setup script is queued before actPageSetup shows that dialog.
        nvtest::expectModal(QLatin1String(ReportPageSetupDialog::ComponentName), [](QDialog *s) {
            auto *setup = qobject_cast<ReportPageSetupDialog *>(s);
            ASSERT_TRUE(setup);
            EXPECT_TRUE(setup->portrait()->isChecked());
            setup->landscape()->click();
            s->accept();
        });
        // The width before the switch; in landscape the same band must draw wider.
        const int narrow = d->canvas()->bandRect(group).width();
        trigger(d, "actPageSetup");
        EXPECT_EQ(report.pages().front()->orientation, Orientation::Landscape);
        EXPECT_GT(d->canvas()->bandRect(group).width(), narrow);
        // Undo covers the page setup too and brings back portrait.
        d->undo();
        EXPECT_EQ(report.pages().front()->orientation, Orientation::Portrait);
        w->accept();
    });
    // After the designer closes, the edits made in it remain on the report.
    EXPECT_EQ(report.findBand(QStringLiteral("GroupHeader1"))->condition, QStringLiteral("frDB.\"DEPT\""));
}

TEST_F(ReportDesignerTest, PropertiesTakeGoodValuesAndRefuseBadOnes)
{
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        ASSERT_TRUE(d->selectByName(QStringLiteral("ReportTitle1_T1")));
        auto *t = static_cast<TextObject *>(d->selectedObject());
        // Each case names a property, a value to type and whether the designer takes it; a refused
        // value must raise an Error prompt naming the property and leave the layout's XML as it
        // was.
        const struct {
            const char *name;
            const char *value;
            bool taken;
        } cases[] = {
            {"Text", "Otel [Date]", true},
            {"FontSize", "12", true},
            {"FontStyle", "Bold,Italic", true},
            {"FontStyle", "Kalın", false},
            {"FontColor", "#800000", true},
            {"Fill", "yok-renk", false},
            {"HAlign", "Right", true},
            {"VAlign", "Middle", false},
            {"WordWrap", "False", true},
            {"AutoGrow", "evet", false},
            {"DisplayFormatKind", "Number", true},
            {"DisplayFormat", "%2.2n", true},
            {"HighlightCondition", "<Line> mod 2 = 0", true},
            {"HighlightFill", "#eeeeee", true},
            {"FrameBottom", "True", true},
            {"Width", "0", false},
            {"Height", "abc", false},
            {"Name", "Footer1_T1", false}, // taken by another object
            {"Name", "Baslik", true},
        };
        for (const auto &c : cases) {
            // A snapshot of the whole layout, compared after each refused edit.
            const QString before = reportToXml(report);
            // Queued before the edit, since the refusal shows its prompt while the cell is being
            // set.
            if (!c.taken)
                nvtest::expectPrompt(nv::prompt::Kind::Error, QLatin1String(c.name));
            editProperty(d, QLatin1String(c.name), QString::fromUtf8(c.value));
            if (c.taken) {
                EXPECT_EQ(d->propertyValue(QLatin1String(c.name)), QString::fromUtf8(c.value)) << c.name;
            } else {
                EXPECT_EQ(reportToXml(report), before) << c.name << " " << c.value;
            }
            // The table shows the value the model holds.
            for (int i = 0; i < d->propertyTable()->rowCount(); ++i) {
                if (d->propertyTable()->item(i, 0)->text() == QLatin1String(c.name)) {
                    EXPECT_EQ(d->propertyTable()->item(i, 1)->text(),
                              d->propertyValue(QLatin1String(c.name)));
                }
            }
        }
        // The last value taken for each property stays; for example FontStyle is Bold,Italic after
        // "Kalın" was refused.
        EXPECT_EQ(t->name, QStringLiteral("Baslik"));
        EXPECT_EQ(t->font.style, Bold | Italic);
        EXPECT_EQ(t->hAlign, HAlign::Right);
        EXPECT_EQ(t->displayFormat, (DisplayFormat{DisplayFormat::Number, QStringLiteral("%2.2n")}));
        EXPECT_TRUE(t->frame.bottom);

        // Pictures and lines, added and deleted.
        ASSERT_TRUE(d->selectByName(QStringLiteral("Footer1")));
        trigger(d, "actAddPicture");
        ASSERT_TRUE(d->selectedObject());
        EXPECT_EQ(d->selectedObject()->kind(), ObjectKind::Picture);
        EXPECT_TRUE(d->propertyNames().contains(QStringLiteral("KeepAspectRatio")));
        trigger(d, "actAddLine");
        auto *line = dynamic_cast<LineObject *>(d->selectedObject());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->band()->name, QStringLiteral("Footer1"));
        editProperty(d, QStringLiteral("LineWidth"), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(line->width, 2);
        QTest::keyClick(d->canvas(), Qt::Key_Delete);
        // Footer1 keeps its original text and the picture once the line is deleted, two objects.
        EXPECT_EQ(report.findBand(QStringLiteral("Footer1"))->objects().size(), 2u);
        trigger(d, "actAddText");
        EXPECT_EQ(d->selectedObject()->kind(), ObjectKind::Text);
        w->accept();
    });
}

TEST_F(ReportDesignerTest, FilesOpenSaveNewAndTheCallersSave)
{
    const QString openFolder = dir.filePath(QStringLiteral("ac"));
    const QString saveFolder = dir.filePath(QStringLiteral("kaydet"));
    QDir().mkpath(openFolder);
    QDir().mkpath(saveFolder);
    const QString other = openFolder + QStringLiteral("/diger.fr3");
    {
        Report r;
        Page *p = r.addPage();
        addBand(p, BandKind::PageHeader, QStringLiteral("PageHeader1"), 30, {QStringLiteral("Diğer")});
        // Written before the designer runs, so actOpen can load it.
        saveReport(r, other);
    }
    DesignerOptions options;
    options.openFolder = openFolder;
    options.saveFolder = saveFolder;
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        // Each file prompt's answer is queued just before the action that shows it.
        nvtest::expectInput(nv::prompt::Kind::OpenFile, QStringLiteral("Rapor Aç"), other);
        trigger(d, "actOpen");
        EXPECT_TRUE(report.findBand(QStringLiteral("PageHeader1")));
        EXPECT_FALSE(report.findBand(QStringLiteral("MasterData1")));
        EXPECT_EQ(d->fileName(), other);
        // A file that is no layout: an error, the layout kept.
        QFile bad(openFolder + QStringLiteral("/bozuk.fr3"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // A file the loader refuses: the error prompt names the file and the open layout stays.
        bad.write("<TfrxReport/>");
        bad.close();
        nvtest::expectInput(nv::prompt::Kind::OpenFile, QStringLiteral("Rapor Aç"), bad.fileName());
        nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("bozuk.fr3"));
        trigger(d, "actOpen");
        EXPECT_TRUE(report.findBand(QStringLiteral("PageHeader1")));

        // actNew leaves one empty A4 portrait page with 10 mm margins, no variables and no file
        // name.
        trigger(d, "actNew");
        ASSERT_EQ(report.pages().size(), 1u);
        const Page &page = *report.pages().front();
        EXPECT_TRUE(page.bands().empty());
        EXPECT_TRUE(report.variables().empty());
        EXPECT_EQ(page.paper, PaperKind::A4);
        EXPECT_EQ(page.orientation, Orientation::Portrait);
        EXPECT_DOUBLE_EQ(page.leftMarginMm, 10);
        EXPECT_DOUBLE_EQ(page.bottomMarginMm, 10);
        EXPECT_TRUE(d->fileName().isEmpty());
        // A band is added before the text, so the text has a band to go into; its font defaults to
        // Arial.
        trigger(d, "actAddBand");
        trigger(d, "actAddText");
        EXPECT_EQ(static_cast<TextObject *>(d->selectedObject())->font.name, QStringLiteral("Arial"));

        // Save on a new layout asks, in the save folder, with the extension; an answer
        // without one gets it.
        nvtest::expectInput(nv::prompt::Kind::SaveFile, QStringLiteral("Rapor Kaydet"),
                            saveFolder + QStringLiteral("/yeni"));
        trigger(d, "actSave");
        EXPECT_EQ(d->fileName(), saveFolder + QStringLiteral("/yeni.fr3"));
        EXPECT_TRUE(QFile::exists(saveFolder + QStringLiteral("/yeni.fr3")));
        w->accept();
    }, options);
    QStringList starts, filters;
    // Collects the starting path and the filter of every file prompt shown during the run, in
    // order.
    for (const nvtest::ShownPrompt &p : nvtest::shownPrompts())
        if (p.kind == nv::prompt::Kind::OpenFile || p.kind == nv::prompt::Kind::SaveFile) {
            starts << p.value;
            filters << p.filter;
        }
    // Both opens start in the open folder; the save on an unnamed layout starts at Rapor.fr3 in
    // the save folder.
    EXPECT_EQ(starts, (QStringList{openFolder, openFolder, saveFolder + QStringLiteral("/Rapor.fr3")}));
    EXPECT_TRUE(filters.front().startsWith(QStringLiteral("Rapor Dizaynı (*.fr3)")));

    // The caller takes the save over: no file, the flag handed on.
    std::vector<bool> flags;
    options.fileName = saveFolder + QStringLiteral("/tutulan.fr3");
    // The hook gets the designer and whether the call came from Save As; true means the save is
    // done and the designer writes nothing.
    options.saveHook = [&](ReportDesigner &d, bool saveAs) {
        flags.push_back(saveAs);
        EXPECT_EQ(&d.report(), &report);
        return true;
    };
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        trigger(d, "actSave");
        trigger(d, "actSaveAs");
        w->accept();
    }, options);
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
    EXPECT_FALSE(QFile::exists(options.fileName));
    // A hook answering false leaves the save to the designer.
    options.saveHook = [](ReportDesigner &, bool) { return false; };
    run([&](QDialog *w) {
        trigger(designerOf(w), "actSave");
        w->accept();
    }, options);
    EXPECT_TRUE(QFile::exists(options.fileName));
}

TEST_F(ReportDesignerTest, ASaveIntoAReadOnlyFolderShowsTheErrorAndKeepsTheOldFile)
{
    const QString folder = dir.filePath(QStringLiteral("salt"));
    QDir().mkpath(folder);
    // Gives others read and execute rights on the temporary folder, so the unprivileged filesystem
    // user used below can reach the folder inside it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString path = folder + QStringLiteral("/liste.fr3");
    saveReport(report, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // The folder loses write rights while the file stays writable by anyone, so the save fails on
    // the folder and not on the file.
    QFile::setPermissions(folder, readOnly);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    DesignerOptions options;
    options.fileName = path;
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        d->selectByName(QStringLiteral("MasterData1"));
        // Adding a text marks the layout as changed, and it must still be marked after the failed
        // save.
        trigger(d, "actAddText");
        nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("liste.fr3"));
        // Root passes folder rights: the save runs as nobody.
        const bool root = geteuid() == 0;
        // setfsuid changes only the user used for file access; it is set back to root right after
        // the save so the rest of the test runs as before.
        if (root)
            setfsuid(65534);
        trigger(d, "actSave");
        if (root)
            setfsuid(0);
        EXPECT_TRUE(d->isModified());
        w->accept();
    }, options);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    f.close();
    // No other file is left beside the original after the failed save.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("liste.fr3")});
    // Write access comes back so the temporary folder can be removed.
    QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
}

TEST_F(ReportDesignerTest, VariablesFunctionsPlatformStyleAndTextSlots)
{
    UserFunction f;
    f.declaration = QStringLiteral("function Yaziyla(Sayi:Extended):string");
    f.category = QStringLiteral("Santral");
    f.help = QStringLiteral("Sayıyı yazıyla verir");
    f.call = [](const QVariantList &) { return QVariant(); };
    // Registered before the designer opens, so the function is listed under its category with its
    // help text.
    engine.registerFunction(f);
    run([&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        // The skins pass it by: it keeps the platform's style.
        bool useSkin = true;
        QString skin;
        nv::forms::dxSkinCSkinForm(w, useSkin, skin);
        EXPECT_FALSE(useSkin);
        QTableWidget *vars = d->variableTable();
        ASSERT_EQ(vars->rowCount(), 2);
        EXPECT_EQ(vars->item(0, 0)->text(), QStringLiteral("SQLD"));
        // Editing the value cell of the second row writes straight to the MFIELD variable.
        vars->item(1, 1)->setText(QStringLiteral("KISIID"));
        EXPECT_EQ(report.variable(QStringLiteral("MFIELD")), QStringLiteral("KISIID"));
        // Answers the name prompt that the add button shows.
        nvtest::expectTextPrompt(QStringLiteral("Değişkenin adı"), QStringLiteral("DFIELD"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnAddVariable")), Qt::LeftButton);
        EXPECT_TRUE(report.hasVariable(QStringLiteral("DFIELD")));
        EXPECT_EQ(vars->rowCount(), 3);
        // Row 0 is SQLD, so the remove button deletes that variable.
        vars->setCurrentCell(0, 0);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnRemoveVariable")), Qt::LeftButton);
        EXPECT_FALSE(report.hasVariable(QStringLiteral("SQLD")));

        QTreeWidget *funcs = d->functionTree();
        QTreeWidgetItem *cat = findItem(funcs, QStringLiteral("Santral"));
        ASSERT_TRUE(cat);
        ASSERT_EQ(cat->childCount(), 1);
        funcs->setCurrentItem(cat->child(0));
        EXPECT_EQ(d->functionHelp()->text(), QStringLiteral("Sayıyı yazıyla verir"));

        // Each slot has a key, its current texts and a setter; setting the slot for actPreview
        // renames the action.
        const QList<nv::ui::TextSlot> all = d->textSlots();
        bool found = false;
        for (const nv::ui::TextSlot &s : all)
            if (s.key == QStringLiteral("actPreview")) {
                EXPECT_EQ(s.texts, QStringList{QStringLiteral("Önizleme")});
                s.set({QStringLiteral("Preview")});
                found = true;
            }
        EXPECT_TRUE(found);
        EXPECT_EQ(d->action(QStringLiteral("actPreview"))->text(), QStringLiteral("Preview"));
        w->accept();
    });
}

// The preview over a real table, and the facade's designer; the screenshot.
class ReportDesignerTableTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    // Builds 70 rows in MISAFIR and opens ds over them before each test; at 20 a row they fill two
    // preview pages.
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        previous = setModalRunner(&nv::forms::ShowModal);
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.open();
        conn.execute("CREATE TABLE MISAFIR (ID INTEGER PRIMARY KEY, ADI " +
                     conn.dialect().columnType(nv::db::FieldKind::WideString, 30) + ")");
        QStringList values;
        for (int i = 1; i <= 70; ++i)
            values << QStringLiteral("(%1, 'Misafir %1')").arg(i);
        conn.execute("INSERT INTO MISAFIR (ID, ADI) VALUES " + values.join(u','));
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT ID, ADI FROM MISAFIR ORDER BY ID"));
        ds.open();
    }
    void TearDown() override { setModalRunner(previous); }

    ModalRunner previous;
    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    nv::db::Connection conn;
    nv::db::DataSet ds;
};

TEST_P(ReportDesignerTableTest, ThePreviewShowsThePreparedPagesAndScreenshot)
{
    // The host owns its report; design() runs the designer over it and returns the dialog's
    // result.
    BandReport host;
    buildLayout(host.report());
    DataSetSource source(&ds);
    host.bindSource(QStringLiteral("frDB"), &source);
    nvtest::expectModal(Designer, [&](QDialog *w) {
        ReportDesigner *d = designerOf(w);
        ASSERT_TRUE(d->selectByName(QStringLiteral("MasterData1")));
        QTreeWidgetItem *adi = findItem(d->dataTree(), QStringLiteral("ADI"));
        ASSERT_TRUE(adi);
        doubleClick(d->dataTree(), adi);
        QTreeWidgetItem *id = findItem(d->dataTree(), QStringLiteral("ID"));
        // The first double-click selected the new text, so the band is selected again before the
        // second field goes in beside the first.
        ASSERT_TRUE(d->selectByName(QStringLiteral("MasterData1")));
        doubleClick(d->dataTree(), id);
        EXPECT_EQ(d->selectedObject()->geometry.left(), 100); // beside the first
        // Queued before actPreview, which shows the prepared pages modally.
        nvtest::expectModal(QLatin1String(ReportPreviewWindow::ComponentName), [](QDialog *p) {
            auto *pw = qobject_cast<ReportPreviewWindow *>(p);
            ASSERT_TRUE(pw);
            const PreparedReport &prepared = pw->preview()->prepared();
            ASSERT_EQ(pw->preview()->pageCount(), 2);
            const QStringList texts = allTexts(prepared);
            EXPECT_EQ(texts.mid(0, 3), (QStringList{"Misafir Listesi", "Misafir 1", "1"}));
            EXPECT_TRUE(texts.contains(QStringLiteral("Misafir 70")));
            EXPECT_EQ(texts.last(), QStringLiteral("Toplam: 70"));
            p->accept();
        });
        trigger(d, "actPreview");
        const QString screens = qEnvironmentVariable("NV_SCREENS");
        // The picture is taken only when NV_SCREENS names a folder, and only in the SQLite
        // instance, so one file is written.
        if (!screens.isEmpty() && GetParam() == nvtest::Backend::SQLite) {
            d->selectByName(QStringLiteral("ReportTitle1_T1"));
            // Gives the window time to repaint the new selection before it is grabbed.
            QTest::qWait(300);
            w->grab().save(screens + QStringLiteral("/band-designer.png"));
        }
        w->accept();
    });
    EXPECT_EQ(host.design(), QDialog::Accepted);
    // Closing the designer leaves the host unprepared, so prepare() has to run before the pages
    // are there.
    EXPECT_FALSE(host.isPrepared());
    ASSERT_TRUE(host.prepare()) << host.errorText().toStdString();
    EXPECT_EQ(host.prepared().pages.size(), 2u);
}

TEST_F(ReportDesignerTest, ThePreviewsEditButtonRunsTheDesigner)
{
    BandReport host;
    buildLayout(host.report());
    auto guests = people(5);
    host.bindSource(QStringLiteral("frDB"), guests.get());
    // A hook that returns true takes the save, so the designer's actSave writes no file.
    host.designerOptions.saveHook = [](ReportDesigner &, bool) { return true; };
    PreviewButtons buttons;
    buttons.edit = true;
    nvtest::expectModal(QLatin1String(ReportPreviewWindow::ComponentName), [](QDialog *p) {
        auto *pw = qobject_cast<ReportPreviewWindow *>(p);
        ASSERT_TRUE(pw);
        nvtest::expectModal(Designer, [](QDialog *w) {
            ReportDesigner *d = designerOf(w);
            ASSERT_TRUE(d->selectByName(QStringLiteral("ReportTitle1_T1")));
            editProperty(d, QStringLiteral("Text"), QStringLiteral("Yeni Başlık"));
            trigger(d, "actSave");
            w->accept();
        });
        // The edit action runs the designer modally inside the preview's own script, using the
        // script queued just above.
        pw->action(QStringLiteral("actEdit"))->trigger();
        // Prepared again after the designer.
        EXPECT_EQ(pw->preview()->prepared().pages.front().texts().first(), QStringLiteral("Yeni Başlık"));
        p->accept();
    });
    // preview() runs the whole nested exchange and returns false with errorText set when it fails.
    EXPECT_TRUE(host.preview(buttons)) << host.errorText().toStdString();
}

// Creates one instance of the table test per entry of nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, ReportDesignerTableTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
