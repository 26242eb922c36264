/*
 * Brings database schemas in line with their table definitions, and creates versioned views,
 * functions, procedures and added columns once each. For a table, tableWork reads the catalogue
 * and works out which statements are still needed. CreateTableFromDataset runs them under
 * UpkeepUnderSchemaLock, which checks before and after taking the schema lock and retries once
 * when another client made the object meanwhile. RunTableCatalog and CheckTableModule apply this
 * to each table of a list and collect errors in an UpkeepOutcome. Versioned objects go through
 * createVersioned and applyWithMarker, which read a CONFIG marker, run the DDL, and write the
 * marker only after success. A file-wide count of open WaitWindowScope objects decides when the
 * shared wait window closes.
 */
#include "core/data/schema_upkeep.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/text/codec.h"
#include "platform/text/formats.h"
#include "platform/text/turkish.h"
#include "platform/ui/prompt.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>

#include <utility>

namespace nv::core
{

using db::FieldKind;

namespace
{

// A transaction of its own, or a savepoint inside the caller's; rolled back unless committed.
using DdlScope = db::TransactionScope;

// The statement is recorded before it runs, so a statement that then fails still appears in
// out->statements. A null out only runs it.
void run(db::Connection &c, const QString &sql, UpkeepOutcome *out)
{
    if (out)
        out->statements << sql;
    c.execute(sql);
}

// A statement whose failure leaves the table usable: logged and collected, the rest goes on.
void tolerated(db::Connection &c, const QString &table, const QString &sql, UpkeepOutcome *out)
{
    // Each tolerated statement gets its own transaction or savepoint, so its failure rolls back
    // only that statement and the caller's transaction stays usable. Abort passes through; any
    // other std::exception becomes a line of the log and of out->errors.
    try {
        DdlScope scope(c);
        run(c, sql, out);
        scope.commit();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        const QString text = table + QStringLiteral(": ") + exceptionText(e);
        UpkeepLog(text);
        if (out)
            out->errors << text;
    }
}

// Open wait-window scopes, and whether a step showed the window since the outermost began.
int g_waitScopes = 0;
// Set only by showWait when a showWait hook exists, so a scope that showed nothing never calls the
// close hook.
bool g_waitShown = false;

void showWait(const QString &text)
{
    // Without a showWait hook nothing is shown and the flag is left as it was.
    if (hooks().showWait) {
        hooks().showWait(text);
        g_waitShown = true;
    }
}

// Never raises: it runs at the end of scopes, also while a failure passes.
void closeWait()
{
    // Cleared before the hook runs, so a throwing hook still leaves the flag reset.
    g_waitShown = false;
    try {
        if (hooks().closeWaitWindow)
            hooks().closeWaitWindow();
    } catch (...) {
    }
}


// The connection, opened: its connect event may be what sets its back end.
db::Connection &opened(db::Connection *c)
{
    // A null connection means the main connection. open() runs before any caller reads dialect(),
    // since the back end may only be known after connecting.
    db::Connection &out = c ? *c : MainConnection();
    out.open();
    return out;
}

bool isKeyColumn(const TableDef &t, const QString &column)
{
    // Names are compared with db::sameName rather than ==, so the key column is matched the way
    // the catalogue matches names.
    for (const QString &k : KeyOf(t))
        if (db::sameName(k, column))
            return true;
    return false;
}

const ColumnDef *columnOf(const TableDef &t, const QString &name)
{
    // The pointer points into t.columns and is valid only while t lives unchanged.
    for (const ColumnDef &c : t.columns)
        if (db::sameName(c.name, name))
            return &c;
    return nullptr;
}

QString keyName(const TableDef &t)
{
    // For table LOG this gives PK_LOG. It is the constraint name on PostgreSQL and the unique
    // index name when a key is added on SQLite.
    return QStringLiteral("PK_") + t.name;
}

// PostgreSQL's identity column text: the dialect's key text without the key.
QString identitySql(const db::Dialect &d)
{
    // Only the literal " PRIMARY KEY" is removed, so the same text serves a non-key AutoInc column
    // in CREATE TABLE and in ADD COLUMN.
    QString s = d.autoIncrementKey();
    s.replace(QLatin1String(" PRIMARY KEY"), QString());
    return s;
}

// A random GUID in the braced text form for a GUID key left empty by an insert.
QString guidDefaultSql(const db::Dialect &d)
{
    // PostgreSQL form: the UUID text in upper case, wrapped in braces.
    if (d.isPostgres())
        return QStringLiteral("('{' || upper(CAST(gen_random_uuid() AS text)) || '}')");
    // SQLite form: hex groups of 4, 2, 2, 2 and 6 random bytes give the 8-4-4-4-12 digit layout
    // inside braces.
    return QStringLiteral("('{' || hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || "
                          "hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || "
                          "hex(randomblob(6)) || '}')");
}

QString identityTriggerSql(const db::Dialect &d, const QString &table, const QString &column)
{
    const QString t = d.quoteIdent(table);
    const QString c = d.quoteIdent(column);
    // Used for AutoInc columns on SQLite that are not the inline key. After an insert that leaves
    // the column NULL, the row gets MAX+1 of that column; for example, existing values 1 and 7
    // give 8. IF NOT EXISTS makes it safe to run again.
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 FOR EACH ROW "
                          "WHEN NEW.%3 IS NULL BEGIN UPDATE %2 SET %3 = (SELECT "
                          "COALESCE(MAX(%3), 0) + 1 FROM %2) WHERE rowid = NEW.rowid; END")
        .arg(d.quoteIdent(db::identityTriggerName(table, column)), t, c);
}

QString quotedList(const db::Dialect &d, const QStringList &names)
{
    QStringList q;
    for (const QString &n : names)
        q << d.quoteIdent(n);
    return q.join(QStringLiteral(", "));
}

bool showsTechnicalErrors()
{
    // Only the exact text "1" turns technical error display on. A failure to read, other than
    // Abort, counts as off.
    try {
        return ReadPcConfig(QStringLiteral("Database Islemleri"),
                            QStringLiteral("Teknik Hata Mesajlarini Uyar"),
                            QStringLiteral("0")) == QLatin1String("1");
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
        return false;
    }
}

// The marker's value: nullopt when CONFIG cannot be read (the object is then not made, so
// that a failed read never repeats a creation every time).
std::optional<QString> readMarker(const QString &section, const QString &key)
{
    // The read is scoped to the module code. A missing key reads as "0", meaning not made.
    return ReadConfigChecked(section, key, QStringLiteral("0"), gv().ModuleCode);
}

// Writes the marker "1" on DB (inside the caller's transaction when there is one there).
void writeMarker(const QString &section, const QString &key)
{
    db::Connection &db = MainConnection();
    const db::Params p{{QStringLiteral("P"), gv().ModuleCode},
                       {QStringLiteral("S"), section},
                       {QStringLiteral("K"), key}};
    // Delete then insert leaves exactly one row with VALUESTR '1', whether or not an earlier row
    // existed. It runs on the main connection, so it joins whatever transaction is open there.
    db.execute(QStringLiteral("DELETE FROM CONFIG WHERE PROGNAME = :P AND SECTIONSTR = :S AND "
                              "KEYNAME = :K"),
               p);
    db.execute(QStringLiteral("INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) "
                              "VALUES (:P, :S, :K, '1')"),
               p);
}

void markerWritten(const QString &section, const QString &key)
{
    // Replaces any cached value with "1", and is called only once the marker has been committed.
    UncacheConfigValue(section, key);
    CacheConfigValue(section, key, QStringLiteral("1"));
}

void reportFailure(const QString &what, const QString &message, bool show)
{
    // Always logs; the prompt appears only when show is set.
    UpkeepLog(what + QStringLiteral(": ") + message);
    if (show)
        prompt::show(prompt::Kind::Error, what + QStringLiteral(": ") + message);
}

enum class ObjectKind { View, Function, Procedure };

bool objectExists(db::Connection &c, ObjectKind kind, const QString &name)
{
    // Views are checked through the schema reader on any back end. Functions and procedures are
    // looked up only on PostgreSQL, so elsewhere the answer is false.
    if (kind == ObjectKind::View)
        return db::SchemaReader::create(c)->hasView(name);
    if (!c.dialect().isPostgres())
        return false;
    // Lists every routine of the current schema and compares names in code, so functions and
    // procedures are both found by name alone.
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT p.proname FROM pg_proc p JOIN pg_namespace n "
                                            "ON n.oid = p.pronamespace WHERE n.nspname = "
                                            "current_schema()"),
                             {}, true);
    while (q.next())
        if (db::sameName(q.value(0).toString(), name))
            return true;
    return false;
}

// Runs `ddl` on `c` and sets the marker once it succeeded: in the same transaction when the
// object lives in the company database, after it otherwise. A failure leaves the marker unset.
// Programs doing the same at once take turns; one that finds the marker set after its wait has
// nothing to do (`ddl` itself checks again what it finds where the marker lives elsewhere).
VersionedResult applyWithMarker(db::Connection &c, const QString &section, const QString &key,
                                const QString &what, bool show,
                                const std::function<void()> &ddl)
{
    // Compares addresses: only the data module's DB connection can share a transaction with the
    // CONFIG marker.
    const bool onMain = &c == static_cast<db::Connection *>(FSDM->DB);
    try {
        {
            // The schema lock makes programs take turns. Inside it the marker is read again,
            // uncached, so a program that waited sees what the previous holder committed.
            SchemaWorkScope scope(c);
            if (onMain) {
                UncacheConfigValue(section, key);
                const std::optional<QString> marker = readMarker(section, key);
                // Any value other than "0" counts as set. An unreadable CONFIG (nullopt) does not
                // stop the DDL here.
                if (marker && *marker != QLatin1String("0"))
                    return VersionedResult::NotNeeded;
            }
            ddl();
            // Written before the commit, so the object and its marker commit together or not at
            // all.
            if (onMain)
                writeMarker(section, key);
            scope.commit();
        }
        // For another connection, the object commits first and the marker follows in its own
        // transaction on the main connection. If that second step fails, the marker stays unset
        // and a later call runs the DDL again.
        if (!onMain) {
            DdlScope scope(MainConnection());
            writeMarker(section, key);
            scope.commit();
        }
    } catch (const Abort &) {
        // The cached value is dropped on every failure path, so no cached value from before the
        // rolled-back attempt remains.
        UncacheConfigValue(section, key);
        throw;
    } catch (const std::exception &e) {
        UncacheConfigValue(section, key);
        reportFailure(what, exceptionText(e), show);
        return VersionedResult::Failed;
    }
    // The cache is updated only after everything has committed.
    markerWritten(section, key);
    return VersionedResult::Created;
}

// Drop (when asked) and create in one transaction with the marker when the object lives on DB;
// the marker only after a successful creation. `statements` are worked out once the turn came.
VersionedResult createVersioned(ObjectKind kind, const QString &version, const QString &name,
                                const std::function<QStringList()> &statements,
                                db::Connection *connection, bool showErrors)
{
    db::Connection &c = opened(connection);
    const QString section = QStringLiteral("Guncelleme");
    // For example, name LOGLISTESI at version 3 gives the key "LOGLISTESI 3 Olusturuldu" in
    // section "Guncelleme".
    const QString key = VersionMarkerKey(name, version);
    const std::optional<QString> marker = readMarker(section, key);
    // An unreadable CONFIG stops the creation instead of risking a repeat on every call.
    if (!marker) {
        UpkeepLog(name + QStringLiteral(": CONFIG okunamadı, oluşturulmadı"));
        return VersionedResult::Failed;
    }
    const bool onMain = &c == static_cast<db::Connection *>(FSDM->DB);
    if (*marker != QLatin1String("0")) {
        // A marker in the company database says nothing about an object elsewhere.
        if (onMain)
            return VersionedResult::NotNeeded;
        // Away from the main connection, a set marker counts only if the object really exists; a
        // missing object is created again.
        try {
            if (objectExists(c, kind, name))
                return VersionedResult::NotNeeded;
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            reportFailure(name, exceptionText(e), false);
            return VersionedResult::Failed;
        }
    }
    // Errors are prompted when the caller asks or when the PC setting is on.
    const bool show = showErrors || showsTechnicalErrors();
    // Views and procedures leave the window to their caller; a function closes it itself.
    showWait(name + QStringLiteral(" is being created..."));
    // statements() is evaluated inside ddl, after the lock is held, so a view's DROP reflects the
    // catalogue at that moment.
    return applyWithMarker(c, section, key, name, show, [&] {
        for (const QString &s : statements())
            c.execute(s);
    });
}

} // namespace

WaitWindowScope::WaitWindowScope()
{
    // Only counts. The window is shown by showWait within the scope, not by the constructor.
    ++g_waitScopes;
}

WaitWindowScope::~WaitWindowScope()
{
    // Only the end of the outermost scope closes the window, and only when a step showed it;
    // std::exchange also clears the flag. RunTableCatalog's scope wraps each table's scope, so one
    // window lasts across all tables.
    if (--g_waitScopes == 0 && std::exchange(g_waitShown, false))
        closeWait();
}

// --- statements ------------------------------------------------------------------------------

QString IndexName(const QString &table, const QStringList &columns)
{
    // For example, table LOG with columns TARIH and SAAT gives IX_LOG_TARIH_SAAT. The name is cut
    // to 63 characters, PostgreSQL's identifier length limit.
    return (QStringLiteral("IX_") + table + u'_' + columns.join(u'_')).left(63);
}

QString ColumnTypeSql(const db::Dialect &d, const ColumnDef &column)
{
    // AutoInc on PostgreSQL gets identity text; every other case uses the dialect's mapping of
    // kind and size.
    if (column.kind == FieldKind::AutoInc && d.isPostgres())
        return identitySql(d);
    return d.columnType(column.kind, column.size);
}

QStringList CreateTableStatements(const db::Dialect &d, const TableDef &t)
{
    QStringList out;
    // A name-only definition produces no statements.
    if (t.columns.isEmpty())
        return out;
    const QStringList key = KeyOf(t);
    QStringList cols;
    bool keyInline = false;
    for (const ColumnDef &c : t.columns) {
        const QString name = d.quoteIdent(c.name);
        const bool inKey = isKeyColumn(t, c.name);
        // A single-column AutoInc key is written inline with the dialect's autoincrement key text.
        // On PostgreSQL its PRIMARY KEY is given the PK_ constraint name. A composite key never
        // takes this path.
        if (c.kind == FieldKind::AutoInc && inKey && key.size() == 1) {
            QString text = d.autoIncrementKey();
            if (d.isPostgres())
                text.replace(
                    QLatin1String("PRIMARY KEY"),
                    QStringLiteral("CONSTRAINT %1 PRIMARY KEY").arg(d.quoteIdent(keyName(t))));
            cols << name + u' ' + text;
            keyInline = true;
            continue;
        }
        QString text = name + u' ' + ColumnTypeSql(d, c);
        // Key columns are NOT NULL even when the definition does not say so.
        if (inKey || c.notNull)
            text += QStringLiteral(" NOT NULL");
        // Only a single-column GUID key gets the random default.
        if (inKey && key.size() == 1 && c.kind == FieldKind::Guid)
            text += QStringLiteral(" DEFAULT ") + guidDefaultSql(d);
        cols << text;
    }
    // Otherwise the key becomes a table constraint; for example, key (A, B) on table T gives
    // CONSTRAINT PK_T PRIMARY KEY (A, B), with the names quoted by the dialect.
    if (!keyInline && !key.isEmpty())
        cols << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                    .arg(d.quoteIdent(keyName(t)), quotedList(d, key));
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quoteIdent(t.name), cols.join(u", "));
    for (const QStringList &ix : t.indexes)
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(d.quoteIdent(IndexName(t.name, ix)), d.quoteIdent(t.name),
                        quotedList(d, ix));
    // On SQLite, every AutoInc column that is not the inline key gets the MAX+1 trigger.
    if (!d.isPostgres())
        for (const ColumnDef &c : t.columns)
            if (c.kind == FieldKind::AutoInc && !(isKeyColumn(t, c.name) && key.size() == 1))
                out << identityTriggerSql(d, t.name, c.name);
    // ExtraTableSql's statements come last, after the table and its indexes exist.
    out << ExtraTableSql(t);
    return out;
}

QStringList AddColumnStatements(const db::Dialect &d, const QString &table, const ColumnDef &c)
{
    const QString t = d.quoteIdent(table);
    const QString name = d.quoteIdent(c.name);
    QStringList out{
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, name, ColumnTypeSql(d, c))};
    // On SQLite, existing rows first take their rowid as the new value, so the column holds no
    // NULLs before the trigger takes over new inserts.
    if (c.kind == FieldKind::AutoInc && !d.isPostgres()) {
        out << QStringLiteral("UPDATE %1 SET %2 = rowid WHERE %2 IS NULL").arg(t, name);
        out << identityTriggerSql(d, table, c.name);
    }
    return out;
}

// --- tables ----------------------------------------------------------------------------------

void ResetCounter(db::Connection &c, const QString &table, const QString &keyColumn)
{
    const db::Dialect &d = c.dialect();
    // This is an upsert on TABLENAME: the counter becomes MAX(key)+1 unless it is already higher.
    // With keys up to 41, a counter at 50 stays at 50, a counter at 30 becomes 42, and an empty
    // table gives 1. SQLite needs a WHERE clause on INSERT ... SELECT before ON CONFLICT, hence
    // WHERE 1 = 1.
    c.execute(QStringLiteral("INSERT INTO SAYACLAR (TABLENAME, SIRANO) SELECT :T, "
                             "COALESCE(MAX(%1), 0) + 1 FROM %2 WHERE 1 = 1 "
                             "ON CONFLICT (TABLENAME) DO UPDATE SET SIRANO = CASE WHEN "
                             "COALESCE(SAYACLAR.SIRANO, 0) > excluded.SIRANO THEN SAYACLAR.SIRANO "
                             "ELSE excluded.SIRANO END")
                  .arg(d.quoteIdent(keyColumn), d.quoteIdent(table)),
              {{QStringLiteral("T"), table}});
}

namespace
{

// One statement that brings a table in line. A tolerated one's failure leaves the table usable:
// it is logged and collected, and the rest goes on.
struct UpkeepStep {
    QString sql;
    // A tolerated step runs through tolerated(); any other step's failure ends the table's work.
    bool tolerated = false;
};

// What a table needs to match its definition, read from the catalogue.
struct TableWork {
    QList<UpkeepStep> steps; // none when the table matches
    QStringList notes;       // what the back end cannot do (no failure)
    // True when the table was absent and the steps create it; the caller counts it in
    // tablesCreated.
    bool creates = false;
};

// Only reads the catalogue through a schema reader; it runs no statement.
TableWork tableWork(db::Connection &c, const TableDef &t)
{
    TableWork w;
    auto inspector = db::SchemaReader::create(c);
    const db::Dialect &d = c.dialect();
    const QStringList key = KeyOf(t);
    // tableName gives the stored spelling, or empty when the table is absent. The statements below
    // use that stored name, not the definition's.
    const QString existing = inspector->tableName(t.name);
    if (existing.isEmpty()) {
        for (const QString &s : CreateTableStatements(d, t))
            w.steps << UpkeepStep{s};
        w.creates = true;
        return w;
    }
    // A missing key becomes a constraint on PostgreSQL. On SQLite it becomes a unique index named
    // PK_..., since SQLite cannot add a constraint to an existing table.
    if (!key.isEmpty() && !inspector->hasPrimaryKey(existing)) {
        const QString sql =
            d.isPostgres()
                ? QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                      .arg(d.quoteIdent(existing), d.quoteIdent(keyName(t)), quotedList(d, key))
                : QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %2 ON %1 (%3)")
                      .arg(d.quoteIdent(existing), d.quoteIdent(keyName(t)), quotedList(d, key));
        // Rows that break the key keep the table as it is; the failure is logged.
        w.steps << UpkeepStep{sql, true};
    }
    const QList<db::ColumnFacts> facts = inspector->columns(existing);
    auto factOf = [&facts](const QString &name) -> const db::ColumnFacts * {
        for (const db::ColumnFacts &f : facts)
            if (db::sameName(f.name, name))
                return &f;
        return nullptr;
    };
    for (const ColumnDef &col : t.columns) {
        const db::ColumnFacts *f = factOf(col.name);
        if (!f) {
            for (const QString &s : AddColumnStatements(d, existing, col))
                w.steps << UpkeepStep{s};
            continue;
        }
        // Only sized text is widened; other kinds and wider columns stay as they are.
        const bool widen = db::isTextKind(col.kind) && !db::isMemoKind(col.kind) &&
                           db::isTextKind(f->kind) && f->size > 0 && f->size < col.size;
        if (!widen)
            continue;
        if (d.isPostgres()) {
            // ALTER ... TYPE keeps NOT NULL and the default.
            // A view over the column refuses the change: the column stays, logged.
            w.steps << UpkeepStep{QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                                      .arg(d.quoteIdent(existing), d.quoteIdent(f->name),
                                           d.columnType(col.kind, col.size)),
                                  true};
        } else {
            // SQLite does not enforce declared lengths and cannot change a column's type.
            w.notes << QStringLiteral("%1.%2: %3 < %4")
                           .arg(t.name, col.name)
                           .arg(f->size)
                           .arg(col.size);
        }
    }
    // Indexes are matched by the name IndexName gives, not by their columns.
    const QStringList indexes = inspector->indexes();
    for (const QStringList &ix : t.indexes) {
        const QString name = IndexName(t.name, ix);
        bool found = false;
        for (const QString &n : indexes)
            found = found || db::sameName(n, name);
        if (!found)
            w.steps << UpkeepStep{QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                      .arg(d.quoteIdent(name), d.quoteIdent(existing),
                                           quotedList(d, ix))};
    }
    return w;
}

// The counter of a 32-bit integer key, moved up to the largest key + 1.
void resetCounterOf(db::Connection &c, const TableDef &t, UpkeepOutcome *out)
{
    const QStringList key = KeyOf(t);
    // Only a single-column key counts. SAYACLAR itself is skipped, and so is a database without a
    // SAYACLAR table.
    if (key.size() != 1)
        return;
    const ColumnDef *k = columnOf(t, key.first());
    if (!k || k->kind != FieldKind::Integer || db::sameName(t.name, QStringLiteral("SAYACLAR")) ||
        !db::SchemaReader::create(c)->hasTable(QStringLiteral("SAYACLAR")))
        return;
    if (out)
        out->statements << QStringLiteral("SAYACLAR ") + t.name;
    // The counter is moved in its own transaction or savepoint.
    DdlScope scope(c);
    ResetCounter(c, t.name, k->name);
    scope.commit();
}

} // namespace

bool MadeMeanwhile(const std::exception &e)
{
    // Anything that is not a db::DbError is never counted as made meanwhile.
    const auto *db = dynamic_cast<const db::DbError *>(&e);
    if (!db)
        return false;
    static const QStringList codes{
        QStringLiteral("42P07"), // relation exists
        QStringLiteral("42710"), // object exists
        QStringLiteral("42701"), // column exists
        QStringLiteral("42P06"), // schema exists
        QStringLiteral("42P16"), // a second primary key
        QStringLiteral("23505"), // the catalogue's unique key: a name made at the same time
    };
    // These are PostgreSQL SQLSTATE codes, matched exactly against the error's native code.
    return codes.contains(db->nativeCode());
}

bool UpkeepUnderSchemaLock(db::Connection &c, const std::function<bool()> &needed,
                           const std::function<void()> &work)
{
    // There are at most two attempts: a second failure, or a first failure that MadeMeanwhile does
    // not accept, is thrown. Returns true only when work ran and committed.
    for (int attempt = 0;; ++attempt) {
        // Under a lock held already, what was found stays so.
        const bool checkAgain = !SchemaWorkScope::held(c);
        // needed() runs before locking, so the usual nothing-to-do case takes no lock.
        if (!needed())
            return false;
        try {
            SchemaWorkScope scope(c);
            if (checkAgain && !needed()) {
                // Committing the scope that did nothing releases the lock.
                scope.commit();
                return false;
            }
            work();
            scope.commit();
            return true;
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // A client that takes no lock (a front office program) made it meanwhile: checked
            // again from the start.
            if (attempt > 0 || !MadeMeanwhile(e))
                throw;
        }
    }
}

void CreateTableFromDataset(db::Connection &c, const TableDef &t, UpkeepOutcome *out)
{
    if (t.columns.isEmpty() || t.name.trimmed().isEmpty())
        return;
    const WaitWindowScope wait;
    showWait(t.name + QStringLiteral(" is checked now..."));
    TableWork work;
    // needed() also fills `work`, so the statements that run are those of the last check, which is
    // made inside the lock when the check is repeated.
    UpkeepUnderSchemaLock(
        c,
        [&] {
            work = tableWork(c, t);
            return !work.steps.isEmpty();
        },
        [&] {
            // A failure of a step that is not tolerated ends the loop, leaves the lock scope
            // uncommitted, and reaches the caller.
            for (const UpkeepStep &step : std::as_const(work.steps)) {
                if (step.tolerated)
                    tolerated(c, t.name, step.sql, out);
                else
                    run(c, step.sql, out);
            }
            if (out && work.creates)
                ++out->tablesCreated;
        });
    // Notes are kept even when nothing ran.
    if (out)
        out->notes << work.notes;
    // Runs after the lock is released, on every call, even when the table already matched.
    resetCounterOf(c, t, out);
}

UpkeepOutcome RunTableCatalog(db::Connection &c, const QList<TableDef> &tables, UpkeepMode mode)
{
    // One wait window from the first table to the last.
    const WaitWindowScope wait;
    UpkeepOutcome out;
    for (const TableDef &t : tables) {
        // Name-only entries are skipped.
        if (t.columns.isEmpty())
            continue;
        try {
            CreateTableFromDataset(c, t, &out);
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            const QString text = t.name + QStringLiteral(": ") + exceptionText(e);
            UpkeepLog(text);
            out.errors << text;
            // In StopOnError mode the error is logged and collected, then thrown as well.
            if (mode == UpkeepMode::StopOnError)
                throw;
        }
    }
    return out;
}

UpkeepOutcome CheckTableModule(const TableCatalog &catalog, db::Connection *connection)
{
    // Closed after the failures are shown, also when the setup database cannot be made.
    const WaitWindowScope wait;
    // The setup catalog's create step; when it fails (it has said why) nothing more is tried.
    if (catalog.setup && !EnsureSetupDatabase()) {
        UpkeepOutcome out;
        out.errors << catalog.name + QStringLiteral(": KESRASETUP");
        return out;
    }
    db::Connection *c = connection;
    // With no connection given, the setup catalog uses DBSetup and every other catalog uses DB.
    if (!c) {
        TFSDM &m = DataModule();
        c = catalog.setup ? static_cast<db::Connection *>(m.DBSetup)
                          : static_cast<db::Connection *>(m.DB);
    }
    const UpkeepOutcome out = RunTableCatalog(*c, catalog.tables, UpkeepMode::Continue);
    // Errors containing "expecting:" in any case stay in the outcome but are not shown.
    for (const QString &e : out.errors)
        if (!e.contains(QLatin1String("expecting:"), Qt::CaseInsensitive))
            ShowMsg(e);
    return out;
}

UpkeepOutcome CreateCompanyTables(db::Connection &c)
{
    // The lock covers the whole catalog, so held() is true inside and no table's check is repeated
    // under it.
    SchemaWorkScope scope(c);
    UpkeepOutcome out = RunTableCatalog(c, StdTableCatalog().tables, UpkeepMode::StopOnError);
    scope.commit();
    return out;
}

void CreateTableIfMissing(const TableDef &table, db::Connection *connection)
{
    db::Connection &c = opened(connection);
    // Only existence is checked: an existing table is not altered, and a name-only definition runs
    // nothing.
    UpkeepUnderSchemaLock(
        c, [&] { return !db::SchemaReader::create(c)->hasTable(table.name); },
        [&] {
            for (const QString &s : CreateTableStatements(c.dialect(), table))
                c.execute(s);
        });
}

void CreateMenuTables()
{
    // Each table is tried on its own; a failure is logged and the next table is still tried.
    for (const TableDef &t : MenuTables()) {
        try {
            CreateTableIfMissing(t);
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            UpkeepLog(t.name + QStringLiteral(": ") + exceptionText(e));
        }
    }
}

// --- probes ----------------------------------------------------------------------------------

namespace
{
struct ObjectName {
    QString database;
    QString name;
};

// "db.dbo.T" gives database db and name T. "dbo.T" gives no database, while "X.T" gives database
// X. An empty text gives an empty name.
ObjectName objectName(const QString &text)
{
    const QStringList parts = db::splitQualifiedName(text);
    ObjectName n;
    n.name = parts.isEmpty() ? QString() : parts.last().trimmed();
    if (parts.size() >= 3)
        n.database = parts.first().trimmed();
    else if (parts.size() == 2 && !db::sameName(parts.first(), QStringLiteral("dbo")))
        n.database = parts.first().trimmed();
    return n;
}

std::unique_ptr<db::SchemaReader> inspectorFor(const ObjectName &n)
{
    db::Connection &c = MainConnection();
    QString scope = n.database;
    // The main connection's own database needs no scope.
    if (!scope.isEmpty() && db::sameName(scope, c.defaultDatabase()))
        scope.clear();
    return db::SchemaReader::create(c, scope);
}
} // namespace

bool TableExists(const QString &name)
{
    const ObjectName n = objectName(name);
    // An empty name is never found.
    return !n.name.isEmpty() && inspectorFor(n)->hasTable(n.name);
}

bool IsSqlView(const QString &name)
{
    const ObjectName n = objectName(name);
    return !n.name.isEmpty() && inspectorFor(n)->hasView(n.name);
}

bool SqlObjectProperty(const QString &name, const QString &property)
{
    // Property names are matched with db::sameName. IsView checks for a view, IsUserTable and
    // IsTable check for a table, and any other property gives false.
    if (db::sameName(property, QStringLiteral("IsView")))
        return IsSqlView(name);
    if (db::sameName(property, QStringLiteral("IsUserTable")) ||
        db::sameName(property, QStringLiteral("IsTable")))
        return TableExists(name);
    return false;
}

// --- versioned objects -----------------------------------------------------------------------

QString VersionMarkerKey(const QString &name, const QString &version)
{
    // For example, "LOGLISTESI" at version "3" gives "LOGLISTESI 3 Olusturuldu".
    return name + u' ' + version + QStringLiteral(" Olusturuldu");
}

QString VersionTrailer(const QString &version, const QString &createdBy)
{
    // Without a data module the user part is empty.
    QString user = FSDM ? FSDM->User : QString();
    // The user's code stands inside a comment: it must not end it.
    user.replace(QLatin1String("*/"), QLatin1String("* /"));
    return QStringLiteral("\r\n\r\n/* Ver No:") + version + createdBy + user +
           QStringLiteral(" at ") + fmt::shortDateTime(QDateTime::currentDateTime()) +
           QStringLiteral(" */");
}

VersionedResult CreateSqlView(const QString &version, const QString &name, const QString &body,
                              db::Connection *connection, bool showErrors)
{
    db::Connection &c = opened(connection);
    const db::Dialect &d = c.dialect();
    const QString view = d.quoteIdent(name);
    const auto statements = [&] {
        QStringList out;
        // Dropped only when a view of that name exists.
        if (db::SchemaReader::create(c)->hasView(name))
            out << QStringLiteral("DROP VIEW IF EXISTS ") + view;
        out << QStringLiteral("CREATE VIEW ") + view + QStringLiteral(" AS \r\n") + body +
                   VersionTrailer(version);
        // SQLite takes a view over a missing table; reading it tells.
        out << QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" WHERE 1 = 0");
        return out;
    };
    return createVersioned(ObjectKind::View, version, name, statements, &c, showErrors);
}

VersionedResult CreateSqlFunction(const QString &version, const QString &name,
                                  const SqlFunctionText &function, db::Connection *connection,
                                  bool dropFirst, bool showErrors)
{
    // The wait window closes at the end on both back ends, on every path, as callers expect.
    const auto closeAtEnd = qScopeGuard(&closeWait);
    db::Connection &c = opened(connection);
    const db::Dialect &d = c.dialect();
    // There is no stored function outside PostgreSQL. A native implementation, when given, is
    // registered on the connection; without one the result is NotNeeded. No marker is read or
    // written on this path.
    if (!d.isPostgres()) {
        VersionedResult r = VersionedResult::NotNeeded;
        if (function.native) {
            try {
                db::registerSqliteFunction(c, name, function.argumentCount, function.native);
                r = VersionedResult::Created;
            } catch (const std::exception &e) {
                reportFailure(name, exceptionText(e), showErrors);
                r = VersionedResult::Failed;
            }
        }
        return r;
    }
    QStringList statements;
    // With dropFirst, the DROP runs before CREATE OR REPLACE in the same DDL.
    if (dropFirst)
        statements << QStringLiteral("DROP FUNCTION IF EXISTS ") + d.quoteIdent(name);
    statements << QStringLiteral("CREATE OR REPLACE FUNCTION ") + d.quoteIdent(name) +
                      QStringLiteral(" \r\n") + function.postgres + VersionTrailer(version);
    return createVersioned(
        ObjectKind::Function, version, name, [&] { return statements; }, &c, showErrors);
}

VersionedResult CreateSqlProcedure(const QString &version, const QString &name,
                                   const QString &postgresBody, db::Connection *connection,
                                   bool dropFirst, bool showErrors)
{
    db::Connection &c = opened(connection);
    const db::Dialect &d = c.dialect();
    // Procedures exist only on PostgreSQL; on any other back end nothing is done.
    if (!d.isPostgres())
        return VersionedResult::NotNeeded;
    QString body = postgresBody;
    // Non-breaking spaces (U+00A0) in the body become plain spaces before the text is sent.
    body.replace(QChar(0xA0), u' ');
    QStringList statements;
    if (dropFirst)
        statements << QStringLiteral("DROP PROCEDURE IF EXISTS ") + d.quoteIdent(name);
    statements << QStringLiteral("CREATE OR REPLACE PROCEDURE ") + d.quoteIdent(name) +
                      QStringLiteral("  \r\n") + body +
                      VersionTrailer(version, QStringLiteral(" Created by "));
    return createVersioned(
        ObjectKind::Procedure, version, name, [&] { return statements; }, &c, showErrors);
}

void CreateSpreadIdProcedure(db::Connection *) {}

// --- columns ---------------------------------------------------------------------------------

db::FieldKind KindOfTypeText(const QString &typeText, int *size)
{
    const QString t = typeText.trimmed();
    // Any text containing IDENTITY, in any case, is AutoInc with size 0. Other text is parsed with
    // SQLite's type-name rules, whatever the connection's back end.
    if (t.contains(QLatin1String("IDENTITY"), Qt::CaseInsensitive)) {
        if (size)
            *size = 0;
        return FieldKind::AutoInc;
    }
    const FieldKind k = db::Dialect::of(db::Backend::SQLite).kindFromTypeName(t, size);
    return k;
}

VersionedResult AddColumnIfMissing(const QString &table, const ColumnDef &column,
                                   db::Connection *connection, bool showErrors)
{
    db::Connection &c = opened(connection);
    const QString section = QStringLiteral("Guncelleme YeniAlanlar");
    // For example, table CARI and column ADRES2 give the key "CARI ADRES2 Eklendi" in section
    // "Guncelleme YeniAlanlar".
    const QString key = table + u' ' + column.name + QStringLiteral(" Eklendi");
    const std::optional<QString> marker = readMarker(section, key);
    if (!marker) {
        UpkeepLog(key + QStringLiteral(": CONFIG okunamadı"));
        return VersionedResult::Failed;
    }
    // A set marker ends the call here without looking at the table.
    if (*marker != QLatin1String("0"))
        return VersionedResult::NotNeeded;
    const bool show = showErrors || showsTechnicalErrors();
    return applyWithMarker(c, section, key, table + u'.' + column.name, show, [&] {
        auto inspector = db::SchemaReader::create(c);
        const QString stored = inspector->tableName(table);
        // Thrown inside ddl, so applyWithMarker reports it, returns Failed, and leaves the marker
        // unset.
        if (stored.isEmpty())
            throw Error(QStringLiteral("Tablo bulunamadı: ") + table);
        // A column that already exists runs no statement, but the marker is still written.
        if (!inspector->hasColumn(stored, column.name))
            for (const QString &s : AddColumnStatements(c.dialect(), stored, column))
                c.execute(s);
    });
}

VersionedResult AddColumnIfMissing(const QString &table, const QString &column,
                                   const QString &typeText)
{
    int size = 0;
    const FieldKind kind = KindOfTypeText(typeText, &size);
    // An unknown type is logged and never prompted.
    if (kind == FieldKind::Unknown) {
        reportFailure(table + u'.' + column,
                      QStringLiteral("Bu Alan Tipi Bulunamadı; Field Name :") + column, false);
        return VersionedResult::Failed;
    }
    return AddColumnIfMissing(table, ColumnDef{column, kind, size});
}

// --- the rest --------------------------------------------------------------------------------

void AddToUsersCfg(const QString &caption)
{
    // Only when the global FormNameSaveMode is on.
    if (gv().FormNameSaveMode)
        AddCaptionToUsersCfg(caption);
}

void AddCaptionToUsersCfg(const QString &caption)
{
    const QString path = programPath(QStringLiteral("Users.Cfg"));
    QStringList lines;
    {
        QFile f(path);
        // A missing file starts an empty list. A file that exists but cannot be opened ends the
        // call.
        if (f.open(QIODevice::ReadOnly))
            lines = codec::decodePlainText(f.readAll()).split(u'\n');
        else if (f.exists())
            return; // a list that cannot be read is never written over
    }
    // Lines are split on LF, so a CR left at a line's end is removed.
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Trailing empty lines are dropped, so the caption follows the last real line.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The comparison ignores case by Turkish rules, so a caption differing only in case is not
    // added twice.
    for (const QString &l : lines)
        if (turkish::compareNoCase(l, caption) == 0)
            return;
    lines << caption;
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old file. The list is written as UTF-8 with CRLF line ends.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    f.commit();
}

void EnsureLogView()
{
    // Version "3" of LOGLISTESI. The LOG columns user and table are quoted as identifiers because
    // both are reserved words.
    CreateSqlView(QStringLiteral("3"), QStringLiteral("LOGLISTESI"),
                  QStringLiteral(" SELECT LOGID,TARIH,SAAT,\"user\" AS KULLANICI,ISLEM,"
                                 "\"table\" AS TABLOADI,ICERIK1,KAYITNO,DEGISIKLIK FROM LOG "));
}

void UpkeepLog(const QString &line)
{
    // Every upkeep line goes to the action log under the "Bakim" name.
    AppendActionLog(QStringLiteral("Bakim"), line);
}

void InstallSchemaHooks()
{
    auto &h = hooks();
    // Each hook's failure is logged under its object's name. Abort passes through.
    auto logged = [](const char *what, const std::function<void()> &fn) {
        try {
            fn();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            UpkeepLog(QString::fromLatin1(what) + QStringLiteral(": ") + exceptionText(e));
        }
    };
    h.ensureLogView = [logged] { logged("LOGLISTESI", [] { EnsureLogView(); }); };
    h.checkSetupLanguageTables = [logged] {
        logged("KESRASETUP", [] { LangTablolariHazirla(SetupCheckReport::Log); });
    };
    h.menuTables = [logged] { logged("TDMENU", [] { CreateMenuTables(); }); };
    // What the server says of the upkeep's statements (and any other) is the upkeep log's.
    db::setServerNoticeHandler(
        [](const QString &text) { UpkeepLog(QStringLiteral("Sunucu: ") + text); });
}

} // namespace nv::core
