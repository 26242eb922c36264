#pragma once
// Integer keys and counters from SAYACLAR: one atomic statement per number, on both back ends.
#include "platform/db/connection.h"

namespace nv::core {

// Hands out the next number of counter `name` and leaves the one after it in SAYACLAR. A missing
// row is made at once; `floor` is the lowest number that may be handed out (the largest key in
// use + 1), so a counter behind its table moves up to it: largest key 41 gives 42, leaves 43.
qint64 TakeNextKey(db::Connection &connection, const QString &name, qint64 floor = 1);

} // namespace nv::core
