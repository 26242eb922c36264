#pragma once
#include "platform/db/db_error.h"

#include <QSqlDatabase>

class QSqlQuery;

namespace nv::db::postgres {

// True when the server connection behind `db` is gone.
bool connectionBad(const QSqlDatabase &db);

// The table and constraint the server named with the failure of `q`; left as they are when it
// named none.
void errorObjects(const QSqlQuery &q, QString *table, QString *constraint);

// The password as the server keeps it (SCRAM), worked out on the client so the clear text is
// never sent; empty when the connection cannot do it.
QString encryptedPassword(const QSqlDatabase &db, const QString &role, const QString &password);

// The kind of failure a server's SQLSTATE tells; a dead connection is also told by its state.
ErrorKind errorKindOfState(const QString &code);

// The server's notices and warnings of the session behind `db` go to the handler set with
// setServerNoticeHandler (on the application's thread), not to standard error.
void routeNotices(const QSqlDatabase &db);

} // namespace nv::db::postgres
