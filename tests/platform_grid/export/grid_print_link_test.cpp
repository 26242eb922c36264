// The print links' PDF read back with poppler's tools: over a real grouped, filtered and summed
// view the title, headers on every page, groups, rows and sums, the page macros of both
// spellings, the paper of the platform's codes, the page size and text box, shrinking 30
// columns to the page and the view's styles; a plain model's rows; margins that leave no room.
#include "print_test_tools.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/export/grid_export.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/views/table_view.h"

#include "platform/error.h"
#include "platform/grid/model/grid_style.h"

#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

using namespace nv::grid;

namespace
{

using gridtest::pageText;
using gridtest::pdfPages;
using gridtest::runTool;

// The words of page 1 with their boxes, in points.
struct Word {
    double xMin, xMax;
    QString text;
};
QList<Word> words(const QString &pdf)
{
    // Runs pdftotext on page 1 only with -bbox, whose output lists each word with its box in
    // points; the PDF path is given and the text goes to standard output.
    const QString html = runTool("pdftotext", {"-f", "1", "-l", "1", "-bbox", pdf, "-"});
    // Built once for every call; it keeps the xMin, xMax and text of each word and skips the y
    // values, which no test here needs.
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)};
    }
    return out;
}

// Each test starts with 40 rows of the long sales view, the number the first test needs to get
// exactly two landscape A4 pages.
class GridPrintLinkTest : public gridtest::LongSalesViewTest
{
protected:
    void SetUp() override { setUpRows(40); }
};

TEST_P(GridPrintLinkTest, PdfHoldsTitleHeadersGroupsRowsSumsAndPageNumbers)
{
    // The link prints the controller's current view with its grouping, filter and sums, so what
    // reaches the PDF is what the view shows.
    GridPrintLink link(c);
    link.settings.title = QString::fromUtf8("Satış Listesi");
    // The footer mixes literal text with the page and total-page macros; on page 2 of 2 it must
    // print as "Sayfa : 2/2".
    link.settings.footer.centre = "Sayfa : [Page#]/[TotalPages#]";
    link.settings.header.left = "[Date]";
    // A fixed print time makes the [Date] header a known text that the checks below can look for.
    link.printTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    const QString pdf = home.path() + "/satis.pdf";
    // exportPdf returns the number of pages written; 40 rows on A4 landscape with the default 8 mm
    // margins make 2.
    ASSERT_EQ(link.exportPdf(pdf), 2);

    const QString info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2\b)"))) << info.toStdString();
    // A4 landscape is about 841.9 x 595.3 pt; the pattern lets pdfinfo round the width to 841 or
    // 842.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+84[12](\.\d+)? x 595(\.\d+)? pts)")))
        << info.toStdString();

    const QString one = pageText(pdf, 1), two = pageText(pdf, 2);
    EXPECT_TRUE(one.contains(QString::fromUtf8("Satış Listesi")));
    // The title is printed only above the first page's rows, never on later pages.
    EXPECT_FALSE(two.contains(QString::fromUtf8("Satış Listesi")));
    EXPECT_TRUE(one.contains("Sayfa : 1/2")) << one.toStdString();
    EXPECT_TRUE(two.contains("Sayfa : 2/2"));
    // The [Date] header is printed in day.month.year form with dots.
    EXPECT_TRUE(one.contains("06.05.2024"));
    for (const QString &page : {one, two})
        EXPECT_TRUE(page.contains(QRegularExpression(R"(AD\s+TARIH\s+TUTAR\s+ADET)")));
    const QString all = one + two;
    EXPECT_TRUE(all.contains("SEHIR : Ankara"));
    EXPECT_TRUE(all.contains(QString::fromUtf8("SEHIR : İzmir")));
    EXPECT_TRUE(all.contains("kisi039"));
    // The "<b>" cell is printed as plain text and not read as markup.
    EXPECT_TRUE(all.contains("<b>"));
    // No printed page may hold the text "zeki".
    EXPECT_FALSE(all.contains("zeki"));
    // The sum is printed with a dot between thousands and a comma before the decimals.
    EXPECT_TRUE(all.contains("1.259,75"));
}

// A long text in a narrow column takes the lines it needs, and a sum wider than its column is
// printed whole: nothing is cut short with an ellipsis.
TEST_P(GridPrintLinkTest, LongCellsWrapAndSumsAreNeverCut)
{
    const QStringList names{"Ali", "Rıza", "Can", "Ece", "Efe", "Naz", "Ada", "Oya", "Ege"};
    // Gives the row kisi000 a name of nine short words, far longer than its column.
    conn.execute("UPDATE SATIS SET AD = :A WHERE AD = 'kisi000'", {{"A", names.join(' ')}});
    sales.close();
    // Closing and reopening the dataset makes the view read the changed row before printing.
    sales.open();
    c->columnByFieldName("AD")->setWidth(60);
    // At 24 wide the TUTAR column is narrower than the sum "1.259,75".
    c->columnByFieldName("TUTAR")->setWidth(24);
    GridPrintLink link(c);
    const QString pdf = home.path() + "/dar.pdf";
    link.exportPdf(pdf);
    QString all;
    // Every page is read, since the wrapped row and the footer sum may land on either page.
    for (int p = 1; p <= pdfPages(pdf); ++p)
        all += pageText(pdf, p);
    EXPECT_FALSE(all.contains(QString::fromUtf8("…"))) << all.toStdString();
    for (const QString &n : names)
        EXPECT_TRUE(all.contains(QRegularExpression("\\b" + n + "\\b"))) << n.toStdString();
    EXPECT_TRUE(all.contains("1.259,75")) << all.toStdString();
}

TEST_P(GridPrintLinkTest, MarginsGiveTheTextBoxAndShrinkKeepsThirtyColumnsOnThePage)
{
    const QString pdf = home.path() + "/box.pdf";
    GridPrintLink link(c);
    // Margins are in thousandths of a millimetre: 20000 is 20 mm, which is 20 / 25.4 * 72 = 56.7
    // pt from the left edge of the paper.
    link.settings.marginLeft = 20000; // 20 mm: 56.7 pt
    link.exportPdf(pdf);
    // Starts above any x on the page, so the loop below leaves the smallest xMin of all words.
    double left = 1e9;
    for (const Word &w : words(pdf))
        left = std::min(left, w.xMin);
    EXPECT_GT(left, 56.6);
    // Text must start at the margin: after 56.6 pt, and before 62 pt so that the text is not
    // pushed further in.
    EXPECT_LT(left, 62);

    // Thirty columns of a query, wider together than the page.
    QStringList fields;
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
    // Checks that all 30 columns reach the export before printing them, so a short count below
    // comes from the print and not from the view.
    ASSERT_EQ(exportColumns(*g).size(), 30);
    GridPrintLink shrunk(g);
    shrunk.settings.shrinkToPageWidth = true;
    // Overwrites the same file; the words read below come from this second PDF only.
    shrunk.exportPdf(pdf);
    int captions = 0;
    double right = 0;
    for (const Word &w : words(pdf)) {
        // A word may hold more than one caption when they are printed close together, so each word
        // is counted for every K and two digits it contains.
        captions += int(w.text.count(QRegularExpression(R"(K\d\d)")));
        right = std::max(right, w.xMax);
    }
    EXPECT_EQ(captions, 30);
    // The right edge must stay inside the page less its right margin: 841.9 pt of A4 landscape
    // minus 8 mm, about 22.6 pt.
    EXPECT_LT(right, 841.9 - 22.6);
}

// Free function; no view or dataset is needed, so the test is not run per backend.
TEST(GridPrintMacros, BothSpellingsAndTheBandEnginesAreReplacedInOnePass)
{
    // The page number 1, the total 2 and this time go into each text in the table below.
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
    const struct {
        const char *text, *printed;
    } cases[] = {
        {"Sayfa : [Page#]/[TotalPages#]", "Sayfa : 1/2"},
        {"[Sayfa #] / [Toplam Sayfalar]", "1 / 2"},
        {"[Page #] / [Total Pages]", "1 / 2"},
        {"[Tarih Yazdırma]\n[Saat Yazdırma]", "06.05.2024\n07:08:09"},
        {"[Date Printed] [Time Printed]", "06.05.2024 07:08:09"},
        {"[Date] [Time]", "06.05.2024 07:08:09"},
        {"[Page # of Pages #]", "Page 1 of 2"},
        {"[page#] [PAGE #]", "1 1"},
        {"[Firma] [[Page#]] [Page#", "[Firma] [1] [Page#"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replacePageMacros(QString::fromUtf8(c.text), 1, 2, now), QString::fromUtf8(c.printed))
            << c.text;
}

// Each known code must set the paper, and paperCode() must give the same code back.
TEST(GridPrintPaperCodes, ThePlatformsCodesMapToThePaperAndBack)
{
    const struct {
        int code, width, height;
        QPageSize::PageSizeId paper;
    } known[] = {
        {9, 0, 0, QPageSize::A4},
        {11, 0, 0, QPageSize::A5},
        {1, 0, 0, QPageSize::Letter},
        {256, 210820, 297180, QPageSize::Custom},
    };
    for (const auto &k : known) {
        PrintSettings s;
        // Starts from B5 so that a code that failed to change the paper would still show as B5.
        s.paper = QPageSize::B5;
        ASSERT_TRUE(s.setPaperCode(k.code, k.width, k.height)) << k.code;
        EXPECT_EQ(s.paper, k.paper);
        EXPECT_EQ(s.paperCode(), k.code);
        // Only a custom paper keeps its width and height; for named papers the zeros are not
        // checked.
        if (k.paper == QPageSize::Custom) {
            EXPECT_EQ(s.paperWidth, k.width);
            EXPECT_EQ(s.paperHeight, k.height);
        }
    }
    // Other codes and custom sizes that are not sound keep the paper.
    const struct {
        int code, width, height;
    } refused[] = {{8, 0, 0}, {0, 0, 0}, {256, 0, 297000}, {256, 210000, -1}};
    for (const auto &r : refused) {
        PrintSettings s;
        s.paper = QPageSize::B5;
        EXPECT_FALSE(s.setPaperCode(r.code, r.width, r.height)) << r.code;
        EXPECT_EQ(s.paper, QPageSize::B5);
        // B5 has no code, so paperCode() gives 0.
        EXPECT_EQ(s.paperCode(), 0);
    }
}

TEST_P(GridPrintLinkTest, ThePaperOfACodeIsThePrintedPageLandscape)
{
    const struct {
        int code, width, height;
        const char *size;
    } cases[] = {
        {1, 0, 0, R"(^792 x 612 pts \(letter\))"},
        {11, 0, 0, R"(^59[56](\.\d+)? x 4[12]\d(\.\d+)? pts \(A5\))"},
        // A custom paper's width and height are the upright paper's, as the platform's are.
        {256, 100000, 150000, R"(^42[45](\.\d+)? x 28[34](\.\d+)? pts)"},
        {256, 210000, 297000, R"(^84[12](\.\d+)? x 59[56](\.\d+)? pts)"},
    };
    const QString pdf = home.path() + "/paper.pdf";
    for (const auto &k : cases) {
        // A fresh link for each case, so one case's paper cannot carry over into the next.
        GridPrintLink link(c);
        ASSERT_TRUE(link.settings.setPaperCode(k.code, k.width, k.height));
        // The same file is written again for each case and read before the next case overwrites
        // it.
        link.exportPdf(pdf);
        EXPECT_TRUE(gridtest::pdfPageSize(pdf).contains(QRegularExpression(k.size)))
            << k.code << ": " << gridtest::pdfPageSize(pdf).toStdString();
    }
}

TEST_P(GridPrintLinkTest, PrintsInTheViewsStyles)
{
    const auto styled = [&](const char *name, const char *colour, const char *family) {
        // Each style is parented to the test window, which deletes it.
        auto *s = new GridStyle(name, &window);
        s->setTextColor(QColor(colour));
        // With no family given, the style keeps its default font and only the colour is checked
        // below.
        if (family)
            s->setFont(QFont(family));
        return s;
    };
    c->setHeaderStyle(styled("baslik", "#aa0000", "DejaVu Sans Mono"));
    c->setBandStyle(GridController::Band::Group, styled("grup", "#008800", "DejaVu Serif"));
    c->setBandStyle(GridController::Band::GroupFooter, styled("grupalt", "#885500", nullptr));
    c->setBandStyle(GridController::Band::Footer, styled("alt", "#0000bb", nullptr));
    c->setContentOddStyle(styled("tek", "#cc0000", nullptr));
    c->setContentEvenStyle(styled("cift", "#0000cc", nullptr));
    // The row-style hook has the last word, with the number of the record printed.
    c->onRowStyle = [](QStyleOptionViewItem &o, int record, GridColumn *) {
        // Records 0, 3, 6 and so on are recoloured over the odd and even row styles, so kisi000
        // prints in the hook's colour while kisi001 keeps the even rows' colour.
        if (record % 3 == 0)
            o.palette.setColor(QPalette::Text, QColor("#00aaaa"));
    };
    GridPrintLink link(c);
    const QString pdf = home.path() + "/styles.pdf";
    link.exportPdf(pdf);
    // Reads every text of the PDF with its colour and font family once; each expected text below
    // is then looked up in that list.
    const QList<gridtest::PrintedText> texts = gridtest::printedTexts(pdf);
    const struct {
        const char *text, *colour, *family;
    } expected[] = {
        {"TUTAR", "#aa0000", "Mono"},  {"SEHIR : Ankara", "#008800", "Serif"},
        {"ali", "#cc0000", ""},        {"=1+1", "#0000cc", ""},
        {"kisi000", "#00aaaa", ""},    {"kisi001", "#0000cc", ""},
        {"42", "#885500", ""},         {"1.259,75", "#0000bb", ""},
    };
    for (const auto &e : expected) {
        const gridtest::PrintedText t = gridtest::printedText(texts, e.text);
        EXPECT_EQ(t.color, e.colour) << e.text;
        // Only part of the family name is matched, since the PDF may name the font with more words
        // than the family asked for.
        EXPECT_TRUE(t.family.contains(e.family)) << e.text << ": " << t.family.toStdString();
    }
}

TEST_P(GridPrintLinkTest, MarginsThatLeaveNoRoomAreAnErrorAndWriteNoFile)
{
    GridPrintLink link(c);
    // 150 mm on the left and 150 mm on the right come to 300 mm, more than the 297 mm width of A4
    // landscape.
    link.settings.marginLeft = 150000;
    link.settings.marginRight = 150000;
    const QString pdf = home.path() + "/none.pdf";
    EXPECT_THROW(link.exportPdf(pdf), nv::Error);
    // A failed export must leave no PDF behind.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Hidden files are counted too, so no .tmp file may be left in the folder after the error.
    EXPECT_EQ(QDir(home.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(TablePrintLink, PrintsAPlainModelsRowsWithCaptionsOnEveryPage)
{
    // 90 rows on portrait paper are more than one page holds, so the captions must repeat.
    QStandardItemModel model(90, 3);
    model.setHorizontalHeaderLabels({"Kod", QString::fromUtf8("Açıklama"), "Tutar"});
    for (int r = 0; r < 90; ++r) {
        model.setItem(r, 0, new QStandardItem(QString("K%1").arg(r, 3, 10, QChar('0'))));
        // The middle cell is "satır N " written three times, which ends in a space; the check
        // below looks for the three copies without that last space.
        model.setItem(r, 1, new QStandardItem(QString::fromUtf8("satır %1 ").arg(r).repeated(3)));
        // Row 89's amount is 89 * 10 followed by ",50", so "890,50".
        auto *amount = new QStandardItem(QString("%1,50").arg(r * 10));
        // Right-aligned in the model; the test only checks that the text still prints.
        amount->setTextAlignment(Qt::AlignRight);
        model.setItem(r, 2, amount);
    }
    model.item(0, 0)->setForeground(QColor("#cc0000"));
    TablePrintLink link(&model);
    link.settings.orientation = QPageLayout::Portrait;
    link.settings.title = "Tablo";
    nvtest::TempHome home;
    const QString pdf = home.path() + "/tablo.pdf";
    // TablePrintLink prints any item model, with no grid controller.
    const int pages = link.exportPdf(pdf);
    EXPECT_GE(pages, 2);
    // The returned count must match what pdfinfo reads from the file.
    EXPECT_EQ(gridtest::pdfPages(pdf), pages);
    QString all;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pageText(pdf, p);
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(R"(Kod\s+Açıklama\s+Tutar)"))))
            << p;
        all += text;
    }
    // Measured widths keep every text whole.
    EXPECT_TRUE(all.contains(QString::fromUtf8("satır 89 satır 89 satır 89")));
    EXPECT_TRUE(all.contains("K089"));
    EXPECT_TRUE(all.contains("890,50"));
    // The item's own foreground colour must reach the PDF.
    EXPECT_EQ(gridtest::printedText(gridtest::printedTexts(pdf), "K000").color, "#cc0000");
}

// Each parameterized test runs once for each backend in nvtest::AllBackends, named by
// BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, GridPrintLinkTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
