// Detail lines of a text template: one line per row, groups and subgroups with their totals,
// computed and running columns, bold rows, split rows, grand totals and the row count, on both
// back ends.
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "output/values/output_values.h"
#include "platform/error.h"
#include "report_fixture.h"

#include <QSignalSpy>

using namespace nv::core;
using namespace outtest;
using nv::db::FieldKind;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace
{

// Fixture over ReportTest, run once per back end by the instantiation at the end; it adds two
// helpers for picking lines out of a filled template.
class DetailLineTest : public ReportTest
{
protected:
    // The lines of `lines` that begin with `prefix`.
    static QStringList starting(const QStringList &lines, const QString &prefix)
    {
        // Keeps the order of `lines`, so a test can compare group headers or footers in the order
        // they were written.
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // The index of the "=" line.
    static qsizetype separator(const QStringList &lines)
    {
        // Returns the first line holding "===", the grand-total rule, or -1 when there is none;
        // tests that index past it assert a positive result first.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains("==="))
                return i;
        return -1;
    }
};

TEST_P(DetailLineTest, GroupsWithTotalsAndTheRowCount)
{
    // addRows takes ID, GRUP, AD and TUTAR in that order: group A has 10 + 5 = 15 over two rows, B
    // has 2, so the grand total is 17 and the count 3.
    addRows({{1, "A", "MEHMET", 10}, {2, "A", "AYSE", 5}, {3, "B", "ALI", 2}});
    nv::db::DataSet *detail = query("SELECT GRUP, AD, TUTAR FROM R ORDER BY ID");
    // The two lines above the "{...}" line are the column titles; "^GRUP" groups by that column
    // and "+TUTAR" is totalled.
    const QStringList out =
        fill("GOLD.LST",
             {"TITLE", "GRUP    AD       TUTAR", "-------", "{[^GRUP ][AD     ][+TUTAR  ]}", "END"},
             nullptr, detail);
    // Each group gets a header, a dotted rule, its rows, an underscore rule and an "Adet" footer
    // with row count and total; after the last group come the "=" rule, the grand total and the
    // "Listelenen" count block.
    const QStringList expected = {
        "TITLE",
        "GRUP    AD       TUTAR",
        "-------",
        " ",
        " Grup : A       ",
        " " + chars(15, u'.'),
        " A       MEHMET   " + blanks(8) + "10 ",
        " A       AYSE     " + blanks(9) + "5 ",
        " " + chars(27, u'_'),
        " Adet :    2" + blanks(14) + "15 ",
        "",
        " Grup : B       ",
        " " + chars(15, u'.'),
        " B       ALI      " + blanks(9) + "2 ",
        " " + chars(27, u'_'),
        " Adet :    1" + blanks(15) + "2 ",
        "",
        chars(29, u'='),
        blanks(26) + "17 ",
        " ",
        " _______________",
        " Listelenen    3",
        "END",
    };
    EXPECT_EQ(out, expected);
    // The two column-title lines are kept in the output values.
    EXPECT_EQ(nv::output::ov().ColumnTitle1, "GRUP    AD       TUTAR");
    EXPECT_EQ(nv::output::ov().ColumnTitle2, "-------");
}

TEST_P(DetailLineTest, SubgroupsInGroupsWithTheKeysRightOfTheAmount)
{
    const struct {
        const char *grup, *alt, *ad;
        double tutar;
    } rows[] = {
        {"A", "X", "a1", 10}, {"A", "X", "a2", 20}, {"A", "Y", "a3", 40}, {"B", "Z", "b1", 100}};
    // IDs run from 1 so that ORDER BY ID keeps the order of the array.
    int id = 0;
    for (const auto &r : rows)
        addRow({{"ID", ++id}, {"GRUP", r.grup}, {"ALT", r.alt}, {"AD", r.ad}, {"TUTAR", r.tutar}});
    // GRUP and ALT come after TUTAR in the select, so each row's keys are read after its amount
    // has been added.
    nv::db::DataSet *detail = query("SELECT AD, TUTAR, GRUP, ALT FROM R ORDER BY ID");
    const QStringList out = fillDetail("ALT.LST", "{[AD        ][+TUTAR ][^GRUP][_ALT]}", detail);
    // A footer written in the middle of the first row of the next group leaves that row out.
    EXPECT_EQ(starting(out, " Adet :"),
              QStringList({" Adet :    3" + blanks(8) + "70" + blanks(14),
                           " Adet :    1" + blanks(7) + "100" + blanks(14)}));
    // Subgroup X holds a1 and a2 (10 + 20 = 30), Y holds a3 (40) and Z holds b1 (100); group A
    // sums to 70 over three rows, B to 100.
    EXPECT_EQ(starting(out, "   Adet:"),
              QStringList({"   Adet:   2" + blanks(8) + "30" + blanks(14),
                           "   Adet:   1" + blanks(8) + "40" + blanks(14),
                           "   Adet:   1" + blanks(7) + "100" + blanks(14)}));
    EXPECT_EQ(starting(out, " Grup"), QStringList({" Grup : A      ", " Grup : B      "}));
    const QString dots = chars(15, u'.');
    EXPECT_EQ(starting(out, "   Alt"),
              QStringList({"   Alt Grup : X     " + dots, "   Alt Grup : Y     " + dots,
                           "   Alt Grup : Z     " + dots}));
    // Order: group header, subgroup header, rows; the subgroup closes before its group.
    const QStringList heads = {out[1], out[3], out[4]};
    EXPECT_EQ(heads, QStringList({" Grup : A      ", "   Alt Grup : X     " + dots,
                                  " a1" + blanks(17) + "10A      X      "}));
    const qsizetype sep = separator(out);
    ASSERT_GT(sep, 0);
    // The grand total is 10 + 20 + 40 + 100 = 170.
    EXPECT_EQ(out[sep + 1], blanks(19) + "170" + blanks(14));
}

TEST_P(DetailLineTest, RunningDifferenceFollowsTheSubgroup)
{
    const struct {
        const char *alt;
        double tutar;
        int adet;
    } rows[] = {{"X", 10, 3}, {"X", 20, 5}, {"Y", 7, 1}};
    int id = 0;
    for (const auto &r : rows)
        addRow({{"ID", ++id}, {"ALT", r.alt}, {"TUTAR", r.tutar}, {"ADET", r.adet}});
    nv::db::DataSet *detail = query("SELECT ALT, TUTAR, ADET FROM R ORDER BY ID");
    // "&&02-03" is a running value of cell 2 less cell 3 that restarts with each "_ALT" subgroup:
    // X gives 10 - 3 = 7, then 7 + (20 - 5) = 22; Y starts over at 7 - 1 = 6.
    const QStringList out = fillDetail("FARK.TXT", "{[_ALT][>TUTAR][>ADET][>&&02-03 ]}", detail);
    // The "&&" cell: pattern columns 22 to 32.
    QStringList shown;
    // Data rows begin with their subgroup key; the subgroup headers and footers begin with more
    // blanks and are skipped.
    for (const QString &l : out)
        if (l.startsWith(" X") || l.startsWith(" Y"))
            shown << l.mid(22, 11).trimmed();
    EXPECT_EQ(shown, QStringList({"7,00", "22,00", "6,00"}));
}

TEST_P(DetailLineTest, NumbersDecimalsAndScale)
{
    addRow({{"ID", 1}, {"AD", "a"}, {"TUTAR", 1234.56}, {"ADET", 7}});
    addRow({{"ID", 2}, {"AD", "b"}, {"TUTAR", 2000000.0}, {"ADET", 0}});
    nv::db::DataSet *detail = query("SELECT AD, TUTAR, ADET FROM R ORDER BY ID");
    // "#" is the row number; the widths of the bracketed cells set the padding expected below.
    const QStringList out = fillDetail(
        "SAYI.TXT", "{[>#][~TUTAR     ][~1TUTAR    ][|2TUTAR     ][>ADET ][+TUTAR/M ]}", detail);
    // Row number; "~" 0 decimals in a row, 2 in the totals; "|" never totalled; "/M" scales the
    // row only.
    EXPECT_EQ(out[1], "    1" + blanks(8) + "1.235" + blanks(6) + "1.234,6" + blanks(6) +
                          "1.234,56" + blanks(7) + "7" + blanks(10) + "0 ");
    EXPECT_EQ(out[2], "    2" + blanks(4) + "2.000.000" + blanks(2) + "2.000.000,0" + blanks(2) +
                          "2.000.000,00" + blanks(7) + "0" + blanks(10) + "2 ");
    const qsizetype sep = separator(out);
    ASSERT_GT(sep, 0);
    // The "=" rule is as wide as a detail row.
    EXPECT_EQ(out[sep], chars(int(out[1].size()), u'='));
    // The grand total of "+TUTAR/M" sums the unscaled amounts, 1234.56 + 2000000 rounded to
    // 2.001.235, while its rows show 0 and 2 after dividing by a million.
    EXPECT_EQ(out[sep + 1],
              blanks(6) + "2.001.234,56" + blanks(2) + "2.001.234,6" + blanks(24) + "2.001.235 ");
}

TEST_P(DetailLineTest, CurrencyColumnsAndOverflowingTotals)
{
    addRow({{"ID", 1}, {"AD", "a"}, {"TUTAR", 1.25}});
    addRow({{"ID", 2}, {"AD", "b"}, {"TUTAR", 9999999.0}});
    // The field kinds make PARA a currency and TUTAR a float holding the same value.
    nv::db::DataSet *detail = query("SELECT AD, TUTAR AS PARA, TUTAR FROM R ORDER BY ID",
                                    {{"AD", FieldKind::WideString, 40},
                                     {"PARA", FieldKind::Currency},
                                     {"TUTAR", FieldKind::Float}});
    const QStringList out = fillDetail("PARA.TXT", "{[AD][+PARA        ][+TUTAR ]}", detail);
    // The currency cell shows 1,25 with its decimals; the float cell shows 1 without.
    EXPECT_EQ(out[1], " a   " + blanks(11) + "1,25" + blanks(8) + "1 ");
    EXPECT_EQ(out[2], " b   " + blanks(3) + "9.999.999,00" + "9.999.999 ");
    // A total longer than its cell fills it with "*"; the currency total keeps 2 decimals.
    const qsizetype sep = separator(out);
    // 1.25 + 9999999 = 10000000.25: the currency total fits its cell, the float total does not.
    EXPECT_EQ(out[sep + 1], blanks(7) + "10.000.000,25" + chars(9, u'*') + " ");
}

TEST_P(DetailLineTest, ComputedColumns)
{
    addRow({{"ID", 1}, {"TUTAR", 9.0}, {"ADET", 0}});
    addRow({{"ID", 2}, {"TUTAR", 9.0}, {"ADET", 4}});
    nv::db::DataSet *detail = query("SELECT ID, TUTAR, ADET FROM R ORDER BY ID");
    // "&02/03" divides cell 2 by cell 3 and "&02*03" multiplies them; cells are counted from 1 in
    // pattern order, so 2 is TUTAR and 3 is ADET.
    const QStringList out =
        fillDetail("HESAP.TXT", "{[>ID][>TUTAR][>ADET][>&02/03 ][>&02x03 ][+&02*03 ]}", detail);
    // Dividing by the zero ADET of the first row shows 0,00 instead of failing.
    EXPECT_EQ(out[1], blanks(5) + "1" + blanks(7) + "9" + blanks(6) + "0" + blanks(6) + "0,00" +
                          blanks(6) + "0,00" + blanks(6) + "0,00 ");
    // 9 / 4 = 2,25 and 9 * 4 = 36,00.
    EXPECT_EQ(out[2], blanks(5) + "2" + blanks(7) + "9" + blanks(6) + "4" + blanks(6) + "2,25" +
                          blanks(6) + "0,00" + blanks(5) + "36,00 ");
    // The computed "+" column is totalled; its total has no decimals.
    EXPECT_EQ(out[separator(out) + 1], blanks(49) + "36 ");

    // A reference that is not two digits, or an operand with blanks, ends the run with nv::Error.
    EXPECT_THROW(fillDetail("HESAP.TXT", "{[>ID][>&0x/01 ]}", detail), nv::Error);
    EXPECT_THROW(fillDetail("HESAP.TXT", "{[>ID][>& 1- 2 ]}", detail), nv::Error);
    // Even after the errors the dataset is back on its first row with its controls on.
    EXPECT_EQ(detail->recNo(), 0);
    EXPECT_FALSE(detail->controlsDisabled());
}

TEST_P(DetailLineTest, DebitCreditMarks)
{
    const struct {
        double tutar;
        int adet;
    } rows[] = {{5, 5}, {3, 8}, {5, 0}};
    int id = 0;
    for (const auto &r : rows)
        addRow({{"ID", ++id}, {"GRUP", "A"}, {"TUTAR", r.tutar}, {"ADET", r.adet}});
    nv::db::DataSet *detail = query("SELECT GRUP, TUTAR, ADET FROM R ORDER BY ID");
    // "BA" after the operands adds a mark chosen by the sign of the computed value.
    const QStringList out =
        fillDetail("BA.TXT", "{[^GRUP][>TUTAR][>ADET][+&02-03BA       ]}", detail);
    // The computed cell: columns 23 to 40.
    QStringList marks;
    // Lines over 40 characters that are no rule lines: the three rows, the group footer and the
    // grand total.
    for (const QString &l : out)
        if (l.size() > 40 && !l.contains("===") && !l.contains("___"))
            marks << l.mid(23, 18).trimmed();
    // Rows 0, -5, +5; the group total of zero shows " (B)" (its sign is taken after the footer's
    // small bias); the grand total of zero shows " (-)".
    EXPECT_EQ(marks, QStringList({"0,00 (-)", "5,00 (A)", "5,00 (B)", "0,00 (B)", "0,00 (-)"}));
}

TEST_P(DetailLineTest, BoldRowsByTheFontField)
{
    // The "Font" field of each row decides bold once the setting below is on.
    addRow({{"ID", 1}, {"AD", "kalin"}, {"Font", 1}});
    addRow({{"ID", 2}, {"AD", "ince"}, {"Font", 0}});
    nv::db::DataSet *detail = query("SELECT AD, Font FROM R ORDER BY ID");
    const QString esc(QChar(27));
    const QString pattern = "{[AD     ]}";
    // With the setting off both rows are plain.
    EXPECT_EQ(fillDetail("K.TXT", pattern, detail).mid(1, 2),
              QStringList({" kalin     ", " ince      "}));
    // The setting wraps a row whose Font is 1 in ESC G and ESC H; the row with 0 stays plain.
    setPcSetting("Printer", QString::fromUtf8("FONT Alanina Göre Koyu Yaz"), "1");
    EXPECT_EQ(fillDetail("K.TXT", pattern, detail).mid(1, 2),
              QStringList({esc + "G kalin     " + esc + "H", " ince      "}));
    // These two settings replace the codes written around a bold row, here giving ESC E and ESC F.
    setSetting("Printer", QString::fromUtf8("Dos Çıktısında Koyu Yazı Modu"), "69");
    setSetting("Printer", QString::fromUtf8("Dos Çıktısında Koyu Yazı Modu İptali"), "70");
    EXPECT_EQ(fillDetail("K.TXT", pattern, detail).value(1), esc + "E kalin     " + esc + "F");
}

TEST_P(DetailLineTest, SplitRowsAndTimes)
{
    addRow(
        {{"ID", 1}, {"AD", QString::fromUtf8("JOSé")}, {"TUTAR", 10.0}, {"SAAT", QTime(8, 5, 0)}});
    addRow({{"ID", 2}, {"AD", "ALI"}, {"TUTAR", 20.0}});
    // AD is selected twice, the second time as ADSAAT, so the same text appears in both halves of
    // the split row.
    nv::db::DataSet *detail = query("SELECT AD, TUTAR, SAAT, AD AS ADSAAT FROM R ORDER BY ID");
    // The "é" between cells splits each row into two output lines; TUTAR, in the second half, is
    // totalled to 30.
    const QStringList out =
        fillDetail("IKI.TXT", QString::fromUtf8("{[AD    ][SAAT ]é[+TUTAR ][ADSAAT]}"), detail);
    // The row splits where the pattern's "é" stands, not at one in a value.
    const QStringList expected = {
        " ",
        QString::fromUtf8(" JOSé    08:05  "),
        QString::fromUtf8("       10JOSé     "),
        " ALI" + blanks(12),
        "       20ALI      ",
        " " + chars(15, u'='),
        blanks(16),
        "       30" + blanks(9),
        " ",
        " _______________",
        " Listelenen    2",
    };
    EXPECT_EQ(out, expected);
}

TEST_P(DetailLineTest, MinimumRowsEmptyDatasetAndTheCountBlock)
{
    addRows({{1, "A", "a", 1}, {2, "A", "b", 2}});
    nv::db::DataSet *detail = query("SELECT AD, TUTAR FROM R ORDER BY ID");
    const QString pattern = "{[AD ][+TUTAR]}";
    // The lines after the "=" rule and the grand-total line.
    auto afterTotals = [&](const QStringList &out) { return out.mid(separator(out) + 2); };
    const QStringList count = {" ", " _______________", " Listelenen    2"};
    // "05" after the pattern asks for at least five rows: two rows leave three empty lines before
    // the count block.
    EXPECT_EQ(afterTotals(fillDetail("M.TXT", pattern + "05 kalan", detail)),
              QStringList({"", "", ""}) + count);
    // A single digit, and a minimum not above the row count, add no lines.
    EXPECT_EQ(afterTotals(fillDetail("M.TXT", pattern + "5", detail)), count);
    EXPECT_EQ(afterTotals(fillDetail("M.TXT", pattern + "01", detail)), count);
    // Record forms never get the count; the setting turns it off for all.
    EXPECT_TRUE(afterTotals(fillDetail("M.RPF", pattern, detail)).isEmpty());
    // The record-form check ignores the case of the extension.
    EXPECT_TRUE(afterTotals(fillDetail("M.rpf", pattern, detail)).isEmpty());
    setPcSetting("Rapor Ciktisi", "Listelenen Kismi Yazsin", "0");
    EXPECT_TRUE(afterTotals(fillDetail("M.LST", pattern, detail)).isEmpty());
    // Puts the count block back on for the checks that follow.
    setPcSetting("Rapor Ciktisi", "Listelenen Kismi Yazsin", "1");

    nv::db::DataSet *none = query("SELECT AD, TUTAR FROM R WHERE ID < 0");
    // An empty dataset still writes the rule, a zero total and a count of 0.
    EXPECT_EQ(fillDetail("M.TXT", pattern, none),
              QStringList({" ", chars(15, u'='), blanks(13) + "0 ", " ", " _______________",
                           " Listelenen    0"}));
    // Without a detail dataset the detail line leaves one blank.
    EXPECT_EQ(fillDetail("M.TXT", pattern, nullptr), QStringList({" "}));
}

TEST_P(DetailLineTest, TrialBalanceTemplates)
{
    const struct {
        const char *kodu;
        double borc;
        int alacak;
    } rows[] = {{"100", 50, 20}, {"100.01", 5, 1}, {"101", 10, 30}};
    int id = 0;
    for (const auto &r : rows)
        addRow({{"ID", ++id},
                {"KODU", r.kodu},
                {"TUTAR", r.borc},
                {"ADET", r.alacak},
                {"Font", 9},
                {"BUGUNKU", 9}});
    // Font and BUGUNKU are renamed B5 and B6 to fill the fifth and sixth cells with 9 on every
    // row.
    nv::db::DataSet *detail =
        query("SELECT KODU, AD, TUTAR, ADET, Font AS B5, BUGUNKU AS B6 FROM R ORDER BY ID");
    // Code, name, debit, credit, the two balances: the layout of the trial balances.
    const QString pattern = "{[KODU   ][AD][+TUTAR][+ADET][+B5 ][+B6 ]}";
    auto grand = [&](const QString &name) {
        const QStringList out = fillDetail(name, pattern, detail);
        // The line after the "=" rule holds the grand totals.
        return out[separator(out) + 1];
    };
    // Only main accounts (a three-character KODU) count.
    auto totals = [](const char *t, const char *a, const char *b5, const char *b6) {
        return blanks(20) + t + blanks(5) + a + blanks(4) + b5 + blanks(4) + b6 + " ";
    };
    // Only KODU 100 and 101 count: 50 + 10 = 60, 20 + 30 = 50 and 9 + 9 = 18 in each balance cell;
    // fmizan2.lst in lower case gives the same.
    EXPECT_EQ(grand("FMIZAN.LST"), totals("60", "50", "18", "18"));
    EXPECT_EQ(grand("fmizan2.lst"), totals("60", "50", "18", "18"));
    // Other templates count every row: 65, 51 and 27.
    EXPECT_EQ(grand("RAPOR.LST"), totals("65", "51", "27", "27"));
    // Balance columns as differences: 5 and 6 from 3 and 4, never below zero.
    gv().BalanceByDifference = true;
    // The totals 60 and 50 give 60 - 50 = 10 in cell 5, and 50 - 60 held at 0 in cell 6.
    EXPECT_EQ(grand("FMIZAN.LST"), totals("60", "50", "10", " 0"));
    // FMIZAN0.LST keeps the summed balances even with the flag set.
    EXPECT_EQ(grand("FMIZAN0.LST"), totals("60", "50", "18", "18"));
}

TEST_P(DetailLineTest, TrialBalanceGroupsWithTheKeyRightOfTheAmount)
{
    addRow({{"ID", 1}, {"KODU", "100"}, {"TUTAR", 10.0}, {"GRUP", "G1"}});
    addRow({{"ID", 2}, {"KODU", "100.01"}, {"TUTAR", 4.0}, {"GRUP", "G1"}});
    addRow({{"ID", 3}, {"KODU", "200"}, {"TUTAR", 5.0}, {"GRUP", "G2"}});
    nv::db::DataSet *detail = query("SELECT KODU, TUTAR, GRUP FROM R ORDER BY ID");
    // Group G1 counts both 100 and 100.01, but only the main account 100 adds its 10 to the total.
    const QStringList out = fillDetail("FMIZAN.LST", "{[KODU   ][+TUTAR][^GRUP]}", detail);
    // The first row of G2 counted before its key closed G1: the footer takes it back out, and
    // G2 starts with it.
    EXPECT_EQ(starting(out, " Adet :"),
              QStringList({" Adet :    2" + blanks(4) + "10" + blanks(8),
                           " Adet :    1" + blanks(5) + "5" + blanks(8)}));
}

TEST_P(DetailLineTest, JournalGroupHeaders)
{
    addRows({{1, "G1", "a", 1}, {2, "G2", "b", 2}});
    nv::db::DataSet *detail = query("SELECT GRUP, AD FROM R ORDER BY ID");
    const QString esc(QChar(27));
    const QString pattern = "{[^GRUP][AD  ]}";
    // This template writes the bare key as the group header, followed by a rule of seven dots.
    QStringList out = fillDetail("XYEVDEF.TXT", pattern, detail);
    EXPECT_EQ(out.mid(1, 2), QStringList({" G1     ", " " + chars(7, u'.')}));
    setPcSetting("Printer", QString::fromUtf8("FONT Alanina Göre Koyu Yaz"), "1");
    // Bold by Font applies to this template's group header as well.
    out = fillDetail("XYEVDEF.TXT", pattern, detail);
    EXPECT_EQ(out.mid(1, 2), QStringList({esc + "G G1     " + esc + "H", " " + chars(7, u'.')}));
    // Other templates: the key cut to the pattern's length less 12.
    EXPECT_EQ(fillDetail("LISTE.TXT", pattern, detail).value(1), QString(" Grup : G1 "));
}

TEST_P(DetailLineTest, MissingFieldAsksOnceAndNoEndsTheRun)
{
    addRows({{1, "A", "a", 1}, {2, "A", "b", 2}, {3, "A", "c", 3}});
    nv::db::DataSet *detail = query("SELECT AD, TUTAR FROM R ORDER BY ID");
    // The spies show whether reading the rows moved the current row or reset the dataset.
    QSignalSpy moved(detail, &nv::db::DataSet::currentRowChanged);
    QSignalSpy reset(detail, &nv::db::DataSet::rowsReset);
    // YOK is no field, "3YOK" begins with "3", and ".7" is a position past the two selected
    // fields.
    const QString pattern = "{[AD ][YOK ][3YOK][.7  ]}";

    // Yes: each failing cell of the first row asks; names beginning with "3" never do.
    nvtest::expectPrompt(Kind::Question, "YOK isimli alan hatali ; Devam Edilsin mi ?",
                         Answer::Yes);
    nvtest::expectPrompt(Kind::Question, ".7 isimli alan hatali ; Devam Edilsin mi ?", Answer::Yes);
    const QStringList out = fillDetail("SOR.TXT", pattern, detail);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // Two prompts for three rows: the later rows do not ask again, and the failing cells stay
    // blank.
    EXPECT_EQ(nvtest::shownPrompts().size(), 2u);
    EXPECT_EQ(out.mid(1, 3),
              QStringList({" a" + blanks(23), " b" + blanks(23), " c" + blanks(23)}));
    // The rows were read with the controls off: no row notifications, one reset at the end.
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    // The dataset ends on its first row.
    EXPECT_EQ(detail->recNo(), 0);

    // No: the run ends silently, the dataset back on its first row with its controls on.
    detail->last();
    nvtest::expectPrompt(Kind::Question, "YOK isimli alan hatali", Answer::No);
    // Answering No ends the run with nv::Abort rather than nv::Error.
    EXPECT_THROW(fillDetail("SOR.TXT", pattern, detail), nv::Abort);
    EXPECT_EQ(detail->recNo(), 0);
    EXPECT_FALSE(detail->controlsDisabled());
}

TEST_P(DetailLineTest, ConditionsTextAboveTheColumnTitlesOfLists)
{
    addRows({{1, "A", "a", 1}});
    nv::db::DataSet *detail = query("SELECT AD FROM R");
    const QStringList lines = {"TITLE", "AD", "--", "{[AD    ]}"};
    // The blanks at both ends test the trimming checked below.
    gv().ReportConditionsText = QString::fromUtf8("  Koşullar : AD: A .. B,  ");
    // TXT templates leave the conditions text out.
    EXPECT_EQ(fill("KOSUL.TXT", lines, nullptr, detail).mid(0, 4),
              QStringList({"TITLE", "AD", "--", " "}));
    // LST templates put it, with a blank line, between the title and the column titles, which
    // still become ColumnTitle1.
    EXPECT_EQ(fill("KOSUL.LST", lines, nullptr, detail).mid(0, 6),
              QStringList({"TITLE", QString::fromUtf8(" Koşullar "), "", "AD", "--", " "}));
    // Trimmed and cut to the detail line's length less one, in place.
    EXPECT_EQ(gv().ReportConditionsText, QString::fromUtf8("Koşullar "));
    EXPECT_EQ(nv::output::ov().ColumnTitle1, "AD");
}

TEST_P(DetailLineTest, MalformedDetailLinesEndTheRun)
{
    addRows({{1, "A", "a", 1}});
    nv::db::DataSet *detail = query("SELECT AD FROM R");
    // A detail line needs two column-title lines above it.
    EXPECT_THROW(fill("A.TXT", {"TITLE", "{[AD ]}"}, nullptr, detail), nv::Error);
    // At most 200 cells: the tables have no room for more.
    QString cells;
    // Each "[>#]" cell is four columns wide.
    for (int i = 0; i < 200; ++i)
        cells += "[>#]";
    const QStringList out = fillDetail("B.TXT", "{" + cells + "}", detail);
    // 200 cells of 4 columns plus a blank at each end give 802.
    EXPECT_EQ(out[1].size(), 802);
    // A 201st cell ends the run with nv::Error.
    EXPECT_THROW(fillDetail("B.TXT", "{" + cells + "[>#]}", detail), nv::Error);
}

// Every test runs once for each back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, DetailLineTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
