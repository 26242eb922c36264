// What the server receives from the link, read from its own statement log (sent to the
// session as messages) and from the server's log: every statement through the extended
// protocol, one statement per write of a check-in and its recording, one prepared statement per
// look-up whatever the guest, and no error from a poll while a hotel table is missing.
#include "link_fixture.h"

#include "core/data/framework_tables.h"
#include "core/data/fsdm.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/db/postgres/pg_statement.h"

#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>

#include <optional>

using e2e::Guest;
using e2e::LinkFixture;
using nv::pbx::PbxEndReason;
using nvtest::Backend;

namespace {

// The statement log of one session, from the moment it is made until it goes.
class ServerStatementLog
{
public:
    explicit ServerStatementLog(nv::db::Connection &c) : m_conn(nv::db::postgres::connectionOf(c.qsql()))
    {
        c.execute(QStringLiteral("SET client_min_messages = log"));
        c.execute(QStringLiteral("SET log_statement = 'all'"));
        m_previous = PQsetNoticeReceiver(m_conn, &ServerStatementLog::receive, this);
    }
    ~ServerStatementLog() { PQsetNoticeReceiver(m_conn, m_previous, m_previousArg); }

    // "statement: ..." (the simple protocol) or "execute <name>: ...".
    QStringList lines;

private:
    static void receive(void *self, const PGresult *r)
    {
        const char *m = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        const QString line = QString::fromUtf8(m ? m : "");
        if (line.startsWith(QLatin1String("statement: "))
            || line.startsWith(QLatin1String("execute ")))
            static_cast<ServerStatementLog *>(self)->lines << line;
    }

    PGconn *m_conn;
    PQnoticeReceiver m_previous = nullptr;
    void *m_previousArg = nullptr;
};

QString statementText(const QString &line)
{
    return line.section(QStringLiteral(": "), 1).trimmed();
}

// The lines the test server writes to its log (NV_TEST_PG_LOG) from now on about one session,
// which the log's line prefix names by its process id.
class ServerLogOfSession
{
public:
    explicit ServerLogOfSession(nv::db::Connection &c)
        : m_file(qEnvironmentVariable("NV_TEST_PG_LOG")),
          m_pid(QStringLiteral("[%1]").arg(PQbackendPID(nv::db::postgres::connectionOf(c.qsql()))))
    {
        QFile f(m_file);
        if (f.open(QIODevice::ReadOnly))
            m_offset = f.size();
    }
    bool readable() const { return QFile(m_file).exists(); }
    QStringList errors() const
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(m_offset))
            return {QStringLiteral("cannot read ") + m_file};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.contains(m_pid) && line.contains(QLatin1String("ERROR:")))
                out << line;
        return out;
    }

private:
    QString m_file;
    QString m_pid;
    qint64 m_offset = 0;
};

class LinkServerTest : public e2e::LinkTest
{
};

} // namespace

// Two guests checked in one after the other: for the second, the server gets the command,
// the recording and the command's clearing, each once, and nothing around them.
TEST(LinkStatements, ACheckInAndItsRecordingAreOneStatementPerWrite)
{
    NV_REQUIRE_BACKEND(Backend::PostgreSQL);
    LinkFixture f(Backend::PostgreSQL);
    f.addRoom("181", "181");
    f.addRoom("182", "182");
    f.start();
    ASSERT_TRUE(f.connectByHand());
    ServerStatementLog log(*nv::core::FSDM->DB);
    f.tick();

    for (const Guest &g : {Guest{1801, "181", "I", 1, 1, "Bir", "Misafir"},
                           Guest{1802, "182", "I", 1, 1, "Iki", "Misafir"}}) {
        SCOPED_TRACE(g.kno);
        log.lines.clear();
        const size_t before = f.ended.size();
        f.addGuest(g);
        f.tick();
        ASSERT_TRUE(f.waitEnded(before + 1));
        EXPECT_EQ(f.ended.back().reason, PbxEndReason::Acknowledged);
        EXPECT_EQ(f.recordedRoom(g.kno), g.room);

        EXPECT_TRUE(log.lines.filter(QRegularExpression(QStringLiteral("^statement: "))).isEmpty())
            << log.lines.join(u'\n').toStdString();
        QStringList writes;
        QStringList settings;
        for (const QString &line : std::as_const(log.lines)) {
            const QString sql = statementText(line);
            if (sql.startsWith(QLatin1String("SET")) || sql.startsWith(QLatin1String("RESET")))
                settings << sql;
            else if (sql.startsWith(QLatin1String("INSERT"))
                     || sql.startsWith(QLatin1String("UPDATE"))
                     || sql.startsWith(QLatin1String("DELETE")))
                writes << sql.section(u' ', 0, 2);
        }
        EXPECT_EQ(writes, (QStringList{QStringLiteral("INSERT INTO SANTRALKOMUT"),
                                       QStringLiteral("INSERT INTO SANTRALCIN"),
                                       QStringLiteral("DELETE FROM SANTRALKOMUT")}));
        // The lock wait is a setting of the session, made with the first write.
        if (g.kno == 1802)
            EXPECT_TRUE(settings.isEmpty()) << settings.join(u'\n').toStdString();
        else
            EXPECT_LE(settings.size(), 1) << settings.join(u'\n').toStdString();
    }
}

// A hotel table that is missing is looked for in the catalogue at each poll, not by the probe
// (which the server would log as an error every time), and named once in the day file; made
// later, it is found and polled.
TEST_P(LinkServerTest, AMissingHotelTableIsLookedForInTheCatalogue)
{
    f->sql({"DROP TABLE WAKEUP"});
    f->addRoom("191", "191");
    f->addGuest({1901, "191", "I", 1, 1, "Erken", "Kalkan"});
    f->addCheckedIn(1901, "191");
    f->start();
    std::optional<ServerLogOfSession> serverLog;
    if (GetParam() == Backend::PostgreSQL) {
        serverLog.emplace(*nv::core::FSDM->DB);
        if (!serverLog->readable()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "NV_TEST_PG_LOG names no server log";
            GTEST_SKIP() << "NV_TEST_PG_LOG names no server log (scripts/pg-cluster.sh)";
        }
    }
    ASSERT_TRUE(f->connectByHand());
    for (int i = 0; i < 5; ++i)
        f->tick();
    const QString missing = QString::fromUtf8("Otelin tabloları bu veri tabanında yok: WAKEUP.");
    const auto named = [&] { return f->dayFile().filter(missing).size(); };
    EXPECT_EQ(named(), 1);
    if (serverLog) {
        EXPECT_EQ(serverLog->errors(), QStringList());
    }

    f->sql({nv::core::CreateTableSql(nv::core::FSDM->DB->dialect(),
                                     nv::pbx::HotelTables().at(3))});
    f->addWakeUp(19, "191", f->clock.date(), QTime(6, 15), 1);
    f->tick();
    ASSERT_TRUE(f->waitEnded(1));
    EXPECT_EQ(f->sim.ackedFrames(), QStringList{e2e::wakeUpFrame("0615", "191")});
    EXPECT_TRUE(f->eventually(
        [&] { return f->value("SELECT STATU FROM WAKEUP WHERE WUPID = 19").toInt() == 0; }));
    EXPECT_EQ(named(), 1);
    if (serverLog) {
        EXPECT_EQ(serverLog->errors(), QStringList());
        // The log is read as it should be: an error of the session is there.
        EXPECT_THROW(nv::core::FSDM->DB->execute("SELECT * FROM NO_SUCH_TABLE"),
                     nv::db::DbError);
        EXPECT_EQ(serverLog->errors().filter("no_such_table").size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkServerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// Twenty guests checked in, woken and checked out: each look-up of the link is one statement
// prepared once on its session, run for every guest.
TEST(LinkStatements, EachLookUpIsPreparedOnceForEveryGuest)
{
    NV_REQUIRE_BACKEND(Backend::PostgreSQL);
    LinkFixture f(Backend::PostgreSQL);
    constexpr int kGuests = 20;
    for (int i = 0; i < kGuests; ++i) {
        const QString room = QString::number(2001 + i);
        f.addRoom(room, room);
        f.addGuest({2001 + i, room, "I", 1, 1, QStringLiteral("Soyad%1").arg(i), "Ad"});
        f.addWakeUp(2001 + i, room, f.clock.date(), QTime(6, i), 1);
    }
    f.start({}, 30);
    ASSERT_TRUE(f.eventually(
        [&] {
            return f.count("SELECT KNO FROM SANTRALCIN") == kGuests
                   && f.count("SELECT WUPID FROM WAKEUP WHERE STATU = 0") == kGuests;
        },
        60000));
    f.sql({"UPDATE RES SET DURUM = 'C'"});
    ASSERT_TRUE(f.eventually([&] { return f.count("SELECT KNO FROM SANTRALCIN") == 0; }, 60000));

    nv::db::Connection &link = *nv::core::FSDM->DB;
    const QStringList prepared = nvtest::rowTexts(
        link, "SELECT statement, generic_plans + custom_plans FROM pg_prepared_statements");
    for (const char *lookUp : {"FROM ICHAT WHERE YERI", "FROM REZKISI", "FROM SANTRALCIN SC CROSS",
                               "FROM WAKEUP CROSS JOIN RES"}) {
        SCOPED_TRACE(lookUp);
        const QStringList statements = prepared.filter(QLatin1String(lookUp));
        ASSERT_EQ(statements.size(), 1) << prepared.join(u'\n').toStdString();
        EXPECT_GE(statements.first().section(u'|', -1).toInt(), kGuests);
    }
}
