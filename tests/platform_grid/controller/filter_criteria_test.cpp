// Filter criteria: nested lists with every operator, their display texts and the rows a local
// view shows by them.
#include "filter_fixture.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "qt_print.h"

using namespace nv::grid;
using Op = FilterOperator;

namespace
{

class FilterCriteriaTest : public gridtest::FilterViewTest
{
};

// One case: a name, a function that fills a fresh FilterCriteria, the text filterText must give,
// and the names the view must show, in dataset order.
struct CriteriaCase {
    const char *name;
    std::function<void(FilterCriteria &)> build;
    QString text;
    QStringList rows;
};

// KISI: ali (ULKE 1 Türkiye, ADET 3), veli (ULKE 2 İran, ADET 4), ayse (no country, no ADET).
TEST_P(FilterCriteriaTest, ListsOfEveryOperatorShowTheirTextAndFilterTheRows)
{
    makeView(gridtest::ViewKind::Table);
    const QStringList all{"ali", "veli", "ayse"};
    // A comparison on ayse's null ADET is false, so Less 4 keeps only ali and NotBetween 4 and 9
    // keeps ayse as outside. Equal to a null QVariant reads "= NULL" but filters like Blank.
    // TextMatch "ve" has no wildcard in its text, yet it passes veli.
    const std::vector<CriteriaCase> cases = {
        {"equal",
         [](FilterCriteria &f) { f.root().addCondition("AD", Op::Equal, "veli"); },
         "(AD = 'veli')",
         {"veli"}},
        {"not equal",
         [](FilterCriteria &f) { f.root().addCondition("AD", Op::NotEqual, "veli"); },
         "(AD <> 'veli')",
         {"ali", "ayse"}},
        {"less",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::Less, 4); },
         "(ADET < 4)",
         {"ali"}},
        {"less or equal",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::LessEqual, 4); },
         "(ADET <= 4)",
         {"ali", "veli"}},
        {"greater",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::Greater, 3); },
         "(ADET > 3)",
         {"veli"}},
        {"greater or equal",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::GreaterEqual, 3); },
         "(ADET >= 3)",
         {"ali", "veli"}},
        {"like",
         [](FilterCriteria &f) { f.root().addCondition("AD", Op::Like, "a%"); },
         "(AD LIKE 'a%')",
         {"ali", "ayse"}},
        {"like one character",
         [](FilterCriteria &f) { f.root().addCondition("AD", Op::Like, "a_i"); },
         "(AD LIKE 'a_i')",
         {"ali"}},
        {"not like",
         [](FilterCriteria &f) { f.root().addCondition("AD", Op::NotLike, "a%"); },
         "(AD NOT LIKE 'a%')",
         {"veli"}},
        {"between",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::Between, 3, 4); },
         "(ADET BETWEEN 3 AND 4)",
         {"ali", "veli"}},
        {"not between, a null counts as outside",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::NotBetween, 4, 9); },
         "(ADET NOT BETWEEN 4 AND 9)",
         {"ali", "ayse"}},
        {"blank",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::Blank); },
         "(ADET IS NULL)",
         {"ayse"}},
        {"non-blank",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::NonBlank); },
         "(ADET IS NOT NULL)",
         {"ali", "veli"}},
        {"equal to nothing is blank",
         [](FilterCriteria &f) { f.root().addCondition("ADET", Op::Equal, QVariant()); },
         "(ADET = NULL)",
         {"ayse"}},
        {"text match",
         [](FilterCriteria &f) { f.root().addCondition("AD", Op::TextMatch, "ve"); },
         "(AD LIKE 've')",
         {"veli"}},
        {"lookup field by its text",
         [](FilterCriteria &f) { f.root().addCondition("ULKEADI", Op::Like, "T%"); },
         "(ULKEADI LIKE 'T%')",
         {"ali"}},
        {"or",
         [](FilterCriteria &f) {
             // Setting the root's logic joins its conditions with OR instead of the default AND.
             f.root().logic = FilterLogic::Or;
             f.root().addCondition("AD", Op::Equal, "ali");
             f.root().addCondition("ADET", Op::Equal, 4);
         },
         "(AD = 'ali') OR (ADET = 4)",
         {"ali", "veli"}},
        {"and over a nested or",
         [](FilterCriteria &f) {
             f.root().addCondition("AD", Op::Like, "a%");
             // addList returns the new nested list, which is filled through this reference and
             // shown in its own parentheses.
             FilterList &any = f.root().addList(FilterLogic::Or);
             any.addCondition("ADET", Op::Equal, 3);
             any.addCondition("ADET", Op::Blank);
         },
         "(AD LIKE 'a%') AND ((ADET = 3) OR (ADET IS NULL))",
         {"ali", "ayse"}},
        {"not-and root",
         [](FilterCriteria &f) {
             // Worked through: ali has both a% and ADET 3, so NOT drops it. veli fails a%. ayse's
             // null ADET makes ADET = 3 false, so ayse passes too.
             f.root().logic = FilterLogic::NotAnd;
             f.root().addCondition("AD", Op::Like, "a%");
             f.root().addCondition("ADET", Op::Equal, 3);
         },
         "NOT ((AD LIKE 'a%') AND (ADET = 3))",
         {"veli", "ayse"}},
        {"not-or root",
         [](FilterCriteria &f) {
             f.root().logic = FilterLogic::NotOr;
             f.root().addCondition("AD", Op::Equal, "ali");
             f.root().addCondition("AD", Op::Equal, "veli");
         },
         "NOT ((AD = 'ali') OR (AD = 'veli'))",
         {"ayse"}},
        {"nested not-lists keep their NOT",
         [](FilterCriteria &f) {
             // Each nested not-list keeps its NOT and parentheses even with one condition. ali
             // fails the first list and veli, with ADET 4, fails the second, leaving ayse.
             f.root().addList(FilterLogic::NotOr).addCondition("AD", Op::Equal, "ali");
             f.root().addList(FilterLogic::NotAnd).addCondition("ADET", Op::Equal, 4);
         },
         "(NOT ((AD = 'ali'))) AND (NOT ((ADET = 4)))",
         {"ayse"}},
        {"a not-and inside an or",
         [](FilterCriteria &f) {
             // ali passes the NOT-AND because its ADET is not null, and veli passes because it
             // fails a%. ayse makes the inner AND true but passes through AD = 'ayse', so all
             // three show.
             f.root().logic = FilterLogic::Or;
             FilterList &notBoth = f.root().addList(FilterLogic::NotAnd);
             notBoth.addCondition("AD", Op::Like, "a%");
             notBoth.addCondition("ADET", Op::Blank);
             f.root().addCondition("AD", Op::Equal, "ayse");
         },
         "(NOT ((AD LIKE 'a%') AND (ADET IS NULL))) OR (AD = 'ayse')", all},
        {"empty nested lists are no condition",
         [](FilterCriteria &f) {
             // The empty NOT-OR list neither shows in the text nor filters any row.
             f.root().addList(FilterLogic::NotOr);
             f.root().addCondition("ADET", Op::Equal, 3);
         },
         "(ADET = 3)",
         {"ali"}},
    };
    for (const CriteriaCase &k : cases) {
        SCOPED_TRACE(k.name);
        FilterCriteria criteria;
        k.build(criteria);
        // filterText is checked from the criteria alone, before they are set on the view.
        EXPECT_EQ(criteria.filterText(), k.text);
        c->filter()->setCriteria(criteria);
        EXPECT_EQ(shownNames(), k.rows);
        // The same criteria set again while inactive must show every row.
        criteria.setActive(false);
        c->filter()->setCriteria(criteria);
        EXPECT_EQ(shownNames(), all) << "an inactive filter filters nothing";
    }
    // told gains one entry for each setCriteria call, two per case.
    EXPECT_EQ(told.size(), int(cases.size()) * 2);
    // The filter acts on the view only; the dataset keeps all three records.
    EXPECT_EQ(kisi.recordCount(), 3);
}

TEST(FilterOperatorTest, TextsExpressionsAndPairs)
{
    struct Row {
        Op op;
        const char *text;
        bool expression;
        bool pair;
    };
    // Blank, NonBlank and TextMatch show "=", "<>" and "LIKE" yet count as expression operators,
    // and only the two between operators take a pair of values.
    const Row rows[] = {
        {Op::Equal, "=", false, false},        {Op::NotEqual, "<>", false, false},
        {Op::Less, "<", false, false},         {Op::LessEqual, "<=", false, false},
        {Op::Greater, ">", false, false},      {Op::GreaterEqual, ">=", false, false},
        {Op::Like, "LIKE", false, false},      {Op::NotLike, "NOT LIKE", false, false},
        {Op::Between, "BETWEEN", false, true}, {Op::NotBetween, "NOT BETWEEN", false, true},
        {Op::Blank, "=", true, false},         {Op::NonBlank, "<>", true, false},
        {Op::TextMatch, "LIKE", true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(filterOperatorText(r.op), QString(r.text));
        EXPECT_EQ(isExpressionOperator(r.op), r.expression);
        EXPECT_EQ(isPairOperator(r.op), r.pair);
    }
    // filterLogicText gives only the joining word, OR for NotOr; whether the list is negated is
    // told by isNotLogic.
    EXPECT_EQ(filterLogicText(FilterLogic::NotOr), "OR");
    EXPECT_TRUE(isNotLogic(FilterLogic::NotAnd));
    // The wildcard is '%', as in the LIKE cases above.
    EXPECT_EQ(filterWildcard, u'%');
}

INSTANTIATE_TEST_SUITE_P(Backends, FilterCriteriaTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
