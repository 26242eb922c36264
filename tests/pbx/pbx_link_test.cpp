// PbxLink over a real loopback TCP peer played by the test.
#include "pbx/protocol/pbx_link.h"
#include "pbx_test_print.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>

using namespace nv::pbx;

namespace {

// Single control bytes that the peer writes or expects; ENQ, ACK and NAK come from the protocol
// header.
const QByteArray kEnq(1, ENQ);
const QByteArray kAck(1, ACK);
const QByteArray kNak(1, NAK);

// Listens on a free loopback port and builds a PbxLink whose clock is fakeNow. Deadlines therefore
// move only when a test advances fakeNow and calls checkDeadlines. Sequence ends and log lines are
// collected for the assertions.
class LinkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, which serverPort() reads back.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // The clock lambda captures this, so each call reads fakeNow as it stands at that moment.
        link = std::make_unique<PbxLink>(nullptr, [this] { return fakeNow; });
        QObject::connect(link.get(), &PbxLink::sequenceEnded,
                         [this](const PbxSequenceEnd &e) { ends.push_back(e); });
        QObject::connect(link.get(), &PbxLink::logLine,
                         [this](const QString &l) { log << l; });
    }

    // Waits for both sides, the server's pending connection and the protocol's own connected
    // state, so a test goes on only once the link is able to send.
    void connectPeer()
    {
        link->connectToExchange(QStringLiteral("127.0.0.1"), server.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 15000));
        peer = server.nextPendingConnection();
        ASSERT_TRUE(QTest::qWaitFor([this] { return link->protocol().isConnected(); }, 15000));
    }

    // Waits until the peer has read `n` bytes, and returns them.
    QByteArray peerRead(int n)
    {
        QByteArray got;
        // Accumulates across reads because TCP may deliver the bytes in pieces. On a timeout it
        // records a failure and returns whatever arrived; it can also return more than n bytes.
        const bool enough = QTest::qWaitFor([&] {
            got += peer->readAll();
            return got.size() >= n;
        }, 15000);
        EXPECT_TRUE(enough) << "the peer got " << got.size() << " of " << n << " bytes";
        return got;
    }

    QTcpServer server;
    QTcpSocket *peer = nullptr;
    qint64 fakeNow = 1000;
    std::unique_ptr<PbxLink> link;
    std::vector<PbxSequenceEnd> ends;
    QStringList log;
};

TEST_F(LinkFixture, AnswerAlreadyInTheSocketIsReadBeforeTheWaitIsCalledSilent)
{
    connectPeer();
    link->startCheckOut("12");
    EXPECT_EQ(peerRead(1), kEnq);

    // The answer is on its way when the clock passes the deadline; the event loop has not
    // handed it over yet when the timer would judge the wait.
    fakeNow += 5000;
    peer->write(kAck);
    peer->flush();
    // The pause lets the ACK reach the link's socket before checkDeadlines runs, while no
    // event-loop turn has handed it over yet. checkDeadlines must read it first instead of judging
    // silence.
    QThread::msleep(50);
    link->checkDeadlines();

    // Counter 2 means the ENQ step was acknowledged and the message step is under way.
    EXPECT_EQ(link->protocol().slotState().PbxSlotCounter, 2);
    const QByteArray message = checkOutMessage("12").toLatin1();
    EXPECT_EQ(peerRead(message.size()), message) << "the message, not a second ENQ";
    EXPECT_TRUE(log.filter("cevap vermedi").isEmpty());
}

TEST_F(LinkFixture, SilenceIsJudgedWhenNothingArrived)
{
    connectPeer();
    link->startCheckOut("12");
    EXPECT_EQ(peerRead(1), kEnq);
    // 3000 ms is the default answer limit, so this check judges silence and logs it. The next 1000
    // ms is the quiet guard, after which ENQ goes out again.
    fakeNow += 3000;
    link->checkDeadlines();
    EXPECT_FALSE(log.filter("3000 ms içinde cevap vermedi").isEmpty());
    fakeNow += 1000; // the quiet guard
    link->checkDeadlines();
    EXPECT_EQ(peerRead(1), kEnq) << "ENQ again";
}

TEST_F(LinkFixture, ExchangeFramesAreAcknowledgedWhateverThePackets)
{
    connectPeer();
    QSignalSpy frames(link.get(), &PbxLink::frameReceived);
    // Two frames split over three writes, with an ENQ glued to the end of the first frame. The
    // link answers the first frame, the ENQ and the second frame: three ACKs in all.
    const QList<QByteArray> pieces{"\x02ST", "S1 1", "01\x03\x05", "\x02" "A\x03"};
    for (const QByteArray &piece : pieces) {
        peer->write(piece);
        peer->flush();
        // The short pauses make it likely that each piece arrives as a separate read.
        QTest::qWait(20);
    }
    EXPECT_EQ(peerRead(3), QByteArray(3, ACK));
    ASSERT_EQ(frames.count(), 2);
    // The frame is reported in its readable form, with its control characters named.
    EXPECT_EQ(frames.at(0).at(0).toString(), "<STX>STS1 101<ETX>");
}

TEST_F(LinkFixture, LostLinkEndsEveryQueuedSequence)
{
    connectPeer();
    QSignalSpy down(link.get(), &PbxLink::disconnected);
    link->startCheckIn("12", "A", {{"KNO", 1}});
    link->startCheckOut("13", {{"KNO", 2}});
    link->startWakeUp("14", "0630", {{"WUPID", 3}});
    EXPECT_EQ(peerRead(1), kEnq);
    // abort resets the connection at once. The link sees the loss and ends all three queued
    // sequences in queue order, each with its values.
    peer->abort();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ends.size() == 3; }, 15000));
    EXPECT_EQ(down.count(), 1);
    for (const PbxSequenceEnd &e : ends)
        EXPECT_EQ(e.reason, PbxEndReason::LinkLost);
    EXPECT_EQ(ends[0].kind, PbxSequenceKind::CheckIn);
    EXPECT_EQ(ends[2].values.value("WUPID"), 3);
    EXPECT_FALSE(link->hasQueued(PbxSequenceKind::CheckIn));
}

TEST_F(LinkFixture, FailedConnectEndsWhatWasQueuedMeanwhile)
{
    const quint16 port = server.serverPort();
    server.close(); // nothing listens there now
    link->connectToExchange(QStringLiteral("127.0.0.1"), port);
    // The port was just closed, so the connect fails, but the link counts as active until the
    // failure is handled.
    EXPECT_TRUE(link->isActive());
    link->startCheckOut("12", {{"KNO", 5}});
    // The check-out queued while the connect was pending ends with LinkLost once the failure
    // arrives, and it still carries its values.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ends.empty(); }, 15000));
    EXPECT_EQ(ends[0].reason, PbxEndReason::LinkLost);
    EXPECT_EQ(ends[0].values.value("KNO"), 5);
    EXPECT_FALSE(link->isActive());
}

TEST_F(LinkFixture, SequenceQueuedBeforeTheConnectionStartsOnceConnected)
{
    // Queued with no link, the check-out waits and sends its ENQ as soon as connectPeer has
    // connected.
    link->startCheckOut("12");
    EXPECT_TRUE(link->hasQueued(PbxSequenceKind::CheckOut));
    connectPeer();
    EXPECT_EQ(peerRead(1), kEnq);
}

TEST(PbxLinkRealClock, BusyBackOffAndAnswerLimitAreSettable)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    PbxLink link;
    // An answering peer always answers inside a limit this wide, however loaded the machine.
    PbxTimings t;
    // This test runs on the real clock, so the back-off and the guard are cut to 50 ms to keep it
    // short.
    t.answerTimeoutMs = 20000;
    t.busyDelayMs = 50;
    t.guardMs = 50;
    link.setTimings(t);
    std::vector<PbxSequenceEnd> ends;
    QObject::connect(&link, &PbxLink::sequenceEnded,
                     [&](const PbxSequenceEnd &e) { ends.push_back(e); });
    QStringList log;
    QObject::connect(&link, &PbxLink::logLine, [&](const QString &l) { log << l; });
    link.connectToExchange(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(server.waitForNewConnection(3000));
    QTcpSocket *peer = server.nextPendingConnection();
    int enqs = 0;
    // A peer that is busy for the first ENQ and answers everything else.
    QObject::connect(peer, &QTcpSocket::readyRead, [&] {
        for (const char c : peer->readAll()) {
            // The first ENQ gets NAK (busy); every later ENQ and every message ending in ETX gets
            // ACK. The check-out therefore needs two ENQs, the second sent after the 50 ms
            // back-off.
            if (c == ENQ)
                peer->write(++enqs == 1 ? kNak : kAck);
            else if (c == ETX)
                peer->write(kAck);
        }
    });
    link.startCheckOut("12");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.empty(); }, 15000));
    EXPECT_EQ(ends[0].reason, PbxEndReason::Acknowledged);
    EXPECT_EQ(enqs, 2);

    // Now a peer that never answers: three silent tries of 100 ms, each judged at that limit.
    QObject::disconnect(peer, nullptr, nullptr, nullptr);
    // With the peer's handler disconnected the peer stays silent. The limit drops to 100 ms, so
    // three tries, each followed by its 50 ms guard, finish quickly.
    t.answerTimeoutMs = 100;
    link.setTimings(t);
    link.startWakeUp("12", "0630");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == 2; }, 15000));
    EXPECT_EQ(ends[1].reason, PbxEndReason::NoAnswer);
    // Each of the three silent tries logs one line naming the 100 ms limit.
    EXPECT_EQ(log.filter(QString::fromUtf8("100 ms içinde cevap vermedi")).size(), 3)
        << log.join(u'\n').toStdString();
}

} // namespace
