// server_mode_bench: a server-mode source over 1,000,000 rows on PostgreSQL (the server named
// by NV_TEST_PG_HOST/PORT/DB/USER) opened on the report twin with a page of 50, then its last
// row read (the last page); beside it a bare QSqlQuery running the same count and last page.
// Goal: open and last page within 1 s.
#include "platform/db/connection.h"
#include "platform/db/dataset_model.h"
#include "platform/db/server_mode_dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

using namespace nv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString host = qEnvironmentVariable("NV_TEST_PG_HOST");
    // Without a host the bench prints a note and exits 0, so a run with no PostgreSQL server does
    // not fail.
    if (host.isEmpty()) {
        std::printf("server_mode_bench: no PostgreSQL (NV_TEST_PG_HOST) given\n");
        return 0;
    }
    // The schema name carries the process id, so runs on the same server each use their own
    // schema, which is dropped at the end.
    const QString schema = QStringLiteral("smbench_%1").arg(QCoreApplication::applicationPid());
    db::Connection admin;
    admin.setConnectionString(QStringLiteral("Provider=PostgreSQL;User ID=%1;Data Source=%2\\%3,%4")
                                  .arg(qEnvironmentVariable("NV_TEST_PG_USER"), host,
                                       qEnvironmentVariable("NV_TEST_PG_DB"),
                                       qEnvironmentVariable("NV_TEST_PG_PORT")));
    admin.execute("CREATE SCHEMA " + schema);
    {
        db::Connection conn;
        conn.setConnectionString(admin.connectionString() + ";Initial Catalog=" + schema);
        conn.execute("CREATE TABLE S (ID integer PRIMARY KEY, AD citext, TUTAR float8)");
        // Fills the table with IDs 1 to 1,000,000; for example, n = 7 gives 'Ad 7' and 3.5.
        conn.execute("INSERT INTO S SELECT n, 'Ad ' || n, n * 0.5 FROM generate_series(1, 1000000) n");
        // Gathers table statistics before any timed query.
        conn.execute("ANALYZE S");
        const QString sql = "SELECT ID, AD, TUTAR FROM S";

        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q(conn.qsql());
            q.exec("SELECT COUNT(*) FROM (" + sql + ") T");
            q.next();
            // OFFSET 999950 with LIMIT 50 reads IDs 999951 to 1000000, the same last page the
            // dataset is asked for.
            q.exec("SELECT * FROM (" + sql + ") T ORDER BY ID LIMIT 50 OFFSET 999950");
            while (q.next()) {
            }
        }
        const double bare = double(t.nsecsElapsed()) / 1e6;

        db::ServerModeDataSet ds;
        db::DataSetModel model(&ds);
        ds.setConnection(conn.reportTwin());
        ds.setCommandText(sql);
        ds.setKeyFieldName("ID");
        ds.setPageSize(50);
        // The twin connection is opened before the timer restarts, so its connect time is left
        // out.
        conn.reportTwin()->open();
        t.restart();
        ds.open();
        const double opened = double(t.nsecsElapsed()) / 1e6;
        // Asking for the last row's index makes the dataset load that page; all is read from the
        // same restart, so it includes the open time.
        const QVariant last = model.index(model.rowCount() - 1, 0).data(Qt::EditRole);
        const double all = double(t.nsecsElapsed()) / 1e6;
        std::printf("PostgreSQL server mode, 1,000,000 rows: open %.0f ms, last page %.0f ms "
                    "(last ID %lld, %d rows); bare QSqlQuery count + last page %.0f ms\n",
                    opened, all, static_cast<long long>(last.toLongLong()), model.rowCount(),
                    bare);
    }
    admin.execute("DROP SCHEMA " + schema + " CASCADE");
    return 0;
}
