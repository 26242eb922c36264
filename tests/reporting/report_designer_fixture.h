#pragma once
// A company database with its setup database holding the report tables (a SQLite file with
// KESRASETUP beside it, or schemas "firma" and "kesrasetup" of a PostgreSQL database of the
// test's own), and on request a central copy STD_REPORTS named in Deployment.ini.
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "reporting/definitions/report_designer.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <memory>

namespace nvtest {

using nv::reporting::TNorReportDesigner;

class ReportDesignerTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        home = std::make_unique<TempHome>();
        if (postgres()) {
            pg = std::make_unique<PrivatePgDatabase>(QStringLiteral("nvrdef"));
            pg->exec({"CREATE SCHEMA firma", "CREATE SCHEMA kesrasetup"});
        } else {
            QDir().mkpath(home->file("DB"));
        }
        cnn = connectionTo(postgres() ? QStringLiteral("firma") : home->file("DB/HOTEL.DB"));
        setup = connectionTo(postgres() ? QStringLiteral("kesrasetup")
                                        : home->file("DB/KESRASETUP.DB"));
        // The company connection attaches the setup file: open it first, so that it exists.
        cnn->open();
        for (const char *t : {"RT_USERRIGHTS", "RT_REPORTS"})
            nv::core::CreateTableIfMissing(*nv::core::SetupTableCatalog().table(t), setup.get());
    }

    void TearDown() override
    {
        cnn.reset();
        setup.reset();
        central.reset();
        if (pg) {
            pg.reset();
            for (const QString &role : roles)
                execOnPgDatabase(pgDatabase(), {"DROP ROLE IF EXISTS " + role});
        }
        home.reset();
    }

    bool postgres() const { return GetParam() == Backend::PostgreSQL; }

    // A connection to a SQLite file, or to a schema of the test's PostgreSQL database.
    std::unique_ptr<nv::db::Connection> connectionTo(const QString &fileOrSchema,
                                                     const QString &user = {})
    {
        auto c = std::make_unique<nv::db::Connection>();
        if (postgres())
            c->setConnectionString(
                QStringLiteral("Provider=PostgreSQL;User ID=%1;Initial Catalog=%2;"
                               "Data Source=%3\\%4,%5")
                    .arg(user.isEmpty() ? pgUser() : user, fileOrSchema, pgHost(), pg->name())
                    .arg(pgPort()));
        else
            c->setConnectionString(
                QStringLiteral("Provider=SQLite;Data Source=%1;Attach Setup=%2")
                    .arg(fileOrSchema, fileOrSchema.endsWith("HOTEL.DB") ? "True" : "False"));
        return c;
    }

    // Deployment.ini with the central copy (a file STD_REPORTS.DB in MERKEZ, or the schema
    // std_reports), the upload code when given, the publisher login when asked. With
    // `readOnlyLogin` on PostgreSQL the ordinary login is a role that may only read the table.
    void useCentral(const QString &code = QStringLiteral("4321"), bool publisher = true,
                    bool readOnlyLogin = false, bool serverDown = false)
    {
        QByteArray ini = "[Central Server]\n";
        QString login = pgUser();
        if (postgres()) {
            pg->exec({"CREATE SCHEMA IF NOT EXISTS std_reports"});
            central = connectionTo(QStringLiteral("std_reports"));
            if (readOnlyLogin) {
                static std::atomic<int> counter{0};
                login = QStringLiteral("nvrdef_ro_%1_%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(counter.fetch_add(1));
                roles << login;
                execOnPgDatabase(pgDatabase(), {"DROP ROLE IF EXISTS " + login,
                                                "CREATE ROLE " + login + " LOGIN"});
            }
            ini += "Provider=PostgreSQL\nServer=" +
                   QStringLiteral("%1\\%2,%3")
                       .arg(pgHost(), pg->name())
                       .arg(serverDown ? 1 : pgPort())
                       .toUtf8() +
                   "\nDatabase=std_reports\nLogin=" + login.toUtf8() + "\nPassword=\n";
        } else {
            QDir().mkpath(home->file("MERKEZ"));
            central = connectionTo(home->file("MERKEZ/STD_REPORTS.DB"));
            ini += "Provider=SQLite\nServer=" +
                   home->file(serverDown ? "YOK/YOK" : "MERKEZ").toUtf8() +
                   "\nDatabase=STD_REPORTS.DB\n";
        }
        if (publisher)
            ini += "Publish Login=" + pgUser().toUtf8() + "\nPublish Password=\n";
        if (!code.isNull())
            ini += "[Security]\nReport Upload Code=" + code.toUtf8() + "\n";
        home->writeFile("Deployment.ini", ini);
        nv::core::CreateTableIfMissing(*nv::core::SetupTableCatalog().table("RT_REPORTS"),
                                       central.get());
        if (readOnlyLogin && postgres())
            pg->exec({"GRANT USAGE ON SCHEMA std_reports TO " + login,
                      "GRANT SELECT ON std_reports.rt_reports TO " + login});
    }

    // A definition on the company connection, as the windows make one.
    std::unique_ptr<TNorReportDesigner> designer()
    {
        auto d = std::make_unique<TNorReportDesigner>();
        d->setCnn(cnn.get());
        d->setCnnList(cnn.get());
        return d;
    }
    std::unique_ptr<TNorReportDesigner> newReport(const QString &title = QStringLiteral("Rapor"))
    {
        auto d = TNorReportDesigner::CreateNewReport(3, title, QString());
        d->setCnn(cnn.get());
        d->setCnnList(cnn.get());
        d->SetReportSql(QStringLiteral("SELECT 1 AS A"));
        return d;
    }

    // A row of RT_REPORTS written by hand.
    static void insertRow(nv::db::Connection &c, const nv::db::Params &values)
    {
        const QStringList names = values.keys();
        c.execute(QStringLiteral("INSERT INTO RT_REPORTS (%1) VALUES (:%2)")
                      .arg(names.join(','), names.join(",:")),
                  values);
    }

    // The values of one column of the rows that match, as text ("<null>" for null).
    static QStringList column(nv::db::Connection &c, const QString &col, const QString &where = {})
    {
        QStringList out;
        QSqlQuery q = c.runQuery("SELECT " + col + " FROM RT_REPORTS" +
                                     (where.isEmpty() ? QString() : " WHERE " + where) +
                                     " ORDER BY REPORTID",
                                 {}, true);
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out;
    }
    QStringList local(const QString &col, const QString &where = {})
    {
        return column(*setup, col, where);
    }
    int localRows() { return local("GUID").size(); }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<PrivatePgDatabase> pg;
    std::unique_ptr<nv::db::Connection> cnn;   // the company database
    std::unique_ptr<nv::db::Connection> setup; // its setup database, directly
    std::unique_ptr<nv::db::Connection> central;
    QStringList roles;
};

} // namespace nvtest
