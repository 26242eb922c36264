#include "pbx/hotel_link_sql.h"

#include <QDateTime>

namespace nv::pbx::linksql {

namespace {
// Rooms that have an extension to send to.
const QString kRoomsWithExtension =
    QStringLiteral("(SELECT YERI FROM ICHAT WHERE KODU <> '')");

// A reservation R that is to be at the exchange: in house, with a room, not taken off.
// Written out rather than COALESCE(SANTRAL, 1) = 1, so that PostgreSQL's planner sees that most
// in-house guests pass it.
QString toBeCheckedIn(const QString &r)
{
    return QStringLiteral("%1.ODA > 0 AND %1.DURUM = 'I' "
                          "AND (%1.SANTRAL IS NULL OR %1.SANTRAL = 1)")
        .arg(r);
}

// A reservation R, checked in, whose check-out is due: it left the house (DURUM other than
// 'I'), was taken off the exchange (SANTRAL 0) or lost its room (ODA 0).
QString checkOutDue(const QString &r)
{
    return QStringLiteral("(COALESCE(%1.ODA, 0) <= 0 OR COALESCE(%1.DURUM, '') <> 'I' "
                          "OR COALESCE(%1.SANTRAL, 1) = 0)")
        .arg(r);
}

// No unsettled command for the reservation `kno`.
QString noCommandFor(const QString &kno)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM SANTRALKOMUT J WHERE J.KNO = %1)").arg(kno);
}

// H: the in-house reservations, read once through the index on DURUM. Every quiet poll has to
// look at each of them; reading them in one go and comparing in a hash costs a fraction of
// looking each one up by its key, which on PostgreSQL also compares citext values on the way.
const QString kInHouse = QStringLiteral(
    "H AS MATERIALIZED (SELECT RES.KNO, RES.ODANO, RES.ODA, RES.SANTRAL FROM RES "
    "WHERE RES.DURUM = 'I')");

// S: the rows of SANTRALCIN whose guest does not plainly stay in house in the recorded room.
// Only they can be due for a check-out or a move; the exact conditions are tested on them
// alone. Equal texts are the same room without the case-insensitive comparison.
const QString kNotPlainlyStaying = QStringLiteral(
    "S AS MATERIALIZED (SELECT SC.KNO, SC.ODANO FROM SANTRALCIN SC WHERE NOT EXISTS "
    "(SELECT 1 FROM H WHERE H.KNO = SC.KNO AND CAST(H.ODANO AS TEXT) = CAST(SC.ODANO AS TEXT) "
    "AND H.ODA > 0 AND COALESCE(H.SANTRAL, 1) <> 0))");

// A reservation R in house, in the form of the in-house index's condition: a planner answers
// it from that index alone, and from no index on DURUM, whose every entry PostgreSQL compares
// as citext. PostgreSQL estimates it as DURUM = 'I'.
QString inHouseCondition(const QString &r)
{
    return QStringLiteral("(%1DURUM = 'I') IS TRUE").arg(r);
}

// The day `today` as the range :GUN <= date < :ERTESIGUN.
QVariantMap dayRange(const QDate &today)
{
    return {{QStringLiteral("GUN"), QDateTime(today, QTime(0, 0))},
            {QStringLiteral("ERTESIGUN"), QDateTime(today.addDays(1), QTime(0, 0))}};
}

// The runners take a text for a query only when it begins with SELECT: a search with a WITH
// clause is wrapped.
QString selectFrom(const QString &withQuery)
{
    return QStringLiteral("SELECT * FROM (%1) AS X").arg(withQuery);
}
} // namespace

QString checkInSearch()
{
    return selectFrom(QStringLiteral(
               // The in-house reservations not checked in are found first, from the index on
               // DURUM and SANTRALCIN's key alone; the rest is tested on them only.
               "WITH C AS MATERIALIZED (SELECT RES.KNO FROM RES WHERE %1 "
               "AND NOT EXISTS (SELECT 1 FROM SANTRALCIN WHERE SANTRALCIN.KNO = RES.KNO)) "
               "SELECT RES.ODANO, RES.CITARIHI, RES.COUTTARIHI, RES.KNO, RES.MADI1, "
               "RES.MUYRUK1, RES.MID1, COALESCE(RES.CCTYPE, '') AS VIP FROM C CROSS JOIN RES "
               "WHERE RES.KNO = C.KNO AND RES.ODANO IN %2 "
               "AND NOT EXISTS (SELECT 1 FROM SANTRALKOMUT J "
               "WHERE J.KNO = RES.KNO OR J.ODANO = RES.ODANO) "
               // The room's other reservation is read by its key in a scalar subquery, which
               // the planners cannot turn into a join over the whole history of RES; one that
               // is gone from RES counts as leaving.
               "AND NOT EXISTS (SELECT 1 FROM SANTRALCIN SC "
               "WHERE SC.ODANO = RES.ODANO AND SC.KNO <> RES.KNO "
               "AND COALESCE((SELECT CASE WHEN %3 OR R.ODANO <> SC.ODANO THEN 1 ELSE 0 END "
               "FROM RES R WHERE R.KNO = SC.KNO), 1) = 1) "
               "LIMIT 1")
                          .arg(toBeCheckedIn(QStringLiteral("RES")), kRoomsWithExtension,
                               checkOutDue(QStringLiteral("R"))));
}

QString checkOutSearch()
{
    return selectFrom(
        QStringLiteral("WITH %1, %2 SELECT S.ODANO, S.KNO FROM S "
                       "LEFT JOIN RES ON RES.KNO = S.KNO "
                       "WHERE S.ODANO IN %3 AND (RES.KNO IS NULL OR %4) AND %5 LIMIT 1")
            .arg(kInHouse, kNotPlainlyStaying, kRoomsWithExtension,
                 checkOutDue(QStringLiteral("RES")), noCommandFor(QStringLiteral("S.KNO"))));
}

QString roomMoveSearch()
{
    return selectFrom(
        QStringLiteral(
            "WITH %1, %2 SELECT RES.ODANO AS YENIODANO, RES.CITARIHI, RES.COUTTARIHI, "
            "RES.KNO, RES.MADI1, COALESCE(RES.CCTYPE, '') AS VIP, S.ODANO FROM S "
            "CROSS JOIN RES WHERE RES.KNO = S.KNO AND RES.ODANO <> S.ODANO AND %3 LIMIT 1")
            .arg(kInHouse, kNotPlainlyStaying, noCommandFor(QStringLiteral("S.KNO"))));
}

QString inHouseIndexName()
{
    return QStringLiteral("IX_RES_INHOUSE");
}

QString createInHouseIndex()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON RES (KNO, ODANO, ODA, SANTRAL, DURUM) "
                          "WHERE %2")
        .arg(inHouseIndexName(), inHouseCondition(QString()));
}

QString wakeUpIndexName()
{
    return QStringLiteral("IX_WAKEUP_DUE");
}

QString createWakeUpIndex()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON WAKEUP (TARIH) WHERE STATU = 1")
        .arg(wakeUpIndexName());
}

QString pollProbe(bool inHouseIndex)
{
    // One pass over the in-house reservations, each looked up in SANTRALCIN by its key. One
    // without a row may be due for a check-in. A row of SANTRALCIN may be due for a check-out
    // or a move unless its guest plainly stays in the recorded room; KNO is the key of both
    // tables, so those rows are all rows less the ones such a guest matches.
    return QStringLiteral(
               "SELECT COUNT(CASE WHEN SC.KNO IS NULL AND H.ODA > 0 "
               "AND (H.SANTRAL IS NULL OR H.SANTRAL = 1) AND H.ODANO IN %1 "
               "THEN 1 END) AS GELEN, "
               "(SELECT COUNT(*) FROM SANTRALCIN) - COUNT(CASE WHEN "
               "CAST(H.ODANO AS TEXT) = CAST(SC.ODANO AS TEXT) AND H.ODA > 0 "
               "AND COALESCE(H.SANTRAL, 1) <> 0 THEN 1 END) AS GIDEN, "
               "(SELECT COUNT(*) FROM WAKEUP WHERE WAKEUP.TARIH >= :GUN AND "
               "WAKEUP.TARIH < :ERTESIGUN AND WAKEUP.STATU = 1) AS UYANDIRMA, "
               "(SELECT COUNT(*) FROM SANTRALKOMUT) AS KOMUT "
               "FROM RES H LEFT JOIN SANTRALCIN SC ON SC.KNO = H.KNO WHERE %2")
        .arg(kRoomsWithExtension, inHouseIndex ? inHouseCondition(QStringLiteral("H."))
                                               : QStringLiteral("H.DURUM = 'I'"));
}

QVariantMap pollProbeParams(const QDate &today)
{
    return dayRange(today);
}

QString wakeUpSearch()
{
    // A range of the day, so that a date stored with a time of day still counts.
    return QStringLiteral(
               "SELECT RES.ODANO, RES.CITARIHI, RES.COUTTARIHI, RES.KNO, RES.MADI1, "
               "RES.MUYRUK1, WAKEUP.TARIH, WAKEUP.SAAT, WAKEUP.WUPID, "
               "COALESCE(RES.CCTYPE, '') AS VIP FROM WAKEUP CROSS JOIN RES "
               "WHERE RES.DURUM = 'I' AND RES.ODANO = WAKEUP.ODANO "
               "AND WAKEUP.TARIH >= :GUN AND WAKEUP.TARIH < :ERTESIGUN "
               "AND WAKEUP.STATU = 1 AND WAKEUP.ODANO IN %1 LIMIT :SATIR")
        .arg(kRoomsWithExtension);
}

QVariantMap wakeUpSearchParams(const QDate &today, qsizetype rows)
{
    QVariantMap params = dayRange(today);
    params.insert(QStringLiteral("SATIR"), qint64(rows));
    return params;
}

QString extensionLookup()
{
    return QStringLiteral("SELECT KODU FROM ICHAT WHERE YERI = :ODANO AND KODU <> '' "
                          "ORDER BY KODU LIMIT 1");
}

QVariantMap extensionLookupParams(const QString &room)
{
    return {{QStringLiteral("ODANO"), room}};
}

QString guestNameQuery()
{
    return QStringLiteral("SELECT COALESCE(KTIPI, 'SN') AS UNVAN, SOYAD, AD FROM REZKISI "
                          "WHERE KNO = :KNO ORDER BY SIRA LIMIT 1");
}

QVariantMap guestNameQueryParams(qint64 reservation)
{
    // Bound as text, as a quoted literal: the server reads it as whatever type the front
    // office gave REZKISI.KNO.
    return {{QStringLiteral("KNO"), QString::number(reservation)}};
}

QString stayingGuestLookup()
{
    return QStringLiteral("SELECT SC.KNO FROM SANTRALCIN SC CROSS JOIN RES "
                          "WHERE RES.KNO = SC.KNO AND SC.ODANO = :ODANO AND SC.KNO <> :KNO "
                          "AND RES.ODANO = SC.ODANO AND NOT %1 ORDER BY SC.KNO DESC LIMIT 1")
        .arg(checkOutDue(QStringLiteral("RES")));
}

QVariantMap stayingGuestLookupParams(const QString &room, qint64 leaving)
{
    return {{QStringLiteral("ODANO"), room}, {QStringLiteral("KNO"), leaving}};
}

QString unsettledCommands()
{
    // BEKLENEN: a reservation of the command's room waits for its check-in (the turnover rule
    // holds it back until this command is settled).
    return QStringLiteral("SELECT J.KNO, J.ODANO, J.KOMUT, J.RET, J.ZAMAN, RES.MADI1, "
                          "CASE WHEN %1 AND RES.ODANO = J.ODANO AND J.ODANO IN %2 "
                          "THEN 1 ELSE 0 END AS KALIYOR, "
                          "CASE WHEN EXISTS (SELECT 1 FROM RES N WHERE %3 "
                          "AND N.ODANO = J.ODANO AND N.KNO <> J.KNO "
                          "AND NOT EXISTS (SELECT 1 FROM SANTRALCIN WHERE SANTRALCIN.KNO = N.KNO)) "
                          "THEN 1 ELSE 0 END AS BEKLENEN "
                          "FROM SANTRALKOMUT J LEFT JOIN RES ON RES.KNO = J.KNO ORDER BY J.KNO")
        .arg(toBeCheckedIn(QStringLiteral("RES")), kRoomsWithExtension,
             toBeCheckedIn(QStringLiteral("N")));
}

QString writeCommand()
{
    // The refusals count for one command: another command, or another room, starts afresh.
    return QStringLiteral(
        "INSERT INTO SANTRALKOMUT (KNO, ODANO, KOMUT) "
        "VALUES (:KNO, :ODANO, :KOMUT) ON CONFLICT (KNO) DO UPDATE SET "
        "RET = CASE WHEN SANTRALKOMUT.KOMUT = excluded.KOMUT "
        "AND SANTRALKOMUT.ODANO = excluded.ODANO THEN SANTRALKOMUT.RET ELSE NULL END, "
        "ODANO = excluded.ODANO, KOMUT = excluded.KOMUT");
}

QString recordRefusal()
{
    return QStringLiteral("UPDATE SANTRALKOMUT SET RET = :RET, SEBEP = :SEBEP, ZAMAN = :ZAMAN "
                          "WHERE KNO = :KNO");
}

QString clearCommand()
{
    return QStringLiteral("DELETE FROM SANTRALKOMUT WHERE KNO = :KNO");
}

QString recordCheckIn()
{
    // The exchange has the guest now, whatever an earlier row said.
    return QStringLiteral("INSERT INTO SANTRALCIN (KNO, ODANO, MADI) VALUES (:KNO, :ODANO, :MADI) "
                          "ON CONFLICT (KNO) DO UPDATE SET ODANO = excluded.ODANO, "
                          "MADI = excluded.MADI");
}

QString recordCheckOut()
{
    return QStringLiteral("DELETE FROM SANTRALCIN WHERE KNO = :KNO");
}

QString recordWakeUp()
{
    // Only the call as it went out: one whose time or day changed meanwhile stays due.
    return QStringLiteral("UPDATE WAKEUP SET STATU = 0 WHERE WUPID = :WUPID "
                          "AND TARIH = :TARIH AND SAAT = :SAAT");
}

} // namespace nv::pbx::linksql
