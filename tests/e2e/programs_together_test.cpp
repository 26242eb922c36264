// Programs (santral itself) that start at the same time on one new company of a server made as
// the README says: each makes what is missing (the framework tables, the link's own tables and
// indexes) or finds it made, and none of them has anything to say about it.
#include "link_fixture.h"

#include "core/data/framework_tables.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <iostream>

using e2e::Program;

namespace {

// The exchange's port when no setting names another: a new company has none.
constexpr quint16 kDefaultExchangePort = 15374;

QStringList dayFileLinesIn(const QString &home)
{
    QStringList out;
    const QDir actions(home + QStringLiteral("/Actions"));
    for (const QString &name : actions.entryList({QStringLiteral("*.cincout")}, QDir::Files)) {
        QFile f(actions.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << e2e::dayFileLines(f.readAll());
    }
    return out;
}

// Standard error without what Qt itself says of the offscreen platform and its folders.
QStringList ownLines(const QString &errors)
{
    QStringList out;
    for (const QString &line : errors.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("QStandardPaths: "))
            && !line.startsWith(QLatin1String("This plugin does not support")))
            out << line;
    return out;
}

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(ProgramsTogether, EightOnOneNewCompanyMakeItsTablesAndSayNothing)
{
    NV_REQUIRE_BACKEND(nvtest::Backend::PostgreSQL);
    nvtest::ServerDatabase server(QStringLiteral("nveightlinks"));
    server.makeSchema(QStringLiteral("otel"));
    {
        // The front office's tables are there, made by the program's role as in the demo.
        nv::db::Connection frontOffice;
        frontOffice.setConnectionString(
            server.connectionString(server.programRole(), QStringLiteral("otel")));
        nv::core::CreateMissingTables(frontOffice, nv::pbx::HotelTables());
    }
    e2e::Simulator exchange;
    ASSERT_TRUE(exchange.start({}, kDefaultExchangePort))
        << "the exchange's default port " << kDefaultExchangePort << " is taken";
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    std::vector<std::unique_ptr<Program>> programs;
    for (int i = 0; i < 8; ++i) {
        homes.push_back(std::make_unique<QTemporaryDir>());
        const QString home = homes.back()->path() + u'/';
        nvtest::writeDatabaseIni(home, nvtest::Backend::PostgreSQL, QString(), server.name(),
                                 QStringLiteral("otel"), QString(), server.programRole());
        nv::ini::IniFile deployment(home + QStringLiteral("Deployment.ini"));
        deployment.writeString(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral IP Adres"),
                               QStringLiteral("127.0.0.1"));
        deployment.flush();
    }
    for (int i = 0; i < 8; ++i) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("SANTRAL_HOME"), homes[size_t(i)]->path());
        programs.push_back(std::make_unique<Program>());
        ASSERT_TRUE(programs.back()->start(env));
    }
    // Each has made or found its tables and polled once: its first poll connects.
    const bool connected = nvtest::waitFor(
        [&] {
            for (const auto &home : homes)
                if (!dayFileLinesIn(home->path()).contains(QStringLiteral("Santrale Bağlandı")))
                    return false;
            return true;
        },
        120000);
    for (const auto &p : programs)
        p->terminate();
    for (const auto &p : programs)
        EXPECT_TRUE(p->waitFinished());
    EXPECT_TRUE(connected);
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(i);
        const QString home = homes[i]->path();
        EXPECT_EQ(programs[i]->exitCode(), 0);
        EXPECT_EQ(ownLines(programs[i]->errors()), QStringList());
        EXPECT_EQ(dayFileLinesIn(home), QStringList{QStringLiteral("Santrale Bağlandı")});
        EXPECT_EQ(fileText(home + QStringLiteral("/Errors/ErrorLog.Txt")), QString());
        EXPECT_EQ(fileText(home + QStringLiteral("/Actions/Bakim")), QString());
    }
    // Nor did the server refuse any of their statements.
    bool readable = false;
    const QStringList refused =
        nvtest::serverLogLines(server.name(), &readable).filter(QStringLiteral("ERROR:"));
    EXPECT_TRUE(readable) << "the test server's log (NV_TEST_PG_LOG) cannot be read";
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    nv::db::Connection made;
    made.setConnectionString(server.connectionString(server.programRole(), QStringLiteral("otel")));
    for (const QString &table : {QStringLiteral("CONFIG"), QStringLiteral("SANTRALCIN"),
                                 QStringLiteral("SANTRALKOMUT")})
        EXPECT_TRUE(made.tableExists(table)) << table.toStdString();
}
