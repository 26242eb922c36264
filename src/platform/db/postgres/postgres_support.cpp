#include "platform/db/postgres/postgres_support.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <libpq-fe.h>

namespace nv::db::postgres {

bool connectionBad(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return true;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "PGconn*") != 0)
        return false;
    PGconn *c = *static_cast<PGconn *const *>(v.data());
    return !c || PQstatus(c) == CONNECTION_BAD;
}

void errorObjects(const QSqlQuery &q, QString *table, QString *constraint)
{
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "pg_result*") != 0)
        return;
    const PGresult *r = *static_cast<PGresult *const *>(v.data());
    if (!r)
        return;
    if (const char *t = PQresultErrorField(r, PG_DIAG_TABLE_NAME))
        *table = QString::fromUtf8(t);
    if (const char *c = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME))
        *constraint = QString::fromUtf8(c);
}

} // namespace nv::db::postgres
