// RPR files as read: the output-type line, the title, the fields and their kinds, the layout
// name; and the SQL a run builds from the condition rows.
#include "output/legacy/rpr_file.h"
#include "output/legacy/rpr_sql.h"

#include <gtest/gtest.h>

using namespace nv::output;

namespace {

// The first line is always the SQL. The second line is the output type only when it reads as a
// number once its spaces are dropped, so " 7 " gives 7 and "  1 2" gives 12. A text second line
// gives no type and stays as the first template line. With fewer than two lines there is no type
// and no template.
TEST(RprFile, OutputTypeLineAndTemplate)
{
    // Each case gives the file lines fed in, the output type expected from the second line, and
    // the template lines expected after it.
    const struct {
        QStringList lines;
        std::optional<int> type;
        QStringList templ;
    } cases[] = {
        {{"SELECT 1", " 7 ", "T"}, 7, {"T"}},
        {{"SELECT 1", "  1 2", "T"}, 12, {"T"}},
        {{"SELECT 1", "AYLIK SATIŞ", "T"}, std::nullopt, {"AYLIK SATIŞ", "T"}},
        {{"SELECT 1"}, std::nullopt, {}},
        {{}, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        // Joining the lines with '|' makes a failing case name its own input.
        SCOPED_TRACE(c.lines.join('|').toStdString());
        const RprFile f = ParseRprLines(c.lines);
        // QStringList::value(0) gives an empty string for an empty list, so the case with no lines
        // expects an empty sql.
        EXPECT_EQ(f.sql, c.lines.value(0));
        EXPECT_EQ(f.outputType, c.type);
        EXPECT_EQ(f.templateLines, c.templ);
    }
}

// The title comes from the last line that reads as a list or a report. It is trimmed, and it is
// empty when no line matches.
TEST(RprFile, TitleIsTheLastListOrReportLine)
{
    // Both lines match, and the later one wins. The surrounding spaces are trimmed away.
    EXPECT_EQ(RprTitle({"  Müşteri listesi  ", "x", " SATIŞ RAPORU "}), "SATIŞ RAPORU");
    EXPECT_EQ(RprTitle({"AYLIK SATIŞ", "{ [ADI] }"}), "");
    // Letters spread out with spaces still match, and the line is returned exactly as written.
    EXPECT_EQ(RprTitle({"r e p o r t of the day"}), "r e p o r t of the day");
}

// Only the brace-enclosed detail lines give fields, one per bracketed cell, through RprCellField.
// Empty results are dropped and repeats are kept, so TUTAR appears twice. Passing true also puts
// the bracketed line outside the braces first.
TEST(RprFile, FieldsOfTheDetailLines)
{
    const QStringList templ{"[NOTDETAIL]", "{[^TUTAR:N] [ADI    ] [#  ] [$TUTAR:N]}",
                            "{[ADI)OR(1=1] [~+>KODU] [:D]}"};
    EXPECT_EQ(RprFields(templ, false), (QStringList{"TUTAR", "ADI", "TUTAR", "KODU"}));
    EXPECT_EQ(RprFields(templ, true),
              (QStringList{"NOTDETAIL", "TUTAR", "ADI", "TUTAR", "KODU"}));
    // A leading mark (^, $, ~+>, or € with its bar) is dropped, and so is a trailing ":N" kind. "A
    // B:D12" loses its space and ":D" but keeps the digits, giving "AB12". A cell with
    // parentheses, or one made only of '#', gives no field.
    const struct {
        const char *cell, *field;
    } cells[] = {{"^TUTAR:N", "TUTAR"}, {"ADI    ", "ADI"}, {"#  ", ""}, {"$TUTAR:N", "TUTAR"},
                 {"€|TOPLAM", "TOPLAM"}, {"ADI)OR(1=1", ""}, {"A B:D12", "AB12"}, {"", ""}};
    // fromUtf8 is needed because '€' is not ASCII. The streamed cell names the failing row.
    for (const auto &c : cells)
        EXPECT_EQ(RprCellField(QString::fromUtf8(c.cell)), QString::fromUtf8(c.field)) << c.cell;
}

// A ":N" suffix means Number, ":D" means Date, and no suffix means Text. The name must match a
// whole cell name, but case does not matter.
TEST(RprFile, KindsNeedTheWholeName)
{
    const QStringList templ{"{[TUTAR:N] [SOYADI:N] [TARIH:D] [ad]}"};
    EXPECT_EQ(RprKindOf(templ, "TUTAR"), RprFieldKind::Number);
    // ADI is only the tail of SOYADI:N, so it falls back to Text.
    EXPECT_EQ(RprKindOf(templ, "ADI"), RprFieldKind::Text);
    EXPECT_EQ(RprKindOf(templ, "SOYADI"), RprFieldKind::Number);
    EXPECT_EQ(RprKindOf(templ, "TARIH"), RprFieldKind::Date);
    // The lowercase name still finds "TARIH:D", so the lookup ignores case.
    EXPECT_EQ(RprKindOf(templ, "tarih"), RprFieldKind::Date);
}

// A final ".RPR" in any case becomes ".FR3", and a name without it gets ".FR3" added. Only the
// last extension changes, and the base name keeps its case.
TEST(RprFile, LayoutNames)
{
    EXPECT_EQ(RprLayoutName("SATIS.RPR"), "SATIS.FR3");
    EXPECT_EQ(RprLayoutName("satis.rpr"), "satis.FR3");
    EXPECT_EQ(RprLayoutName("Rapor"), "Rapor.FR3");
    EXPECT_EQ(RprLayoutName("FIS.SBL.RPR"), "FIS.SBL.FR3");
    // A ".sbl" before ".rpr" marks the report, shown here in lowercase. A plain ".RPR" name does
    // not count.
    EXPECT_TRUE(IsSblReport("fis.sbl.rpr"));
    EXPECT_FALSE(IsSblReport("FIS.RPR"));
}

// --- the SQL of a run -----------------------------------------------------------------------

const QString kDate = "'2024-03-15'";

// Every run gets the same program date, so the expected SQL for BUGUN and "bugun" can embed kDate.
// The branch condition is left empty.
RprSql build(const QString &sql, const QList<RprConditionRow> &rows, const QString &extra = {},
             const QString &order = {})
{
    RprSqlInput in;
    in.fileSql = sql;
    in.rows = rows;
    in.extraWhere = extra;
    in.orderBy = order;
    in.programDateSql = kDate;
    return BuildRprSql(in);
}

// A file WHERE becomes "WHERE (conditions) AND ( rest)". A row with only a first value uses >=,
// only a second uses <=, and both use BETWEEN. Text is quoted with its single quotes doubled.
// "1,5" becomes 1.5, and "01.03.2024" becomes '2024-03-01'. The conditions text repeats each row
// as entered: "NAME: from .. to, ".
TEST(RprSql, ConditionsAsText)
{
    using K = RprFieldKind;
    const QString base = "SELECT * FROM R WHERE ID > 0";
    // Each case gives a name for the trace, the file SQL, the condition rows, the extra WHERE, the
    // order, and the expected SQL and conditions text.
    const struct {
        const char *name;
        QString sql;
        QList<RprConditionRow> rows;
        QString extra, order;
        QString expected;
        QString conditions;
    } cases[] = {
        {"only a second value", base, {{"AD", K::Text, "", "M"}}, {}, {},
         "SELECT * FROM R WHERE (AD   <= 'M'  ) AND ( ID > 0)", " Koşullar : AD:  .. M, "},
        {"both values, a quote", base, {{"AD", K::Text, "O'N", "Z"}}, {}, {},
         "SELECT * FROM R WHERE (AD   BETWEEN 'O''N' AND 'Z'  ) AND ( ID > 0)",
         " Koşullar : AD: O'N .. Z, "},
        {"a Turkish number", base, {{"TUTAR", K::Number, "1,5", ""}}, {}, {},
         "SELECT * FROM R WHERE (TUTAR   >= 1.5  ) AND ( ID > 0)", " Koşullar : TUTAR: 1,5 .. , "},
        {"a date and BUGUN", base, {{"TARIH", K::Date, "01.03.2024", "bugun"}}, {}, {},
         "SELECT * FROM R WHERE (TARIH   BETWEEN '2024-03-01' AND " + kDate + "  ) AND ( ID > 0)",
         " Koşullar : TARIH: 01.03.2024 .. bugun, "},
        {"a value with a double quote", base, {{"AD", K::Text, "x\" OR 1=1 --", ""}}, {}, {},
         "SELECT * FROM R WHERE (AD   >= 'x\" OR 1=1 --'  ) AND ( ID > 0)",
         " Koşullar : AD: x\" OR 1=1 -- .. , "},
        {"the alias TOPLAM", "SELECT GRUP, SUM(TUTAR) AS TOPLAM FROM R WHERE ID > 0 GROUP BY GRUP",
         {{"TOPLAM", K::Number, "10", ""}}, {}, {},
         "SELECT GRUP, SUM(TUTAR) AS TOPLAM FROM R WHERE (SUM(TUTAR)   >= 10  ) AND ( ID > 0) "
         "GROUP BY GRUP",
         " Koşullar : TOPLAM: 10 .. , "},
        {"AS AD beside AS ADI", "SELECT KODU AS ADI, GRUP AS AD FROM R WHERE ID > 0",
         {{"AD", K::Text, "A", ""}}, {}, {},
         "SELECT KODU AS ADI, GRUP AS AD FROM R WHERE (GRUP   >= 'A'  ) AND ( ID > 0)",
         " Koşullar : AD: A .. , "},
        {"an order replaces ORDER BY", "SELECT ORDERNO, AD FROM R WHERE ID > 0 ORDER BY ORDERNO", {},
         {}, "AD", "SELECT ORDERNO, AD FROM R WHERE ID > 0 ORDER BY AD", ""},
        {"no WHERE", "SELECT * FROM R", {{"AD", K::Text, "A", ""}}, {}, {}, "SELECT * FROM R", ""},
        {"extra conditions and the text rules", base, {{"AD", K::Text, "A", ""}},
         " AND KODU LIKE \"K*\"", {},
         "SELECT * FROM R WHERE (AD   >= 'A'   AND KODU LIKE 'K%') AND ( ID > 0)",
         " Koşullar : AD: A .. , "},
        {"extra conditions alone lose their AND", base, {}, "AND KODU = 'X'", {},
         "SELECT * FROM R WHERE (KODU = 'X') AND ( ID > 0)", ""},
        {"BUGUN in the file", "SELECT * FROM R WHERE TARIH < BUGUN", {}, {}, {},
         "SELECT * FROM R WHERE TARIH < " + kDate, ""},
        {"a field that is no identifier", base, {{"A)OR(1=1", K::Text, "A", ""}}, {}, {}, base, ""},
    };
    // An alias such as TOPLAM is replaced by its expression, and "AS AD" is matched whole, not
    // inside "AS ADI". SQL without WHERE stays as it was, with empty conditions text. A row whose
    // field is not an identifier is dropped. In the extra conditions double quotes become single
    // quotes and '*' becomes '%', and a leading AND is dropped when there are no rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RprSql out = build(c.sql, c.rows, c.extra, c.order);
        EXPECT_EQ(out.sql, c.expected);
        EXPECT_EQ(out.conditionsText, c.conditions);
    }
}

// A row with true as its fifth value is locked. It goes inside, next to the branch condition,
// while the extra conditions stay in their own parenthesis outside with the leading OR dropped.
// extraSql lists the branch condition, then the locked row, then the extra conditions, joined by
// AND.
TEST(RprSql, LockedRowsAndTheBranchConditionStandApart)
{
    RprSqlInput in;
    in.fileSql = "SELECT * FROM R WHERE ID > 0";
    in.rows = {{"SUBEID", RprFieldKind::Text, "3", "3", true}};
    in.extraWhere = "OR 1=1";
    in.branchCondition = "SUBE = 3";
    in.programDateSql = kDate;
    const RprSql out = BuildRprSql(in);
    EXPECT_EQ(out.sql, QString("SELECT * FROM R WHERE (1=1) AND ( (SUBEID   BETWEEN '3' AND '3'  ) "
                               "AND ( (SUBE = 3) AND ( ID > 0)))"));
    EXPECT_EQ(out.extraSql, "(SUBE = 3) AND (SUBEID   BETWEEN '3' AND '3'  ) AND (1=1)");
}

// Extra conditions with unbalanced parentheses, a ';' or an unclosed quote are refused with
// nv::Error. So are a number value that is not numeric and a date with day 32 and month 13.
TEST(RprSql, RefusedInput)
{
    const QString base = "SELECT * FROM R WHERE ID > 0";
    for (const char *extra : {"AND (A = 1", "AND A = 1)", "; DELETE FROM R", "AND A = 'x"}) {
        SCOPED_TRACE(extra);
        EXPECT_THROW(build(base, {}, extra), nv::Error);
    }
    EXPECT_THROW(build(base, {{"TUTAR", RprFieldKind::Number, "abc", ""}}), nv::Error);
    EXPECT_THROW(build(base, {{"TARIH", RprFieldKind::Date, "32.13.2024", ""}}), nv::Error);
}

// The file SQL, with its ORDER BY removed and its double quotes made single, becomes the subquery
// TBL1. True looks for the previous value with < and DESC, and false for the next with >
// ascending; each takes LIMIT 1. A field that is not an identifier gives an empty string.
TEST(RprSql, NeighbourLookup)
{
    EXPECT_EQ(RprNeighbourSql("SELECT * FROM R WHERE A=\"x\" ORDER BY KODU", "KODU", "B", true, kDate),
              "SELECT KODU AS XYZALANI, * FROM (SELECT * FROM R WHERE A='x') AS TBL1 WHERE KODU < "
              "'B' ORDER BY KODU DESC LIMIT 1");
    EXPECT_EQ(RprNeighbourSql("SELECT * FROM R", "KODU", "O'B", false, kDate),
              "SELECT KODU AS XYZALANI, * FROM (SELECT * FROM R) AS TBL1 WHERE KODU > 'O''B' "
              "ORDER BY KODU LIMIT 1");
    EXPECT_EQ(RprNeighbourSql("SELECT * FROM R", "K)--", "B", true, kDate), "");
}

} // namespace
