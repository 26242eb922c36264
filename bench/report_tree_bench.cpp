// report_tree_bench: the report tree frame loading 5,000 rows of RT_REPORTS (50 categories of
// 99 reports, one category hidden by a rights row) through its rights query, beside a bare
// SELECT of the same rows filling a QTreeWidget by hand. On a SQLite file, and on PostgreSQL
// when NV_TEST_PG_HOST, NV_TEST_PG_PORT, NV_TEST_PG_DB and NV_TEST_PG_USER name a server (the
// schema kesrasetup is made there and dropped). Goal: under 1 s per load on each back end.
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "bench_backends.h"
#include "platform/db/connection.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/windows/report_tree.h"
#include "platform/ui/tree_list.h"

#include <QTreeWidgetItemIterator>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUuid>

#include <algorithm>
#include <cstdio>

using namespace nv;

namespace
{

constexpr int kRuns = 5;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void seed(db::Connection &c)
{
    for (const char *t : {"RT_USERRIGHTS", "RT_REPORTS"})
        core::CreateTableIfMissing(*core::SetupTableCatalog().table(QLatin1String(t)), &c);
    db::TransactionScope work(c);
    const QString sql = QStringLiteral(
        "INSERT INTO RT_REPORTS (GUID, TITLE, MODULEID, REPORTTYPE, MASTERGUID, ORDERNO) "
        "VALUES (:G, :T, 1, :R, :M, :O)");
    for (int k = 0; k < 50; ++k) {
        const QString cat = reporting::GuidText(QUuid::createUuid());
        c.execute(sql, {{"G", cat}, {"T", QStringLiteral("Grup %1").arg(k)}, {"R", 0},
                        {"M", QString()}, {"O", k * 100}});
        for (int r = 1; r < 100; ++r)
            c.execute(sql, {{"G", reporting::GuidText(QUuid::createUuid())},
                            {"T", QStringLiteral("Rapor %1").arg(r)}, {"R", 1}, {"M", cat},
                            {"O", k * 100 + r}});
    }
    c.execute(QStringLiteral("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) "
                             "SELECT 'G', 0, MIN(REPORTID) FROM RT_REPORTS"));
    work.commit();
}

// The same rows without rights, placed by hand.
int bareLoad(db::Connection &c, QTreeWidget &tree)
{
    tree.clear();
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT TITLE, GUID, MASTERGUID FROM RT_REPORTS "
                                            "WHERE MODULEID = 1 ORDER BY ORDERNO"),
                             {}, true);
    QHash<QString, QTreeWidgetItem *> byGuid;
    int n = 0;
    while (q.next()) {
        QTreeWidgetItem *parent = byGuid.value(q.value(2).toString());
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, q.value(0).toString());
        byGuid.insert(q.value(1).toString(), item);
        ++n;
    }
    return n;
}

void run(const char *name, db::Connection &c)
{
    seed(c);
    reporting::TfrmTree frame;
    QTreeWidget bare;
    double best = 1e9, bestBare = 1e9;
    int nodes = 0, bareNodes = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        frame.PrepareReports(&c, nullptr, QStringLiteral("G"), &c, QStringLiteral("KESRASETUP"), 1);
        best = std::min(best, ms(t));
        t.start();
        bareNodes = bareLoad(c, bare);
        bestBare = std::min(bestBare, ms(t));
    }
    for (QTreeWidgetItemIterator it(frame.TTree); *it; ++it)
        ++nodes;
    std::printf("%-10s tree load (rights, %d nodes): %8.1f ms   bare load (%d rows): %8.1f ms   "
                "goal < 1000 ms: %s\n",
                name, nodes, best, bareNodes, bestBare, best < 1000 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchdb::onEachBackend([](const char *name, db::Connection &c) { run(name, c); },
                           QStringLiteral("KESRASETUP.DB"), QStringLiteral("kesrasetup"));
    return 0;
}
