#pragma once
// Output's module state: what the central data module holds in the original but core cannot
// link, with a reset so that tests start clean.
#include <QPointer>
#include <memory>

namespace nv::print {
class TTranPrn;
}

namespace nv::output
{

class TFDosCikti;
class TFCikti;

struct OutputState {
    // --- printing ------------------------------------------------------------------------
    // The central module's spooler component (stored silent: DefaultMessage false).
    std::unique_ptr<print::TTranPrn> TranPrn1;
    // The printer choice window of the running output, and the text report window.
    QPointer<TFDosCikti> FDosCikti;
    QPointer<TFCikti> FCikti;
    // --- end of printing -----------------------------------------------------------------
};

OutputState &outputState();
void resetOutputState();

// The central module's TranPrn1, made when first used.
print::TTranPrn &TranPrn1();

} // namespace nv::output
