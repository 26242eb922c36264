// The report preview: the grid filter as SQL (each text also run), the data of a run (server
// mode, background fetch, grid mode, summaries), saved views, and the grid page's outputs.
#include "report_preview_fixture.h"
#include "modal_script.h"
#include "window_input.h"

#include "platform/db/server_mode_dataset.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/navigator.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/status_bar.h"
#include "reporting/routines/report_sql.h"
#include "reporting/windows/grid_designer.h"
#include "forms/base/modal.h"

#include <QAction>
#include <QToolButton>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableWidget>

using namespace nvtest;
using nv::grid::FilterCriteria;
using nv::grid::FilterLogic;
using nv::grid::FilterOperator;
using nv::reporting::PreviewFilterToSql;

namespace
{

// Collapses the blanks and removes the blank after an opening bracket, so "( ADI  LIKE 'a%')"
// becomes "(ADI LIKE 'a%')".
QString simplified(const QString &s)
{
    return s.simplified().replace("( ", "(");
}

// One filter case: a builder for the criteria, the expected text on each back end, and the KODU
// values that the text selects, in ascending order.
struct FilterCase {
    const char *name;
    std::function<void(FilterCriteria &)> build;
    // The text on SQLite and on PostgreSQL (blanks simplified); empty: no condition.
    QString sqlite, postgres;
    QList<int> rows;
};

} // namespace

class ReportPreviewFilterTest : public ReportPreviewTest
{
};

TEST_P(ReportPreviewFilterTest, GridFilterTextsByFieldKindAndTheirRows)
{
    nv::db::DataSet ds;
    ds.setConnection(cnn.get());
    ds.setCommandText("SELECT * FROM SATIS");
    ds.open();
    // The HH:MM display format makes a SAAT condition compare the time of day. The two HH:MM cases
    // below rest on this.
    ds.findField("SAAT")->displayFormat = "HH:MM";
    // dt gives a moment of the given day in March 2024. lit gives the back end's date literal of
    // that day.
    const auto dt = [](int d, int h = 0, int m = 0) {
        return QVariant(QDateTime(QDate(2024, 3, d), QTime(h, m)));
    };
    const auto lit = [this](int d) { return cnn->dialect().dateLiteral(QDate(2024, 3, d)); };
    // The time values sit on 1 January 2024, so only the hour and the minute can matter.
    const auto time = [](int h, int m) { return QVariant(QDateTime(QDate(2024, 1, 1), QTime(h, m))); };
    const std::vector<FilterCase> cases = {
        {"text gets the wildcard",
         [](FilterCriteria &f) { f.root().addCondition("ADI", FilterOperator::Equal, "abc"); },
         "(ADI LIKE 'abc%')", "(ADI LIKE 'abc%')", {1, 2}},
        {"<> keeps the plain comparison",
         [](FilterCriteria &f) { f.root().addCondition("ADI", FilterOperator::NotEqual, "abc"); },
         "(ADI <> 'abc')", "(ADI <> 'abc')", {2, 3}},
        {"= empty is null",
         [](FilterCriteria &f) { f.root().addCondition("ADI", FilterOperator::Equal, QString()); },
         "(ADI IS NULL)", "(ADI IS NULL)", {4}},
        {"> empty adds nothing",
         [](FilterCriteria &f) { f.root().addCondition("ADI", FilterOperator::Greater, QString()); },
         "", "", {1, 2, 3, 4}},
        {"Boolean true",
         [](FilterCriteria &f) { f.root().addCondition("AKTIF", FilterOperator::Equal, true); },
         "(AKTIF <> 0)", "(AKTIF <> FALSE)", {1, 3}},
        {"a text holding False stays",
         [](FilterCriteria &f) { f.root().addCondition("ADI", FilterOperator::Like, "FalseX%"); },
         "(ADI LIKE 'FalseX%')", "(ADI LIKE 'FalseX%')", {3}},
        {"decimal comma",
         [](FilterCriteria &f) { f.root().addCondition("TUTAR", FilterOperator::Equal, "1,5"); },
         "(TUTAR = 1.5)", "(TUTAR = 1.5)", {1, 3}},
        {"one day, the evening included",
         [&](FilterCriteria &f) { f.root().addCondition("TARIH", FilterOperator::Equal, dt(5, 12)); },
         "(TARIH >= " + lit(5) + " AND TARIH < " + lit(6) + ")",
         "(TARIH >= " + lit(5) + " AND TARIH < " + lit(6) + ")", {2}},
        {"a range of days, the last one whole",
         [&](FilterCriteria &f) {
             // Between day 4 and day 5 gives "< day 6" as the upper bound, so the whole of day 5
             // is included.
             f.root().addCondition("TARIH", FilterOperator::Between, dt(4), dt(5));
         },
         "(TARIH >= " + lit(4) + " AND TARIH < " + lit(6) + ")",
         "(TARIH >= " + lit(4) + " AND TARIH < " + lit(6) + ")", {1, 2}},
        {"HH:MM by its time of day",
         [&](FilterCriteria &f) { f.root().addCondition("SAAT", FilterOperator::Equal, time(8, 30)); },
         "", "", {1, 4}},
        {"HH:MM 00:00 adds nothing",
         [&](FilterCriteria &f) { f.root().addCondition("SAAT", FilterOperator::Equal, time(0, 0)); },
         "", "", {1, 2, 3, 4}},
        {"nested negated list",
         [](FilterCriteria &f) {
             f.root().addCondition("AKTIF", FilterOperator::Equal, true);
             // A NotOr list becomes NOT (a OR b). Its conditions are joined by AND to the root's
             // condition before it.
             nv::grid::FilterList &l = f.root().addList(FilterLogic::NotOr);
             l.addCondition("ADI", FilterOperator::Equal, "abc");
             // The integer 4 on KODU is written as the quoted literal '4'.
             l.addCondition("KODU", FilterOperator::Equal, 4);
         },
         "(AKTIF <> 0) AND NOT ((ADI LIKE 'abc%') OR (KODU = '4'))",
         "(AKTIF <> FALSE) AND NOT ((ADI LIKE 'abc%') OR (KODU = '4'))", {3}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        FilterCriteria f;
        c.build(f);
        QStringList refused;
        // refused collects the conditions that could not be turned into SQL. No case here may
        // refuse any.
        const QString text = PreviewFilterToSql(f, &ds, cnn->dialect(), &refused);
        EXPECT_TRUE(refused.isEmpty()) << refused.join(';').toStdString();
        const QString expected = postgres() ? c.postgres : c.sqlite;
        // The 08:30 case is the HH:MM one whose rows lack 2. It is only checked for "08:30", since
        // its exact text is not fixed here. The 00:00 case is compared exactly, with the empty
        // text.
        if (QString(c.name).startsWith("HH:MM") && !c.rows.contains(2))
            EXPECT_TRUE(text.contains("08:30")) << text.toStdString();
        else
            EXPECT_EQ(simplified(text), expected) << text.toStdString();
        QList<int> rows;
        // The condition is run over the same query as a subquery. With WHERE 1=1, an empty text
        // adds nothing and all rows come back.
        const QString sql = "SELECT KODU FROM (SELECT * FROM SATIS) T WHERE 1=1" +
                            (text.isEmpty() ? QString() : " AND " + text) + " ORDER BY KODU";
        for (const QString &v : firstColumn(*cnn, sql))
            rows << v.toInt();
        EXPECT_EQ(rows, c.rows) << sql.toStdString();
    }
}

TEST_P(ReportPreviewFilterTest, AFloatThatIsNoNumberIsRefused)
{
    nv::db::DataSet ds;
    ds.setConnection(cnn.get());
    ds.setCommandText("SELECT * FROM SATIS");
    ds.open();
    FilterCriteria f;
    f.root().addCondition("TUTAR", FilterOperator::Equal, "bir");
    QStringList refused;
    // "bir" is no number, so it gives no text at all, and exactly one condition is reported as
    // refused.
    EXPECT_EQ(PreviewFilterToSql(f, &ds, cnn->dialect(), &refused), "");
    EXPECT_EQ(refused.size(), 1);
}

TEST(ReportPreviewDates, LiteralsOfTheDayAndTheTimeOfDay)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(23, 30, 10));
    // The back end's literal of the day: the time is cut off.
    for (auto b : {nv::db::Backend::SQLite, nv::db::Backend::PostgreSQL}) {
        const nv::db::Dialect &d = nv::db::Dialect::of(b);
        // Only the date is passed, so the day literal holds none of the time 23:30:10.
        EXPECT_EQ(nv::reporting::DateToSqlLiteral(t.date(), d), d.dateLiteral(QDate(2024, 3, 5)));
        EXPECT_FALSE(nv::reporting::DateToSqlLiteral(t.date(), d).contains("23"));
    }
    // The time literal keeps only hours and minutes: 23:30:10 becomes '23:30'.
    EXPECT_EQ(nv::reporting::DateTimeToSqlLiteral(t), "'23:30'");
}

// --- the data of a run -------------------------------------------------------------------------------

TEST_P(ReportPreviewFilterTest, TheWindowShowsItsPartsAndTheBackgroundRows)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Satış Listesi"));
    EXPECT_EQ(w->grpReporTitle->text(), QString::fromUtf8("Satış Listesi"));
    // The report title is drawn bold at 17 pixels.
    EXPECT_EQ(w->grpReporTitle->font().pixelSize(), 17);
    EXPECT_TRUE(w->grpReporTitle->font().bold());
    // The window holds four pages, and the Çapraz tab stays hidden for this report.
    EXPECT_EQ(w->PC->count(), 4);
    EXPECT_FALSE(w->rTabCapraz->isVisible());
    QStringList tabs;
    for (auto *t : w->Ribbon->tabs())
        tabs << t->caption();
    EXPECT_EQ(tabs, (QStringList{"Grid", QString::fromUtf8("Çapraz"), "Fast-Report", "Norvani Excel"}));
    EXPECT_EQ(w->SBar->panelCount(), 4);
    EXPECT_FALSE(w->SBar->isPanelVisible(1));
    EXPECT_TRUE(w->SBar->isPanelVisible(3));
    // The stored report names no key field, so the grid uses the fetched data set rather than
    // server mode.
    EXPECT_FALSE(nv::reporting::IsServerModeView(w->FGridView));
    // The run's view over the navigator that steers it.
    EXPECT_EQ(w->cxGrid1->view(), w->FGridView);
    EXPECT_EQ(w->cxGrid1->navigator()->controller(), w->FGridView->controller());
    EXPECT_EQ(w->cxGrid1->navigator()->infoMask(), "[RecordIndex] / [RecordCount]");
    // Grid mode is on for a run without summaries. The progress bar is hidden once the fetch is
    // done.
    EXPECT_TRUE(w->gridMode());
    EXPECT_TRUE(w->ProgressBar1->isHidden());
    EXPECT_EQ(shownCodes(w).size(), 4);
    // The command text ends with a blank.
    EXPECT_EQ(w->AdoText(), "SELECT * FROM SATIS ");
    // The copy is the window's: the caller's definition stays.
    EXPECT_NE(w->Designer, org.get());
    EXPECT_EQ(w->OrgDesigner, org.get());
    // Without a copy the window takes the definition over.
    auto taken = stored();
    // release() hands the definition to the test. Run without a copy, the window owns it, and
    // run() clears the caller's pointer.
    TNorReportDesigner *t = taken.release();
    TFReportingToolPreview *w2 = run(t, false);
    ASSERT_TRUE(w2);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(w2->Designer, w2->OrgDesigner.data());
}

// A report's SQL through the preview: refused before it is sent, or run by a role that reaches
// neither the server's files nor another session; an ordinary report still runs.
TEST_P(ReportPreviewFilterTest, HostileReportSqlReachesNoFileAndNoOtherSession)
{
    if (!postgres())
        GTEST_SKIP() << "the server's files and sessions";
    // A second session, whose backend pid is kept, shows later whether it still lives.
    nv::db::Connection other;
    other.setConnectionString(cnn->connectionString());
    const QString pid = firstColumn(other, "SELECT pg_backend_pid()").value(0);
    const QString file = home->file("id.txt");
    // Error, warning and information prompts are allowed, so a refusal shown as a prompt does not
    // fail the test.
    for (auto kind : {nv::prompt::Kind::Error, nv::prompt::Kind::Warning,
                      nv::prompt::Kind::Information})
        allowPrompts(kind);
    int refusedUnsent = 0;
    // Each statement would write a server file, end the other session, or read a server file. Each
    // is tried as a report's SQL.
    for (const QString &sql :
         {"COPY (SELECT 1) TO PROGRAM 'id > " + file + "'", "COPY (SELECT 1) TO '" + file + "'",
          "SELECT pg_terminate_backend(" + pid + ") AS KODU",
          QStringLiteral("SELECT CAST(pg_read_file('/etc/hostname') AS int) AS KODU"),
          QStringLiteral("SELECT lo_import('/etc/hostname') AS KODU")}) {
        SCOPED_TRACE(sql.toStdString());
        auto d = newReport(QStringLiteral("Kötü"));
        d->SetReportSql(sql);
        TNorReportDesigner *p = d.get();
        // A refusal comes either as a thrown nv::Error or as a shown prompt. Both carry "tek bir
        // sorgu", and together they must reach at least two.
        try {
            TFReportingToolPreview *w = run(p);
            if (w) {
                // If a window opens anyway, it shows no rows.
                EXPECT_TRUE(shownCodes(w).isEmpty());
            }
        } catch (const nv::Error &e) {
            refusedUnsent += e.message().contains("tek bir sorgu") ? 1 : 0;
        }
    }
    // No file was written, and the other session still has the same pid.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(firstColumn(other, "SELECT pg_backend_pid()").value(0), pid);
    // Locks of this database (the view shows the server's), but for the program's own upkeep.
    EXPECT_EQ(firstColumn(other, "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                 "database = (SELECT oid FROM pg_database WHERE datname = "
                                 "current_database()) AND objid <> 1262834514"),
              QStringList({"0"}));
    for (const ShownPrompt &shown : shownPrompts())
        refusedUnsent += shown.text.contains("tek bir sorgu") ? 1 : 0;
    EXPECT_GE(refusedUnsent, 2);
    // An ordinary report still shows its four rows afterwards.
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    EXPECT_EQ(shownCodes(w).size(), 4);
}

TEST_P(ReportPreviewFilterTest, TheProgressBarFollowsTheFetchThenHides)
{
    // This adds KODU 10 to 20000, which is 19991 rows, to the 4 already there.
    cnn->execute("INSERT INTO SATIS (KODU) WITH RECURSIVE c(n) AS (SELECT 10 UNION ALL SELECT n + 1 "
                 "FROM c WHERE n < 20000) SELECT n FROM c");
    auto org = stored();
    TNorReportDesigner *d = org.get();
    // ShowReport is called directly, not through run(), so the handler below is connected while
    // the background fetch still runs. The window is added to the list that teardown closes.
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, true, 0);
    ASSERT_TRUE(w);
    windows.push_back(w);
    bool shown = false;
    int maximum = 0;
    QObject::connect(w->QAdo, &nv::db::DataSet::fetchProgress, w, [&] {
        shown = shown || w->ProgressBar1->isVisible();
        maximum = w->ProgressBar1->maximum();
    });
    waitFetched(w);
    // The bar is required to have shown only when the rows exceed one fetch chunk.
    if (w->QAdo->recordCount() > w->QAdo->fetchChunkSize()) {
        EXPECT_TRUE(shown || maximum > 0);
    }
    EXPECT_EQ(w->QAdo->recordCount(), 4 + 19991);
    EXPECT_TRUE(w->ProgressBar1->isHidden());
}

// Rows that stop coming on a failed read are said, with how many came.
TEST_P(ReportPreviewFilterTest, AFetchThatFailsIsShownWithItsRows)
{
    cnn->execute("INSERT INTO SATIS (KODU) WITH RECURSIVE c(n) AS (SELECT 10 UNION ALL SELECT n + 1 "
                 "FROM c WHERE n < 20000) SELECT n FROM c");
    auto d = newReport(QString::fromUtf8("Kesilen Liste"));
    // The read fails at KODU 15000. On PostgreSQL this is a division by zero. On SQLite, abs of
    // the smallest 64-bit integer overflows.
    d->SetReportSql(postgres() ? "SELECT KODU, 1 / (KODU - 15000) AS B FROM SATIS"
                               : "SELECT KODU, abs(CASE WHEN KODU = 15000 THEN "
                                 "-9223372036854775807 - 1 ELSE KODU END) AS B FROM SATIS");
    // The report is saved and loaded again, so the run uses a stored definition.
    d->SaveReport();
    auto loaded = designer();
    ASSERT_TRUE(loaded->LoadReport(nv::reporting::GuidText(d->ReportId()), true));
    TNorReportDesigner *t = loaded.get();
    expectPrompt(nv::prompt::Kind::Error, QString::fromUtf8("satırdan sonra durdu"));
    TFReportingToolPreview *w = run(t);
    ASSERT_TRUE(w);
    const int rows = w->QAdo->recordCount();
    EXPECT_GT(rows, 0);
    // At most the rows before the failing one can arrive: the 4 first rows plus KODU 10 to 14999,
    // which are 14990.
    EXPECT_LE(rows, 4 + 14990);
    const QString said = w->QAdo->fetchError();
    // The message holds how many rows arrived, and the status panel shows the same words.
    EXPECT_TRUE(said.contains(QString::number(rows))) << said.toStdString();
    EXPECT_TRUE(said.contains(postgres() ? "division by zero" : "integer overflow"))
        << said.toStdString();
    EXPECT_EQ(w->SBar->panelText(0), said);
    // A layout report over those rows stops with the same words.
    const auto source = nv::reporting::NewMasterSource(w->QAdo);
    try {
        source->waitForAllRows();
        ADD_FAILURE() << "the rows were taken as whole";
    } catch (const nv::Error &e) {
        EXPECT_EQ(e.message(), said);
    }
}

TEST_P(ReportPreviewFilterTest, KeyFieldsUseTheServerModeSource)
{
    auto org = stored("KODU");
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    // With KODU as key field the server-mode data set Q is used. QAdo stays closed and the
    // grid-mode action is hidden.
    EXPECT_TRUE(nv::reporting::IsServerModeView(w->FGridView));
    EXPECT_TRUE(w->Q->isActive());
    EXPECT_FALSE(w->QAdo->isActive());
    EXPECT_EQ(w->Q->keyFieldName(), "KODU");
    EXPECT_EQ(w->FGridView->controller()->rowCount(), 4);
    EXPECT_FALSE(w->action("actGridMod")->isVisible());
}

TEST_P(ReportPreviewFilterTest, GridModeSendsTheFilterAndTheSortAndKeepsTheDesignedOrder)
{
    // The designed order: KODU descending.
    auto org = stored({}, ("[" + spelled("KODU") + "]\r\nIndex=0\r\nSortOrder=2\r\nSortIndex=0\r\n\r\n").toUtf8());
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->gridMode());
    EXPECT_EQ(shownCodes(w), (QList<int>{4, 3, 2, 1}));
    nv::grid::GridController *c = w->FGridView->controller();
    // The view's own sort is not the order sent: a grid order is.
    w->FGridOrder.clear();
    FilterCriteria f;
    f.root().addCondition("AKTIF", FilterOperator::Equal, false);
    c->filter()->setCriteria(f);
    waitFetched(w);
    // The filter is sent to the database in a new command, and the rows still come in the designed
    // descending order: 4 then 2.
    EXPECT_TRUE(w->QAdo->commandText().contains("WHERE 1=1 AND")) << w->QAdo->commandText().toStdString();
    EXPECT_TRUE(w->QAdo->commandText().contains("ORDER BY")) << w->QAdo->commandText().toStdString();
    EXPECT_EQ(shownCodes(w), (QList<int>{4, 2}));

    // A value that is no number: refused, the rows stay.
    expectPrompt(nv::prompt::Kind::Information, "Filtre");
    const QString before = w->QAdo->commandText();
    FilterCriteria bad;
    bad.root().addCondition("TUTAR", FilterOperator::Equal, "bir");
    c->filter()->setCriteria(bad);
    EXPECT_EQ(w->QAdo->commandText(), before);
    EXPECT_TRUE(waitFor([&] { return c->filter()->criteria().root().displayText() == f.root().displayText(); }));

    // A sort goes to the database.
    c->setSorting({nv::grid::SortItem{c->columnByFieldName("KODU")->fieldName(), nv::grid::SortOrder::Asc}});
    waitFetched(w);
    EXPECT_TRUE(w->FGridOrder.contains(postgres() ? "kodu" : "KODU")) << w->FGridOrder.toStdString();
    EXPECT_TRUE(w->QAdo->commandText().endsWith("ORDER BY " + w->FGridOrder));
    EXPECT_EQ(shownCodes(w), (QList<int>{2, 4}));
}

TEST_P(ReportPreviewFilterTest, WithSummaryItemsAllRowsLoadAndFilteringSendsNoStatement)
{
    auto org = stored();
    org->SummaryItems << nv::reporting::TNorGridSumItem::CreateItem("FGridViewTUTAR", "", 0, 1);
    // Without a copy: the summaries are the definition's own.
    TNorReportDesigner *d = org.release();
    TFReportingToolPreview *w = run(d, false);
    ASSERT_TRUE(w);
    // Summary items turn grid mode off, so all rows are loaded and the filter works on them
    // without a new statement.
    EXPECT_FALSE(w->gridMode());
    const QString text = w->QAdo->commandText();
    FilterCriteria f;
    // spelled() gives the field name as the grid spells it.
    f.root().addCondition(spelled("AKTIF"), FilterOperator::Equal, true);
    w->FGridView->controller()->filter()->setCriteria(f);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->QAdo->commandText(), text);
    EXPECT_EQ(w->QAdo->recordCount(), 4);
    EXPECT_EQ(shownCodes(w), (QList<int>{1, 3}));
}

TEST_P(ReportPreviewFilterTest, ClosingWhileBusyIsRefused)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    QPointer<TFReportingToolPreview> w = run(d);
    ASSERT_TRUE(w);
    w->FBusy = true;
    EXPECT_FALSE(w->close());
    // Deferred deletes are flushed so the window would be gone if the refused close had deleted
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w);
    w->FBusy = false;
    // Once FBusy is cleared the close goes through, and the window is deleted.
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

// --- saved views ----------------------------------------------------------------------------------------

TEST_P(ReportPreviewFilterTest, AViewStoredInSlotThreeOfACopyKeepsTheOtherTitles)
{
    auto first = newReport(QString::fromUtf8("Satış Listesi"));
    first->SetReportSql("SELECT * FROM SATIS");
    // Only slots 1 and 5 have captions. Slot 3 has no view, so its action is disabled.
    first->setPreviewCaption(1, "Bir");
    first->setPreviewCaption(5, QString::fromUtf8("Beş"));
    first->FForPreview = true;
    first->SaveReport();
    const QString guid = nv::reporting::GuidText(first->ReportId());
    auto org = designer();
    ASSERT_TRUE(org->LoadReport(guid, true));
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->action("actGorunum3")->isEnabled());

    // Grouping, filter, summary and print settings of the view.
    nv::grid::GridController *c = w->FGridView->controller();
    // The view to store: grid mode off, grouping by AKTIF, the filter TUTAR > 1.0 and a print
    // title.
    w->setGridMode(false);
    c->setGrouping({c->columnByFieldName("AKTIF")});
    FilterCriteria f;
    f.root().addCondition(spelled("TUTAR"), FilterOperator::Greater, 1.0);
    c->filter()->setCriteria(f);
    waitFetched(w);
    w->CompPrinter->CompPrinterLink1.settings.title = "Kayıtlı";
    // The views dialog lists slot 1 in row 0 and slot 5 in row 4. Slot 3 is chosen.
    expectModal("FReportingViews", [](QDialog *dlg) {
        auto *v = static_cast<nv::reporting::TFReportingViews *>(dlg);
        EXPECT_EQ(v->Grid->item(0, 0)->text(), "Bir");
        EXPECT_EQ(v->Grid->item(4, 0)->text(), QString::fromUtf8("Beş"));
        v->setFocusedSlot(3);
        v->btnTamam->click();
    });
    w->GorunumuKaydet();
    EXPECT_TRUE(w->action("actGorunum3")->isEnabled());
    EXPECT_TRUE(w->action("actGorunum3")->isChecked());
    EXPECT_EQ(local("VIEW1_TITLE"), QStringList{"Bir"});
    // The chosen slot gets the default title "Görünüm 3", while slots 1 and 5 keep theirs.
    EXPECT_EQ(local("VIEW3_TITLE"), QStringList{QString::fromUtf8("Görünüm 3")});
    EXPECT_EQ(local("VIEW5_TITLE"), QStringList{QString::fromUtf8("Beş")});
    EXPECT_EQ(org->PreviewCaption(3), QString::fromUtf8("Görünüm 3"));
    EXPECT_GT(org->Preview(3).size(), 10);

    // Restoring gives the view back.
    c->setGrouping({});
    c->filter()->clear();
    w->CompPrinter->CompPrinterLink1.settings.title.clear();
    w->RestoreView(3);
    EXPECT_EQ(c->groupedColumns().size(), 1);
    EXPECT_FALSE(c->filter()->criteria().isEmpty());
    EXPECT_EQ(w->CompPrinter->CompPrinterLink1.settings.title, QString::fromUtf8("Kayıtlı"));

    // Foreign bytes: no view to choose, and a forced restore changes nothing.
    w->Designer->setPreview(2, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10));
    w->UpdateViewActions();
    EXPECT_FALSE(w->action("actGorunum2")->isEnabled());
    w->RestoreView(2, true);
    EXPECT_EQ(c->groupedColumns().size(), 1);
}

// The preview run while a modal window is open (as the filter window's "&Raporla" runs it)
// takes clicks and keys beside that window: a row clicked, the next one by a key, and
// "Excel'e Gönder" clicked on its ribbon writes the workbook.
TEST_P(ReportPreviewFilterTest, ThePreviewRunFromAModalWindowTakesClicksAndKeys)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    bool worked = false;
    // The lambda runs while a modal dialog is open, and the preview is opened beside that dialog.
    nvtest::runInModalWindow([&](QDialog *dialog) {
        TFReportingToolPreview *w = run(d);
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        nv::grid::GridController *c = w->FGridView->controller();
        // A click on the centre of the first row's first cell focuses row 0. The Down key then
        // moves the focus to row 1.
        const QModelIndex first = c->modelIndex(c->viewIndex(0, 0));
        ASSERT_TRUE(first.isValid());
        const QRect cell = w->FGridView->visualRect(first);
        nvtest::clickWidget(w->FGridView->viewport(), cell.center());
        EXPECT_EQ(c->focusedRow(), 0);
        nvtest::pressKey(w->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(c->focusedRow(), 1) << "the preview took the key";

        // The ribbon's tool button for the Excel action is clicked like a user would. The save
        // prompt it raises is answered with yan.xlsx.
        QToolButton *excel = nvtest::toolButtonOf(w, w->action("actGridExcel"));
        ASSERT_TRUE(excel);
        expectInput(nv::prompt::Kind::SaveFile, "Excel", home->file("yan.xlsx"));
        nvtest::clickWidget(excel);
        EXPECT_TRUE(allExpectedPromptsShown()) << "the preview took the click";
        EXPECT_TRUE(QFileInfo::exists(home->file("yan.xlsx")));
        EXPECT_TRUE(dialog->isVisible());
        worked = true;
        // Closing the dialog ends its modal loop. The preview must still be open afterwards.
        dialog->done(nv::forms::mrCancel);
    });
    EXPECT_TRUE(worked);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0] && windows[0]->isVisible()) << "the preview stays open";
}

// --- the grid page's outputs ------------------------------------------------------------------------------

TEST_P(ReportPreviewFilterTest, GridPagePdfWorkbookAndWebPage)
{
    auto org = stored();
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);

    const QString pdf = home->file("liste.pdf");
    expectInput(nv::prompt::Kind::SaveFile, "PDF", pdf);
    w->Pdf();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Satış Listesi"))) << text.toStdString();
    EXPECT_TRUE(text.contains("abcd")) << text.toStdString();

    // x.xls is written as x.xlsx, and no .xls file is left.
    expectInput(nv::prompt::Kind::SaveFile, "Excel", home->file("x.xls"));
    w->ExcelGonder();
    EXPECT_TRUE(QFileInfo::exists(home->file("x.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(home->file("x.xls")));
    QProcess py;
    // openpyxl prints the row count, the header row and the type of the first data cell. At least
    // 5 rows are expected, the header plus 4, and an integer KODU.
    py.start("/usr/bin/python3", {"-c",
                         "import sys, openpyxl\n"
                         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                         "print(ws.max_row, [c.value for c in ws[1]], type(ws.cell(2, 1).value).__name__)\n",
                         home->file("x.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QString dump = QString::fromUtf8(py.readAllStandardOutput());
    EXPECT_GE(dump.section(' ', 0, 0).toInt(), 5) << dump.toStdString() << py.readAllStandardError().toStdString();
    EXPECT_TRUE(dump.contains("int")) << dump.toStdString();
    // After saving, the workbook is opened: some launched program gets x.xlsx as an argument.
    EXPECT_TRUE(waitFor([] {
        for (const auto &p : startedPrograms())
            if (p.arguments.join(' ').contains("x.xlsx"))
                return true;
        return false;
    }));

    expectInput(nv::prompt::Kind::SaveFile, "Web", home->file("liste.html"));
    w->WebSayfasi();
    QFile html(home->file("liste.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains("FalseX1"));
    // At least 5 table rows, the header plus the four data rows.
    EXPECT_GE(page.count("<tr"), 5);
}

// --- a grouped layout ------------------------------------------------------------------------------------

// A layout grouping by AKTIF with group-footer sums of TUTAR, whatever the order of layout and
// data: the groups and their sums in the view, and a workbook of every column with all groups
// expanded.
TEST_P(ReportPreviewFilterTest, AGroupedLayoutShowsItsGroupsAndSumsAndItsWorkbookAllRows)
{
    // Builds one layout section per field. GroupIndex -1 leaves a column ungrouped, and only AKTIF
    // gets group 0. TUTAR alone gets a group-footer sum.
    const auto section = [&](const char *field, int index, int group, const char *extra = "") {
        return "[" + spelled(field) + "]\r\nIndex=" + QString::number(index) + "\r\nCaption=" +
               field + "\r\nVisible=1\r\nGroupIndex=" + QString::number(group) + "\r\n" + extra +
               "\r\n";
    };
    const QString ini = section("KODU", 0, -1) + section("ADI", 1, -1) + section("AKTIF", 2, 0) +
                        section("TUTAR", 3, -1,
                                "Summary.GroupFooterKind=1\r\nSummary.GroupFooterFormat=#,##0.00\r\n") +
                        section("TARIH", 4, -1) + section("SAAT", 5, -1);
    auto org = stored({}, "\xEF\xBB\xBF" + ini.toUtf8());
    TNorReportDesigner *d = org.get();
    TFReportingToolPreview *w = run(d);
    ASSERT_TRUE(w);
    nv::grid::GridController *c = w->FGridView->controller();
    QAbstractItemModel *m = w->FGridView->model();
    // For each top-level group row, this gives "group text = footer sum / row count". The footer
    // is read at the last child row of the group.
    const auto groups = [&] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            if (const auto *g = c->groupOf(m->index(r, 0)))
                out << c->groupRowText(m->index(r, 0)) + " = " +
                           c->groupText(m->index(m->rowCount(m->index(r, 0)) - 1, 0, m->index(r, 0)),
                                        nv::grid::SummaryPosition::GroupFooter, 0) +
                           " / " + QString::number(g->count);
        return out;
    };
    // False holds rows 2 and 4, and 2.5 + 3 = 5,50. True holds rows 1 and 3, and 1.5 + 1.5 = 3,00.
    // Both sums use the decimal comma of the footer format.
    const QStringList want{"AKTIF : False = 5,50 / 2", "AKTIF : True = 3,00 / 2"};
    ASSERT_TRUE(c->isGrouped());
    // When the rows are grouped, the view's model is the group proxy.
    EXPECT_EQ(m, static_cast<QAbstractItemModel *>(c->groupProxy()));
    EXPECT_TRUE(c->groupFootersVisible());
    EXPECT_EQ(groups(), want);

    // The layout applied again over the open data: the same.
    nv::reporting::LoadGridDesign(w->FGridView, *d);
    nv::reporting::ApplySummaryItems(w->FGridView, *d);
    m = w->FGridView->model();
    EXPECT_EQ(groups(), want);

    // Collapsed in the view, every row in the workbook under its group.
    c->collapseAll();
    expectInput(nv::prompt::Kind::SaveFile, "Excel", home->file("g.xlsx"));
    w->ExcelGonder();
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows(values_only=True):\n"
                                  "    print('|'.join('' if v is None else str(v) for v in row))\n",
                                  home->file("g.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 1) << py.readAllStandardError().toStdString();
    // The grouped AKTIF column is left out of the header. Its values show as group rows instead.
    EXPECT_EQ(lines[0], "KODU|ADI|TUTAR|TARIH|SAAT");
    QStringList firsts;
    // Takes the first cell and the TUTAR cell. A group row gives "AKTIF : False/", a data row
    // "2/2.5", and a footer row "/5.5".
    for (const QString &l : lines.mid(1))
        firsts << l.section('|', 0, 0).section('|', 0, 0).trimmed() + "/" + l.section('|', 2, 2);
    EXPECT_EQ(firsts, (QStringList{"AKTIF : False/", "2/2.5", "4/3", "/5.5", "AKTIF : True/",
                                   "1/1.5", "3/1.5", "/3"}))
        << lines.join('\n').toStdString();

    // Under a real display (NV_SCREENS=folder) the preview is kept as a picture, groups open.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
        // The groups are expanded, and 300 ms pass for drawing before the window is grabbed.
        c->expandAll();
        QTest::qWait(300);
        w->grab().save(screens + "/r86-grouped-preview.png");
    }
}

// Each test of this suite runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, ReportPreviewFilterTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendParamName());
