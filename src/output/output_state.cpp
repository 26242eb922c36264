/*
 * Holds the one output state, made on first use, and makes its spooler component only when it is
 * first asked for.
 */
#include "output/output_state.h"

#include "platform/print/tran_prn.h"

namespace nv::output {

OutputState &outputState()
{
    static OutputState state;
    return state;
}

void resetOutputState()
{
    // Assigning a fresh state destroys the old TranPrn1, so the next TranPrn1() call builds a new
    // silent one.
    outputState() = OutputState();
}

print::TTranPrn &TranPrn1()
{
    auto &p = outputState().TranPrn1;
    // The component is set silent when it is made, so its own message boxes stay off and
    // showPrintFailure reports errors instead.
    if (!p) {
        p = std::make_unique<print::TTranPrn>();
        p->setObjectName(QStringLiteral("TranPrn1"));
        p->setDefaultMessage(false);
    }
    return *p;
}

} // namespace nv::output
