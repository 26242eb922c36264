// report_layout_bench: the reporting tool's layout generation from a grid view of 40 visible
// columns grouped at 3 levels (a SQLite file of 10,000 rows), beside building the same bands
// and texts by hand; then the preparation of the generated layout over the 10,000 rows beside
// the engine preparing the hand-made layout over the same rows. Goals: generation under 50 ms;
// preparation within twice the hand-made layout's.
#include "bench_sqlite.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_print_settings.h"
#include "platform/grid/model/grid_style_sheet.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/table_view.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_source.h"
#include "reporting/definitions/report_tool_dm.h"
#include "reporting/definitions/report_tool_layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace nv;
using namespace nv::report;

namespace {

// The group keys come from the row number, so the 10,000 rows give 4 G1 values (r/2500), 40 G2
// values (r/250) and 200 G3 values (r/50).
constexpr int kRows = 10000;
constexpr int kColumns = 40;
// Generation is timed over 20 runs, while preparation is timed over 3.
constexpr int kRuns = 20;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QString field(int c)
{
    return QStringLiteral("K%1").arg(c + 1);
}

// The bands and texts the generator makes for the view, written out by hand.
void handLayout(Report &r)
{
    // Clearing first means each timed run builds the layout from empty, so every run does the same
    // work instead of appending to the previous one.
    r.clear();
    r.dataSourceNames = {QStringLiteral("MasterDataSet")};
    Page *page = r.addPage();
    page->orientation = Orientation::Landscape;
    page->leftMarginMm = page->rightMarginMm = page->topMarginMm = page->bottomMarginMm = 8;
    const double width = page->contentSize().width();
    // The 40 columns share the page's content width equally, so the last cell ends exactly at the
    // right edge.
    const double cell = width / kColumns;
    int memo = 0;
    // Objects are named Memo1, Memo2 and so on in creation order; the counter is local to each
    // call, so every rebuild starts again at Memo1.
    const auto text = [&](Band *b, const QRectF &g, const QString &t) {
        TextObject *o = b->addText(QStringLiteral("Memo%1").arg(++memo), g, t);
        o->font.size = 8;
        o->wordWrap = false;
        return o;
    };
    // `top` stacks the bands in design order: the header starts at 105, the group headers at 235,
    // 265 and 295, the data band at 325, the footer at 348, the group footers at 371, 394 and 417,
    // the summary at 440 and the page footer at 570.
    double top = 0;
    Band *title = page->addBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"));
    title->height = 70;
    text(title, QRectF(0, 49, width, 20), QStringLiteral("[FirmaUnvanı]"));
    text(title, QRectF(0, 0, width, 70), QStringLiteral("[Date] [Time]"));
    text(title, QRectF(300, 0, 200, 32), QStringLiteral("Liste"))->font.size = 16;
    text(title, QRectF(0, 27, width, 20), QStringLiteral("[ReportFilterText]"));
    top += 105;
    Band *header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"));
    header->top = top;
    header->height = 25;
    text(header, QRectF(0, 0, width, 25), QString());
    text(header, QRectF(0, 0, width, 25), QString());
    top += 130;
    // Each group header breaks on its own key field, G1, G2 or G3, in that nesting order.
    for (int g = 0; g < 3; ++g) {
        Band *b = page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader%1").arg(g + 1));
        b->top = top;
        b->height = 30;
        b->condition = QStringLiteral("MasterDataSet.\"G%1\"").arg(g + 1);
        text(b, QRectF(0, 2, width / 2, 22),
             QStringLiteral("G%1 : [MasterDataSet.\"G%1\"]").arg(g + 1));
        top += 30;
    }
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    data->top = top;
    data->dataSource = QStringLiteral("MasterDataSet");
    top += 23;
    Band *footer = page->addBand(BandKind::Footer, QStringLiteral("Footer1"));
    footer->top = top;
    top += 23;
    // Each column gets a caption in the page header and a field text in the data band; columns 0,
    // 4, …, 36 (10 in all) also get a SUM text in the footer.
    for (int c = 0; c < kColumns; ++c) {
        const QRectF g(c * cell, 0, cell, 20);
        text(header, g, field(c));
        TextObject *t = text(data, g, QStringLiteral("[MasterDataSet.\"%1\"]").arg(field(c)));
        // The highlight fires on even lines with the same 235 gray as the grid's ContentEven
        // style, so both layouts shade the same rows.
        t->highlight = {QStringLiteral("<Line> mod 2 = 0"), true, t->font, QColor(235, 235, 235)};
        if (c % 4 == 0)
            text(footer, g, QStringLiteral("[SUM(<MasterDataSet.\"%1\">,MasterData1)]").arg(field(c)));
    }
    for (int g = 0; g < 3; ++g) {
        Band *b = page->addBand(BandKind::GroupFooter, QStringLiteral("GroupFooter%1").arg(g + 1));
        b->top = top;
        // Each group footer is tied to its group header by name, with sums over the same 10
        // columns as the footer.
        b->link = QStringLiteral("GroupHeader%1").arg(g + 1);
        for (int c = 0; c < kColumns; c += 4)
            text(b, QRectF(c * cell, 0, cell, 20),
                 QStringLiteral("[SUM(<MasterDataSet.\"%1\">,MasterData1)]").arg(field(c)));
        top += 23;
    }
    Band *summary = page->addBand(BandKind::ReportSummary, QStringLiteral("ReportSummary1"));
    summary->top = top;
    summary->height = 25;
    text(summary, QRectF(0, 0, width, 25),
         QStringLiteral("Listelenen [MasterData1.Dataset.RecordCount]"));
    top += 130;
    Band *pageFooter = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"));
    pageFooter->top = top;
    pageFooter->height = 25;
    // Of the three full-width texts, only the third one carries the page counter; the other two
    // stay empty.
    for (int i = 0; i < 3; ++i)
        text(pageFooter, QRectF(0, 0, width, 25),
             i == 2 ? QStringLiteral("Sayfa : [Page#]/[TotalPages#]") : QString());
}

struct Timing {
    // `best` starts huge so the first run always replaces it; `mean` adds m/runs each time, so it
    // is the true mean only after all runs.
    double best = 1e18, mean = 0;
};

template <class F> Timing timeRuns(int runs, F &&work)
{
    Timing t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double m = ms(timer);
        t.best = std::min(t.best, m);
        t.mean += m / runs;
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::Connection conn;
    benchdb::openFile(conn, dir);
    QString create = QStringLiteral("CREATE TABLE T (G1 TEXT, G2 TEXT, G3 TEXT");
    QString insert = QStringLiteral("INSERT INTO T VALUES (:G1, :G2, :G3");
    for (int c = 0; c < kColumns; ++c) {
        // Every fourth column is REAL, and these are exactly the columns that get summed; all the
        // others are TEXT.
        create += QStringLiteral(", %1 %2").arg(field(c), c % 4 == 0 ? "REAL" : "TEXT");
        insert += QStringLiteral(", :%1").arg(field(c));
    }
    conn.execute(create + u')');
    // One transaction around all 10,000 inserts.
    conn.beginTrans();
    for (int r = 0; r < kRows; ++r) {
        db::Params p{{QStringLiteral("G1"), QStringLiteral("Bölge %1").arg(r / 2500)},
                     {QStringLiteral("G2"), QStringLiteral("Şehir %1").arg(r / 250)},
                     {QStringLiteral("G3"), QStringLiteral("Şube %1").arg(r / 50)}};
        for (int c = 0; c < kColumns; ++c)
            p.insert(field(c), c % 4 == 0 ? QVariant(r * 1.25 + c)
                                          : QVariant(QStringLiteral("S%1/%2").arg(r).arg(c)));
        conn.execute(insert + u')', p);
    }
    conn.commitTrans();

    db::DataSet rows;
    rows.setConnection(&conn);
    // Rows are sorted by the three group keys, the order in which the grouped bands expect them.
    rows.setCommandText(QStringLiteral("SELECT * FROM T ORDER BY G1, G2, G3"));
    rows.open();
    grid::DataSource source;
    source.setDataSet(&rows);
    grid::TableView view;
    grid::GridController *c = view.controller();
    c->setDataSource(&source);
    // Clears any existing columns first, so the view holds only G1–G3 and the 40 K columns.
    c->clearColumns();
    for (const char *g : {"G1", "G2", "G3"})
        c->addColumn(QString::fromLatin1(g))->setWidth(80);
    QList<grid::SummaryItem> footers;
    for (int k = 0; k < kColumns; ++k) {
        // Column widths cycle through 60, 70 and 80.
        c->addColumn(field(k))->setWidth(60 + k % 3 * 10);
        if (k % 4 == 0)
            footers << grid::SummaryItem{field(k), grid::SummaryKind::Sum, QString()};
    }
    c->setGrouping({c->columnByFieldName("G1"), c->columnByFieldName("G2"),
                    c->columnByFieldName("G3")});
    c->summary()->setItems(grid::SummaryPosition::Footer, footers);
    // The same sum items serve the footer and the group footers, matching the hand-made layout.
    c->summary()->setItems(grid::SummaryPosition::GroupFooter, footers);
    // Zebra rows, as the hand-made layout has them.
    grid::StyleRepository styles;
    grid::GridStyleSheet sheet;
    grid::GridStyle *even = styles.addStyle(QStringLiteral("even"));
    even->setColor(QColor(235, 235, 235));
    sheet.setStyle(grid::StylePart::ContentEven, even);
    c->setStyleSheet(&sheet);

    grid::PrintSettings settings;
    reporting::GridLayoutInput in;
    in.view = c;
    in.settings = &settings;
    in.title = QStringLiteral("Liste");
    in.pixelsPerInch = 96;

    Report generated;
    // The same Report is regenerated on each run, so only the last generated layout is kept.
    const Timing gen = timeRuns(kRuns, [&] { reporting::buildGridLayout(generated, in); });
    Report hand;
    const Timing byHand = timeRuns(kRuns, [&] { handLayout(hand); });
    std::printf("generation, %d columns, 3 group levels: best %.2f ms, mean %.2f ms "
                "(goal < 50 ms); by hand: best %.2f ms, mean %.2f ms\n",
                kColumns, gen.best, gen.mean, byHand.best, byHand.mean);

    int texts = 0;
    for (const auto &b : generated.pages().at(0)->bands())
        texts += int(b->objects().size());
    std::printf("generated: %zu bands, %d objects\n", generated.pages().at(0)->bands().size(),
                texts);

    DataSetSource master(&rows);
    ReportEngine genEngine(generated);
    // Both engines share one source and one value callback, so any difference in preparation time
    // comes from the layouts alone.
    genEngine.valueCallback = reporting::GeneratedLayoutValue;
    genEngine.bindSource(QStringLiteral("MasterDataSet"), &master);
    ReportEngine handEngine(hand);
    handEngine.valueCallback = reporting::GeneratedLayoutValue;
    handEngine.bindSource(QStringLiteral("MasterDataSet"), &master);
    bool ok = true;
    // `prepare()` is evaluated before `&& ok`, so every run still prepares after a failure, and
    // `ok` stays false once any run fails.
    const Timing prepGen = timeRuns(3, [&] { ok = genEngine.prepare() && ok; });
    const Timing prepHand = timeRuns(3, [&] { ok = handEngine.prepare() && ok; });
    if (!ok) {
        std::fprintf(stderr, "preparation failed: %s %s\n", qPrintable(genEngine.errorText()),
                     qPrintable(handEngine.errorText()));
        return 1;
    }
    // The ratio compares best times, not means.
    const double ratio = prepGen.best / prepHand.best;
    std::printf("preparation over %d rows: generated %.0f ms (%zu pages), hand-made %.0f ms "
                "(%zu pages), ratio %.2f (goal <= 2)\n",
                kRows, prepGen.best, genEngine.prepared().pages.size(), prepHand.best,
                handEngine.prepared().pages.size(), ratio);
    // Generation is judged by its mean, preparation by the ratio of best times; failing either
    // goal exits with 2.
    return gen.mean < 50 && ratio <= 2 ? 0 : 2;
}
