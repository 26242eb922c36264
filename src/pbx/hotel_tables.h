#pragma once
// The hotel's tables that the exchange link reads (only the columns it uses), and SANTRALCIN,
// the reservations checked in at the exchange, which the link itself keeps. One definition for
// the program, the demo data, the tests and the benchmark.
#include "core/framework_tables.h"

namespace nv::pbx {

// RES (reservations), REZKISI (guests of a reservation), ICHAT (room to extension), WAKEUP.
const QList<core::TableDef> &HotelTables();
// SANTRALCIN: KNO (key), ODANO, MADI.
const core::TableDef &SantralCinTable();

// Creates SANTRALCIN when it is missing.
void EnsureSantralCin(db::Connection &connection);
// Creates the missing hotel tables and SANTRALCIN (demo data, tests, benchmark).
void CreateHotelTables(db::Connection &connection);

} // namespace nv::pbx
