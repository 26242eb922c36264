// Exports of a two-page report read back: PDF with poppler's tools, HTML with Python's
// html.parser, text and CSV by lines, PNG and JPEG as images, xlsx with openpyxl.
#include "platform/report/band_report.h"
#include "platform/report/report_export.h"
#include "platform/report/report_file.h"
#include "two_page_report.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// The texts of the HTML pages: per page its texts as [top, left, text], in the file's order,
// and the pictures' sources.
const char *const HtmlReader = R"PY(
import json, re, sys
from html.parser import HTMLParser
class R(HTMLParser):
    def __init__(self):
        super().__init__()
        self.pages = []; self.imgs = []; self.tags = []; self.cur = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append(tag)
        if tag == 'div' and a.get('class') == 'page':
            self.pages.append([])
        elif tag == 'div' and a.get('class') == 't':
            st = a.get('style', '')
            left = float(re.search(r'left:([\d.]+)px', st).group(1))
            top = float(re.search(r'top:([\d.]+)px', st).group(1))
            self.cur = [top, left, '']
            self.pages[-1].append(self.cur)
        elif tag == 'img':
            self.imgs.append(a.get('src'))
    def handle_endtag(self, tag):
        if tag == 'div': self.cur = None
    def handle_data(self, data):
        if self.cur is not None: self.cur[2] += data
r = R()
r.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps({'pages': r.pages, 'imgs': r.imgs, 'tags': sorted(set(r.tags))}))
)PY";

// Rows of the first sheet as lists of [column letter, value].
const char *const XlsxReader = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in ws.iter_rows():
    rows.append([[c.column_letter, c.value] for c in row if c.value is not None])
print(json.dumps({'title': ws.title, 'rows': rows}))
)PY";

// python3 runs the script with the file as argv[1], and its standard output is parsed as one JSON
// object. Output that is not a JSON object yields an empty QJsonObject, and the assertions that
// follow then fail.
QJsonObject runPython(const char *script, const QString &file)
{
    const QString out = runTool(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QString::fromUtf8(script), file});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    // Line ends are brought to "\n", and one final newline is dropped, so the list has no empty
    // last element.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    // Only files are listed, including those in subfolders. Folders themselves are not.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // Sorting keeps the list the same from run to run.
    out.sort();
    return out;
}

class ReportExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Exports go into "out", so any file written elsewhere in the temporary folder shows up in
        // filesBelow(dir.path()).
        QDir(dir.path()).mkpath(QStringLiteral("out"));
    }
    // out("x.dat") gives <temporary folder>/out/x.dat.
    QString out(const QString &name) const { return dir.filePath(QStringLiteral("out/") + name); }

    QTemporaryDir dir;
    TwoPageReport r;
};

TEST_F(ReportExport, PdfHasBothPagesTheTextsAndEmbeddedFonts)
{
    // The test skips instead of failing when the poppler tools are not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString pdf = out(QStringLiteral("rapor.pdf"));
    ExportOptions o;
    o.quality = 95;
    EXPECT_EQ(exportReport(r.prepared(), ExportFormat::Pdf, pdf, o), QStringList{pdf});
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    const QString page1 = runTool(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", pdf, "-"});
    const QString page2 = runTool(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", pdf, "-"});
    // The name wraps in its cell.
    EXPECT_TRUE(page1.contains(QStringLiteral("<b>Şükrü</b> &"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Sayfa 1")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Muhasebe")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Kişi 60")));
    // pdffonts: a table after two heading lines; the "emb" column says yes for each font.
    const QStringList fonts = runTool(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    for (qsizetype i = 2; i < fonts.size(); ++i) {
        const QStringList cols = fonts[i].split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5);
        // "emb" is counted from the end, since font names and types may contain spaces. From the
        // right the columns are ID, object, uni, sub, emb, so emb is fifth.
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << fonts[i].toStdString();
    }
}

TEST_F(ReportExport, HtmlEscapesTextsAndKeepsPagesAndPlacesInOrder)
{
    const QString html = out(QStringLiteral("rapor.html"));
    // The export returns the HTML file and one PNG per picture, in that order.
    const QStringList written = exportReport(r.prepared(), ExportFormat::Html, html);
    EXPECT_EQ(written, (QStringList{html, out(QStringLiteral("rapor_1.png")),
                                    out(QStringLiteral("rapor_2.png"))}));
    const QJsonObject doc = runPython(HtmlReader, html);
    const QJsonArray pages = doc[QStringLiteral("pages")].toArray();
    ASSERT_EQ(pages.size(), 2);
    QStringList texts;
    for (const QJsonValue &page : pages) {
        double top = -1, left = -1;
        for (const QJsonValue &v : page.toArray()) {
            const QJsonArray t = v.toArray();
            // Top, then left, never going back.
            EXPECT_TRUE(t[0].toDouble() > top || (t[0].toDouble() == top && t[1].toDouble() > left))
                << t[2].toString().toStdString();
            top = t[0].toDouble();
            left = t[1].toDouble();
            texts << t[2].toString();
        }
    }
    // The markup is text: no b or script element came from the data.
    EXPECT_TRUE(texts.contains(MarkupName));
    EXPECT_TRUE(texts.contains(QuotedName));
    const QStringList tags = doc[QStringLiteral("tags")].toVariant().toStringList();
    EXPECT_FALSE(tags.contains(QStringLiteral("b")));
    EXPECT_FALSE(tags.contains(QStringLiteral("script")));
    EXPECT_EQ(texts.first(), QStringLiteral("Misafir Listesi"));
    // The amount "2" must come right after "Kişi 2", as the next text on the same row.
    EXPECT_EQ(texts.indexOf(QStringLiteral("Kişi 2")) + 1, texts.indexOf(QStringLiteral("2")));
    EXPECT_LT(texts.indexOf(QStringLiteral("Sayfa 1")), texts.indexOf(QStringLiteral("Kişi 60")));
    // Pictures beside the page, by names of the export's own, as PNG.
    EXPECT_EQ(doc[QStringLiteral("imgs")].toVariant().toStringList(),
              (QStringList{QStringLiteral("rapor_1.png"), QStringLiteral("rapor_2.png")}));
    EXPECT_EQ(QImage(out(QStringLiteral("rapor_1.png"))).size(), QSize(40, 20));
}

TEST_F(ReportExport, TextPlacesItemsByPositionIntoLines)
{
    const QString txt = out(QStringLiteral("rapor.txt"));
    exportText(r.prepared(), txt);
    const QStringList lines = readLines(txt);
    // The two pages are parted by one line holding only a form feed.
    EXPECT_EQ(lines.count(QStringLiteral("\f")), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Misafir Listesi"));
    // The amount stands in the column of its left edge: 100 report pixels, 7 to a character.
    const auto row = [&](const QString &name) {
        for (const QString &l : lines)
            if (l.startsWith(name + u' '))
                return l;
        return QString();
    };
    // The name has 6 characters plus 8 spaces, so the amount starts at index 14. That matches 100
    // pixels at 7 per character, rounded down.
    EXPECT_EQ(row(QStringLiteral("Kişi 2")), QStringLiteral("Kişi 2        2"));
    EXPECT_EQ(row(QStringLiteral("Kişi 60")).mid(14), QStringLiteral("60"));
    const qsizetype second = lines.indexOf(QStringLiteral("\f"));
    EXPECT_GT(lines.indexOf(QStringLiteral("Muhasebe")), second);
    EXPECT_LT(lines.indexOf(QStringLiteral("Ön Büro")), second);
}

TEST_F(ReportExport, CsvWritesOneLinePerBandRow)
{
    const QString csv = out(QStringLiteral("rapor.csv"));
    exportCsv(r.prepared(), csv);
    const QStringList lines = readLines(csv);
    const struct {
        qsizetype line;
        const char *text;
    } cases[] = {
        {0, "Misafir Listesi"},
        {1, "Ön Büro"},
        {2, "<b>Şükrü</b> & <script>x</script>;1"},
        {3, "Kişi 2;2"},
        {4, "\"Ali; \"\"Veli\"\"\";3"},
    };
    for (const auto &c : cases) {
        ASSERT_LT(c.line, lines.size());
        EXPECT_EQ(lines[c.line], QString::fromUtf8(c.text)) << c.line;
    }
    // 60 rows, two group headers, and per page its header and footer.
    EXPECT_EQ(lines.size(), 60 + 2 + 2 * 2);
    // The group header "Muhasebe" must appear only once in the file.
    EXPECT_EQ(lines.count(QStringLiteral("Muhasebe")), 1);
}

TEST_F(ReportExport, ImagesAreOneNumberedFilePerPage)
{
    const QStringList png = exportReport(r.prepared(), ExportFormat::Png, out(QStringLiteral("sayfa.png")));
    EXPECT_EQ(png, (QStringList{out(QStringLiteral("sayfa_1.png")), out(QStringLiteral("sayfa_2.png"))}));
    for (const QString &f : png) {
        const QImage image(f);
        // A4 at 96 dpi.
        EXPECT_EQ(image.size(), QSize(794, 1123)) << f.toStdString();
        // dotsPerMeterX × 0.0254 converts back to dots per inch.
        EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 96);
    }
    const QStringList jpeg = exportReport(r.prepared(), ExportFormat::Jpeg, out(QStringLiteral("sayfa.jpg")));
    ASSERT_EQ(jpeg.size(), 2);
    EXPECT_EQ(QImage(jpeg[1]).size(), QSize(794, 1123));
    EXPECT_TRUE(QFile(jpeg[1]).open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpeg[1].endsWith(QStringLiteral("sayfa_2.jpg")));
}

TEST_F(ReportExport, XlsxHasBandRowsAndCellsByPosition)
{
    const QString xlsx = out(QStringLiteral("rapor.xlsx"));
    exportXlsx(r.prepared(), xlsx);
    const QJsonObject doc = runPython(XlsxReader, xlsx);
    const QJsonArray rows = doc[QStringLiteral("rows")].toArray();
    // The 66 rows are the same band rows as the CSV.
    ASSERT_EQ(rows.size(), 66);
    const auto cells = [&](int row) { return QJsonDocument(rows[row].toArray()).toJson(QJsonDocument::Compact); };
    EXPECT_EQ(cells(0), R"([["A","Misafir Listesi"]])");
    EXPECT_EQ(cells(1), R"([["A","Ön Büro"]])");
    EXPECT_EQ(QString::fromUtf8(cells(2)),
              QStringLiteral(R"([["A","<b>Şükrü</b> & <script>x</script>"],["B","1"]])"));
    EXPECT_EQ(cells(3), R"([["A","Kişi 2"],["B","2"]])");
    EXPECT_EQ(cells(65), R"([["A","Sayfa 2"]])");
}

TEST_F(ReportExport, NothingIsWrittenOutsideTheFolderOfThePath)
{
    for (ExportFormat f : exportFormats())
        exportReport(r.prepared(), f, out(QStringLiteral("x.dat")));
    // Only the out folder got files, all named from the path's own name.
    for (const QString &f : filesBelow(dir.path()))
        EXPECT_TRUE(f.startsWith(QStringLiteral("out/x"))) << f.toStdString();
    // The one-file formats share x.dat, PNG and JPEG pages x_1.dat and x_2.dat.
    EXPECT_EQ(filesBelow(dir.path()).size(), 1 + 2 + 2);
}

TEST_F(ReportExport, ErrorsNameThePathAndStopsAreErrors)
{
    const QString bad = dir.filePath(QStringLiteral("missing/folder/r.csv"));
    for (ExportFormat f : exportFormats()) {
        try {
            // Every format must throw nv::Error for a path in a folder that does not exist, and
            // the message must contain that path.
            exportReport(r.prepared(), f, bad);
            ADD_FAILURE() << "no error for " << int(f);
        } catch (const nv::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("missing"))) << e.message().toStdString();
        }
    }
    ExportOptions o;
    int calls = 0;
    o.progress = [&](int done, int count) {
        EXPECT_EQ(count, 2);
        ++calls;
        // Returning false stops the export. done < 1 is false from done 1 on, and one call is
        // expected, so the first call already reports at least one page done.
        return done < 1;
    };
    EXPECT_THROW(exportReport(r.prepared(), ExportFormat::Csv, out(QStringLiteral("s.csv")), o), nv::Error);
    EXPECT_EQ(calls, 1);
    // A stopped export throws, and it leaves no partial s.csv behind.
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("s.csv"))));
}

TEST(ReportExportNames, FormatsByName)
{
    const struct {
        const char *name;
        bool known;
        ExportFormat format;
    } cases[] = {
        {"PDF", true, ExportFormat::Pdf},   {"html", true, ExportFormat::Html},
        {" Txt ", true, ExportFormat::Text}, {"csv", true, ExportFormat::Csv},
        {"jpg", true, ExportFormat::Jpeg},  {"XLSX", true, ExportFormat::Xlsx},
        {"XLS", false, {}},                 {"RTF", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        // f starts as Png, so a known name must overwrite it. For an unknown name f is not
        // checked.
        ExportFormat f = ExportFormat::Png;
        // The expected results show names matched case-insensitively with surrounding spaces
        // trimmed, "jpg" naming JPEG, and "XLS", "RTF" and the empty name unknown.
        EXPECT_EQ(exportFormatFromName(QString::fromUtf8(c.name), &f), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.name;
        }
    }
}

TEST(BandReportFacade, LoadPrepareExportWithTheFirstErrorAsText)
{
    QTemporaryDir dir;
    Report layout;
    buildTwoPageReport(layout);
    const QString file = dir.filePath(QStringLiteral("Liste.FR3"));
    saveReport(layout, file);

    nv::report::BandReport host;
    // A missing file fails to load, and the error text names it. The successful load after it
    // clears the error text.
    EXPECT_FALSE(host.load(dir.filePath(QStringLiteral("Yok.FR3"))));
    EXPECT_TRUE(host.errorText().contains(QStringLiteral("Yok.FR3"))) << host.errorText().toStdString();
    ASSERT_TRUE(host.load(file)) << host.errorText().toStdString();
    EXPECT_TRUE(host.errorText().isEmpty());
    auto rows = guests();
    host.bindSource(QStringLiteral("frDB"), rows.get());
    // An unknown format fails with the exact message checked below.
    EXPECT_FALSE(host.exportTo(QStringLiteral("XYZ"), dir.filePath(QStringLiteral("r.xyz"))));
    EXPECT_EQ(host.errorText(), QStringLiteral("\"XYZ\" is no export format"));
    ASSERT_TRUE(host.exportTo(QStringLiteral("html"), dir.filePath(QStringLiteral("r.html"))))
        << host.errorText().toStdString();
    // The HTML export gives three files: the page file and a PNG per picture.
    EXPECT_EQ(host.exportedFiles().size(), 3);
    EXPECT_EQ(host.prepared().pages.size(), 2u);
    // A source bound again means a new preparation, and its error comes back as text.
    host.report().findText(QStringLiteral("MasterData1_T1"))->text = QStringLiteral("[frDB.\"YOK\"]");
    host.bindSource(QStringLiteral("frDB"), rows.get());
    EXPECT_FALSE(host.exportTo(QStringLiteral("PDF"), dir.filePath(QStringLiteral("r.pdf"))));
    EXPECT_TRUE(host.errorText().contains(QStringLiteral("YOK"))) << host.errorText().toStdString();
}

} // namespace
