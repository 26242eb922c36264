/*
 * Tests the database layer's Connection, DataSet and row reading against each configured back end
 * (SQLite and PostgreSQL), and some SQLite-only and PostgreSQL-only helpers on their own. The
 * parameterised fixture makes a fresh database per test with a KISI table holding text, date,
 * float, integer and boolean columns and a unique index on AD. Its helpers insert rows and collect
 * the AD column of any query. Many tests compare what the layer's own row reader returns with what
 * a bare QSqlQuery on the same connection returns. The comparison checks each value's kind,
 * nullness and content.
 */
#include "http_stub.h"
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/local_dates.h"
#include "platform/db/postgres/pg_session.h"
#include "platform/db/postgres/pg_statement.h"
#include "platform/db/row_source.h"
#include "platform/db/schema_reader.h"
#include "platform/db/sqlite/sqlite_support.h"
#include "platform/db/table_info.h"
#include "platform/db/sql_functions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QTcpServer>
#include <sys/stat.h>
#include <functional>
#include <map>
#include <set>
#include <limits>

using namespace nv::db;
using TB = nvtest::Backend;

namespace {
// Runs once per back end named in nvtest::AllBackends (see the INSTANTIATE_TEST_SUITE_P at the
// end). Every test gets its own home directory, its own database and one open Connection to it.
class ConnectionTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        // The back-end check comes first so that nothing is created for a back end the run cannot
        // reach.
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.open();
        const Dialect &d = conn.dialect();
        // Column types and the auto-increment key come from the connection's dialect, so the same
        // CREATE TABLE text fits each back end.
        conn.execute("CREATE TABLE KISI (ID " + d.autoIncrementKey() + ", AD "
                     + d.columnType(FieldKind::WideString, 30) + ", TARIH "
                     + d.columnType(FieldKind::DateTime) + ", TUTAR "
                     + d.columnType(FieldKind::Float) + ", ADET " + d.columnType(FieldKind::Integer)
                     + ", AKTIF " + d.columnType(FieldKind::Boolean) + ")");
        // The unique index on AD is what TextComparesWithoutCaseByTurkishRules relies on to see a
        // case-insensitive duplicate refused.
        conn.execute("CREATE UNIQUE INDEX UX_KISI_AD ON KISI (AD)");
    }
    // Binds every value by name, so a default QDateTime goes in as the back end's null-or-invalid
    // date and ADET is always 1 and AKTIF always true.
    void insert(const QString &name, const QDateTime &when = {}, double amount = 0)
    {
        conn.execute("INSERT INTO KISI (AD, TARIH, TUTAR, ADET, AKTIF) VALUES (:AD, :T, :TU, 1, :A)",
                     {{"AD", name}, {"T", when}, {"TU", amount}, {"A", true}});
    }
    // Opens a DataSet on the fixture connection and returns the AD column of every row in order.
    // The field is looked up as "ad", so the lookup must ignore case. Returns an empty list when
    // the query yields no rows.
    QStringList names(const QString &sql, const Params &p = {})
    {
        DataSet ds;
        ds.setConnection(&conn);
        ds.setCommandText(sql);
        ds.params() = p;
        ds.open();
        QStringList out;
        for (; !ds.eof(); ds.next())
            out << ds.fieldByName("ad")->asString();
        return out;
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    Connection conn;
};
} // namespace

// Seven names with Turkish dotted/dotless i, Ç and mixed case are inserted, then equality, LIKE,
// UPPER and IN are each checked to match by Turkish case rules.
TEST_P(ConnectionTest, TextComparesWithoutCaseByTurkishRules)
{
    for (const char *n : {"İSTANBUL", "ışık", "Çorum", "cuma", "Ilgaz", "zafer", "Ankara"})
        insert(QString::fromUtf8(n));
    // 'istanbul' finds "İSTANBUL" because Turkish upper-case of i is İ, not I.
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AD = 'istanbul'"), QStringList({QString::fromUtf8("İSTANBUL")}));
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AD = 'IŞIK'"), QStringList({QString::fromUtf8("ışık")}));
    // 'isik' must not match "ışık": the dotless ı and ş are different letters, not case or accent
    // variants.
    EXPECT_TRUE(names("SELECT AD FROM KISI WHERE AD = 'isik'").isEmpty());
    // Lower-case dotless ı matches upper-case I, so 'ılg%' finds "Ilgaz".
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AD LIKE 'ılg%'"), QStringList({"Ilgaz"}));
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE UPPER(AD) = 'ÇORUM'"), QStringList({QString::fromUtf8("Çorum")}));
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AD IN ('ANKARA','ZAFER') ORDER BY AD"),
              QStringList({"Ankara", "zafer"}));
    // Under Turkish order c sorts before ç, so "cuma" comes before "Çorum".
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AD IN ('cuma','ÇORUM') ORDER BY AD"),
              QStringList({"cuma", QString::fromUtf8("Çorum")}));
    // The unique index holds without case.
    try {
        // "Ankara" was already inserted, so "ankara" must violate UX_KISI_AD and surface as
        // ErrorKind::UniqueKey rather than a generic error.
        insert("ankara");
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::UniqueKey) << e.message().toStdString();
    }
}

// One row is written with a date, a float, an integer and a boolean. Each value must come back
// with its own kind and value when the row is selected by a bound date parameter.
TEST_P(ConnectionTest, ValuesRoundTripWithTheirKinds)
{
    const QDateTime when(QDate(2026, 12, 16), QTime(6, 30, 0));
    insert("a", when, 12.5);
    DataSet ds;
    ds.setConnection(&conn);
    ds.setCommandText("SELECT ID, AD, TARIH, TUTAR, ADET, AKTIF FROM KISI WHERE TARIH = :T");
    ds.setParam("T", when);
    ds.open();
    // The dataset here is not forward-only, so recordCount is expected to be a real count; compare
    // ForwardOnlyWalksOnce, where it is -1.
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName("tarih")->asDateTime(), when);
    EXPECT_EQ(ds.fieldByName("TARIH")->dataType(), FieldKind::DateTime);
    EXPECT_DOUBLE_EQ(ds.fieldByName("TUTAR")->asFloat(), 12.5);
    EXPECT_EQ(ds.fieldByName("ADET")->asInteger(), 1);
    EXPECT_TRUE(ds.fieldByName("AKTIF")->asBoolean());
    // The exact integer kind of an auto-increment key differs between back ends, so only its being
    // an integer kind is checked.
    EXPECT_TRUE(isIntegerKind(ds.fieldByName("ID")->dataType()));
    EXPECT_EQ(ds.findField("nope"), nullptr);
    // findField reports a missing name with nullptr while fieldByName throws, so callers choose
    // between the two forms.
    EXPECT_THROW(ds.fieldByName("nope"), nv::Error);
    // A day compares with the date literal of the back end.
    DataSet day;
    day.setConnection(&conn);
    // Row 'b' is written with the dialect's date literal instead of a bound QDateTime. It must
    // then be the only row that compares equal to that literal, because row 'a' holds 06:30 on the
    // same day.
    conn.execute("INSERT INTO KISI (AD, TARIH) VALUES ('b', " + conn.dialect().dateLiteral(when.date()) + ")");
    day.setCommandText("SELECT AD FROM KISI WHERE TARIH = " + conn.dialect().dateLiteral(when.date()));
    day.open();
    ASSERT_EQ(day.recordCount(), 1);
    EXPECT_EQ(day.fieldByName("AD")->asString(), "b");
    // Boolean literals compare with what the layer bound.
    const Dialect &d = conn.dialect();
    // Row 'b' got AKTIF only through the UPDATE with the dialect's false literal. Row 'a' got it
    // from a bound true, so the two literals must match the stored booleans both ways.
    conn.execute("UPDATE KISI SET AKTIF = " + d.falseLiteral() + " WHERE AD = 'b'");
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AKTIF = " + d.trueLiteral()), QStringList({"a"}));
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AKTIF = " + d.falseLiteral()), QStringList({"b"}));
}

// In forward-only mode the count is unknown up front (-1) and the cursor cannot move back.
TEST_P(ConnectionTest, ForwardOnlyWalksOnce)
{
    for (int i = 0; i < 5; ++i)
        insert(QString("n%1").arg(i));
    DataSet ds;
    ds.setConnection(&conn);
    ds.setForwardOnly(true);
    ds.setCommandText("SELECT AD FROM KISI ORDER BY AD");
    ds.open();
    EXPECT_EQ(ds.recordCount(), -1);
    QStringList seen;
    for (; !ds.eof(); ds.next())
        seen << ds.fieldByName("AD")->asString();
    EXPECT_EQ(seen, QStringList({"n0", "n1", "n2", "n3", "n4"}));
    // Moving back after a forward-only walk must raise an error rather than silently stay or
    // reposition.
    EXPECT_THROW(ds.prior(), nv::Error);
}

// A forward-only read gives each value as the driver's own query does, its first row and the
// later ones alike: nulls, empty and Turkish text, the ends of the integers, floats and bytes.
TEST_P(ConnectionTest, RowsReadGiveWhatTheDriversQueryGives)
{
    // A separate table DEGER covers memo, 64-bit integer, float, blob and bounded text columns; K
    // records the case index.
    const Dialect &d = conn.dialect();
    const bool pg = d.isPostgres();
    conn.execute("CREATE TABLE DEGER (K INTEGER, T " + d.columnType(FieldKind::WideMemo) + ", I "
                 + d.columnType(FieldKind::Largeint) + ", F " + d.columnType(FieldKind::Float)
                 + ", B " + d.columnType(FieldKind::Blob) + ", S "
                 + d.columnType(FieldKind::WideString, 40) + ")");
    struct Case {
        QVariant t, i, f, b, s;
    };
    // The four cases are: all nulls; empty and zero values; Turkish text, the largest qint64 and a
    // three-byte blob with a zero byte; and the smallest qint64, 1e300, a 1000-byte blob and a
    // text filling all 40 characters with ş.
    const QVariant null;
    const std::vector<Case> cases = {
        {null, null, null, null, null},
        {QString(""), qint64(0), 0.0, QByteArray(), QString(" ")},
        {QString::fromUtf8("İğüşçö ışık"), std::numeric_limits<qint64>::max(), -1.5,
         QByteArray("\x00\xff\x10", 3), QString::fromUtf8("Çağrı")},
        {pg ? QString("a b") : QString::fromUtf8("a\0b", 3), std::numeric_limits<qint64>::min(),
         1e300, QByteArray(1000, 'x'), QString(40, QChar(u'ş'))},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case &c = cases[k];
        conn.execute("INSERT INTO DEGER (K, T, I, F, B, S) VALUES (:K, :T, :I, :F, :B, :S)",
                     {{"K", int(k)}, {"T", c.t}, {"I", c.i}, {"F", c.f}, {"B", c.b}, {"S", c.s}});
    }
    // Each case once as the first row and once after it.
    for (size_t first = 0; first < cases.size(); ++first) {
        SCOPED_TRACE(first);
        const QString sql = QStringLiteral("SELECT K, T, I, F, B, S FROM DEGER ORDER BY "
                                           "CASE WHEN K = %1 THEN 0 ELSE 1 END, K DESC")
                                .arg(first);
        // One read at a time on the connection: the driver's rows first.
        std::vector<std::vector<QVariant>> bareRows;
        {
            // The bare query is run to its end and destroyed inside this block before openRows
            // starts, so only one read is active on the connection at a time.
            QSqlQuery bare(conn.qsql());
            bare.setForwardOnly(true);
            ASSERT_TRUE(bare.exec(sql)) << bare.lastError().text().toStdString();
            while (bare.next()) {
                bareRows.emplace_back();
                for (int i = 0; i < 6; ++i)
                    bareRows.back().push_back(bare.value(i));
            }
        }
        // The layer's reader must expose all six selected columns.
        auto rows = conn.openRows(sql, {}, true);
        ASSERT_EQ(rows->columns().size(), 6u);
        int row = 0;
        for (const auto &bare : bareRows) {
            SCOPED_TRACE(row);
            ASSERT_TRUE(rows->next());
            // Every other row taken whole, the others value by value.
            std::vector<QVariant> got(6);
            // Odd rows use takeValues and even rows use value(i), so both ways of reading are
            // compared against the driver.
            if (row % 2)
                got = rows->takeValues();
            else
                for (int i = 0; i < 6; ++i)
                    got[size_t(i)] = rows->value(i);
            for (int i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                const QVariant &want = bare[size_t(i)];
                const QVariant &v = got[size_t(i)];
                // QPSQL gives a positive bigint as an unsigned number; the layer reads it signed.
                if (!(pg && i == 2))
                    EXPECT_EQ(v.typeId(), want.typeId());
                EXPECT_EQ(v.isNull(), want.isNull());
                EXPECT_EQ(v, want) << v.toString().toStdString();
                // For strings, a null QString and an empty one compare equal as QVariant, so
                // null-ness of the text itself is checked separately.
                if (want.typeId() == QMetaType::QString)
                    EXPECT_EQ(v.toString().isNull(), want.toString().isNull());
            }
            ++row;
        }
        // The layer must yield exactly as many rows as the driver and then report no more.
        EXPECT_EQ(row, int(cases.size()));
        EXPECT_FALSE(rows->next());
    }
}

// On the report session, as the background fetch reads: a text the column had a few rows
// before (not only in the row before) shares that one's string; every value reads as the
// driver's query reads it, among many texts that never recur.
TEST_P(ConnectionTest, ReportRowsShareTheStringOfATextTheColumnHadAFewRowsBefore)
{
    // Checks string sharing across rows on the report connection: a repeated city value must reuse
    // the same QString storage, while a note column of texts that never repeat reads correctly
    // alongside it.
    const Dialect &d = conn.dialect();
    conn.execute("CREATE TABLE TEKRAR (K INTEGER, SEHIR " + d.columnType(FieldKind::WideString, 40)
                 + ", NOTU " + d.columnType(FieldKind::WideString, 40) + ")");
    const QStringList cities = {QString::fromUtf8("İzmir"), "Ankara", QString::fromUtf8("Muğla"),
                                "Van", ""};
    // The 600 inserts run in one transaction and are committed before the report role is given.
    conn.beginTrans();
    for (int k = 0; k < 600; ++k) {
        // A city cycling through five, a null among them; a note that never recurs.
        const QVariant city = k % 97 == 3 ? QVariant() : QVariant(cities[k % cities.size()]);
        // The note is built from k * 7919, so no two rows share a note and the note column never
        // gets a repeat to share.
        conn.execute("INSERT INTO TEKRAR (K, SEHIR, NOTU) VALUES (:K, :S, :N)",
                     {{"K", k}, {"S", city}, {"N", QString::fromUtf8("not %1 ş").arg(k * 7919)}});
    }
    conn.commitTrans();
    // Row data is read through conn.reportTwin() below, after giveReportRole has been called on
    // this connection.
    db->giveReportRole(conn);
    const QString sql = QStringLiteral("SELECT K, SEHIR, NOTU FROM TEKRAR ORDER BY K");
    std::vector<std::vector<QVariant>> bare;
    {
        QSqlQuery q(conn.qsql());
        q.setForwardOnly(true);
        ASSERT_TRUE(q.exec(sql));
        while (q.next())
            bare.push_back({q.value(0), q.value(1), q.value(2)});
    }
    auto rows = conn.reportTwin()->openRows(sql, {}, true);
    std::vector<std::vector<QVariant>> got;
    while (rows->next())
        got.push_back(rows->takeValues());
    ASSERT_EQ(got.size(), bare.size());
    // Maps each city to the set of data pointers of its strings across all rows. Sharing means
    // each set holds one pointer.
    std::map<QString, std::set<const QChar *>> strings;
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        for (size_t i = 0; i < 3; ++i) {
            // QPSQL and the layer read an integer column, and a null, with kinds of their own.
            if (i > 0 && !bare[k][i].isNull()) {
                EXPECT_EQ(got[k][i].typeId(), bare[k][i].typeId());
            }
            EXPECT_EQ(got[k][i].isNull(), bare[k][i].isNull());
            EXPECT_EQ(got[k][i].toString(), bare[k][i].toString());
        }
        const QString city = got[k][1].toString();
        // Null and empty cities are left out, since an empty QString's data pointer says nothing
        // about sharing.
        if (!got[k][1].isNull() && !city.isEmpty())
            strings[city].insert(city.constData());
    }
    // The four non-empty cities must all appear, and each must map to exactly one pointer over all
    // 600 rows.
    ASSERT_EQ(strings.size(), 4u);
    for (const auto &[city, at] : strings)
        EXPECT_EQ(at.size(), 1u) << city.toStdString();
}

// The datasets' statements are kept prepared: a run while another of the same text is being
// read, a change made by another connection (rows, a column) and other values all read as a
// statement prepared anew would.
TEST_P(ConnectionTest, AStatementKeptPreparedReadsWhatIsThereNow)
{
    // Two rows are inserted first so that each later read has known content to compare against.
    insert("a");
    insert("b");
    const QString all = QStringLiteral("SELECT * FROM KISI ORDER BY AD");
    EXPECT_EQ(names(all), QStringList({"a", "b"}));

    // A forward-only dataset is opened but not yet read. The same SQL text is then run again
    // through names(), so a kept statement must not be shared with a read still in progress.
    DataSet reading;
    reading.setConnection(&conn);
    reading.setForwardOnly(true);
    reading.setCommandText(all);
    reading.open();
    EXPECT_EQ(names(all), QStringList({"a", "b"})) << "the same text while the first is read";
    QStringList first;
    for (; !reading.eof(); reading.next())
        first << reading.fieldByName("AD")->asString();
    EXPECT_EQ(first, QStringList({"a", "b"}));
    reading.close();

    // A second Connection to the same database changes rows and then adds a column. The statements
    // the first connection keeps prepared must still see the current table.
    Connection other;
    other.setConnectionString(db->connectionString());
    other.execute("INSERT INTO KISI (AD) VALUES ('c')");
    EXPECT_EQ(names(all), QStringList({"a", "b", "c"}));
    other.execute("ALTER TABLE KISI ADD COLUMN NOTU " + conn.dialect().columnType(FieldKind::WideString, 10));
    other.execute("UPDATE KISI SET NOTU = 'yeni' WHERE AD = 'c'");
    DataSet widened;
    widened.setConnection(&conn);
    widened.setCommandText(all);
    widened.open();
    // The widened dataset must see the column added by the other connection, and the last row
    // ('c') must carry the value set there.
    ASSERT_NE(widened.findField("NOTU"), nullptr);
    widened.last();
    EXPECT_EQ(widened.fieldByName("NOTU")->asString(), "yeni");

    const QString one = QStringLiteral("SELECT * FROM KISI WHERE AD = :AD");
    // The same parameterised text run with three values: "a" and "c" exist, and "x" gives no rows.
    for (const char *name : {"a", "c", "x"})
        EXPECT_EQ(names(one, {{"AD", name}}), QString(name) == "x" ? QStringList() : QStringList{name});

    // Every statement goes alone: the server refuses a text of two commands.
    if (GetParam() == nvtest::Backend::PostgreSQL)
        EXPECT_THROW(conn.execute("UPDATE KISI SET ADET = 2; DELETE FROM KISI"), nv::db::DbError);
    // The rows are still there after the multi-command text, so none of its parts ran on
    // PostgreSQL.
    EXPECT_EQ(names(all).size(), 3);
}

// A text whose only plan is the oldest when the session holds the most it keeps: the plan for
// new parameter kinds is made from the text itself, and the text is run again after it.
TEST_P(ConnectionTest, AStatementRunsOnWhenItsOwnPlanIsTheOneDropped)
{
    // The echo text is prepared first with an integer parameter. Then kMaxPrepared - 1 other texts
    // are run, so the session holds kMaxPrepared plans with echo's the oldest.
    const QString echo = QStringLiteral("SELECT :V AS V");
    // runQuery with the third argument true returns a QSqlQuery that is read from its first row
    // here; an empty result yields a null QVariant.
    const auto read = [&](const QString &sql, const Params &p) {
        QSqlQuery q = conn.runQuery(sql, p, true);
        return q.next() ? q.value(0) : QVariant();
    };
    EXPECT_EQ(read(echo, {{"V", 1}}).toInt(), 1);
    for (int i = 1; i < nv::db::postgres::Session::kMaxPrepared; ++i)
        ASSERT_EQ(read(QStringLiteral("SELECT %1 AS V").arg(i), {}).toInt(), i);
    // Doubles need a plan for a new parameter kind while echo's own plan is the one evicted. Each
    // value must still echo back exactly.
    for (const double v : {2.5, 3.5, 4.5})
        EXPECT_DOUBLE_EQ(read(echo, {{"V", v}}).toDouble(), v);
    // Switching back to an integer after the doubles must also work.
    EXPECT_EQ(read(echo, {{"V", 5}}).toInt(), 5);
}

TEST_P(ConnectionTest, ErrorKindsAndTransactions)
{
    // Each case expects either a specific ErrorKind or Other. A statement that succeeds counts as
    // a failure only when a specific kind was expected.
    struct Case
    {
        const char *sql;
        ErrorKind kind;
    } cases[] = {
        {"INSERT INTO KISI (AD) VALUES (NULL)", ErrorKind::Other}, // AD may be null
        {"SELECT NOPE FROM KISI", ErrorKind::Other},
    };
    for (const Case &c : cases) {
        try {
            conn.execute(c.sql);
            if (c.kind != ErrorKind::Other)
                ADD_FAILURE() << c.sql;
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.sql;
        }
    }
    // A NOT NULL violation must be classified as ErrorKind::NotNull on every back end.
    conn.execute("CREATE TABLE NN (A INTEGER NOT NULL)");
    try {
        conn.execute("INSERT INTO NN (A) VALUES (NULL)");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::NotNull);
    }
    // A failing check is an ordinary error: the connection and its transaction stay.
    conn.execute("CREATE TABLE CK (A INTEGER CHECK (A > 0))");
    // The failing CHECK runs inside a transaction to show that the error neither closes the
    // connection nor ends the transaction.
    conn.beginTrans();
    try {
        conn.execute("INSERT INTO CK (A) VALUES (-1)");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Other) << e.message().toStdString();
    }
    EXPECT_TRUE(conn.isOpen());
    EXPECT_TRUE(conn.inTransaction());
    conn.rollbackTrans();
    // One insert is rolled back and one is committed. The final query filters out any empty AD, so
    // only "kept" should remain.
    conn.beginTrans();
    insert("rolled back");
    conn.rollbackTrans();
    conn.beginTrans();
    insert("kept");
    conn.commitTrans();
    EXPECT_EQ(names("SELECT AD FROM KISI WHERE AD <> ''"), QStringList({"kept"}));
}

// After an explicit close, the next statement opens the connection again by itself, and
// onAfterConnect fires exactly once for that reopen.
TEST_P(ConnectionTest, ReopensOnTheNextStatementAfterAClose)
{
    int connects = 0;
    conn.onAfterConnect = [&](Connection &) { ++connects; };
    conn.close();
    insert("x");
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(conn.isOpen());
}

// The test learns this session's backend process id and ends it from a second connection. The next
// statement must then report ErrorKind::ConnectionLost and leave the connection closed.
TEST_P(ConnectionTest, LostConnectionIsTold)
{
    if (GetParam() != TB::PostgreSQL)
        GTEST_SKIP() << "a file does not go away";
    DataSet pid;
    pid.setConnection(&conn);
    pid.setCommandText("SELECT pg_backend_pid() AS P");
    pid.open();
    const int backend = pid.fieldByName("P")->asInteger();
    Connection killer;
    killer.setConnectionString(db->connectionString());
    killer.execute(QString("SELECT pg_terminate_backend(%1)").arg(backend));
    try {
        insert("after");
        FAIL() << "statement on a dead connection succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::ConnectionLost) << e.message().toStdString();
    }
    EXPECT_FALSE(conn.isOpen());
    // The statement after the failure reconnects on its own. "after" was never written, so only
    // "after reconnect" is in the table.
    insert("after reconnect");
    EXPECT_EQ(names("SELECT AD FROM KISI"), QStringList({"after reconnect"}));
}

TEST_P(ConnectionTest, ATransactionWhoseConnectionIsLostCommitsNothing)
{
    // Runs a call that must throw ConnectionLost, and requires the message to contain the Turkish
    // connection text.
    auto expectLost = [](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::ConnectionLost) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("Bağlantı ")));
        }
    };
    const struct
    {
        const char *name;
        bool commit;
    } ends[] = {{"commit", true}, {"rollback", false}};
    // Runs once ending with commit and once with rollback. Both times the transaction is nested
    // two levels deep and the connection is lost in the middle.
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        int committed = 0;
        conn.beginTrans();
        conn.beginTrans();
        insert(QString("before ") + end.name);
        conn.afterCommit([&] { ++committed; });
        // loseConnection runs inside ASSERT_NO_FATAL_FAILURE so a fatal assertion inside the
        // helper stops this test here.
        ASSERT_NO_FATAL_FAILURE(nvtest::loseConnection(conn));
        // Every further statement of it fails; none reconnects and runs on its own.
        expectLost([&] { insert("after"); });
        expectLost([&] { insert("after"); });
        // Even a nested begin fails instead of reconnecting, and the transaction stays open.
        expectLost([&] { conn.beginTrans(); });
        EXPECT_TRUE(conn.inTransaction());
        EXPECT_FALSE(conn.isOpen());
        // Each commitTrans throws, yet each still ends one level. After the first, one level is
        // left; after the second, none. A rollback does not throw.
        if (end.commit) {
            expectLost([&] { conn.commitTrans(); });
            EXPECT_TRUE(conn.inTransaction()) << "the outer level is still to end";
            expectLost([&] { conn.commitTrans(); });
        } else {
            conn.rollbackTrans();
        }
        EXPECT_FALSE(conn.inTransaction());
        // The afterCommit step registered before the loss never runs, since nothing was committed.
        EXPECT_EQ(committed, 0);
        // Outside it the next statement reconnects.
        insert(QString("next ") + end.name);
    }
    // Only the rows written after each lost transaction ended remain; neither "before" row
    // survived.
    EXPECT_EQ(names("SELECT AD FROM KISI ORDER BY ID"), QStringList({"next commit", "next rollback"}));
}

// Quiet transactions, and anything nested in them, raise no begin/commit/rollback events.
// afterCommit steps wait for the outermost commit, are dropped by a rollback, and run at once when
// no transaction is open.
TEST_P(ConnectionTest, OnlyACallersTransactionRaisesTheEvents)
{
    QStringList events;
    conn.onBeginTransComplete = [&](Connection &) { events << "begin"; };
    conn.onCommitTransComplete = [&](Connection &) { events << "commit"; };
    conn.onRollbackTransComplete = [&](Connection &, const QString &) { events << "rollback"; };
    QStringList steps;
    // The layer's own transaction, and a caller's begun inside it, raise nothing.
    conn.beginTrans(TransactionEvents::Quiet);
    conn.beginTrans();
    insert("a");
    conn.afterCommit([&] { steps << "a"; });
    conn.commitTrans();
    EXPECT_TRUE(steps.isEmpty()) << "waits for the outermost commit";
    conn.commitTrans();
    conn.beginTrans(TransactionEvents::Quiet);
    conn.rollbackTrans();
    EXPECT_TRUE(events.isEmpty()) << events.join(",").toStdString();
    // A caller's transaction raises its begin and its end; a nested level adds a begin only.
    conn.beginTrans();
    {
        TransactionScope scope(conn);
        insert("b");
        scope.commit();
    }
    conn.afterCommit([&] { steps << "b"; });
    conn.commitTrans();
    // This transaction is rolled back, so the "dropped" step never runs and "rollback" is raised.
    conn.beginTrans();
    conn.afterCommit([&] { steps << "dropped"; });
    conn.rollbackTrans();
    // No transaction is open here, so the step runs immediately.
    conn.afterCommit([&] { steps << "at once"; });
    EXPECT_EQ(events, QStringList({"begin", "commit", "begin", "rollback"}));
    EXPECT_EQ(steps, QStringList({"a", "b", "at once"}));
    EXPECT_EQ(names("SELECT AD FROM KISI ORDER BY ID"), QStringList({"a", "b"}));
}

// A second TestDatabase under another directory is a separate database: the first one's KISI table
// is not visible from it.
TEST_P(ConnectionTest, EachDatabaseIsItsOwnSchemaOrFile)
{
    insert("mine");
    nvtest::TestDatabase other(GetParam(), home.path() + "other/");
    Connection c2;
    c2.setConnectionString(other.connectionString());
    EXPECT_THROW(c2.execute("SELECT * FROM KISI"), DbError);
    if (GetParam() == TB::SQLite) {
        // The setup file is attached as KESRASETUP beside the company file.
        conn.execute("CREATE TABLE KESRASETUP.LANGCODE (KODU VARCHAR(5))");
        conn.execute("INSERT INTO KESRASETUP.LANGCODE (KODU) VALUES ('tr')");
        EXPECT_TRUE(QFile::exists(home.path() + "DB/KESRASETUP.DB"));
        DataSet wal;
        wal.setConnection(&conn);
        wal.setCommandText("PRAGMA journal_mode");
        wal.open();
        EXPECT_EQ(wal.fields(0)->asString(), "wal");
    } else {
        Connection missing;
        // On PostgreSQL, naming a schema that does not exist must fail at open.
        missing.setConnectionString(QString(db->connectionString()).replace(db->name(), "no_such_schema"));
        EXPECT_THROW(missing.open(), DbError);
    }
}

// The first start sets the connection string from inside the open's before-connect event: an
// open asked for there returns at once, the outer one connects, and what waits for the open runs
// after it, once.
TEST_P(ConnectionTest, AnOpenInsideTheOpenWaitsForTheOuterOne)
{
    // The connection has no connection string until onBeforeConnect sets it. The nested open()
    // there must return without connecting, and the step registered with afterOpen runs once,
    // after the outer open has finished.
    Connection c;
    int steps = 0;
    bool openInside = true;
    c.onBeforeConnect = [&](Connection &self) {
        self.setConnectionString(db->connectionString());
        self.open();
        openInside = self.isOpen();
        self.afterOpen([&] {
            EXPECT_TRUE(c.isOpen());
            EXPECT_FALSE(c.opening());
            ++steps;
        });
        EXPECT_EQ(steps, 0);
    };
    c.open();
    // The nested open did not connect, since openInside was recorded false.
    EXPECT_FALSE(openInside);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(steps, 1);
    // Outside an open the step runs at once.
    c.afterOpen([&] { ++steps; });
    EXPECT_EQ(steps, 2);
    // A failed open drops what waited for it.
    Connection failing;
    failing.onBeforeConnect = [&](Connection &self) { self.afterOpen([&] { ++steps; }); };
    EXPECT_THROW(failing.open(), DbError);
    failing.onBeforeConnect = nullptr;
    failing.setConnectionString(db->connectionString());
    failing.open();
    EXPECT_EQ(steps, 2);
}

// A second try within the back-off fails with the first one's failure and reaches no server:
// one that listens there by then sees no connection.
TEST(ConnectionBackoff, ASecondTryRightAfterAFailureFailsAtOnce)
{
    // The first open fails because nothing listens on the unused port.
    const quint16 port = nvtest::HttpStub::unusedPort();
    Connection c;
    c.setConnectionString(
        QStringLiteral("Provider=PostgreSQL;User ID=x;Initial Catalog=a;Data Source=127.0.0.1\\x,%1")
            .arg(port));
    EXPECT_THROW(c.open(), DbError);
    // A back-off that no load between the two tries outlasts; the defaults come back after.
    struct Backoff
    {
        // The back-off is raised for the second try, and the destructor puts back the values
        // passed in ~Backoff when the test ends.
        Backoff() { Connection::setConnectBackoff(600000, 3); }
        ~Backoff() { Connection::setConnectBackoff(3000, 3); }
    } backoff;
    // The test then starts listening on that port. If the second open dialed out, the server would
    // see a pending connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    try {
        c.open();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::ConnectFailed);
    }
    // A zero timeout checks only for an already-pending connection, which must not exist.
    EXPECT_FALSE(server.waitForNewConnection(0)) << "the second try reached the server";
}

// The back-end name is used as the parameter suffix in each test name.
INSTANTIATE_TEST_SUITE_P(Backends, ConnectionTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// Words with Turkish letters are stored through the layer's collation, and the index must then
// pass SQLite's integrity check. A plain QSQLITE connection without that collation must refuse the
// statements that need it rather than read the index in a different order.
TEST(SqliteCollation, OursOrdersTheIndexAndAToolWithoutItRefusesInsteadOfMisreading)
{
    nvtest::TempHome home;
    nvtest::TestDatabase db(nvtest::Backend::SQLite, home.path());
    {
        Connection c;
        c.setConnectionString(db.connectionString());
        const Dialect &d = c.dialect();
        c.execute("CREATE TABLE SOZ (ID INTEGER PRIMARY KEY, AD " +
                  d.columnType(FieldKind::WideString, 30) + ", NOT1 " +
                  d.columnType(FieldKind::WideMemo) + ")");
        c.execute("CREATE UNIQUE INDEX UX_SOZ_AD ON SOZ (AD)");
        int n = 0;
        // Inserts 21 words, with the same word bound to AD and NOT1. The lookup below then finds
        // 'ÇINAR' by AD and 'izmir' by NOT1, which makes two rows.
        for (const char *w : {"çiçek", "Çınar", "ılık", "İzmir", "ışık", "IRMAK", "istanbul",
                              "öğrenci", "Ördek", "şeker", "Şimşek", "ürün", "Üzüm", "ağaç",
                              "zeytin", "Zafer", "cadde", "Ceviz", "dere", "Dağ", "Ilgaz"})
            c.execute("INSERT INTO SOZ (ID, AD, NOT1) VALUES (:ID, :AD, :AD)",
                      {{"ID", ++n}, {"AD", QString::fromUtf8(w)}});
        DataSet check;
        check.setConnection(&c);
        check.setCommandText("PRAGMA integrity_check");
        check.open();
        EXPECT_EQ(check.fields(0)->asString(), "ok");
        DataSet found;
        found.setConnection(&c);
        found.setCommandText("SELECT ID FROM SOZ WHERE AD = 'ÇINAR' OR NOT1 = 'izmir' ORDER BY ID");
        found.open();
        EXPECT_EQ(found.recordCount(), 2);
    }
    // Another program on the same file, without our collation: the statements that need it
    // are refused, none reads the index in an order of its own.
    const QString name = QStringLiteral("plain_sqlite_tool");
    {
        // The plain connection gets its own name so it does not replace Qt's default connection,
        // and it is removed by that name after the block closes it.
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", name);
        plain.setDatabaseName(db.name());
        ASSERT_TRUE(plain.open());
        // An integrity check, an equality on AD and an insert into the indexed AD column each need
        // the collation. Each must fail with "no such collation sequence".
        for (const char *sql : {"PRAGMA integrity_check",
                                "SELECT ID FROM SOZ WHERE AD = 'cadde'",
                                "INSERT INTO SOZ (ID, AD) VALUES (99, 'CADDE')"}) {
            QSqlQuery q(plain);
            const bool ok = q.exec(QString::fromLatin1(sql));
            EXPECT_FALSE(ok) << sql;
            EXPECT_TRUE(q.lastError().text().contains("no such collation sequence"))
                << sql << ": " << q.lastError().text().toStdString();
        }
        // What needs no collation still works.
        QSqlQuery q(plain);
        // Ordering by the integer key needs no collation, so all 21 rows are still readable.
        ASSERT_TRUE(q.exec("SELECT ID FROM SOZ ORDER BY ID")) << q.lastError().text().toStdString();
        int rows = 0;
        while (q.next())
            ++rows;
        EXPECT_EQ(rows, 21);
        plain.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(SqliteFunctions, StayAfterAReconnect)
{
    nvtest::TempHome home;
    nvtest::TestDatabase db(nvtest::Backend::SQLite, home.path());
    Connection c;
    c.setConnectionString(db.connectionString());
    // A one-argument scalar function that doubles its integer argument is registered on the
    // connection.
    registerSqliteFunction(c, "IKIKATI", 1, [](const QVariantList &a) { return a[0].toInt() * 2; });
    auto value = [&] {
        DataSet ds;
        ds.setConnection(&c);
        ds.setCommandText("SELECT IKIKATI(21) AS V");
        ds.open();
        return ds.fields(0)->asInteger();
    };
    EXPECT_EQ(value(), 42);
    // After close, the next dataset opens a new SQLite connection. The function must still be
    // registered there, so IKIKATI(21) gives 42 again.
    c.close();
    EXPECT_EQ(value(), 42);
}

// Company and setup files hold guests, user hashes and protected settings: they and their -wal
// and -shm files are made readable by their owner only, whatever the umask.
TEST(SqliteFiles, NewFilesAreTheOwnersOnly)
{
    nvtest::TempHome home;
    QDir().mkpath(home.path() + "DB");
    const QString file = home.path() + "DB/YENI.db";
    // A umask of 022 would normally leave new files 0644; the layer must still produce 0600. The
    // old umask is put back at the end of the test.
    const mode_t old = ::umask(022);
    {
        Connection c;
        c.setConnectionString("Provider=SQLite;Data Source=" + file);
        c.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY)");
        // Writing to the attached setup schema creates its file and WAL file next to the company
        // file.
        c.execute("CREATE TABLE KESRASETUP.S (ID INTEGER PRIMARY KEY)");
        c.execute("INSERT INTO T (ID) VALUES (1)");
        c.execute("INSERT INTO KESRASETUP.S (ID) VALUES (1)");
        for (const QString &name : {file, file + "-wal", file + "-shm",
                                    home.path() + "DB/KESRASETUP.db",
                                    home.path() + "DB/KESRASETUP.db-wal"}) {
            SCOPED_TRACE(name.toStdString());
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
            // Only the permission bits are compared: owner read and write, nothing for group or
            // others.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    ::umask(old);
}

// autoincrementColumn must return the unquoted name of the column declared INTEGER PRIMARY KEY
// AUTOINCREMENT, whatever quoting or spacing is used. It must return an empty string when there is
// no AUTOINCREMENT or the type is not INTEGER.
TEST(SqliteAutoincrement, TheDeclaredColumnIsFoundWhateverItsQuotingAndNoOther)
{
    const struct {
        const char *create;
        const char *column;
    } cases[] = {
        {"CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, AD TEXT)", "ID"},
        {"CREATE TABLE T (AD TEXT, \"Kayıt No\" integer primary key autoincrement)", "Kayıt No"},
        {"CREATE TABLE T (AD TEXT,[SIRA] INTEGER PRIMARY KEY AUTOINCREMENT)", "SIRA"},
        {"CREATE TABLE T (`a\"b` INTEGER CONSTRAINT PK PRIMARY KEY AUTOINCREMENT)", "a\"b"},
        {"CREATE TABLE T (\"x\"\"y\" INTEGER PRIMARY KEY AUTOINCREMENT)", "x\"y"},
        {"CREATE TABLE T(KAYITID INTEGER\n  PRIMARY KEY   AUTOINCREMENT, ID INTEGER)", "KAYITID"},
        {"CREATE TABLE T (ID INTEGER PRIMARY KEY, AD TEXT)", ""},
        {"CREATE TABLE T (ID BIGINT PRIMARY KEY AUTOINCREMENT)", ""},
    };
    // Quoting with double quotes, brackets and backticks, doubled inner quotes, and newlines or
    // runs of spaces are all covered.
    for (const auto &c : cases)
        EXPECT_EQ(nv::db::sqlite::autoincrementColumn(QString::fromUtf8(c.create)),
                  QString::fromUtf8(c.column))
            << c.create;
}

namespace {
// An open connection to a SQLite file of its own.
struct SqliteFile {
    // The members are built in declaration order: home before db, which uses home's path, and conn
    // last, opened on db here.
    SqliteFile()
    {
        conn.setConnectionString(db.connectionString());
        conn.open();
    }
    nvtest::TempHome home;
    nvtest::TestDatabase db{TB::SQLite, home.path()};
    Connection conn;
};
} // namespace

// KAYITID ends in "ID" and a plain ID column sits beside it. Only KAYITID may be marked identity,
// both by readTableInfo and by SchemaReader.
TEST(SqliteAutoincrement, OnlyTheDeclaredColumnIsAnIdentityNotOneEndingLikeIt)
{
    SqliteFile lite;
    Connection &conn = lite.conn;
    conn.execute("CREATE TABLE OTO (KAYITID INTEGER PRIMARY KEY AUTOINCREMENT, ID INTEGER, AD TEXT)");
    const TableInfo info = readTableInfo(conn, "OTO");
    ASSERT_EQ(info.columns.size(), 3);
    EXPECT_TRUE(info.column("KAYITID")->identity);
    EXPECT_FALSE(info.column("ID")->identity);
    EXPECT_FALSE(info.column("AD")->identity);
    const auto reader = SchemaReader::create(conn);
    EXPECT_TRUE(reader->column("OTO", "KAYITID")->identity);
    EXPECT_FALSE(reader->column("OTO", "ID")->identity);
}

TEST(SqliteRows, RepeatedTextsShareTheirStringAndEveryValueReadsAsStored)
{
    SqliteFile lite;
    Connection &conn = lite.conn;
    conn.execute("CREATE TABLE R (K INTEGER, T TEXT)");
    // Runs, a null and a number between equal texts, empty and long texts, then a stretch of
    // texts that keep changing followed by a long run.
    std::vector<QVariant> values = {QString::fromUtf8("İzmir"), QString::fromUtf8("İzmir"),
                                    QString::fromUtf8("İzmir"), QString("Ankara"), QVariant(),
                                    QString("Ankara"), qint64(42), QString("42"), QString(""),
                                    QString(""), QString(300, QChar(u'ş')),
                                    QString(300, QChar(u'ş'))};
    for (int i = 0; i < 20; ++i)
        values.push_back(QString("a%1").arg(i));
    for (int i = 0; i < 300; ++i)
        values.push_back(QString("b"));
    values.push_back(QString("c"));
    values.push_back(QString("c"));
    conn.beginTrans();
    for (size_t k = 0; k < values.size(); ++k)
        conn.execute("INSERT INTO R (K, T) VALUES (:K, :T)", {{"K", int(k)}, {"T", values[k]}});
    conn.commitTrans();
    const QString sql = QStringLiteral("SELECT K, T FROM R ORDER BY K");
    std::vector<QVariant> bare;
    {
        QSqlQuery q(conn.qsql());
        q.setForwardOnly(true);
        ASSERT_TRUE(q.exec(sql));
        while (q.next())
            bare.push_back(q.value(1));
    }
    ASSERT_EQ(bare.size(), values.size());
    auto rows = conn.openRows(sql, {}, true);
    std::vector<QVariant> got;
    while (rows->next())
        got.push_back(rows->takeValues().at(1));
    ASSERT_EQ(got.size(), values.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        // The number 42 went into a TEXT column, so the driver's value decides the expected kind;
        // the layer must only agree with it.
        EXPECT_EQ(got[k].typeId(), bare[k].typeId());
        EXPECT_EQ(got[k].isNull(), bare[k].isNull());
        EXPECT_EQ(got[k], bare[k]);
    }
    // Two values share storage when their QString data pointers are equal.
    const auto same = [&](size_t a, size_t b) {
        return got[a].toString().constData() == got[b].toString().constData();
    };
    // A run is kept once, and a column that stopped repeating is compared again later.
    EXPECT_TRUE(same(0, 1));
    EXPECT_TRUE(same(0, 2));
    // Rows 2 and 3 differ ("İzmir" versus "Ankara"), so they cannot share.
    EXPECT_FALSE(same(2, 3));
    // lastC is 333. Rows 332 and 333 are both "c", rows 330 and 331 are both "b", and rows 331 and
    // 332 differ.
    const size_t lastC = values.size() - 1;
    // Sharing is found again after twenty distinct texts and a long run, so a column that stopped
    // repeating is checked again later.
    EXPECT_TRUE(same(lastC - 1, lastC));
    EXPECT_TRUE(same(lastC - 3, lastC - 2));
    EXPECT_FALSE(same(lastC - 2, lastC - 1));
}

// The server's text form of numbers, dates and timestamps reads as Qt reads it, bit for bit:
// the plain forms read directly and every other one (signs, blanks, NaN, Infinity, a number out
// of range, a day that does not exist, BC, a fraction of a second) among them.
TEST(PgValues, NumbersAndDatesReadAsQtReadsThem)
{
    using nv::db::postgres::valueOfText;
    LocalDates dates;
    // valueOfText decodes a PostgreSQL text-format value of the given type oid. The expected value
    // for each oid comes from Qt's QByteArray and QDateTime parsing.
    const auto read = [&](unsigned oid, const QByteArray &text) {
        return valueOfText(oid, text.constData(), int(text.size()), dates);
    };
    // Comparing raw bytes makes NaN equal NaN and tells -0 from 0, which a double comparison would
    // not.
    const auto bits = [](double x) {
        return QByteArray(reinterpret_cast<const char *>(&x), sizeof x).toHex();
    };
    for (const char *t : {"0", "7", "-32768", "32767", "2147483647", "-2147483648", "2147483648",
                          "4294967295", "+5", " 5", "", "12a", "-", "007"}) {
        SCOPED_TRACE(t);
        // These three oids must always give an Int equal to QByteArray::toInt. Out-of-range,
        // signed, spaced and malformed inputs therefore give 0 just as Qt does.
        for (unsigned oid : {21u, 23u, 26u}) {
            const QVariant v = read(oid, t);
            EXPECT_EQ(v.typeId(), QMetaType::Int);
            EXPECT_EQ(v.toInt(), QByteArray(t).toInt());
        }
    }
    for (const char *t : {"9223372036854775807", "-9223372036854775808", "9223372036854775808",
                          "0", "-1", "+1", "1.5"}) {
        SCOPED_TRACE(t);
        // This oid gives a LongLong. "1.5" and the overflowing value must both become whatever
        // toLongLong gives.
        const QVariant v = read(20, t);
        EXPECT_EQ(v.typeId(), QMetaType::LongLong);
        EXPECT_EQ(v.toLongLong(), QByteArray(t).toLongLong());
    }
    for (const char *t :
         {"1.5", "-0", "0", "NaN", "Infinity", "-Infinity", "1e300", "1e400", "-1e400", "5e-324",
          "1e-400", "2.5e-07", "0.1", "123.4500", "1e+20", "-1.5E-3", ".5", "5.", "1e", "-", "",
          "2.2250738585072011e-308", "9007199254740993", "0.30000000000000004", " 1", "1,5",
          "0x10", "1_000"}) {
        SCOPED_TRACE(t);
        for (unsigned oid : {700u, 701u, 1700u}) {
            const QVariant v = read(oid, t);
            EXPECT_EQ(v.typeId(), QMetaType::Double);
            EXPECT_EQ(bits(v.toDouble()), bits(QByteArray(t).toDouble()));
        }
    }
    for (const char *t : {"2024-03-04 08:01:02", "0001-01-01 00:00:00", "9999-12-31 23:59:59",
                          "2024-02-29 12:00:00", "2023-02-29 12:00:00", "2024-13-01 12:00:00",
                          "2024-03-04 08:60:00", "2024-03-04 08:01:60",
                          "2024-03-04 08:01:02.5", "2024-03-04 08:01:02.123456", "infinity",
                          "10000-01-01 00:00:00", "0044-03-15 12:00:00 BC", "2024-3-04 08:01:02",
                          "2024-03-04 08:1:002", "2024-03-04 08:01:0x"}) {
        SCOPED_TRACE(t);
        QByteArray iso(t);
        // Qt's ISO parser wants a 'T' between date and time, so position 10 is replaced. For
        // example, "2024-03-04 08:01:02" becomes "2024-03-04T08:01:02".
        if (iso.size() > 10)
            iso[10] = 'T';
        const QDateTime want = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
        const QDateTime got = read(1114, t).toDateTime();
        // Invalid dates such as 2023-02-29, a 60th minute or second, BC, and five-digit years must
        // be invalid for both parsers.
        EXPECT_EQ(got.isValid(), want.isValid());
        EXPECT_EQ(got.date(), want.date());
        EXPECT_EQ(got.time(), want.time());
    }
    for (const char *t : {"2024-03-04", "0001-01-01", "9999-12-31", "2024-02-29", "2023-02-29",
                          "2024-00-10", "infinity", "0044-03-15 BC", "10000-01-01", "2024-3-04"}) {
        SCOPED_TRACE(t);
        // Dates are read as a QDateTime. A valid date must have midnight as its time, while an
        // invalid one only has to match Qt's date.
        const QDate want = QDate::fromString(QString::fromLatin1(t), Qt::ISODate);
        const QDateTime got = read(1082, t).toDateTime();
        EXPECT_EQ(got.date(), want);
        if (want.isValid()) {
            EXPECT_EQ(got.time(), QTime(0, 0));
        }
    }
}
