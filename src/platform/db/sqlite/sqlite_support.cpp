#include "platform/db/sqlite/sqlite_support.h"

#include "platform/db/db_error.h"
#include "platform/db/dialect.h"
#include "platform/db/local_dates.h"
#include "platform/text/turkish.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlResult>
#include <QVariant>

#include <cstring>
#include <sqlite3.h>

namespace nv::db::sqlite {

namespace {
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

QString textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    return p ? QString::fromUtf8(p, bytes) : QString();
}

int collateNoCase(void *, int la, const void *a, int lb, const void *b)
{
    return turkish::compareNoCaseUtf8(static_cast<const char *>(a), la,
                                      static_cast<const char *>(b), lb);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, turkish::toUpper(textArg(argv[0])));
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, turkish::toLower(textArg(argv[0])));
}

// like(pattern, value [, escape]): the operator "value LIKE pattern".
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QChar esc;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    sqlite3_result_int(ctx, turkish::like(textArg(argv[0]), textArg(argv[1]), esc) ? 1 : 0);
}

int pastDeadline(void *p)
{
    return static_cast<const QDeadlineTimer *>(p)->hasExpired() ? 1 : 0;
}
} // namespace

QString autoincrementColumn(const QString &createSql)
{
    // A whole name (after the start, a space, a comma or a parenthesis), then its declaration.
    static const QRegularExpression declared(
        QStringLiteral(R"re((?<![^\s,(])(?:"((?:[^"]|"")+)"|`([^`]+)`|\[([^\]]+)\]|([^\s,()"`\[\]]+))\s+)re"
                       R"re(INTEGER\s+(?:CONSTRAINT\s+\S+\s+)?PRIMARY\s+KEY\s+AUTOINCREMENT)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declared.match(createSql);
    if (!m.hasMatch())
        return {};
    if (m.capturedLength(1) > 0)
        return m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    for (int i = 2; i <= 4; ++i)
        if (m.capturedLength(i) > 0)
            return m.captured(i);
    return {};
}

void prepareConnection(QSqlDatabase &db, int busyTimeoutMs)
{
    sqlite3 *h = handleOf(db);
    if (!h)
        throw DbError(ErrorKind::Other, QStringLiteral("SQLite handle not available"));
    sqlite3_busy_timeout(h, busyTimeoutMs);
    // Failures tell their exact kind (a foreign key, a primary key, a unique index).
    sqlite3_extended_result_codes(h, 1);
    // The Turkish rules have a collation of their own name, which the text columns declare: a
    // tool without it refuses what needs it instead of reading an index in another order. The
    // functions order no index and may take the place of the built-in ones.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(h, Dialect::sqliteCollationName, SQLITE_UTF8, nullptr,
                                collateNoCase, nullptr);
    sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, fnUpper, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, fnLower, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "like", 2, flags, nullptr, fnLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "like", 3, flags, nullptr, fnLike, nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // A deleted or rewritten value (an old password) does not stay on free pages; a database
    // attached later takes the setting of the main one.
    sqlite3_exec(h, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    // Foreign keys hold as they do on the server.
    if (sqlite3_exec(h, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(ErrorKind::Other, QStringLiteral("SQLite foreign keys cannot be switched on"));
}

namespace {
int onlyReading(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}
} // namespace

void allowOnlyReading(QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    if (!h || sqlite3_set_authorizer(h, onlyReading, nullptr) != SQLITE_OK)
        throw DbError(ErrorKind::Other, QStringLiteral("SQLite authorizer cannot be set"));
}

void *rawHandle(const QSqlDatabase &db)
{
    return handleOf(db);
}

void interruptRaw(void *handle)
{
    if (handle)
        sqlite3_interrupt(static_cast<sqlite3 *>(handle));
}

StatementDeadline::StatementDeadline(const QSqlDatabase &db, int seconds)
{
    if (seconds <= 0)
        return;
    m_handle = handleOf(db);
    if (!m_handle)
        return;
    m_timer = QDeadlineTimer(qint64(seconds) * 1000);
    sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), 10000, pastDeadline, &m_timer);
}

StatementDeadline::~StatementDeadline()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
}

void *statementOf(const QSqlQuery &query)
{
    const QVariant v = query.result() ? query.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.data());
}

bool stepRow(void *statement, QSqlError *error)
{
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        sqlite3 *db = sqlite3_db_handle(stmt);
        *error = QSqlError(QStringLiteral("Unable to fetch row"),
                           QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::ConnectionError,
                           QString::number(rc));
    }
    return false;
}

namespace {
// A column's value of the row, its SQLite type already asked, given to `put` as what the
// QVariant holding it is made of (so that a row's value is made in its place). The statement's
// own value is read directly, as the sqlite3_column_ functions read it (each within the
// connection's mutex and its error check): a connection is used by one thread at a time, and Qt
// opens it without the mutex.
template <class Put>
void giveValue(sqlite3_value *value, int type, QSql::NumericalPrecisionPolicy policy, Put &&put)
{
    switch (type) {
    case SQLITE_INTEGER:
        put(qint64(sqlite3_value_int64(value)));
        return;
    case SQLITE_FLOAT:
        switch (policy) {
        case QSql::LowPrecisionInt32:
            put(sqlite3_value_int(value));
            return;
        case QSql::LowPrecisionInt64:
            put(qint64(sqlite3_value_int64(value)));
            return;
        default:
            put(sqlite3_value_double(value));
            return;
        }
    case SQLITE_NULL:
        put(QMetaType::fromType<QString>());
        return;
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(value));
        put(QByteArray(p, sqlite3_value_bytes(value)));
        return;
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        put(QString::fromUtf8(p, sqlite3_value_bytes(value)));
        return;
    }
    }
}
} // namespace

QVariant columnValue(void *statement, int column, QSql::NumericalPrecisionPolicy policy)
{
    sqlite3_value *value = sqlite3_column_value(static_cast<sqlite3_stmt *>(statement), column);
    QVariant out;
    giveValue(value, sqlite3_value_type(value), policy,
              [&out](auto &&made) { out = QVariant(std::forward<decltype(made)>(made)); });
    return out;
}

void RowReader::read(void *statement, QSql::NumericalPrecisionPolicy policy, size_t columns,
                     std::vector<QVariant> &row)
{
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    row.reserve(row.size() + columns);
    const auto put = [&row](auto &&made) { row.emplace_back(std::forward<decltype(made)>(made)); };
    for (size_t i = 0; i < columns; ++i) {
        sqlite3_value *value = sqlite3_column_value(stmt, int(i));
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL && m_forDataSet) {
            row.emplace_back();
            continue;
        }
        if (type != SQLITE_TEXT) {
            giveValue(value, type, policy, put);
            continue;
        }
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int n = sqlite3_value_bytes(value);
        WallTime w;
        if (i < m_dates.size() && m_dates[i] && readStoredForm(QByteArrayView(p, n), &w)) {
            row.emplace_back(QMetaType::fromType<WallTime>(), &w);
            continue;
        }
        row.emplace_back(m_texts.text(i, p, n));
    }
}

QStringList declaredTypes(const QSqlQuery &query)
{
    QStringList out;
    auto *stmt = static_cast<sqlite3_stmt *>(statementOf(query));
    if (!stmt)
        return out;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char *t = sqlite3_column_decltype(stmt, i);
        out << (t ? QString::fromUtf8(t) : QString());
    }
    return out;
}

} // namespace nv::db::sqlite
