#pragma once
// Tables made and completed from the persistent fields of datasets.
#include "core/data/ddset.h"
#include "core/data/framework_tables.h"

namespace nv::core {

// The table a dataset describes: its data fields as columns, field 0 as the key.
TableDef TableDefOf(const TDDSet &dataSet);
// Makes the dataset's table when missing, moves its counter up and completes its columns; a
// failure is shown in the information box (unless it says "expecting:").
void CreateTableFromDataset(TDDSet &dataSet);
// Adds the columns of the dataset's data fields that its table lacks (through RunSqlQ3), then
// opens the dataset.
void AddMissingFields(TDDSet &dataSet);

} // namespace nv::core
