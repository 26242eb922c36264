// Rendering prepared pages: PDF files read back with poppler's tools, a printer writing PDF,
// and images.
#include "platform/report/report_render.h"
#include "report_fixture.h"

#include <QBuffer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Runs a tool and returns its standard output. A timeout after 60 seconds or a nonzero exit code
// is recorded as a test failure, but whatever output there is still gets returned.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: "
                      << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two design pages: a list of `rows` rows, then a page of its own orientation with a title.
void buildReport(Report &report, Orientation second)
{
    // Page1 holds the list bands; Page2 below gets only a title, so it must come out as a page of
    // its own.
    Page *list = report.addPage(QStringLiteral("Page1"));
    addBand(list, BandKind::PageHeader, QStringLiteral("PageHeader1"), 30, {QStringLiteral("Misafir Listesi")});
    // The master data band is bound to frDB: one name cell and one amount cell for each row.
    Band *m = addBand(list, BandKind::MasterData, QStringLiteral("MasterData1"), 20,
                      {QStringLiteral("[frDB.\"ADI\"]"), QStringLiteral("[frDB.\"TUTAR\"]")},
                      QStringLiteral("frDB"));
    // objects()[1] is the amount cell. The two-decimal format gives the "10,00" the PDF test looks
    // for.
    static_cast<TextObject *>(m->objects()[1].get())->displayFormat = {DisplayFormat::Number,
                                                                      QStringLiteral("%2.2n")};
    // The name cell gets a gray frame one unit wide on all four sides, and a light gray fill where
    // the condition on <Line> holds.
    auto *t = static_cast<TextObject *>(m->objects()[0].get());
    t->frame = {true, true, true, true, 1, QColor(Qt::gray)};
    t->highlight = {QStringLiteral("<Line> mod 2 = 0"), true, {}, QColor(220, 220, 220)};
    // Inside the 20-unit band, a line at y 19 and 300 units wide draws a rule under each row.
    auto line = std::make_unique<LineObject>();
    line->geometry = QRectF(0, 19, 300, 0);
    m->add(std::move(line));
    // A red picture held in the layout, at the right of the page header.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    auto pic = std::make_unique<PictureObject>();
    pic->name = QStringLiteral("PictureLogo");
    pic->geometry = QRectF(600, 0, 80, 40); // kept in proportion: 80 x 40
    pic->data = png;
    // findBand must follow the addBand that created PageHeader1; the picture goes at x 600, to the
    // right of the title.
    report.findBand(QStringLiteral("PageHeader1"))->add(std::move(pic));
    addBand(list, BandKind::PageFooter, QStringLiteral("PageFooter1"), 30,
            {QStringLiteral("Sayfa : [Page#]/[TotalPages#]")});
    Page *summary = report.addPage(QStringLiteral("Page2"));
    // The second page's orientation is set per case, so the PDF test can see the page size follow
    // the design page.
    summary->orientation = second;
    addBand(summary, BandKind::ReportTitle, QStringLiteral("ReportTitle2"), 40,
            {QStringLiteral("Özet sayfası")});
}

// Keeps report, rows and engine together, so the data source bound by raw pointer lives as long as
// the engine using it.
struct Prepared {
    Report report;
    std::unique_ptr<MemoryDataSource> rows = people(10);
    std::unique_ptr<ReportEngine> engine;
    explicit Prepared(Orientation second)
    {
        buildReport(report, second);
        engine = std::make_unique<ReportEngine>(report);
        engine->bindSource(QStringLiteral("frDB"), rows.get());
        // EXPECT and not ASSERT, because ASSERT cannot end a test from inside a constructor.
        EXPECT_TRUE(engine->prepare()) << engine->errorText().toStdString();
    }
};

QStringList pageSizes(const QString &pdf)
{
    // "-f 1 -l 9" makes pdfinfo print a size line for each of the first nine pages; without a
    // range it prints only one page size.
    const QString info = run(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "9", pdf});
    QStringList sizes;
    // A line such as "Page    2 size: 841.89 x 595.276 pts" gives "842x595" after rounding both
    // sides.
    static const QRegularExpression re(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    auto it = re.globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QStringLiteral("%1x%2").arg(qRound(m.captured(1).toDouble())).arg(
            qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

void expectFontsEmbedded(const QString &pdf)
{
    // pdffonts prints a heading line, a dashed rule, then one line per font.
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
    // Fewer than three lines means the PDF lists no font at all.
    ASSERT_GE(lines.size(), 3) << "no fonts in " << pdf.toStdString();
    // The "emb" column is found from the heading's position; each font line must then read "yes"
    // at the same offset.
    const int emb = lines[0].indexOf(QStringLiteral("emb"));
    ASSERT_GT(emb, 0);
    for (int i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].mid(emb, 3), QStringLiteral("yes")) << lines[i].toStdString();
}

} // namespace

TEST(ReportRendering, APdfHasEachPagesSizeOrientationTextsAndEmbeddedFonts)
{
    // A4 in points is 595 x 842. A landscape second page swaps the sides, while the first page
    // stays portrait in both cases.
    struct Case {
        Orientation second;
        QStringList sizes;
    } cases[] = {{Orientation::Portrait, {"595x842", "595x842"}},
                 {Orientation::Landscape, {"595x842", "842x595"}}};
    for (const Case &c : cases) {
        Prepared p(c.second);
        // The ten rows fit on one list page, and the title page makes the second.
        ASSERT_EQ(p.engine->prepared().pages.size(), 2u);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("Liste.pdf"));
        exportPdf(p.engine->prepared(), pdf, QStringLiteral("Liste"));
        // The newline after 2 keeps a count such as 20 from passing.
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression("Pages: +2\n")));
        EXPECT_EQ(pageSizes(pdf), c.sizes);
        const QString first = run(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", pdf, "-"});
        const QString second = run(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", pdf, "-"});
        // "Sayfa : 1/2" shows that [TotalPages#] counts both design pages.
        for (const char *text : {"Misafir Listesi", "Kişi 1", "Kişi 10", "10,00", "Sayfa : 1/2"})
            EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << " in " << first.toStdString();
        EXPECT_TRUE(second.contains(QStringLiteral("Özet sayfası"))) << second.toStdString();
        // No row text may run over onto the title page.
        EXPECT_FALSE(second.contains(QStringLiteral("Kişi")));
        expectFontsEmbedded(pdf);
    }
}

TEST(ReportRendering, APrinterPrintsThePagesAskedFor)
{
    Prepared p(Orientation::Landscape);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // printReport's page indexes start at 0 here: 1 to 1 is the second, landscape page, as the
    // 842x595 size and its title text show.
    printReport(p.engine->prepared(), printer, 1, 1);
    EXPECT_EQ(pageSizes(pdf), QStringList({"842x595"}));
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {pdf, "-"}).contains(QStringLiteral("Özet sayfası")));
}

TEST(ReportRendering, AnImageAtAGivenResolution)
{
    Prepared p(Orientation::Landscape);
    const PreparedPage &page = p.engine->prepared().pages[0];
    for (double dpi : {96.0, 150.0}) {
        const QImage image = renderImage(page, dpi);
        // An A4 page is 210 x 297 mm. At 96 dpi that is 210 / 25.4 * 96 = 793.7, rounded to 794
        // pixels wide, and 297 / 25.4 * 96 = 1122.5, rounded to 1123 high; at 150 dpi it is 1240 x
        // 1754.
        EXPECT_EQ(image.width(), qRound(210 / 25.4 * dpi)) << dpi;
        EXPECT_EQ(image.height(), qRound(297 / 25.4 * dpi)) << dpi;
        // Something is drawn in the first row's place, nothing outside the margins.
        int dark = 0;
        // The first row starts below the 10 mm top margin and the 30-unit page header. 30 /
        // PixelsPerMm turns those layout units into mm before scaling to pixels.
        const int top = qRound((10 + 30 / PixelsPerMm) / 25.4 * dpi);
        // The row is 20 layout units high; dividing by PixelsPerInch gives inches, and multiplying
        // by dpi gives pixel rows.
        for (int y = top; y < top + qRound(20 / PixelsPerInch * dpi); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 20) << dpi;
        // Pixel (2, 2) lies in the page margin and must be pure white.
        EXPECT_EQ(qGray(image.pixel(2, 2)), 255);
        // s turns layout units into image pixels at this resolution.
        const double s = dpi / PixelsPerInch;
        // The logo spans x 600 to 680 and y 0 to 40 in the header. Its centre (640, 20), moved by
        // the 10 mm margin in layout units and then scaled by s, must be a red pixel of the
        // picture.
        const QColor logo = image.pixelColor(qRound((10 * PixelsPerMm + 640) * s),
                                             qRound((10 * PixelsPerMm + 20) * s));
        EXPECT_GT(logo.red(), 200) << dpi;
        EXPECT_LT(logo.green(), 60) << dpi;
    }
    // The second page is landscape, so its 96-dpi image is the first page's 794 x 1123 turned to
    // 1123 x 794.
    EXPECT_EQ(renderImage(p.engine->prepared().pages[1], 96).size(), QSize(1123, 794));
}
