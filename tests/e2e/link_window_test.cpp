// The exchange link window end to end: the real window, the hotel database on both back ends
// and the simulated exchange on loopback.
#include "link_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "pbx/protocol/pbx_protocol.h"
#include "platform/db/connection.h"
#include "platform/ui/status_bar.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>

#include <iostream>

#include <unistd.h>

using e2e::checkInFrame;
using e2e::checkOutFrame;
using e2e::firstSeen;
using e2e::framesOf;
using e2e::Guest;
using e2e::LinkFixture;
using e2e::nameFrame;
using e2e::pad21;
using e2e::wakeUpFrame;
using nv::pbx::PbxEndReason;
using nv::pbx::PbxSequenceKind;
using nvtest::Backend;

namespace {

class LinkWindowTest : public e2e::LinkTest
{
};

} // namespace

TEST_P(LinkWindowTest, ChecksInWithFoldedNamePaddedTo21)
{
    f->addRoom("101", "2101");
    f->addGuest({1001, "101", "I", {}, 1, QString::fromUtf8("Öztürk"),
                 QString::fromUtf8("Şükrü"), QStringLiteral("by")});
    f->start({}, 50);
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->ended[0].kind, PbxSequenceKind::CheckIn);
    EXPECT_EQ(f->ended[0].reason, PbxEndReason::Acknowledged);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1001) == "101"; }));
    EXPECT_EQ(firstSeen(f->sim.frames()),
              (QStringList{checkInFrame("2101"), nameFrame(pad21("OZTURK,BY SUKRU"), "2101")}));
    EXPECT_EQ(f->value("SELECT MADI FROM SANTRALCIN WHERE KNO = 1001").toString(),
              QString::fromUtf8("Şükrü Öztürk"));
    EXPECT_TRUE(f->logHas("CheckIn OdaNo:101"));
    EXPECT_TRUE(f->logHas("CheckIn Ichat: 2101"));
    EXPECT_TRUE(f->logHas("Santrale Bağlandı"));
    EXPECT_FALSE(f->window->btnKaydet->isEnabled());
    EXPECT_EQ(f->window->SB->panelText(0), QString::fromUtf8("Santrale Bağlandı"));
    // Nothing more to send: the next polls stay quiet.
    f->settle(300);
    EXPECT_EQ(firstSeen(f->sim.frames()).size(), 2);
}


TEST_P(LinkWindowTest, ChecksOutADepartedGuest)
{
    f->addRoom("102", "2102");
    f->addGuest({1002, "102", "C", 1, 1, "Demir", "Ali"});
    f->addCheckedIn(1002, "102", "Ali Demir");
    f->start({}, 50);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1002).isEmpty(); }));
    EXPECT_EQ(firstSeen(f->sim.frames()), QStringList{checkOutFrame("2102")});
    EXPECT_TRUE(f->logHas("CheckOut OdaNo-Dahili:102 2102"));
    f->settle(300);
    EXPECT_EQ(firstSeen(f->sim.frames()).size(), 1);
}

TEST_P(LinkWindowTest, MovesAGuestOutOfTheOldRoomAndIntoTheNew)
{
    f->addRoom("101", "2101");
    f->addRoom("102", "2102");
    f->addGuest({1003, "102", "I", 1, 1, "Kaya", "Ayşe", "BN"});
    f->addCheckedIn(1003, "101", "Ayşe Kaya");
    f->start({}, 50);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1003) == "102"; }));
    f->settle(300);
    EXPECT_EQ(firstSeen(f->sim.frames()), (QStringList{checkOutFrame("2101"), checkInFrame("2102"),
                                            nameFrame(pad21("KAYA,BN AYSE"), "2102")}));
}

// Which in-house guests go to the exchange, all in one database, one room each.
TEST_P(LinkWindowTest, SendsOnlyWhatTheHotelSays)
{
    struct Case
    {
        const char *what;
        Guest guest;
        bool recorded;     // in SANTRALCIN before the start
        bool hasExtension; // ICHAT row for the room
        QStringList expected;
        bool recordedAfter;
    };
    const Case cases[] = {
        {"SANTRAL NULL is sent", {3001, "301", "I", {}, 1, "Ak", "Can"}, false, true,
         {checkInFrame("301"), nameFrame(pad21("AK,SN CAN"), "301")}, true},
        {"SANTRAL 1 is sent", {3002, "302", "I", 1, 1, "Er", "Efe", "BY"}, false, true,
         {checkInFrame("302"), nameFrame(pad21("ER,BY EFE"), "302")}, true},
        {"SANTRAL 0 is not checked in", {3003, "303", "I", 0, 1, "Oz", "Ece"}, false, true,
         {}, false},
        {"SANTRAL 0 already checked in is checked out", {3004, "304", "I", 0, 1, "Su", "Ela"},
         true, true, {checkOutFrame("304")}, false},
        {"ODA 0 is not sent", {3005, "305", "I", {}, 0, "Tan", "Naz"}, false, true, {}, false},
        {"a room without extension is never sent", {3006, "306", "I", {}, 1, "Gül", "Oya"},
         false, false, {}, false},
        {"no REZKISI row gives 21 blanks", {3007, "307", "I", {}, 1, "", "", {}, false}, false,
         true, {checkInFrame("307"), nameFrame(QString(21, u' '), "307")}, true},
        {"a long name is cut to 20 and folded",
         {3008, "308", "I", {}, 1, QString::fromUtf8("Çağlayangilüğışöç"),
          QString::fromUtf8("İsmail"), "dr"},
         false, true,
         {checkInFrame("308"), nameFrame(pad21("CAGLAYANGILUGISOC,DR"), "308")}, true},
    };
    for (const Case &c : cases) {
        if (c.hasExtension)
            f->addRoom(c.guest.room, c.guest.room);
        f->addGuest(c.guest);
        if (c.recorded)
            f->addCheckedIn(c.guest.kno, c.guest.room);
    }
    f->start({}, 30);
    // Four check-ins and one check-out; then the polls find nothing more.
    ASSERT_TRUE(f->waitEnded(5));
    f->settle(400);
    const QStringList frames = firstSeen(f->sim.frames());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList sent;
        const QString ext = c.guest.room.rightJustified(5);
        const QString extLeft = c.guest.room.leftJustified(5);
        for (const QString &fr : frames)
            if (fr.contains(ext + "<ETX>") || fr.contains("CHK0 " + extLeft))
                sent << fr;
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(!f->recordedRoom(c.guest.kno).isEmpty(), c.recordedAfter);
    }
    EXPECT_EQ(f->ended.size(), 5u);
}

TEST_P(LinkWindowTest, SendsTodaysWakeUpCallsOnce)
{
    const QDate today = f->clock.date();
    f->addRoom("401", "401");
    f->addGuest({4001, "401", "I", 1, 1, "Yıldız", "Deniz"});
    f->addCheckedIn(4001, "401");
    f->addWakeUp(1, "401", today, QTime(6, 30), 1);
    f->addWakeUp(2, "401", today.addDays(-1), QTime(7, 0), 1);
    f->addWakeUp(3, "401", today, QTime(8, 15), QVariant());
    f->addWakeUp(4, "401", today, QTime(9, 45), 0);
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] {
        return f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 1").toInt() == 0;
    }));
    f->settle(400);
    EXPECT_EQ(firstSeen(f->sim.frames()), QStringList{wakeUpFrame("0630", "401")});
    EXPECT_TRUE(f->logHas("Wake Up :  401 0630"));
    EXPECT_EQ(f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 2").toInt(), 1);
    EXPECT_TRUE(f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 3").isNull());
}

TEST_P(LinkWindowTest, StartsOneSequencePerTickAndKind)
{
    for (const char *room : {"501", "502", "503", "504"})
        f->addRoom(room, room);
    f->addGuest({5001, "501", "I", 1, 1, "Bir", "Ada"});
    f->addGuest({5002, "502", "I", 1, 1, "Iki", "Ada"});
    f->addGuest({5003, "503", "C", 1, 1, "Uc", "Ada"});
    f->addGuest({5004, "504", "C", 1, 1, "Dort", "Ada"});
    f->addCheckedIn(5003, "503");
    f->addCheckedIn(5004, "504");
    f->start();
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    ASSERT_TRUE(f->waitEnded(2));
    f->settle(200);
    EXPECT_EQ(framesOf(firstSeen(f->sim.frames()), "CHK1").size(), 1);
    EXPECT_EQ(framesOf(firstSeen(f->sim.frames()), "CHK0").size(), 1);
    EXPECT_EQ(f->count("SELECT KNO FROM SANTRALCIN"), 2);
    f->tick();
    ASSERT_TRUE(f->waitEnded(4));
    f->settle(200);
    EXPECT_EQ(framesOf(firstSeen(f->sim.frames()), "CHK1").size(), 2);
    EXPECT_EQ(framesOf(firstSeen(f->sim.frames()), "CHK0").size(), 2);
    EXPECT_EQ(f->count("SELECT KNO FROM SANTRALCIN"), 2);
    EXPECT_FALSE(f->recordedRoom(5001).isEmpty());
    EXPECT_FALSE(f->recordedRoom(5002).isEmpty());
}

// A departure and an arrival in one room: the old guest's check-out goes first.
TEST_P(LinkWindowTest, TurnsARoomOverInOrder)
{
    struct Case
    {
        const char *what;
        QString durum;
        QVariant santral;
        QString oldRoomNow;
    };
    const Case cases[] = {
        {"left", "C", 1, "601"},
        {"taken off the exchange", "I", 0, "601"},
        {"moved to another room", "I", 1, "602"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture fx(GetParam());
        fx.addRoom("601", "601");
        fx.addRoom("602", "602");
        fx.addGuest({6001, c.oldRoomNow, c.durum, c.santral, 1, "Eski", "Misafir"});
        fx.addCheckedIn(6001, "601");
        fx.addGuest({6002, "601", "I", 1, 1, "Yeni", "Misafir"});
        fx.start();
        ASSERT_TRUE(fx.connectByHand());
        // First tick: the old guest's check-out only; the new guest waits for it.
        fx.tick();
        ASSERT_TRUE(fx.waitEnded(1));
        fx.settle(150);
        EXPECT_EQ(firstSeen(fx.sim.frames()), QStringList{checkOutFrame("601")});
        EXPECT_TRUE(fx.recordedRoom(6001).isEmpty());
        // Then the new guest's check-in (a moved guest's own check-in may come first).
        for (int i = 0; i < 3 && fx.recordedRoom(6002).isEmpty(); ++i) {
            const size_t before = fx.ended.size();
            fx.tick();
            ASSERT_TRUE(fx.waitEnded(before + 1));
        }
        fx.settle(150);
        const QStringList frames = firstSeen(fx.sim.frames());
        const qsizetype in = frames.indexOf(checkInFrame("601"));
        ASSERT_GT(in, 0);
        EXPECT_EQ(frames.indexOf(checkOutFrame("601")), 0);
        EXPECT_EQ(frames.value(in + 1), nameFrame(pad21("YENI,SN MISAFIR"), "601"));
        EXPECT_EQ(frames.count(checkOutFrame("601")), 1);
        EXPECT_EQ(fx.recordedRoom(6002), "601");
    }
}

TEST_P(LinkWindowTest, ChecksInBothGuestsOfASharedRoom)
{
    f->addRoom("701", "701");
    f->addGuest({7001, "701", "I", 1, 1, "Birinci", "Oda"});
    f->addGuest({7002, "701", "I", 1, 1, "Ikinci", "Oda"});
    f->addGuest({7003, "701", "I", 1, 1, "Ucuncu", "Oda"});
    f->addCheckedIn(7003, "701");
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] { return f->count("SELECT KNO FROM SANTRALCIN") == 3; }));
    f->settle(300);
    // Two check-ins with two names.
    EXPECT_EQ(framesOf(firstSeen(f->sim.frames()), "NAM1").size(), 2);
    EXPECT_TRUE(framesOf(firstSeen(f->sim.frames()), "CHK0").isEmpty());
}

// A busy exchange (NAK to ENQ) and a silent one: nothing is recorded; everything goes once it
// answers again.
TEST_P(LinkWindowTest, RecordsNothingUntilTheExchangeAnswers)
{
    const QStringList modes[] = {{"--nak-enq-next", "3"}, {"--silent-next", "3"}};
    for (const QStringList &mode : modes) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        LinkFixture fx(GetParam());
        const QDate today = fx.clock.date();
        fx.addRoom("801", "801");
        fx.addRoom("802", "802");
        fx.addRoom("803", "803");
        fx.addGuest({8001, "801", "I", 1, 1, "Gelen", "Kisi"});
        fx.addGuest({8002, "802", "C", 1, 1, "Giden", "Kisi"});
        fx.addCheckedIn(8002, "802");
        fx.addGuest({8003, "803", "I", 1, 1, "Uyanan", "Kisi"});
        fx.addCheckedIn(8003, "803");
        fx.addWakeUp(9, "803", today, QTime(5, 5), 1);
        fx.start(mode);
        // One try per step, so that each kind meets one busy or silent answer; a silence is
        // a silence at any limit, so the silent exchange gets a short one.
        nv::pbx::PbxTimings once = LinkFixture::timings();
        once.maxTries = 1;
        if (mode.first() == "--silent-next")
            once.answerTimeoutMs = 300;
        fx.window->setLinkTimings(once);
        const auto before = fx.snapshot();
        ASSERT_TRUE(fx.connectByHand());
        fx.tick();
        ASSERT_TRUE(fx.waitEnded(3));
        for (const auto &e : fx.ended)
            EXPECT_EQ(e.reason, PbxEndReason::NoAnswer) << nv::pbx::kindName(e.kind).toStdString();
        EXPECT_TRUE(fx.sim.ackedFrames().isEmpty());
        EXPECT_TRUE(fx.recordedRoom(8001).isEmpty());
        EXPECT_EQ(fx.recordedRoom(8002), "802");
        EXPECT_EQ(fx.value("SELECT STATU FROM WAKEUP WHERE WUPID = 9").toInt(), 1);

        fx.window->setLinkTimings(LinkFixture::timings());
        fx.tick();
        ASSERT_TRUE(fx.waitEnded(6));
        for (size_t i = 3; i < fx.ended.size(); ++i)
            EXPECT_EQ(fx.ended[i].reason, PbxEndReason::Acknowledged);
        EXPECT_EQ(fx.recordedRoom(8001), "801");
        EXPECT_TRUE(fx.recordedRoom(8002).isEmpty());
        EXPECT_EQ(fx.value("SELECT STATU FROM WAKEUP WHERE WUPID = 9").toInt(), 0);
        const QStringList acked = fx.sim.ackedFrames();
        EXPECT_TRUE(acked.contains(checkInFrame("801")));
        EXPECT_TRUE(acked.contains(checkOutFrame("802")));
        EXPECT_TRUE(acked.contains(wakeUpFrame("0505", "803")));
        fx.expectRecordedOnlyWhatTheExchangeAnswered(before);
        EXPECT_EQ(fx.count("SELECT KNO FROM SANTRALKOMUT"), 0);
    }
}

// A message the exchange refuses is not taken as done: the guest is not recorded at the
// exchange, the command stays unsettled with its refusal counted, and it is not sent again at
// the next tick.
TEST_P(LinkWindowTest, KeepsARefusalUnsettledAndDoesNotResendAtOnce)
{
    f->addRoom("901", "901");
    f->addGuest({9001, "901", "I", 1, 1, "Ret", "Edilen"});
    f->start({"--nak-msg-next", "3"});
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->ended[0].reason, PbxEndReason::Refused);
    EXPECT_TRUE(f->recordedRoom(9001).isEmpty());
    EXPECT_EQ(f->value("SELECT RET FROM SANTRALKOMUT WHERE KNO = 9001").toInt(), 1);
    f->tick();
    f->settle(300);
    EXPECT_EQ(f->ended.size(), 1u);
    EXPECT_EQ(f->sim.frames(), QStringList(3, checkInFrame("901")));
}

TEST_P(LinkWindowTest, ReconnectsAfterTheExchangeDropsTheLink)
{
    f->addRoom("111", "111");
    f->addGuest({1101, "111", "I", 1, 1, "Kopuk", "Hat"});
    f->start({"--drop-after", "1"}, 50);
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->ended[0].reason, PbxEndReason::LinkLost);
    ASSERT_TRUE(f->eventually([&] { return f->logHas("Santrale Bağlantı Koptu"); }));
    EXPECT_TRUE(f->recordedRoom(1101).isEmpty());
    // The exchange comes back on the same port.
    const quint16 port = f->sim.port();
    ASSERT_TRUE(f->sim.start({}, port));
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1101) == "111"; }, 8000));
    EXPECT_EQ(firstSeen(f->sim.frames()),
              (QStringList{checkInFrame("111"), nameFrame(pad21("KOPUK,SN HAT"), "111")}));
    EXPECT_FALSE(f->window->btnKaydet->isEnabled());
}

// The database goes away while the exchange still has to answer: the recording fails, is
// logged, kept, and made once the database is back, without sending the guest again.
// PostgreSQL: the server ends the program's session. SQLite: the table is out of reach for a
// moment.
TEST_P(LinkWindowTest, SurvivesADatabaseOutageInTheMiddleOfASequence)
{
    f->addRoom("121", "121");
    f->addGuest({1201, "121", "I", 1, 1, "Kesinti", "Var"});
    f->start({"--answer-delay", "150"});
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    // The sequence runs; the database goes away meanwhile.
    if (GetParam() == Backend::PostgreSQL) {
        QSqlQuery pid(nv::core::FSDM->DB->qsql());
        ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
        const int backend = pid.value(0).toInt();
        nv::db::Connection admin;
        admin.setConnectionString(f->db->connectionString());
        admin.execute("SELECT pg_terminate_backend(:P)", {{"P", backend}});
    } else {
        f->sql({"ALTER TABLE SANTRALCIN RENAME TO SANTRALCIN_GONE"});
    }
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->ended[0].reason, PbxEndReason::Acknowledged);
    EXPECT_TRUE(f->logHas(QString::fromUtf8("Kayıt yapılamadı (CheckIn, onaylandı)")));
    EXPECT_EQ(f->window->pendingRecordings(), 1);
    if (GetParam() == Backend::SQLite) {
        EXPECT_EQ(f->count("SELECT KNO FROM SANTRALCIN_GONE"), 0);
        f->sql({"ALTER TABLE SANTRALCIN_GONE RENAME TO SANTRALCIN"});
    }
    EXPECT_TRUE(f->recordedRoom(1201).isEmpty());
    // Next tick: the recording (reconnecting) is made; nothing goes to the exchange again.
    f->tick();
    EXPECT_EQ(f->recordedRoom(1201), "121");
    EXPECT_EQ(f->window->pendingRecordings(), 0);
    EXPECT_TRUE(f->logHas(QString::fromUtf8("Kayıt yapıldı (CheckIn, onaylandı)")));
    f->tick();
    f->settle(300);
    EXPECT_EQ(f->ended.size(), 1u);
    EXPECT_EQ(framesOf(f->sim.frames(), "CHK1").size(), 1);
    EXPECT_EQ(f->count("SELECT KNO FROM SANTRALKOMUT"), 0);
}

TEST_P(LinkWindowTest, KeepsAtMost201LinesAndTheDayFileKeepsAll)
{
    f->start({}, 0, false);
    for (int i = 0; i < 250; ++i)
        f->window->LogKayit(QStringLiteral("satır %1").arg(i));
    f->window->LogKayit(QString(QChar(2)) + "CHK1 x" + QChar(3));
    const QStringList lines = f->window->logLines();
    ASSERT_EQ(lines.size(), 201);
    EXPECT_EQ(lines.first(), "[2026.12.16 07:05:09]><STX>CHK1 x<ETX>");
    EXPECT_EQ(lines.at(1), QString::fromUtf8("[2026.12.16 07:05:09]>satır 249"));
    EXPECT_EQ(lines.last(), QString::fromUtf8("[2026.12.16 07:05:09]>satır 50"));
    EXPECT_EQ(f->window->dayFileName(), "16.12.2026.cincout");
    const QStringList file = f->dayFile();
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(file.contains(QStringLiteral("satır %1").arg(i))) << i;
    EXPECT_TRUE(file.contains("<STX>CHK1 x<ETX>"));
}

// Socket and database failures go to the link log; no box stops the link.
TEST_P(LinkWindowTest, LogsFailuresInsteadOfShowingBoxes)
{
    f->start({}, 30, false); // nothing listens on port 1
    ASSERT_TRUE(f->eventually([&] {
        return f->logHas(QString::fromUtf8("Santrale Bağlanılamadı. Hata:Connection refused"));
    }));
    EXPECT_TRUE(f->logHas("Connection refused (127.0.0.1:1)")) << "the address and port tried";
    EXPECT_TRUE(f->window->btnKaydet->isEnabled());

    // Now the exchange is there but the hotel's table is gone.
    ASSERT_TRUE(f->sim.start());
    f->sql({"DROP TABLE RES"});
    f->window->txtPort->setText(QString::number(f->sim.port()));
    f->window->btnKaydet->click();
    ASSERT_TRUE(f->waitConnected());
    // The missing table is named in plain words, instead of a failed search per kind.
    ASSERT_TRUE(f->eventually([&] {
        return f->logHas(QString::fromUtf8("Otelin tabloları bu veri tabanında yok: RES"));
    }));
    EXPECT_TRUE(nvtest::shownPrompts().empty());
    // The poll goes on.
    f->sql({nv::core::CreateTableSql(nv::core::FSDM->DB->dialect(),
                                     nv::pbx::HotelTables().at(0))});
    f->addRoom("131", "131");
    f->addGuest({1301, "131", "I", 1, 1, "Geri", "Geldi"});
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1301) == "131"; }));

    // Once the window is gone, boxes are boxes again.
    f->window.reset();
    nvtest::expectPrompt(nv::prompt::Kind::Information, "kutu");
    nv::prompt::show(nv::prompt::Kind::Information, "bir kutu");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(LinkWindowTest, CreatesSantralCinWhenMissing)
{
    f->sql({"DROP TABLE SANTRALCIN", "DROP TABLE SANTRALKOMUT"});
    f->addRoom("161", "161");
    f->addGuest({1601, "161", "I", 1, 1, "Ilk", "Gece"});
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1601) == "161"; }));
}

// The link's indexes: an existing database gets them at the start; one that cannot get the
// in-house index (another object has its name) is told once and the poll goes on without it.
TEST_P(LinkWindowTest, GivesAnExistingDatabaseTheLinksIndexes)
{
    const auto indexes = [&] {
        int n = 0;
        for (const QString &name : {nv::pbx::linksql::inHouseIndexName(),
                                    nv::pbx::linksql::wakeUpIndexName()})
            n += f->count(
                GetParam() == Backend::PostgreSQL
                    ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = "
                                     "current_schema() AND indexname = '%1'")
                          .arg(name.toLower())
                    : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' "
                                     "AND name = '%1' COLLATE NOCASE")
                          .arg(name));
        return n;
    };
    ASSERT_EQ(indexes(), 2);
    f->sql({QStringLiteral("DROP INDEX ") + nv::pbx::linksql::inHouseIndexName(),
            QStringLiteral("DROP INDEX ") + nv::pbx::linksql::wakeUpIndexName()});
    ASSERT_EQ(indexes(), 0);
    f->addRoom("171", "171");
    f->addGuest({1701, "171", "I", 1, 1, "Eski", "Veritabani"});
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1701) == "171"; }));
    EXPECT_EQ(indexes(), 2);
    EXPECT_EQ(f->logCount(QString::fromUtf8("indeksi yapılamadı")), 0);
}

TEST_P(LinkWindowTest, PollsWithoutTheInHouseIndexWhenItCannotBeMade)
{
    const QString name = nv::pbx::linksql::inHouseIndexName();
    f->sql({QStringLiteral("DROP INDEX ") + name,
            QStringLiteral("CREATE TABLE %1 (A INTEGER)").arg(name)});
    f->addRoom("172", "172");
    f->addGuest({1702, "172", "I", 1, 1, "Indekssiz", "Otel"});
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1702) == "172"; }));
    f->addGuest({1703, "172", "C", 1, 1, "Giden", "Misafir"});
    f->addCheckedIn(1703, "172");
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1703).isEmpty(); }));
    EXPECT_EQ(f->logCount(QString::fromUtf8("indeksi yapılamadı")), 1);
}

// A kind whose work fails (here the guest query of the check-in: its error box ends it with
// the silent abort) does not hold up the other kinds of the same tick.
TEST_P(LinkWindowTest, AFailingCheckInDoesNotHoldUpTheOthers)
{
    f->addRoom("151", "151");
    f->addRoom("152", "152");
    f->addGuest({1501, "151", "I", 1, 1, "Yeni", "Gelen"});
    f->addRoom("153", "153");
    f->addGuest({1502, "152", "C", 1, 1, "Eski", "Giden"});
    f->addCheckedIn(1502, "152");
    f->addGuest({1503, "153", "I", 1, 1, "Erken", "Kalkan"});
    f->addCheckedIn(1503, "153");
    f->addWakeUp(15, "153", f->clock.date(), QTime(6, 0), 1);
    f->sql({"DROP TABLE REZKISI"});
    f->start();
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    ASSERT_TRUE(f->waitEnded(2));
    EXPECT_TRUE(f->logHas("Operation aborted"));
    EXPECT_TRUE(f->logHas("CheckIn OdaNo:151"));
    EXPECT_TRUE(f->recordedRoom(1502).isEmpty());
    EXPECT_EQ(f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 15").toInt(), 0);
    EXPECT_TRUE(framesOf(firstSeen(f->sim.frames()), "CHK1").isEmpty());
    EXPECT_TRUE(f->recordedRoom(1501).isEmpty());
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(LinkWindowTest, SavesTheAddressBeforeConnecting)
{
    f->start({}, 0);
    EXPECT_EQ(f->window->txtIP->text(), "127.0.0.1");
    f->window->txtPort->setText(QString::number(f->sim.port()));
    f->window->txtIP->setText("localhost");
    f->window->btnKaydet->click();
    ASSERT_TRUE(f->waitConnected());
    EXPECT_EQ(nv::core::ReadConfig("SANTRAL", "MiTEL Santral IP Adres", "x"), "localhost");
    f->window.reset();
    nv::pbx::TFMain again;
    again.show();
    EXPECT_EQ(again.txtIP->text(), "localhost");
    EXPECT_EQ(again.txtPort->text(), QString::number(f->sim.port()));
    EXPECT_EQ(again.windowTitle(), "Norvani Interface CheckIn CheckOut");
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkWindowTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// The poll at its real interval of five seconds: the first tick connects, the next one sends.
TEST(LinkWindowRealInterval, ChecksInAtTheFiveSecondPoll)
{
    LinkFixture f(Backend::SQLite);
    f.addRoom("141", "141");
    f.addGuest({1401, "141", "I", 1, 1, "Bes", "Saniye"});
    f.start();
    f.window->setPollInterval(5000);
    f.window->tmGonder->start();
    EXPECT_EQ(f.window->pollInterval(), 5000);
    ASSERT_TRUE(f.eventually([&] { return f.recordedRoom(1401) == "141"; }, 30000));
    EXPECT_EQ(firstSeen(f.sim.frames()),
              (QStringList{checkInFrame("141"), nameFrame(pad21("BES,SN SANIYE"), "141")}));
}

// A chatty exchange logs all day: the memo keeps its 201 lines and nothing else.
TEST(LinkWindowMemory, TheLogKeepsNoHistoryOfItsLines)
{
    auto f = std::make_unique<LinkFixture>(Backend::SQLite);
    f->start({}, 0, false);
    const auto logLines = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            // A new day file every 1,000 lines keeps the run log's own cost out of it; the
            // event loop runs between lines, as it does between the link's events.
            if (i % 1000 == 0)
                f->clock = f->clock.addDays(1);
            if (i % 50 == 0)
                QCoreApplication::processEvents();
            f->window->LogKayit(QStringLiteral("[S]<STX>STS1   101<ETX> satır %1").arg(i));
        }
    };
    logLines(0, 2000);
    const qint64 warm = e2e::residentBytes();
    ASSERT_GT(warm, 0);
    logLines(2000, 20000);
    const qint64 grown = e2e::residentBytes() - warm;
    EXPECT_EQ(f->window->logLines().size(), 201);
    EXPECT_LT(grown, 2 * 1024 * 1024) << "grew " << grown / 1024 << " kB over 18,000 lines";
    EXPECT_FALSE(f->window->mmLog->document()->isUndoAvailable());
}

