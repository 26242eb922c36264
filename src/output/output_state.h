#pragma once
// What the output side keeps for the whole run that the data module cannot hold (its Excel
// exporter and the like), in one struct with a reset so that tests start clean.
#include "output/excel_settings.h"

#include <functional>

namespace nv::output {

struct OutputState
{
    // --- Excel and CSV export ------------------------------------------------------------
    ExcelRprSettings ExcelRpr;
    // The wait before a written CSV file is opened, in milliseconds; empty: the thread sleeps.
    std::function<void(int ms)> openDelay;
    // --- end of Excel and CSV export -----------------------------------------------------
};

OutputState &outputState();
void resetOutputState();

} // namespace nv::output
