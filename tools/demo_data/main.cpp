// santral-demo-data: fills the hotel database of a program folder with a small demo hotel and
// points the exchange link at the given exchange.
//
//   SANTRAL_HOME=<program folder> santral-demo-data --exchange 127.0.0.1 --port 15374
//
// With --traffic SECONDS it fills nothing and keeps the demo's actions going in the hotel
// filled before: every period (--period, 5000 ms, the link's poll) a guest arrives, the one who
// arrived three periods before leaves, and a wake-up call is set for today.
//
// The program folder's Database.ini chooses the database, as for the program itself.
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "pbx/hotel_tables.h"
#include "platform/error.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>

using nv::db::Connection;
using nv::db::Params;

namespace {

struct Room
{
    const char *room;
    const char *extension; // nullptr: no telephone
};

struct Stay
{
    int kno;
    const char *room;
    const char *durum;
    QVariant santral;
    const char *surname;
    const char *name;
    const char *title;
    bool person = true;
};

const Room kRooms[] = {
    {"101", "2101"}, {"102", "2102"}, {"103", "2103"}, {"104", "2104"}, {"105", "2105"},
    {"106", "2106"}, {"107", "2107"}, {"108", "2108"}, {"109", "2109"}, {"110", "2110"},
    {"111", nullptr},
};

void exec(Connection &c, const QString &sql, const Params &params = {})
{
    c.execute(sql, params);
}

void addStay(Connection &c, const Stay &s, const QDate &today)
{
    exec(c,
         QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1, CITARIHI, "
                        "COUTTARIHI, MUYRUK1, MID1, CCTYPE) VALUES (:KNO, :ODA, :ODANO, :DURUM, "
                        ":SANTRAL, :MADI, :CI, :CO, 'TC', NULL, NULL)"),
         {{QStringLiteral("KNO"), s.kno},
          {QStringLiteral("ODA"), QString::fromUtf8(s.room).toInt()},
          {QStringLiteral("ODANO"), QString::fromUtf8(s.room)},
          {QStringLiteral("DURUM"), QString::fromUtf8(s.durum)},
          {QStringLiteral("SANTRAL"), s.santral},
          {QStringLiteral("MADI"),
           QString::fromUtf8(s.name) + u' ' + QString::fromUtf8(s.surname)},
          {QStringLiteral("CI"), QDateTime(today.addDays(-2), QTime(14, 0))},
          {QStringLiteral("CO"), QDateTime(today.addDays(3), QTime(12, 0))}});
    if (!s.person)
        return;
    exec(c,
         QStringLiteral("INSERT INTO REZKISI (KNO, SIRA, SOYAD, AD, KTIPI) "
                        "VALUES (:KNO, 1, :SOYAD, :AD, :KTIPI)"),
         {{QStringLiteral("KNO"), s.kno},
          {QStringLiteral("SOYAD"), QString::fromUtf8(s.surname)},
          {QStringLiteral("AD"), QString::fromUtf8(s.name)},
          {QStringLiteral("KTIPI"), s.title ? QVariant(QString::fromUtf8(s.title)) : QVariant()}});
}

void checkedIn(Connection &c, int kno, const char *room)
{
    exec(c, QStringLiteral("INSERT INTO SANTRALCIN (KNO, ODANO, MADI) VALUES (:K, :O, '')"),
         {{QStringLiteral("K"), kno}, {QStringLiteral("O"), QString::fromUtf8(room)}});
}

void wakeUp(Connection &c, int id, const char *room, const QDate &day, const QTime &at,
            const QVariant &statu)
{
    exec(c,
         QStringLiteral("INSERT INTO WAKEUP (WUPID, ODANO, TARIH, SAAT, STATU) "
                        "VALUES (:I, :O, :D, :T, :S)"),
         {{QStringLiteral("I"), id},
          {QStringLiteral("O"), QString::fromUtf8(room)},
          {QStringLiteral("D"), day},
          {QStringLiteral("T"), at},
          {QStringLiteral("S"), statu}});
}

void fillHotel(Connection &c)
{
    const QDate today = QDate::currentDate();
    nv::pbx::CreateHotelTables(c);
    c.beginTrans();
    try {
        for (const char *table : {"RES", "REZKISI", "ICHAT", "WAKEUP", "SANTRALCIN"})
            exec(c, QStringLiteral("DELETE FROM ") + QLatin1String(table));
        for (const Room &r : kRooms) {
            if (r.extension)
                exec(c, QStringLiteral("INSERT INTO ICHAT (YERI, KODU) VALUES (:Y, :K)"),
                     {{QStringLiteral("Y"), QString::fromUtf8(r.room)},
                      {QStringLiteral("K"), QString::fromUtf8(r.extension)}});
        }

        // Past stays: the hotel's history, already gone from the exchange.
        for (int i = 0; i < 300; ++i) {
            addStay(c, {100 + i, kRooms[i % 10].room, "C", 1, "Eski", "Misafir", "SN"},
                    today.addDays(-10 - i));
        }
        const Stay stays[] = {
            // Arrivals still to be checked in at the exchange.
            {1001, "101", "I", 1, "Yılmaz", "Ahmet", "BY"},
            {1002, "102", "I", 1, "Şahin", "Ayşe", "BN"},
            {1003, "103", "I", QVariant(), "Çelik", "Mehmet", nullptr},
            // Taken off the exchange while in house: checked out there.
            {1004, "104", "I", 0, "Öztürk", "Zeynep", "BN"},
            // Moved from 105 to 106: out of 105, then into 106.
            {1005, "106", "I", 1, "Aydın", "Mustafa", "BY"},
            // Room 107 turns over: the old guest left, a new one arrived.
            {1006, "107", "C", 1, "Arslan", "Fatma", "BN"},
            {1007, "107", "I", 1, "Doğan", "Emine", "BN"},
            // Two guests sharing room 109.
            {1008, "109", "I", 1, "Kılıç", "Hüseyin", "BY"},
            {1009, "109", "I", 1, "Kılıç", "Hatice", "BN"},
            // No telephone in room 111: never sent.
            {1010, "111", "I", 1, "Koç", "İbrahim", "BY"},
            // No guest row: an empty name.
            {1011, "108", "I", 1, "", "", nullptr, false},
            // Already at the exchange and staying.
            {1012, "110", "I", 1, "Kurt", "Elif", "BN"},
        };
        for (const Stay &s : stays)
            addStay(c, s, today);
        checkedIn(c, 1004, "104");
        checkedIn(c, 1005, "105");
        checkedIn(c, 1006, "107");
        checkedIn(c, 1012, "110");

        wakeUp(c, 1, "101", today, QTime(6, 30), 1);
        wakeUp(c, 2, "110", today, QTime(7, 15), 1);
        wakeUp(c, 3, "102", today.addDays(-1), QTime(6, 0), 1); // yesterday: not sent
        wakeUp(c, 4, "103", today, QTime(8, 0), QVariant());    // not to be sent
        c.commitTrans();
    } catch (...) {
        c.rollbackTrans();
        throw;
    }
}

// The traffic: each period one arrival, one departure and one wake-up call, so that every poll
// of the link finds a check-in, a check-out and a wake-up to send.
void makeTraffic(Connection &c, int seconds, int periodMs)
{
    constexpr int StayPeriods = 3;
    const int first = nv::core::SqlLookupInt(QStringLiteral("SELECT MAX(KNO) FROM RES")) + 1;
    const int firstWakeUp =
        nv::core::SqlLookupInt(QStringLiteral("SELECT MAX(WUPID) FROM WAKEUP")) + 1;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < qint64(seconds) * 1000; ++i) {
        const QDate today = QDate::currentDate();
        const Room &room = kRooms[size_t(i) % 10];
        addStay(c, {first + i, room.room, "I", 1, "Gelen", "Misafir", "SN"}, today);
        if (i >= StayPeriods)
            exec(c, QStringLiteral("UPDATE RES SET DURUM = 'C' WHERE KNO = :K"),
                 {{QStringLiteral("K"), first + i - StayPeriods}});
        wakeUp(c, firstWakeUp + i, room.room, today, QTime::currentTime(), 1);
        const qint64 next = qint64(i + 1) * periodMs;
        if (next > clock.elapsed())
            QThread::msleep(quint64(next - clock.elapsed()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Fills the hotel database of the program folder (SANTRAL_HOME) with demo data and "
        "writes the exchange's address into its settings."));
    p.addHelpOption();
    const QCommandLineOption exchange(QStringLiteral("exchange"),
                                      QStringLiteral("Address of the exchange."),
                                      QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port of the exchange."),
                                  QStringLiteral("n"), QStringLiteral("15374"));
    const QCommandLineOption traffic(QStringLiteral("traffic"),
                                     QStringLiteral("Keep the demo's actions going for this long "
                                                    "instead of filling the hotel."),
                                     QStringLiteral("seconds"));
    const QCommandLineOption period(QStringLiteral("period"),
                                    QStringLiteral("Time between the traffic's actions."),
                                    QStringLiteral("ms"), QStringLiteral("5000"));
    p.addOption(exchange);
    p.addOption(port);
    p.addOption(traffic);
    p.addOption(period);
    p.process(app);

    // Boxes of the data module go to the terminal.
    nv::prompt::setHandler([](const nv::prompt::Request &r) {
        std::fprintf(stderr, "santral-demo-data: %s\n", qPrintable(r.text));
        return nv::prompt::Answer::Ok;
    });

    nv::core::DataModuleValues &v = nv::core::gv();
    v.ModuleSection = QStringLiteral("Hotel");
    v.ModuleCode = QStringLiteral("SANTRAL");
    v.ActiveModule = 4;

    int rc = 0;
    try {
        nv::core::CreateDataModule();
        if (!nv::core::FSDM || !nv::core::FSDM->DB)
            throw nv::Error(QStringLiteral("no database"));
        if (p.isSet(traffic)) {
            makeTraffic(*nv::core::FSDM->DB, p.value(traffic).toInt(),
                        std::max(100, p.value(period).toInt()));
            nv::core::DestroyDataModule();
            return 0;
        }
        fillHotel(*nv::core::FSDM->DB);
        nv::core::WriteConfig(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral IP Adres"),
                              p.value(exchange));
        nv::core::WriteConfig(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral Port"),
                              p.value(port));
        std::printf("demo hotel ready: %s\n",
                    qPrintable(nv::core::FSDM->DB->defaultDatabase()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "santral-demo-data: %s\n", qPrintable(nv::exceptionText(e)));
        rc = 1;
    }
    nv::core::DestroyDataModule();
    return rc;
}
