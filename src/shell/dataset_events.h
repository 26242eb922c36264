#pragma once
// A window's own step on a dataset event, run after the step the event already had (the list
// window's, when it has one), so that neither replaces the other.
#include "platform/db/dataset.h"

#include <functional>
#include <utility>

namespace nv::shell {

using DataSetEvent = std::function<void(db::DataSet &)>;

inline void AppendStep(DataSetEvent &event, DataSetEvent step)
{
    event = [before = std::move(event), step = std::move(step)](db::DataSet &ds) {
        if (before)
            before(ds);
        step(ds);
    };
}

} // namespace nv::shell
