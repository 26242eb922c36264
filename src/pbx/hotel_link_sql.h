#pragma once
// The statements of the exchange link's poll: the searches of the hotel database and the
// statements that record what the exchange took. One text serves both back ends. Every value
// is bound (the ...Params functions give a statement's), never written into the text: each
// statement is prepared once a session and serves every guest, room and day.
//
// The check-out and room-move searches start from SANTRALCIN (a CROSS JOIN or LEFT JOIN keeps
// that order on SQLite), so their cost follows the number of guests checked in, not the length
// of RES. A reservation with a row in SANTRALKOMUT (a command whose outcome is not recorded
// yet) is left to the resolution of that command and found by no search.
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace nv::pbx::linksql {

// In-house reservations of rooms with an extension, not checked in yet. A room is left out
// while SANTRALCIN holds another reservation of it whose check-out is due, or while a command
// for another reservation of it is unsettled, so that the old guest's check-out goes before the
// new guest's check-in.
QString checkInSearch();
// Reservations checked in at the exchange that left the house, were taken off it, lost their
// room (ODA 0) or were deleted from RES.
QString checkOutSearch();
// Reservations checked in at the exchange whose room changed; ODANO is the recorded room,
// YENIODANO the new one.
QString roomMoveSearch();
// Wake-up calls of the day still to be sent for in-house rooms with an extension, at most
// `rows` of them (wakeUpSearchParams). The calls the link must pass over (sent, and waiting to
// be recorded) are left out by the caller, so that the text stays one statement.
QString wakeUpSearch();
QVariantMap wakeUpSearchParams(const QDate &today, qsizetype rows = 1);

// What a poll may find, from one statement that reads the in-house reservations once: GELEN
// (reservations to check in, before the turnover rule and unsettled commands), GIDEN (rows of
// SANTRALCIN that may be due for a check-out or a move), UYANDIRMA (today's wake-up calls still
// to send), KOMUT (unsettled commands). Each count is at least what its search can find, so a
// search whose count is 0 finds nothing and need not run. The day is bound (pollProbeParams),
// so that one prepared statement serves every poll. With `inHouseIndex` the in-house
// reservations are read from the link's index of them (createInHouseIndex), which then must
// exist: without it that text reads the whole of RES.
QString pollProbe(bool inHouseIndex);
QVariantMap pollProbeParams(const QDate &today);
// The index of the in-house reservations with every column the probe reads, named
// inHouseIndexName(). Its condition is written so that only the probe's text matches it.
QString createInHouseIndex();
QString inHouseIndexName();
// The index of the wake-up calls still to send, by day: PostgreSQL plans the probe and the
// wake-up search once for every day with it, where the whole index of days looks dearer for a
// day not yet known.
QString createWakeUpIndex();
QString wakeUpIndexName();

// The extension of a room (first column of the first row).
QString extensionLookup();
QVariantMap extensionLookupParams(const QString &room);
// The first guest of a reservation: UNVAN, SOYAD, AD.
QString guestNameQuery();
QVariantMap guestNameQueryParams(qint64 reservation);
// Another reservation recorded in `room` whose guest stays there, other than `leaving` (KNO,
// newest first).
QString stayingGuestLookup();
QVariantMap stayingGuestLookupParams(const QString &room, qint64 leaving);

// The unsettled commands: KNO, ODANO, KOMUT, RET and ZAMAN (the refusals so far and the time
// of the last), MADI1, KALIYOR (1 when the reservation is in house in that room, which has an
// extension) and BEKLENEN (1 when another reservation waits to be checked in to that room).
QString unsettledCommands();

// :KNO, :ODANO, :KOMUT: the command about to be sent.
QString writeCommand();
// :KNO: the command's outcome is recorded.
QString clearCommand();
// :KNO, :RET, :SEBEP, :ZAMAN: the exchange refused the command (it stays unsettled).
QString recordRefusal();
// :KNO, :ODANO, :MADI / :KNO / :WUPID, :TARIH, :SAAT (the date and time that went out).
QString recordCheckIn();
QString recordCheckOut();
QString recordWakeUp();

} // namespace nv::pbx::linksql
