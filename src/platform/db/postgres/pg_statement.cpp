/*
 * Runs one SQL text over the libpq connection under a QPSQL database and hands the caller its
 * columns once, then each row, decoded from the server's text format into QVariants. The text's
 * :NAME parameters are first rewritten to numbered ones and bound as text or binary values. Rows
 * come either in single-row mode from one PQsendQueryParams, or in FETCH batches from a cursor
 * declared inside a transaction this code opens; a guard object drains pending results, rolls back
 * and releases advisory locks whenever that path is left. Every failure becomes a DbError through
 * one helper that reads the SQLSTATE and the connection's status.
 */
#include "platform/db/postgres/pg_statement.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/local_dates.h"
#include "platform/db/postgres/pg_session.h"
#include "platform/db/postgres/postgres_support.h"

#include <QDateTime>
#include <QSqlDriver>
#include <charconv>
#include <libpq-fe.h>

namespace nv::db::postgres {

pg_conn *connectionOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver's handle is a QVariant holding the connection pointer; either type-name spelling
    // is accepted, and anything else gives null rather than a cast of the wrong type.
    if (!v.isValid()
        || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    // data() points at the stored pointer, hence the single dereference.
    return *static_cast<PGconn *const *>(v.data());
}

void CancelHandle::arm(pg_conn *conn)
{
    // The mutex makes arm, disarm and cancel exclusive, so a cancel from another thread cannot use
    // a cancel object that arm or disarm is freeing; arming again replaces the earlier object, and
    // a null connection leaves the handle disarmed.
    std::lock_guard<std::mutex> g(m_lock);
    if (m_cancel)
        PQfreeCancel(m_cancel);
    m_cancel = conn ? PQgetCancel(conn) : nullptr;
}

void CancelHandle::disarm()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_cancel)
        PQfreeCancel(m_cancel);
    m_cancel = nullptr;
}

bool CancelHandle::cancel()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_cancel)
        return false;
    // PQcancel's error text goes to this local buffer and is dropped; only whether the request was
    // sent is returned.
    char err[256];
    return PQcancel(m_cancel, err, sizeof err) == 1;
}

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The length of a dollar-quote tag ("$tag$" or "$$") starting at `i`; 0 when there is none.
int dollarTag(const QString &s, int i)
{
    // The tag body is name characters that do not start with a digit, so "$1" gives 0 and stays a
    // parameter; for "$ab$", j stops at 3 and the length is 3 - 0 + 1 = 4; for "$$" it is 2.
    int j = i + 1;
    while (j < s.size() && isNameChar(s[j]) && !(j == i + 1 && s[j].isDigit()))
        ++j;
    return j < s.size() && s[j] == u'$' ? j - i + 1 : 0;
}

ErrorKind kindOfState(const QString &code, bool bad)
{
    // A dead connection overrides whatever SQLSTATE the result carried.
    return bad ? ErrorKind::ConnectionLost : errorKindOfState(code);
}

[[noreturn]] void fail(PGconn *conn, const PGresult *r)
{
    const bool bad = PQstatus(conn) == CONNECTION_BAD;
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Without a result or a primary message, the connection's own error message is used.
    QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    const ErrorKind kind = kindOfState(QString::fromLatin1(state ? state : ""), bad);
    // The prefix is added once: a text already holding "Bağlantı " is left as it is.
    if (kind == ErrorKind::ConnectionLost && !text.contains(QLatin1String("Bağlantı ")))
        text = QStringLiteral("Bağlantı koptu: ") + text;
    throw DbError(kind, text, QString::fromLatin1(state ? state : ""));
}

// Runs one of our own commands (BEGIN, ROLLBACK) through the extended protocol and waits for
// its end.
void command(PGconn *conn, const char *sql)
{
    const Result r(PQexecParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
    // A null result counts as a fatal error; a command that returns rows is accepted as well.
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(conn, r.get());
}

// A number in the server's plain form read directly; any other text (a sign, a blank, NaN,
// Infinity, a number out of range) as Qt reads it.
template <class T, class Read>
T numberOf(const char *p, int len, Read qtRead)
{
    T v{};
    const auto [end, ec] = std::from_chars(p, p + len, v);
    // Only a text that from_chars consumes whole is taken directly; anything else, such as " 42"
    // with a leading blank, goes to Qt's reader.
    if (ec == std::errc() && end == p + len)
        return v;
    return qtRead(QByteArray::fromRawData(p, len));
}

double doubleOf(const char *p, int len)
{
    // from_chars reads "inf" and "nan" its own way: those are Qt's.
    const auto qtRead = [](const QByteArray &b) { return b.toDouble(); };
    // Any character other than digits, '.', '-', 'e' or 'E' sends the text to Qt, so "Infinity"
    // and "NaN" never reach from_chars, while "-1.5e3" goes through it and gives -1500.
    for (int i = 0; i < len; ++i) {
        const char c = p[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E'))
            return qtRead(QByteArray::fromRawData(p, len));
    }
    return numberOf<double>(p, len, qtRead);
}

// How the values of a result's rows are made: dates by `dates` or left unmade for the reader
// of the rows, texts shared through `texts` when there are any.
struct Making {
    LocalDates &dates;
    // True hands dates over as WallTime values instead of making them through `dates`.
    bool datesUnmade = false;
    // Null makes every text a fresh QString, as valueOfText does.
    RowTexts *texts = nullptr;
};

// A value of `type` in the server's text form, given to `put` as what the QVariant holding it
// is made of (so that a row's value is made in its place). A date goes as the reader asked for
// it: made, or left for the reader to make.
template <class Put>
void giveValue(Oid type, const char *p, int len, const Making &m, size_t column, Put &&put)
{
    const auto putDate = [&](QDate d, QTime tm) {
        if (m.datesUnmade) {
            const WallTime w{d, tm};
            put(QMetaType::fromType<WallTime>(), &w);
        } else {
            put(m.dates.make(d, tm));
        }
    };
    // Each case decodes the text form of one server type oid; an oid not listed falls to the
    // default and is read as UTF-8 text.
    switch (type) {
    case 16:
        // Only the first character is read: 't' is true, anything else false.
        put(*p == 't');
        return;
    case 20:
        put(numberOf<qlonglong>(p, len, [](const QByteArray &b) { return b.toLongLong(); }));
        return;
    case 21:
    case 23:
    case 26:
        put(numberOf<int>(p, len, [](const QByteArray &b) { return b.toInt(); }));
        return;
    case 700:
    case 701:
    case 1700:
        put(doubleOf(p, len));
        return;
    case 1082: {
        QDate d;
        // The fast ISO reader is tried first; Qt's parser only when it refuses the text.
        if (!readIsoDay(QByteArrayView(p, len), &d))
            d = QDate::fromString(QString::fromLatin1(p, len), Qt::ISODate);
        putDate(d, QTime(0, 0));
        return;
    }
    case 1114:
        if (WallTime w; readStoredForm(QByteArrayView(p, len), &w)) {
            putDate(w.date, w.time);
            return;
        }
        // Failing the stored-form reader, a text of at least 19 characters with a blank at index
        // 10 is split there into a 10-character date and a time from index 11.
        if (len >= 19 && p[10] == ' ') {
            const QString t = QString::fromLatin1(p, len);
            const QDate d = QDate::fromString(QStringView(t).left(10), Qt::ISODate);
            const QTime tm = QTime::fromString(QStringView(t).mid(11), Qt::ISODateWithMs);
            if (d.isValid() && tm.isValid()) {
                putDate(d, tm);
                return;
            }
        }
        // When both readers fail, the text is read as in the zoned case and put as a QDateTime, so
        // datesUnmade does not apply to it.
        [[fallthrough]];
    case 1184: {
        QString t = QString::fromLatin1(p, len);
        // Index 10 becomes 'T' for Qt's ISO form; for the zoned type an offset given as hours
        // only, like "+03", gets ":00" so Qt reads "+03:00", and the value is turned to local
        // time.
        t.replace(10, 1, u'T');
        if (type == 1184 && t.size() > 3 && (t[t.size() - 3] == u'+' || t[t.size() - 3] == u'-'))
            t += QLatin1String(":00");
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (type == 1184)
            dt = dt.toLocalTime();
        put(dt);
        return;
    }
    case 1083:
        put(QTime::fromString(QString::fromLatin1(p, len), Qt::ISODateWithMs));
        return;
    case 17: {
        size_t n = 0;
        // The escaped text is decoded into a buffer from libpq that is copied and then freed with
        // PQfreemem; n receives its length.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &n);
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(n));
        PQfreemem(bytes);
        put(out);
        return;
    }
    default:
        // With a RowTexts, repeated short texts of one column share one QString across rows.
        if (m.texts)
            put(m.texts->text(column, p, len));
        else
            put(QString::fromUtf8(p, len));
        return;
    }
}

QByteArray textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::Double:
        // 17 significant digits let the server read back the same double.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        // Sent without a zone, to the millisecond.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    default:
        // Every other type goes as QVariant's string form in UTF-8.
        return v.toString().toUtf8();
    }
}

std::vector<ResultColumn> columnsOf(const PGresult *r, std::vector<Oid> &types)
{
    std::vector<ResultColumn> cols;
    const int nf = PQnfields(r);
    for (int k = 0; k < nf; ++k) {
        const Oid t = PQftype(r, k);
        // Type oids are appended, not replacing what `types` holds, so the caller calls this once
        // per statement.
        types.push_back(t);
        ResultColumn col;
        col.name = QString::fromUtf8(PQfname(r, k));
        col.kind = kindOfPgType(int(t));
        const int mod = PQfmod(r, k);
        // For these two types the size is the type modifier less 4, e.g. 54 gives 50; a modifier
        // of 4 or less leaves the size unset.
        if ((t == 1043 || t == 1042) && mod > 4)
            col.size = mod - 4;
        cols.push_back(col);
    }
    return cols;
}

std::vector<QVariant> rowOf(const PGresult *r, int at, const std::vector<Oid> &types,
                            const Making &m)
{
    std::vector<QVariant> row;
    row.reserve(types.size());
    // Whatever giveValue passes, a value or a metatype and pointer for WallTime, constructs the
    // QVariant in place at the row's end.
    const auto put = [&row](auto &&...made) {
        row.emplace_back(std::forward<decltype(made)>(made)...);
    };
    for (size_t k = 0; k < types.size(); ++k) {
        // A NULL cell becomes an invalid QVariant, so row positions still match the columns.
        if (PQgetisnull(r, at, int(k)))
            row.emplace_back();
        else
            giveValue(types[k], PQgetvalue(r, at, int(k)), PQgetlength(r, at, int(k)), m, k, put);
    }
    return row;
}

// The cancel handle armed for the statement running on `conn` while it lives.
struct ArmedCancel {
    // Disarms on every exit from the scope, including a thrown DbError, so no cancel can reach a
    // later statement on the connection.
    CancelHandle *h;
    ArmedCancel(CancelHandle *handle, PGconn *conn) : h(handle)
    {
        if (h)
            h->arm(conn);
    }
    ~ArmedCancel()
    {
        if (h)
            h->disarm();
    }
    ArmedCancel(const ArmedCancel &) = delete;
    ArmedCancel &operator=(const ArmedCancel &) = delete;
};

// The statement as a cursor of the open transaction, read `options.cursorRows` rows a FETCH;
// true when it was read to its end.
bool readThroughCursor(PGconn *conn, const QByteArray &text, int paramCount,
                       const char *const *values, const int *lengths, const int *formats,
                       const StatementOptions &options,
                       const std::function<void(std::vector<ResultColumn>)> &onColumns,
                       const std::function<bool(std::vector<QVariant> &&)> &onRow)
{
    // SET LOCAL ends with the transaction the caller opened, leaving the session's time-out as it
    // was; seconds become milliseconds, e.g. 30 gives 30000.
    if (options.timeoutSeconds > 0)
        command(conn, QByteArray("SET LOCAL statement_timeout = "
                                 + QByteArray::number(qint64(options.timeoutSeconds) * 1000))
                          .constData());
    const QByteArray declare = "DECLARE nv_rows NO SCROLL CURSOR FOR " + text;
    {
        // The parameters are bound once, in DECLARE; each FETCH takes none.
        const Result d(PQexecParams(conn, declare.constData(), paramCount, nullptr, values,
                                    lengths, formats, 0));
        if (!d || PQresultStatus(d.get()) != PGRES_COMMAND_OK)
            fail(conn, d.get());
    }
    // Armed only after DECLARE, so a cancel hits the FETCHes that read rows.
    const ArmedCancel armed(options.cancel, conn);
    std::vector<Oid> types;
    LocalDates dates;
    RowTexts texts;
    const Making making{dates, options.datesUnmade, &texts};
    bool columnsGiven = false;
    int rows = 0;
    for (;;) {
        int n = options.cursorRows;
        if (options.maxRows > 0)
            n = std::min(n, options.maxRows - rows);
        const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(n) + " FROM nv_rows";
        const Result f(PQexecParams(conn, fetch.constData(), 0, nullptr, nullptr, nullptr,
                                    nullptr, 0));
        if (!f || PQresultStatus(f.get()) != PGRES_TUPLES_OK)
            fail(conn, f.get());
        // Columns come from the first FETCH even when it holds no rows.
        if (!columnsGiven) {
            onColumns(columnsOf(f.get(), types));
            columnsGiven = true;
        }
        const int got = PQntuples(f.get());
        for (int i = 0; i < got; ++i) {
            ++rows;
            // A reader that stops makes the result false, so the caller does not commit.
            if (!onRow(rowOf(f.get(), i, types, making)))
                return false;
        }
        // A short batch ends the cursor: with cursorRows 100 and exactly 200 rows, a third FETCH
        // gets 0 and returns true.
        if (got < n)
            return true;
        if (options.maxRows > 0 && rows >= options.maxRows)
            return false;
    }
}

} // namespace

QVariant valueOfText(unsigned type, const char *text, int length, LocalDates &dates)
{
    QVariant out;
    // Making{dates} leaves datesUnmade false and texts null, so dates are made and the column
    // index is never used.
    giveValue(type, text, length, Making{dates}, 0, [&out](auto &&...made) {
        out = QVariant(std::forward<decltype(made)>(made)...);
    });
    return out;
}

std::vector<ResultColumn> columnsOfResult(const pg_result *r, std::vector<unsigned> *types)
{
    // `types` must not be null.
    return columnsOf(r, *types);
}

BoundParams::BoundParams(const QStringList &names, const QVariantMap &params)
{
    for (const QString &name : names) {
        QVariant v;
        // Each name is matched case-insensitively against every key; when several keys match, the
        // last in map order wins, and a name with no key binds NULL.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                v = it.value();
        // Byte arrays go as binary format 1 unchanged; every other value as text made by textOf.
        const bool binary = v.typeId() == QMetaType::QByteArray;
        values.push_back(v.isNull() ? QByteArray() : binary ? v.toByteArray() : textOf(v));
        formats.push_back(binary ? 1 : 0);
        lengths.push_back(int(values.back().size()));
        kinds.push_back(v.isNull() ? QMetaType::UnknownType : v.typeId());
    }
    // Pointers are taken once values is complete; a null QByteArray gives a null pointer, which
    // libpq sends as SQL NULL.
    for (const QByteArray &value : values)
        pointers.push_back(value.isNull() ? nullptr : value.constData());
}

QString positionalText(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto copyTo = [&](int end) {
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    // One pass copies quoted strings, comments, dollar-quoted bodies and :: casts unchanged and
    // turns each :name elsewhere into $n; e.g. "SELECT :a, :B, :a::text" gives "SELECT $1, $2,
    // $1::text" with names A and B.
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // E'...' strings take backslash escapes.
            const bool escapes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                                 && (i < 2 || !isNameChar(sql[i - 2]));
            int j = i + 1;
            for (; j < n; ++j) {
                if (escapes && sql[j] == u'\\') {
                    ++j;
                } else if (sql[j] == c) {
                    // A doubled quote stays inside the string.
                    if (j + 1 < n && sql[j + 1] == c)
                        ++j;
                    else
                        break;
                }
            }
            // An unterminated string or quoted name copies the rest of the text.
            copyTo(std::min(n, j + 1));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int end = int(sql.indexOf(u'\n', i));
            copyTo(end < 0 ? n : end);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            copyTo(end < 0 ? n : end + 2);
        } else if (c == u'$' && (i == 0 || !isNameChar(sql[i - 1])) && dollarTag(sql, i) > 0) {
            const int tag = dollarTag(sql, i);
            const int end = int(sql.indexOf(QStringView(sql).mid(i, tag), i + tag));
            copyTo(end < 0 ? n : end + tag);
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            copyTo(i + 2);
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])
                   && (i == 0 || !isNameChar(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int at = int(names->indexOf(name));
            if (at < 0) {
                names->append(name);
                at = int(names->size()) - 1;
            }
            out += u'$' + QString::number(at + 1);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void streamStatement(pg_conn *conn, const QString &sql, const QVariantMap &params,
                     const StatementOptions &options,
                     const std::function<void(std::vector<ResultColumn>)> &onColumns,
                     const std::function<bool(std::vector<QVariant> &&)> &onRow)
{
    // Read-only report queries must first pass the report-query check.
    if (options.readOnly && options.reportQuery)
        refuseUnlessReportQuery(sql, Backend::PostgreSQL);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw DbError(ErrorKind::ConnectionLost, QStringLiteral("Bağlantı koptu"));
    QStringList names;
    const QByteArray text = positionalText(sql, &names).toUtf8();
    const BoundParams bound(names, params);

    // A cursor lives in a transaction: read-only and undone where asked, else one that commits
    // when every row was read (as the statement alone would have), rolled back otherwise.
    const bool transaction = options.readOnly || options.cursorRows > 0;
    if (transaction)
        command(conn, options.readOnly ? "BEGIN READ ONLY" : "BEGIN");
    // On every exit, throw included, while the connection is up: results still pending from
    // single-row mode are drained so the connection can take the next command; then, only when
    // this code opened a transaction, it is rolled back unless already ended, e.g. by COMMIT, and
    // all advisory locks are released.
    struct EndTransaction {
        PGconn *conn;
        bool on;
        ~EndTransaction()
        {
            if (PQstatus(conn) != CONNECTION_OK)
                return;
            PGresult *r;
            while ((r = PQgetResult(conn)))
                PQclear(r);
            if (!on)
                return;
            // The rollback undoes what the statement set; a session lock it took outlives
            // any transaction and is ended here.
            if (PQtransactionStatus(conn) != PQTRANS_IDLE)
                PQclear(PQexecParams(conn, "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0));
            PQclear(PQexecParams(conn, "SELECT pg_advisory_unlock_all()", 0, nullptr, nullptr,
                                 nullptr, nullptr, 0));
        }
    } end{conn, transaction};

    // The cursor path commits only when every row was read and the transaction is not read-only;
    // otherwise the guard rolls it back.
    if (options.cursorRows > 0) {
        const bool all = readThroughCursor(conn, text, int(names.size()), bound.pointers.data(),
                                           bound.lengths.data(), bound.formats.data(), options,
                                           onColumns, onRow);
        if (all && !options.readOnly)
            command(conn, "COMMIT");
        return;
    }
    if (!PQsendQueryParams(conn, text.constData(), int(names.size()), nullptr,
                           bound.pointers.data(), bound.lengths.data(), bound.formats.data(), 0))
        fail(conn, nullptr);
    // libpq needs single-row mode set right after sending and before the first PQgetResult.
    PQsetSingleRowMode(conn);
    const ArmedCancel armed(options.cancel, conn);

    bool columnsGiven = false;
    bool stopped = false;
    bool cancelSent = false;
    int rows = 0;
    std::vector<Oid> types;
    LocalDates dates;
    RowTexts texts;
    const Making making{dates, options.datesUnmade, &texts};
    // The loop runs until PQgetResult gives null, since libpq needs every result read before the
    // connection takes another command.
    while (PGresult *r = PQgetResult(conn)) {
        const Result held(r);
        const ExecStatusType st = PQresultStatus(r);
        // Once stopped, later results are only freed; at most one cancel is sent, and only when a
        // further row actually arrives.
        if (stopped) {
            // A row past the end: the rest is cancelled (the request costs a connection of
            // its own, so a statement that ends by itself is not cancelled), read and dropped.
            if (st == PGRES_SINGLE_TUPLE && !cancelSent && options.cancelRest) {
                CancelHandle own;
                own.arm(conn);
                own.cancel();
                cancelSent = true;
            }
            continue;
        }
        // In single-row mode each row comes as its own result and a final TUPLES_OK with no rows
        // ends the set, so a statement with no rows still gets its columns from that final result.
        if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
            if (!columnsGiven) {
                onColumns(columnsOf(r, types));
                columnsGiven = true;
            }
            if (st == PGRES_SINGLE_TUPLE) {
                ++rows;
                const bool more = onRow(rowOf(r, 0, types, making));
                if (!more || (options.maxRows > 0 && rows >= options.maxRows))
                    stopped = true;
            }
        } else if (st == PGRES_COMMAND_OK) {
            // A command without rows hands an empty column list.
            if (!columnsGiven) {
                onColumns({});
                columnsGiven = true;
            }
        } else {
            // An error result throws; the guard drains the rest.
            fail(conn, r);
        }
    }
    // A connection lost mid-read with no error result still fails here.
    if (PQstatus(conn) != CONNECTION_OK)
        fail(conn, nullptr);
}

} // namespace nv::db::postgres
