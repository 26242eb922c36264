// The export of what a view shows over a real table grouped by city, with a footer sum, a
// group-footer count and a filter: the row walk, the workbook (read back with openpyxl) and the
// HTML page (read back with Python's html.parser).
#include "sales_view_fixture.h"

#include "platform/db/dataset_model.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_export.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using gridtest::pythonJson;
using namespace nv::grid;

namespace
{

// The sheet's rows, each cell as [type, value]: "n" number, "s" text, "d" date (ISO), null.
QJsonArray workbookRows(const QString &path)
{
    // Dates are told apart by having isoformat; other cells keep openpyxl's data type, and a third
    // entry holds the bold flag.
    return pythonJson("import json, sys, openpyxl\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "out = []\n"
                      "for row in ws.iter_rows():\n"
                      "    r = []\n"
                      "    for c in row:\n"
                      "        v = c.value\n"
                      "        if v is None: r.append(None)\n"
                      "        elif hasattr(v, 'isoformat'): r.append(['d', v.isoformat(), c.font.b])\n"
                      "        else: r.append([c.data_type, v, c.font.b])\n"
                      "    out.append(r)\n"
                      "print(json.dumps(out))\n",
                      path)
        .toArray();
}

// The page's cells as [class of the row, tag, text].
QJsonArray htmlCells(const QString &path)
{
    // The class is that of the latest tr, so title text has an empty class; cell text is joined
    // from every data chunk, with entities decoded.
    return pythonJson("import json, sys\n"
                      "from html.parser import HTMLParser\n"
                      "class P(HTMLParser):\n"
                      "    def __init__(s):\n"
                      "        super().__init__(); s.cls = ''; s.tag = None; s.out = []\n"
                      "    def handle_starttag(s, tag, attrs):\n"
                      "        if tag == 'tr': s.cls = dict(attrs).get('class', '')\n"
                      "        if tag in ('td', 'th', 'title'):\n"
                      "            s.tag = tag; s.out.append([s.cls, tag, ''])\n"
                      "    def handle_endtag(s, tag):\n"
                      "        if tag in ('td', 'th', 'title'): s.tag = None\n"
                      "    def handle_data(s, data):\n"
                      "        if s.tag: s.out[-1][2] += data\n"
                      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                      "print(json.dumps(p.out))\n",
                      path)
        .toArray();
}

class GridExportTest : public gridtest::SalesViewTest
{
protected:
    void SetUp() override
    {
        SalesViewTest::SetUp();
        // The base setup may skip the test; then the view is not set up.
        if (IsSkipped())
            return;
        exportShape();
        // Groups are expanded so the walk reaches their records.
        c->expandAll();
    }
    // The rows walked, as "kind|caption or cells".
    QStringList walked(const ExportOptions &options = {})
    {
        QStringList out;
        walkExport(*c, options, [&](const ExportRow &r) {
            // Indexed by the row kind's enum value, so the array must follow ExportRow::Kind's
            // order.
            static const char *const kinds[] = {"R", "G", "GF", "F"};
            QStringList cells;
            for (const ExportCell &cell : r.cells)
                cells << cell.text;
            // A group row gives its caption, any other row its cell texts joined by ';'.
            out << QString(kinds[int(r.kind)]) + '|' +
                       (r.kind == ExportRow::Kind::Group ? r.caption : cells.join(';'));
        });
        return out;
    }
};

TEST_P(GridExportTest, WalkGivesColumnsGroupsRecordsAndSummariesInViewOrder)
{
    QStringList captions;
    for (const ExportColumn &col : exportColumns(*c))
        captions << col.caption;
    EXPECT_EQ(captions, QStringList({"AD", "TARIH", "TUTAR", "ADET"}));

    const QStringList rows = walked();
    // Two city groups each with a header and a footer, four records and one grand footer make 9
    // rows.
    ASSERT_EQ(rows.size(), 2 * 2 + 4 + 1) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith("G|SEHIR : Ankara"));
    EXPECT_TRUE(rows[1].startsWith("R|ali;"));
    EXPECT_TRUE(rows[2].startsWith("R|=1+1;"));
    // The group footer's count sits in the first column; the other columns stay empty.
    EXPECT_EQ(rows[3], "GF|2;;;");
    EXPECT_TRUE(rows[4].startsWith(QString::fromUtf8("G|SEHIR : İzmir")));
    EXPECT_EQ(rows[7], "GF|2;;;");
    // The footer sum under TUTAR shows with a '.' grouping thousands and a decimal comma.
    EXPECT_EQ(rows[8], "F|;;1.259,75;");

    // Typed values or the texts shown.
    QList<ExportRow> typed, texts;
    walkExport(*c, {}, [&](const ExportRow &r) { typed << r; });
    // The options are no row ids and texts only, so each value becomes the text shown.
    walkExport(*c, {std::nullopt, true}, [&](const ExportRow &r) { texts << r; });
    EXPECT_EQ(typed[1].cells[1].value.metaType().id(), QMetaType::QDateTime);
    EXPECT_EQ(texts[1].cells[1].value.metaType().id(), QMetaType::QString);
    EXPECT_EQ(texts[1].cells[1].value.toString(), typed[1].cells[1].text);
    // Row 8 is the grand footer; its typed value is the sum as a number.
    EXPECT_NEAR(typed[8].cells[2].value.toDouble(), 1259.75, 1e-9);
}

TEST_P(GridExportTest, GivenRowIdsLimitTheRecordsAndTheirGroups)
{
    ExportOptions only;
    // Only rows with these ids are walked; a group with none of them is left out with its footer.
    only.rowIds = QList<qint64>{idOf("ali"), idOf("=1+1")};
    const QStringList rows = walked(only);
    // Ankara's header, its two records, its group footer and the grand footer.
    ASSERT_EQ(rows.size(), 5) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith("G|SEHIR : Ankara"));
    EXPECT_TRUE(rows[1].startsWith("R|ali;"));
    EXPECT_TRUE(rows[2].startsWith("R|=1+1;"));
    EXPECT_TRUE(rows[3].startsWith("GF|"));
    EXPECT_TRUE(rows[4].startsWith("F|"));
}

TEST_P(GridExportTest, WorkbookHoldsTypedCellsGroupLinesAndSums)
{
    const QString path = home.path() + "/satis.xlsx";
    exportWorkbook(*c, path);
    const QJsonArray rows = workbookRows(path);
    // A caption row added before the nine walked rows.
    ASSERT_EQ(rows.size(), 10);
    const auto cell = [&](int r, int col) { return rows[r].toArray()[col].toArray(); };
    EXPECT_EQ(cell(0, 0)[1].toString(), "AD");
    EXPECT_TRUE(cell(0, 0)[2].toBool()); // captions bold
    EXPECT_EQ(cell(1, 0)[1].toString(), "SEHIR : Ankara");
    EXPECT_EQ(cell(2, 0)[1].toString(), "ali");
    EXPECT_EQ(cell(2, 1)[0].toString(), "d");
    EXPECT_EQ(cell(2, 1)[1].toString(), "2024-03-01T10:00:00");
    EXPECT_EQ(cell(2, 2)[0].toString(), "n");
    EXPECT_DOUBLE_EQ(cell(2, 2)[1].toDouble(), 1234.5);
    // A text starting with '=' is written as text, not as a formula.
    EXPECT_EQ(cell(3, 0)[0].toString(), "s"); // "=1+1" stays a text
    EXPECT_EQ(cell(3, 0)[1].toString(), "=1+1");
    EXPECT_DOUBLE_EQ(cell(4, 0)[1].toDouble(), 2); // the group footer's count
    EXPECT_EQ(cell(5, 0)[1].toString(), QString::fromUtf8("SEHIR : İzmir"));
    EXPECT_EQ(cell(9, 2)[0].toString(), "n");
    EXPECT_DOUBLE_EQ(cell(9, 2)[1].toDouble(), 1259.75);
    // The rows are streamed to the file; the columns keep the view's widths.
    const QJsonArray widths =
        pythonJson("import json, sys, openpyxl\n"
                   "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                   "print(json.dumps([ws.column_dimensions[chr(65 + i)].width for i in range(3)]))\n",
                   path)
            .toArray();
    const QList<ExportColumn> columns = exportColumns(*c);
    ASSERT_GE(columns.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(widths[i].toDouble(), std::max(8.0, columns[i].width / 7.0), 1.0) << i;

    ExportOptions only;
    only.rowIds = QList<qint64>{idOf("can")};
    exportWorkbook(*c, path, only);
    const QJsonArray few = workbookRows(path);
    // The only record keeps its group and both footers.
    ASSERT_EQ(few.size(), 1 + 4); // captions, group, can, group footer, footer
    EXPECT_EQ(few[2].toArray()[0].toArray()[1].toString(), "can");
}

TEST_P(GridExportTest, WorkbookCutsTextsLongerThanACellHolds)
{
    conn.execute("UPDATE SATIS SET NOTLAR = :N WHERE AD = 'ali'", {{"N", QString(40000, 'x')}});
    sales.close();
    sales.open();
    // NOTLAR shows as the fifth column, after the four checked earlier.
    c->columnByFieldName("NOTLAR")->setVisible(true);
    const QString path = home.path() + "/long.xlsx";
    exportWorkbook(*c, path);
    const QJsonArray ali = workbookRows(path)[2].toArray();
    EXPECT_EQ(ali[0].toArray()[1].toString(), "ali");
    // 32767 characters is the most an Excel cell holds, so the note is cut there.
    EXPECT_EQ(ali[4].toArray()[1].toString(), QString(32767, 'x'));
}

TEST_P(GridExportTest, HtmlKeepsMarkupAsTextAndMarksGroupAndFooterRows)
{
    const QString path = home.path() + "/satis.html";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A larger old file shows below that the export replaces the whole file rather than writing
    // over its start.
    old.write(QByteArray(100000, 'z'));
    old.close();
    exportHtml(*c, path);
    const QJsonArray cells = htmlCells(path);
    QStringList headers, classes;
    bool markupAsText = false;
    for (const QJsonValue &v : cells) {
        const QJsonArray a = v.toArray();
        if (a[1].toString() == "th")
            headers << a[2].toString();
        if (!a[0].toString().isEmpty() && !classes.contains(a[0].toString()))
            classes << a[0].toString();
        // A cell whose text is exactly "<b>" means markup in the data was escaped, not rendered.
        markupAsText = markupAsText || a[2].toString() == "<b>";
    }
    EXPECT_EQ(headers, QStringList({"AD", "TARIH", "TUTAR", "ADET"}));
    // Classes in first-seen order; record rows carry none.
    EXPECT_EQ(classes, QStringList({"group", "groupfooter", "footer"}));
    EXPECT_TRUE(markupAsText);
    // Titled as the file when its window has no title, else as the window, never by the view's
    // component name.
    EXPECT_EQ(cells[0].toArray()[1].toString(), "title");
    // The file's base name, without its extension.
    EXPECT_EQ(cells[0].toArray()[2].toString(), "satis");
    c->view()->window()->setWindowTitle(QString::fromUtf8("Satışlar <Ocak>"));
    exportHtml(*c, path);
    // The title's angle brackets come back as text, so they were escaped in the file.
    EXPECT_EQ(htmlCells(path)[0].toArray()[2].toString(), QString::fromUtf8("Satışlar <Ocak>"));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_FALSE(back.readAll().contains("zzzz"));
    // Hidden files are listed too, in case the temporary file is one.
    EXPECT_EQ(QDir(home.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_P(GridExportTest, FailedExportsLeaveNoFile)
{
    const QString missing = home.path() + "/yok/satis.html";
    // A missing folder makes both exports throw nv::Error.
    EXPECT_THROW(exportHtml(*c, missing), nv::Error);
    EXPECT_THROW(exportWorkbook(*c, home.path() + "/yok/satis.xlsx"), nv::Error);
    EXPECT_FALSE(QFile::exists(missing));
    // A write that fails halfway keeps the old file and leaves no temporary one.
    const QString kept = home.path() + "/kept.html";
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // replaceFile hands the writer a temporary path; when the writer throws, the old file stays
    // and the temporary one is removed.
    EXPECT_THROW(replaceFile(kept,
                             [](const QString &temp) {
                                 QFile t(temp);
                                 t.open(QIODevice::WriteOnly);
                                 t.write("half");
                                 throw nv::Error("disk full");
                             }),
                 nv::Error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_EQ(QDir(home.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridExportTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
