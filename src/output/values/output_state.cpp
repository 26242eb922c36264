/*
 * Keeps one function-local static OutputState that a reset replaces with a fresh one, plus helpers
 * that use its hooks or fall back to defaults.
 */
#include "output/values/output_state.h"

#include "core/data/fsdm.h"
#include "platform/print/tran_prn.h"

#include <QThread>

namespace nv::output {

OutputState &outputState()
{
    static OutputState state;
    return state;
}

void resetOutputState()
{
    outputState() = OutputState();
}

db::DataSet *GrafikDataSet()
{
    if (db::DataSet *ds = outputState().dsGrafik)
        return ds;
    return core::FSDM ? core::FSDM->q : nullptr;
}

void WaitBeforeOpening(int ms)
{
    if (const auto &delay = outputState().openDelay)
        delay(ms);
    else
        QThread::msleep(ms);
}

print::TTranPrn &TranPrn1()
{
    auto &p = outputState().TranPrn1;
    // Made on the first call with its default message off; after resetOutputState the next call
    // makes a new one.
    if (!p) {
        p = std::make_unique<print::TTranPrn>();
        p->setObjectName(QStringLiteral("TranPrn1"));
        p->setDefaultMessage(false);
    }
    return *p;
}

} // namespace nv::output
