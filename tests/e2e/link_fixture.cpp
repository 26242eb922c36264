/*
 * Runs end-to-end tests of the exchange link against a simulated exchange. Simulator starts the
 * simulator as a child process and parses its standard output into a port, time stamps and
 * readable frame lines, which the frame builders and filters below are compared against.
 * LinkFixture fills the hotel tables over connections of its own, then start() brings up the data
 * module, the simulator and the window in that order, writing the simulator's address into the
 * settings between them, and collects every sequenceEnded the link emits. snapshot() and the
 * expectation after it check database changes against the frames the simulator answered. Program
 * runs the real program offscreen, and LinkTest builds one fixture per back end.
 */
#include "link_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "platform/ini/ini_file.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <iostream>

#include <signal.h>

namespace e2e {

namespace {
// Readable markers, matching how the simulator prints frame boundaries, so expected frames compare
// as plain text.
const QString kStx = QStringLiteral("<STX>");
const QString kEtx = QStringLiteral("<ETX>");
} // namespace

// ---- simulator ----

Simulator::~Simulator()
{
    // Kills a simulator still running so no child process outlives the test.
    stop();
}

bool Simulator::start(const QStringList &args, quint16 port)
{
    // Restarting drops the previous process and its parsed state, so port() stays 0 until the new
    // process reports its own.
    stop();
    m_process = std::make_unique<QProcess>();
    m_buffer.clear();
    m_lines.clear();
    m_port = 0;
    QStringList all = args;
    // Port 0 is passed through as "--port 0", which lets the simulator choose.
    all << QStringLiteral("--port") << QString::number(port);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput,
                     [this] { readOutput(); });
    m_process->start(QStringLiteral(NV_PBX_SIM_PATH), all);
    // A loaded machine can take seconds to start a process; waiting longer costs nothing.
    if (!m_process->waitForStarted(30000))
        return false;
    // m_port is only set by readOutput, which runs from the event loop that waitFor spins; without
    // that loop start() would time out even after the simulator printed its port.
    return nvtest::waitFor([this] { return m_port != 0; }, 30000);
}

void Simulator::stop()
{
    if (!m_process)
        return;
    // Disconnecting before the kill keeps readOutput from firing on a process that is about to be
    // reset.
    m_process->disconnect();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    m_process.reset();
}

void Simulator::readOutput()
{
    // Output arrives in arbitrary chunks; only complete lines are consumed, and a trailing partial
    // line stays in m_buffer for the next call.
    m_buffer += m_process->readAllStandardOutput();
    qsizetype nl;
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(nl));
        m_buffer.remove(0, nl + 1);
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        const auto m = listening.match(line);
        // Only the first "listening on host:N" line sets the port; a later one is stored as an
        // ordinary line.
        if (m_port == 0 && m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            continue;
        }
        // The text before the first space is the time stamp (parsed as HH:mm:ss.zzz into m_times)
        // and the rest is the line, so "07:05:09.120 frame X -> ACK" stores "frame X -> ACK".
        const qsizetype sp = line.indexOf(u' ');
        m_lines << (sp >= 0 ? line.mid(sp + 1) : line);
        m_times << QTime::fromString(line.left(sp), QStringLiteral("HH:mm:ss.zzz"));
    }
}

QStringList Simulator::lines() const
{
    return m_lines;
}

QList<QTime> Simulator::times() const
{
    return m_times;
}

QStringList Simulator::frames() const
{
    QStringList out;
    for (const QString &l : m_lines) {
        if (!l.startsWith(QLatin1String("frame ")))
            continue;
        // Strips the 6-character "frame " prefix and keeps the part before " -> ", e.g. "frame
        // <STX>CHK0 101  <ETX> -> NAK" gives "<STX>CHK0 101  <ETX>".
        out << l.mid(6).section(QStringLiteral(" -> "), 0, 0);
    }
    return out;
}

QStringList Simulator::ackedFrames() const
{
    QStringList out;
    for (const QString &l : m_lines) {
        // Tests for " -> ACK" anywhere in the line, whereas answeredFrames requires it at the end.
        if (l.startsWith(QLatin1String("frame ")) && l.contains(QLatin1String(" -> ACK")))
            out << l.mid(6).section(QStringLiteral(" -> "), 0, 0);
    }
    return out;
}

QStringList Simulator::answeredFrames() const
{
    QStringList out;
    for (const QString &l : m_lines) {
        // Lines with neither answer at the end, such as frames the simulator left unanswered, are
        // excluded.
        if (l.startsWith(QLatin1String("frame "))
            && (l.endsWith(QLatin1String(" -> ACK")) || l.endsWith(QLatin1String(" -> NAK"))))
            out << l.mid(6).section(QStringLiteral(" -> "), 0, 0);
    }
    return out;
}

QString checkInFrame(const QString &ext)
{
    // The extension is right-justified to five characters, "101" becoming "  101"; longer
    // extensions are not cut.
    return kStx + QStringLiteral("CHK1 ") + ext.rightJustified(5) + kEtx;
}

QString nameFrame(const QString &name21, const QString &ext)
{
    // name21 is placed as given, so callers pass it through pad21 to get the 21-character field.
    return kStx + QStringLiteral("NAM1 ") + name21 + ext.rightJustified(5) + kEtx;
}

QString checkOutFrame(const QString &ext)
{
    // Unlike the other frames, the check-out frame left-justifies the extension: "101" becomes
    // "101  ".
    return kStx + QStringLiteral("CHK0 ") + ext.leftJustified(5) + kEtx;
}

QString wakeUpFrame(const QString &time, const QString &ext)
{
    // No space follows the WKP kind; the time string sits directly between it and the padded
    // extension.
    return kStx + QStringLiteral("WKP") + time + ext.rightJustified(5) + kEtx;
}

QString pad21(const QString &s)
{
    return s.leftJustified(21);
}

QStringList firstSeen(const QStringList &frames)
{
    QStringList out;
    // Quadratic scan that keeps the first occurrence of each frame in its original order, so
    // ["A","B","A"] gives ["A","B"].
    for (const QString &fr : frames)
        if (!out.contains(fr))
            out << fr;
    return out;
}

QStringList framesOf(const QStringList &frames, const QString &kind)
{
    QStringList out;
    for (const QString &fr : frames)
        if (fr.startsWith(kStx + kind))
            out << fr;
    return out;
}

// ---- fixture ----

LinkFixture::LinkFixture(nvtest::Backend backend)
{
    // The test database lives under the temporary home so each fixture gets its own program
    // folder.
    db = std::make_unique<nvtest::TestDatabase>(backend, home.path());
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    nv::pbx::CreateHotelTables(c);
}

LinkFixture::~LinkFixture()
{
    // Tears down in reverse order of start(): the window first, then the simulator, then the data
    // module.
    window.reset();
    sim.stop();
    module.reset();
}

void LinkFixture::sql(const QStringList &statements)
{
    db->exec(statements);
}

void LinkFixture::addRoom(const QString &room, const QString &extension)
{
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    c.execute(QStringLiteral("INSERT INTO ICHAT (YERI, KODU) VALUES (:Y, :K)"),
              {{QStringLiteral("Y"), room}, {QStringLiteral("K"), extension}});
}

void LinkFixture::addGuest(const Guest &g)
{
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    // MADI is name then surname with one space, e.g. "Misafir Gelen" for name "Misafir", surname
    // "Gelen".
    const QString madi = g.name + u' ' + g.surname;
    c.execute(QStringLiteral("INSERT INTO RES (KNO, ODA, ODANO, DURUM, SANTRAL, MADI1, CITARIHI, "
                             "COUTTARIHI, MUYRUK1, MID1, CCTYPE) VALUES (:KNO, :ODA, :ODANO, "
                             ":DURUM, :SANTRAL, :MADI, :CI, :CO, 'TC', NULL, NULL)"),
              {{QStringLiteral("KNO"), g.kno},
               {QStringLiteral("ODA"), g.oda},
               {QStringLiteral("ODANO"), g.room},
               {QStringLiteral("DURUM"), g.durum},
               {QStringLiteral("SANTRAL"), g.santral},
               {QStringLiteral("MADI"), madi},
               {QStringLiteral("CI"), QDateTime(clock.date().addDays(-1), QTime(14, 0))},
               {QStringLiteral("CO"), QDateTime(clock.date().addDays(2), QTime(12, 0))}});
    // Check-in and check-out are set relative to the fixture clock: a clock date D gives D-1 at
    // 14:00 and D+2 at 12:00, so the guest is in house on D.
    if (g.withPerson) {
        c.execute(QStringLiteral("INSERT INTO REZKISI (KNO, SIRA, SOYAD, AD, KTIPI) "
                                 "VALUES (:KNO, 1, :S, :A, :T)"),
                  {{QStringLiteral("KNO"), g.kno},
                   {QStringLiteral("S"), g.surname},
                   {QStringLiteral("A"), g.name},
                   {QStringLiteral("T"), g.title}});
    }
}

void LinkFixture::addCheckedIn(qint64 kno, const QString &room, const QString &madi)
{
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    c.execute(QStringLiteral("INSERT INTO SANTRALCIN (KNO, ODANO, MADI) VALUES (:K, :O, :M)"),
              {{QStringLiteral("K"), kno}, {QStringLiteral("O"), room},
               {QStringLiteral("M"), madi}});
}

void LinkFixture::addOneOfEachKind(qint64 kno, const QStringList &rooms, qint64 wakeUp,
                                   const QTime &at)
{
    // Each room's extension equals its number; rooms must hold at least three entries, as indexes
    // 0 to 2 are read below.
    for (const QString &room : rooms)
        addRoom(room, room);
    // Aggregate order is kno, room, durum, santral, oda, surname, name, so santral and oda are
    // both 1 here.
    addGuest({kno, rooms[0], "I", 1, 1, "Gelen", "Misafir"});
    addGuest({kno + 1, rooms[1], "C", 1, 1, "Giden", "Misafir"});
    // Only the departed and the in-house guests get a SANTRALCIN row; the first guest is still
    // waiting to be checked in.
    addCheckedIn(kno + 1, rooms[1]);
    addGuest({kno + 2, rooms[2], "I", 1, 1, "Uyanan", "Misafir"});
    addCheckedIn(kno + 2, rooms[2]);
    // Status 1 for a call dated on the fixture clock's day.
    addWakeUp(wakeUp, rooms[2], clock.date(), at, 1);
}

void LinkFixture::addWakeUp(qint64 id, const QString &room, const QDate &date, const QTime &time,
                            const QVariant &statu)
{
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    c.execute(QStringLiteral("INSERT INTO WAKEUP (WUPID, ODANO, TARIH, SAAT, STATU) "
                             "VALUES (:I, :O, :D, :T, :S)"),
              {{QStringLiteral("I"), id},
               {QStringLiteral("O"), room},
               {QStringLiteral("D"), date},
               {QStringLiteral("T"), time},
               {QStringLiteral("S"), statu}});
}

QVariant LinkFixture::value(const QString &select) const
{
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(select);
    ds.open();
    // An empty result gives an invalid QVariant, which converts to 0 or an empty string in the
    // callers below.
    if (ds.eof())
        return {};
    return ds.fields(0)->value();
}

int LinkFixture::count(const QString &select) const
{
    // Wraps the query as a subquery aliased X, so select must be a single SELECT with no trailing
    // semicolon.
    return value(QStringLiteral("SELECT COUNT(*) FROM (") + select + QStringLiteral(") X"))
        .toInt();
}

QString LinkFixture::recordedRoom(qint64 kno) const
{
    // kno is formatted into the SQL, and a missing row yields an empty string.
    return value(QStringLiteral("SELECT ODANO FROM SANTRALCIN WHERE KNO = %1").arg(kno))
        .toString();
}

void LinkFixture::start(const QStringList &simArgs, int pollMs, bool startSim)
{
    module = std::make_unique<nvtest::DataModuleFixture>(*db, home.path());
    if (startSim) {
        // A simulator that fails to start is recorded as a test failure, but the window is still
        // set up.
        EXPECT_TRUE(sim.start(simArgs)) << "simulator did not start";
    }
    nv::core::WriteConfig(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral IP Adres"),
                          QStringLiteral("127.0.0.1"));
    nv::core::WriteConfig(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral Port"),
                          QString::number(startSim ? sim.port() : 1));

    window = std::make_unique<nv::pbx::TFMain>();
    window->setClock([this] { return clock; });
    // A poll interval of 0 becomes one hour, long enough that no tick fires unless tick() calls
    // it.
    window->setPollInterval(pollMs > 0 ? pollMs : 3600 * 1000);
    window->setLinkTimings(timings());
    // The window is the connection's context object, so the lambda stops being called once the
    // window is destroyed.
    QObject::connect(window->ServerCmd, &nv::pbx::PbxLink::sequenceEnded, window.get(),
                     [this](const nv::pbx::PbxSequenceEnd &e) { ended.push_back(e); });
    window->show();
}

nv::pbx::PbxTimings LinkFixture::timings()
{
    nv::pbx::PbxTimings t;
    // Answer and frame limits of 2 s and a 500 ms guard, wide enough for a loaded test machine.
    t.answerTimeoutMs = 2000;
    t.busyDelayMs = 100;
    t.frameTimeoutMs = 2000;
    t.guardMs = 500;
    return t;
}

bool LinkFixture::eventually(const std::function<bool()> &condition, int ms)
{
    return nvtest::waitFor(condition, ms);
}

void LinkFixture::prepareProgram(const QStringList &simArgs)
{
    module = std::make_unique<nvtest::DataModuleFixture>(*db, home.path());
    // The configuration written below needs the simulator's real port, so the simulator must be
    // running first.
    EXPECT_TRUE(sim.start(simArgs)) << "simulator did not start";
    nv::core::WriteConfig(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral IP Adres"),
                          QStringLiteral("127.0.0.1"));
    nv::core::WriteConfig(QStringLiteral("SANTRAL"), QStringLiteral("MiTEL Santral Port"),
                          QString::number(sim.port()));
    // The test's data module is dropped again so the program started afterwards runs on its own.
    module.reset();
}

bool LinkFixture::waitConnected(int ms)
{
    return nvtest::waitFor(
        [this] { return window->ServerCmd->state() == QAbstractSocket::ConnectedState; }, ms);
}

bool LinkFixture::connectByHand()
{
    // One tick makes the link attempt its connection when no poll timer drives it.
    tick();
    return waitConnected();
}

bool LinkFixture::waitEnded(size_t n, int ms)
{
    // Counts collected sequence ends cumulatively, so n is a total since start(), not new ends
    // since the last wait.
    return nvtest::waitFor([this, n] { return ended.size() >= n; }, ms);
}

void LinkFixture::settle(int ms)
{
    // The condition never holds, so the event loop runs for the full ms.
    nvtest::waitFor([] { return false; }, ms);
}

bool LinkFixture::logHas(const QString &text) const
{
    return window->mmLog->toPlainText().contains(text);
}

int LinkFixture::logCount(const QString &text) const
{
    // Counts lines containing text as a substring, case-sensitively.
    return int(window->logLines().filter(text).size());
}

QStringList LinkFixture::dayFile() const
{
    return dayFileLines(home.readFile(QStringLiteral("Actions/") + window->dayFileName()));
}

QStringList dayFileLines(const QByteArray &data)
{
    QStringList out;
    for (const QString &line : QString::fromUtf8(data).split(u'\n')) {
        const QString l = line.trimmed();
        // Skips blank lines and "[section]" headers of the ini-style day file.
        if (l.isEmpty() || l.startsWith(u'['))
            continue;
        const qsizetype eq = l.indexOf(u'=');
        // Keeps everything after the first "=", so "3=a=b" gives "a=b"; a line without a key is
        // kept whole.
        out << (eq >= 0 ? l.mid(eq + 1) : l);
    }
    return out;
}

} // namespace e2e

namespace e2e {

LinkFixture::Snapshot LinkFixture::snapshot() const
{
    Snapshot s;
    nv::db::Connection c;
    c.setConnectionString(db->connectionString());
    nv::db::DataSet ds;
    ds.setConnection(&c);
    ds.setCommandText(QStringLiteral("SELECT KNO, ODANO FROM SANTRALCIN"));
    ds.open();
    for (; !ds.eof(); ds.next())
        s.checkedIn.insert(ds.fields(0)->asLargeInt(), ds.fields(1)->asString());
    ds.close();
    // NULL statuses read as -1, keeping them distinct from status 0.
    ds.setCommandText(QStringLiteral("SELECT WUPID, COALESCE(STATU, -1) FROM WAKEUP"));
    ds.open();
    for (; !ds.eof(); ds.next())
        s.wakeUpStatus.insert(ds.fields(0)->asLargeInt(), ds.fields(1)->asInteger());
    return s;
}

void LinkFixture::expectRecordedOnlyWhatTheExchangeAnswered(const Snapshot &before) const
{
    const Snapshot now = snapshot();
    const QStringList answered = sim.answeredFrames();
    const auto extensionOf = [this](const QString &room) {
        return value(QStringLiteral("SELECT KODU FROM ICHAT WHERE YERI = '%1'").arg(room))
            .toString();
    };
    const auto answeredFor = [&](const QString &kind, const QString &ext) {
        for (const QString &fr : answered) {
            // The first test matches CHK1, NAM1 and WKP frames by their right-justified extension
            // at the end; the second covers CHK0, whose extension is left-justified.
            if (fr.startsWith(kStx + kind)
                && (fr.endsWith(ext.rightJustified(5) + kEtx)
                    || fr == checkOutFrame(ext)))
                return true;
        }
        return false;
    };
    for (auto it = now.checkedIn.begin(); it != now.checkedIn.end(); ++it) {
        // A missing earlier entry reads as an empty room, so new check-ins and room changes are
        // both checked.
        if (before.checkedIn.value(it.key()) == it.value())
            continue;
        const QString ext = extensionOf(it.value());
        EXPECT_TRUE(answeredFor(QStringLiteral("CHK1"), ext)
                    || answeredFor(QStringLiteral("NAM1"), ext))
            << "KNO " << it.key() << " recorded in " << it.value().toStdString()
            << " without an answered check-in";
    }
    for (auto it = before.checkedIn.begin(); it != before.checkedIn.end(); ++it) {
        if (now.checkedIn.contains(it.key()))
            continue;
        const QString ext = extensionOf(it.value());
        // A room with no ICHAT extension has nothing to send, so its check-out passes.
        EXPECT_TRUE(ext.isEmpty() || answeredFor(QStringLiteral("CHK0"), ext)
                    || answeredFor(QStringLiteral("NAM1"), ext))
            << "KNO " << it.key() << " checked out of " << it.value().toStdString()
            << " without an answered check-out";
    }
    for (auto it = now.wakeUpStatus.begin(); it != now.wakeUpStatus.end(); ++it) {
        // Only calls that moved to status 0 from a different status are checked; a call that was
        // absent before defaults to 0 and is skipped.
        if (it.value() != 0 || before.wakeUpStatus.value(it.key(), 0) == 0)
            continue;
        const QString room =
            value(QStringLiteral("SELECT ODANO FROM WAKEUP WHERE WUPID = %1").arg(it.key()))
                .toString();
        EXPECT_TRUE(answeredFor(QStringLiteral("WKP"), extensionOf(room)))
            << "wake-up " << it.key() << " marked sent without an answered wake-up";
    }
}

void LinkTest::SetUp()
{
    NV_REQUIRE_BACKEND(GetParam());
    f = std::make_unique<LinkFixture>(GetParam());
}

void LinkTest::TearDown()
{
    // dump reads the window's log, so it runs only when a failed fixture got as far as creating
    // the window.
    if (HasFailure() && f && f->window)
        dump(*f);
    f.reset();
}

void LinkTest::dump(const LinkFixture &f)
{
    std::cerr << "--- link log, newest first ---\n";
    // Prints at most the first 80 log lines.
    for (const QString &l : f.window->logLines().mid(0, 80))
        std::cerr << l.toStdString() << '\n';
    std::cerr << "--- simulator ---\n";
    for (const QString &l : f.sim.lines())
        std::cerr << l.toStdString() << '\n';
}

} // namespace e2e

namespace e2e {

Program::~Program()
{
    // Waits up to 10 s after SIGKILL so the process is reaped before its QProcess is destroyed.
    if (running()) {
        kill();
        waitFinished(10000);
    }
}

bool Program::start(const QProcessEnvironment &extra)
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Entries from extra are inserted afterwards and so override both the system environment and
    // this platform setting.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is collected as it arrives; errors() drains whatever is still buffered.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, [this] {
        m_errors += QString::fromUtf8(m_process->readAllStandardError());
    });
    m_process->start(QStringLiteral(NV_SANTRAL_PATH), QStringList());
    return m_process->waitForStarted(10000);
}

void Program::kill()
{
    // Signals the process id directly, and only while QProcess reports the child as running.
    if (running())
        ::kill(pid_t(m_process->processId()), SIGKILL);
}

void Program::terminate()
{
    // Calls the member signal(), not the C library function of the same name.
    signal(SIGTERM);
}

void Program::signal(int signal)
{
    if (running())
        ::kill(pid_t(m_process->processId()), signal);
}

bool Program::waitFinished(int ms)
{
    return nvtest::waitFor([this] { return !running(); }, ms);
}

bool Program::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

int Program::exitCode() const
{
    // Gives -1 and CrashExit when the program was never started.
    return m_process ? m_process->exitCode() : -1;
}

QProcess::ExitStatus Program::exitStatus() const
{
    return m_process ? m_process->exitStatus() : QProcess::CrashExit;
}

QString Program::errors()
{
    if (m_process)
        m_errors += QString::fromUtf8(m_process->readAllStandardError());
    return m_errors;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages, so with 4096-byte pages "1000 250 ..." gives
    // 250 × 4096 = 1024000 bytes; fewer than two fields gives -1.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

namespace {
QString databaseSection(nvtest::Backend backend)
{
    // SQLite settings live under "Hotel", and the other back end's settings under its server
    // section.
    return backend == nvtest::Backend::SQLite ? QStringLiteral("Hotel")
                                              : QStringLiteral("SQL Server Params");
}
QString databaseKey(nvtest::Backend backend)
{
    return backend == nvtest::Backend::SQLite ? QString::fromUtf8("Veri Tabanı Dosyası")
                                              : QStringLiteral("Server Name");
}
} // namespace

QString LinkFixture::takeDatabaseDown(const QString &folder)
{
    const nvtest::Backend backend = db->backend();
    nv::ini::IniFile ini(home.path() + QStringLiteral("Database.ini"));
    const QString good = ini.readString(databaseSection(backend), databaseKey(backend), QString());
    // For SQLite the file path moves into folder, e.g. "Database.ini\yok.db"; otherwise a trailing
    // ",N" port is replaced, "host,5000" becoming "host,1".
    ini.writeString(databaseSection(backend), databaseKey(backend),
                    backend == nvtest::Backend::SQLite
                        ? folder + QStringLiteral("\\yok.db")
                        : QString(good).replace(QRegularExpression(QStringLiteral(",\\d+$")),
                                                QStringLiteral(",1")));
    EXPECT_TRUE(ini.flush());
    // Closes the data module's open connection, so the link's next database access has to use the
    // replaced setting.
    nv::core::FSDM->DB->close();
    return good;
}

void LinkFixture::databaseBack(const QString &setting)
{
    const nvtest::Backend backend = db->backend();
    nv::ini::IniFile ini(home.path() + QStringLiteral("Database.ini"));
    // Writes back the value takeDatabaseDown returned, under the section and key of the same back
    // end.
    ini.writeString(databaseSection(backend), databaseKey(backend), setting);
    EXPECT_TRUE(ini.flush());
}

} // namespace e2e
