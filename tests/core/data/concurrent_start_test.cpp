// Programs that start at the same time on a new server database: each brings the setup schema
// and the company's tables up to date, adds what the sign-in adds and signs its report twin in,
// and all of them come up without a box.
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
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const char *kDatabaseVariable = "NV_CONCURRENT_START_DB";

QString scalar(nv::db::Connection &c, const QString &sql)
{
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(sql);
    ds.open();
    return ds.isEmpty() ? QString() : ds.fields(0)->asString();
}

// One program's start, run by the test below in a process of its own.
TEST(ConcurrentStartChild, DISABLED_StartsTheDataModule)
{
    const QString database = qEnvironmentVariable(kDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "started by ConcurrentStart only";
    nvtest::TempHome home;
    nvtest::writeDatabaseIni(home.path(), nvtest::Backend::PostgreSQL, QString(), database,
                             QStringLiteral("firma"));
    nv::core::resetValues();
    nv::core::ResetCaches();
    nv::core::CreateDataModule();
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDatabaseVariable), pg.name());
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ConcurrentStartChild.DISABLED_StartsTheDataModule"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
        programs.push_back(std::move(p));
    }
    for (size_t i = 0; i < programs.size(); ++i) {
        QProcess &p = *programs[i];
        SCOPED_TRACE(i);
        // Seconds on a quiet machine; the room is for a loaded one.
        ASSERT_TRUE(p.waitForFinished(300000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << out.right(3000).toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.right(3000).toStdString();
    }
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
