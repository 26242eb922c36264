/*
 * Takes the next number of a counter with one INSERT ... ON CONFLICT ... RETURNING statement, so
 * the counter is read and moved in the same step.
 */
#include "core/text/keys.h"

#include "platform/db/dataset.h"

namespace nv::core {

qint64 TakeNextKey(db::Connection &connection, const QString &name, qint64 floor)
{
    db::DataSet ds;
    ds.setConnection(&connection);
    // The stored SIRANO is the next number to hand out. With stored 5 and floor 1, it stores 6 and
    // returns 5.
    ds.setCommandText(QStringLiteral(
        "INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (:NAME, :FLOOR + 1) "
        "ON CONFLICT (TABLENAME) DO UPDATE SET SIRANO = CASE WHEN "
        "COALESCE(SAYACLAR.SIRANO, 0) > :FLOOR THEN SAYACLAR.SIRANO ELSE :FLOOR END + 1 "
        "RETURNING SIRANO - 1 AS NEXTKEY"));
    ds.setParam(QStringLiteral("NAME"), name);
    ds.setParam(QStringLiteral("FLOOR"), floor);
    ds.open();
    if (ds.isEmpty())
        throw Error(QStringLiteral("SAYACLAR: no number for ") + name);
    return ds.fields(0)->asLargeInt();
}

} // namespace nv::core
