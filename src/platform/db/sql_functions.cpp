/*
 * Makes C++ callables callable from SQL on a SQLite connection. Registering gives SQLite a heap
 * copy of the function as the user data of the name. SQLite then runs call, which converts the
 * arguments with valueOf, invokes the copy and turns its QVariant into a SQLite result. SQLite
 * runs destroy when it drops the copy.
 */
#include "platform/db/sql_functions.h"

#include "platform/db/connection.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace nv::db
{

namespace
{
QVariant valueOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

void call(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *fn = static_cast<SqlFunction *>(sqlite3_user_data(ctx));
    QVariantList args;
    for (int i = 0; i < argc; ++i)
        args << valueOf(argv[i]);
    try {
        const QVariant r = (*fn)(args);
        switch (r.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_result_null(ctx);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        // A bool result reaches SQL as 1 or 0, since SQLite has no boolean type.
        case QMetaType::Bool:
            sqlite3_result_int64(ctx, r.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_result_double(ctx, r.toDouble());
            break;
        default: {
            // Any other type that is null, such as a null QString, gives SQL NULL. The rest go as
            // UTF-8 text, which SQLite copies (SQLITE_TRANSIENT) because u dies with this block.
            if (r.isNull()) {
                sqlite3_result_null(ctx);
                break;
            }
            const QByteArray u = r.toString().toUtf8();
            sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        }
    } catch (const std::exception &e) {
        // A thrown std::exception becomes an SQL error carrying its message, so the statement
        // fails and the exception does not cross SQLite's C frames.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void destroy(void *p)
{
    // SQLite calls this when the registration is replaced or the connection closes, freeing the
    // copy made in registerOnHandle.
    delete static_cast<SqlFunction *>(p);
}
} // namespace

static void registerOnHandle(Connection &connection, const QString &name, int argumentCount,
                             SqlFunction function);

void registerSqliteFunction(Connection &connection, const QString &name, int argumentCount,
                            SqlFunction function)
{
    if (connection.backend() != Backend::SQLite)
        throw DbError(ErrorKind::Other, QStringLiteral("SQLite connection expected"));
    // Opening first makes sure the driver has a handle to register on.
    connection.open();
    registerOnHandle(connection, name, argumentCount, function);
    // A reconnect gets the function again.
    connection.addOpenStep(name, [name, argumentCount, function](Connection &c) {
        registerOnHandle(c, name, argumentCount, function);
    });
}

static void registerOnHandle(Connection &connection, const QString &name, int argumentCount,
                             SqlFunction function)
{
    const QVariant v = connection.qsql().driver()->handle();
    // The driver gives its handle as a QVariant holding a sqlite3*; any other type name means it
    // is not the SQLite driver.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(ErrorKind::Other, QStringLiteral("SQLite handle not available"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.data());
    auto *fn = new SqlFunction(std::move(function));
    const QByteArray n = name.toUtf8();
    if (sqlite3_create_function_v2(h, n.constData(), argumentCount, SQLITE_UTF8, fn, call, nullptr,
                                   nullptr, destroy) != SQLITE_OK)
        throw DbError(ErrorKind::Other, QStringLiteral("Fonksiyon tanımlanamadı: ") + name);
}

} // namespace nv::db
