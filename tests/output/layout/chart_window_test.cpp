// The chart window over the shared query: bars over dates, pies otherwise, the summary tab
// grouped by X through the back end, and the landscape print.
#include "core/data/fsdm.h"
#include "cups_server.h"
#include "forms/base/form_registry.h"
#include "output/layout/chart_window.h"
#include "output/values/output_state.h"
#include "output/output_windows.h"
#include "report_fixture.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QThread>

using namespace nv::core;
using namespace nv::output;
using namespace outtest;
using nv::prompt::Kind;

namespace
{

// Fixture for the chart window tests, run once per back end. It holds at most one window at a time
// in `window`, and TearDown frees whatever is still held there.
class ChartWindowTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // When the base fixture skipped or failed fatally, no output state is reset and no window
        // is registered.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The output state is reset before the output windows are registered, so each test
        // registers into a fresh state.
        resetOutputState();
        RegisterOutputWindows();
    }
    void TearDown() override
    {
        // Tests that free the window themselves set `window` to null, so only a window still held
        // is freed here.
        if (window)
            nv::forms::FreeForm(window);
        // The state is reset again after the window is freed, so the next test does not see this
        // test's state.
        resetOutputState();
        ReportTest::TearDown();
    }
    // The shared query over `sql`, and the chart window shown over it.
    TFGrafik *show(const QString &sql)
    {
        // The shared query is closed, given the new text and reopened before the window is made,
        // so the window is built over the new rows.
        FSDM->q->close();
        FSDM->q->setCommandText(sql);
        FSDM->q->open();
        // The pointer is overwritten without freeing the old window, so a test that shows more
        // than once must free and null `window` first, as
        // SummaryGroupsByXAndDetailBringsTheRowsBack does.
        window = nv::forms::MakeForm<TFGrafik>();
        window->show();
        return window;
    }
    // The field names of a list, in upper case (PostgreSQL gives unquoted names folded).
    static QStringList items(const QComboBox *c)
    {
        QStringList out;
        // Upper-casing lets one expected list hold on every back end, whatever case the driver
        // reports.
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i).toUpper();
        return out;
    }
    // The pie's slices as "label=value".
    QStringList slices() const
    {
        QStringList out;
        for (const QPieSlice *s : window->Series2->slices())
            out << s->label() + u'=' + QString::number(s->value());
        return out;
    }
    // The pie's values by their X text (the slice label without its percentage).
    QMap<QString, double> sums() const
    {
        QMap<QString, double> out;
        for (const QPieSlice *s : window->Series2->slices())
            out[s->label().section(u' ', 0, -3)] = s->value();
        return out;
    }
    // The pie's X texts in slice order.
    QStringList xTexts() const
    {
        QStringList out;
        for (const QPieSlice *s : window->Series2->slices())
            out << s->label().section(u' ', 0, -3);
        return out;
    }
    // The window as a picture, once the chart has laid itself out.
    void grabTo(const QString &file)
    {
        // Five rounds of event processing with 20 ms pauses, about 100 ms in all, run before the
        // grab.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        window->grab().save(file);
    }
    // Each row gets a 1-based ID in list order, plus AD and ADET from the pair. GRUP is "G1" for
    // odd IDs and "G0" for even ones. For {b,3},{a,1},{a,2} the IDs are 1, 2 and 3 and the groups
    // are G1, G0 and G1.
    void addItems(const std::vector<std::pair<QString, int>> &rows)
    {
        int id = 0;
        for (const auto &[ad, adet] : rows)
            addRow(
                {{"ID", ++id}, {"AD", ad}, {"GRUP", QString("G%1").arg(id % 2)}, {"ADET", adet}});
    }

    // The window under test, or null when none is held.
    TFGrafik *window = nullptr;
};

// The rows go in by ID out of date order, so the expected bar order shows that the chart sorts by
// the date.
TEST_P(ChartWindowTest, DateTimeXDrawsOneBarPerRowInDateOrder)
{
    const struct {
        QDateTime at;
        double tutar;
    } rows[] = {{QDateTime(QDate(2024, 3, 15), QTime(10, 0)), 5},
                {QDateTime(QDate(2024, 1, 2), QTime(9, 0)), 7},
                {QDateTime(QDate(2024, 3, 15), QTime(12, 0)), 3},
                {QDateTime(QDate(2023, 3, 15), QTime(8, 0)), 1},
                {QDateTime(QDate(2024, 8, 30), QTime(8, 0)), 2.5}};
    int id = 0;
    for (const auto &r : rows)
        addRow({{"ID", ++id}, {"TARIH", r.at}, {"TUTAR", r.tutar}});
    show("SELECT TARIH, TUTAR FROM R ORDER BY ID");

    // Only the date is offered as X and only the number as Y.
    EXPECT_EQ(items(window->cbXFields), QStringList({"TARIH"}));
    EXPECT_EQ(items(window->cbYFields), QStringList({"TUTAR"}));
    // A date X makes the bar series active and leaves the pie inactive.
    EXPECT_TRUE(window->isActive(window->Series1));
    EXPECT_FALSE(window->isActive(window->Series2));
    EXPECT_TRUE(window->isMaximized());
    // Each row keeps its bar: a day shown again differs by zero-width spaces only.
    QStringList shown;
    for (QString c : window->AxisX->categories())
        shown << c.remove(QChar(0x200B));
    // The year is not part of the text, so the 2023 day and the two 2024 rows on the same day all
    // read "15 Mar". The zero-width spaces stripped above are what keep them apart as separate
    // categories.
    EXPECT_EQ(shown, QStringList({"15 Mar", "02 Oca", "15 Mar", "15 Mar", "30 Ağu"}));
    EXPECT_EQ(window->AxisX->count(), 5);
    QList<double> values;
    for (int i = 0; i < window->Series1Bar->count(); ++i)
        values << window->Series1Bar->at(i);
    // These are the values in date order: 2023-03-15 gives 1, 2024-01-02 gives 7, 2024-03-15 at
    // 10:00 gives 5 and at 12:00 gives 3, and 2024-08-30 gives 2.5.
    EXPECT_EQ(values, QList<double>({1, 7, 5, 3, 2.5}));
    EXPECT_EQ(window->Series1Bar->color(), QColor(0, 128, 255));
    EXPECT_TRUE(window->Series1->isLabelsVisible());
    // Bars carry their own labels, and with them the legend is hidden.
    EXPECT_FALSE(window->chart()->legend()->isVisible());
    // Under a real display (xvfb-run, NV_SCREENS=folder) the window is kept as a picture.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
        grabTo(screens + "/chart.png");
}

TEST_P(ChartWindowTest, OtherXDrawsAPieWithPercentagesAndValuesInTheLegend)
{
    // "b" goes in before "a", yet the slices come out ordered by X text.
    addItems({{"b", 3}, {"a", 1}});
    show("SELECT AD AS ADI, ADET FROM R ORDER BY ID");

    EXPECT_EQ(items(window->cbXFields), QStringList({"ADI"}));
    EXPECT_EQ(items(window->cbYFields), QStringList({"ADET"}));
    EXPECT_TRUE(window->isActive(window->Series2));
    EXPECT_FALSE(window->isActive(window->Series1));
    // Each percentage is the slice's share of the total, 1+3=4: 1/4 is 25 % and 3/4 is 75 %. The
    // slice value stays the raw ADET.
    EXPECT_EQ(slices(), QStringList({"a 25 %=1", "b 75 %=3"}));
    QLegend *legend = window->chart()->legend();
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->alignment(), Qt::AlignRight);
    QStringList labels;
    for (const QLegendMarker *m : legend->markers(window->Series2))
        labels << m->label().simplified();
    // The legend shows each X with its raw value and without the percentage.
    EXPECT_EQ(labels, QStringList({"a 1", "b 3"}));
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
        grabTo(screens + "/chart-pie.png");
}

// Neither AD nor GRUP is numeric, so both land in the X list and the Y list is empty.
TEST_P(ChartWindowTest, NoNumericFieldDrawsNothingAndSaysNothing)
{
    addItems({{"a", 1}});
    show("SELECT AD, GRUP FROM R");
    EXPECT_EQ(items(window->cbXFields), QStringList({"AD", "GRUP"}));
    EXPECT_EQ(window->cbYFields->count(), 0);
    EXPECT_TRUE(window->chart()->series().isEmpty());
    // Drawing with no Y field adds no series, raises no prompt and leaves the window open.
    window->BtnPost->click();
    EXPECT_TRUE(window->chart()->series().isEmpty());
    EXPECT_TRUE(window->isVisible()); // drawing keeps the window open
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(ChartWindowTest, SummaryGroupsByXAndDetailBringsTheRowsBack)
{
    // Grouped by AD the values are a=1+2=3, b=3 and c=4. The detail pie has one slice per row, so
    // it has four.
    addItems({{"b", 3}, {"a", 1}, {"a", 2}, {"c", 4}});
    // Trailing ORDER BY, ORDER BY inside a sub-query, a name with a blank, and a trailing ";".
    // The name with a blank is written as the program quotes names.
    const QString soyAd = FSDM->DB->dialect().quoteIdent("SOY AD");
    const struct {
        QString sql;
        const char *x;
    } cases[] = {
        {"SELECT AD AS ADI, ADET FROM R ORDER BY ADI", "ADI"},
        {"SELECT ADI, ADET FROM (SELECT AD AS ADI, ADET FROM R ORDER BY ID) S ORDER BY ADI DESC;",
         "ADI"},
        {"SELECT AD AS " + soyAd + ", ADET FROM R", "SOY AD"},
    };
    const QMap<QString, double> grouped{{"a", 3}, {"b", 3}, {"c", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        show(c.sql);
        EXPECT_EQ(items(window->cbXFields), QStringList({c.x}));
        EXPECT_EQ(window->Series2->count(), 4);
        // The second tab switches the chart to the summary query `qOzet`, which GrafikDataSet()
        // then returns. It holds one record per X.
        window->tcDetayOzet->setCurrentIndex(1);
        EXPECT_EQ(GrafikDataSet(), window->qOzet);
        EXPECT_EQ(window->qOzet->recordCount(), 3);
        EXPECT_EQ(sums(), grouped);
        // Going back to the first tab returns the chart to the shared query and its four-row pie.
        window->tcDetayOzet->setCurrentIndex(0);
        EXPECT_EQ(GrafikDataSet(), FSDM->q);
        EXPECT_EQ(window->Series2->count(), 4);
        // Each case frees its window before the next show(), because show() overwrites the
        // pointer.
        nv::forms::FreeForm(window);
        window = nullptr;
    }
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(ChartWindowTest, ChangingAFieldDrawsAgain)
{
    // Rows with IDs 1, 2 and 3 get GRUP G1, G0 and G1. The slices are sorted by X text, so ADI
    // gives a, a, b and GRUP gives G0, G1, G1.
    addItems({{"b", 3}, {"a", 1}, {"a", 2}});
    show("SELECT AD AS ADI, GRUP, ADET FROM R ORDER BY ID");
    EXPECT_EQ(xTexts(), QStringList({"a", "a", "b"}));
    // The second X entry is GRUP.
    window->cbXFields->setCurrentIndex(1);
    EXPECT_EQ(xTexts(), QStringList({"G0", "G1", "G1"}));
    // The summary follows the chosen X.
    window->tcDetayOzet->setCurrentIndex(1);
    // For X=GRUP, G0 holds ID 2 with 1, and G1 holds IDs 1 and 3 with 3+2=5.
    EXPECT_EQ(sums(), (QMap<QString, double>{{"G0", 1}, {"G1", 5}}));
    // Changing X while the summary tab is current keeps the summary query and regroups it by the
    // new field.
    window->cbXFields->setCurrentIndex(0);
    EXPECT_EQ(GrafikDataSet(), window->qOzet);
    EXPECT_EQ(sums(), (QMap<QString, double>{{"a", 3}, {"b", 3}}));
}

TEST_P(ChartWindowTest, FailedSummaryKeepsTheDetailChart)
{
    addItems({{"b", 3}, {"a", 1}});
    show("SELECT AD AS ADI, ADET FROM R ORDER BY ID");
    // Once the table is dropped the summary statement cannot run. The pie drawn before the drop is
    // left as it was.
    FSDM->DB->execute("DROP TABLE R");
    // Exactly one error prompt is scripted for the failing summary.
    nvtest::expectPrompt(Kind::Error, "");
    window->tcDetayOzet->setCurrentIndex(1);
    EXPECT_EQ(GrafikDataSet(), FSDM->q);
    // After the failure the window stays on the detail tab over the shared query.
    EXPECT_EQ(window->tcDetayOzet->currentIndex(), 0);
    EXPECT_EQ(slices(), QStringList({"a 25 %=1", "b 75 %=3"}));
}

// ChartSummarySql wraps the statement as the sub-query OZET, groups by X and sums Y under Y's own
// name. Only a trailing ORDER BY of the outer query is cut, and a trailing ";" goes with it. An
// ORDER BY inside a sub-query, a string, a comment or a quoted name stays in the text, and so does
// one followed by LIMIT. After a UNION the trailing ORDER BY sorts the whole union, so it is cut
// too.
TEST(ChartSummarySql, CutsOnlyATrailingOrderOfTheOuterQuery)
{
    const auto &pg = nv::db::Dialect::of(nv::db::Backend::PostgreSQL);
    const struct {
        const char *sql, *inner;
    } cases[] = {
        {"SELECT a, b FROM t order  by a", "SELECT a, b FROM t"},
        {"SELECT a, b FROM (SELECT a, b FROM t ORDER BY b) s", nullptr},
        {"SELECT a, 'ORDER BY' AS b FROM t -- ORDER BY a", nullptr},
        {"SELECT a, b FROM t /* ORDER BY a */", nullptr},
        {"SELECT a, b FROM t ORDER BY a LIMIT 5", nullptr},
        {"SELECT a, b FROM t ORDER BY a ;", "SELECT a, b FROM t"},
        {"SELECT \"ORDER\" BY_, b FROM t", nullptr},
        {"SELECT a, b FROM t UNION SELECT a, b FROM u ORDER BY 1",
         "SELECT a, b FROM t UNION SELECT a, b FROM u"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChartSummarySql(c.sql, "a", "b", pg),
                  QString("SELECT a, SUM(b) AS b FROM (%1\n) AS OZET GROUP BY a")
                      .arg(c.inner ? c.inner : c.sql))
            << c.sql;
    // A name with a blank is quoted and, for PostgreSQL, folded to lower case, while a plain Y
    // such as x stays bare.
    EXPECT_EQ(ChartSummarySql("SELECT 1", "SOY AD", "x", pg),
              "SELECT \"soy ad\", SUM(x) AS x FROM (SELECT 1\n) AS OZET GROUP BY \"soy ad\"");
}

TEST_P(ChartWindowTest, WindowIsRegisteredByClassName)
{
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFGrafik"));
}

// The print goes to a queue of the private CUPS daemon, whose listener keeps the PDF.
class ChartPrintTest : public ChartWindowTest
{
protected:
    // Printing needs the CUPS daemon and pdfinfo, and the test is skipped without them. The job
    // list is cleared first, so jobs() holds only this test's print. Then the two-row pie is
    // shown.
    void SetUp() override
    {
        ChartWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NV_REQUIRE_CUPS();
        // pdfinfo reads the page count and page size of the printed PDF.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        server = nvtest::CupsServer::instance();
        server->clearJobs();
        addItems({{"b", 3}, {"a", 1}});
        show("SELECT AD AS ADI, ADET FROM R ORDER BY ID");
    }
    nvtest::CupsServer *server = nullptr;
};

TEST_P(ChartPrintTest, NoPrintsNothing)
{
    // Without a Yes no printer is asked for (an unscripted prompt fails the test).
    nvtest::expectPrompt(Kind::Question, "Grafik Yazdırılacaktır. Emin misiniz ?",
                         nv::prompt::Answer::No);
    window->BtnYazdir->click();
    // Answering No sends no job to the queue.
    EXPECT_TRUE(server->jobs().isEmpty());
}

TEST_P(ChartPrintTest, YesPrintsOneLandscapePage)
{
    nvtest::expectPrompt(Kind::Question, "Grafik Yazdırılacaktır. Emin misiniz ?",
                         nv::prompt::Answer::Yes);
    nv::prompt::PrinterChoice choice;
    // The first queue of the private daemon is scripted as the chosen printer.
    choice.printerName = nvtest::CupsServer::queues().first();
    nvtest::expectPrinter(choice);
    window->BtnYazdir->click();
    // The test waits up to 60 s for the job, because the listener receives it asynchronously.
    ASSERT_TRUE(server->waitForJobs(1, 60000));
    home->writeFile("chart.pdf", server->jobs().first());
    QProcess p;
    p.start("pdfinfo", {home->file("chart.pdf")});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // The PDF must have exactly one page.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // A width greater than the height means the page was printed landscape.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    // Printing leaves the chart window open.
    EXPECT_TRUE(window->isVisible());
}

// Both suites run once for each back end in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ChartWindowTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, ChartPrintTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
