#pragma once
// The hotel's tables that the exchange link reads (only the columns it uses), and SANTRALCIN,
// the reservations checked in at the exchange, which the link itself keeps. One definition for
// the program, the demo data, the tests and the benchmark.
#include "core/data/framework_tables.h"

#include <QString>

namespace nv::pbx {

// RES (reservations), REZKISI (guests of a reservation), ICHAT (room to extension), WAKEUP.
const QList<core::TableDef> &HotelTables();
// SANTRALCIN: KNO (key), ODANO, MADI.
const core::TableDef &SantralCinTable();
// SANTRALKOMUT: the check-ins and check-outs sent (or about to be sent) to the exchange whose
// outcome is not recorded yet: KNO (key), ODANO (the room the command is for), KOMUT ("CHK1" or
// "CHK0"). Written before the first ENQ and cleared with the recording, so that a stop in
// between is resolved at the next start. Only this program reads it.
const core::TableDef &SantralKomutTable();

// Creates SANTRALCIN and SANTRALKOMUT when they are missing.
void EnsureSantralCin(db::Connection &connection);
// The link's indexes of the hotel's tables, made when missing (the statement takes a lock on
// the table while it reads it): the in-house reservations of RES, the wake-up calls of WAKEUP
// still to send. False when the table is missing; throws when the index cannot be made.
bool EnsureInHouseIndex(db::Connection &connection);
bool EnsureWakeUpIndex(db::Connection &connection);
// Creates the missing hotel tables, SANTRALCIN and SANTRALKOMUT, and the link's indexes (demo
// data, tests, benchmark).
void CreateHotelTables(db::Connection &connection);

} // namespace nv::pbx
