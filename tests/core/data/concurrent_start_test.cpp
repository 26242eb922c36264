// Programs that start at the same time on a new server database: each brings the setup schema
// and the company's tables up to date, adds what the sign-in adds and signs its report twin in,
// and all of them come up without a box. Programs of different companies of one server do not
// wait for one another.
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "core/data/report_connection.h"
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/schema_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

const char *kDatabaseVariable = "NV_CONCURRENT_START_DB";
const char *kSchemaVariable = "NV_CONCURRENT_START_SCHEMA";
const char *kLoginVariable = "NV_CONCURRENT_START_LOGIN";

QString scalar(nv::db::Connection &c, const QString &sql)
{
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(sql);
    ds.open();
    return ds.isEmpty() ? QString() : ds.fields(0)->asString();
}

// The company a test below names to its children; the login empty for the test server's user.
struct Company {
    QString database;
    QString schema;
    QString login;
};

std::optional<Company> namedCompany()
{
    const QString database = qEnvironmentVariable(kDatabaseVariable);
    if (database.isEmpty())
        return std::nullopt;
    return Company{database, qEnvironmentVariable(kSchemaVariable),
                   qEnvironmentVariable(kLoginVariable)};
}

// The data module started on the company, as the program starts it.
void startDataModule(const nvtest::TempHome &home, const Company &company)
{
    nvtest::writeDatabaseIni(home.path(), nvtest::Backend::PostgreSQL, QString(),
                             company.database, company.schema, QString(), company.login);
    nv::core::resetValues();
    nv::core::ResetCaches();
    nv::core::CreateDataModule();
}

// Runs the child test `child` in a process of its own for each company, all at once; returns
// what each printed, empty for one that failed (which fails the test).
QStringList runTogether(const char *child, const QList<Company> &companies)
{
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const Company &company : companies) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDatabaseVariable), company.database);
        env.insert(QString::fromLatin1(kSchemaVariable), company.schema);
        env.insert(QString::fromLatin1(kLoginVariable), company.login);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ConcurrentStartChild.")
                      + QString::fromLatin1(child),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
        programs.push_back(std::move(p));
    }
    QStringList out;
    for (size_t i = 0; i < programs.size(); ++i) {
        QProcess &p = *programs[i];
        SCOPED_TRACE(companies[qsizetype(i)].schema.toStdString() + " " + std::to_string(i));
        // Seconds on a quiet machine; the room is for a loaded one.
        const bool ended = p.waitForFinished(240000);
        const QString text = QString::fromUtf8(p.readAll());
        const bool passed = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                            && text.contains(QLatin1String("[  PASSED  ] 1 test"));
        EXPECT_TRUE(passed) << text.right(3000).toStdString();
        out << (passed ? text : QString());
    }
    return out;
}

// One program's start, run by the test below in a process of its own.
TEST(ConcurrentStartChild, DISABLED_StartsTheDataModule)
{
    const std::optional<Company> company = namedCompany();
    if (!company)
        GTEST_SKIP() << "started by ConcurrentStart only";
    nvtest::TempHome home;
    startDataModule(home, *company);
    const bool up = nv::core::FSDM && nv::core::FSDM->DB->isOpen();
    if (up) {
        // What the sign-in brings up to date after the start: a column new to the users' table
        // and the log's view.
        EXPECT_NE(nv::core::AddColumnIfMissing(QStringLiteral("USER"), QStringLiteral("YENIALAN"),
                                               QStringLiteral("INT")),
                  nv::core::VersionedResult::Failed);
        nv::core::EnsureLogView();
        // The first makes the company's report role, the others find it; every one's grants
        // on the shared schemas go through.
        try {
            nv::db::Connection &twin = nv::core::ReportConnectionOf(*nv::core::FSDM->DB);
            EXPECT_NE(scalar(twin, QStringLiteral("SELECT current_user")), nvtest::pgUser());
            EXPECT_EQ(scalar(twin, QStringLiteral("SELECT COUNT(*) FROM kesrasetup.RT_REPORTS")),
                      QStringLiteral("0"));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the report twin: " << e.what();
        }
    }
    nv::core::DestroyDataModule();
    EXPECT_TRUE(up);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    // Nothing failed quietly either.
    const QString upkeepLog = QString::fromUtf8(home.readFile(QStringLiteral("Actions/Bakim")));
    EXPECT_TRUE(upkeepLog.isEmpty()) << upkeepLog.toStdString();
}

// One company's start as the program starts it, signed in as the program's role of the README:
// it comes up without a box and writes nothing to its logs. Prints how long the data module
// took to come up.
TEST(ConcurrentStartChild, DISABLED_StartsOneCompany)
{
    const std::optional<Company> company = namedCompany();
    if (!company)
        GTEST_SKIP() << "started by ConcurrentStart only";
    nvtest::TempHome home;
    QElapsedTimer took;
    took.start();
    startDataModule(home, *company);
    const qint64 ms = took.elapsed();
    const bool up = nv::core::FSDM && nv::core::FSDM->DB->isOpen();
    nv::core::DestroyDataModule();
    std::cout << "start took " << ms << " ms" << std::endl;
    EXPECT_TRUE(up);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    for (const char *log : {"Actions/Bakim", "Errors/ErrorLog.Txt"}) {
        const QByteArray text = home.readFile(QString::fromLatin1(log));
        EXPECT_TRUE(text.isEmpty()) << log << ": " << text.toStdString();
    }
}

// The child below started on each schema at once: each start's time (ms), -1 for one that
// failed.
std::vector<qint64> startTogether(const nvtest::ServerDatabase &server, const QStringList &schemas)
{
    QList<Company> companies;
    for (const QString &schema : schemas)
        companies << Company{server.name(), schema, server.programRole()};
    static const QRegularExpression took(QStringLiteral("start took (\\d+) ms"));
    std::vector<qint64> out;
    for (const QString &text : runTogether("DISABLED_StartsOneCompany", companies)) {
        const QRegularExpressionMatch m = took.match(text);
        out.push_back(m.hasMatch() ? m.captured(1).toLongLong() : -1);
    }
    return out;
}

TEST(ConcurrentStart, FortyCompaniesOfOneServerComeUpWithoutWaitingOnOneAnother)
{
    NV_REQUIRE_BACKEND(nvtest::Backend::PostgreSQL);
    nvtest::ServerDatabase server(QStringLiteral("nvforty"));
    // Every wait for a lock longer than 20 ms is in the server's log.
    nvtest::execOnPgDatabase(
        nvtest::pgDatabase(),
        {"ALTER DATABASE " + server.name() + " SET log_lock_waits = on",
         "ALTER DATABASE " + server.name() + " SET deadlock_timeout = '20ms'"});
    QStringList schemas;
    for (int i = 0; i < 42; ++i) {
        schemas << QStringLiteral("otel%1").arg(i);
        server.makeSchema(schemas.last());
    }
    // The first start makes the setup schema; the second is one start on a server that has it.
    ASSERT_GE(startTogether(server, {schemas[0]}).front(), 0);
    const qint64 one = startTogether(server, {schemas[1]}).front();
    ASSERT_GE(one, 0);
    QElapsedTimer wall;
    wall.start();
    const std::vector<qint64> forty = startTogether(server, schemas.mid(2));
    const qint64 together = wall.elapsed();
    const qint64 slowest = *std::max_element(forty.begin(), forty.end());
    std::cout << "one start: " << one << " ms; forty together: the slowest " << slowest
              << " ms, " << together << " ms in all" << std::endl;
    EXPECT_EQ(std::count(forty.begin(), forty.end(), -1), 0);
    bool readable = false;
    QStringList waits = nvtest::serverLogLines(server.name(), &readable)
                            .filter(QStringLiteral("still waiting for"));
    EXPECT_TRUE(readable) << "the test server's log (NV_TEST_PG_LOG) cannot be read";
    // The server growing its catalogue's files for the tables made at once is no lock of the
    // program's; it is counted apart.
    const qsizetype growing = waits.removeIf([](const QString &line) {
        return line.contains(QLatin1String("on extension of relation"));
    });
    std::cout << growing << " waits for the catalogue's growth" << std::endl;
    EXPECT_TRUE(waits.isEmpty()) << waits.size() << " lock waits, the first: "
                                 << waits.value(0).toStdString();
    // How long they take beside one alone is the start benchmark's figure: under a loaded
    // machine the starts take turns for the processor, which is no wait for a lock.
}

TEST(ConcurrentStart, EightDataModulesOnANewDatabaseAllComeUp)
{
    NV_REQUIRE_BACKEND(nvtest::Backend::PostgreSQL);
    // The report role the programs made outlives the database: dropped after it.
    struct DropRoles {
        QStringList roles;
        ~DropRoles()
        {
            for (const QString &r : std::as_const(roles))
                nvtest::execOnPgDatabase(nvtest::pgDatabase(), {"DROP ROLE IF EXISTS " + r});
        }
    } made;
    nvtest::PrivatePgDatabase pg(QStringLiteral("nveight"));
    pg.exec({QStringLiteral("CREATE SCHEMA firma")});
    runTogether("DISABLED_StartsTheDataModule",
                QList<Company>(8, Company{pg.name(), QStringLiteral("firma"), QString()}));
    // The setup schema is whole.
    nv::db::Connection setup;
    setup.setConnectionString(
        QStringLiteral("Provider=PostgreSQL;User ID=%1;Initial Catalog=kesrasetup;"
                       "Data Source=%2\\%3,%4")
            .arg(nvtest::pgUser(), nvtest::pgHost(), pg.name())
            .arg(nvtest::pgPort()));
    auto reader = nv::db::SchemaReader::create(setup);
    for (const nv::core::TableDef &t : nv::core::SetupTableCatalog().tables) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_TRUE(reader->hasTable(t.name));
    }
    // One report role for the company, whoever made it.
    nv::db::DataSet logins;
    logins.setConnection(&setup);
    logins.setCommandText(QStringLiteral("SELECT LOGIN FROM public.nv_report_logins"));
    logins.open();
    for (; !logins.eof(); logins.next())
        made.roles << logins.fields(0)->asString();
    EXPECT_EQ(made.roles.size(), 1);
    setup.close();
}

} // namespace
