// The program itself (santral) on a program folder of its own, against the simulated exchange:
// killed with a command on its way, stopped by the service manager.
#include "link_fixture.h"

#include <iostream>

using e2e::checkInFrame;
using e2e::checkOutFrame;
using e2e::firstSeen;
using e2e::Guest;
using e2e::LinkFixture;
using e2e::nameFrame;
using e2e::pad21;
using e2e::Program;
using nvtest::Backend;

namespace {

// The program polls at its real interval: its first tick connects, the next one sends.
constexpr int kProgramWaitMs = 60000;

struct KillCase
{
    const char *what;
    bool leavesMeanwhile;
};

class LinkProgramTest : public ::testing::TestWithParam<std::tuple<Backend, KillCase>>
{
protected:
    void SetUp() override { NV_REQUIRE_BACKEND(std::get<0>(GetParam())); }
    void dump(LinkFixture &f, Program &p)
    {
        std::cerr << "--- program's standard error ---\n" << p.errors().toStdString() << '\n';
        std::cerr << "--- day file ---\n";
        const QDir actions(f.home.file("Actions"));
        for (const QString &name : actions.entryList(QDir::Files))
            std::cerr << f.home.readFile("Actions/" + name).toStdString();
        std::cerr << "--- simulator ---\n" << f.sim.lines().join('\n').toStdString() << '\n';
    }
};

} // namespace

// The exchange took the check-in and the program was killed before it could record it: at the
// next start the command is resolved, checked in again when the guest stays, checked out when
// the guest left meanwhile.
TEST_P(LinkProgramTest, ResolvesACommandLeftInFlightByAKill)
{
    const KillCase c = std::get<1>(GetParam());
    LinkFixture f(std::get<0>(GetParam()));
    f.addRoom("201", "2201");
    f.addGuest({2001, "201", "I", 1, 1, "Yarim", "Kalan"});
    // The exchange takes the name and never answers it: the program waits for its answer.
    f.prepareProgram({"--silent-on", "NAM1"});
    const QString name = nameFrame(pad21("YARIM,SN KALAN"), "2201");

    Program first;
    ASSERT_TRUE(first.start());
    const bool inFlight = f.eventually(
        [&] { return f.sim.lines().contains("frame " + name + " -> (silent)"); }, kProgramWaitMs);
    first.kill();
    ASSERT_TRUE(first.waitFinished());
    if (!inFlight)
        dump(f, first);
    ASSERT_TRUE(inFlight);
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(f.recordedRoom(2001).isEmpty());
    EXPECT_EQ(f.value("SELECT KOMUT FROM SANTRALKOMUT WHERE KNO = 2001").toString(), "CHK1");

    if (c.leavesMeanwhile)
        f.sql({"UPDATE RES SET DURUM = 'C' WHERE KNO = 2001"});
    const quint16 port = f.sim.port();
    ASSERT_TRUE(f.sim.start({}, port)); // the exchange answers again
    Program second;
    ASSERT_TRUE(second.start());
    const bool settled = f.eventually(
        [&] {
            return f.count("SELECT KNO FROM SANTRALKOMUT") == 0
                   && f.recordedRoom(2001).isEmpty() == c.leavesMeanwhile;
        },
        kProgramWaitMs);
    second.terminate();
    second.waitFinished();
    if (!settled)
        dump(f, second);
    ASSERT_TRUE(settled);
    const QStringList expected = c.leavesMeanwhile
                                     ? QStringList{checkOutFrame("2201")}
                                     : QStringList{checkInFrame("2201"), name};
    EXPECT_EQ(firstSeen(f.sim.ackedFrames()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, LinkProgramTest,
    ::testing::Combine(::testing::ValuesIn(nvtest::AllBackends),
                       ::testing::Values(KillCase{"StaysInHouse", false},
                                         KillCase{"LeavesMeanwhile", true})),
    [](const ::testing::TestParamInfo<std::tuple<Backend, KillCase>> &info) {
        return nvtest::backendName(std::get<0>(info.param)) + "_"
               + std::get<1>(info.param).what;
    });
