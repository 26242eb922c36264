#pragma once
// Output's module state: what the central data module holds in the original but core cannot
// link (its Excel exporter, its spooler component and the like), in one struct with a reset so
// that tests start clean.
#include "output/excel_settings.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace nv::print {
class TTranPrn;
}

namespace nv::output {

class TFDosCikti;
class TFCikti;

struct OutputState
{
    // --- Excel and CSV export ------------------------------------------------------------
    ExcelRprSettings ExcelRpr;
    // The wait before a written CSV file is opened, in milliseconds; empty: the thread sleeps.
    std::function<void(int ms)> openDelay;
    // --- printing ------------------------------------------------------------------------
    // The central module's spooler component (stored silent: DefaultMessage false).
    std::unique_ptr<print::TTranPrn> TranPrn1;
    // The printer choice window of the running output, and the text report window.
    QPointer<TFDosCikti> FDosCikti;
    QPointer<TFCikti> FCikti;
};

OutputState &outputState();
void resetOutputState();

// The central module's TranPrn1, made when first used.
print::TTranPrn &TranPrn1();

} // namespace nv::output
