#pragma once
// The log category of the grid stand-in (masks it cannot read and the like).
#include <QLoggingCategory>

namespace nv::grid
{
Q_DECLARE_LOGGING_CATEGORY(lcGrid)
}
