// The grid link's PDF over a real grouped, filtered and summed view, read back with pdftotext
// and pdfinfo: the title, headers on every page, groups, rows and sums, the page macros, the
// page size and text box, and shrinking 30 columns to the page.
#include "sales_view_fixture.h"

#include "platform/grid/grid_controller.h"
#include "platform/grid/grid_filter.h"
#include "platform/grid/grid_export.h"
#include "platform/grid/grid_print_link.h"
#include "platform/grid/table_view.h"

#include <QProcess>
#include <QRegularExpression>

using namespace nv::grid;

namespace
{

// Runs an external command and returns its standard output. If it runs past 60 s or exits
// non-zero, it records a test failure with the command's stderr and returns an empty string.
QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pageText(const QString &pdf, int page)
{
    // -layout keeps the physical layout, so one printed row of cells comes out as one text line
    // with spaces between the cells.
    return runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout",
                                 pdf, "-"});
}

// The words of page 1 with their boxes, in points.
struct Word {
    double xMin, xMax;
    QString text;
};
QList<Word> words(const QString &pdf)
{
    // -bbox makes pdftotext write each word of page 1 with its box in HTML; the expression keeps
    // the x bounds and the text and ignores the y bounds.
    const QString html = runTool("pdftotext", {"-f", "1", "-l", "1", "-bbox", pdf, "-"});
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)};
    }
    return out;
}

class GridPrintLinkTest : public gridtest::SalesViewTest
{
protected:
    void SetUp() override
    {
        SalesViewTest::SetUp();
        if (IsSkipped())
            return;
        // Forty more Ankara rows, numbered 00 to 39 by the zero-padded arg, make the listing run
        // onto a second page.
        for (int i = 0; i < 40; ++i)
            conn.execute("INSERT INTO SATIS (SEHIR, AD, ADET) VALUES ('Ankara', :A, 1)",
                         {{"A", QString("kisi%1").arg(i, 2, 10, QChar('0'))}});
        // The dataset is closed and reopened so that it holds the rows just inserted.
        sales.close();
        sales.open();
        exportShape();
    }
};

TEST_P(GridPrintLinkTest, PdfHoldsTitleHeadersGroupsRowsSumsAndPageNumbers)
{
    GridPrintLink link(c);
    link.settings.title = QString::fromUtf8("Satış Listesi");
    link.settings.footer.centre = "Sayfa : [Page#]/[TotalPages#]";
    link.settings.header.left = "[Date]";
    link.printTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    const QString pdf = home.path() + "/satis.pdf";
    // exportPdf returns the number of pages written, which must be 2 here.
    ASSERT_EQ(link.exportPdf(pdf), 2);

    const QString info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2\b)"))) << info.toStdString();
    // 842 by 595 points is A4 landscape; the pattern accepts a width of 841 or 842 with any
    // decimals.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+84[12](\.\d+)? x 595(\.\d+)? pts)")))
        << info.toStdString();

    const QString one = pageText(pdf, 1), two = pageText(pdf, 2);
    EXPECT_TRUE(one.contains(QString::fromUtf8("Satış Listesi")));
    // The title prints on the first page only, while the column headers below repeat on both
    // pages.
    EXPECT_FALSE(two.contains(QString::fromUtf8("Satış Listesi")));
    EXPECT_TRUE(one.contains("Sayfa : 1/2")) << one.toStdString();
    EXPECT_TRUE(two.contains("Sayfa : 2/2"));
    EXPECT_TRUE(one.contains("06.05.2024"));
    // The four column captions must appear on one line, in this order, on each page.
    for (const QString &page : {one, two})
        EXPECT_TRUE(page.contains(QRegularExpression(R"(AD\s+TARIH\s+TUTAR\s+ADET)")));
    const QString all = one + two;
    EXPECT_TRUE(all.contains("SEHIR : Ankara"));
    EXPECT_TRUE(all.contains(QString::fromUtf8("SEHIR : İzmir")));
    EXPECT_TRUE(all.contains("kisi39"));
    EXPECT_TRUE(all.contains("<b>"));
    EXPECT_FALSE(all.contains("zeki"));
    EXPECT_TRUE(all.contains("1.259,75"));
}

TEST_P(GridPrintLinkTest, MarginsGiveTheTextBoxAndShrinkKeepsThirtyColumnsOnThePage)
{
    const QString pdf = home.path() + "/box.pdf";
    GridPrintLink link(c);
    link.settings.marginLeft = 20000; // 20 mm: 56.7 pt
    link.exportPdf(pdf);
    // The leftmost word must start just right of the 56.7 pt margin, allowing up to about 5 pt of
    // cell padding.
    double left = 1e9;
    for (const Word &w : words(pdf))
        left = std::min(left, w.xMin);
    EXPECT_GT(left, 56.6);
    EXPECT_LT(left, 62);

    // Thirty columns of a query, wider together than the page.
    QStringList fields;
    // Thirty aliases of ADET, K00 to K29, give a query of thirty integer columns.
    for (int i = 0; i < 30; ++i)
        fields << QString("ADET AS K%1").arg(i, 2, 10, QChar('0'));
    nv::db::DataSet thirty;
    thirty.setConnection(&conn);
    thirty.setCommandText("SELECT " + fields.join(", ") + " FROM SATIS");
    thirty.open();
    DataSource thirtySource;
    thirtySource.setDataSet(&thirty);
    TableView wide;
    GridController *g = wide.controller();
    g->setDataSource(&thirtySource);
    // All thirty columns must be exported; otherwise the caption count below would test nothing.
    ASSERT_EQ(exportColumns(*g).size(), 30);
    GridPrintLink shrunk(g);
    shrunk.settings.shrinkToPageWidth = true;
    shrunk.exportPdf(pdf);
    int captions = 0;
    double right = 0;
    for (const Word &w : words(pdf)) {
        // Counting matches inside each word still counts captions that pdftotext joins into one
        // word.
        captions += int(w.text.count(QRegularExpression(R"(K\d\d)")));
        right = std::max(right, w.xMax);
    }
    EXPECT_EQ(captions, 30);
    // 841.9 pt is the landscape page width, so the rightmost word must end within a right margin
    // of 22.6 pt, about 8 mm.
    EXPECT_LT(right, 841.9 - 22.6);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridPrintLinkTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
