#include "platform/db/sqlite/sqlite_schema.h"

#include "platform/db/sqlite/sqlite_support.h"

#include <sqlite3.h>

namespace nv::db::sqlite {

SchemaVersion::SchemaVersion(const QSqlDatabase &db)
{
    auto *h = static_cast<sqlite3 *>(rawHandle(db));
    m_failed = !h;
    for (int i = 0; h && !m_failed; ++i) {
        const char *name = sqlite3_db_name(h, i);
        if (!name)
            break;
        // Doubling any double quote keeps the database name one quoted identifier.
        const QByteArray sql = "PRAGMA \"" + QByteArray(name).replace('"', "\"\"")
                               + "\".schema_version";
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            m_failed = true;
        if (st)
            m_statements.push_back(st);
    }
}

SchemaVersion::~SchemaVersion()
{
    for (void *st : m_statements)
        sqlite3_finalize(static_cast<sqlite3_stmt *>(st));
}

qint64 SchemaVersion::read()
{
    if (m_failed)
        return -1;
    // With main at 5 and temp at 2 the result is 7, but any statement that gives no row makes the
    // whole read -1. Each statement is reset so the next read steps it afresh.
    qint64 sum = 0;
    for (void *p : m_statements) {
        auto *st = static_cast<sqlite3_stmt *>(p);
        const bool row = sqlite3_step(st) == SQLITE_ROW;
        if (row)
            sum += sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        if (!row)
            return -1;
    }
    return sum;
}

void reloadSchema(const QSqlDatabase &db)
{
    auto *h = static_cast<sqlite3 *>(rawHandle(db));
    if (!h)
        return;
    for (int i = 0; const char *name = sqlite3_db_name(h, i); ++i) {
        // Stepping a statement on the schema table checks the schema's counter first.
        const QByteArray sql = "SELECT 1 FROM \"" + QByteArray(name).replace('"', "\"\"")
                               + "\".sqlite_master LIMIT 1";
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK)
            sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

} // namespace nv::db::sqlite
