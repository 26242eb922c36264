// A detail under cached updates on both back ends: the rows it has changes in stay aside while
// its master moves, come back when the master returns, are written with the rows in hand in one
// transaction and are dropped by cancelUpdates or an explicit close.
#include "db_fixture.h"
#include "platform/db/dataset.h"

#include <QSqlQuery>

using namespace nv::db;

namespace
{

// Fixture whose createTables fills two tables and wires a detail to its master. The master is
// opened here; the detail is left closed, so each test can choose cached updates before opening
// it.
class DetailCacheTest : public BackendDbTest
{
protected:
    void createTables(const Dialect &d) override
    {
        conn.execute("CREATE TABLE KISI (ID INTEGER PRIMARY KEY, AD " +
                     d.columnType(FieldKind::WideString, 30) + ")");
        // ACIKLAMA is NOT NULL, so a row appended with a null text posts into the cache but fails
        // when it is written.
        conn.execute("CREATE TABLE HAREKET (HID INTEGER PRIMARY KEY, KISIID INTEGER, ACIKLAMA " +
                     d.columnType(FieldKind::WideString, 30) + " NOT NULL)");
        conn.execute("INSERT INTO KISI VALUES (1, 'ali'), (2, 'veli')");
        // By KISIID, 1 has a1 and a2 and 2 has v1; read by HID, the stored texts start as a1, a2,
        // v1.
        conn.execute("INSERT INTO HAREKET VALUES (1, 1, 'a1'), (2, 1, 'a2'), (3, 2, 'v1')");
        master.setConnection(&conn);
        master.setCommandText("SELECT * FROM KISI ORDER BY ID");
        master.open();
        detail.setConnection(&conn);
        // :ID takes the master's current ID, so the detail holds one KISI's rows at a time.
        detail.setCommandText("SELECT * FROM HAREKET WHERE KISIID = :ID ORDER BY HID");
        detail.setUpdateTable("HAREKET");
        detail.setMaster(&master);
    }

    QStringList texts()
    {
        QStringList out;
        for (int i = 0; i < detail.recordCount(); ++i)
            out << detail.fieldValue(i, 2).toString();
        return out;
    }

    // Reads through a second connection made from the same connection string, so it shows what
    // reached the database rather than the detail's cached rows.
    QStringList stored()
    {
        Connection other;
        other.setConnectionString(db->connectionString());
        QSqlQuery q = other.runQuery("SELECT ACIKLAMA FROM HAREKET ORDER BY HID", {}, true);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    void setText(const QString &text)
    {
        detail.edit();
        detail.fieldByName("ACIKLAMA")->setValue(text);
        detail.post();
    }

    void appendRow(int hid, int kisi, const QVariant &text)
    {
        detail.append();
        detail.fieldByName("HID")->setValue(hid);
        detail.fieldByName("KISIID")->setValue(kisi);
        detail.fieldByName("ACIKLAMA")->setValue(text);
        detail.post();
    }

    // Under ali: a1 edited, a2 deleted, a new row.
    void changeAli()
    {
        // Cached updates are switched on before open; posts then stay in the detail until they are
        // applied.
        detail.setCachedUpdates(true);
        detail.open();
        setText("a1x");
        // next moves from a1x to a2, which is deleted, so ali ends with a1x and the new a3 (HID
        // 10).
        detail.next();
        detail.deleteRecord();
        appendRow(10, 1, "a3");
    }

    // The same, then under veli: v1 edited.
    void changeBoth()
    {
        changeAli();
        // Moving the master sets ali's changed rows aside and shows veli's v1.
        master.next();
        setText("v1x");
    }

    DataSet master;
    DataSet detail;
};

} // namespace

TEST_P(DetailCacheTest, ChangedRowsComeBackWhenTheMasterReturns)
{
    changeAli();
    master.next();
    EXPECT_EQ(texts(), QStringList({"v1"}));
    EXPECT_TRUE(detail.hasPendingUpdates());
    // Turning cached updates off is refused while changes are pending.
    EXPECT_THROW(detail.setCachedUpdates(false), nv::Error);
    setText("v1x");

    master.first();
    EXPECT_EQ(texts(), QStringList({"a1x", "a3"}));
    EXPECT_EQ(detail.updateStatus(0), UpdateStatus::Modified);
    EXPECT_EQ(detail.updateStatus(1), UpdateStatus::Inserted);
    // After returning, the current row is a3, the row last posted before the master moved.
    EXPECT_EQ(detail.fieldByName("ACIKLAMA")->asString(), "a3"); // the row it stood on
    master.next();
    EXPECT_EQ(texts(), QStringList({"v1x"}));
    EXPECT_EQ(stored(), QStringList({"a1", "a2", "v1"}));

    // A change of a row that came back is kept with it.
    master.first();
    detail.first();
    setText("a1y");
    master.next();
    // Leaving and returning again shows a1y, not the a1x that was kept the first time.
    master.first();
    EXPECT_EQ(texts(), QStringList({"a1y", "a3"}));
}

TEST_P(DetailCacheTest, ApplyWritesEveryMastersRowsInOneTransaction)
{
    changeBoth();
    appendRow(11, 2, QVariant()); // NOT NULL fails, after ali's rows were written
    // The failure rolls back ali's rows too: no transaction stays open, the table is as it was
    // read, and every change is still pending.
    EXPECT_THROW(detail.applyUpdates(), DbError);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(stored(), QStringList({"a1", "a2", "v1"}));
    EXPECT_TRUE(detail.hasPendingUpdates());
    master.first();
    EXPECT_EQ(texts(), QStringList({"a1x", "a3"}));

    master.next();
    // HID 11 sorts last under veli; giving it a text lets the second apply succeed.
    detail.last();
    setText("v2");
    detail.applyUpdates();
    EXPECT_FALSE(detail.hasPendingUpdates());
    // Read by HID: 1 a1x, 3 v1x, 10 a3, 11 v2; a2 (HID 2) is gone.
    EXPECT_EQ(stored(), QStringList({"a1x", "v1x", "a3", "v2"}));
    EXPECT_EQ(detail.updateStatus(0), UpdateStatus::Unmodified);
    master.first();
    EXPECT_EQ(texts(), QStringList({"a1x", "a3"}));
    // ali's rows, which were kept aside during the apply, are also marked Unmodified.
    EXPECT_EQ(detail.updateStatus(0), UpdateStatus::Unmodified);
}

TEST_P(DetailCacheTest, CancelOrAnExplicitCloseDropsTheKeptRows)
{
    const struct {
        const char *name;
        std::function<void(DataSet &)> drop;
    } cases[] = {
        {"cancelUpdates", [](DataSet &d) { d.cancelUpdates(); }},
        {"close", [](DataSet &d) { d.close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts on ali, so changeBoth edits the same rows.
        master.first();
        changeBoth();
        c.drop(detail);
        EXPECT_FALSE(detail.hasPendingUpdates());
        // Reopened on veli, the detail reads v1 from the table, not the dropped v1x.
        detail.open();
        EXPECT_EQ(texts(), QStringList({"v1"}));
        master.first();
        EXPECT_EQ(texts(), QStringList({"a1", "a2"}));
        detail.applyUpdates();
        EXPECT_EQ(stored(), QStringList({"a1", "a2", "v1"}));
        // Closed again because changeAli opens the detail itself.
        detail.close();
    }
}

TEST_P(DetailCacheTest, WithoutPendingChangesTheDetailReadsAgain)
{
    // Direct writes, and cached updates with nothing pending: each move reads the table.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        detail.setCachedUpdates(cached);
        master.first();
        detail.open();
        // Only the direct pass edits. It writes a1x at once, and the cached pass then reads it
        // back, so both passes expect a1x.
        if (!cached)
            setText("a1x");
        master.next();
        // HID 2 changes behind the detail while the master is on veli; a different value in each
        // pass shows that the second pass read the table again.
        conn.execute("UPDATE HAREKET SET ACIKLAMA = :A WHERE HID = 2", {{"A", cached ? "c" : "d"}});
        master.first();
        EXPECT_EQ(texts(), QStringList({"a1x", cached ? "c" : "d"}));
        EXPECT_FALSE(detail.hasPendingUpdates());
        detail.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailCacheTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
