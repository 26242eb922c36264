/*
 * Keeps the ERISIM access log, one row per user of the main connection, overwritten in place on
 * each logged change. LogUserAccess first checks the switch in the settings and makes sure the
 * table exists. It then turns the data module's user code into its USERID and updates or inserts
 * that user's row. InstallShellHooks registers the table creation as a start-up hook, so an
 * ordinary failure there is logged and does not stop the start.
 */
#include "shell/access_log.h"
#include "core/data/fsdm.h"
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/error.h"
#include "shell/signin_values.h"

#include <QSqlQuery>

namespace nv::shell {

// The static copy is built on the first call and shared by later calls, so the catalog lookup runs
// once per run.
const core::TableDef &AccessTableDef()
{
    // The framework catalog's entry: company databases made by the upkeep have it already.
    static const core::TableDef table = *core::StdTableCatalog().table(QStringLiteral("ERISIM"));
    return table;
}

void CreateAccessTables()
{
    core::CreateTableIfMissing(AccessTableDef());
}

void LogUserAccess(const QString &status, const QDateTime &now)
{
    // The switch defaults to "1", so the log is written unless the setting exists and holds
    // something other than "1".
    if (core::ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Erisimleri izle"),
                         QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    // The table is made before any query, so the first logged access on a database without ERISIM
    // does not fail.
    CreateAccessTables();
    db::Connection &c = *core::FSDM->DB;
    // The dialect quotes the USER table name, which is also an SQL keyword.
    const QString user = c.dialect().quoteIdent(QStringLiteral("USER"));

    QSqlQuery idQuery = c.runQuery(QStringLiteral("SELECT USERID FROM %1 WHERE KODU=:kodu").arg(user),
                                   {{QStringLiteral("kodu"), core::FSDM->User}}, true);
    // An unknown user code gives 0, so its access is kept in the row under USERID 0.
    const int userId = idQuery.next() ? NumberOrZero(idQuery.value(0)) : 0;

    // TARIH carries only the day at midnight and SAAT only the time cut to whole seconds; e.g.
    // 14:05:33.870 is stored as 14:05:33.
    const db::Params params{
        {QStringLiteral("userid"), userId},
        {QStringLiteral("tarih"), QDateTime(now.date(), QTime(0, 0))},
        // The time on the time base date, to the second.
        {QStringLiteral("saat"), QTime(now.time().hour(), now.time().minute(), now.time().second())},
        {QStringLiteral("subeid"), NumberOrZero(core::gv().UserBranchId)},
        {QStringLiteral("statu"), status}};
    // Only one row per USERID is kept: a found row is overwritten, otherwise one is added with the
    // same parameters.
    QSqlQuery found = c.runQuery(QStringLiteral("SELECT USERID FROM ERISIM WHERE USERID=:userid"),
                                 {{QStringLiteral("userid"), userId}}, true);
    if (found.next())
        c.execute(QStringLiteral("UPDATE ERISIM SET TARIH=:tarih,SAAT=:saat,SUBEID=:subeid,"
                                 "STATU=:statu WHERE USERID=:userid"),
                  params);
    else
        c.execute(QStringLiteral("INSERT INTO ERISIM (USERID,TARIH,SAAT,SUBEID,STATU) "
                                 "VALUES (:userid,:tarih,:saat,:subeid,:statu)"),
                  params);
}

void InstallShellHooks()
{
    // A failure is written to the upkeep log; the start goes on.
    core::hooks().accessLogTables = [] {
        // Abort passes through so a deliberate end still ends the start; any other exception is
        // logged under the ERISIM prefix and swallowed.
        try {
            CreateAccessTables();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            core::UpkeepLog(QStringLiteral("ERISIM: ") + exceptionText(e));
        }
    };
}

} // namespace nv::shell
