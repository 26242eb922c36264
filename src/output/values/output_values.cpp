/*
 * Keeps the output values and the report clock in file-local globals; SetReportClock swaps the
 * clock and returns the old one so that a test can put it back.
 */
#include "output/values/output_values.h"

namespace nv::output
{

namespace
{
OutputValues g_values;
ReportClock g_clock;
} // namespace

OutputValues &ov()
{
    return g_values;
}

void resetOutputValues()
{
    g_values = OutputValues();
}

ReportClock SetReportClock(ReportClock clock)
{
    ReportClock previous = std::move(g_clock);
    g_clock = std::move(clock);
    return previous;
}

QDateTime ReportNow()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

} // namespace nv::output
