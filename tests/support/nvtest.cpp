/*
 * Test support: a program folder per test through SANTRAL_HOME, company databases as a SQLite file
 * or a new PostgreSQL schema, private PostgreSQL databases cloned from a citext template, and
 * fixtures that start and stop the data module. Schema, database and role work goes through one
 * shared admin connection, "nvtest_admin". Prompts are answered from a queue of expectations by a
 * handler that a gtest listener installs and resets at each test's start, together with the modal
 * scripts. At each test's end the listener fails any expectation that never came.
 * registerPromptListener must run before the tests for any of this to be in place.
 */
#include "nvtest.h"

#include "framework_copy.h"
#include "modal_script.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/deployment.h"
#include "platform/ini/ini_file.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <deque>
#include <optional>

namespace nvtest {

std::string backendName(Backend b)
{
    // Any value other than SQLite gives "PostgreSQL". These names become the parameter suffixes of
    // gtest's test names.
    return b == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// The old value is saved before it is overwritten, so the destructor can put it back.
TempHome::TempHome() : m_previous(qgetenv("SANTRAL_HOME"))
{
    qputenv("SANTRAL_HOME", m_dir.path().toUtf8());
}

TempHome::~TempHome()
{
    // An empty saved value covers both an unset and an empty variable; both restore to unset.
    if (m_previous.isEmpty())
        qunsetenv("SANTRAL_HOME");
    else
        qputenv("SANTRAL_HOME", m_previous);
}

QString TempHome::path() const
{
    // The trailing slash lets callers append relative names directly, e.g. path() + "DB".
    return m_dir.path() + '/';
}

QString TempHome::file(const QString &relative) const
{
    QString r = relative;
    // Backslashes become slashes, so Windows-style names such as "DB\\HOTEL.DB" resolve below the
    // folder.
    r.replace('\\', '/');
    return path() + r;
}

void TempHome::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A failed open is silent: the file just stays absent.
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    f.close();
    // The test reads back at once, before the program's watcher could tell of the change.
    nv::forgetDeployment();
}

QByteArray TempHome::readFile(const QString &relative) const
{
    QFile f(file(relative));
    // A missing file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pgHost()
{
    const QString h = qEnvironmentVariable("NV_TEST_PG_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}
int pgPort()
{
    // An unset or non-numeric variable gives 0, which postgresAvailable takes as no server.
    return qEnvironmentVariableIntValue("NV_TEST_PG_PORT");
}
QString pgDatabase()
{
    const QString d = qEnvironmentVariable("NV_TEST_PG_DB");
    return d.isEmpty() ? QStringLiteral("santral_test") : d;
}
QString pgUser()
{
    const QString u = qEnvironmentVariable("NV_TEST_PG_USER");
    return u.isEmpty() ? QStringLiteral("postgres") : u;
}

// The test server's database on a connection of the test program's own.
QSqlDatabase adminConnection()
{
    const QString name = QStringLiteral("nvtest_admin");
    // An open connection is reused. A closed one is set up again without being opened first;
    // otherwise a new one is added.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name);
        if (db.isOpen())
            return db;
    }
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QPSQL", name);
    db.setHostName(pgHost());
    db.setPort(pgPort());
    db.setDatabaseName(pgDatabase());
    db.setUserName(pgUser());
    // The three-second timeout keeps an unreachable server from stalling every caller.
    db.setConnectOptions("connect_timeout=3");
    db.open();
    // The connection may come back closed when the open fails; callers check isOpen or let their
    // query fail.
    return db;
}

namespace {
QAtomicInt g_schemaCounter;
} // namespace

bool postgresAvailable()
{
    // Decided once, at the first call, and kept for the process: a server that goes away later is
    // not noticed.
    static int known = -1;
    if (known < 0)
        known = pgPort() > 0 && adminConnection().isOpen() ? 1 : 0;
    return known == 1;
}

void loseConnection(nv::db::Connection &c)
{
    if (c.backend() == nv::db::Backend::SQLite) {
        c.close();
        return;
    }
    int pid = 0;
    {
        // The query lives in its own block, so it is gone before its session is ended.
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT pg_backend_pid()"), {}, true);
        if (q.next())
            pid = q.value(0).toInt();
    }
    ASSERT_GT(pid, 0);
    QSqlQuery q(adminConnection());
    // With a timeout of 10000 ms the server waits for the backend to exit and returns true only if
    // it did, so this call returns once the session is gone. A failed ASSERT returns from this
    // function.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid)))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next() && q.value(0).toBool()) << "the session did not end";
}

void execUnderSetupLock(nv::db::Connection &c, const QStringList &statements)
{
    // Commit comes only after every statement ran; an exception from execute leaves before it.
    nv::core::SharedSchemaScope scope(c);
    for (const QString &s : statements)
        c.execute(s);
    scope.commit();
}

TestDatabase::TestDatabase(Backend backend, const QString &home) : m_backend(backend), m_home(home)
{
    if (backend == Backend::SQLite) {
        QDir().mkpath(home + "DB");
        m_name = home + QStringLiteral("DB/HOTEL.DB");
        return;
    }
    // The pid and a millisecond time modulo 10^8 keep separate test programs apart; the counter
    // keeps one program's schemas apart. An example is t4242_12345678_0. The leading letter keeps
    // the unquoted identifier valid.
    m_name = QStringLiteral("t%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                 .arg(g_schemaCounter.fetchAndAddRelaxed(1));
    QSqlQuery q(adminConnection());
    // A failure is only recorded; the object stays usable by name, and later statements on it
    // fail.
    if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_name)))
        ADD_FAILURE() << "cannot create schema: " << q.lastError().text().toStdString();
}

TestDatabase::~TestDatabase()
{
    // Skipped when no server can be reached. CASCADE takes the schema's tables with it.
    if (m_backend == Backend::PostgreSQL && postgresAvailable()) {
        QSqlQuery q(adminConnection());
        q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
        // Roles are shared across tests in parallel, so the drop runs under the setup lock. DROP
        // OWNED must come first, since a role that still owns objects or holds privileges cannot
        // be dropped.
        if (!m_reportRole.isEmpty()) {
            nv::db::Connection c;
            c.setConnectionString(QStringLiteral("Provider=PostgreSQL;User ID=%1;"
                                                 "Data Source=%2\\%3,%4")
                                      .arg(pgUser(), pgHost(), pgDatabase())
                                      .arg(pgPort()));
            try {
                execUnderSetupLock(c, {QStringLiteral("DROP OWNED BY %1").arg(m_reportRole),
                                       QStringLiteral("DROP ROLE %1").arg(m_reportRole)});
            } catch (const std::exception &e) {
                ADD_FAILURE() << "the report role stays: " << e.what();
            }
        }
    }
}

void TestDatabase::giveReportRole(nv::db::Connection &c)
{
    if (m_backend != Backend::PostgreSQL)
        return;
    // The role is made once per database; later calls only sign in again. A schema
    // t4242_12345678_0 gets the role t4242_12345678_0_okur.
    if (m_reportRole.isEmpty()) {
        const QString role = m_name + QStringLiteral("_okur");
        QStringList statements{QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)};
        // Both schemas are made if missing, so the grants on them do not fail on a fresh server.
        for (const QString &schema : {m_name, QStringLiteral("kesrasetup")})
            statements << QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema)
                       << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role);
        // Of the setup schema only the report tables there are, as the program grants them:
        // a role that reads more is refused.
        statements << QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2")
                          .arg(m_name, role)
                   << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON "
                                     "TABLES TO %2")
                          .arg(m_name, role)
                   << QStringLiteral("DO $g$ DECLARE t text; BEGIN FOR t IN SELECT tablename "
                                     "FROM pg_tables WHERE schemaname = 'kesrasetup' AND "
                                     "left(tablename, 3) = 'rt_' LOOP EXECUTE "
                                     "format('GRANT SELECT ON kesrasetup.%I TO %1', t); "
                                     "END LOOP; END $g$")
                          .arg(role);
        // The DO block grants only the rt_ tables present at this moment. The setup schema gets no
        // default privileges, so its report tables made later stay unreadable to the role.
        execUnderSetupLock(c, statements);
        // The name is kept only after the transaction ran, so a failure leaves the next call to
        // try again.
        m_reportRole = role;
    }
    // The twin is signed in on every call, including when the role already existed.
    c.reportTwin()->setReportLogin(m_reportRole, QStringLiteral("-"));
}

QString TestDatabase::connectionString() const
{
    // For SQLite the data source is the file path. For PostgreSQL it is host\database,port, with
    // the schema as Initial Catalog.
    if (m_backend == Backend::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=False").arg(m_name);
    return QStringLiteral("Provider=PostgreSQL;User ID=%1;Persist Security Info=False;"
                          "Initial Catalog=%2;Data Source=%3\\%4,%5")
        .arg(pgUser(), m_name, pgHost(), pgDatabase())
        .arg(pgPort());
}

void writeDatabaseIni(const QString &home, Backend backend, const QString &sqliteFile,
                      const QString &pgDatabase, const QString &pgSchema,
                      const QString &encodedPassword, const QString &login)
{
    nv::ini::IniFile ini(home + QStringLiteral("Database.ini"));
    if (backend == Backend::SQLite) {
        QDir().mkpath(home + "DB");
        // "0" here selects the SQLite file section and "1" the server parameters.
        ini.writeString("Database", "SQL Server 2000", "0");
        ini.writeString("Hotel", QString::fromUtf8("Veri Tabanı Dosyası"), sqliteFile);
    } else {
        ini.writeString("Database", "SQL Server 2000", "1");
        ini.writeString("SQL Server Params", "Server Name",
                        QStringLiteral("%1\\%2,%3").arg(pgHost(), pgDatabase).arg(pgPort()));
        ini.writeString("SQL Server Params", "Login Name", login.isEmpty() ? pgUser() : login);
        ini.writeString("SQL Server Params", "Database Name", pgSchema);
        ini.writeString("SQL Server Params", "Pswd Encrypted", encodedPassword);
        ini.writeString("SQL Server Params", "Numeric Pswd Encrypted", "");
    }
    // Owner-only, since the file can carry an encoded password.
    ini.setOwnerOnly(true);
    ini.flush();
}

void TestDatabase::writeDatabaseIni(const QString &home) const
{
    // m_name starts with home, so cutting it off leaves the relative path: "/tmp/x/DB/HOTEL.DB"
    // with home "/tmp/x/" gives "DB/HOTEL.DB", then "DB\HOTEL.DB". Only the SQLite branch of the
    // writer reads it.
    QString rel = m_name.mid(home.size());
    rel.replace('/', '\\');
    nvtest::writeDatabaseIni(home, m_backend, rel, pgDatabase(), m_name);
}

void TestDatabase::exec(const QStringList &statements) const
{
    // A connection of its own per call; no transaction spans the statements.
    nv::db::Connection c;
    c.setConnectionString(connectionString());
    for (const QString &s : statements)
        c.execute(s);
}

// --- prompts ---------------------------------------------------------------------------------

namespace {
struct Expectation
{
    nv::prompt::Kind kind;
    QString text;
    nv::prompt::Answer answer;
    bool always;
    QString answerText;
    std::optional<nv::prompt::PrinterChoice> printer;
    std::optional<nv::prompt::FontChoice> font;
};
std::deque<Expectation> g_expected;
std::vector<ShownPrompt> g_shown;
std::vector<StartedProgram> g_started;

nv::prompt::Answer scripted(const nv::prompt::Request &r)
{
    // A program start is only recorded and answered Ok. It never enters the shown prompts and
    // never takes an expectation.
    if (r.kind == nv::prompt::Kind::StartProgram) {
        g_started.push_back({r.program, r.arguments, r.workingFolder});
        return nv::prompt::Answer::Ok;
    }
    const QString text = r.formattedText();
    g_shown.push_back({r.kind, text, r.title, r.value, r.text, r.args, r.formatted, r.canCancel,
                       r.filter, r.required, r.printer ? *r.printer : nv::prompt::PrinterChoice{},
                       r.font ? *r.font : nv::prompt::FontChoice{}, r.fixedPitchOnly});
    // The first matching expectation in queue order wins; an empty text matches any prompt of its
    // kind. Values are written back only on Ok. A null answerText, as expectPrompt stores, leaves
    // the caller's text untouched.
    for (auto it = g_expected.begin(); it != g_expected.end(); ++it) {
        if (it->kind == r.kind && (it->text.isEmpty() || text.contains(it->text))) {
            const auto a = it->answer;
            if (a == nv::prompt::Answer::Ok && r.answerText && !it->answerText.isNull())
                *r.answerText = it->answerText;
            if (a == nv::prompt::Answer::Ok && r.printer && it->printer)
                *r.printer = *it->printer;
            if (a == nv::prompt::Answer::Ok && r.font && it->font)
                *r.font = *it->font;
            // "always" entries stay for later prompts; the others are used once.
            if (!it->always)
                g_expected.erase(it);
            return a;
        }
    }
    // The test fails but goes on, with Cancel as the answer.
    ADD_FAILURE() << "unscripted prompt: " << text.toStdString();
    return nv::prompt::Answer::Cancel;
}

class PromptListener : public ::testing::EmptyTestEventListener
{
    // Everything is reset per test, and the handler is put back, so a handler or script from one
    // test does not carry over to the next.
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_expected.clear();
        g_shown.clear();
        g_started.clear();
        nv::prompt::setHandler(scripted);
        startModalScripts();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { verifyScriptsDone(); }
};

struct Registrar
{
    Registrar()
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new PromptListener);
    }
};
} // namespace

void registerPromptListener()
{
    // A function-local static appends the listener at most once, however often this is called.
    static Registrar r;
}

void expectPrompt(nv::prompt::Kind kind, const QString &textContains, nv::prompt::Answer answer)
{
    g_expected.push_back({kind, textContains, answer, false, QString(), std::nullopt, std::nullopt});
}

void allowPrompts(nv::prompt::Kind kind, nv::prompt::Answer answer)
{
    g_expected.push_back({kind, QString(), answer, true, QString(), std::nullopt, std::nullopt});
}

void expectInput(nv::prompt::Kind kind, const QString &textContains, const QString &answerText,
                 nv::prompt::Answer answer)
{
    // A null answer becomes an empty one, so an Ok input is still given text (see the null check
    // in scripted).
    g_expected.push_back(
        {kind, textContains, answer, false, answerText.isNull() ? QStringLiteral("") : answerText,
         std::nullopt, std::nullopt});
}

void expectPrinter(const nv::prompt::PrinterChoice &choice, nv::prompt::Answer answer)
{
    g_expected.push_back({nv::prompt::Kind::Printer, QString(), answer, false, QString(), choice,
                          std::nullopt});
}

void expectFont(const nv::prompt::FontChoice &choice, nv::prompt::Answer answer)
{
    g_expected.push_back({nv::prompt::Kind::Font, QString(), answer, false, QString(),
                          std::nullopt, choice});
}

void expectTextPrompt(const QString &textContains, const QString &answerText,
                      nv::prompt::Answer answer)
{
    expectInput(nv::prompt::Kind::TextInput, textContains, answerText, answer);
}

void verifyScriptsDone()
{
    // "always" entries are allowances, not expectations, so they never fail.
    for (const auto &e : g_expected)
        if (!e.always)
            ADD_FAILURE() << "expected prompt never came: " << e.text.toStdString();
    g_expected.clear();
    verifyModalScriptsDone();
}

const std::vector<ShownPrompt> &shownPrompts()
{
    return g_shown;
}

nv::prompt::Handler scriptedPrompts()
{
    return scripted;
}

const std::vector<StartedProgram> &startedPrograms()
{
    return g_started;
}

bool allExpectedPromptsShown()
{
    for (const auto &e : g_expected)
        if (!e.always)
            return false;
    return true;
}

QStringList firstColumn(nv::db::Connection &c, const QString &sql)
{
    // Read through the program's DataSet and asString; rowTexts below uses a plain query instead.
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(sql);
    ds.open();
    QStringList out;
    for (; !ds.eof(); ds.next())
        out << ds.fields(0)->asString();
    return out;
}

QStringList rowTexts(nv::db::Connection &c, const QString &sql)
{
    QStringList out;
    QSqlQuery q = c.runQuery(sql, {}, true);
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        // A row (1, 'a', NULL) gives "1|a|", since a null value reads as empty text.
        out << values.join(u'|');
    }
    return out;
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds returns true even
    // with ms = 0. Each turn processes events for at most 20 ms.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

DataModuleFixture::DataModuleFixture(const TestDatabase &db, const QString &home,
                                     FirstStart first)
{
    // The ini and the global values and caches are reset before the module starts, so it reads
    // this test's settings and not those left by an earlier test.
    db.writeDatabaseIni(home);
    nv::core::resetValues();
    nv::core::ResetCaches();
    if (first == FirstStart::FromCopy) {
        // The copy object stays alive across CreateDataModule; its used() is read only after the
        // start.
        FrameworkCopy copy(db);
        nv::core::CreateDataModule();
        m_fromCopy = copy.used();
    } else {
        nv::core::CreateDataModule();
    }
}

DataModuleFixture::~DataModuleFixture()
{
    // The reverse of the constructor's order.
    nv::core::DestroyDataModule();
    nv::core::ResetCaches();
    nv::core::resetValues();
}

namespace {
QAtomicInt g_privateDatabases;
} // namespace

namespace {

// Calls `use` with a session on a database of the test server. The test server's own database
// takes the program's admin connection: a new session costs the server a backend start.
void withPgDatabase(const QString &database, const std::function<void(QSqlDatabase &)> &use)
{
    // The test server's own database reuses the admin connection; any other gets a connection
    // named after it.
    if (database == pgDatabase()) {
        QSqlDatabase db = adminConnection();
        use(db);
        return;
    }
    const QString cn = QStringLiteral("nvtest_on_") + database;
    {
        // The handle lives in its own block because removeDatabase needs every copy of it gone
        // first.
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", cn);
        db.setHostName(pgHost());
        db.setPort(pgPort());
        db.setDatabaseName(database);
        db.setUserName(pgUser());
        db.open();
        use(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(cn);
}

// Runs statements on a database of the test server; `failed` hears each failure (the connect's
// too) and says whether to go on. False when anything failed.
bool runOnPgDatabase(const QString &database, const QStringList &statements,
                     const std::function<bool(const QString &)> &failed)
{
    bool ok = true;
    withPgDatabase(database, [&](QSqlDatabase &db) {
        bool goOn = true;
        // A failed connect counts as a failure too. The statements still run on it unless `failed`
        // says stop.
        if (!db.isOpen()) {
            ok = false;
            goOn = failed(db.lastError().text());
        }
        for (const QString &s : statements) {
            if (!goOn)
                break;
            QSqlQuery q(db);
            if (!q.exec(s)) {
                ok = false;
                goOn = failed(s + QStringLiteral(": ") + q.lastError().text());
            }
        }
    });
    return ok;
}

const QString kCitext = QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public");

// Runs statements until one fails; the failure in `error`.
bool tryOnPgDatabase(const QString &database, const QStringList &statements,
                     QString *error = nullptr)
{
    // Stops at the first failure; `error` holds its message.
    return runOnPgDatabase(database, statements, [error](const QString &e) {
        if (error)
            *error = e;
        return false;
    });
}

bool pgDatabaseExists(const QString &name)
{
    QSqlQuery q(adminConnection());
    // The name is bound, not spliced into the text.
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// The database a private database is copied from: an empty one with citext, made once per test
// run by the first program that needs it (making the extension took most of a new database's
// time), or template1 when it cannot be made. Both are copies of template1, which the test
// cluster sets up as the README's server set-up says. Nothing connects to it once it is made.
QString privateTemplate()
{
    // Decided once per process; empty means not decided yet.
    static QString name;
    if (!name.isEmpty())
        return name;
    const QString base = QStringLiteral("nvtest_private_base");
    if (!pgDatabaseExists(base)) {
        // A pid and 8 characters of a new UUID make the working name unique to this program.
        const QString made = QStringLiteral("nvtest_made_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        QString error;
        // The rename shows the whole database at once; another program may have been first.
        const bool ok =
            tryOnPgDatabase(pgDatabase(), {"CREATE DATABASE " + made + " TEMPLATE template1"},
                            &error) &&
            tryOnPgDatabase(made, {kCitext}, &error) &&
            tryOnPgDatabase(pgDatabase(),
                            {"ALTER DATABASE " + made + " WITH ALLOW_CONNECTIONS false",
                             "ALTER DATABASE " + made + " RENAME TO " + base},
                            &error);
        // On failure the working copy is dropped. A warning comes only if no other program made
        // the base either.
        if (!ok) {
            tryOnPgDatabase(pgDatabase(), {"DROP DATABASE IF EXISTS " + made + " WITH (FORCE)"});
            if (!pgDatabaseExists(base))
                qWarning("the private databases' template was not made: %s", qPrintable(error));
        }
    }
    // Falls back to template1 when the base could not be had.
    name = pgDatabaseExists(base) ? base : QStringLiteral("template1");
    return name;
}

} // namespace

void execOnPgDatabase(const QString &database, const QStringList &statements)
{
    runOnPgDatabase(database, statements, [](const QString &error) {
        ADD_FAILURE() << error.toStdString();
        return true;
    });
}

// The name is prefix_pid_counter, e.g. nvown_4242_0. The DROP first clears a leftover of the same
// name, and FORCE ends its sessions.
PrivatePgDatabase::PrivatePgDatabase(const QString &prefix)
    : m_name(QStringLiteral("%1_%2_%3")
                 .arg(prefix)
                 .arg(QCoreApplication::applicationPid())
                 .arg(g_privateDatabases.fetchAndAddRelaxed(1)))
{
    // A file copy of the small template takes a tenth of the time of the default way, which
    // writes every page of the copy to the log.
    const QString from = privateTemplate();
    execOnPgDatabase(pgDatabase(),
                     {"DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)",
                      "CREATE DATABASE " + m_name + " TEMPLATE " + from + " STRATEGY FILE_COPY"});
    // A copy of template1 lacks citext, so it is added here.
    if (from == QLatin1String("template1"))
        execOnPgDatabase(m_name, {kCitext});
}

PrivatePgDatabase::~PrivatePgDatabase()
{
    execOnPgDatabase(pgDatabase(), {"DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)"});
}

void PrivatePgDatabase::exec(const QStringList &statements) const
{
    execOnPgDatabase(m_name, statements);
}

QStringList PrivatePgDatabase::schemas() const
{
    QStringList out;
    withPgDatabase(m_name, [&out](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec("SELECT nspname FROM pg_namespace");
        while (q.next())
            out << q.value(0).toString();
    });
    return out;
}

// m_db is declared first, so it is built first, and the role names can come from its name.
ServerDatabase::ServerDatabase(const QString &prefix)
    : m_db(std::make_unique<PrivatePgDatabase>(prefix))
    , m_program(m_db->name() + QStringLiteral("_app"))
    , m_report(m_db->name() + QStringLiteral("_rapor"))
{
    // Roles belong to the whole server, so they are made through the test server's own database.
    execOnPgDatabase(pgDatabase(), {"CREATE ROLE " + m_program + " LOGIN",
                                    "CREATE ROLE " + m_report + " LOGIN",
                                    "ALTER DATABASE " + m_db->name() + " OWNER TO " + m_program});
}

ServerDatabase::~ServerDatabase()
{
    // The database goes first: a role that still owns a database cannot be dropped.
    m_db.reset();
    execOnPgDatabase(pgDatabase(),
                     {"DROP ROLE IF EXISTS " + m_report, "DROP ROLE IF EXISTS " + m_program});
}

void ServerDatabase::makeSchema(const QString &schema) const
{
    // The program's role owns the schema, as it owns the database.
    m_db->exec({"CREATE SCHEMA " + schema + " AUTHORIZATION " + m_program});
}

QString ServerDatabase::connectionString(const QString &login, const QString &schema) const
{
    return QStringLiteral("Provider=PostgreSQL;User ID=%1;Initial Catalog=%2;"
                          "Data Source=%3\\%4,%5")
        .arg(login, schema, pgHost(), name())
        .arg(pgPort());
}

QStringList serverLogLines(const QString &database, bool *readable)
{
    QFile f(qEnvironmentVariable("NV_TEST_PG_LOG"));
    const bool ok = f.open(QIODevice::ReadOnly);
    if (readable)
        *readable = ok;
    QStringList out;
    // The mark ends in a space, so lines of nvown_1 are not taken for lines of nvown_12.
    const QString mark = u'@' + database + u' ';
    while (ok && !f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        if (line.contains(mark))
            out << line.trimmed();
    }
    return out;
}

void ModuleTest::SetUp()
{
    // The macro may skip or fail and return from SetUp, leaving the pointers null. TearDown's
    // resets handle that.
    NV_REQUIRE_BACKEND(GetParam());
    home = std::make_unique<TempHome>();
    database = std::make_unique<TestDatabase>(GetParam(), home->path());
    module = std::make_unique<DataModuleFixture>(*database, home->path());
    ASSERT_TRUE(nv::core::FSDM && nv::core::FSDM->DB->isOpen());
}

void ModuleTest::TearDown()
{
    // The module closes before its schema is dropped, and the folder goes last, restoring
    // SANTRAL_HOME.
    module.reset();
    database.reset();
    home.reset();
}

void PrivateModuleTest::SetUp()
{
    NV_REQUIRE_BACKEND(GetParam());
    // On SQLite pg stays null, and the ini gets an empty server database name that the SQLite
    // branch never reads.
    if (GetParam() == Backend::PostgreSQL) {
        pg = std::make_unique<PrivatePgDatabase>(QStringLiteral("nvown"));
        pg->exec({QStringLiteral("CREATE SCHEMA firma")});
    }
    writeDatabaseIni(home.path(), GetParam(), QStringLiteral("DB\\FIRMA.DB"),
                     pg ? pg->name() : QString(), QStringLiteral("firma"));
    nv::core::resetValues();
    nv::core::ResetCaches();
    nv::core::CreateDataModule();
    ASSERT_TRUE(nv::core::FSDM && nv::core::FSDM->DB->isOpen());
}

void PrivateModuleTest::TearDown()
{
    nv::core::DestroyDataModule();
    nv::core::ResetCaches();
    nv::core::resetValues();
    // The private database is dropped only after the module that used it is gone.
    pg.reset();
}

} // namespace nvtest
