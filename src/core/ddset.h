#pragma once
// The framework's dataset. A dataset without a connection takes the main connection.
#include "platform/db/dataset.h"

namespace nv::core {

class TDDSet : public db::DataSet
{
    Q_OBJECT
public:
    using db::DataSet::DataSet;

protected:
    db::Connection *defaultConnection() override;
};

} // namespace nv::core
