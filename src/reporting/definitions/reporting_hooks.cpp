/*
 * Holds one process-wide hook set, created on first use, and empties it by assigning a
 * default-constructed set.
 */
#include "reporting/definitions/reporting_hooks.h"

namespace nv::reporting
{

ReportingHooks &reportingHooks()
{
    static ReportingHooks hooks;
    return hooks;
}

void ResetReportingHooks()
{
    reportingHooks() = ReportingHooks{};
}

} // namespace nv::reporting
