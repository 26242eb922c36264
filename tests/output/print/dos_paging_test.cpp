// The paging of DOS print files and bills, over the lines and the print file's bytes.
#include "nvtest.h"

#include "core/data/settings.h"
#include "output/print/dos_print.h"
#include "output/print/text_cells.h"

#include <QFile>

using namespace nv::output;

namespace {

const QChar FF(12), SI(15);

// Gives distinct lines "satir 0" to "satir count-1", so a line's position can be checked by its
// text.
QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("satir %1").arg(i);
    return lines;
}

// Indexes of every line that holds a form feed anywhere, not only at its end.
QList<int> formFeedLines(const QStringList &lines)
{
    QList<int> at;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(FF))
            at << i;
    return at;
}

TEST(DosPaging, BreaksAsTable)
{
    struct Case
    {
        const char *name;
        int count;
        int pageLength;
        bool titles;
        QList<int> breaks; // the final FF line not counted
    };
    // With 120 lines and page length 55 the breaks are at 54 and 108 both with and without titles;
    // a page length of 0 or 1 turns breaking off.
    const Case cases[] = {
        {"N = 55 with titles", 120, 55, true, {54, 108}},
        {"N = 55 without titles", 120, 55, false, {54, 108}},
        {"N = 0 gives no breaks", 120, 0, true, {}},
        {"N = 1 gives no breaks", 120, 1, true, {}},
        {"N = 2 breaks after every line", 4, 2, false, {1, 2}},
        {"the last line gets no break", 55, 55, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = numbered(c.count);
        DosPaging paging;
        paging.pageLength = c.pageLength;
        PageDosLines(lines, c.titles ? "BASLIK" : "", c.titles ? "------" : "", paging);
        // Paging always appends one line holding only a form feed; it is checked and removed
        // before the breaks are compared.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QString(FF));
        lines.removeLast();
        EXPECT_EQ(formFeedLines(lines), c.breaks);
        // The first line ends with character 15 while `condensed` keeps its default.
        EXPECT_TRUE(lines.first().endsWith(SI));
        for (int b : c.breaks) {
            // A break is a form feed added to the end of an existing line, not a new line.
            EXPECT_TRUE(lines[b].endsWith(FF));
            if (c.titles) {
                EXPECT_EQ(lines[b + 1], "BASLIK");
                EXPECT_EQ(lines[b + 2], "------");
            }
        }
        // Breaks add no lines of their own; titles add two per break, e.g. 120 + 2 × 2 = 124 for
        // the first case.
        EXPECT_EQ(lines.size(), c.count + (c.titles ? 2 * c.breaks.size() : 0));
    }
}

TEST(DosPaging, SwitchesOff)
{
    QStringList lines = numbered(10);
    DosPaging paging;
    // With both switches off and no titles, the lines come back unchanged.
    paging.condensed = false;
    paging.finalFormFeed = false;
    PageDosLines(lines, {}, {}, paging);
    EXPECT_EQ(lines, numbered(10));
    QStringList none;
    // An empty list stays empty even with the default settings: no condensed code and no final
    // form feed are added.
    PageDosLines(none, {}, {}, DosPaging());
    EXPECT_TRUE(none.isEmpty());
}

TEST(DosPaging, TitlesFoundByTheDashLine)
{
    QStringList lines = numbered(120);
    lines[6] = "AD         TUTAR";
    lines[7] = "---------- -- -----";
    lines[1] = "-- -- too early";
    DosPaging paging;
    // With no titles given, the line of dash groups and the line above it are used as titles; the
    // default paging breaks at 54 and 108, as a page length of 55 does.
    PageDosLines(lines, {}, {}, paging);
    EXPECT_TRUE(lines[54].endsWith(FF));
    EXPECT_EQ(lines[55], "AD         TUTAR");
    EXPECT_EQ(lines[56], "---------- -- -----");
    EXPECT_TRUE(lines[108].endsWith(FF));
    EXPECT_EQ(lines[109], "AD         TUTAR");
}

TEST(DosPaging, OemBytesAndPrinterCodes)
{
    bool failed = false;
    const QString line = DecodePrinterCodes(QStringLiteral("<200><027015>ÇŞĞİÖÜ"), failed);
    ASSERT_FALSE(failed);
    // Each line is turned into OEM bytes ending in CR LF; the Turkish letters become one byte
    // each, in the order written.
    const QByteArray bytes = DosPrintBytes({line});
    // Each group's codes stand where its "<" stood, blanks after them.
    EXPECT_EQ(bytes.left(2), QByteArray("\xC8 "));
    EXPECT_EQ(bytes.mid(6, 2), QByteArray("\x1B\x0F"));
    EXPECT_TRUE(bytes.contains(QByteArray("\x80\x9E\xA6\x98\x99\x9A")));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST(DosPaging, BillBreaks)
{
    QStringList lines = numbered(130);
    DosPaging paging;
    // Each group of three-digit decimal numbers becomes one character per number: 027, 099, 048,
    // 004 give 27, 99, 48 and 4.
    const QString command = ParsePrinterCodes(QStringLiteral("<027099048004>"));
    EXPECT_EQ(command, QString() + QChar(27) + QChar(99) + QChar(48) + QChar(4));
    PageBillLines(lines, "BASLIK", "------", paging, 40, command);
    lines.removeLast();
    // The first part ends after index 40, the set first-page count, and the breaks run past 130
    // because each break adds two title lines.
    EXPECT_EQ(formFeedLines(lines), (QList<int>{40, 60, 85, 110, 135}));
    // The page command follows the form feed on the break line.
    EXPECT_TRUE(lines[40].endsWith(FF + command));
    EXPECT_EQ(lines[41], "BASLIK");
    // None of these first-page counts gives any break for a 130-line bill.
    for (int first : {0, 15, 10}) {
        SCOPED_TRACE(first);
        QStringList bill = numbered(130);
        PageBillLines(bill, "BASLIK", "------", paging, first, command);
        bill.removeLast();
        EXPECT_TRUE(formFeedLines(bill).isEmpty());
    }
}

TEST(DosPaging, ParsePrinterCodesRefusesBadCodes)
{
    // The box must be expected before the call, because the letter in "<02A>" makes the codes fail
    // to parse.
    nvtest::expectPrompt(nv::prompt::Kind::Information,
                         QStringLiteral("Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"));
    ParsePrinterCodes(QStringLiteral("<02A>"));
    // The fixed command never asks.
    EXPECT_EQ(ParsePrinterCodes().size(), 4);
}

TEST(DosPaging, NoFreeFileNumberNamesTheFolder)
{
    nvtest::TempHome home;
    const QString folder = home.file("Temp");
    QDir().mkpath(folder);
    // Every name taken by a folder: no file can be made.
    for (int n = 0; n < 1000; ++n)
        QDir().mkpath(folder + QStringLiteral("/Dokum%1.Txt").arg(n));
    try {
        WriteDosPrintFile(folder, "x");
        FAIL() << "no error";
    } catch (const std::exception &e) {
        // The error names the folder in native separators.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QDir::toNativeSeparators(folder)));
    }
    QDir(folder + "/Dokum7.Txt").removeRecursively();
    // Removing Dokum7.Txt leaves the only free name, and the function writes there and returns its
    // path.
    EXPECT_EQ(WriteDosPrintFile(folder, "x"), folder + "/Dokum7.Txt");
}

} // namespace
