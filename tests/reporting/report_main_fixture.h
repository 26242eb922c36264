/*
 * Prepares each ReportMainTest on top of PrivateModuleTest. Once the base setup has run, it turns
 * the rights check off, resets and re-registers the reporting hooks, runs DBBakim on the company
 * connection, sets the user group to G1 and builds the central copy. makeCentral writes the
 * [Central Server] section of Deployment.ini to match the connection it opens itself, then creates
 * RT_USERRIGHTS and RT_REPORTS there, so a test can read and write central rows directly. The
 * static helpers write report rows, users, rights and settings by hand through the data module's
 * connections. TearDown resets the tool, the user rights and the hooks before the base tear-down.
 */
#pragma once
// The data module on a company database of its own, its setup database with the report tables,
// and a third database as the central copy STD_REPORTS (a file in MERKEZ, or the schema
// std_reports) named in Deployment.ini; the reporting tool registered.
#include "core/data/fsdm.h"
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_registry.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/windows/report_main.h"
#include "reporting/windows/report_user_rights.h"
#include "reporting/definitions/reporting_hooks.h"
#include "reporting/reporting_windows.h"

#include <QDir>
#include <QSqlQuery>
#include <QUuid>

namespace nvtest
{

// Frees a framework window through its destroy step.
struct FreeForm {
    // Lets a std::unique_ptr with this deleter hand the window to nv::forms::FreeForm instead of
    // calling delete.
    void operator()(QWidget *w) const { nv::forms::FreeForm(w); }
};

class ReportMainTest : public PrivateModuleTest
{
protected:
    void SetUp() override
    {
        PrivateModuleTest::SetUp();
        // Stops here when the base setup skipped the backend or failed, since every step below
        // uses the data module's connections.
        if (IsSkipped() || HasFailure())
            return;
        nv::core::gv().RightsCheckOn = false;
        // Resetting before registering means a test starts from the registered hooks, not from
        // hooks an earlier test replaced.
        nv::reporting::ResetReportingHooks();
        nv::reporting::RegisterReporting();
        nv::reporting::TNorReportDesigner::DBBakim(db());
        nv::core::FSDM->UserG = QStringLiteral("G1");
        makeCentral();
    }
    void TearDown() override
    {
        // The same reset-then-register order as SetUp leaves the next test the registration it
        // expects; the central connection is dropped before the base tear-down runs.
        nv::reporting::ResetReportingTool();
        nv::reporting::ResetReportUserRights();
        nv::reporting::ResetReportingHooks();
        nv::reporting::RegisterReporting();
        central.reset();
        PrivateModuleTest::TearDown();
    }

    bool postgres() const { return GetParam() == Backend::PostgreSQL; }
    static nv::db::Connection *db() { return nv::core::FSDM->DB; }
    static nv::db::Connection *setup() { return nv::core::FSDM->DBSetup; }

    void makeCentral()
    {
        QByteArray ini = "[Central Server]\n";
        central = std::make_unique<nv::db::Connection>();
        if (postgres()) {
            pg->exec({"CREATE SCHEMA IF NOT EXISTS std_reports"});
            // Host, database name and port in the form host\database,port; the same text goes into
            // Deployment.ini, so the ini and the direct connection reach one database.
            const QString server = QStringLiteral("%1\\%2,%3").arg(pgHost(), pg->name()).arg(pgPort());
            central->setConnectionString(
                QStringLiteral("Provider=PostgreSQL;User ID=%1;Initial Catalog=std_reports;"
                               "Data Source=%2")
                    .arg(pgUser(), server));
            ini += "Provider=PostgreSQL\nServer=" + server.toUtf8() +
                   "\nDatabase=std_reports\nLogin=" + pgUser().toUtf8() + "\nPassword=\n";
        } else {
            // The folder must exist before the SQLite connection can create MERKEZ/STD_REPORTS.DB
            // under the test home.
            QDir().mkpath(home.file("MERKEZ"));
            // Attach Setup is off because the central file has no setup database beside it.
            central->setConnectionString(
                QStringLiteral("Provider=SQLite;Data Source=%1;Attach Setup=False")
                    .arg(home.file("MERKEZ/STD_REPORTS.DB")));
            ini += "Provider=SQLite\nServer=" + home.file("MERKEZ").toUtf8() +
                   "\nDatabase=STD_REPORTS.DB\n";
        }
        home.writeFile("Deployment.ini", ini);
        // Both report tables are created on the central copy, RT_USERRIGHTS as well as RT_REPORTS.
        for (const char *t : {"RT_USERRIGHTS", "RT_REPORTS"})
            nv::core::CreateTableIfMissing(*nv::core::SetupTableCatalog().table(t), central.get());
    }

    struct Row {
        QString title;
        QString sql = QStringLiteral("SELECT 1 AS A");
        QString master;
        QString rprName;
        QString gridDesign;
        int type = 1;
        int module = 4;
        // Each Row gets its own braced, upper-case GUID unless a test sets one, so rows added
        // without a GUID do not collide.
        QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    };
    // A row of RT_REPORTS on `c` (the setup database directly, or the central copy); its GUID.
    static QString insertRow(nv::db::Connection &c, const Row &r)
    {
        c.execute(QStringLiteral(
                      "INSERT INTO RT_REPORTS (GUID, MASTERGUID, TITLE, MODULEID, SQL, REPORTTYPE, "
                      "RPRNAME, GRIDDESIGN) VALUES (:G, :M, :T, :MO, :S, :RT, :R, :GD)"),
                  {{"G", r.guid},
                   {"M", r.master},
                   {"T", r.title},
                   {"MO", r.module},
                   {"S", r.sql},
                   {"RT", r.type},
                   {"R", r.rprName.isEmpty() ? QVariant() : QVariant(r.rprName)},
                   {"GD", r.gridDesign.isEmpty() ? QVariant() : QVariant(r.gridDesign)}});
        return r.guid;
    }
    static int reportIdOf(nv::db::Connection &c, const QString &guid)
    {
        // The GUID is pasted into the query text; a GUID with no row yields 0 through toInt of an
        // empty value.
        return firstColumn(c, "SELECT REPORTID FROM RT_REPORTS WHERE GUID = '" + guid + "'")
            .value(0)
            .toInt();
    }
    // A user group (YGRUBU on) or a user of the company database.
    static void addUser(const QString &code, const QString &name, bool group)
    {
        // The table name is quoted because user is a reserved word in PostgreSQL.
        db()->execute(QStringLiteral("INSERT INTO \"user\" (KODU, ADI, YGRUBU) VALUES (:K, :A, :Y)"),
                      {{"K", code}, {"A", name}, {"Y", group}});
    }
    static void hide(const QString &group, int reportId)
    {
        // Writes RIGHTS 0 for the given user code and report id into RT_USERRIGHTS of the setup
        // database, not the company one.
        setup()->execute(QStringLiteral(
                             "INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES (:U, 0, :R)"),
                         {{"U", group}, {"R", reportId}});
    }
    static void setDesignLevel(const QString &value, int userLevel)
    {
        // Sets the stored setting and the current user level together, so a test states both in
        // one call.
        nv::core::WriteConfig(QStringLiteral("Sistem"),
                              QStringLiteral("Yetki Seviyesinin Altında Kurulusu Gosterme"), value);
        nv::core::gv().UserLevel = userLevel;
    }

    std::unique_ptr<nv::db::Connection> central;
};

} // namespace nvtest
