#pragma once
// The statements of the exchange link's poll: the searches of the hotel database and the
// statements that record what the exchange took. One text serves both back ends.
//
// The check-out and room-move searches start from SANTRALCIN (a CROSS JOIN keeps that order on
// SQLite), so their cost follows the number of guests checked in, not the length of RES.
#include <QDate>
#include <QString>

namespace nv::pbx::linksql {

// In-house reservations of rooms with an extension, not checked in yet. A room is left out
// while SANTRALCIN holds another reservation of it whose check-out is due, so that the old
// guest's check-out goes before the new guest's check-in.
QString checkInSearch();
// Reservations checked in at the exchange that left the house or were taken off it.
QString checkOutSearch();
// Reservations checked in at the exchange whose room changed; ODANO is the recorded room,
// YENIODANO the new one.
QString roomMoveSearch();
// Wake-up calls of `today` still to be sent for in-house rooms with an extension.
QString wakeUpSearch(const QDate &today);

// The extension of a room (first column of the first row).
QString extensionLookup(const QString &room);
// The first guest of a reservation: UNVAN, SOYAD, AD.
QString guestNameQuery(qint64 reservation);

// Recording statements, with bound :KNO, :ODANO, :MADI / :KNO / :WUPID.
QString recordCheckIn();
QString recordCheckOut();
QString recordWakeUp();

} // namespace nv::pbx::linksql
