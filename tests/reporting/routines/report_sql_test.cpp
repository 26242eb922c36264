// The report SQL routines on each back end: the wrappers and the order list as texts that run,
// the field probe and the SQL test on the twin, the views made, refreshed and freed.
#include "report_sql_fixture.h"

#include "platform/error.h"

#include <QPointer>

using namespace nvtest;
using namespace nv::reporting;
using nv::grid::SortItem;
using nv::grid::SortOrder;

namespace
{

// A filter frame whose condition is whatever the test puts in where; left empty, it acts as a
// frame with no condition.
struct Frame : FilterFrameLink {
    QString where;
    QString GetWhere() override { return where; }
};

} // namespace

// Each wrapper's text is compared exactly and then run, so a text that matches but fails on a back
// end is still caught. An empty condition or order gives the base text back untouched. A non-empty
// one wraps the base as the derived table T and appends the clause as given, with leading blanks
// kept and one blank after it.
TEST_P(ReportSqlTest, WrappersGiveTheExactTextsWhichRun)
{
    const QString base = QStringLiteral("SELECT KODU, ADI FROM CARI");
    struct Case {
        const char *what;
        QString sql;
        QString expected;
        QStringList rows; // sorted unless ordered
        bool ordered;
    };
    // Worked rows: the condition keeps KODU 2 and 4, both named Ali, and drops KODU 3 because 3 >
    // 3 is false. The order puts the two Ali rows first, KODU 4 before 2, then Cem and Zeki.
    const Case cases[] = {
        {"empty condition",
         AddFilterToSql(base, QString()),
         base,
         {"1|Cem", "2|Ali", "3|Zeki", "4|Ali"},
         false},
        {"condition",
         AddFilterToSql(base, QStringLiteral("  ( ADI = 'Ali' OR KODU > 3)")),
         "SELECT * FROM (" + base + ") T WHERE   ( ADI = 'Ali' OR KODU > 3) ",
         {"2|Ali", "4|Ali"},
         false},
        {"empty order",
         AddOrderByToSql(base, QString()),
         base,
         {"1|Cem", "2|Ali", "3|Zeki", "4|Ali"},
         false},
        {"order",
         AddOrderByToSql(base, QStringLiteral("ADI,KODU DESC ")),
         "SELECT * FROM (" + base + ") T ORDER BY ADI,KODU DESC ",
         {"4|Ali", "2|Ali", "1|Cem", "3|Zeki"},
         true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.sql, c.expected) << c.what;
        QStringList got = rows(c.sql);
        // Without an ORDER BY the back end may return rows in any order, so those results are
        // sorted before comparing.
        if (!c.ordered)
            got.sort();
        EXPECT_EQ(got, c.rows) << c.what;
    }
    // Through the filter frame's condition, and without a frame.
    Frame frame;
    EXPECT_EQ(AddFilterToSql(base, &frame), base);
    frame.where = QStringLiteral("KODU=3");
    EXPECT_EQ(AddFilterToSql(base, &frame), "SELECT * FROM (" + base + ") T WHERE KODU=3 ");
    EXPECT_EQ(rows(AddFilterToSql(base, &frame)), QStringList{"3|Zeki"});
    // The cast selects the frame overload, so a null frame is tested rather than the QString
    // overload.
    EXPECT_EQ(AddFilterToSql(base, static_cast<FilterFrameLink *>(nullptr)), base);
}

TEST_P(ReportSqlTest, OrderListFollowsTheSortIndexesAndRuns)
{
    // Two columns: the list of the example.
    nv::grid::TableView *view = dataView("SELECT KODU, ADI, TUTAR FROM CARI");
    nv::grid::GridController *c = view->controller();
    // With no sorted column the list is empty, and adding an empty list leaves the statement as it
    // was.
    EXPECT_EQ(GetGridOrderBy(view), QString());
    EXPECT_EQ(AddOrderByToSql("SELECT KODU FROM CARI", GetGridOrderBy(view)),
              "SELECT KODU FROM CARI");
    c->setSorting(
        {SortItem{spelled("ADI"), SortOrder::Asc}, SortItem{spelled("TUTAR"), SortOrder::Desc}});
    // Columns are joined by commas. An ascending column is given by its bare name, and a
    // descending one is followed by " DESC " with its trailing blank.
    EXPECT_EQ(GetGridOrderBy(view), spelled("ADI") + "," + spelled("TUTAR") + " DESC ");
    // The two Ali rows are told apart by TUTAR descending, 40 before 12.
    EXPECT_EQ(rows(AddOrderByToSql("SELECT KODU, ADI, TUTAR FROM CARI", GetGridOrderBy(view))),
              (QStringList{"4|Ali|40", "2|Ali|12", "1|Cem|30.5", "3|Zeki|7.25"}));

    // Twelve columns sorted in a shuffled order: listed by sort index, not by position.
    nv::grid::TableView *wide = dataView("SELECT * FROM WIDE");
    // The place of a number in this array is the sort index of that column. Odd numbers sort
    // descending, so C12 comes first ascending and C3 second descending.
    const int order[] = {12, 3, 7, 1, 10, 5, 2, 11, 8, 4, 9, 6};
    QList<SortItem> sorting;
    QStringList expected;
    for (int n : order) {
        const SortOrder o = n % 2 ? SortOrder::Desc : SortOrder::Asc;
        sorting << SortItem{spelled(QStringLiteral("C%1").arg(n)), o};
        expected << spelled(QStringLiteral("C%1").arg(n)) + (o == SortOrder::Desc ? " DESC " : "");
    }
    wide->controller()->setSorting(sorting);
    // Column i is C(i+1), and its sort index is where i + 1 stands in order; for example C1 has
    // index 3.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(wide->controller()->column(i)->sortIndex(),
                  int(std::find(std::begin(order), std::end(order), i + 1) - std::begin(order)));
    EXPECT_EQ(GetGridOrderBy(wide), expected.join(u','));
    // C12 ascending first; among its ones C1 descending, then C2 ascending, then C11
    // descending tell the rows apart.
    EXPECT_EQ(rows(AddOrderByToSql("SELECT * FROM WIDE", GetGridOrderBy(wide))),
              (QStringList{"2|1|1|1|1|1|1|1|1|1|1|1", "1|1|1|1|1|1|1|1|1|1|2|1",
                           "1|1|1|1|1|1|1|1|1|1|1|1", "1|2|1|1|1|1|1|1|1|1|1|1",
                           "1|1|1|1|1|1|1|1|1|1|1|2"}));
}

TEST_P(ReportSqlTest, FieldProbeReadsTheNamesOnTheTwinAndLeavesNoQuery)
{
    // The names come back as spelled() gives them for this back end, with the alias NO in place of
    // KODU.
    EXPECT_EQ(GetSqlFieldNames("SELECT ADI, KODU AS NO, TUTAR FROM CARI", *cnn),
              (QStringList{spelled("ADI"), spelled("NO"), spelled("TUTAR")}));
    // No DataSet is left under owner after a probe, whether the probe succeeds or throws.
    EXPECT_TRUE(owner->findChildren<nv::db::DataSet *>().isEmpty());
    // A missing column and a statement that is not a SELECT must both throw.
    for (const char *broken : {"SELECT NOPE FROM CARI", "DELETE FROM CARI"}) {
        EXPECT_THROW(GetSqlFieldNames(broken, *cnn), std::exception) << broken;
        EXPECT_TRUE(owner->findChildren<nv::db::DataSet *>().isEmpty()) << broken;
    }
    // The refusal of two statements names the text as written, not the probe's trace line.
    const QString two = "SELECT ADI FROM CARI; DELETE FROM CARI";
    try {
        GetSqlFieldNames(two, *cnn);
        ADD_FAILURE() << "two statements ran";
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        // The message must end with the caller's text and must not carry the probe's own trace
        // wording.
        EXPECT_TRUE(message.endsWith(two)) << e.what();
        EXPECT_FALSE(message.contains("Field listesini")) << e.what();
    }
    // Four rows still present shows that the DELETE never ran.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CARI"), QStringList{"4"});
}

TEST_P(ReportSqlTest, SqlTestAnswersWithoutShowingAndCannotWrite)
{
    // Any prompt would fail the test.
    const struct {
        const char *sql;
        bool ok;
    } cases[] = {
        {"SELECT KODU, ADI FROM CARI", true}, {"SELECT NOPE FROM CARI", false},
        {"SELEC * FROM CARI", false},         {"DELETE FROM CARI", false},
        {"UPDATE CARI SET ADI = 'x'", false}, {"DROP TABLE CARI", false},
    };
    // CheckSql answers true only for the valid SELECT. A bad column, a misspelled keyword and each
    // writing statement give false, and the two row checks after the loop show nothing was
    // changed.
    for (const auto &c : cases)
        EXPECT_EQ(CheckSql(c.sql, *cnn), c.ok) << c.sql;
    EXPECT_EQ(rows("SELECT ADI FROM CARI WHERE KODU = 1"), QStringList{"Cem"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CARI"), QStringList{"4"});
}

// Underscores turn into blanks, and each word starts upper case with the rest lower case, but only
// the letters A to Z change. In İSİM_SOYAD the dotted İ stays while S and M are lowered, giving
// İsİm Soyad. A trailing underscore is kept, as in X_, while a leading one becomes a blank.
TEST(ReportCaptionRule, OnlyLettersAToZChangeCase)
{
    const struct {
        QString field, caption;
    } cases[] = {
        {"MUSTERI_ADI", "Musteri Adi"},
        {QString::fromUtf8("İSİM_SOYAD"), QString::fromUtf8("İsİm Soyad")},
        {"", ""},
        {"A__B", "A  B"},
        {"x_", "X_"},
        {"fatura tarihi", "Fatura Tarihi"},
        {"_kod", " Kod"},
        {"9_x", "9 X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptionFromFieldName(c.field), c.caption) << c.field.toStdString();
}

TEST_P(ReportSqlTest, CaptionsFromFieldNamesOnLabelsAndColumns)
{
    nv::db::ServerModeDataSet *source = nullptr;
    nv::grid::TableView *view =
        serverView("SELECT KODU, ADI AS MUSTERI_ADI, SEHIR FROM CARI", &source);
    // Labels are built from the field names, so MUSTERI_ADI gets the same caption the rule test
    // gives it.
    SetFieldDisplayLabels(source);
    EXPECT_EQ(source->findField("MUSTERI_ADI")->displayLabel, "Musteri Adi");
    // The source makes its fields again when it reopens for a sort.
    source->setSorting({{spelled("SEHIR"), true}});
    // Re-sorting makes the fields again, so the label must survive that rebuild.
    EXPECT_EQ(source->findField("MUSTERI_ADI")->displayLabel, "Musteri Adi");

    nv::grid::TableView *bound = dataView("SELECT KODU, ADI, SEHIR FROM CARI");
    nv::grid::GridController *c = bound->controller();
    RefreshGridColumns(bound);
    c->columnByFieldName("SEHIR")->setCaption("Şehir");
    c->columnByFieldName("KODU")->setCaption(spelled("KODU"));
    // A caption still equal to the field name as spelled is replaced by the rule, so KODU becomes
    // Kodu. A caption set to something else, here Şehir, is kept.
    SetColumnCaptions(bound);
    EXPECT_EQ(c->columnByFieldName("KODU")->caption(), "Kodu");
    EXPECT_EQ(c->columnByFieldName("ADI")->caption(), "Adi");
    EXPECT_EQ(c->columnByFieldName("SEHIR")->caption(), QString::fromUtf8("Şehir"));
    SetColumnCaptions(view);
    EXPECT_EQ(view->controller()->columnByFieldName("MUSTERI_ADI")->caption(), "Musteri Adi");
}

TEST_P(ReportSqlTest, RefreshMakesAColumnPerFieldAndDropsColumnsWithoutOne)
{
    // Each pass runs the same refresh, first on a plain data view and then on a server-mode view.
    for (bool serverMode : {false, true}) {
        nv::grid::TableView *view = serverMode ? serverView("SELECT KODU, ADI FROM CARI")
                                               : dataView("SELECT KODU, ADI FROM CARI");
        EXPECT_EQ(IsServerModeView(view), serverMode);
        nv::grid::GridController *c = view->controller();
        c->addColumn("GONE");
        c->addColumn(spelled("ADI"))->setWidth(123);
        // Refresh drops GONE, which matches no field, keeps the existing ADI column with its width
        // of 123, and appends a column for KODU, so kept columns come before new ones.
        RefreshGridColumns(view);
        QStringList fields, names;
        for (nv::grid::GridColumn *col : c->columns()) {
            fields << col->fieldName();
            names << col->objectName();
        }
        EXPECT_EQ(fields, (QStringList{spelled("ADI"), spelled("KODU")})) << serverMode;
        EXPECT_EQ(c->columnByFieldName("ADI")->width(), 123);
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
        // A closed source keeps its columns.
        c->addColumn("GONE");
        c->dataSet()->close();
        RemoveUnboundDBColumns(view);
        RemoveUnboundServerModeColumns(view);
        // Three is ADI, KODU and the GONE added again: with the source closed, neither remover
        // drops anything.
        EXPECT_EQ(c->columnCount(), 3);
        FreeGridView(view);
    }
}

TEST_P(ReportSqlTest, FreeingAViewLeavesAServerSourceAndFreesItsOwnDataSource)
{
    nv::db::ServerModeDataSet *source = nullptr;
    nv::grid::TableView *server = serverView("SELECT KODU, ADI FROM CARI", &source);
    QPointer<nv::grid::TableView> serverAlive(server);
    // FreeGridView takes the pointer by reference and nulls it. It deletes the view but leaves the
    // server source open with all four rows, and a second call on the null pointer must do
    // nothing.
    FreeGridView(server);
    EXPECT_EQ(server, nullptr);
    EXPECT_TRUE(serverAlive.isNull());
    ASSERT_TRUE(source->isActive());
    EXPECT_EQ(source->recordCount(), 4);
    FreeGridView(server);

    nv::grid::TableView *bound = dataView("SELECT KODU, ADI FROM CARI");
    QPointer<nv::grid::DataSource> own(bound->controller()->dataSource());
    QPointer<nv::db::DataSet> query(own->dataSet());
    ASSERT_FALSE(own.isNull());
    // The data source the view made for itself is parented to the window. Freeing the view deletes
    // that source but keeps the query it wrapped.
    EXPECT_EQ(own->parent(), window.get());
    FreeGridView(bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_TRUE(own.isNull());
    EXPECT_FALSE(query.isNull());
    FreeGridView(bound);

    // A data source the caller gave later is only detached.
    nv::grid::TableView *other = dataView("SELECT KODU FROM CARI");
    // This source lives on the stack, so freeing the view must not delete it, and its query stays
    // set.
    nv::grid::DataSource given(query.data());
    other->controller()->setDataSource(&given);
    FreeGridView(other);
    EXPECT_EQ(given.dataSet(), query.data());
}

// Each parameterized test runs once for every back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, ReportSqlTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
