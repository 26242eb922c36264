/*
 * Saves tests from building the framework tables again: the first test that builds them keeps a
 * copy for this program's build, and later tests copy it in. FrameworkCopy's constructor acts only
 * when no createFrameworkTables hook is set and the database is empty. It first tries to take the
 * copy: a PostgreSQL schema copied by a server-side DO block, or SQLite files copied from a temp
 * folder. Failing that, it installs a hook that builds the tables and then keeps a copy. Keeping
 * builds under a unique name and renames it into place, then drops the copies of the program's
 * earlier builds; the destructor clears the hook it installed.
 */
#include "framework_copy.h"

#include "nvtest.h"

#include "core/data/fsdm.h"
#include "core/data/framework_tables.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sys/stat.h>

namespace nvtest {

// The connection all PostgreSQL queries below run on.
QSqlDatabase adminConnection();

namespace {

// The test program and its build: its name, and a digest of the executable's place, size and
// time, which every link changes.
struct ProgramKey
{
    // The executable's file name, lower-cased, with each char that is not an ASCII letter or digit
    // turned into '_', e.g. "Core-Tests" gives "core_tests".
    QString program; // [a-z0-9_]
    // First 12 hex digits of a SHA-1 over the path, inode, size and modification time; if stat
    // fails only the path is hashed, so the build then stays the same across links.
    QString build;   // 12 hex digits
};

ProgramKey &programKey()
{
    // Computed once per process; the returned reference is mutable so keepFrameworkCopyApart() can
    // change the name afterwards.
    static ProgramKey key = [] {
        ProgramKey k;
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        for (const QChar c : QFileInfo(exe).fileName().toLower())
            k.program += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'_');
        struct stat st {};
        QByteArray id = exe.toUtf8();
        if (::stat(exe.toLocal8Bit().constData(), &st) == 0)
            id += QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_size)) +
                  ' ' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + ' ' +
                  QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
        k.build = QString::fromLatin1(
            QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(12));
        return k;
    }();
    return key;
}

// Process id plus 8 hex digits of a random UUID, so two programs keeping at once never build under
// the same name.
QString uniqueSuffix()
{
    return QString::number(QCoreApplication::applicationPid()) + u'_' +
           QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// --- PostgreSQL: a schema of the test server's database ---------------------------------------

QString pgCopyPrefix()
{
    // Truncating the program to 30 chars keeps the name within PostgreSQL's 63-byte identifiers: 7
    // + 30 + 1 + 12 = 50.
    return QStringLiteral("nvcopy_%1_").arg(programKey().program.left(30));
}

QString pgCopyName()
{
    return pgCopyPrefix() + programKey().build;
}

// The error text is written only when a pointer is given.
bool pgExec(const QString &sql, QString *error = nullptr)
{
    QSqlQuery q(adminConnection());
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool pgSchemaHasTable(const QString &schema, const QString &table)
{
    QSqlQuery q(adminConnection());
    q.prepare(QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = ? AND c.relname = ?"));
    q.addBindValue(schema);
    q.addBindValue(table);
    // A failed query reads as "no such table".
    return q.exec() && q.next();
}

// Whether the schema holds no relation at all.
bool pgSchemaEmpty(const QString &schema)
{
    QSqlQuery q(adminConnection());
    q.prepare(QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = ? LIMIT 1"));
    q.addBindValue(schema);
    // A failed query reads as "not empty", so nothing is taken into it.
    return q.exec() && !q.next();
}

// Copies every table of schema `from` into the existing schema `to` in one statement on the
// server: columns with their types, defaults, identities and checks, the key and unique
// constraints and the indexes under their own names, the rows in their order and where each
// identity stands. A schema with anything else (views, foreign keys, triggers, functions, types)
// is refused whole, and a failure leaves `to` as it was.
QString pgCopySchemaSql(const QString &from, const QString &to)
{
    // Both names are made here from [a-z0-9_].
    return QStringLiteral(R"SQL(
DO $nvcopy$
DECLARE
    src text := '%1';
    dst text := '%2';
    r record;
    c record;
    s record;
    cols text;
BEGIN
    PERFORM set_config('search_path', quote_ident(dst) || ', public', true);
    IF EXISTS (SELECT 1 FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace
               WHERE n.nspname = src AND (k.relkind NOT IN ('r', 'i', 'S') OR
               (k.relkind = 'S' AND NOT EXISTS (SELECT 1 FROM pg_depend d
                WHERE d.classid = 'pg_class'::regclass AND d.objid = k.oid AND d.deptype = 'i'))))
       OR EXISTS (SELECT 1 FROM pg_constraint o JOIN pg_namespace n ON n.oid = o.connamespace
                  WHERE n.nspname = src AND o.contype NOT IN ('p', 'u', 'c'))
       OR EXISTS (SELECT 1 FROM pg_trigger t JOIN pg_class k ON k.oid = t.tgrelid
                  JOIN pg_namespace n ON n.oid = k.relnamespace
                  WHERE n.nspname = src AND NOT t.tgisinternal)
       OR EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                  WHERE n.nspname = src)
       OR EXISTS (SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
                  WHERE n.nspname = src AND t.typrelid = 0 AND t.typelem = 0)
    THEN
        RAISE EXCEPTION 'schema % holds more than tables', src;
    END IF;
    FOR r IN SELECT k.oid, k.relname FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace
             WHERE n.nspname = src AND k.relkind = 'r' ORDER BY k.oid LOOP
        EXECUTE format('CREATE TABLE %I.%I (LIKE %I.%I INCLUDING ALL EXCLUDING INDEXES)',
                       dst, r.relname, src, r.relname);
        FOR c IN SELECT o.conname, pg_get_constraintdef(o.oid) AS def FROM pg_constraint o
                 WHERE o.conrelid = r.oid AND o.contype IN ('p', 'u') ORDER BY o.oid LOOP
            EXECUTE format('ALTER TABLE %I.%I ADD CONSTRAINT %I %s', dst, r.relname, c.conname, c.def);
        END LOOP;
        FOR c IN SELECT pg_get_indexdef(i.indexrelid) AS def FROM pg_index i
                 WHERE i.indrelid = r.oid AND NOT EXISTS (SELECT 1 FROM pg_constraint o
                       WHERE o.conindid = i.indexrelid AND o.conrelid = r.oid)
                 ORDER BY i.indexrelid LOOP
            EXECUTE replace(c.def, ' ON ' || quote_ident(src) || '.', ' ON ' || quote_ident(dst) || '.');
        END LOOP;
        SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols
          FROM pg_attribute a
         WHERE a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '';
        IF cols IS NOT NULL THEN
            EXECUTE format('INSERT INTO %I.%I (%s) OVERRIDING SYSTEM VALUE SELECT %s FROM %I.%I',
                           dst, r.relname, cols, cols, src, r.relname);
        END IF;
        FOR s IN SELECT pg_get_serial_sequence(format('%I.%I', src, r.relname), a.attname) AS sseq,
                        pg_get_serial_sequence(format('%I.%I', dst, r.relname), a.attname) AS dseq
                   FROM pg_attribute a
                  WHERE a.attrelid = r.oid AND a.attidentity <> '' AND NOT a.attisdropped LOOP
            EXECUTE format('SELECT setval(%L, last_value, is_called) FROM %s', s.dseq, s.sseq);
        END LOOP;
    END LOOP;
END
$nvcopy$)SQL")
        .arg(from, to);
}

// Returning false makes the constructor install the hook that builds the tables and keeps a fresh
// copy.
bool pgTake(const TestDatabase &db)
{
    const QString copy = pgCopyName();
    // The setup schema is the test server's own: without its tables a start must make them.
    if (!pgSchemaHasTable(copy, QStringLiteral("config")) ||
        !pgSchemaHasTable(QStringLiteral("kesrasetup"), QStringLiteral("langcode")))
        return false;
    QString error;
    // The target is the test's own schema, db.name(), which must already exist.
    if (pgExec(pgCopySchemaSql(copy, db.name()), &error))
        return true;
    qWarning("the framework tables' copy %s was not taken: %s", qPrintable(copy), qPrintable(error));
    return false;
}

void pgKeep(const TestDatabase &db)
{
    const QString copy = pgCopyName();
    // Builds the copy under a private name first, so no other program sees a half-filled copy
    // schema.
    const QString made = QStringLiteral("nvmade_") + uniqueSuffix();
    QString error;
    // Short-circuit: error holds the message of whichever step failed.
    if (!pgExec(QStringLiteral("CREATE SCHEMA %1").arg(made), &error) ||
        !pgExec(pgCopySchemaSql(db.name(), made), &error)) {
        pgExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(made));
        qWarning("the framework tables were not kept: %s", qPrintable(error));
        return;
    }
    // The rename shows the whole copy at once; another program's start may have been first.
    if (!pgExec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(made, copy))) {
        pgExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(made));
        return;
    }
    // Copies of this program's earlier builds.
    QSqlQuery q(adminConnection());
    // Matches every build of this program by prefix, e.g. "nvcopy_core_tests_", except the copy
    // just made; a failed query leaves the list empty and drops nothing.
    q.prepare(QStringLiteral("SELECT nspname FROM pg_namespace WHERE starts_with(nspname, ?) AND "
                             "nspname <> ?"));
    q.addBindValue(pgCopyPrefix());
    q.addBindValue(copy);
    QStringList old;
    if (q.exec())
        while (q.next())
            old << q.value(0).toString();
    for (const QString &s : old)
        pgExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(s));
}

// --- SQLite: the files of the DB folder -------------------------------------------------------

QString sqliteCopiesFolder()
{
    // Shared by all test programs in the temp folder.
    return QDir::tempPath() + QStringLiteral("/nvtest-copies/");
}

QString sqliteCopyFolder()
{
    // e.g. <temp>/nvtest-copies/core_tests-<12 hex digits>.
    return sqliteCopiesFolder() + programKey().program + u'-' + programKey().build;
}

// Sorted by name; -wal, -shm and -journal side files are skipped, and sqliteImage() folds their
// content into each image.
QStringList databaseFiles(const QString &folder)
{
    QStringList out;
    for (const QString &f : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (!f.endsWith(QLatin1String("-wal")) && !f.endsWith(QLatin1String("-shm")) &&
            !f.endsWith(QLatin1String("-journal")))
            out << f;
    return out;
}

// The test's folder was checked to be empty, so the rollback only removes what this call put
// there.
bool sqliteTake(const TestDatabase &db)
{
    const QString copy = sqliteCopyFolder();
    const QStringList files = databaseFiles(copy);
    if (files.isEmpty())
        return false;
    const QString folder = QFileInfo(db.name()).absolutePath() + u'/';
    for (const QString &f : files) {
        if (!QFile::copy(copy + u'/' + f, folder + f)) {
            qWarning("the framework tables' copy %s was not taken", qPrintable(copy));
            for (const QString &g : files)
                QFile::remove(folder + g);
            return false;
        }
        // Set to 0600, so the test can write to its copies whatever mode the kept files had.
        QFile::setPermissions(folder + f, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// Writes a consistent image of a database file, whatever its log still holds, on a connection
// that knows the program's collations.
bool sqliteImage(const QString &file, const QString &image)
{
    QString quoted = image;
    // Single quotes are doubled so the path stays one SQL string literal.
    quoted.replace(u'\'', QStringLiteral("''"));
    try {
        nv::db::Connection c;
        c.setConnectionString(
            QStringLiteral("Provider=SQLite;Data Source=%1;Attach Setup=False").arg(file));
        // VACUUM INTO writes a new standalone database file at the image path from the current
        // content.
        c.execute(QStringLiteral("VACUUM INTO '%1'").arg(quoted));
        return true;
    } catch (const std::exception &e) {
        qWarning("the framework tables were not kept: %s", e.what());
        return false;
    }
}

// Images every database file into made-<pid>_<uuid8>, renames that folder to this build's copy,
// then removes the folders of this program's other builds.
void sqliteKeep(const TestDatabase &db)
{
    const QString folder = QFileInfo(db.name()).absolutePath() + u'/';
    const QString copies = sqliteCopiesFolder();
    const QString made = copies + QStringLiteral("made-") + uniqueSuffix();
    if (!QDir().mkpath(made))
        return;
    bool ok = true;
    for (const QString &f : databaseFiles(folder))
        ok = ok && sqliteImage(folder + f, made + u'/' + f);
    // The rename shows the whole copy at once; another program's start may have been first.
    if (!ok || !QDir().rename(made, sqliteCopyFolder())) {
        QDir(made).removeRecursively();
        return;
    }
    const QString prefix = programKey().program + u'-';
    const QString own = QFileInfo(sqliteCopyFolder()).fileName();
    for (const QString &d : QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d.startsWith(prefix) && d != own)
            QDir(copies + d).removeRecursively();
}

bool databaseEmpty(const TestDatabase &db)
{
    // For SQLite, "empty" means the folder holds no main database file; for PostgreSQL, the schema
    // holds no relation.
    if (db.backend() == Backend::SQLite)
        return databaseFiles(QFileInfo(db.name()).absolutePath()).isEmpty();
    return pgSchemaEmpty(db.name());
}

} // namespace

FrameworkCopy::FrameworkCopy(const TestDatabase &db) : m_db(db)
{
    auto &hook = nv::core::hooks().createFrameworkTables;
    // An existing hook belongs to someone else and is left alone; a database that already has
    // content needs no copy.
    if (hook || !databaseEmpty(db))
        return;
    m_used = db.backend() == Backend::SQLite ? sqliteTake(db) : pgTake(db);
    if (m_used)
        return;
    m_keeps = true;
    // The hook captures this, so the FrameworkCopy must outlive every run of it; the tables are
    // built on the given connection, and the copy is then kept from m_db.
    hook = [this](nv::core::TNorvaniDB &c) {
        nv::core::CreateFrameworkTables(c);
        if (m_db.backend() == Backend::SQLite)
            sqliteKeep(m_db);
        else
            pgKeep(m_db);
    };
}

FrameworkCopy::~FrameworkCopy()
{
    // Only the hook this object installed is cleared.
    if (m_keeps)
        nv::core::hooks().createFrameworkTables = nullptr;
}

void keepFrameworkCopyApart()
{
    // A name no other program's prefix takes in: its keeping drops none of this one's copies.
    ProgramKey &k = programKey();
    // For pid 4321, "core_tests" becomes "own4321_core_tests"; the check keeps a second call from
    // prefixing twice, and copy names built afterwards use the new name.
    const QString own = QStringLiteral("own%1_").arg(QCoreApplication::applicationPid());
    if (!k.program.startsWith(own))
        k.program = own + k.program;
}

void forgetFrameworkCopy(const TestDatabase &db)
{
    // Removes only this build's copy, for the backend of db.
    if (db.backend() == Backend::SQLite)
        QDir(sqliteCopyFolder()).removeRecursively();
    else
        pgExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgCopyName()));
}

} // namespace nvtest
