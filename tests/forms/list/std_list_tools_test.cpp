// The list tools over a real table on both back ends: the export names and files of the active
// grid (the workbook read back with openpyxl, XML and text with Python's readers), the
// framework's Excel export, the print preview's paper and title read from its PDF (pdfinfo,
// pdftotext), the clipboard copy, the pressed states of the list grid's bars and the filter
// box, and the window tools behind the system password.
#include "base/test_windows.h"
#include "list/list_windows.h"
#include "modal_script.h"
#include "nvtest.h"
#include "window_input.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/list/list_export_names.h"
#include "forms/list/list_output_hooks.h"
#include "forms/list/list_print.h"
#include "forms/list/settings_filter.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/grid_filter_box.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace nv::forms;
using listwin::ListSetup;
using listwin::TFOrnekListe;
using nv::core::FSDM;
using nv::core::gv;
using nv::grid::GridController;
using nv::prompt::Kind;

namespace {

// Cleaned, this caption becomes "Cari_Hesap_Liste Raporu Uzun Başlık": the slash and the backslash
// turn into underscores. The Excel stem keeps 25 characters of it ("Cari_Hesap_Liste Raporu U")
// before the date. The HTML, XML and text files use it whole.
const QString kLongCaption = QString::fromUtf8("Cari/Hesap\\Liste Raporu Uzun Başlık");

// Runs a program to its end and returns its standard output. A start failure, a run longer than 60
// seconds or a nonzero exit code adds a non-fatal failure that shows standard error. The output is
// still returned, so the caller's own checks report what came back.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Passes `path` to the script as sys.argv[1]. The printed JSON is wrapped in brackets and its
// first element taken. Empty or broken output from a failed run then yields an empty array rather
// than a parse error.
QJsonArray pythonJson(const QString &script, const QString &path)
{
    return QJsonDocument::fromJson("[" + run("/usr/bin/python3", {"-c", script, path}).toUtf8()
                                   + "]")
        .array()
        .at(0)
        .toArray();
}

// The sheet's rows, each cell as [type, value] or null.
QJsonArray workbookRows(const QString &path)
{
    // openpyxl reports data_type "n" for numeric cells and "s" for strings, so a test can tell a
    // number written as a number from one written as its shown text.
    return pythonJson("import json, sys, openpyxl\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print(json.dumps([[None if c.value is None else [c.data_type, c.value]\n"
                      "                   for c in row] for row in ws.iter_rows()]))\n",
                      path);
}

QString cellText(const QJsonArray &rows, int row, int column)
{
    const QJsonValue v = rows[row].toArray()[column];
    return v.isNull() ? QString() : v.toArray()[1].toVariant().toString();
}

// Stand-in of the address book until it exists.
class TFRehber : public TFormML
{
public:
    // Only sets the object name; the modal checks below look for this form as "FREHBER".
    explicit TFRehber(QWidget *parent) : TFormML(parent) { setObjectName("FRehber"); }
};

// Fixture for every list-tool test. It runs once per back end through the suite instantiation at
// the end, and keeps the grid controller of the window that openShaped opened.
class ListTools : public listwin::ListWindowTest
{
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // A skipped or failed base setup leaves no database to fill, so nothing more is done.
        if (IsSkipped() || HasFatalFailure())
            return;
        createTables();
        // Four rows in two groups: A holds IDs 1 and 3, B holds 2 and 4. The names carry non-ASCII
        // letters, a double quote and angle brackets, so each export's quoting and escaping show
        // in the files.
        FSDM->DB->execute(QString::fromUtf8(
            "INSERT INTO TESTLISTE (ID, ADI, GRUP) VALUES (1,'Şükrü','A'), (2,'5\" vida','B'), "
            "(3,'<b>','A'), (4,'Veli','B')"));
        FSDM->DB->execute(QStringLiteral(
            "INSERT INTO TESTGRUP (KODU, ADI) VALUES ('A','Birinci'), ('B','İkinci')"));
        // Exports land in this folder and openings are started from it; folder() gives its
        // absolute form with a trailing slash.
        gv().UserFolder = home->path() + QStringLiteral("Users/ALI/");
        showMain();
    }
    void TearDown() override
    {
        // The opening of the last export, while this test's recorder listens.
        QCoreApplication::processEvents();
        // Clears the Excel and preview hooks that single tests replace, before the base teardown,
        // so no replaced handler outlives its test.
        stdAdoOutputHooks() = {};
        listPreview() = {};
        ListWindowTest::TearDown();
    }

    // The list grouped by GRUP with a footer sum of ID, the footer pressed, rows 1 to 3 chosen.
    TFOrnekListe *openShaped(const ListSetup &setup = {})
    {
        TFOrnekListe *w = openList(setup);
        if (!w)
            return nullptr;
        // A fixed day gives "_2024_3_5" in Excel names. With the suffix always 5, the default
        // export file is the stem followed by "5.xlsx", i.e. "..._2024_3_55.xlsx".
        w->Today = [] { return QDate(2024, 3, 5); };
        w->RandomSuffix = [] { return 5; };
        // No delay before the exported file is started.
        w->OpenDelayMs = 0;
        w->setWindowTitle(kLongCaption);
        // Every helper below uses `c`, so it is only valid after openShaped has run on the window.
        c = w->DBG->controller();
        c->setGrouping({c->columnByFieldName("GRUP")});
        // The footer sums ID over every row, 1+2+3+4 = 10. That holds even when only rows 1 to 3
        // are chosen, as the exports show.
        c->summary()->setItems(nv::grid::SummaryPosition::Footer,
                               {{"ID", nv::grid::SummaryKind::Sum, ""}});
        // Pressing the footer button here also turns grid mode off, as the bars test checks.
        w->action("AAltBilgi")->trigger();
        // Expanded groups let locate reach every row and let exports walk the records under each
        // group.
        c->expandAll();
        select(w, {1, 2, 3});
        return w;
    }
    // A missing ID is a non-fatal failure; the row id of wherever the cursor stands is still
    // returned.
    qint64 rowIdOf(TFOrnekListe *w, int id)
    {
        EXPECT_TRUE(w->tDBG->locate("ID", id));
        return w->tDBG->rowId();
    }
    // Only these rows selected (moving the cursor selects the row it lands on).
    void select(TFOrnekListe *w, const QList<int> &ids)
    {
        // Every locate moves the cursor and so selects the landed row. All row ids are therefore
        // gathered first, then the selection is cleared and only the wanted rows are set.
        QList<qint64> rows;
        for (int id : ids)
            rows << rowIdOf(w, id);
        c->clearSelection();
        for (qint64 row : rows)
            c->setRowSelected(row, true);
    }
    // The cursor on row `id`, nothing selected.
    void focusOnly(TFOrnekListe *w, int id)
    {
        // The cursor stays on the row while the selection is empty; the exports then take that
        // single focused row.
        w->tDBG->locate("ID", id);
        c->clearSelection();
    }
    // The programs started since `from` (each a document opened).
    std::vector<nvtest::StartedProgram> startedSince(size_t from)
    {
        // Waits for at least one new start, then copies everything after `from`. If nothing starts
        // within the wait, the result is empty and the callers' size checks fail.
        nvtest::waitFor([&] { return nvtest::startedPrograms().size() > from; });
        const auto &all = nvtest::startedPrograms();
        return {all.begin() + qsizetype(from), all.end()};
    }
    QString folder() const { return QDir(gv().UserFolder).absolutePath() + u'/'; }

    GridController *c = nullptr;
};

// --- names ----------------------------------------------------------------------------------

TEST(ListExportNames, CaptionsBecomeSafeFileNames)
{
    // Separators become underscores and dot runs shrink. An empty caption, or one of dots only,
    // falls back to "Liste". Non-ASCII letters are kept as they are.
    const std::pair<QString, QString> cases[] = {
        {"Cari/Hesap", "Cari_Hesap"},
        {"a\\b", "a_b"},
        {"../gizli", "_gizli"},
        {"a..b", "a.b"},
        {"", "Liste"},
        {"..", "Liste"},
        {QString::fromUtf8("Şükrü Listesi"), QString::fromUtf8("Şükrü Listesi")},
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(ExportCaption(caption), name) << caption.toStdString();
    // The stem is the cleaned caption cut to 25 characters, then year, month and day joined by
    // underscores with no leading zeros: 5 March gives "_2024_3_5".
    EXPECT_EQ(ExcelExportStem(kLongCaption, QDate(2024, 3, 5)),
              QStringLiteral("Cari_Hesap_Liste Raporu U_2024_3_5"));
    // A short caption is kept whole; a two-digit month and day appear as is, "11" and "25".
    EXPECT_EQ(ExcelExportStem("Liste", QDate(2024, 11, 25)), QStringLiteral("Liste_2024_11_25"));
}

TEST(ListExportNames, ATakenNameDrawsAgainAndAFullFolderIsAnError)
{
    nvtest::TempHome home;
    const QString dir = home.path();
    const QDate day(2024, 3, 5);
    const QString stem = dir + "Cari_Hesap_Liste Raporu U_2024_3_5";
    QList<int> draws;
    auto draw = [&] {
        // The draws go 7, 7, 42, then 7 for every later call, since the index is capped at 3.
        static const int seq[] = {7, 7, 42, 7};
        const int n = seq[std::min<qsizetype>(draws.size(), 3)];
        draws << n;
        return n;
    };
    // Nothing exists yet, so the first draw, 7, is taken and appended straight after the stem's
    // day: "...3_5" + "7".
    EXPECT_EQ(FreeExcelExportPath(dir, kLongCaption, day, draw), stem + "7.xlsx");
    home.writeFile("Cari_Hesap_Liste Raporu U_2024_3_57.xlsx", "x");
    // Restarts the sequence so the next call draws 7 again, against the file just written.
    draws.clear();
    // 7 is taken, the second 7 moves on to 8.
    EXPECT_EQ(FreeExcelExportPath(dir, kLongCaption, day, draw), stem + "8.xlsx");
    // With suffixes 0 to 99 all written, no free name is left for a draw of 3.
    for (int i = 0; i < 100; ++i)
        home.writeFile(QString("Cari_Hesap_Liste Raporu U_2024_3_5%1.xlsx").arg(i), "x");
    // Reaching the line after the call means no error was thrown, which is itself a failure.
    try {
        FreeExcelExportPath(dir, kLongCaption, day, [] { return 3; });
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        // The error names the folder in native separators.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(QDir(dir).path())))
            << e.message().toStdString();
    }
}

// --- exports --------------------------------------------------------------------------------

TEST_P(ListTools, ExcelExportTakesTheChosenRowsAsNumbersOrShownTexts)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // The stem with the fixed suffix 5.
    const QString path = folder() + "Cari_Hesap_Liste Raporu U_2024_3_55.xlsx";
    struct Case {
        const char *setting;
        const char *type; // of the ID cells
    };
    // Setting "0" writes the ID cells as numbers ("n"), setting "1" as the grid's shown texts
    // ("s"). Every other check holds for both.
    for (const Case &k : {Case{"0", "n"}, Case{"1", "s"}}) {
        SCOPED_TRACE(k.setting);
        // Removing the file first keeps the first case's workbook from satisfying the second.
        QFile::remove(path);
        nv::core::WriteConfig("Excel", "Sayi Formati Griddeki Gibi Olsun", k.setting);
        const size_t before = nvtest::startedPrograms().size();
        w->action("AExceleGonder")->trigger();
        // The workbook is read right after the trigger, so the export must have written it by the
        // time the action returns.
        const QJsonArray rows = workbookRows(path);
        // Captions, group A with 1 and 3 and its footer, group B with 2 and its footer, footer.
        ASSERT_EQ(rows.size(), 9) << QJsonDocument(rows).toJson().toStdString();
        EXPECT_EQ(cellText(rows, 0, 0), "ID");
        EXPECT_EQ(cellText(rows, 0, 1), "ADI");
        // Row 1 is group A's header, so row 2 is the first record, ID 1.
        EXPECT_EQ(cellText(rows, 2, 1), QString::fromUtf8("Şükrü"));
        EXPECT_EQ(rows[2].toArray()[0].toArray()[0].toString(), k.type);
        EXPECT_EQ(cellText(rows, 3, 1), "<b>");
        EXPECT_EQ(cellText(rows, 6, 1), "5\" vida");
        // Row 8 is the overall footer: 10, the sum of all four IDs, although only three rows are
        // exported.
        EXPECT_EQ(cellText(rows, 8, 0).toDouble(), 10);
        const auto opened = startedSince(before);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].program, "xdg-open");
        EXPECT_EQ(opened[0].arguments, QStringList{path});
        // Unlike the HTML, XML and text exports, the workbook is opened with no working folder.
        EXPECT_TRUE(opened[0].workingFolder.isEmpty());
    }
    // The "XLSX" setting is read and kept; the export is a workbook whatever it says.
    EXPECT_EQ(nv::core::ReadConfig("Excel", "XLSX Formatinda Olsun", "x"), "");
}

TEST_P(ListTools, AFailedHandOffSaysSoAndNamesTheFile)
{
    // A desktop without a handler: its opener starts, complains on standard error and fails.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    {
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The opener writes one line to standard error and exits with code 3.
        opener.write("#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Putting the folder first in PATH makes this opener the one found; RestorePath puts the old
    // value back on every exit, assertions included.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    struct RestorePath {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};
    // The program is really started here, every other prompt goes to the script.
    nv::prompt::ScopedHandler real([scripted = nvtest::scriptedPrompts()](const nv::prompt::Request &r) {
        return r.kind == nv::prompt::Kind::StartProgram ? nv::prompt::platformAnswer(r) : scripted(r);
    });
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    const QString file = folder() + "Cari_Hesap_Liste Raporu U_2024_3_55.xlsx";
    // Registered before the trigger, because the warning comes once the opener has ended, possibly
    // after the action returns.
    nvtest::expectPrompt(nv::prompt::Kind::Warning, QString::fromUtf8("Açılamadı: ") + file);
    w->action("AExceleGonder")->trigger();
    // The workbook is written even though opening it fails.
    EXPECT_TRUE(QFile::exists(file));
    // The wait is long, 20 seconds, since the warning follows a real process run.
    ASSERT_TRUE(nvtest::waitFor([] { return nvtest::allExpectedPromptsShown(); }, 20000))
        << "the failed opening was told";
    const QString told = nvtest::shownPrompts().back().text;
    EXPECT_TRUE(told.contains("xdg-open")) << told.toStdString();
    EXPECT_TRUE(told.contains("no method available")) << told.toStdString();
    // The warning carries the program name, its standard-error text and its exit code, 3.
    EXPECT_TRUE(told.contains("3")) << told.toStdString();
}

TEST_P(ListTools, ExcelExportOfOneFocusedRowOrOfAllAfterCtrlA)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // A second export the same day takes another name.
    QList<int> suffixes{0, 0, 9};
    // Draws go 0, then 0 again, then 9, then 9 for good. The first export takes "...50.xlsx"; the
    // second finds it taken and moves on to "...59.xlsx".
    w->RandomSuffix = [&] { return suffixes.isEmpty() ? 9 : suffixes.takeFirst(); };
    // With nothing selected, the export takes only the focused row, ID 4 in group B.
    focusOnly(w, 4);
    ASSERT_EQ(c->selectedCount(), 0);
    w->action("AExceleGonder")->trigger();
    const QString first = folder() + "Cari_Hesap_Liste Raporu U_2024_3_50.xlsx";
    const QJsonArray one = workbookRows(first);
    ASSERT_EQ(one.size(), 1 + 3 + 1); // captions, group B, Veli, group footer, footer
    EXPECT_EQ(cellText(one, 2, 1), "Veli");

    // Ctrl+A is sent as a real key to the focused grid, so the window must be active first.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->DBG->setFocus();
    QTest::keyClick(w->DBG, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(c->selectedCount(), 4);
    w->action("AExceleGonder")->trigger();
    const QJsonArray all = workbookRows(folder() + "Cari_Hesap_Liste Raporu U_2024_3_59.xlsx");
    // All rows: caption row, two groups each with header and footer (4 rows), four records and the
    // overall footer, 1+8+1 = 10.
    EXPECT_EQ(all.size(), 1 + 2 * 4 + 1);
    EXPECT_EQ(workbookRows(first).size(), 5); // the first file is kept
}

TEST_P(ListTools, HtmlXmlAndTextGoUnderTheCleanedCaptionAndOpenInTheUsersFolder)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    struct Case {
        const char *action, *extension;
    };
    const Case cases[] = {{"AHTMLGonder", "html"}, {"AXMLGonder", "xml"}, {"ATextGonder", "txt"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.action);
        const size_t before = nvtest::startedPrograms().size();
        w->action(k.action)->trigger();
        // These names are the whole cleaned caption with no date or suffix, so each run of this
        // test writes the same three files.
        const QString path = folder() + QString::fromUtf8("Cari_Hesap_Liste Raporu Uzun Başlık.")
                             + k.extension;
        EXPECT_TRUE(QFile::exists(path));
        const auto opened = startedSince(before);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].arguments, QStringList{path});
        // These files, unlike the workbook, are opened with the user's folder as working folder.
        EXPECT_EQ(QDir(opened[0].workingFolder).absolutePath() + u'/', folder());
    }
    // The chosen rows, their groups and the footer, data as text.
    const QJsonArray xml = pythonJson(
        "import json, sys, xml.etree.ElementTree as ET\n"
        "r = ET.parse(sys.argv[1]).getroot()\n"
        "print(json.dumps([[e.tag, (e.text or '').strip() if len(e) == 0 else '',\n"
        "                   [c.text or '' for c in e]] for e in r]))\n",
        folder() + QString::fromUtf8("Cari_Hesap_Liste Raporu Uzun Başlık.xml"));
    QStringList tags;
    for (const QJsonValue &e : xml)
        tags << e.toArray()[0].toString();
    // The chosen rows in grid order: group A with IDs 1 and 3, then group B with ID 2. Each group
    // closes with a group footer, and the overall footer comes last.
    EXPECT_EQ(tags, QStringList({"Group", "Record", "Record", "GroupFooter", "Group", "Record",
                                 "GroupFooter", "Footer"}));
    // The second child of a record holds ADI. Reading "<b>" back as text proves the brackets were
    // escaped in the file.
    EXPECT_EQ(xml[1].toArray()[2].toArray()[1].toString(), QString::fromUtf8("Şükrü"));
    EXPECT_EQ(xml[2].toArray()[2].toArray()[1].toString(), "<b>");
    EXPECT_EQ(xml[5].toArray()[2].toArray()[1].toString(), "5\" vida");
    // The text export is read as tab-separated UTF-8 by Python's csv reader, which also undoes any
    // quoting of the cell with the double quote.
    const QJsonArray text = pythonJson(
        "import csv, json, sys\n"
        "print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''),"
        " delimiter='\\t'))))\n",
        folder() + QString::fromUtf8("Cari_Hesap_Liste Raporu Uzun Başlık.txt"));
    // One caption row plus the same eight rows as the XML.
    ASSERT_EQ(text.size(), 1 + 8);
    EXPECT_EQ(text[0].toArray()[1].toString(), "ADI");
    EXPECT_EQ(text[6].toArray()[1].toString(), "5\" vida");
    // The last row is the overall footer, whose first cell holds the sum 10.
    EXPECT_EQ(text[8].toArray()[0].toString(), "10");
}

TEST_P(ListTools, FrameworkExcelGetsTheVisibleFieldsAndEveryFieldIsVisibleAfterwards)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // The title handed to the framework export comes from this menu caption, not from the window
    // title.
    w->mnuFormCaption->setText("Sayfa Başlığı");
    c->columnByFieldName("ADI")->setVisible(false);
    QStringList visible;
    QString title;
    bool fail = false;
    // The hook records which dataset fields are visible at the moment of export and the title it
    // was given. It throws when `fail` is set.
    stdAdoOutputHooks().exportExcel = [&](nv::db::DataSet *ds, const QString &t) {
        visible.clear();
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->fields(i)->visible)
                visible << ds->fields(i)->fieldName().toUpper();
        title = t;
        if (fail)
            throw nv::Error("Excel yok");
    };
    // After each export every field must be visible again, whether the export succeeded or threw.
    const auto allVisible = [&] {
        for (int i = 0; i < w->tDBG->fieldCount(); ++i)
            if (!w->tDBG->fields(i)->visible)
                return false;
        return true;
    };
    w->action("AElExcel")->trigger();
    // The column hidden in the grid is also hidden in the exported dataset; the others stay
    // visible.
    EXPECT_EQ(visible, QStringList({"ID", "GRUP"}));
    EXPECT_EQ(title, "Sayfa Başlığı");
    EXPECT_TRUE(allVisible());
    // In the failing run the error reaches the user as an error box, the fields are still restored
    // and no busy cursor is left behind.
    fail = true;
    nvtest::expectPrompt(Kind::Error, "Excel yok");
    w->action("AElExcel")->trigger();
    EXPECT_EQ(visible, QStringList({"ID", "GRUP"}));
    EXPECT_TRUE(allVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The detail export with an empty detail dataset stops with its message.
    nvtest::expectPrompt(Kind::Error, "Gönderilecek Kayıt Yok ! ");
    // Run through nv::guarded, so the thrown message surfaces as the expected error box.
    nv::guarded([&] { w->BtnDExcelClick(); });
}

// --- print preview --------------------------------------------------------------------------

// The list print takes the columns at the widths the window shows (auto-width spreads them over
// the grid), read back from the positions of the captions in the print's PDF.
// Both drop-downs as a person clicks them: "Araçlar" has no action of its own and opens its
// menu on a click; "Gönder" runs the list preview from its caption and opens the send menu from
// its arrow. The tool tips say which.
TEST_P(ListTools, BothDropDownsOpenTheirMenusOnAClick)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto *tools = w->BMBarSmlStd->findChild<QToolButton *>("mnuSTools");
    auto *send = w->BMBarSmlStd->findChild<QToolButton *>("mnuMenuItem3");
    ASSERT_TRUE(tools && send);
    // The tools button pops up on any click. The send button pops up only from its arrow part.
    EXPECT_EQ(tools->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(send->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_TRUE(tools->toolTip().contains(QString::fromUtf8("menüyü açar"))) << tools->toolTip().toStdString();
    EXPECT_TRUE(send->toolTip().contains(QString::fromUtf8("oka"))) << send->toolTip().toStdString();
    int previews = 0;
    // Counts preview runs instead of showing a preview.
    listPreview() = [&](nv::grid::GridPrintLink &, QWidget *) { ++previews; };
    // The click opens a menu that runs until it closes: the check runs inside it.
    auto clickOpens = [&](QToolButton *button, QPoint at, QMenu *expected) {
        QPointer<QWidget> shown;
        QTimer::singleShot(0, [&] {
            nvtest::waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        // The click goes through the window handle at the button's mapped point, so it takes the
        // window system's path rather than a direct widget event.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, button->mapTo(w, at));
        nvtest::waitFor([&] { return !QApplication::activePopupWidget(); }, 5000);
        return shown.data() == expected;
    };
    EXPECT_TRUE(clickOpens(tools, tools->rect().center(), w->mnuSTools)) << "Araçlar";
    EXPECT_EQ(previews, 0);
    // Four pixels from the right edge hits the arrow part of the split button.
    EXPECT_TRUE(clickOpens(send, QPoint(send->width() - 4, send->height() / 2), w->PMnuListele))
        << "the arrow of Gönder";
    EXPECT_EQ(previews, 0);
    // The caption: the preview, no menu.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, send->mapTo(w, QPoint(6, send->height() / 2)));
    EXPECT_TRUE(nvtest::waitFor([&] { return previews == 1; }, 5000));
    EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST_P(ListTools, ThePrintsColumnsHaveTheWidthsTheWindowShows)
{
    ListSetup setup;
    // The window is opened without record editors, and only its list columns are measured.
    setup.recordEditors = false;
    TFOrnekListe *w = openList(setup);
    ASSERT_TRUE(w);
    // A fixed width gives auto-width room to widen the columns beyond their designed widths.
    w->resize(900, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    GridController *g = w->DBG->controller();
    ASSERT_TRUE(g->columnAutoWidth());
    const QStringList names{"ID", "ADI", "GRUP"};
    QList<int> shown;
    for (const QString &n : names)
        shown << w->DBG->header()->sectionSize(g->sectionOf(g->columnByFieldName(n)));
    ASSERT_GT(shown[1], g->columnByFieldName("ADI")->width()) << "auto-width widened the columns";
    const QString pdf = home->path() + "genislik.pdf";
    // The preview writes the PDF instead of showing itself.
    listPreview() = [&](nv::grid::GridPrintLink &link, QWidget *) { link.exportPdf(pdf); };
    w->action("AListele")->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    // The words of the page with their boxes; the caption row holds ID, ADI and GRUP on one line.
    const QString boxes = run("pdftotext", {"-bbox", pdf, "-"});
    // Captures each word's left x, top y and text from pdftotext's box output.
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
    QMap<QString, QList<QPointF>> at;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        at[m.captured(3)] << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    std::optional<double> y;
    QList<double> x;
    // Takes the first ID whose row also has ADI and GRUP within one point vertically; that line is
    // the caption row.
    for (const QPointF &id : at.value("ID")) {
        QList<double> row{id.x()};
        for (const QString &n : names.mid(1))
            for (const QPointF &p : at.value(n))
                if (qAbs(p.y() - id.y()) < 1)
                    row << p.x();
        if (row.size() == names.size()) {
            y = id.y();
            x = row;
            break;
        }
    }
    // With no caption row found, the whole box output is shown.
    ASSERT_TRUE(y) << boxes.toStdString();
    // 96 pixels to the inch; the page has room for them, so nothing shrinks.
    for (int i = 0; i + 1 < names.size(); ++i)
        EXPECT_NEAR(x[i + 1] - x[i], shown[i] * 0.75, 1.0) << names[i].toStdString();
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(QString::fromUtf8("5\" vida"))) << text.toStdString();
    // No ellipsis means no cell text was cut short.
    EXPECT_FALSE(text.contains(QString::fromUtf8("…"))) << text.toStdString();
}

TEST_P(ListTools, PreviewPaperAndTitleFromTheSettingsAsThePdfShowsThem)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    const QString pdf = home->path() + "liste.pdf";
    int scrolls = 0;
    // Counts scrolls so the end of the test can prove the handler still works after a failed
    // preview.
    w->tDBG->onAfterScroll = [&](nv::db::DataSet &) { ++scrolls; };
    bool detached = false;
    // Inside the preview the scroll handler must be detached, the window passed must be the list,
    // and the title font must be 14-point Arial.
    listPreview() = [&](nv::grid::GridPrintLink &link, QWidget *window) {
        EXPECT_EQ(window, w);
        detached = !w->tDBG->onAfterScroll;
        EXPECT_EQ(link.settings.titleFont.family(), "Arial");
        EXPECT_EQ(link.settings.titleFont.pointSize(), 14);
        link.exportPdf(pdf);
    };
    struct Case {
        const char *paper, *width, *height;
        double w, h; // the page in points, landscape
        double near = 1.0;
    };
    // Points per millimetre; the expected sizes below are landscape, longer side first.
    const double mm = 72 / 25.4;
    // Letter uses its point size directly. A5 and A4 use their millimetre sizes. An unreadable
    // custom size falls back to A4. The custom values 100000 and 150000 give 100 and 150 mm, laid
    // landscape as 150 x 100 mm, about 425 x 283 points.
    const Case cases[] = {
        {"Letter", "", "", 792, 612},
        {"A5", "", "", 210 * mm, 148 * mm},
        {"A4", "", "", 297 * mm, 210 * mm},
        {"Custom", "abc", "abc", 297 * mm, 210 * mm},
        {"Custom", "100000", "150000", 150 * mm, 100 * mm},
        // The designed paper, this close to A4, keeps its own size.
        {"B5", "", "", 297.18 * mm, 210.82 * mm},
    };
    const QString key = "Liste Yazdir Kagit Boyutu(A4,A5,Letter,Custom)";
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.paper) + " " + k.width);
        // The paper settings are stored per computer and rewritten for each case; an empty width
        // or height leaves only the paper name in effect.
        nv::core::WritePcConfig("Sistem", key, k.paper);
        nv::core::WritePcConfig("Sistem", "Liste Yazdir Kagit Boyutu Yatay", k.width);
        nv::core::WritePcConfig("Sistem", "Liste Yazdir Kagit Boyutu Dikey", k.height);
        // Removing the PDF first keeps an earlier case's file from being measured.
        QFile::remove(pdf);
        detached = false;
        w->action("AListele")->trigger();
        EXPECT_TRUE(detached);
        // Once the preview returns, the scroll handler is attached again.
        EXPECT_TRUE(w->tDBG->onAfterScroll);
        const QString info = run("pdfinfo", {pdf});
        // Reads pdfinfo's page size line; the rest of that line holds the paper name pdfinfo
        // recognises, if any.
        const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts(.*)\n")
                           .match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), k.w, k.near) << info.toStdString();
        EXPECT_NEAR(m.captured(2).toDouble(), k.h, k.near) << info.toStdString();
        if (QByteArray(k.paper) == "Letter") {
            EXPECT_TRUE(m.captured(0).contains("792 x 612 pts (letter)")) << info.toStdString();
        }
    }
    // The text is read from the last case's PDF; it shows the full window title and the data.
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(kLongCaption)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Şükrü")));

    // The link's page macros come out expanded, in the Turkish and the English spelling.
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Turkish");
        if (english) {
            // The English macro spellings are set on the link only for the second round; the first
            // round uses the link's own Turkish macros.
            w->dxStdCPLink1->rightFooter = "[Page #] / [Total Pages]";
            w->dxStdCPLink1->rightHeader = QStringList{"[Date Printed]", "[Time Printed]"};
        }
        // Taking the date both before and after the run lets a run across midnight still match one
        // of them.
        const QString before = QDate::currentDate().toString("dd.MM.yyyy");
        QFile::remove(pdf);
        w->action("AListele")->trigger();
        const QString after = QDate::currentDate().toString("dd.MM.yyyy");
        const QString page = run("pdftotext", {"-layout", pdf, "-"});
        // A single page, so the page macros expand to "1 / 1", with or without spaces.
        EXPECT_TRUE(page.contains(QRegularExpression("\\b1 ?/ ?1\\b"))) << page.toStdString();
        EXPECT_TRUE(page.contains(before) || page.contains(after)) << page.toStdString();
        for (const char *macro : {"Sayfa #", "Toplam Sayfalar", "Tarih Yazd", "Saat Yazd",
                                  "Page #", "Total Pages", "Date Printed", "Time Printed"})
            EXPECT_FALSE(page.contains(QString::fromUtf8(macro))) << macro;
    }

    // A failing preview leaves the handler in place.
    listPreview() = [](nv::grid::GridPrintLink &, QWidget *) { throw nv::Error("Yazıcı yok"); };
    nvtest::expectPrompt(Kind::Error, "Yazıcı yok");
    w->action("AListele")->trigger();
    // A thrown preview must still leave the scroll handler attached.
    ASSERT_TRUE(w->tDBG->onAfterScroll);
    const int before = scrolls;
    // Moving the cursor after the failure must still reach the restored handler.
    w->tDBG->first();
    w->tDBG->next();
    EXPECT_GT(scrolls, before);
}

// --- clipboard, selection, bars -------------------------------------------------------------

TEST_P(ListTools, ClipboardCopiesTheChosenListRowsOrAllRowsOfTheRecordGrid)
{
    ListSetup s;
    // The record page is kept so the third case can switch to it.
    s.keepRecordPage = true;
    TFOrnekListe *w = openShaped(s);
    ASSERT_TRUE(w);
    // The record grid is fed from TESTGRUP ordered by KODU, so its rows come as A then B.
    nv::core::TDDSet groups(w);
    groups.eTableName = "TESTGRUP";
    groups.eOrder = "KODU";
    groups.open();
    nv::grid::DataSource source(&groups);
    w->RDBD->controller()->setDataSource(&source);

    struct Case {
        const char *name;
        std::function<void()> prepare;
        QStringList lines;
    };
    // The cases run in order on one window, each starting from what the one before left. Only ID
    // and ADI are copied, since GRUP is grouped. The name with a quote is wrapped in quotes, with
    // its quote doubled.
    const Case cases[] = {
        {"grouped, three chosen", [] {},
         {"ID\tADI", QString::fromUtf8("1\tŞükrü"), "3\t<b>", "2\t\"5\"\" vida\""}},
        {"one focused row",
         [&] { focusOnly(w, 4); },
         {"ID\tADI", "4\tVeli"}},
        {"record grid",
         [&] { w->PC->setCurrentWidget(w->TSR); },
         {QString::fromUtf8("KODU\tADI"), "A\tBirinci", QString::fromUtf8("B\tİkinci")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        k.prepare();
        // Clearing first keeps an earlier copy from passing the check.
        QApplication::clipboard()->clear();
        w->action("ACopyClip")->trigger();
        // Every line, the last included, ends with a newline.
        EXPECT_EQ(QApplication::clipboard()->text(), k.lines.join('\n') + '\n');
    }
}

TEST_P(ListTools, BarsPressAndReleaseTheGroupByBoxFooterGroupFootersAndFilterBox)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    TAction *grouping = w->action("AGruplama");
    EXPECT_TRUE(grouping->isChecked());
    EXPECT_TRUE(c->groupByBoxVisible());
    // Released: no grouping left, the grouped column shown again.
    grouping->trigger();
    EXPECT_FALSE(grouping->isChecked());
    EXPECT_FALSE(c->groupByBoxVisible());
    EXPECT_FALSE(c->isGrouped());
    EXPECT_TRUE(c->columnByFieldName("GRUP")->visible());
    EXPECT_TRUE(c->shownColumns().contains(c->columnByFieldName("GRUP")));
    grouping->trigger();
    EXPECT_TRUE(grouping->isChecked());
    EXPECT_TRUE(c->groupByBoxVisible());

    // The footer: pressed by openShaped, grid mode off; released, grid mode back.
    TAction *footer = w->action("AAltBilgi");
    EXPECT_TRUE(footer->isChecked());
    EXPECT_TRUE(c->footerVisible());
    EXPECT_FALSE(c->gridMode());
    // The footer holds the sum of all four IDs, 10.
    EXPECT_EQ(c->footerValue(0).toDouble(), 10);
    footer->trigger();
    EXPECT_FALSE(footer->isChecked());
    EXPECT_FALSE(c->footerVisible());
    EXPECT_TRUE(c->gridMode());
    // A click on the branch box presses it too.
    QTest::mouseClick(w->BESubeler, Qt::LeftButton);
    EXPECT_TRUE(c->footerVisible());
    EXPECT_TRUE(footer->isChecked());

    // The list starts with its group footers always shown, so the button starts pressed.
    TAction *groupFooters = w->action("AGrupAltBilgi");
    EXPECT_TRUE(groupFooters->isChecked());
    EXPECT_EQ(c->groupFooterMode(), GridController::GroupFooters::Always);
    // Group footers switch between always shown and hidden; no third mode is visited.
    groupFooters->trigger();
    EXPECT_FALSE(groupFooters->isChecked());
    EXPECT_EQ(c->groupFooterMode(), GridController::GroupFooters::Hidden);
    groupFooters->trigger();
    EXPECT_EQ(c->groupFooterMode(), GridController::GroupFooters::Always);

    // The filter box: while a filter is set, or always while pressed.
    nv::grid::GridFilterBox *box = w->filterBox();
    TAction *filterBox = w->action("AGFilitre");
    // The filter box starts hidden and unpressed. Pressing shows it; releasing hides it again
    // while no filter is set.
    EXPECT_FALSE(filterBox->isChecked());
    EXPECT_TRUE(box->isHidden());
    filterBox->trigger();
    EXPECT_TRUE(filterBox->isChecked());
    EXPECT_FALSE(box->isHidden());
    filterBox->trigger();
    EXPECT_TRUE(box->isHidden());
    nv::grid::FilterCriteria f;
    f.root().addCondition("ADI", nv::grid::FilterOperator::Equal, QString("Veli"));
    // Setting a filter shows the box although its button is released.
    c->filter()->setCriteria(f);
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(w->tDBG->recordCount(), 1);
    // The active check switches the filter off and on again: 4 rows, then 1 again.
    QTest::mouseClick(box->activeCheck(), Qt::LeftButton);
    EXPECT_EQ(w->tDBG->recordCount(), 4);
    QTest::mouseClick(box->activeCheck(), Qt::LeftButton);
    EXPECT_EQ(w->tDBG->recordCount(), 1);
    // The clear button empties the filter, so all 4 rows come back and the box hides.
    QTest::mouseClick(box->clearButton(), Qt::LeftButton);
    EXPECT_EQ(w->tDBG->recordCount(), 4);
    EXPECT_TRUE(w->gridFilter().isEmpty());
    EXPECT_TRUE(box->isHidden());
}

TEST_P(ListTools, SelectionAndColumnTools)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // Deselect all, then select all (by action and by menu handler), each reaching all four rows.
    w->action("ATumBirak")->trigger();
    EXPECT_EQ(c->selectedCount(), 0);
    w->action("ATumunuSec")->trigger();
    EXPECT_EQ(c->selectedCount(), 4);
    c->clearSelection();
    w->HepsiniSe1Click();
    EXPECT_EQ(c->selectedCount(), 4);
    const bool autoWidth = c->columnAutoWidth();
    // The fit-to-screen action flips auto-width whichever way it stood.
    w->action("AEkranaSig")->trigger();
    EXPECT_NE(c->columnAutoWidth(), autoWidth);
    // Auto-edit is switched off first so the action is seen turning it on.
    w->dsDBG->setAutoEdit(false);
    w->action("AOtoEdit")->trigger();
    EXPECT_TRUE(w->dsDBG->autoEdit());
    const int edits = w->edits;
    // A double click on a cell counts as one edit.
    w->DBGCellDblClick();
    EXPECT_EQ(w->edits, edits + 1);
}

// --- window tools -------------------------------------------------------------------------------

TEST_P(ListTools, WindowToolsAskTheSystemPasswordAndOpenTheirWindows)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // The settings editor filter below is built from this caption.
    w->setWindowTitle(listwin::kCaption);
    QList<testwin::OpenCall> calls;
    // The guard restores the form state on exit while the recorder appends every form opening to
    // `calls`.
    testwin::FormsStateGuard state;
    testwin::recordOpenForm(calls);
    // A refused system password opens neither the form editor nor the settings editor.
    formHooks().checkSystemPassword = [] { return false; };
    w->action("AFormTasAc")->trigger();
    w->action("btnFormCalismaParametreleri")->trigger();
    EXPECT_TRUE(calls.isEmpty());

    formHooks().checkSystemPassword = [] { return true; };
    w->action("AFormTasAc")->trigger();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].className, "TFFormList");
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_TRUE(calls[0].modal);
    // The form editor opens modally in mode 1, filtered to this window's object name in capitals.
    EXPECT_EQ(calls[0].filter, "FORMADI='" + w->objectName().toUpper() + "'");

    // A cached setting is put in first, to see when the cache is emptied.
    nv::core::ConfigCache().insert("x", "1");
    bool cachedDuringEditor = false;
    // This recorder also notes whether the settings cache was still filled when the editor opened.
    formHooks().openForm = [&](const QString &className, QPointer<QWidget> *, int mode,
                               const QString &filter, bool modal, QWidget *) {
        calls.append({className, mode, filter, modal, nullptr});
        cachedDuringEditor = !nv::core::ConfigCache().isEmpty();
    };
    w->action("btnFormCalismaParametreleri")->trigger();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].className, "TFConfig");
    EXPECT_EQ(calls[1].mode, 0);
    EXPECT_TRUE(calls[1].modal);
    EXPECT_EQ(calls[1].filter, SettingsEditorFilter(listwin::kCaption));
    // The cache was still filled while the editor was opening and is empty once the action
    // returns.
    EXPECT_TRUE(cachedDuringEditor);
    EXPECT_TRUE(nv::core::ConfigCache().isEmpty());

    w->Manual1Click();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2].className, "TFManual");
    EXPECT_EQ(calls[2].mode, 0);
    EXPECT_TRUE(calls[2].modal);

    w->YetkiTanmlar1Click();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[3].className, "TFYetkiTDev");
    w->action("ADilTablo")->trigger();
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[4].className, "TFLangDict");
    // After the language dictionary opens, the form globals point at this list window as its form.
    EXPECT_EQ(fg().LangDictForm.data(), w);
}

TEST_P(ListTools, SmallHandlersOpenTheLanguageFileTheCalculatorAndFilterTheList)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    const size_t before = nvtest::startedPrograms().size();
    // Opens the window's language file, Lng/<object name>.Lng, through a program start.
    w->LanguageDesign1Click();
    const auto opened = startedSince(before);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].arguments.value(0).endsWith("Lng/" + w->objectName() + ".Lng"))
        << opened[0].arguments.join(' ').toStdString();
    nvtest::expectPrompt(Kind::Information, "Hesap makinesi tanımlı değil");
    // With no calculator configured, only an information box comes up.
    w->HesapMakinesi1Click();
    w->setGridFilter("ID = 4");
    // The button applies the text filter set just before, leaving only ID 4.
    w->SpeedButton2Click();
    EXPECT_EQ(w->tDBG->recordCount(), 1);
}

TEST_P(ListTools, ServiceItemsOfTheOperationsMenuFollowTheUsersLevel)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // Two items mention "servis" in different letter case; the invoice item never changes.
    QAction *service = w->bbislem->addAction("Teknik Servis Kaydı");
    QAction *other = w->bbislem->addAction("Fatura");
    QAction *lower = w->bbislem->addAction("servis listesi");
    // The user level stays 2 through every case.
    gv().UserLevel = 2;
    struct Case {
        const char *setting;
        bool enabled;
    };
    // A required level of 3 above the user's 2 disables the service items. Level 2 and the
    // unreadable or empty settings leave them enabled.
    for (const Case &k : {Case{"3", false}, Case{"abc", true}, Case{"2", true}, Case{"", true}}) {
        SCOPED_TRACE(k.setting);
        nv::core::WriteConfig("Genel", "Yetki Seviyesi - Servisler", k.setting);
        // Emitting aboutToShow runs the update as opening the menu would.
        Q_EMIT w->bbislem->aboutToShow();
        EXPECT_EQ(service->isEnabled(), k.enabled);
        EXPECT_EQ(lower->isEnabled(), k.enabled);
        EXPECT_TRUE(other->isEnabled());
    }
}

TEST_P(ListTools, TheAddressBookOpensModallyByItsClassName)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    // The class is registered just for this call and removed right after, before the check.
    RegisterFormClass<TFRehber>("TFRehber");
    nvtest::expectModal("FREHBER", 2);
    w->elefonRehberi1Click();
    UnregisterFormClass("TFRehber");
    // Exactly one modal run of the address book.
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FREHBER"});
}

// Ctrl+Shift+F11 pressed once through the window system opens the address book once.
TEST_P(ListTools, OnePressOfCtrlShiftF11OpensTheAddressBookOnce)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    RegisterFormClass<TFRehber>("TFRehber");
    nvtest::expectModal("FREHBER", 2);
    // The key combination goes through the window system; one press must give one modal run, not
    // two.
    nvtest::pressKey(w->windowHandle(), Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    UnregisterFormClass("TFRehber");
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FREHBER"});
}

// Keys typed in windows without the key preview (a file dialog, a box) leave nothing behind:
// afterwards one Ctrl+Shift+F11 shows the address book once and one Ctrl+Shift+F12 one box,
// with keys typed in each while it is up, as a person closes them.
TEST_P(ListTools, AfterKeysInAFileDialogAndABoxOneKeyRunsItsCommandOnce)
{
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Types into the dialog, through the window system, once it is active; then `end` ends it.
    const auto typeInto = [](QDialog *dialog, const QString &text, Qt::Key end) {
        QTimer::singleShot(0, dialog, [dialog, text, end] {
            if (!QTest::qWaitForWindowActive(dialog)) {
                ADD_FAILURE() << "the dialog is not active";
                dialog->reject();
                return;
            }
            nvtest::typeText(dialog->windowHandle(), text);
            QTest::keyClick(dialog->windowHandle(), end);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the key did not end the dialog";
                dialog->reject();
            }
        });
        dialog->exec();
    };
    QFileDialog files(w, QStringLiteral("Dosyayı Seçiniz"));
    // The Qt file dialog, not the native one, so the typed keys reach a Qt window.
    files.setOption(QFileDialog::DontUseNativeDialog);
    typeInto(&files, QStringLiteral("abcdefghijklmnopqrst"), Qt::Key_Escape);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Soru"), QStringLiteral("Emin misiniz?"),
                    QMessageBox::Yes | QMessageBox::No, w);
    typeInto(&box, QStringLiteral("abcdefghijklmnopqrst"), Qt::Key_Escape);
    // Focus returns to the list before the shortcut is pressed.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    RegisterFormClass<TFRehber>("TFRehber");
    // The address book gets typed letters and Escape as a person would close it; a dialog that
    // stays up is closed with mrCancel.
    nvtest::expectModal("FREHBER", [&](QDialog *d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        nvtest::typeText(d->windowHandle(), QStringLiteral("ali"));
        QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
        if (d->isVisible())
            d->done(mrCancel);
    });
    nvtest::pressKey(w->windowHandle(), Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    UnregisterFormClass("TFRehber");
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FREHBER"});

    // The box the calculator key shows when no calculator is set, as the program shows it.
    int boxes = 0;
    // Each request shows a real message box, gets "tamam" and Return typed into it, then answers
    // Ok. `boxes` counts how many came.
    nv::prompt::ScopedHandler prompts([&](const nv::prompt::Request &r) {
        ++boxes;
        EXPECT_TRUE(r.text.contains("Hesap makinesi")) << r.text.toStdString();
        QMessageBox shown(QMessageBox::Information, r.title, r.text, QMessageBox::Ok, w);
        typeInto(&shown, QStringLiteral("tamam"), Qt::Key_Return);
        return nv::prompt::Answer::Ok;
    });
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    nvtest::pressKey(w->windowHandle(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one box for one press.
    EXPECT_EQ(boxes, 1);
}

TEST_P(ListTools, ScreenshotOfTheListWithGroupByBoxFooterAndFilterBox)
{
    // Runs only when NV_SCREENS names a folder to write the picture into.
    if (qgetenv("NV_SCREENS").isEmpty())
        GTEST_SKIP() << "NV_SCREENS not set";
    TFOrnekListe *w = openShaped();
    ASSERT_TRUE(w);
    w->resize(900, 500);
    nv::grid::FilterCriteria f;
    // A filter keeps three rows and makes the filter box appear in the picture.
    f.root().addCondition("ADI", nv::grid::FilterOperator::NotEqual, QString("Veli"));
    c->filter()->setCriteria(f);
    w->show();
    // A short wait so the window is painted before it is grabbed.
    QTest::qWait(200);
    w->grab().save(QString::fromLocal8Bit(qgetenv("NV_SCREENS")) + "/list1-filter-box.png");
}

// Every ListTools test runs once per back end in nvtest::AllBackends, named by the back end.
INSTANTIATE_TEST_SUITE_P(Backends, ListTools, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
