#pragma once
// End-to-end fixture of the exchange link: a program folder, a hotel database on one back end,
// the data module started on it, the simulated exchange on loopback and the real window.
#include "nvtest.h"
#include "pbx/main_window.h"
#include "qt_print.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

namespace e2e {

// The exchange simulator as a child process; it prints one line per thing it receives.
class Simulator
{
public:
    ~Simulator();
    // Starts it with `args`; port 0 lets it pick a free one. False when it did not start.
    bool start(const QStringList &args = {}, quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }
    // Every line printed after the first, without the time stamp.
    QStringList lines() const;
    // The time stamp of each of lines().
    QList<QTime> times() const;
    // The frames it received, in order, readable ("<STX>CHK1   101<ETX>").
    QStringList frames() const;
    // The frames it acknowledged.
    QStringList ackedFrames() const;
    // The frames it acknowledged or refused (not those it left unanswered or dropped the link
    // at).
    QStringList answeredFrames() const;

private:
    void readOutput();
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    QList<QTime> m_times;
    quint16 m_port = 0;
};

// Messages as the simulator prints them.
QString checkInFrame(const QString &ext);
QString nameFrame(const QString &name21, const QString &ext);
QString checkOutFrame(const QString &ext);
QString wakeUpFrame(const QString &time, const QString &ext);
QString pad21(const QString &s);
// The frames in the order they first reached the exchange: a legitimate resend (after an
// answer that came late) does not change what the exchange must have seen.
QStringList firstSeen(const QStringList &frames);
// The frames of one kind ("CHK1", "CHK0", "NAM1", "WKP").
QStringList framesOf(const QStringList &frames, const QString &kind);

struct Guest
{
    qint64 kno;
    QString room;
    QString durum = QStringLiteral("I");
    QVariant santral = QVariant();
    int oda = 1;
    QString surname;
    QString name;
    QVariant title = QVariant();
    bool withPerson = true;
};

class LinkFixture
{
public:
    explicit LinkFixture(nvtest::Backend backend);
    ~LinkFixture();

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    std::unique_ptr<nvtest::DataModuleFixture> module;
    Simulator sim;
    std::unique_ptr<nv::pbx::TFMain> window;
    std::vector<nv::pbx::PbxSequenceEnd> ended;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(7, 5, 9));

    // Hotel data, written on a connection of the test's own.
    void sql(const QStringList &statements);
    void addRoom(const QString &room, const QString &extension);
    void addGuest(const Guest &g);
    void addCheckedIn(qint64 kno, const QString &room, const QString &madi = {});
    void addWakeUp(qint64 id, const QString &room, const QDate &date, const QTime &time,
                   const QVariant &statu);
    // One command of each kind to send: a guest to check in (`kno`, the first room), one who
    // left and is still recorded (kno + 1, the second) and one in house with a wake-up call of
    // today (kno + 2, the third; call `wakeUp` at `at`). Each room has its number as extension.
    void addOneOfEachKind(qint64 kno, const QStringList &rooms, qint64 wakeUp, const QTime &at);
    // Reads one value (first column of the first row); invalid when no row.
    QVariant value(const QString &select) const;
    int count(const QString &select) const;
    // The room SANTRALCIN holds for a reservation; empty when none.
    QString recordedRoom(qint64 kno) const;

    // The link's waits in these tests: answer limits that a loaded machine meets.
    static nv::pbx::PbxTimings timings();

    // Starts the data module, the simulator (with `simArgs`) and the window. A poll interval of
    // 0 leaves the ticks to tick().
    void start(const QStringList &simArgs = {}, int pollMs = 0, bool startSim = true);
    void tick() { window->tmGonderTimer(); }
    // For a run of the program itself: the settings point at the simulator (started with
    // `simArgs`), and the data module of the test is gone again.
    void prepareProgram(const QStringList &simArgs = {});
    bool waitConnected(int ms = 20000);
    // Ticks (when driven by hand) until the link is connected.
    bool connectByHand();
    bool waitEnded(size_t n, int ms = 30000);
    // Runs the event loop until `condition` holds; generous, it returns as soon as it holds.
    bool eventually(const std::function<bool()> &condition, int ms = 30000);
    // Runs the event loop for `ms`.
    void settle(int ms);
    // The database goes down under the running link: the data module's settings point at no
    // server (a SQLite file in a folder that is not there, `folder` naming it) and its connection
    // is closed. Returns the setting replaced, which databaseBack() puts back.
    QString takeDatabaseDown(const QString &folder = QStringLiteral("Database.ini"));
    void databaseBack(const QString &setting);
    bool logHas(const QString &text) const;
    // How many lines of the memo hold `text`.
    int logCount(const QString &text) const;
    QStringList dayFile() const;

    // Nothing is recorded that the exchange did not answer: every reservation checked in since
    // `before` has an answered check-in or name frame of its room's extension, every one checked
    // out an answered check-out (or the name of a guest who stays) of it, and every wake-up call
    // marked sent an answered wake-up frame with its time.
    struct Snapshot
    {
        QMap<qint64, QString> checkedIn; // KNO -> room
        QMap<qint64, int> wakeUpStatus;  // WUPID -> STATU
    };
    Snapshot snapshot() const;
    void expectRecordedOnlyWhatTheExchangeAnswered(const Snapshot &before) const;
};

// The lines of a day file's text, without their keys.
QStringList dayFileLines(const QByteArray &data);

// The program (santral) run on the fixture's program folder, offscreen.
class Program
{
public:
    ~Program();
    bool start(const QProcessEnvironment &extra = {});
    void kill();      // SIGKILL
    void terminate(); // SIGTERM
    void signal(int signal);
    bool waitFinished(int ms = 30000);
    bool running() const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    // Everything it wrote to standard error.
    QString errors();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_errors;
};

// One test on each back end with the fixture; its log, day file and the simulator's output are
// printed when it fails.
class LinkTest : public ::testing::TestWithParam<nvtest::Backend>
{
public:
    // Prints the fixture's log, day file and simulator output.
    static void dump(const LinkFixture &f);

protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LinkFixture> f;
};

// Resident memory of this process, in bytes (-1 when it cannot be read).
qint64 residentBytes();

} // namespace e2e
