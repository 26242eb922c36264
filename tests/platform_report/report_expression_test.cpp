/*
 * Checks the engine's bracketed expressions by putting each text in a report summary, preparing
 * the report, and comparing either the summary's first prepared text or the engine's error
 * message. Every case goes through evaluateInSummary, which builds a new Report and ReportEngine
 * on each call, so cases share no state. The tables cover valid expressions with their expected
 * output, faulty ones whose error must contain given fragments, and crafted inputs that test
 * numeric range, nesting, tree depth and length limits. One more test reads user function names
 * from their declaration strings.
 */
#include "report_fixture.h"

using namespace reporttest;

namespace {

struct Outcome {
    // Holds what prepare() returned; text is filled only on success.
    bool ok = false;
    QString text;
    // Read from errorText() after every prepare, whether or not it succeeded.
    QString error;
};

// Prepares a layout whose summary holds `text`, over three rows of frDB (the summary sees the
// last), and answers the summary's text.
Outcome evaluateInSummary(const QString &text)
{
    Report report;
    Page *page = report.addPage();
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20, {}, QStringLiteral("frDB"));
    addBand(page, BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 20, {text});
    // The "[SQLD]" case reads this variable back as "SELECT 1".
    report.setVariable(QStringLiteral("SQLD"), QStringLiteral("SELECT 1"));
    // TUTAR holds 10, 20 and 30, so the cases expect SUM 60, MIN 10, MAX 30, AVG 20 and COUNT 3;
    // the last row is Cem with 30.
    auto rows = rowsOf({QStringLiteral("ADI"), QStringLiteral("TUTAR")},
                       {{QStringLiteral("Ali"), 10.0}, {QStringLiteral("Berk"), 20.0},
                        {QStringLiteral("Cem"), 30.0}});
    ReportEngine engine(report);
    engine.bindSource(QStringLiteral("frDB"), rows.get());
    // Fixes the clock so "[Date] [Time]" always gives the same string.
    engine.now = fixedNow;
    // Answers names the layout does not define; USER matches in any case. For other names it
    // returns an empty QVariant, and the "[HICBIRI]" case expects an "unknown name" error.
    engine.valueCallback = [](const QString &name) -> QVariant {
        if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("ADMIN");
        return {};
    };
    engine.registerFunction({QStringLiteral("function Topla(a, b: Extended): Extended"),
                             QStringLiteral("Norvani"), QStringLiteral("İki sayıyı toplar."),
                             [](const QVariantList &args) {
                                 return QVariant(args.value(0).toDouble() +
                                                 args.value(1).toDouble());
                             }});
    Outcome out;
    out.ok = engine.prepare();
    out.error = engine.errorText();
    if (out.ok)
        out.text = engine.prepared().pages.back().texts().value(0);
    return out;
}

} // namespace

TEST(ReportExpressions, TextsAndValuesOverFixedRows)
{
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"[frDB.\"ADI\"]", "Cem"},
        {"[<frDB.\"ADI\">]", "Cem"},
        {"Sayfa : [Page#]/[TotalPages#]", "Sayfa : 1/1"},
        {"[SUM(<frDB.\"TUTAR\">,MasterData1)]", "60"},
        {"[MIN(<frDB.\"TUTAR\">,MasterData1)] [MAX(<frDB.\"TUTAR\">,MasterData1)]", "10 30"},
        {"[AVG(<frDB.\"TUTAR\">,MasterData1)] [COUNT(MasterData1)]", "20 3"},
        {"[SUM(<frDB.\"TUTAR\"> * 2,MasterData1) + 1]", "121"},
        {"Listelenen [MasterData1.Dataset.RecordCount]", "Listelenen 3"},
        {"[<Line> mod 2 = 0] [<Line> mod 2 = 1]", "False True"},
        {"[Topla(2, 3.5)]", "5,5"},
        {"[topla(<frDB.\"TUTAR\">, 1)]", "31"},
        {"[USER]", "ADMIN"},
        {"[SQLD]", "SELECT 1"},
        {"[Date] [Time]", "07.03.2026 08:05:30"},
        {"[7 div 2] [7 mod 2] [1 + 2 * 3] [(1 + 2) * 3] [10 / 4] [-2 - 3]", "3 1 7 9 2,5 -5"},
        {"['Sayın ' + <frDB.\"ADI\">]", "Sayın Cem"},
        {"[not (1 > 2) and (2 >= 2)] [1 <> 1 or 'a' < 'b']", "True True"},
        {"[(frDB.\"TUTAR\" > 25) and (frDB.\"ADI\" = 'Cem')]", "True"},
        {"no brackets", "no brackets"},
    };
    for (const Case &c : cases) {
        // fromUtf8 keeps the Turkish letters in texts such as 'Sayın '.
        const Outcome out = evaluateInSummary(QString::fromUtf8(c.text));
        EXPECT_TRUE(out.ok) << c.text << ": " << out.error.toStdString();
        EXPECT_EQ(out.text, QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(ReportExpressions, ErrorsNameTheExpressionAndWhatFailed)
{
    struct Case {
        const char *text;
        // Fragments that must all appear, such as the generated text name ReportSummary1_T1, the
        // failing expression and a source position.
        std::vector<const char *> named;
    } cases[] = {
        {"[frDB.\"YOK\"]", {"ReportSummary1_T1", "frDB.\"YOK\"", "has no field \"YOK\""}},
        {"[1 + ]", {"1 + ", "position 5"}},
        {"[(1 + 2]", {"(1 + 2", "\")\" expected", "position"}},
        {"Toplam [frDB.\"ADI\"", {"\"]\" missing", "position 8"}},
        {"[Bilinmez(1)]", {"unknown function \"BILINMEZ\""}},
        {"[HICBIRI]", {"unknown name \"HICBIRI\""}},
        {"[yok.\"ADI\"]", {"unknown data source \"yok\""}},
        {"[SUM(<frDB.\"TUTAR\">,Yok1)]", {"no data band \"Yok1\""}},
        {"[1 / 0]", {"1 / 0", "division by zero"}},
        {"['açık]", {"\"]\" missing"}}, // the open quote runs to the end
    };
    for (const Case &c : cases) {
        const Outcome out = evaluateInSummary(QString::fromUtf8(c.text));
        EXPECT_FALSE(out.ok) << c.text;
        // Each fragment is checked on its own, so one message must hold every one of them.
        for (const char *part : c.named)
            EXPECT_TRUE(out.error.contains(QString::fromUtf8(part)))
                << c.text << " gave: " << out.error.toStdString() << " (wanted " << part << ")";
    }
}

TEST(ReportExpressions, UserFunctionNamesComeFromTheirDeclarations)
{
    // The expected names show that upperName keeps only the identifier after "function", ends it
    // at "(" or ":", and upper-cases it.
    const UserFunction f{QStringLiteral("function Yaziyla(Sayi:Extended):string"), {}, {}, {}};
    EXPECT_EQ(f.upperName(), QStringLiteral("YAZIYLA"));
    const UserFunction g{QStringLiteral("function GetRecordId:integer"), {}, {}, {}};
    EXPECT_EQ(g.upperName(), QStringLiteral("GETRECORDID"));
}

// Crafted texts end with an error naming what was refused, or with a defined value; never with a
// signal or a stack overflow.
TEST(ReportExpressions, CraftedTextsAreRefusedOrDefined)
{
    // Builds long inputs by repeating a fragment n times.
    const auto repeat = [](const char *part, int n) { return QString::fromLatin1(part).repeated(n); };
    struct Case {
        // A QString instead of const char*, because many texts are built at run time with repeat.
        QString text;
        const char *expected; // the text, or null for an error
        const char *named;    // a part of the error
    } cases[] = {
        {QStringLiteral("[-9223372036854775808 mod -1]"), "0", nullptr},
        {QStringLiteral("[-9223372036854775808 div -1]"), "9,22337203685478e+18", nullptr},
        {QStringLiteral("[-99999999999999999999 div -1]"), nullptr, "out of the range of \"div\""},
        {QStringLiteral("[Topla(9223372036854775807, 9223372036854775807) mod 3]"), nullptr,
         "out of the range of \"mod\""},
        {QStringLiteral("[SUM(<frDB.\"TUTAR\"> * 99999999999999999999,MasterData1) div 2]"), nullptr,
         "out of the range of \"div\""},
        {QStringLiteral("[7 div (1 / 3 - 1 / 3)]"), nullptr, "division by zero"},
        // At the limits they still read.
        {u'[' + repeat("(", 60) + u'1' + repeat(")", 60) + u']', "1", nullptr},
        {u'[' + repeat("1+", 250) + QStringLiteral("1]"), "251", nullptr},
        // Past them: nesting, depth of the tree, length.
        {u'[' + repeat("(", 1000) + u'1' + repeat(")", 1000) + u']', nullptr, "nested more than 64"},
        {u'[' + repeat("not ", 900) + QStringLiteral("1]"), nullptr, "nested more than 64"},
        {u'[' + repeat("-", 2000) + QStringLiteral("1]"), nullptr, "nested more than 64"},
        {u'[' + repeat("1+", 2000) + QStringLiteral("1]"), nullptr, "more than 256 operations deep"},
        {u'[' + repeat("1*", 2000) + QStringLiteral("1]"), nullptr, "more than 256 operations deep"},
        {u'[' + repeat("(", 10000) + u'1' + repeat(")", 10000) + u']', nullptr,
         "longer than 4096 characters"},
        {u'[' + repeat("not ", 50000) + QStringLiteral("1]"), nullptr, "longer than 4096 characters"},
        {u'[' + repeat("-", 100000) + QStringLiteral("1]"), nullptr, "longer than 4096 characters"},
    };
    for (const Case &c : cases) {
        const Outcome out = evaluateInSummary(c.text);
        // Only the first 60 characters are shown, because some texts are 100000 characters long.
        const std::string shown = c.text.left(60).toStdString();
        // A null expected value selects the error branch; named is only read there.
        if (c.expected) {
            EXPECT_TRUE(out.ok) << shown << ": " << out.error.left(300).toStdString();
            EXPECT_EQ(out.text, QString::fromUtf8(c.expected)) << shown;
        } else {
            EXPECT_FALSE(out.ok) << shown;
            EXPECT_TRUE(out.error.contains(QString::fromUtf8(c.named)))
                << shown << " gave: " << out.error.left(300).toStdString();
        }
    }
}
