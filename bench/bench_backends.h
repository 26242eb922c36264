#pragma once
// The benchmarks' two back ends: a SQLite file in a folder of its own, and, when
// NV_TEST_PG_HOST, NV_TEST_PG_PORT, NV_TEST_PG_DB and NV_TEST_PG_USER name a server, a schema
// made there for the run and dropped after it, with a role that only reads it for the report twin.
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

namespace benchdb
{

// `body(name, connection)` on each back end. An empty `schema` is one named after the process.
template <class Body>
void onEachBackend(Body body, const QString &sqliteFile = QStringLiteral("bench.db"),
                   QString schema = {})
{
    {
        QTemporaryDir dir;
        nv::db::Connection conn;
        conn.setConnectionString(
            QStringLiteral("Provider=SQLite;Data Source=%1").arg(dir.filePath(sqliteFile)));
        conn.open();
        body("SQLite", conn);
    }
    const QString host = qEnvironmentVariable("NV_TEST_PG_HOST");
    if (host.isEmpty())
        return;
    if (schema.isEmpty())
        schema = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
    nv::db::Connection admin;
    admin.setConnectionString(QStringLiteral("Provider=PostgreSQL;User ID=%1;Data Source=%2\\%3,%4")
                                  .arg(qEnvironmentVariable("NV_TEST_PG_USER"), host,
                                       qEnvironmentVariable("NV_TEST_PG_DB"),
                                       qEnvironmentVariable("NV_TEST_PG_PORT")));
    admin.execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    admin.execute("CREATE SCHEMA " + schema);
    const QString reader = schema + QStringLiteral("_okur");
    admin.execute("DROP ROLE IF EXISTS " + reader);
    admin.execute("CREATE ROLE " + reader + " LOGIN");
    admin.execute("GRANT USAGE ON SCHEMA " + schema + " TO " + reader);
    admin.execute("ALTER DEFAULT PRIVILEGES IN SCHEMA " + schema + " GRANT SELECT ON TABLES TO "
                  + reader);
    {
        nv::db::Connection conn;
        conn.setConnectionString(admin.connectionString() + ";Initial Catalog=" + schema);
        conn.reportTwin()->setReportLogin(reader, QStringLiteral("-"));
        body("PostgreSQL", conn);
    }
    admin.execute("DROP SCHEMA " + schema + " CASCADE");
    admin.execute("DROP OWNED BY " + reader);
    admin.execute("DROP ROLE " + reader);
}

} // namespace benchdb
