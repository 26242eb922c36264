// What the link records and sends when the database, the hotel's data or the exchange misbehave:
// recordings that fail, wake-up calls changed in flight, shared rooms, rooms without an
// extension, reservations gone from RES, odd names, a link lost at the same point every time.
#include "link_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "platform/db/connection.h"
#include "platform/ui/status_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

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
using nvtest::Backend;

namespace {

class LinkRecordsTest : public e2e::LinkTest
{
};

// The hotel's database as another program or the server may leave it: locked by a writer, or
// open for reading only on the program's connection.
class Blocked
{
public:
    enum Mode { Locked, ReadOnly };

    Blocked(LinkFixture &f, Mode mode) : m_f(f), m_mode(mode) {}
    ~Blocked() { stop(); }

    void start()
    {
        if (m_mode == Locked) {
            m_holder.setConnectionString(m_f.db->connectionString());
            m_holder.beginTrans();
            if (m_f.db->backend() == Backend::PostgreSQL)
                m_holder.execute("LOCK TABLE SANTRALCIN, SANTRALKOMUT, WAKEUP IN EXCLUSIVE MODE");
            else
                m_holder.execute("DELETE FROM SANTRALCIN WHERE KNO = -1"); // the write lock
        } else {
            programSql(m_f.db->backend() == Backend::PostgreSQL
                           ? "SET default_transaction_read_only = on"
                           : "PRAGMA query_only = 1");
        }
        m_on = true;
    }
    void stop()
    {
        if (!m_on)
            return;
        m_on = false;
        if (m_mode == Locked) {
            m_holder.commitTrans();
            m_holder.close();
        } else {
            programSql(m_f.db->backend() == Backend::PostgreSQL
                           ? "SET default_transaction_read_only = off"
                           : "PRAGMA query_only = 0");
        }
    }
    // A change of the front office's while the database is blocked.
    void hotel(const QString &sql)
    {
        if (m_on && m_mode == Locked)
            m_holder.execute(sql);
        else
            m_f.sql({sql});
    }
    static const char *name(Mode m) { return m == Locked ? "locked" : "read-only"; }

private:
    static void programSql(const char *sql)
    {
        QSqlQuery q(nv::core::FSDM->DB->qsql());
        ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
    }

    LinkFixture &m_f;
    Mode m_mode;
    nv::db::Connection m_holder;
    bool m_on = false;
};

} // namespace

// The exchange took the check-in, the recording fails: it is kept and tried at every tick
// (logged once), nothing is sent again meanwhile, and the guest who left in between is checked
// out once the recording is made.
TEST_P(LinkRecordsTest, KeepsAFailedRecordingAndSendsNothingAgain)
{
    for (const Blocked::Mode mode : {Blocked::Locked, Blocked::ReadOnly}) {
        SCOPED_TRACE(Blocked::name(mode));
        LinkFixture fx(GetParam());
        fx.addRoom("171", "171");
        fx.addGuest({1701, "171", "I", 1, 1, "Kilitli", "Tablo"});
        fx.start({"--answer-delay", "200"});
        fx.window->setStatementTimeout(1);
        const auto before = fx.snapshot();
        ASSERT_TRUE(fx.connectByHand());
        Blocked block(fx, mode);
        fx.tick(); // the command is written, ENQ goes out
        block.start();
        ASSERT_TRUE(fx.waitEnded(1));
        EXPECT_EQ(fx.ended[0].reason, PbxEndReason::Acknowledged);
        EXPECT_EQ(fx.logCount(QString::fromUtf8("Kayıt yapılamadı (CheckIn, onaylandı)")), 1);
        EXPECT_TRUE(fx.recordedRoom(1701).isEmpty());

        block.hotel("UPDATE RES SET DURUM = 'C' WHERE KNO = 1701");
        for (int i = 0; i < 3; ++i)
            fx.tick();
        fx.settle(300);
        EXPECT_EQ(fx.window->pendingRecordings(), 1);
        EXPECT_EQ(fx.logCount(QString::fromUtf8("Kayıt yapılamadı")), 1) << "logged once";
        EXPECT_EQ(firstSeen(fx.sim.frames()),
                  (QStringList{checkInFrame("171"), nameFrame(pad21("KILITLI,SN TABLO"), "171")}));
        EXPECT_EQ(fx.ended.size(), 1u);

        block.stop();
        fx.tick();
        EXPECT_EQ(fx.window->pendingRecordings(), 0);
        ASSERT_TRUE(fx.eventually([&] {
            return fx.recordedRoom(1701).isEmpty() && fx.ended.size() == 2;
        }));
        EXPECT_EQ(firstSeen(fx.sim.frames()),
                  (QStringList{checkInFrame("171"), nameFrame(pad21("KILITLI,SN TABLO"), "171"),
                               checkOutFrame("171")}));
        EXPECT_EQ(fx.count("SELECT KNO FROM SANTRALKOMUT"), 0);
        fx.expectRecordedOnlyWhatTheExchangeAnswered(before);
    }
}

// The command cannot be written before it goes out: nothing is sent (it could not be resolved
// after a stop), the failure is logged once, and the guest goes once the database takes it.
TEST_P(LinkRecordsTest, SendsNothingWhileItsCommandCannotBeWritten)
{
    for (const Blocked::Mode mode : {Blocked::Locked, Blocked::ReadOnly}) {
        SCOPED_TRACE(Blocked::name(mode));
        LinkFixture fx(GetParam());
        fx.addRoom("172", "172");
        fx.addGuest({1702, "172", "I", 1, 1, "Salt", "Okunur"});
        fx.start();
        fx.window->setStatementTimeout(1);
        ASSERT_TRUE(fx.connectByHand());
        Blocked block(fx, mode);
        block.start();
        for (int i = 0; i < 3; ++i)
            fx.tick();
        fx.settle(200);
        EXPECT_TRUE(fx.sim.frames().isEmpty());
        EXPECT_EQ(fx.logCount(QString::fromUtf8("Komut kaydedilemedi, santrale gönderilmedi")), 1);
        block.stop();
        fx.tick();
        ASSERT_TRUE(fx.eventually([&] { return fx.recordedRoom(1702) == "172"; }));
        EXPECT_EQ(framesOf(fx.sim.frames(), "CHK1").size(), 1);
    }
}

// A wake-up call changed while it is on its way: the call as it went out is recorded, so the
// changed call stays due and goes in its turn.
TEST_P(LinkRecordsTest, AWakeUpCallChangedInFlightStaysDue)
{
    struct Case
    {
        const char *what;
        QString change;
        QStringList expected; // the wake-up frames the exchange gets
        int statuAfter;
    };
    const Case cases[] = {
        {"a new time", "SAAT = :V", {wakeUpFrame("0630", "401"), wakeUpFrame("0745", "401")}, 0},
        {"moved to tomorrow", "TARIH = :V", {wakeUpFrame("0630", "401")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture fx(GetParam());
        const QDate today = fx.clock.date();
        fx.addRoom("401", "401");
        fx.addGuest({4001, "401", "I", 1, 1, "Erken", "Kalkan"});
        fx.addCheckedIn(4001, "401");
        fx.addWakeUp(1, "401", today, QTime(6, 30), 1);
        fx.start({"--answer-delay", "200"});
        ASSERT_TRUE(fx.connectByHand());
        fx.tick();
        nv::db::Connection hotel;
        hotel.setConnectionString(fx.db->connectionString());
        hotel.execute(QStringLiteral("UPDATE WAKEUP SET ") + c.change
                          + QStringLiteral(" WHERE WUPID = 1"),
                      {{"V", c.change.startsWith("SAAT") ? QVariant(QTime(7, 45))
                                                         : QVariant(today.addDays(1))}});
        ASSERT_TRUE(fx.waitEnded(1));
        EXPECT_EQ(fx.ended[0].reason, PbxEndReason::Acknowledged);
        EXPECT_EQ(fx.value("SELECT STATU FROM WAKEUP WHERE WUPID = 1").toInt(), 1);
        fx.tick();
        if (c.expected.size() > 1) {
            ASSERT_TRUE(fx.waitEnded(2));
        }
        fx.settle(300);
        EXPECT_EQ(firstSeen(framesOf(fx.sim.frames(), "WKP")), c.expected);
        EXPECT_EQ(fx.value("SELECT STATU FROM WAKEUP WHERE WUPID = 1").toInt(), c.statuAfter);
    }
}

// A call the exchange took whose recording fails is not offered again, and does not hold up
// the next call, though its room's three guests give it three rows.
TEST_P(LinkRecordsTest, ACallWaitingForItsRecordingDoesNotHoldUpTheNext)
{
    const QDate today = f->clock.date();
    f->addRoom("241", "241");
    f->addRoom("242", "242");
    for (const Guest &g : {Guest{2401, "241", "I", 1, 1, "Bir", "Oda"},
                           Guest{2402, "241", "I", 1, 1, "Iki", "Oda"},
                           Guest{2403, "241", "I", 1, 1, "Uc", "Oda"},
                           Guest{2404, "242", "I", 1, 1, "Yan", "Oda"}}) {
        f->addGuest(g);
        f->addCheckedIn(g.kno, g.room);
    }
    f->addWakeUp(24, "241", today, QTime(6, 0), 1);
    f->start();
    f->window->setStatementTimeout(1);
    ASSERT_TRUE(f->connectByHand());
    Blocked block(*f, Blocked::ReadOnly);
    block.start();
    f->tick();
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->window->pendingRecordings(), 1);

    f->addWakeUp(25, "242", today, QTime(6, 30), 1);
    f->tick();
    ASSERT_TRUE(f->waitEnded(2));
    block.stop();
    f->tick();
    ASSERT_TRUE(f->eventually([&] {
        return f->count("SELECT WUPID FROM WAKEUP WHERE STATU = 0") == 2;
    }));
    f->tick();
    f->settle(200);
    EXPECT_EQ(framesOf(f->sim.frames(), "WKP"),
              (QStringList{wakeUpFrame("0600", "241"), wakeUpFrame("0630", "242")}));
}

// Two guests in one room: the first to leave takes only its own row, and the exchange is sent
// the name of the one who stays; the room is checked out when the last one leaves.
TEST_P(LinkRecordsTest, ASharedRoomIsCheckedOutWithItsLastGuest)
{
    f->addRoom("701", "2701");
    f->addGuest({7001, "701", "C", 1, 1, "Birinci", "Oda"});
    f->addGuest({7002, "701", "I", 1, 1, "Ikinci", "Oda"});
    f->addCheckedIn(7001, "701");
    f->addCheckedIn(7002, "701");
    const auto before = f->snapshot();
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(7001).isEmpty(); }));
    f->settle(300);
    EXPECT_EQ(firstSeen(f->sim.frames()),
              (QStringList{checkInFrame("2701"), nameFrame(pad21("IKINCI,SN ODA"), "2701")}));
    EXPECT_EQ(f->recordedRoom(7002), "701");
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);

    f->sql({"UPDATE RES SET DURUM = 'C' WHERE KNO = 7002"});
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(7002).isEmpty(); }));
    EXPECT_EQ(firstSeen(f->sim.frames()).value(2), checkOutFrame("2701"));
    EXPECT_EQ(framesOf(f->sim.frames(), "CHK0").size(), 1);
}

// A room move sends the check-out only when the old room has an extension and the check-in only
// when the new one has.
TEST_P(LinkRecordsTest, AMoveSendsOnlyToRoomsWithAnExtension)
{
    f->addRoom("802", "802");
    f->addRoom("803", "803");
    f->addGuest({8101, "802", "I", 1, 1, "Telefonsuz", "Eski"}); // from 801, no extension
    f->addCheckedIn(8101, "801");
    f->addGuest({8102, "804", "I", 1, 1, "Telefonsuz", "Yeni"}); // to 804, no extension
    f->addCheckedIn(8102, "803");
    const auto before = f->snapshot();
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] {
        return f->recordedRoom(8101) == "802" && f->recordedRoom(8102).isEmpty();
    }));
    f->settle(300);
    const QStringList frames = firstSeen(f->sim.frames());
    EXPECT_EQ(framesOf(frames, "CHK0"), QStringList{checkOutFrame("803")});
    EXPECT_EQ(framesOf(frames, "CHK1"), QStringList{checkInFrame("802")});
    EXPECT_FALSE(frames.contains(checkOutFrame(""))) << "no check-out of five blanks";
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
}

// A recorded guest whose reservation was deleted from RES, or whose ODA became 0, is checked out
// like a departure; a new guest of that room waits for it.
TEST_P(LinkRecordsTest, ChecksOutRecordsWhoseReservationIsGone)
{
    f->addRoom("911", "911");
    f->addRoom("912", "912");
    f->addCheckedIn(9101, "911"); // no RES row
    f->addGuest({9102, "912", "I", 1, 0, "Odasiz", "Kalan"});
    f->addCheckedIn(9102, "912");
    f->addGuest({9103, "911", "I", 1, 1, "Yeni", "Gelen"});
    const auto before = f->snapshot();
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] {
        return f->recordedRoom(9101).isEmpty() && f->recordedRoom(9102).isEmpty()
               && f->recordedRoom(9103) == "911";
    }));
    const QStringList frames = firstSeen(f->sim.frames());
    EXPECT_TRUE(frames.contains(checkOutFrame("912")));
    ASSERT_TRUE(frames.contains(checkOutFrame("911")));
    EXPECT_LT(frames.indexOf(checkOutFrame("911")), frames.indexOf(checkInFrame("911")));
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
}

// Control characters in a guest's name neither break the frame nor shift the extension.
TEST_P(LinkRecordsTest, ANameWithControlCharactersKeepsTheFrameWhole)
{
    f->addRoom("181", "2181");
    f->addGuest({1801, "181", "I", 1, 1, QString("Ali\nVeli") + QChar(3), "Can\tSu"});
    f->start({}, 30);
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(1801) == "181"; }));
    f->settle(200);
    EXPECT_EQ(firstSeen(f->sim.frames()),
              (QStringList{checkInFrame("2181"), nameFrame(pad21("ALI VELI ,SN CAN SU"), "2181")}));
    EXPECT_TRUE(f->sim.lines().filter("stray").isEmpty());
    EXPECT_TRUE(f->sim.lines().filter("broken").isEmpty());
}

// The exchange drops the link at the same check-in every time: the check-out and the wake-up
// call queued behind it still go, since the kind on the line at the loss goes last.
TEST_P(LinkRecordsTest, ALinkLostAtTheSameCheckInDoesNotHoldUpTheOthers)
{
    const QDate today = f->clock.date();
    f->addRoom("191", "191");
    f->addRoom("192", "192");
    f->addRoom("193", "193");
    f->addGuest({1901, "191", "I", 1, 1, "Kopan", "Hat"});
    f->addGuest({1902, "192", "C", 1, 1, "Giden", "Kisi"});
    f->addCheckedIn(1902, "192");
    f->addGuest({1903, "193", "I", 1, 1, "Uyanan", "Kisi"});
    f->addCheckedIn(1903, "193");
    f->addWakeUp(19, "193", today, QTime(6, 15), 1);
    const auto before = f->snapshot();
    f->start({"--drop-on", "NAM1"}, 50);
    ASSERT_TRUE(f->eventually([&] {
        return f->recordedRoom(1902).isEmpty()
               && f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 19").toInt() == 0;
    }));
    EXPECT_TRUE(f->recordedRoom(1901).isEmpty());
    const QStringList acked = f->sim.ackedFrames();
    EXPECT_TRUE(acked.contains(checkOutFrame("192")));
    EXPECT_TRUE(acked.contains(wakeUpFrame("0615", "193")));
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
}

// A port that is no number from 1 to 65535 is refused at "Bağlan": not saved, not replaced.
TEST_P(LinkRecordsTest, RefusesAPortThatIsNoPort)
{
    f->start();
    ASSERT_TRUE(f->connectByHand());
    const QString port = QString::number(f->sim.port());
    for (const char *bad : {"abc", "0", "65536", "", "-1", "12ab"}) {
        SCOPED_TRACE(bad);
        f->window->txtPort->setText(QString::fromLatin1(bad));
        f->window->btnKaydet->setEnabled(true);
        // The user's own click: its box is asked of the user, not logged by the link.
        nvtest::expectPrompt(nv::prompt::Kind::Warning,
                             QString::fromUtf8("Port 1 ile 65535 arasında bir sayı olmalı: ")
                                 + QString::fromLatin1(bad));
        f->window->btnKaydet->click();
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
        EXPECT_FALSE(f->logHas(QString::fromUtf8("Port 1 ile 65535")));
        EXPECT_TRUE(f->window->SB->panelText(0).startsWith("Port 1 ile 65535"));
        EXPECT_EQ(nv::core::ReadConfig("SANTRAL", "MiTEL Santral Port", "x"), port);
        EXPECT_TRUE(f->waitConnected(100)) << "the link was left alone";
    }
    EXPECT_EQ(nvtest::shownPrompts().size(), 6u);
}

// Two instances on one program folder would send every command twice: the second one says so
// and stays off the exchange.
TEST_P(LinkRecordsTest, ASecondInstanceOnTheProgramFolderStaysOffTheExchange)
{
    f->start({}, 30);
    ASSERT_TRUE(f->waitConnected());
    EXPECT_TRUE(f->window->ownsProgramFolder());
    nv::pbx::TFMain second;
    second.show();
    EXPECT_FALSE(second.ownsProgramFolder());
    const QString told = QString::fromUtf8("Bu program klasöründe başka bir Santral çalışıyor");
    EXPECT_TRUE(second.logLines().value(0).contains(told));
    EXPECT_TRUE(second.SB->panelText(0).startsWith(told));
    second.tmGonderTimer();
    second.btnKaydet->click();
    f->settle(300);
    EXPECT_EQ(second.ServerCmd->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(f->sim.lines().filter("connection from").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkRecordsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// The soak's timings against the simulator with the exchange's real answer limit of 3 s:
// answers at 2.9 s are taken, answers at 3.3 s are late and never credited to the next step;
// with drops everything goes in the end. Whatever the machine's load, nothing is recorded that
// the exchange did not answer. The real limit runs on SQLite; on PostgreSQL, which adds the back
// end and not the timing, the limit is 1 s (answers at 0.8 s and 1.3 s).
class LinkLateAnswersTest : public e2e::LinkTest
{
protected:
    bool realLimit() const { return GetParam() == nvtest::Backend::SQLite; }
    QString answerDelay(int realMs, int shortMs) const
    {
        return QString::number(realLimit() ? realMs : shortMs);
    }
    // `answerLimitMs`: the link's answer limit when not the exchange's own.
    void startHotel(const QStringList &simArgs, bool withWakeUp, int answerLimitMs = 0)
    {
        f->addRoom("221", "2221");
        f->addGuest({2201, "221", "I", 1, 1, "Gec", "Cevap"});
        if (withWakeUp) {
            f->addRoom("222", "2222");
            f->addGuest({2202, "222", "I", 1, 1, "Erken", "Kalkan"});
            f->addCheckedIn(2202, "222");
            f->addWakeUp(22, "222", f->clock.date(), QTime(6, 45), 1);
        }
        before = f->snapshot();
        f->start(simArgs, 200);
        nv::pbx::PbxTimings t; // 3 s, 1 s of quiet after a silence
        if (!realLimit()) {
            t.answerTimeoutMs = 1000;
            t.busyDelayMs = 1000;
            t.frameTimeoutMs = 1000;
        }
        if (answerLimitMs > 0)
            t.answerTimeoutMs = answerLimitMs;
        f->window->setLinkTimings(t);
    }
    e2e::LinkFixture::Snapshot before;
};

TEST_P(LinkLateAnswersTest, AnswersAt2point9SecondsAreTaken)
{
    startHotel({"--answer-delay", answerDelay(2900, 800)}, true);
    ASSERT_TRUE(f->eventually(
        [&] {
            return f->recordedRoom(2201) == "221"
                   && f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 22").toInt() == 0;
        },
        100000));
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
    EXPECT_EQ(f->count("SELECT KNO FROM SANTRALKOMUT"), 0);
}

TEST_P(LinkLateAnswersTest, AnswersAt3point3SecondsAreNeverCredited)
{
    startHotel({"--answer-delay", answerDelay(3300, 1300)}, false);
    ASSERT_TRUE(f->waitEnded(1, 60000));
    EXPECT_TRUE(f->logHas(QString::fromUtf8("Geç gelen ACK dikkate alınmadı")));
    f->window->tmGonder->stop();
    f->settle(500);
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
}

TEST_P(LinkLateAnswersTest, WithDropsEverythingGoesInTheEnd)
{
    f->addRoom("231", "231");
    f->addRoom("232", "232");
    f->addRoom("233", "233");
    f->addGuest({2301, "231", "I", 1, 1, "Bir", "Gelen"});
    f->addGuest({2302, "232", "I", 1, 1, "Iki", "Gelen"});
    f->addGuest({2303, "233", "C", 1, 1, "Giden", "Kisi"});
    f->addCheckedIn(2303, "233");
    f->addGuest({2304, "233", "I", 1, 1, "Uyanan", "Kisi"});
    f->addWakeUp(23, "233", f->clock.date(), QTime(5, 30), 1);
    const auto before = f->snapshot();
    // Every connection takes two frames; the third drops the line.
    f->start({"--answer-delay", "200", "--drop-after", "3"}, 100);
    ASSERT_TRUE(f->eventually(
        [&] {
            return f->recordedRoom(2301) == "231" && f->recordedRoom(2302) == "232"
                   && f->recordedRoom(2303).isEmpty() && f->recordedRoom(2304) == "233"
                   && f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 23").toInt() == 0;
        },
        90000));
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
    EXPECT_FALSE(f->sim.lines().filter("dropping the connection").isEmpty());
}

// A slow exchange and a poll that always finds work: the next sequence is queued before the
// current one ends, yet what the exchange took is recorded when its sequence ends, before the
// next ENQ goes out. The answer limit has room here: on a loaded machine an answer sent at 2.9 s
// can arrive after 3 s, and what this case checks does not depend on the limit.
TEST_P(LinkLateAnswersTest, EveryAcknowledgedCommandIsRecordedBeforeTheNextEnq)
{
    f->addOneOfEachKind(2401, {"241", "242", "243"}, 24, QTime(6, 15));
    startHotel({"--answer-delay", answerDelay(2900, 800)}, false, realLimit() ? 10000 : 4000);

    const auto recorded = [&](const nv::pbx::PbxSequenceEnd &e) {
        const QVariantMap &v = e.values;
        switch (e.kind) {
        case nv::pbx::PbxSequenceKind::CheckIn:
            return f->recordedRoom(v.value("KNO").toLongLong()) == v.value("ODANO").toString();
        case nv::pbx::PbxSequenceKind::CheckOut:
            return f->recordedRoom(v.value("KNO").toLongLong()).isEmpty();
        case nv::pbx::PbxSequenceKind::WakeUp:
            return f->value(QStringLiteral("SELECT STATU FROM WAKEUP WHERE WUPID = %1")
                                .arg(v.value("WUPID").toLongLong()))
                       .toInt()
                   == 0;
        }
        return false;
    };
    int enqs = 0;
    QStringList late; // acknowledged, not yet recorded when an ENQ went out
    QObject::connect(f->window->ServerCmd, &nv::pbx::PbxLink::logLine, f->window.get(),
                     [&](const QString &line) {
                         if (line != QString(QChar(5)))
                             return;
                         ++enqs;
                         for (const auto &e : f->ended)
                             if (e.reason == PbxEndReason::Acknowledged && !recorded(e))
                                 late << nv::pbx::kindName(e.kind) + u' '
                                             + e.values.value("ODANO").toString();
                     });
    ASSERT_TRUE(f->eventually(
        [&] {
            return std::count_if(f->ended.begin(), f->ended.end(), [](const auto &e) {
                       return e.reason == PbxEndReason::Acknowledged;
                   }) >= 4;
        },
        150000));
    EXPECT_GE(enqs, 6);
    EXPECT_TRUE(late.isEmpty()) << late.join(u',').toStdString();
    for (const auto &e : f->ended)
        EXPECT_TRUE(recorded(e)) << nv::pbx::kindName(e.kind).toStdString();
    f->expectRecordedOnlyWhatTheExchangeAnswered(before);
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkLateAnswersTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
