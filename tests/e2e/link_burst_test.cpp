// The link under bursts, refusals and a locked database, and what the main window's status
// panels and log say meanwhile.
#include "link_fixture.h"

#include "core/data/fsdm.h"
#include "platform/db/connection.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/status_bar.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <unistd.h>

using e2e::checkInFrame;
using e2e::checkOutFrame;
using e2e::firstSeen;
using e2e::framesOf;
using e2e::Guest;
using e2e::LinkFixture;
using e2e::wakeUpFrame;
using nv::pbx::PbxEndReason;
using nvtest::Backend;

namespace {

class LinkBurstTest : public e2e::LinkTest
{
};

QString panel(const LinkFixture &f, int index)
{
    return f.window->SB->panelText(index);
}

// Memo lines holding `text`.
int lines(const LinkFixture &f, const QString &text)
{
    return f.logCount(text);
}

} // namespace

// 20,000 ENQs in one write cost one answer per read, a few log lines, and the link goes on.
TEST_P(LinkBurstTest, AFloodOfEnqsIsAnsweredAtOnceAndTheLinkGoesOn)
{
    f->addRoom("301", "301");
    f->start({"--flood", "20000"});
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(f->connectByHand());
    ASSERT_TRUE(f->eventually([&] { return f->sim.lines().contains("ACK"); }, 5000));
    EXPECT_LT(t.elapsed(), 5000);
    f->settle(200);
    f->window->flushRepeatedLines();
    EXPECT_LE(f->dayFile().size(), 200);
    EXPECT_LE(f->sim.lines().count("ACK"), 20) << "one ACK per read, not per ENQ";

    f->addGuest({3001, "301", "I", 1, 1, "Sel", "Sonrasi"});
    f->tick();
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->ended[0].reason, PbxEndReason::Acknowledged);
    EXPECT_EQ(f->recordedRoom(3001), "301");
}

// A peer that floods megabytes without reading and closes: the backlog is not worked through
// after the close, the link reconnects soon, and the memory comes back.
TEST_P(LinkBurstTest, AFloodingPeerThatClosesIsReconnectedToSoon)
{
    f->start({"--flood", "2800000", "--no-read", "--flood-close"}, 200);
    const qint64 before = e2e::residentBytes();
    ASSERT_TRUE(f->eventually(
        [&] { return f->sim.lines().contains("flood written, closing"); }, 60000));
    QElapsedTimer closed;
    closed.start();
    ASSERT_TRUE(f->eventually(
        [&] { return f->sim.lines().filter("connection from").size() >= 2; }, 20000));
    EXPECT_LT(closed.elapsed(), 10000);
    f->window->flushRepeatedLines();
    EXPECT_LT(e2e::residentBytes() - before, 10 * 1024 * 1024);
}

namespace {

struct RefusalCase
{
    const char *what;
    const char *nakOn; // the frame the exchange refuses
    nv::pbx::PbxSequenceKind kind;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.what;
}

// The hotel's data for a case: room 401 (and 402 for the move), guest 4001.
void prepare(LinkFixture &f, const RefusalCase &c)
{
    f.addRoom("401", "401");
    f.addRoom("402", "402");
    using K = nv::pbx::PbxSequenceKind;
    const QString what = QString::fromLatin1(c.what);
    if (c.kind == K::CheckIn) {
        f.addGuest({4001, "401", "I", 1, 1, "Ret", "Misafir"});
    } else if (what == "room move") {
        f.addGuest({4001, "401", "I", 1, 1, "Ret", "Misafir"});
        f.addCheckedIn(4001, "402");
    } else if (c.kind == K::CheckOut) {
        f.addGuest({4001, "401", "C", 1, 1, "Ret", "Misafir"});
        f.addCheckedIn(4001, "401");
    } else {
        f.addGuest({4001, "401", "I", 1, 1, "Ret", "Misafir"});
        f.addCheckedIn(4001, "401");
        f.addWakeUp(77, "401", f.clock.date(), QTime(6, 30), 1);
    }
}

// What the exchange would have if the command had gone through.
void expectDone(const LinkFixture &f, const RefusalCase &c, bool done)
{
    using K = nv::pbx::PbxSequenceKind;
    const QString what = QString::fromLatin1(c.what);
    if (c.kind == K::CheckIn)
        EXPECT_EQ(f.recordedRoom(4001), done ? "401" : "") << c.what;
    else if (what == "room move")
        EXPECT_EQ(f.recordedRoom(4001), done ? "" : "402") << c.what;
    else if (c.kind == K::CheckOut)
        EXPECT_EQ(f.recordedRoom(4001), done ? "" : "401") << c.what;
    else
        EXPECT_EQ(f.value("SELECT STATU FROM WAKEUP WHERE WUPID = 77").toInt(), done ? 0 : 1);
    if (c.kind != K::WakeUp) {
        EXPECT_EQ(f.count("SELECT KNO FROM SANTRALKOMUT WHERE KNO = 4001"), done ? 0 : 1)
            << c.what;
    }
}

class Refusals : public ::testing::TestWithParam<std::tuple<Backend, RefusalCase>>
{
};

} // namespace

// A refused command is not recorded as done: it waits at least a minute, is sent again, and
// is given up after five refusals; one acknowledged after a refusal is recorded as usual.
TEST_P(Refusals, AreCountedResentAfterAMinuteAndGivenUpAfterFive)
{
    const auto [backend, c] = GetParam();
    NV_REQUIRE_BACKEND(backend);
    for (const int refusals : {1, 5}) {
        SCOPED_TRACE(refusals);
        LinkFixture f(backend);
        prepare(f, c);
        f.start({"--nak-on", c.nakOn, "--nak-on-times", QString::number(refusals * 3)});
        ASSERT_TRUE(f.connectByHand());
        for (int round = 1; round <= refusals; ++round) {
            SCOPED_TRACE(round);
            f.tick();
            ASSERT_TRUE(f.waitEnded(size_t(round)));
            EXPECT_EQ(f.ended.back().reason, PbxEndReason::Refused);
            EXPECT_EQ(f.ended.back().kind, c.kind);
            expectDone(f, c, false);
            if (c.kind != nv::pbx::PbxSequenceKind::WakeUp) {
                EXPECT_EQ(f.value("SELECT RET FROM SANTRALKOMUT WHERE KNO = 4001").toInt(),
                          round);
            }
            // Not before a minute has passed.
            f.clock = f.clock.addSecs(30);
            f.tick();
            f.settle(200);
            EXPECT_EQ(f.ended.size(), size_t(round)) << "sent again too soon";
            EXPECT_TRUE(panel(f, 1).contains("Reddedilen komut: 1"))
                << "refused now: " << panel(f, 1).toStdString();
            f.clock = f.clock.addSecs(31);
        }
        const QString kind = nv::pbx::kindName(c.kind);
        if (refusals == 5) {
            EXPECT_EQ(lines(f, QString::fromUtf8("Santral %1 komutunu 5 kez reddetti, artık "
                                                 "gönderilmeyecek")
                                   .arg(kind)),
                      1);
            EXPECT_EQ(lines(f, QString::fromUtf8("Santral %1 komutunu reddetti (").arg(kind)), 4);
            f.tick();
            f.settle(300);
            EXPECT_EQ(f.ended.size(), 5u) << "given up";
            expectDone(f, c, false);
            EXPECT_TRUE(panel(f, 1).contains("Reddedilen komut: 1")) << panel(f, 1).toStdString();
        } else {
            EXPECT_EQ(lines(f, QString::fromUtf8("Santral %1 komutunu reddetti (1/5), en erken "
                                                 "60 sn sonra tekrar gönderilecek")
                                   .arg(kind)),
                      1);
            f.tick();
            ASSERT_TRUE(f.waitEnded(2));
            EXPECT_EQ(f.ended.back().reason, PbxEndReason::Acknowledged);
            f.settle(100);
            expectDone(f, c, true);
            EXPECT_FALSE(panel(f, 1).contains("Reddedilen"));
        }
        if (::testing::Test::HasFailure())
            e2e::LinkTest::dump(f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, Refusals,
    ::testing::Combine(
        ::testing::ValuesIn(nvtest::AllBackends),
        ::testing::Values(RefusalCase{"check-in", "CHK1", nv::pbx::PbxSequenceKind::CheckIn},
                          RefusalCase{"name", "NAM1", nv::pbx::PbxSequenceKind::CheckIn},
                          RefusalCase{"check-out", "CHK0", nv::pbx::PbxSequenceKind::CheckOut},
                          RefusalCase{"room move", "CHK0", nv::pbx::PbxSequenceKind::CheckOut},
                          RefusalCase{"wake-up", "WKP", nv::pbx::PbxSequenceKind::WakeUp})),
    [](const auto &info) {
        QString name = QString::fromLatin1(std::get<1>(info.param).what);
        name.replace(u'-', u'_').replace(u' ', u'_');
        return nvtest::backendName(std::get<0>(info.param)) + "_" + name.toStdString();
    });

// The turnover rule holds for a check-out the exchange refused for good: the room is checked
// out before its next guest is checked in.
TEST_P(LinkBurstTest, ARefusedCheckOutGoesBeforeTheNextGuestOfTheRoom)
{
    f->addRoom("501", "501");
    f->addGuest({5001, "501", "C", 1, 1, "Eski", "Misafir"});
    f->addCheckedIn(5001, "501");
    f->start({"--nak-on", "CHK0", "--nak-on-times", "15"});
    ASSERT_TRUE(f->connectByHand());
    for (int round = 1; round <= 5; ++round) {
        f->tick();
        ASSERT_TRUE(f->waitEnded(size_t(round)));
        f->clock = f->clock.addSecs(61);
    }
    f->tick();
    f->settle(200);
    EXPECT_EQ(f->ended.size(), 5u) << "given up while no guest waits for the room";

    f->addGuest({5002, "501", "I", 1, 1, "Yeni", "Misafir"});
    f->tick();
    ASSERT_TRUE(f->waitEnded(6));
    EXPECT_EQ(f->ended.back().reason, PbxEndReason::Acknowledged);
    f->tick();
    ASSERT_TRUE(f->waitEnded(7));
    const QStringList frames = f->sim.frames();
    EXPECT_LT(frames.lastIndexOf(checkOutFrame("501")), frames.indexOf(checkInFrame("501")));
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(5002) == "501"; }));
    EXPECT_TRUE(f->recordedRoom(5001).isEmpty());
}

// A second connection holds the SQLite file locked while sequences run: no write stands
// between an acknowledged ENQ and its message, and nothing is lost or sent twice.
TEST_P(LinkBurstTest, ALockedDatabaseDoesNotHoldUpAMessageAfterItsEnq)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "a file lock";
    f->addOneOfEachKind(6001, {"601", "602", "603"}, 88, QTime(7, 0));
    f->start({"--answer-delay", "100"});
    f->window->setStatementTimeout(5);
    ASSERT_TRUE(f->connectByHand());
    nv::db::Connection holder;
    holder.setConnectionString(f->db->connectionString());
    f->tick(); // three sequences queued, the first ENQ out
    holder.execute("BEGIN EXCLUSIVE");
    ASSERT_TRUE(f->waitEnded(3, 30000));
    f->tick(); // the poll runs while the lock holds
    f->settle(300);
    holder.execute("COMMIT");
    holder.close();

    const QStringList lines = f->sim.lines();
    const QList<QTime> times = f->sim.times();
    int messages = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("frame "))
            continue;
        qsizetype enq = i - 1;
        while (enq >= 0 && !lines[enq].startsWith("ENQ"))
            --enq;
        ASSERT_GE(enq, 0);
        EXPECT_LT(times[enq].msecsTo(times[i]), 1000) << lines[i].toStdString();
        ++messages;
    }
    EXPECT_EQ(messages, 4);

    f->tick();
    ASSERT_TRUE(f->eventually([&] { return f->window->pendingRecordings() == 0; }));
    EXPECT_EQ(f->recordedRoom(6001), "601");
    EXPECT_TRUE(f->recordedRoom(6002).isEmpty());
    EXPECT_EQ(f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 88").toInt(), 0);
    f->tick();
    f->settle(300);
    EXPECT_EQ(f->sim.frames(), firstSeen(f->sim.frames())) << "nothing sent twice";
    EXPECT_EQ(f->ended.size(), 3u);
}

// The status panels as the states change, and a failure that repeats at every poll written
// once, then again after ten minutes with its count.
TEST_P(LinkBurstTest, StatusPanelsTellTheExchangeAndTheDatabaseApart)
{
    f->addRoom("701", "701");
    f->start({"--silent"});
    nv::pbx::PbxTimings quick = LinkFixture::timings();
    quick.answerTimeoutMs = 300;
    quick.guardMs = 100;
    f->window->setLinkTimings(quick);
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    EXPECT_EQ(panel(*f, 0), QString::fromUtf8("Santrale Bağlandı"));
    EXPECT_EQ(panel(*f, 1), QString::fromUtf8("Veri tabanı bağlı"));

    // Connected, but the exchange does not answer.
    f->addGuest({7001, "701", "I", 1, 1, "Sessiz", "Santral"});
    f->tick();
    ASSERT_TRUE(f->waitEnded(1));
    f->clock = f->clock.addSecs(10);
    f->tick();
    EXPECT_EQ(panel(*f, 0),
              QString::fromUtf8("Santrale bağlı, 07:05 itibarıyla cevap vermiyor"));

    // The database goes down: the connection is closed and its settings point nowhere.
    const QString good = f->takeDatabaseDown();
    const int before = f->window->logLines().size();
    f->tick();
    const int afterOne = f->window->logLines().size();
    EXPECT_GT(afterOne, before);
    for (int i = 0; i < 19; ++i)
        f->tick();
    EXPECT_EQ(f->window->logLines().size(), afterOne) << "one unchanged failure, no new line";
    EXPECT_EQ(lines(*f, QString::fromUtf8("Veri tabanına ulaşılamıyor")), 1);
    EXPECT_TRUE(panel(*f, 1).startsWith(QString::fromUtf8("Veri tabanı: ")))
        << panel(*f, 1).toStdString();
    EXPECT_TRUE(panel(*f, 1).contains(QString::fromUtf8("07:05 itibarıyla")));
    if (qEnvironmentVariableIsSet("NV_SCREENS")) {
        f->window->resize(760, 420);
        f->settle(100);
        f->window->grab().save(qEnvironmentVariable("NV_SCREENS")
                               + QStringLiteral("/main-window-db-down.png"));
    }
    f->clock = f->clock.addSecs(600);
    f->tick();
    EXPECT_EQ(lines(*f, QString::fromUtf8("Veri tabanına ulaşılamıyor")), 2);
    EXPECT_TRUE(f->window->logLines().filter(QString::fromUtf8("Veri tabanına ulaşılamıyor"))
                    .value(0)
                    .endsWith("(20 kez)"))
        << f->window->logLines().value(0).toStdString();

    // Back, but a hotel table is missing: named once, in plain words.
    f->databaseBack(good);
    f->sql({"DROP TABLE ICHAT"});
    ASSERT_TRUE(f->eventually([&] {
        f->tick();
        return panel(*f, 1) == QString::fromUtf8("Veri tabanında otel tablosu yok: ICHAT");
    })) << panel(*f, 1).toStdString();
    for (int i = 0; i < 20; ++i)
        f->tick();
    EXPECT_EQ(lines(*f, QString::fromUtf8("Otelin tabloları bu veri tabanında yok: ICHAT")), 1);

    // The exchange is gone.
    f->sim.stop();
    ASSERT_TRUE(f->eventually([&] { return f->logHas("Santrale Bağlantı Koptu"); }));
    EXPECT_EQ(panel(*f, 0), QString::fromUtf8("Santrale Bağlantı Koptu"));
}

// An exchange that refuses what it is sent: panel 0 says so, since when, and the refused
// commands are counted in panel 1 before the last one acknowledged, both readable in full at
// the window's default width; once the exchange takes a command again it reads connected.
TEST_P(LinkBurstTest, ARefusingExchangeIsSaidAtAGlanceAtTheDefaultWidth)
{
    f->addRoom("710", "710");
    f->addRoom("711", "711");
    f->addGuest({7100, "710", "C", 1, 1, "Giden", "Misafir"});
    f->addCheckedIn(7100, "710", "Misafir Giden");
    f->start({"--nak-on", "CHK1", "--nak-on-times", "3"});
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    ASSERT_TRUE(f->waitEnded(1));
    ASSERT_EQ(f->ended[0].reason, PbxEndReason::Acknowledged);
    f->addGuest({7101, "711", "I", 1, 1, "Reddeden", "Santral"});
    f->tick();
    ASSERT_TRUE(f->waitEnded(2));
    ASSERT_EQ(f->ended[1].reason, PbxEndReason::Refused);
    f->clock = f->clock.addSecs(10);
    f->tick();
    f->settle(50);
    EXPECT_EQ(f->window->width(), 640);
    EXPECT_EQ(panel(*f, 0),
              QString::fromUtf8("Santrale bağlı, 07:05 itibarıyla komutları reddediyor"));
    const QString counted = QString::fromUtf8("Veri tabanı bağlı | Reddedilen komut: 1");
    EXPECT_TRUE(panel(*f, 1).startsWith(counted + " | Son onaylanan: CheckOut 710"))
        << panel(*f, 1).toStdString();
    for (const auto &[index, text] : {std::pair{0, panel(*f, 0)}, std::pair{1, counted}}) {
        QLabel *label = f->window->SB->panel(index);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text) + 2 * label->margin(),
                  label->contentsRect().width())
            << "panel " << index << " cut at " << label->width() << " px";
    }

    // Offered again after its pause, and taken.
    f->clock = f->clock.addSecs(61);
    f->tick();
    ASSERT_TRUE(f->waitEnded(3));
    EXPECT_EQ(f->ended[2].reason, PbxEndReason::Acknowledged);
    f->settle(50);
    EXPECT_EQ(panel(*f, 0), QString::fromUtf8("Santrale Bağlandı"));
    EXPECT_FALSE(panel(*f, 1).contains("Reddedilen")) << panel(*f, 1).toStdString();
}

// A long failure in the status panels is cut, not given room: the window keeps its size while
// the database is down and after it is back.
TEST_P(LinkBurstTest, TheMainWindowKeepsItsSizeThroughALongFailure)
{
    f->start();
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    f->settle(50);
    const QSize size = f->window->size();
    EXPECT_EQ(size.width(), 640);

    const QString good =
        f->takeDatabaseDown(QStringLiteral("Database.ini\\") + QString(80, u'k'));
    f->tick();
    f->settle(50);
    QLabel *failure = f->window->SB->panel(1);
    ASSERT_TRUE(panel(*f, 1).startsWith(QString::fromUtf8("Veri tabanı: "))) << panel(*f, 1).toStdString();
    EXPECT_GT(failure->fontMetrics().horizontalAdvance(panel(*f, 1)) + f->window->SB->panel(0)->width(),
              size.width())
        << "the text is longer than the window is wide";
    EXPECT_EQ(f->window->size(), size);
    EXPECT_EQ(failure->toolTip(), panel(*f, 1)) << "the whole text in its tip";

    f->databaseBack(good);
    ASSERT_TRUE(f->eventually([&] {
        f->tick();
        return panel(*f, 1) == QString::fromUtf8("Veri tabanı bağlı");
    }));
    f->settle(50);
    EXPECT_EQ(f->window->size(), size);
}

// After a reconnect what waits for the exchange goes at once, not at the next tick.
TEST_P(LinkBurstTest, AfterAReconnectThePollRunsAtOnce)
{
    f->addRoom("801", "801");
    f->addGuest({8001, "801", "I", 1, 1, "Yeniden", "Bagli"});
    f->start({"--drop-after", "1"});
    ASSERT_TRUE(f->connectByHand());
    f->tick();
    ASSERT_TRUE(f->eventually([&] { return f->logHas("Santrale Bağlantı Koptu"); }));
    const quint16 port = f->sim.port();
    ASSERT_TRUE(f->sim.start({}, port));
    ASSERT_TRUE(f->connectByHand()); // this tick only connects
    ASSERT_TRUE(f->eventually([&] { return f->recordedRoom(8001) == "801"; }, 10000))
        << "no tick after the connect";
}

// An empty exchange address is said once, not tried as a host name at every poll; a port that
// is no port goes back to the one in use.
TEST_P(LinkBurstTest, AnEmptyAddressIsToldOnceAndABadPortIsPutBack)
{
    f->start();
    ASSERT_TRUE(f->connectByHand());
    const QString port = QString::number(f->sim.port());
    for (const char *bad : {"abc", "70000"}) {
        f->window->txtPort->setText(QString::fromLatin1(bad));
        f->window->btnKaydet->setEnabled(true);
        nvtest::expectPrompt(nv::prompt::Kind::Warning, QString::fromLatin1(bad));
        f->window->btnKaydet->click();
        EXPECT_EQ(f->window->txtPort->text(), port) << bad;
        EXPECT_TRUE(panel(*f, 0).endsWith(QString::fromLatin1(bad)));
        EXPECT_EQ(f->window->SB->panel(0)->toolTip(), panel(*f, 0));
        EXPECT_GE(f->window->SB->panel(0)->width(),
                  f->window->SB->panel(0)->fontMetrics().horizontalAdvance(panel(*f, 0)))
            << "shown in full";
    }
    f->window->txtIP->setText(QString());
    f->window->btnKaydet->setEnabled(true);
    f->window->btnKaydet->click();
    for (int i = 0; i < 10; ++i)
        f->tick();
    EXPECT_EQ(lines(*f, QString::fromUtf8("Santral adresi girilmemiş")), 1);
    EXPECT_EQ(lines(*f, "Host not found"), 0);
    EXPECT_EQ(panel(*f, 0), QString::fromUtf8("Santral adresi girilmemiş"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkBurstTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
