#pragma once
// The benchmarks' rows: a SQLite file in a temporary folder, opened on a connection.
#include "platform/db/connection.h"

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

} // namespace benchdb
