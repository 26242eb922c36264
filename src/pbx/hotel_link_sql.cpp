#include "pbx/hotel_link_sql.h"

#include "core/sql_helpers.h"

namespace nv::pbx::linksql {

namespace {
// Rooms that have an extension to send to.
const QString kRoomsWithExtension =
    QStringLiteral("(SELECT YERI FROM ICHAT WHERE KODU <> '')");

// A reservation R, checked in as SC, whose check-out the check-out search finds: it left the
// house (DURUM other than 'I') or was taken off the exchange (SANTRAL 0).
QString checkOutDue(const QString &r, const QString &sc)
{
    return QStringLiteral("%1.ODA > 0 AND (COALESCE(%1.DURUM, '') <> 'I' "
                          "OR COALESCE(%1.SANTRAL, 1) = 0) AND %2.ODANO IN %3")
        .arg(r, sc, kRoomsWithExtension);
}
} // namespace

QString checkInSearch()
{
    return QStringLiteral(
               "SELECT RES.ODANO, RES.CITARIHI, RES.COUTTARIHI, RES.KNO, RES.MADI1, "
               "RES.MUYRUK1, RES.MID1, COALESCE(RES.CCTYPE, '') AS VIP FROM RES "
               "WHERE RES.ODA > 0 AND RES.DURUM = 'I' "
               // Written out rather than COALESCE(SANTRAL, 1) = 1, so that PostgreSQL's
               // planner sees that most in-house guests pass it.
               "AND (RES.SANTRAL IS NULL OR RES.SANTRAL = 1) "
               "AND RES.ODANO IN %1 "
               "AND NOT EXISTS (SELECT 1 FROM SANTRALCIN WHERE SANTRALCIN.KNO = RES.KNO) "
               // The room's other reservation is read by its key in a scalar subquery, which
               // the planners cannot turn into a join over the whole history of RES.
               "AND NOT EXISTS (SELECT 1 FROM SANTRALCIN SC "
               "WHERE SC.ODANO = RES.ODANO AND SC.KNO <> RES.KNO "
               "AND COALESCE((SELECT CASE WHEN (%2) OR R.ODANO <> SC.ODANO THEN 1 ELSE 0 END "
               "FROM RES R WHERE R.KNO = SC.KNO), 0) = 1) "
               "LIMIT 1")
        .arg(kRoomsWithExtension, checkOutDue(QStringLiteral("R"), QStringLiteral("SC")));
}

QString checkOutSearch()
{
    return QStringLiteral("SELECT SC.ODANO, SC.KNO FROM SANTRALCIN SC CROSS JOIN RES "
                          "WHERE RES.KNO = SC.KNO AND %1 LIMIT 1")
        .arg(checkOutDue(QStringLiteral("RES"), QStringLiteral("SC")));
}

QString roomMoveSearch()
{
    return QStringLiteral(
        "SELECT RES.ODANO AS YENIODANO, RES.CITARIHI, RES.COUTTARIHI, RES.KNO, RES.MADI1, "
        "COALESCE(RES.CCTYPE, '') AS VIP, SC.ODANO FROM SANTRALCIN SC CROSS JOIN RES "
        "WHERE RES.KNO = SC.KNO AND RES.ODANO <> SC.ODANO LIMIT 1");
}

QString wakeUpSearch(const QDate &today)
{
    // A range of the day, so that a date stored with a time of day still counts.
    return QStringLiteral(
               "SELECT RES.ODANO, RES.CITARIHI, RES.COUTTARIHI, RES.KNO, RES.MADI1, "
               "RES.MUYRUK1, WAKEUP.TARIH, WAKEUP.SAAT, WAKEUP.WUPID, "
               "COALESCE(RES.CCTYPE, '') AS VIP FROM WAKEUP CROSS JOIN RES "
               "WHERE RES.DURUM = 'I' AND RES.ODANO = WAKEUP.ODANO "
               "AND WAKEUP.TARIH >= %1 AND WAKEUP.TARIH < %2 "
               "AND WAKEUP.STATU = 1 AND WAKEUP.ODANO IN %3 LIMIT 1")
        .arg(core::DateSqlLiteral(today), core::DateSqlLiteral(today.addDays(1)),
             kRoomsWithExtension);
}

QString extensionLookup(const QString &room)
{
    return QStringLiteral("SELECT KODU FROM ICHAT WHERE YERI = %1 AND KODU <> '' "
                          "ORDER BY KODU LIMIT 1")
        .arg(core::SqlQuote(room));
}

QString guestNameQuery(qint64 reservation)
{
    return QStringLiteral("SELECT COALESCE(KTIPI, 'SN') AS UNVAN, SOYAD, AD FROM REZKISI "
                          "WHERE KNO = %1 ORDER BY SIRA LIMIT 1")
        .arg(core::SqlQuote(QString::number(reservation)));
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
    return QStringLiteral("UPDATE WAKEUP SET STATU = 0 WHERE WUPID = :WUPID");
}

} // namespace nv::pbx::linksql
