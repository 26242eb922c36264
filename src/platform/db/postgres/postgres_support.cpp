#include "platform/db/postgres/postgres_support.h"

#include <QSqlDriver>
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

} // namespace nv::db::postgres
