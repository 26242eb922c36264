/*
 * Small helpers over the libpq connection under a QPSQL database: server notices routed to one
 * process-wide handler, a dead-connection check, password hashing on the client, the table and
 * constraint named by a failed query, and the mapping of SQLSTATE codes to ErrorKind. The handler
 * is held atomically so it may be set on one thread while a notice arrives on another, and notices
 * raised on other threads are posted to the application's thread.
 */
#include "platform/db/postgres/postgres_support.h"
#include "platform/db/postgres/pg_statement.h"

#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <libpq-fe.h>

namespace nv::db {

namespace {
std::atomic<ServerNoticeHandler> g_noticeHandler{nullptr};
} // namespace

void setServerNoticeHandler(ServerNoticeHandler handler)
{
    g_noticeHandler = handler;
}

} // namespace nv::db

namespace nv::db::postgres {

namespace {
void receiveNotice(void *, const char *message)
{
    // The handler is read once into a local, so a concurrent reset cannot leave a null call.
    const ServerNoticeHandler handler = g_noticeHandler;
    if (!handler)
        return;
    const QString text = QString::fromUtf8(message).trimmed();
    // A worker's session hands it to the application's thread, where the logs are written.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        handler(text);
    else
        QMetaObject::invokeMethod(app, [handler, text] { handler(text); }, Qt::QueuedConnection);
}
} // namespace

void routeNotices(const QSqlDatabase &db)
{
    if (PGconn *c = connectionOf(db))
        PQsetNoticeProcessor(c, &receiveNotice, nullptr);
}

bool connectionBad(const QSqlDatabase &db)
{
    // A closed database counts as bad; an open one whose handle is not a libpq connection does
    // not.
    if (!db.isOpen())
        return true;
    PGconn *c = connectionOf(db);
    return c && PQstatus(c) == CONNECTION_BAD;
}

QString encryptedPassword(const QSqlDatabase &db, const QString &role, const QString &password)
{
    PGconn *c = connectionOf(db);
    if (!c)
        return {};
    // Returns null on failure; the result is freed with PQfreemem once copied.
    char *hashed = PQencryptPasswordConn(c, password.toUtf8().constData(),
                                         role.toUtf8().constData(), "scram-sha-256");
    if (!hashed)
        return {};
    const QString out = QString::fromUtf8(hashed);
    PQfreemem(hashed);
    return out;
}

void errorObjects(const QSqlQuery &q, QString *table, QString *constraint)
{
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    // Only a result whose handle is a libpq result is read; fields the server did not send leave
    // the outputs untouched.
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

ErrorKind errorKindOfState(const QString &code)
{
    // The whole 08 class and three 57P codes count as a lost connection; any unlisted code is
    // Other.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
        || code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return ErrorKind::ConnectionLost;
    if (code == QLatin1String("23505"))
        return ErrorKind::UniqueKey;
    if (code == QLatin1String("23502"))
        return ErrorKind::NotNull;
    if (code == QLatin1String("23503"))
        return ErrorKind::ForeignKey;
    if (code == QLatin1String("57014"))
        return ErrorKind::Timeout;
    return ErrorKind::Other;
}

} // namespace nv::db::postgres
