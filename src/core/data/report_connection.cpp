#include "core/data/report_connection.h"

#include "core/data/schema_upkeep.h"
#include "core/data/setup_database.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "platform/db/connection_string.h"
#include "platform/db/postgres/postgres_support.h"
#include "platform/deployment.h"
#include "platform/error.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace nv::core {

namespace {

const QString kSetupSchema = QStringLiteral("kesrasetup");
// The logins of the report roles the program made, by schema: readable by the program's role
// only.
const QString kLogins = QStringLiteral("public.nv_report_logins");

// The text after its leading blanks and comments (a block comment with another opened in it is
// left, as the back ends read nesting differently).
QString afterLeadingComments(const QString &sql)
{
    qsizetype i = 0;
    for (;;) {
        while (i < sql.size() && sql[i].isSpace())
            ++i;
        if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                return {};
            i = end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype inner = sql.indexOf(QLatin1String("/*"), i + 2);
            if (end < 0 || (inner >= 0 && inner < end))
                return sql.mid(i);
            i = end + 2;
        } else {
            return sql.mid(i).trimmed();
        }
    }
}

// One query: a SELECT, or WITH ... and a SELECT with no statement that writes in it.
bool isReportQuery(const QString &sql, db::Backend backend)
{
    if (!IsSingleStatement(sql, backend))
        return false;
    const QString text = afterLeadingComments(sql);
    if (IsOneSelect(text, backend))
        return true;
    if (!text.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive)
        || (text.size() > 4 && (text[4].isLetterOrNumber() || text[4] == u'_'))
        || !IsSingleStatement(text, backend) || !HasSqlWord(text, QStringLiteral("SELECT")))
        return false;
    for (const char *word : {"INTO", "INSERT", "UPDATE", "DELETE", "MERGE"})
        if (HasSqlWord(text, QString::fromLatin1(word)))
            return false;
    return true;
}

struct Login {
    QString name;
    QString password;
};

// Per main connection string and login: what was found and granted, once a run.
QHash<QString, Login> &resolved()
{
    static QHash<QString, Login> h;
    return h;
}

QString scalar(db::Connection &c, const QString &sql, const db::Params &params = {})
{
    QSqlQuery q = c.runQuery(sql, params, true);
    return q.next() ? q.value(0).toString() : QString();
}

// A role name of the server for the schema of this database (roles are the server's, so the
// database is part of it); a long one ends in a hash of the whole.
QString roleNameFor(const QString &database, const QString &schema)
{
    QString name = database.toLower() + u'_' + schema + QStringLiteral("_rapor");
    if (name.size() > 63)
        name = name.left(46) + u'_'
               + QString::fromLatin1(
                   QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return name;
}

Login storedLogin(db::Connection &c, const QString &schema)
{
    // Read from the catalogue, not with to_regclass: after waiting for the lock, the session's
    // cache of names can still miss the table another program made meanwhile.
    if (scalar(c, QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = :S AND tablename = :T"),
               {{QStringLiteral("S"), kLogins.section(u'.', 0, 0)},
                {QStringLiteral("T"), kLogins.section(u'.', 1)}})
        != QLatin1String("1"))
        return {};
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT LOGIN, PASSWORD FROM ") + kLogins
                                 + QStringLiteral(" WHERE SCHEMA_NAME = :S"),
                             {{QStringLiteral("S"), schema}}, true);
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

// The report role of the schema: the one made before, or a new one when the program's role may
// make roles; none otherwise.
Login companyReportRole(db::Connection &c, const QString &schema)
{
    Login login = storedLogin(c, schema);
    if (!login.name.isEmpty())
        return login;
    if (scalar(c, QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles "
                                 "WHERE rolname = current_user"))
        != QLatin1String("true"))
        return {};
    const db::Dialect &d = c.dialect();
    SharedSchemaScope scope(c);
    login = storedLogin(c, schema);
    if (!login.name.isEmpty())
        return login;
    login.name = roleNameFor(scalar(c, QStringLiteral("SELECT current_database()")), schema);
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    login.password = QString::fromLatin1(bytes.toHex());
    const QString hashed = db::postgres::encryptedPassword(c.qsql(), login.name, login.password);
    if (hashed.isEmpty())
        return {};
    c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kLogins
              + QStringLiteral(" (SCHEMA_NAME text PRIMARY KEY, LOGIN text NOT NULL, "
                               "PASSWORD text NOT NULL)"));
    c.execute(QStringLiteral("REVOKE ALL ON ") + kLogins + QStringLiteral(" FROM PUBLIC"));
    const bool exists =
        scalar(c, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :R"),
               {{QStringLiteral("R"), login.name}})
        == QLatin1String("1");
    c.execute(QStringLiteral("%1 ROLE %2 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT "
                             "PASSWORD %3")
                  .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
                       d.quoteIdent(login.name), SqlQuote(hashed)));
    c.execute(QStringLiteral("INSERT INTO ") + kLogins
                  + QStringLiteral(" (SCHEMA_NAME, LOGIN, PASSWORD) VALUES (:S, :L, :P)"),
              {{QStringLiteral("S"), schema},
               {QStringLiteral("L"), login.name},
               {QStringLiteral("P"), login.password}});
    scope.commit();
    return login;
}

// What the report role reads: the schema's tables (those made later too) and the setup
// schema's report tables. The program's role owns them; what it cannot grant stays refused.
void grantReads(db::Connection &c, const QString &schema, const QString &role)
{
    const db::Dialect &d = c.dialect();
    const QString r = d.quoteIdent(role);
    QStringList statements;
    const auto onSchema = [&](const QString &s) {
        statements << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(d.quoteIdent(s), r);
    };
    onSchema(schema);
    if (schema != kSetupSchema) {
        statements << QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2")
                          .arg(d.quoteIdent(schema), r)
                   << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON "
                                     "TABLES TO %2")
                          .arg(d.quoteIdent(schema), r);
        if (scalar(c, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = :S"),
                   {{QStringLiteral("S"), kSetupSchema}})
            == QLatin1String("1"))
            onSchema(kSetupSchema);
    }
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = :S "
                                            "AND tablename LIKE 'rt\\_%'"),
                             {{QStringLiteral("S"), kSetupSchema}}, true);
    while (q.next())
        statements << QStringLiteral("GRANT SELECT ON %1.%2 TO %3")
                          .arg(d.quoteIdent(kSetupSchema), d.quoteIdent(q.value(0).toString()), r);
    // Two programs granting the same at once would collide on the catalogue row.
    SharedSchemaScope scope(c);
    for (const QString &s : std::as_const(statements)) {
        db::TransactionScope one(c);
        try {
            c.execute(s);
            one.commit();
        } catch (const db::DbError &e) {
            one.rollback();
            UpkeepLog(QStringLiteral("Rapor rolü: ") + s + QStringLiteral(": ") + e.message());
        }
    }
    scope.commit();
}

} // namespace

void InstallReportQueryCheck()
{
    db::setReportQueryCheck(&isReportQuery);
}

db::Connection &ReportConnectionOf(db::Connection &connection)
{
    db::Connection *twin = connection.reportTwin();
    const QString section = QStringLiteral("Report Connection");
    Login login{deploymentValue(section, QStringLiteral("Login")).trimmed(),
                deploymentValue(section, QStringLiteral("Password"))};
    if (connection.backend() == db::Backend::PostgreSQL) {
        const QString schema = connection.defaultDatabase().toLower();
        const QString key = connection.connectionString() + u'\n' + login.name;
        auto it = resolved().constFind(key);
        if (it != resolved().constEnd()) {
            login = *it;
        } else if (!schema.isEmpty()) {
            try {
                if (login.name.isEmpty())
                    login = companyReportRole(connection, schema);
                if (!login.name.isEmpty()) {
                    // A login that reads more (one another company uses too) gets nothing.
                    connection.checkReportRole(login.name);
                    grantReads(connection, schema, login.name);
                    resolved().insert(key, login);
                }
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &e) {
                // The twin refuses to open without a role, or as one that reads more, naming
                // the setting.
                UpkeepLog(QStringLiteral("Rapor rolü: ") + exceptionText(e));
                if (deploymentValue(section, QStringLiteral("Login")).trimmed().isEmpty())
                    login = {};
            }
        }
    }
    twin->setReportLogin(login.name, login.password);
    return *twin;
}

} // namespace nv::core
