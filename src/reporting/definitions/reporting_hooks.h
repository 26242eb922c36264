#pragma once
// The reporting tool's module hooks: what the filter window reaches in the preview and the main
// window, filled by them at start-up. An empty hook does nothing.
#include <QString>
#include <functional>

namespace nv::db
{
class Connection;
}

namespace nv::reporting
{

class TNorReportDesigner;
class TfrmFilter;

struct ReportingHooks {
    // The preview's ShowReport: runs the report (the definition by reference, which the preview
    // may take over), filtered by the frame, on a copy when `ReloadCopy`, in the output type.
    std::function<void(TNorReportDesigner *&Designer, TfrmFilter *Filter, bool ReloadCopy,
                       int ReportType)>
        PreviewShowReport;
    // The designer window on one definition, modal; the caller keeps the definition.
    std::function<void(TNorReportDesigner *Designer, const QString &DatabaseName)> DesignReport;
    // The unit-level ShowReport: loads the report of the GUID and runs it with a new filter
    // window (no connections: the program's).
    std::function<void(const QString &ReportGuid, db::Connection *ReportCnn,
                       db::Connection *ListCnn)>
        ShowReport;
};

ReportingHooks &reportingHooks();
// Empties every hook (tests).
void ResetReportingHooks();

} // namespace nv::reporting
