/*
 * Gets a connection's report twin and sets its report login from [Report Connection] at each call,
 * with the login trimmed and the password as written.
 */
#include "core/text/report_connection.h"

#include "platform/deployment.h"

namespace nv::core {

db::Connection &ReportConnectionOf(db::Connection &connection)
{
    db::Connection *twin = connection.reportTwin();
    const QString section = QStringLiteral("Report Connection");
    twin->setReportLogin(deploymentValue(section, QStringLiteral("Login")).trimmed(),
                         deploymentValue(section, QStringLiteral("Password")));
    return *twin;
}

} // namespace nv::core
