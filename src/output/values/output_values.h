#pragma once
// Module-level values of the output subsystem, with a reset so that tests start clean, and the
// clock the text reports read the date and time of day from.
#include <QDateTime>
#include <QString>
#include <functional>

namespace nv::output
{

struct OutputValues {
    // The two column-title lines (as filled) of the last detail line expanded; DOS printing
    // repeats them at the top of every page.
    QString ColumnTitle1;
    QString ColumnTitle2;
    // The extra condition of the legacy report filter window, set while the window lives; the
    // SQL switch of a text template adds it to each WHERE.
    QString EkSQL;
    // The filter text of the FILITRE template variable; nothing in this system fills it.
    QString FilterText;
};

OutputValues &ov();
void resetOutputValues();

// The clock of the GTARIH and BUSAAT variables; an empty function restores the system clock.
// Returns the clock it replaces.
using ReportClock = std::function<QDateTime()>;
ReportClock SetReportClock(ReportClock clock);
QDateTime ReportNow();

} // namespace nv::output
