// Text printing on the printer's canvas over a recording printer.
#include "nvtest.h"
#include "recording_printer.h"

#include "output/print/print_lines.h"

using namespace nv::output;
using outtest::RecordingPrinter;

namespace {

// `dashAt` picks the one line made of dash groups; -1 gives a report without one.
QStringList report(int count, int dashAt)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << (i == dashAt ? QStringLiteral("---- -----") : QStringLiteral("satir %1").arg(i));
    return lines;
}

// The row count and font size are passed as strings, as the options hold them, so text that is not
// a number can be tested.
PrintLinesOptions options(const QString &rows, const QString &size = QStringLiteral("9"))
{
    PrintLinesOptions o;
    o.linesPerPage = rows;
    o.fontSize = size;
    o.fontName = QStringLiteral("Courier New");
    o.fixedPitch = true;
    return o;
}

// The page footer; `arg` fills in the page number.
const QString Footer = QStringLiteral(" Sayfa : %1 ");

TEST(PrintLines, PageEndsRepeatTitlesAndNumberPages)
{
    const QStringList lines = report(120, 6);
    RecordingPrinter p;
    PrintLines(lines, p, options("60"));
    // The first page ends before line 60; the page length is then 57, so the next end comes
    // before line 114.
    const int first = p.find(Footer.arg(1));
    ASSERT_GE(first, 0);
    EXPECT_EQ(p.lines[first - 1].text, " ___________");
    EXPECT_EQ(p.lines[first - 2].text, "");
    EXPECT_EQ(p.find("satir 59"), first - 3);
    // The three empty lines after the footer start the next page, and the titles are the dash line
    // and the line above it.
    EXPECT_EQ(p.lines[first + 4].text, "satir 5");     // the titles after three empty lines
    EXPECT_EQ(p.lines[first + 5].text, "---- -----");
    EXPECT_EQ(p.lines[first + 6].text, "satir 60");
    const int second = p.find(Footer.arg(2));
    ASSERT_GE(second, 0);
    EXPECT_EQ(p.find("satir 113"), second - 3);
    // 120 lines give two page ends before the final page.
    EXPECT_EQ(p.pageEndsAfter.size(), 2u);
    // Lines 0 to 6 are bold, the report's lines after them are not.
    for (int i = 0; i <= 6; ++i)
        EXPECT_TRUE(p.lines[i].bold) << i;
    EXPECT_FALSE(p.lines[p.find("satir 7")].bold);
    EXPECT_FALSE(p.lines[p.find("satir 60")].bold);
    EXPECT_EQ(p.family, "Courier New");
    EXPECT_TRUE(p.fixed);
    EXPECT_TRUE(p.ended);
}

TEST(PrintLines, RulesAsTable)
{
    struct Case
    {
        const char *name;
        int count;
        int dashAt; // -1: none
        const char *rows;
        bool landscape;
        int pageEnds;
        bool closingFooter;
    };
    const Case cases[] = {
        {"no dash line: all bold, no footers", 120, -1, "60", false, 0, false},
        {"ESS 0 gives no page ends", 120, 6, "0", false, 0, false},
        {"ESS below 4 gives no page ends", 40, 2, "3", false, 0, false},
        {"a reduced page below 4 stops paging", 20, 2, "5", false, 1, false},
        {"no number is 75 lines", 120, 6, "abc", false, 1, true},
        {"landscape shortens the page", 120, 6, "60", true, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter p;
        PrintLinesOptions o = options(c.rows);
        o.landscape = c.landscape;
        PrintLines(report(c.count, c.dashAt), p, o);
        EXPECT_EQ(int(p.pageEndsAfter.size()), c.pageEnds);
        bool footer = false;
        for (const auto &l : p.lines)
            footer = footer || l.text.startsWith(" Sayfa : ");
        // A footer appears whenever a page ended or the last page was closed.
        EXPECT_EQ(footer, c.pageEnds > 0 || c.closingFooter);
        // With no dash line there are no titles, so bold, which runs from the first line to the
        // end of the titles, never turns off.
        if (c.dashAt < 0) {
            for (const auto &l : p.lines)
                EXPECT_TRUE(l.bold);
        }
    }
}

TEST(PrintLines, ClosingPaddingFillsTheLastPage)
{
    RecordingPrinter p;
    PrintLines(report(10, 2), p, options("20"));
    // b = 10 mod 20 = 10 < 17: 8 empty lines, then the footer of page 1.
    ASSERT_EQ(p.lines.size(), 10u + 8u + 2u);
    // Ten report lines, eight empty lines, the rule and the footer make 20, the page length.
    for (int i = 10; i < 18; ++i)
        EXPECT_EQ(p.lines[i].text, "");
    EXPECT_EQ(p.lines[18].text, " ___________");
    EXPECT_EQ(p.lines[19].text, Footer.arg(1));
    EXPECT_TRUE(p.lines[19].bold);
}

TEST(PrintLines, EqualsLineTurnsBoldOn)
{
    QStringList lines = report(12, 2);
    // An equals line after the titles turns bold on again for itself and the lines after it.
    lines[8] = "=== ===";
    RecordingPrinter p;
    PrintLines(lines, p, options("75"));
    EXPECT_FALSE(p.lines[7].bold);
    EXPECT_TRUE(p.lines[8].bold);
    EXPECT_TRUE(p.lines[9].bold);
}

TEST(PrintLines, OrientationQuestions)
{
    using nv::prompt::Answer;
    using nv::prompt::Kind;
    struct Case
    {
        const char *name;
        int width;
        bool landscape;
        const char *fontSize;
        const char *question; // null: none
        Answer answer;
        bool after;
    };
    const Case cases[] = {
        {"wide in portrait, Yes", 132, false, "9", "132 : Rapor genişliği çok fazla, yatay baskı yapılsın mı ?",
         Answer::Yes, true},
        {"wide in portrait, No", 132, false, "9", "132 : Rapor genişliği çok fazla", Answer::No, false},
        {"narrow in landscape with a small font", 80, true, "9",
         "80 : Rapor genişliği dikey baskı için uygun , dikey baskı yapılsın mı ? ", Answer::Yes,
         false},
        {"narrow in landscape with a large font", 80, true, "10", nullptr, Answer::Yes, true},
        {"narrow in portrait", 80, false, "9", nullptr, Answer::Yes, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = report(40, 3);
        // The width is set by one line inside the measured first lines.
        lines[10] = QString(c.width, u'x');
        lines[30] = QString(200, u'y'); // beyond the first 16 lines: not measured
        if (c.question)
            nvtest::expectPrompt(Kind::Question, QString::fromUtf8(c.question), c.answer);
        bool landscape = c.landscape;
        // AskOrientation may flip `landscape` only through a question; with no question it stays
        // as passed.
        AskOrientation(lines, QStringLiteral("105"), QString::fromUtf8(c.fontSize), landscape);
        EXPECT_EQ(landscape, c.after);
        // Every expected question was shown, so a case that expects one fails if it was never
        // asked.
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
}

} // namespace
