#pragma once
// Shared test utilities: a program folder per test, a fresh database per test on either back
// end, scripted prompts, and the data module started as the program starts it.
#include "platform/ui/prompt.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace nv::db {
class Connection;
}

namespace nvtest {

enum class Backend { SQLite, PostgreSQL };
inline const Backend AllBackends[] = {Backend::SQLite, Backend::PostgreSQL};
std::string backendName(Backend b);
// For INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(nvtest::AllBackends), nvtest::BackendParamName).
struct BackendParamName
{
    std::string operator()(const ::testing::TestParamInfo<Backend> &info) const
    {
        return backendName(info.param);
    }
};

// A program folder of its own (SANTRAL_HOME) for the test's lifetime.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    QString path() const; // ends with '/'
    QString file(const QString &relative) const;
    // Writes a file below the folder; the program sees a Deployment.ini written so at once.
    void writeFile(const QString &relative, const QByteArray &content) const;
    QByteArray readFile(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// PostgreSQL of the test run (started by the test script); its coordinates come from
// NV_TEST_PG_HOST, NV_TEST_PG_PORT, NV_TEST_PG_DB, NV_TEST_PG_USER.
bool postgresAvailable();
QString pgHost();
int pgPort();
QString pgDatabase();
QString pgUser();

// Takes a connection away in the middle of its work: on PostgreSQL the server ends its session
// (the call returns once it is gone); a SQLite file does not go away, so the connection is
// closed, as the runners close a lost one.
void loseConnection(nv::db::Connection &c);

// Runs statements that change what tests in parallel share on the test server (the setup
// schema, its tables and grants, roles) in one transaction of `c`, under the lock the program
// takes for the same work: two grants on one object at once fail with "tuple concurrently
// updated". On SQLite a plain transaction.
void execUnderSetupLock(nv::db::Connection &c, const QStringList &statements);

// Writes Database.ini of `home` so that the data module opens a company database: the SQLite
// file `sqliteFile` (below the program folder, Windows separators), or schema `pgSchema` of the
// test server's database `pgDatabase`. `encodedPassword` goes to "Pswd Encrypted"; `login` to
// "Login Name" (empty: the test server's user).
void writeDatabaseIni(const QString &home, Backend backend, const QString &sqliteFile,
                      const QString &pgDatabase, const QString &pgSchema,
                      const QString &encodedPassword = {}, const QString &login = {});

// A fresh company database: a SQLite file below the program folder's DB folder, or a new
// PostgreSQL schema (dropped at the end).
class TestDatabase
{
public:
    TestDatabase(Backend backend, const QString &home);
    ~TestDatabase();
    Backend backend() const { return m_backend; }
    // The connection string our connection class takes.
    QString connectionString() const;
    // For SQLite the file's path; for PostgreSQL the schema.
    QString name() const { return m_name; }
    // Writes Database.ini of `home` so that the data module connects here.
    void writeDatabaseIni(const QString &home) const;
    // Runs statements on a connection of its own (fixtures).
    void exec(const QStringList &statements) const;
    // PostgreSQL: signs the report twin of `c` in as a role of this database that only reads
    // its tables (those made later too) and the setup schema's report tables there are (made
    // once, dropped with the database). Nothing on SQLite.
    void giveReportRole(nv::db::Connection &c);

private:
    Backend m_backend;
    QString m_name;
    QString m_home;
    QString m_reportRole;
};

// Skips the test when the back end is not there; with CI=true a missing PostgreSQL fails.
#define NV_REQUIRE_BACKEND(b)                                                                  \
    do {                                                                                       \
        if ((b) == ::nvtest::Backend::PostgreSQL && !::nvtest::postgresAvailable()) {          \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                           \
                FAIL() << "PostgreSQL is required on CI";                                      \
            GTEST_SKIP() << "PostgreSQL not available";                                        \
        }                                                                                      \
    } while (0)

// Prompts: a prompt that no test scripted fails the test at once and answers Cancel; a
// scripted prompt that never came fails the test at its end. Prompts are matched by kind and by
// their text as the code gave it, untranslated and filled with its arguments.
struct ShownPrompt
{
    nv::prompt::Kind kind;
    QString text; // formatted, untranslated
    QString title;
    QString value; // the start value of an input
    QString pattern; // the text before its arguments filled it
    QVariantList args;
    bool formatted = false;
    bool canCancel = false;
    QString filter; // file kinds
    bool required = false; // a text input that refuses an empty answer
    // Printer and font prompts: the start values they came with.
    nv::prompt::PrinterChoice printer;
    nv::prompt::FontChoice font;
    bool fixedPitchOnly = false;
};
// The next prompt whose text contains `textContains` gets `answer`.
void expectPrompt(nv::prompt::Kind kind, const QString &textContains,
                  nv::prompt::Answer answer = nv::prompt::Answer::Ok);
// The next input of the kind (text, password, open or save file) whose text contains
// `textContains` gets `answerText` (with Ok), or is cancelled.
void expectInput(nv::prompt::Kind kind, const QString &textContains, const QString &answerText,
                 nv::prompt::Answer answer = nv::prompt::Answer::Ok);
// The next printer setup dialog gets `choice` (with Ok) or is cancelled; the next font dialog
// likewise.
void expectPrinter(const nv::prompt::PrinterChoice &choice,
                   nv::prompt::Answer answer = nv::prompt::Answer::Ok);
void expectFont(const nv::prompt::FontChoice &choice,
                nv::prompt::Answer answer = nv::prompt::Answer::Ok);
// expectInput of a text input.
void expectTextPrompt(const QString &textContains, const QString &answerText,
                      nv::prompt::Answer answer = nv::prompt::Answer::Ok);
// Every further prompt of this kind is answered, for the rest of the test.
void allowPrompts(nv::prompt::Kind kind, nv::prompt::Answer answer = nv::prompt::Answer::Ok);
const std::vector<ShownPrompt> &shownPrompts();
// The scripted handler every test starts with (for a test that put another one in place).
nv::prompt::Handler scriptedPrompts();
// Programs the code asked to start: recorded, never started.
struct StartedProgram
{
    QString program;
    QStringList arguments;
    QString workingFolder;
};
const std::vector<StartedProgram> &startedPrograms();
// True when every expected prompt was shown.
bool allExpectedPromptsShown();
// Fails the test for each expected prompt and modal script that never came, and forgets them
// (runs at the end of every test).
void verifyScriptsDone();

// The first column of every row of `sql` on `c`, as text.
QStringList firstColumn(nv::db::Connection &c, const QString &sql);
// Every row of `sql` on `c`, its values as text joined by "|".
QStringList rowTexts(nv::db::Connection &c, const QString &sql);

// Runs the event loop until `condition` holds or `ms` passed; returns the condition.
bool waitFor(const std::function<bool()> &condition, int ms = 5000);

// How a first start on an empty database gets its framework tables: copied from the first
// start this test program made in this run (FromCopy), or made by the start itself (Made).
enum class FirstStart { FromCopy, Made };

// The data module started on `db`, as the program starts it; destroyed with the fixture.
class DataModuleFixture
{
public:
    DataModuleFixture(const TestDatabase &db, const QString &home,
                      FirstStart first = FirstStart::FromCopy);
    ~DataModuleFixture();
    // Whether the framework tables came from the copy.
    bool fromCopy() const { return m_fromCopy; }

private:
    bool m_fromCopy = false;
};

// A PostgreSQL database of its own (with citext), for tests whose setup database must not meet
// another test's; dropped at the end.
class PrivatePgDatabase
{
public:
    explicit PrivatePgDatabase(const QString &prefix);
    ~PrivatePgDatabase();
    const QString &name() const { return m_name; }
    void exec(const QStringList &statements) const;
    QStringList schemas() const;

private:
    QString m_name;
};
// Runs statements on another database of the test server.
void execOnPgDatabase(const QString &database, const QStringList &statements);

// A private database made as the README's server set-up makes the program's: the program's role
// (not a superuser) owns it and the schemas made here, a report role may only sign in. Both
// roles are dropped with it.
class ServerDatabase
{
public:
    explicit ServerDatabase(const QString &prefix);
    ~ServerDatabase();
    const QString &name() const { return m_db->name(); }
    const PrivatePgDatabase &database() const { return *m_db; }
    const QString &programRole() const { return m_program; }
    const QString &reportRole() const { return m_report; }
    // A company schema, as the README makes it.
    void makeSchema(const QString &schema) const;
    // Our connection class's string for `login` on `schema`.
    QString connectionString(const QString &login, const QString &schema) const;

private:
    std::unique_ptr<PrivatePgDatabase> m_db;
    QString m_program;
    QString m_report;
};

// The lines of the test server's log (NV_TEST_PG_LOG, which scripts/pg-cluster.sh sets; each
// line names its session's database) that come from sessions of `database`. Empty when the log
// cannot be read; `readable` says whether it could.
QStringList serverLogLines(const QString &database, bool *readable = nullptr);

// A test run on each back end, with the data module started on a fresh database. A derived
// SetUp calls this one first and returns when the test was skipped or failed.
class ModuleTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<DataModuleFixture> module;
};

// A test run on each back end with the data module started on a company database whose setup
// database no other test meets: on PostgreSQL the company schema "firma" is in a database of its
// own, on SQLite DB\FIRMA.DB of the test's program folder.
class PrivateModuleTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TempHome home;
    std::unique_ptr<PrivatePgDatabase> pg;
};

} // namespace nvtest
