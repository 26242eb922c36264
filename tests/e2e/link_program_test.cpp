// The program itself (santral) on a program folder of its own, against the simulated exchange:
// killed with a command on its way, stopped by the service manager.
#include "link_fixture.h"

#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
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

void dumpProgram(LinkFixture &f, Program &p)
{
    std::cerr << "--- program's standard error ---\n" << p.errors().toStdString() << '\n';
    std::cerr << "--- day files ---\n";
    const QDir actions(f.home.file("Actions"));
    for (const QString &name : actions.entryList(QDir::Files))
        std::cerr << f.home.readFile("Actions/" + name).toStdString();
    std::cerr << "--- simulator ---\n" << f.sim.lines().join('\n').toStdString() << '\n';
}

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
    void dump(LinkFixture &f, Program &p) { dumpProgram(f, p); }
};

// The database server as the program sees it through a port of the test's: down (every
// connection is closed at once) until it is let up, then passed through to the real server.
class DatabaseGate
{
public:
    DatabaseGate()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }
    quint16 port() const { return m_server.serverPort(); }
    void letUp() { m_up = true; }
    int refused() const { return m_refused; }

private:
    void accept()
    {
        while (QTcpSocket *in = m_server.nextPendingConnection()) {
            if (!m_up) {
                ++m_refused;
                in->abort();
                in->deleteLater();
                continue;
            }
            auto *out = new QTcpSocket(in);
            const QPointer<QTcpSocket> a(in), b(out);
            QObject::connect(in, &QTcpSocket::readyRead, in, [a, b] {
                if (a && b)
                    b->write(a->readAll());
            });
            QObject::connect(out, &QTcpSocket::readyRead, out, [a, b] {
                if (a && b)
                    a->write(b->readAll());
            });
            QObject::connect(out, &QTcpSocket::connected, out, [a, b] {
                if (a && b)
                    b->write(a->readAll());
            });
            QObject::connect(in, &QTcpSocket::disconnected, in, [a] { a->deleteLater(); });
            QObject::connect(out, &QTcpSocket::disconnected, out, [a] {
                if (a)
                    a->disconnectFromHost();
            });
            out->connectToHost(nvtest::pgHost(), quint16(nvtest::pgPort()));
        }
    }

    QTcpServer m_server;
    bool m_up = false;
    int m_refused = 0;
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

// A service manager stops the program with SIGTERM, a terminal with SIGINT: it ends as a closed
// main window ends it, the link closed, the data module destroyed, exit status 0.
TEST(LinkProgramStop, EndsCleanlyOnSigtermAndSigint)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        LinkFixture f(Backend::SQLite);
        f.prepareProgram();
        Program p;
        ASSERT_TRUE(p.start());
        const bool connected = f.eventually(
            [&] { return !f.sim.lines().filter("connection from").isEmpty(); }, kProgramWaitMs);
        if (!connected)
            dumpProgram(f, p);
        ASSERT_TRUE(connected);
        p.signal(signal);
        ASSERT_TRUE(p.waitFinished());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(f.eventually([&] { return f.sim.lines().contains("connection closed"); }));
        // The database was closed: SQLite folds its write-ahead log back into the file.
        EXPECT_FALSE(QFile::exists(f.db->name() + "-wal"));
    }
}

// No display: a start with the database down neither hangs on a box nobody can answer nor
// stops; it reaches the link, and the link connects and works once the database is up.
TEST(LinkUnattendedStart, ReachesTheLinkWithTheDatabaseDownAndWorksOnceItIsUp)
{
    NV_REQUIRE_BACKEND(Backend::PostgreSQL);
    LinkFixture f(Backend::PostgreSQL);
    f.addRoom("211", "2211");
    f.addGuest({2101, "211", "I", 1, 1, "Gece", "Gelen"});
    f.prepareProgram();
    DatabaseGate gate;
    nv::ini::IniFile ini(f.home.file("Database.ini"));
    ini.writeString("SQL Server Params", "Server Name",
                    QStringLiteral("127.0.0.1\\%1,%2").arg(nvtest::pgDatabase()).arg(gate.port()));
    ini.flush();

    Program p;
    ASSERT_TRUE(p.start());
    // Boxes go to standard error and the error log; the link runs and logs its ticks.
    const bool linkUp = f.eventually(
        [&] {
            return gate.refused() > 0 && p.errors().contains("santral: ")
                   && QDir(f.home.file("Actions")).entryList({"*.cincout"}).size() == 1;
        },
        kProgramWaitMs);
    if (!linkUp)
        dumpProgram(f, p);
    ASSERT_TRUE(linkUp);
    EXPECT_TRUE(f.sim.lines().filter("connection from").isEmpty());
    EXPECT_FALSE(f.home.readFile("Errors/ErrorLog.Txt").isEmpty());

    gate.letUp();
    const bool works = f.eventually([&] { return f.recordedRoom(2101) == "211"; }, 90000);
    if (!works)
        dumpProgram(f, p);
    EXPECT_TRUE(works);
    EXPECT_FALSE(f.sim.lines().filter("connection from").isEmpty());
    p.signal(SIGTERM);
    ASSERT_TRUE(p.waitFinished());
    EXPECT_EQ(p.exitCode(), 0);
}
