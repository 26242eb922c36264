#pragma once
// The benchmarks' rows: a SQLite file in a temporary folder, opened on a connection.
#include "platform/db/connection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace benchdb
{

inline void openFile(nv::db::Connection &conn, const QTemporaryDir &dir)
{
    conn.setConnectionString(
        QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=False")
            .arg(dir.filePath(QStringLiteral("bench.db"))));
    conn.open();
}

// The bare library's read: `sql` run forward-only by QSQLITE on the file, on a connection of
// its own.
inline QSqlQuery bareForwardQuery(const QString &dbPath, const QString &sql)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(dbPath);
    db.open();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(sql);
    return q;
}

} // namespace benchdb
