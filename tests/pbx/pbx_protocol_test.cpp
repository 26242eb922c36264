// The handshake, the framer and the sequence queue, driven with an injected clock.
#include "pbx/pbx_protocol.h"
#include "pbx_test_print.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace nv::pbx;

namespace {

const QByteArray kEnq(1, ENQ);
const QByteArray kAck(1, ACK);
const QByteArray kNak(1, NAK);

QByteArray bytes(const QString &text)
{
    return text.toLatin1();
}

// One protocol with everything it hands out collected.
class Harness
{
public:
    explicit Harness(PbxTimings timings = {}, bool connect = true)
        : p(PbxCallbacks{[this](const QByteArray &b) { sent += b; },
                         [this](const QString &line) { log << line; },
                         [this](const PbxSequenceEnd &e) { ends.push_back(e); },
                         [this](const QByteArray &f) { frames << f; }},
            timings)
    {
        if (connect)
            p.connected(0);
    }

    QByteArray takeSent()
    {
        const QByteArray out = sent;
        sent.clear();
        return out;
    }
    void rx(const QByteArray &chunk, qint64 at)
    {
        now = at;
        p.received(chunk, at);
    }
    void tick(qint64 at)
    {
        now = at;
        p.checkTimeouts(at);
    }
    int counter() const { return p.slotState().PbxSlotCounter; }
    bool logHas(const QString &part) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const QString &l) { return l.contains(part); });
    }

    PbxProtocol p;
    QByteArray sent;
    QStringList log;
    QList<QByteArray> frames;
    std::vector<PbxSequenceEnd> ends;
    qint64 now = 0;
};

const QByteArray kCheckIn12 = bytes(checkInMessage("12"));
const QByteArray kName12 = bytes(guestNameMessage("Öz,SN Ali", "12"));
const QByteArray kCheckOut12 = bytes(checkOutMessage("12"));
const QByteArray kWakeUp12 = bytes(wakeUpMessage("0630", "12"));

// ---- a check-in run to its end ----

struct Step
{
    QByteArray received;
    QByteArray expectSent;
    int expectCounter;
};

TEST(PbxProtocol, CheckInRunsToItsEndAndCarriesItsValues)
{
    Harness h;
    const QVariantMap values{{"KNO", 42}, {"ODANO", "101"}};
    const quint64 id = h.p.enqueueCheckIn("12", "Öz,SN Ali", values, 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(h.takeSent(), kEnq);
    EXPECT_EQ(h.counter(), 1);

    const Step steps[] = {
        {kAck, kCheckIn12, 2},
        {kAck, kEnq, 3},
        {kAck, kName12, 4},
        {kAck, "", 5},
        {kAck, "", 5}, // a fifth ACK changes nothing
    };
    qint64 t = 0;
    for (const Step &s : steps) {
        h.rx(s.received, t += 100);
        EXPECT_EQ(h.takeSent(), s.expectSent) << "at " << t;
        EXPECT_EQ(h.counter(), s.expectCounter) << "at " << t;
    }
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].id, id);
    EXPECT_EQ(h.ends[0].kind, PbxSequenceKind::CheckIn);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    EXPECT_EQ(h.ends[0].values, values);
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::CheckIn));
    EXPECT_FALSE(h.p.nextDeadline().has_value());
    EXPECT_TRUE(h.logHas("ACK while no step waits, ignored"));
}

TEST(PbxProtocol, LogsWhatGoesOutAndWhatArrivesReadably)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    h.rx(kAck, 10);
    const QStringList expected{QString(QChar(ENQ)), "[S]<ACK>", "<STX>CHK0 12   <ETX>"};
    EXPECT_EQ(h.log, expected);
}

TEST(PbxProtocol, MessagesGoOutInTheAnsiCodePage)
{
    Harness h;
    h.p.enqueueCheckIn("7", QString::fromUtf8("René,SN €"), {}, 0);
    h.rx(kAck, 1);
    h.rx(kAck, 2);
    h.takeSent();
    h.rx(kAck, 3);
    QByteArray expected = "\x02NAM1 REN\xE9,SN \x80";
    expected += QByteArray(21 - 9, ' ') + "    7\x03";
    EXPECT_EQ(h.takeSent(), expected);
}

TEST(PbxProtocol, CheckOutAndWakeUpEndWhenTheirMessageIsAcknowledged)
{
    struct Case
    {
        PbxSequence seq;
        QByteArray message;
    };
    const Case cases[] = {{checkOutSequence("12"), kCheckOut12},
                          {wakeUpSequence("12", "0630"), kWakeUp12}};
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueue(c.seq, 0);
        EXPECT_EQ(h.takeSent(), kEnq);
        h.rx(kAck, 1);
        EXPECT_EQ(h.takeSent(), c.message);
        h.rx(kAck, 2);
        EXPECT_EQ(h.takeSent(), "");
        EXPECT_EQ(h.counter(), 3);
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    }
}

// ---- a busy exchange: NAK to ENQ ----

TEST(PbxProtocol, BusyExchangeGetsEnqAgainAfterTheBackOff)
{
    struct Case
    {
        int busyNaks;
        bool expectEnd; // gave up "no answer"
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        h.takeSent();
        qint64 t = 0;
        for (int i = 0; i < c.busyNaks; ++i) {
            h.rx(kNak, t += 100);
            if (i == 2)
                break;
            EXPECT_EQ(h.takeSent(), "") << "no ENQ before the back-off";
            ASSERT_EQ(h.p.nextDeadline(), t + 3000);
            h.rx(kAck, t + 10); // nothing waits during the back-off
            EXPECT_TRUE(h.logHas("ACK while no step waits, ignored"));
            h.tick(t + 2999);
            EXPECT_EQ(h.takeSent(), "");
            h.tick(t += 3000);
            EXPECT_EQ(h.takeSent(), kEnq);
        }
        if (c.expectEnd) {
            ASSERT_EQ(h.ends.size(), 1u);
            EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer);
            EXPECT_EQ(h.takeSent(), "");
            continue;
        }
        h.rx(kAck, t += 100);
        EXPECT_EQ(h.takeSent(), kCheckOut12);
        h.rx(kAck, t += 100);
        ASSERT_EQ(h.ends.size(), 1u) << c.busyNaks;
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    }
}

// ---- a refusing exchange: NAK to a message ----

TEST(PbxProtocol, RefusedMessageIsSentAgainAfterAFreshEnq)
{
    for (const int refusals : {1, 2}) {
        Harness h;
        h.p.enqueueCheckIn("12", "Öz,SN Ali", {}, 0);
        h.rx(kAck, 1);
        h.rx(kAck, 2);
        h.rx(kAck, 3);
        ASSERT_EQ(h.takeSent(), kEnq + kCheckIn12 + kEnq + kName12);
        for (int i = 0; i < refusals; ++i) {
            h.rx(kNak, 10 + i * 10);
            EXPECT_EQ(h.takeSent(), kEnq) << "ENQ at once";
            EXPECT_EQ(h.counter(), 3);
            h.rx(kAck, 15 + i * 10);
            EXPECT_EQ(h.takeSent(), kName12) << "the same message, not the next slot";
            EXPECT_EQ(h.counter(), 4);
        }
        h.rx(kAck, 100);
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
    }
}

TEST(PbxProtocol, ThreeNaksToOneMessageEndRefusedAndTheNextStarts)
{
    Harness h;
    h.p.enqueueCheckOut("12", {{"KNO", 7}}, 0);
    h.p.enqueueWakeUp("12", "0630", {}, 0);
    h.rx(kAck, 1);
    h.takeSent();
    h.rx(kNak, 2);
    h.rx(kAck, 3);
    h.rx(kNak, 4);
    h.rx(kAck, 5);
    EXPECT_EQ(h.takeSent(), kEnq + kCheckOut12 + kEnq + kCheckOut12);
    EXPECT_TRUE(h.ends.empty());
    h.rx(kNak, 6);
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::Refused);
    EXPECT_EQ(h.ends[0].values.value("KNO"), 7);
    EXPECT_EQ(h.takeSent(), kEnq) << "the wake-up starts";
    EXPECT_EQ(h.counter(), 1);
}

// ---- silence ----

TEST(PbxProtocol, SilenceGetsEnqAgainAndThreeSilentTriesGiveUp)
{
    struct Case
    {
        const char *what;
        int acksBefore; // 0: silent after ENQ, 1: silent after the message
        QByteArray resend;
    };
    const Case cases[] = {{"after ENQ", 0, kEnq}, {"after the message", 1, kEnq}};
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        qint64 t = 0;
        for (int i = 0; i < c.acksBefore; ++i)
            h.rx(kAck, t += 10);
        h.takeSent();
        const qint64 deadline = t + 3000;
        EXPECT_EQ(h.p.nextDeadline(), deadline) << c.what;
        h.tick(deadline - 1);
        EXPECT_EQ(h.takeSent(), "") << c.what;
        h.tick(deadline);
        EXPECT_EQ(h.takeSent(), c.resend) << c.what;
        EXPECT_EQ(h.counter(), 1) << c.what;
        h.tick(deadline + 3000);
        EXPECT_EQ(h.takeSent(), kEnq) << c.what;
        EXPECT_TRUE(h.ends.empty()) << c.what;
        h.tick(deadline + 6000);
        EXPECT_EQ(h.takeSent(), "") << c.what;
        ASSERT_EQ(h.ends.size(), 1u) << c.what;
        EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer) << c.what;
    }
}

TEST(PbxProtocol, BusyAndSilentTriesOfOneStepCountTogether)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    h.rx(kNak, 10);         // busy
    h.tick(3010);           // ENQ again
    h.tick(6010);           // silent, ENQ again
    EXPECT_TRUE(h.ends.empty());
    h.tick(9010);           // silent: third failed try
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::NoAnswer);
}

TEST(PbxProtocol, AnAcknowledgedMessageStartsTheNextStepWithFreshTries)
{
    Harness h;
    h.p.enqueueCheckIn("12", "A", {}, 0);
    h.tick(3000);
    h.tick(6000); // two silent tries of the first step
    h.rx(kAck, 6100);
    h.rx(kAck, 6200); // first message acknowledged
    h.tick(9200);
    h.tick(12200); // two silent tries of the second step
    EXPECT_TRUE(h.ends.empty());
    h.rx(kAck, 12300);
    h.rx(kAck, 12400);
    ASSERT_EQ(h.ends.size(), 1u);
    EXPECT_EQ(h.ends[0].reason, PbxEndReason::Acknowledged);
}

// ---- late answers ----

TEST(PbxProtocol, AnAnswerReadBeforeTheDeadlineIsCheckedCounts)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    h.takeSent();
    h.rx(kAck, 3000); // read first, at the very deadline
    h.tick(3000);
    EXPECT_EQ(h.takeSent(), kCheckOut12);
    EXPECT_EQ(h.p.nextDeadline(), 6000);
}

TEST(PbxProtocol, AnswersReadWithTheOneThatMovedTheStepAreNotPairedWithIt)
{
    struct Case
    {
        QByteArray chunk;
        QByteArray expectSent;
        const char *logPart;
    };
    const Case cases[] = {
        {kAck + kAck, kCheckOut12, "ACK while no step waits"},
        {kAck + kNak, kCheckOut12, "NAK while no step waits"},
    };
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        h.takeSent();
        h.rx(c.chunk, 10);
        EXPECT_EQ(h.takeSent(), c.expectSent);
        EXPECT_EQ(h.counter(), 2);
        EXPECT_TRUE(h.ends.empty());
        EXPECT_TRUE(h.logHas(c.logPart));
    }
}

// ---- framing ----

struct FramingCase
{
    const char *what;
    QList<QByteArray> chunks;
    int acks;                 // ACKs the program sends
    QList<QByteArray> frames; // frames handed on
    QString logPart;          // a line that must be logged ("" = none)
};

void PrintTo(const FramingCase &c, std::ostream *os)
{
    *os << c.what;
}

class Framing : public ::testing::TestWithParam<FramingCase>
{
};

TEST_P(Framing, AnswersEachEnqAndFrameOnce)
{
    const FramingCase &c = GetParam();
    Harness h;
    qint64 t = 0;
    for (const QByteArray &chunk : c.chunks)
        h.rx(chunk, t += 10);
    EXPECT_EQ(h.takeSent(), QByteArray(c.acks, ACK)) << c.what;
    EXPECT_EQ(h.frames, c.frames) << c.what;
    if (c.logPart.isEmpty()) {
        EXPECT_EQ(h.log.count(), c.chunks.size() + c.acks) << "only [S] and <ACK> lines";
    } else {
        EXPECT_TRUE(h.logHas(c.logPart)) << c.what << " " << h.log.join('|').toStdString();
    }
    EXPECT_TRUE(h.ends.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Received, Framing,
    ::testing::Values(
        FramingCase{"ENQ", {kEnq}, 1, {}, ""},
        FramingCase{"frame", {"\x02STS1 101\x03"}, 1, {"\x02STS1 101\x03"}, ""},
        FramingCase{"frame split over three reads",
                    {"\x02ST", "S1 1", "01\x03"}, 1, {"\x02STS1 101\x03"}, ""},
        FramingCase{"two frames and ENQ glued",
                    {"\x02" "A\x03\x02" "B\x03" "\x05"}, 3, {"\x02" "A\x03", "\x02" "B\x03"}, ""},
        FramingCase{"ENQ split from its frame", {kEnq, "\x02" "A", "\x03"}, 2,
                    {"\x02" "A\x03"}, ""},
        FramingCase{"ACK with no step", {kAck}, 0, {}, "ACK while no step waits, ignored"},
        FramingCase{"NAK with no step", {kNak}, 0, {}, "NAK while no step waits, ignored"},
        FramingCase{"ACK and character 0", {QByteArray("\x06\x00", 2)}, 0, {},
                    "ACK while no step waits"},
        FramingCase{"character 0 alone", {QByteArray(1, '\0')}, 0, {}, ""},
        FramingCase{"lone ETX", {"\x03"}, 0, {}, "dropped outside a frame: <ETX>"},
        FramingCase{"CR LF", {"\r\n"}, 0, {}, "dropped outside a frame: <CR><LF>"},
        FramingCase{"text around a frame", {"ab\x02" "C\x03" "d"}, 1, {"\x02" "C\x03"},
                    "dropped outside a frame: ab"},
        FramingCase{"frame cut by ENQ", {"\x02" "AB\x05"}, 1, {},
                    "unfinished frame dropped: <STX>AB"},
        FramingCase{"frame cut by STX", {"\x02" "AB", "\x02" "C\x03"}, 1, {"\x02" "C\x03"},
                    "unfinished frame dropped: <STX>AB"}));

TEST(PbxProtocol, ReceivedChunkIsLoggedWhole)
{
    Harness h;
    h.rx("\x02" "A\r\x03\x05", 1);
    ASSERT_FALSE(h.log.isEmpty());
    EXPECT_EQ(h.log.first(), QString("[S]<STX>A<CR><ETX>") + QChar(ENQ));
}

TEST(PbxProtocol, GluedAckAndFrameMoveTheStepAndAnswerTheFrame)
{
    struct Case
    {
        const char *what;
        QByteArray chunk;
        QByteArray expectSent;
    };
    const Case cases[] = {
        {"ACK then frame", QByteArray("\x06\x02STS1 1\x03"), kCheckOut12 + kAck},
        {"frame then ACK", QByteArray("\x02STS1 1\x03\x06"), kAck + kCheckOut12},
        {"ACK then character 0", QByteArray("\x06\x00", 2), kCheckOut12},
        {"ENQ of the exchange then ACK", QByteArray("\x05\x06"), kAck + kCheckOut12},
    };
    for (const Case &c : cases) {
        Harness h;
        h.p.enqueueCheckOut("12", {}, 0);
        h.takeSent();
        h.rx(c.chunk, 10);
        EXPECT_EQ(h.takeSent(), c.expectSent) << c.what;
        EXPECT_EQ(h.counter(), 2) << c.what;
    }
}

TEST(PbxProtocol, FrameNotClosedInTimeIsDropped)
{
    Harness h;
    h.rx("\x02STS", 100);
    EXPECT_EQ(h.p.nextDeadline(), 3100);
    h.tick(3099);
    h.rx("1", 3099);
    EXPECT_TRUE(h.log.filter("not closed").isEmpty());
    h.tick(3100);
    EXPECT_TRUE(h.logHas("frame not closed in 3000 ms dropped: <STX>STS1"));
    EXPECT_FALSE(h.p.nextDeadline().has_value());
    h.rx("\x03", 3200);
    EXPECT_EQ(h.takeSent(), "") << "the late ETX is outside a frame";
    EXPECT_TRUE(h.logHas("dropped outside a frame: <ETX>"));
}

TEST(PbxProtocol, FramesLongerThan512BytesAreDropped)
{
    struct Case
    {
        int total; // bytes from STX to ETX
        bool answered;
    };
    for (const Case c : {Case{512, true}, Case{513, false}, Case{2000, false}}) {
        Harness h;
        const QByteArray frame = STX + QByteArray(c.total - 2, 'X') + ETX;
        h.rx(frame.left(300), 1);
        h.rx(frame.mid(300), 2);
        EXPECT_EQ(h.takeSent(), c.answered ? kAck : "") << c.total;
        EXPECT_EQ(h.frames.size(), c.answered ? 1 : 0) << c.total;
        EXPECT_EQ(h.logHas("longer than 512 bytes dropped"), !c.answered) << c.total;
        EXPECT_FALSE(h.logHas("outside a frame")) << "its tail is dropped with it";
        h.rx(kEnq, 3);
        EXPECT_EQ(h.takeSent(), kAck) << "the framer goes on";
    }
}

// ---- the queue ----

TEST(PbxProtocol, ThreeKindsQueuedInOnePollAreSentInOrder)
{
    Harness h;
    const quint64 a = h.p.enqueueCheckIn("12", "Öz,SN Ali", {{"n", 1}}, 0);
    const quint64 b = h.p.enqueueCheckOut("12", {{"n", 2}}, 0);
    const quint64 c = h.p.enqueueWakeUp("12", "0630", {{"n", 3}}, 0);
    EXPECT_EQ(h.takeSent(), kEnq) << "only the first starts";
    EXPECT_EQ(h.p.queuedCount(), 3);
    for (const auto kind :
         {PbxSequenceKind::CheckIn, PbxSequenceKind::CheckOut, PbxSequenceKind::WakeUp})
        EXPECT_TRUE(h.p.hasQueued(kind));
    EXPECT_EQ(h.p.enqueueCheckOut("99", {}, 0), 0u) << "one of each kind";
    EXPECT_EQ(h.p.queuedCount(), 3);

    qint64 t = 0;
    for (int i = 0; i < 8; ++i)
        h.rx(kAck, t += 10);
    EXPECT_EQ(h.takeSent(), kCheckIn12 + kEnq + kName12 + kEnq + kCheckOut12 + kEnq + kWakeUp12
                                + QByteArray());
    h.rx(kAck, t += 10);
    ASSERT_EQ(h.ends.size(), 3u);
    const quint64 ids[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.ends[i].id, ids[i]);
        EXPECT_EQ(h.ends[i].reason, PbxEndReason::Acknowledged);
        EXPECT_EQ(h.ends[i].values.value("n"), i + 1);
    }
    EXPECT_EQ(h.p.queuedCount(), 0);
}

TEST(PbxProtocol, HasQueuedFollowsEachKindUntilItEnds)
{
    Harness h;
    h.p.enqueueCheckOut("12", {}, 0);
    EXPECT_TRUE(h.p.hasQueued(PbxSequenceKind::CheckOut));
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::CheckIn));
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::WakeUp));
    h.rx(kAck, 1);
    EXPECT_TRUE(h.p.hasQueued(PbxSequenceKind::CheckOut)) << "running counts as queued";
    h.rx(kAck, 2);
    EXPECT_FALSE(h.p.hasQueued(PbxSequenceKind::CheckOut));
    EXPECT_NE(h.p.enqueueCheckOut("13", {}, 3), 0u);
}

TEST(PbxProtocol, ASequenceQueuedAtItsEndWaitsItsTurn)
{
    Harness h;
    h.p.setCallbacks({[&](const QByteArray &b) { h.sent += b; }, {},
                      [&](const PbxSequenceEnd &e) {
                          h.ends.push_back(e);
                          if (e.kind == PbxSequenceKind::CheckOut)
                              h.p.enqueueCheckOut("13", {}, h.now);
                      },
                      {}});
    h.p.enqueueCheckOut("12", {}, 0);
    h.p.enqueueWakeUp("12", "0630", {}, 0);
    h.rx(kAck, 1);
    h.rx(kAck, 2);
    h.rx(kAck, 3);
    EXPECT_EQ(h.takeSent(), kEnq + kCheckOut12 + kEnq + kWakeUp12);
    h.rx(kAck, 4);
    EXPECT_EQ(h.takeSent(), kEnq) << "the new check-out, after the wake-up";
    h.rx(kAck, 5);
    EXPECT_EQ(h.takeSent(), bytes(checkOutMessage("13")));
}

TEST(PbxProtocol, LinkLossEndsTheWholeQueueAndTheNextLinkStartsAfresh)
{
    Harness h;
    h.p.enqueueCheckIn("12", "A", {{"KNO", 1}}, 0);
    h.p.enqueueCheckOut("13", {{"KNO", 2}}, 0);
    h.p.enqueueWakeUp("14", "0630", {{"WUPID", 3}}, 0);
    h.rx(kAck, 1);
    h.rx(kAck, 2);
    h.rx("\x02STS", 3); // an open frame of the exchange
    h.takeSent();
    h.p.linkLost(4);
    ASSERT_EQ(h.ends.size(), 3u);
    const PbxSequenceKind kinds[] = {PbxSequenceKind::CheckIn, PbxSequenceKind::CheckOut,
                                     PbxSequenceKind::WakeUp};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.ends[i].kind, kinds[i]);
        EXPECT_EQ(h.ends[i].reason, PbxEndReason::LinkLost);
    }
    EXPECT_EQ(h.ends[2].values.value("WUPID"), 3);
    EXPECT_EQ(h.p.queuedCount(), 0);
    EXPECT_EQ(h.counter(), 0);
    EXPECT_FALSE(h.p.nextDeadline().has_value());

    h.p.enqueueCheckOut("15", {}, 5);
    EXPECT_EQ(h.takeSent(), "") << "nothing goes out without a link";
    h.p.connected(6);
    EXPECT_EQ(h.takeSent(), kEnq);
    EXPECT_EQ(h.counter(), 1);
    h.rx("1\x03", 7);
    EXPECT_EQ(h.takeSent(), "") << "the old frame's tail is outside a frame";
    h.rx(kAck, 8);
    EXPECT_EQ(h.takeSent(), bytes(checkOutMessage("15")));
}

TEST(PbxProtocol, NoTimeoutsWhileIdle)
{
    Harness h;
    EXPECT_FALSE(h.p.nextDeadline().has_value());
    h.tick(100000);
    EXPECT_EQ(h.takeSent(), "");
    EXPECT_TRUE(h.log.isEmpty());
}

TEST(PbxProtocol, TimingsCanBeShortened)
{
    PbxTimings t;
    t.answerTimeoutMs = 200;
    t.busyDelayMs = 50;
    Harness h(t);
    h.p.enqueueCheckOut("12", {}, 1000);
    EXPECT_EQ(h.p.nextDeadline(), 1200);
    h.rx(kNak, 1100);
    EXPECT_EQ(h.p.nextDeadline(), 1150);
}

TEST(PbxProtocol, ResetSlotsClearsSlotsAndCounter)
{
    Harness h;
    h.p.enqueueCheckIn("12", "A", {}, 0);
    EXPECT_EQ(h.p.slotState().PbxMessageSlots[2], checkInMessage("12"));
    h.p.resetSlots();
    EXPECT_EQ(h.counter(), 0);
    for (const QString &s : h.p.slotState().PbxMessageSlots)
        EXPECT_TRUE(s.isEmpty());
}

} // namespace
