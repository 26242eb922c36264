#pragma once
// Whether the tables a kept statement was prepared on may have changed.
#include <QSqlDatabase>

#include <vector>

namespace nv::db::sqlite {

// The schema counters of a connection's databases (main, temp, attached) added up: any
// change of a table, index or view in one of them changes it. Its statements stay prepared
// until it goes, which must be before the connection closes.
class SchemaVersion
{
public:
    explicit SchemaVersion(const QSqlDatabase &db);
    ~SchemaVersion();
    SchemaVersion(const SchemaVersion &) = delete;
    SchemaVersion &operator=(const SchemaVersion &) = delete;
    // -1 when it cannot be read (the report twin refuses PRAGMA).
    qint64 read();

private:
    std::vector<void *> m_statements;
    bool m_failed = false;
};

// Makes the connection read the schema of each of its databases again. Qt's driver sizes a
// row by the columns of the statement as first prepared: one that SQLite prepares anew for a
// table another connection changed would be read past its end.
void reloadSchema(const QSqlDatabase &db);

} // namespace nv::db::sqlite
