// Programs that start at the same time on a new server database: each brings the setup schema
// and the company's tables up to date, and all of them come up without a box.
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "core/data/schema_catalog.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const char *kDatabaseVariable = "NV_CONCURRENT_START_DB";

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
    nv::core::DestroyDataModule();
    EXPECT_TRUE(up);
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST(ConcurrentStart, EightDataModulesOnANewDatabaseAllComeUp)
{
    NV_REQUIRE_BACKEND(nvtest::Backend::PostgreSQL);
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
}

} // namespace
