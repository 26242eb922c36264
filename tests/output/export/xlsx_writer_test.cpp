// The workbook writer read back with openpyxl: typed cells (texts never formulas), formats and
// their patches, merges, widths and hidden columns, sheet names, and failures to save.
#include "nvtest.h"
#include "platform/error.h"
#include "platform/xlsx/xlsx_writer.h"
#include "qt_print.h"
#include "xlsx_readback.h"

#include <QFile>

using namespace nv::xlsx;

namespace
{

// Saves the book under `name` in the temporary home and returns the full path for read-back; any
// save failure leaves as an nv::Error and fails the calling test.
QString saved(Workbook &book, const nvtest::TempHome &home, const QString &name = "b.xlsx")
{
    const QString path = home.file(name);
    book.save(path);
    return path;
}

TEST(XlsxWriter, CellNamesAndRanges)
{
    struct Case {
        int col;
        const char *letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {701, "ZZ"}, {702, "AAA"},
                 {16383, "XFD"}};
    // Column letters count in bijective base 26, so 25 is Z and 26 rolls over to AA; 701 is the
    // last two-letter column ZZ, and 16383 is XFD, the last column Excel has.
    for (const Case &c : cases)
        EXPECT_EQ(columnLetters(c.col), c.letters) << c.col;
    EXPECT_EQ(cellName(2, 29), "AD3");
    // Lowercase letters and `$` anchors are accepted, and the range comes back zero-based: row 6
    // becomes 5 and column AD becomes 29.
    const Range r = Range::parse("b6:$AD$12");
    EXPECT_EQ(std::tie(r.firstRow, r.firstCol, r.lastRow, r.lastCol), std::tuple(5, 1, 11, 29));
    // "XFE1" is one column past XFD and "A1048577" one row past Excel's last row, so both are out
    // of range like the malformed ones.
    for (const char *bad : {"", "A0", "6B", "A1:", "XFE1", "A1048577"})
        EXPECT_THROW(Range::parse(bad), nv::Error) << bad;
}

TEST(XlsxWriter, SheetNamesExcelRefusesAreRefused)
{
    for (const QString &bad :
         {QString(), QString(32, u'x'), QString("a[b"), QString("a]b"), QString("a:b"),
          QString("a*b"), QString("a?b"), QString("a/b"), QString("a\\b"), QString("'ab"),
          QString("ab'")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(sheetNameProblem(bad).isEmpty());
        Workbook book;
        EXPECT_THROW(book.addWorksheet(bad), nv::Error);
        // A refused name must not leave a half-added sheet behind.
        EXPECT_EQ(book.worksheetCount(), 0);
    }
    Workbook book;
    Worksheet &first = book.addWorksheet(QString(31, u'x'));
    Worksheet &second = book.addWorksheet("Özet (2024), 'Şükrü' x");
    // Duplicate names are compared without case, including the Turkish letters, so the upper-case
    // spelling counts as a clash with the sheet above.
    EXPECT_THROW(book.addWorksheet("ÖZET (2024), 'ŞÜKRÜ' X"), nv::Error);
    EXPECT_THROW(second.setName(first.name()), nv::Error);
    EXPECT_THROW(second.setName("a/b"), nv::Error);
    // A refused rename leaves the old name in place; apostrophes inside a name are allowed.
    EXPECT_EQ(second.name(), "Özet (2024), 'Şükrü' x");
    second.setName("İĞ");

    nvtest::TempHome home;
    const auto back = outtest::Workbook::read(saved(book, home));
    ASSERT_EQ(back.sheetCount(), 2);
    EXPECT_EQ(back.sheetName(0), QString(31, u'x'));
    EXPECT_EQ(back.sheetName(1), "İĞ");
}

TEST(XlsxWriter, TextsAreStringsNumbersDatesAndFormulasTyped)
{
    nvtest::TempHome home;
    Workbook book;
    Worksheet &s = book.addWorksheet("S");
    // Each text starts the way a formula or number might (=, +, -, @) or holds non-ASCII letters
    // or only spaces; all must come back as plain strings.
    const QStringList texts = {"=1+1", "+90 555", "-5", "@SUM(A1)", "Şükrü", "İĞ", "  "};
    for (int i = 0; i < texts.size(); ++i)
        s.writeText(i, 0, texts[i]);
    s.writeNumber(0, 1, 1234.5);
    s.writeNumber(1, 1, qQNaN()); // nothing a cell can hold: left blank
    // format() returns an id that the write calls take as their last argument.
    const int dateFormat = book.format({.numberFormat = "dd.mm.yyyy"});
    s.writeDateTime(0, 2, QDateTime(QDate(2024, 5, 6), QTime(0, 0)), dateFormat);
    // A date before 1900 has no Excel day number, so it is expected back as text rather than as a
    // date cell.
    s.writeDateTime(1, 2, QDateTime(QDate(1890, 1, 2), QTime(3, 4, 5)), dateFormat);
    s.writeDateTime(2, 2, QDateTime(QDate(1900, 2, 1), QTime(12, 0)));
    s.writeFormula(0, 3, "=SUM(B1:B2)", 1234.5);
    const auto back = outtest::Workbook::read(saved(book, home));

    for (int i = 0; i < texts.size(); ++i) {
        const QString ref = cellName(i, 0);
        EXPECT_EQ(back.cell(ref)["type"].toString(), "s") << ref.toStdString();
        EXPECT_EQ(back.text(ref), texts[i]);
    }
    EXPECT_EQ(back.value("B1").toDouble(), 1234.5);
    EXPECT_TRUE(back.value("B2").isNull());
    EXPECT_EQ(back.text("C1"), "2024-05-06T00:00:00");
    EXPECT_EQ(back.cell("C1")["format"].toString(), "dd.mm.yyyy");
    EXPECT_EQ(back.text("C2"), "1890-01-02 03:04:05"); // before Excel's first day
    // Excel counts 1 January 1900 as day 1, so 1 February is day 32, and noon adds half a day.
    EXPECT_EQ(s.number(2, 2), 32.5);                    // 1 February 1900, noon
    EXPECT_EQ(back.text("D1"), "=SUM(B1:B2)");
    // The cached result is stored with the formula, so a reader that does not recalculate still
    // sees 1234.5.
    EXPECT_EQ(back.cell("D1")["cached"].toDouble(), 1234.5);
}

TEST(XlsxWriter, FormatsPatchOnlyWhatTheyName)
{
    nvtest::TempHome home;
    Workbook book;
    Worksheet &s = book.addWorksheet("S");
    const int data = book.format({.fontName = "Arial", .fontSize = 8, .fill = 0xFFFFCC});
    // Asking for an identical format gives back the same id instead of a second entry.
    EXPECT_EQ(book.format({.fontName = "Arial", .fontSize = 8, .fill = 0xFFFFCC}), data);
    s.writeText(0, 0, "a", data);
    s.writeNumber(0, 1, 2, data);
    // The patch names only bold, colour and alignment, so A1 and B1 keep Arial 8 and the fill, and
    // C1, which had no format, gets just the patch.
    s.applyFormat("A1:C1", {.bold = true, .fontColor = 0x000080, .align = HAlign::Right});
    s.writeText(0, 0, "b"); // a new value keeps the cell's format
    s.writeText(1, 0, "plain");
    // A2 had no format, so only the colour and the double top border apply, and bold stays off.
    s.applyFormat("A2", {.fontColor = 0x000000, .top = Border::Double});
    const auto back = outtest::Workbook::read(saved(book, home));

    for (const char *ref : {"A1", "B1"}) {
        SCOPED_TRACE(ref);
        const QJsonObject font = back.font(ref);
        EXPECT_EQ(font["name"].toString(), "Arial");
        EXPECT_EQ(font["size"].toDouble(), 8);
        EXPECT_TRUE(font["bold"].toBool());
        EXPECT_EQ(font["color"].toString(), "000080");
        EXPECT_EQ(back.fill(ref), "FFFFCC");
        EXPECT_EQ(back.cell(ref)["align"].toString(), "right");
    }
    EXPECT_EQ(back.text("A1"), "b");
    // An empty cell of the range keeps the format it was given.
    EXPECT_TRUE(back.value("C1").isNull());
    EXPECT_TRUE(back.font("C1")["bold"].toBool());
    EXPECT_TRUE(back.fill("C1").isEmpty());
    EXPECT_EQ(back.font("A2")["color"].toString(), "000000");
    EXPECT_EQ(back.cell("A2")["top"].toString(), "double");
    EXPECT_FALSE(back.font("A2")["bold"].toBool());
}

TEST(XlsxWriter, MergesWidthsAndHiddenColumns)
{
    nvtest::TempHome home;
    Workbook book;
    Worksheet &s = book.addWorksheet("S");
    s.writeText(2, 0, "Başlık");
    s.merge(Range::parse("A3:AD3"));
    s.applyFormat("A3:AD3", {.align = HAlign::Center});
    // B3 already lies inside A3:AD3, so an overlapping merge is refused.
    EXPECT_THROW(s.merge(Range::parse("B3:B4")), nv::Error);
    s.merge(Range::parse("A5")); // one cell: nothing to merge
    s.writeText(5, 1, "kısa");
    s.writeText(6, 1, "çok daha uzun bir metin");
    s.writeNumber(7, 2, 1234567.891, book.format({.numberFormat = "#,##0.00"}));
    s.writeText(5, 3, "x", book.format({.fontSize = 22}));
    // Widths follow the longest shown text: in B, "çok daha uzun bir metin" is 23 characters, plus
    // 1, gives 24; C measures the number as formatted; D's single character at size 22 counts
    // double, 1 × 2 + 1 = 3.
    s.fitColumnWidths();
    const double b = s.columnWidth(1).value_or(0);
    EXPECT_EQ(b, 24); // 23 characters + 1
    EXPECT_EQ(s.columnWidth(2).value_or(0), 13); // "1.234.567,89"
    EXPECT_EQ(s.columnWidth(3).value_or(0), 3);  // twice the default size
    // Column E holds nothing, so fitting gives it no width at all.
    EXPECT_FALSE(s.columnWidth(4));
    s.setColumnWidth(7, 14);
    // Columns 8 to 10, both ends included, are I, J and K; H and L on either side stay visible.
    s.setColumnHidden(8, 10);
    const auto back = outtest::Workbook::read(saved(book, home));

    EXPECT_EQ(back.merges(), QStringList({"A3:AD3"}));
    EXPECT_EQ(back.text("A3"), "Başlık");
    EXPECT_EQ(back.cell("A3")["align"].toString(), "center");
    EXPECT_EQ(back.width("B"), 24);
    EXPECT_EQ(back.width("H"), 14);
    for (const char *col : {"I", "J", "K"})
        EXPECT_TRUE(back.hidden(col)) << col;
    EXPECT_FALSE(back.hidden("H"));
    EXPECT_FALSE(back.hidden("L"));
}

// Rows go to the file in order, each row's merges after its cells, with a merge over one row or
// over several, and one below the last written row.
TEST(XlsxWriter, EveryRowAndMergeReachesTheFileWhateverTheMerges)
{
    for (const bool overRows : {false, true}) {
        SCOPED_TRACE(overRows);
        nvtest::TempHome home;
        Workbook book;
        Worksheet &s = book.addWorksheet("S");
        s.writeText(0, 0, "Başlık");
        // The first pass merges within row 1 and the second over rows 1 and 2, so both merge
        // shapes are checked against the same rows.
        s.merge(Range::parse(overRows ? "A1:C2" : "A1:C1"));
        for (int r = 2; r < 200; ++r) {
            s.writeText(r, 0, QString("satır %1").arg(r + 1));
            s.writeNumber(r, 1, r * 1.5);
        }
        s.writeText(99, 3, "orta");
        // A merge in the middle of the written rows, at row 100.
        s.merge(Range::parse("D100:F100"));
        // Row 300 is past the last written row, 200, but its merge must still reach the file.
        s.merge(Range::parse("A300:B300"));
        const auto back = outtest::Workbook::read(saved(book, home));
        // Only which merges arrive is checked, not their order in the file, so both lists are
        // sorted first.
        QStringList merges = back.merges();
        merges.sort();
        QStringList want{overRows ? "A1:C2" : "A1:C1", "A300:B300", "D100:F100"};
        want.sort();
        EXPECT_EQ(merges, want);
        EXPECT_EQ(back.text("A1"), "Başlık");
        EXPECT_EQ(back.text("D100"), "orta");
        EXPECT_EQ(back.text("A3"), "satır 3");
        EXPECT_EQ(back.text("A200"), "satır 200");
        EXPECT_EQ(back.cell("B200")["value"].toDouble(), 199 * 1.5);
    }
}

// A book saved as its rows are written: rows handed to the file read as empty and take no more
// cells or merges; the file, once saved, is the one the whole book writes.
TEST(XlsxWriter, RowsFlushedWhileSavingReachTheFileAsTheWholeBookWrites)
{
    nvtest::TempHome home;
    // Fills a book with the same content each time; with `flush` set, each row is handed on once
    // the loop has passed it.
    const auto fill = [](Workbook &book, bool flush) {
        Worksheet &s = book.addWorksheet("S");
        Format bold;
        bold.bold = true;
        s.writeText(0, 0, "Başlık", book.format(bold));
        s.merge(Range::parse("A1:C1"));
        s.applyFormat("A2:D2", bold);
        for (int r = 2; r < 50; ++r) {
            s.writeText(r, 0, QString("satır %1").arg(r + 1));
            s.writeNumber(r, 1, r * 1.5);
            // Every seventh row gets a merge of columns C and D within that one row, which
            // streaming allows.
            if (r % 7 == 0)
                s.merge({r, 2, r, 3});
            // With flush false this passes 0, which hands on no rows.
            s.flushRowsBefore(flush ? r : 0);
        }
        s.writeFormula(50, 1, "=SUM(B3:B50)", 1800);
        s.setColumnWidth(0, 12);
        s.setColumnHidden(4, 4);
        return &s;
    };
    Workbook whole;
    // This book is not being saved, so flushRowsBefore has no effect and every row stays in
    // memory.
    fill(whole, true); // not being saved: nothing to flush
    EXPECT_EQ(whole.worksheet(0).flushedRows(), 0);
    const auto want = outtest::Workbook::read(saved(whole, home, "whole.xlsx"));

    const QString path = home.file("streamed.xlsx");
    Workbook streamed;
    // Saving starts before any sheet exists, so each later flushRowsBefore call writes rows out as
    // the loop goes.
    streamed.beginSave(path);
    EXPECT_TRUE(streamed.saving());
    Worksheet &s = *fill(streamed, true);
    // The last call was flushRowsBefore(49), which hands on rows 0 to 48: 49 rows.
    EXPECT_EQ(s.flushedRows(), 49);
    // The formula in row 50 makes 51 rows, even though most of them are already gone.
    EXPECT_EQ(s.rowCount(), 51);
    // Row 10 was flushed and now reads as empty, while row 49 is still held.
    EXPECT_EQ(s.kind(10, 0), CellKind::Empty);
    EXPECT_EQ(s.text(49, 0), "satır 50");
    // Flushed rows take no more values, formats or merges; A49 is row 48, which is already
    // flushed.
    EXPECT_THROW(s.writeText(10, 0, "geç"), nv::Error);
    EXPECT_THROW(s.applyFormat("A10:B10", Format{}), nv::Error);
    EXPECT_THROW(s.merge(Range::parse("A49:B49")), nv::Error);
    EXPECT_THROW(s.merge(Range::parse("A52:B53")), nv::Error); // over rows while saving
    EXPECT_THROW(s.setName("T"), nv::Error);
    // While one save is under way, no other save may start.
    EXPECT_THROW(streamed.save(home.file("other.xlsx")), nv::Error);
    EXPECT_FALSE(QFile::exists(path)); // not before it is saved
    streamed.save(path);
    EXPECT_FALSE(streamed.saving());
    const auto got = outtest::Workbook::read(path);
    // The streamed file must match the book saved in one go sheet for sheet.
    EXPECT_EQ(got.sheets(), want.sheets());
    EXPECT_EQ(got.text("A50"), "satır 50");
    // Its flushed rows are gone: the book cannot be saved again.
    EXPECT_THROW(streamed.save(path), nv::Error);
    EXPECT_EQ(outtest::Workbook::read(path).sheets(), want.sheets());

    // A merge over rows keeps a book from being saved row by row.
    Workbook merged;
    // A1:A2 spans two rows, so beginSave refuses the book and leaves it not saving.
    merged.addWorksheet("M").merge(Range::parse("A1:A2"));
    EXPECT_THROW(merged.beginSave(home.file("m.xlsx")), nv::Error);
    EXPECT_FALSE(merged.saving());
}

// A book dropped while it is being saved leaves the file that was there, and nothing beside it.
TEST(XlsxWriter, ABookDroppedWhileSavingLeavesTheFileThatWasThere)
{
    nvtest::TempHome home;
    const QString path = home.file("b.xlsx");
    {
        Workbook book;
        book.addWorksheet("S").writeText(0, 0, "eski");
        book.save(path);
    }
    {
        Workbook book;
        book.beginSave(path);
        Worksheet &s = book.addWorksheet("S");
        for (int r = 0; r < 100; ++r) {
            s.writeText(r, 0, "yeni");
            // Each step hands earlier rows to the save, so part of the new content is already on
            // its way to `path` when the book goes out of scope.
            s.flushRowsBefore(r);
        }
    }
    EXPECT_EQ(outtest::Workbook::read(path).text("A1"), "eski");
    // Hidden files are listed as well, so no leftover file of the dropped save can go unseen.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.xlsx"});
}

TEST(XlsxWriter, BadCellsAndFailedSavesAreClearErrors)
{
    nvtest::TempHome home;
    Workbook book;
    Worksheet &s = book.addWorksheet("S");
    // Row 1048576 is one past Excel's last zero-based row, column 16384 one past XFD, and 32768
    // characters one more than a cell holds.
    EXPECT_THROW(s.writeText(1048576, 0, "x"), nv::Error);
    EXPECT_THROW(s.writeNumber(0, 16384, 1), nv::Error);
    EXPECT_THROW(s.writeText(0, 0, QString(32768, u'x')), nv::Error);
    // Format id 99 was never returned by format(), so it is refused.
    EXPECT_THROW(s.writeText(0, 0, "x", 99), nv::Error);
    // The refused writes leave the sheet usable.
    s.writeText(0, 0, "kept");

    // A folder that is not there: the error names it, and nothing is written.
    try {
        book.save(home.file("yok/b.xlsx"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const nv::Error &e) {
        EXPECT_TRUE(e.message().contains("yok")) << e.what();
    }
    // A folder where the file should be: the error names the file, and the folder stays.
    QDir(home.path()).mkpath("b.xlsx");
    try {
        book.save(home.file("b.xlsx"));
        ADD_FAILURE() << "saved over a folder";
    } catch (const nv::Error &e) {
        EXPECT_TRUE(e.message().contains("b.xlsx")) << e.what();
    }
    EXPECT_TRUE(QFileInfo(home.file("b.xlsx")).isDir());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Saving again replaces the file.
    book.save(home.file("c.xlsx"));
    s.writeText(0, 0, "new");
    // The second save to c.xlsx overwrites the first, so the read-back sees "new".
    book.save(home.file("c.xlsx"));
    EXPECT_EQ(outtest::Workbook::read(home.file("c.xlsx")).text("A1"), "new");
}

} // namespace
