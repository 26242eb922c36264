/*
 * Wires the reporting tool into the program at start-up. It registers two window classes under
 * their class names, installs the preview hook, and fills both the reporting module's own hooks
 * and the report-tool hooks kept in output's state. The output hooks let output find a report by
 * file name, show a report by GUID, create a definition from a file bound to one connection and
 * open the designer, all without naming reporting types: definitions cross as QObject and are cast
 * back.
 */
#include "reporting/reporting_windows.h"

#include "core/data/fsdm.h"
#include "forms/base/form_registry.h"
#include "output/values/output_state.h"
#include "reporting/windows/report_main.h"
#include "reporting/windows/report_preview.h"
#include "reporting/windows/report_user_rights.h"
#include "reporting/definitions/reporting_hooks.h"

namespace nv::reporting
{

void RegisterReporting()
{
    forms::RegisterFormClass<TFReportUserRights>(QStringLiteral("TFReportUserRights"));
    forms::RegisterFormClass<TFReportingToolMain>(QStringLiteral("TFReportingToolMain"));
    InstallPreviewHooks();

    ReportingHooks &hooks = reportingHooks();
    // The filter window's and the preview's design buttons: for users above the design level.
    hooks.DesignReport = &DesignReportChecked;
    hooks.ShowReport = [](const QString &guid, db::Connection *reportCnn,
                          db::Connection *listCnn) { ShowReport(guid, reportCnn, listCnn); };

    auto &tool = output::outputState().reportTool;
    // Returns the found report's GUID as text, or an empty string when none matches. The
    // unique_ptr frees the definition once the GUID has been read.
    tool.FindReportByRprName = [](const QString &rprFileName, bool includeCentral) {
        const std::unique_ptr<TNorReportDesigner> d =
            FindReportByRprName(rprFileName, includeCentral);
        return d ? GuidText(d->ReportId()) : QString();
    };
    tool.ShowReport = [](const QString &guid) { ShowReport(guid); };
    tool.CreateNewReportFromRprFile = [](int module, const QString &path, QWidget *,
                                         db::Connection *connection) -> std::unique_ptr<QObject> {
        std::unique_ptr<TNorReportDesigner> d =
            TNorReportDesigner::CreateNewReportFromRprFile(module, path, QString());
        // One connection serves both the report and its lists. When creation fails, the null
        // pointer is returned unchanged.
        if (d) {
            d->setCnn(connection);
            d->setCnnList(connection);
        }
        return d;
    };
    // The legacy report window shows its design page only to those who may design.
    tool.DesignReport = [](QObject *definition, const QString &database) {
        // Objects that are not report definitions are ignored.
        if (auto *d = qobject_cast<TNorReportDesigner *>(definition))
            TFReportingToolMain::DesignReport(d, database);
    };
}

} // namespace nv::reporting
