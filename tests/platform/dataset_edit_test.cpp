// The dataset core on both back ends: persistent fields, editing and writing rows by their
// original key, generated keys read back, refresh by key, parameters, master-detail, cached
// updates, row ids, events, the client filter and the item model.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"
#include "platform/db/table_info.h"

#include <QSqlQuery>

using namespace nv::db;
using TB = nvtest::Backend;

namespace
{

// Each test builds a fresh database in its own temporary home, so ali, veli and ayse get IDs 1, 2
// and 3, which the queries by ID below rely on.
class DataSetEditTest : public ::testing::TestWithParam<nvtest::Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<nvtest::TestDatabase>(GetParam(), home.path());
        conn.setConnectionString(db->connectionString());
        conn.open();
        const Dialect &d = conn.dialect();
        // AD NOT NULL lets tests force a failing write, and DURUM's default is what an insert
        // reads back.
        conn.execute("CREATE TABLE KISI (ID " + d.autoIncrementKey() + ", AD " +
                     d.columnType(FieldKind::WideString, 30) + " NOT NULL, ADET " +
                     d.columnType(FieldKind::Integer) + ", TUTAR " + d.columnType(FieldKind::BCD) +
                     ", TARIH " + d.columnType(FieldKind::DateTime) + ", NOTLAR " +
                     d.columnType(FieldKind::WideMemo) + ", DURUM " +
                     d.columnType(FieldKind::WideString, 5) + " DEFAULT 'YENI')");
        conn.execute("CREATE TABLE HAREKET (HID INTEGER PRIMARY KEY, KISIID INTEGER, ACIKLAMA " +
                     d.columnType(FieldKind::WideString, 30) + ")");
        // Only AD and ADET are given; the other columns start null and DURUM takes its default.
        for (const char *n : {"ali", "veli", "ayse"})
            conn.execute("INSERT INTO KISI (AD, ADET) VALUES (:AD, 1)", {{"AD", n}});
        conn.execute("INSERT INTO HAREKET VALUES (1, 1, 'a1'), (2, 1, 'a2'), (3, 2, 'v1')");
    }

    void openKisi(DataSet &ds, const QString &sql = "SELECT * FROM KISI ORDER BY ID")
    {
        ds.setConnection(&conn);
        ds.setCommandText(sql);
        // Edits on the dataset are written to KISI.
        ds.setUpdateTable("KISI");
        ds.open();
    }

    // Reads one value through a second connection. It returns a null QVariant when no row comes
    // back, which the isNull checks for removed rows use.
    QVariant scalar(const QString &sql, const Params &p = {})
    {
        Connection other;
        other.setConnectionString(db->connectionString());
        QSqlQuery q = other.runQuery(sql, p, true);
        return q.next() ? q.value(0) : QVariant();
    }

    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    Connection conn;
};

} // namespace

// The cases show that quoted text, comments, :: casts and double-quoted names give no parameter,
// that a repeated name is listed once, and that a name keeps the case it was written in.
TEST(DataSetValues, ParameterNamesSkipLiteralsCommentsAndCasts)
{
    struct Case {
        const char *sql;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", {"A", "b"}},
        {"SELECT * FROM T WHERE S = '10:25:00' AND X = :X", {"X"}},
        {"SELECT a::text FROM T WHERE Y = :Y", {"Y"}},
        {"SELECT * FROM T -- :NOT\nWHERE Z = :Z /* :NO */", {"Z"}},
        {"SELECT \"a:b\" FROM T WHERE K = :K AND L = :K", {"K"}},
        {"SELECT * FROM T WHERE A=:A1,:_B", {"A1", "_B"}},
        {"SELECT 'it''s :X' FROM T", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

// Float takes a comma as the decimal mark and a dot as the thousands mark, yet "12.5" still reads
// as 12.5. An empty string gives null, DateTime reads day.month.year, and a double turned into
// WideString comes out with a comma.
TEST(DataSetValues, CoercionFollowsTheFieldKind)
{
    struct Case {
        FieldKind kind;
        QVariant in;
        QVariant out; // null QVariant of type Bool here marks "throws"
        bool throws;
    };
    const Case cases[] = {
        {FieldKind::Integer, "42", qint64(42), false},
        {FieldKind::Integer, "", QVariant(), false},
        {FieldKind::Integer, "4x", {}, true},
        {FieldKind::Float, "12,5", 12.5, false},
        {FieldKind::Float, "1.234,5", 1234.5, false},
        {FieldKind::Float, "12.5", 12.5, false},
        {FieldKind::BCD, "abc", {}, true},
        {FieldKind::Boolean, "True", true, false},
        {FieldKind::Boolean, "0", false, false},
        {FieldKind::Boolean, "evet", {}, true},
        {FieldKind::DateTime, "07.03.2020", QDateTime(QDate(2020, 3, 7), QTime(0, 0)), false},
        {FieldKind::DateTime, "07.03.2020 10:25:00", QDateTime(QDate(2020, 3, 7), QTime(10, 25)),
         false},
        {FieldKind::DateTime, "32.13.2020", {}, true},
        {FieldKind::WideString, 12.5, "12,5", false},
    };
    for (const Case &c : cases) {
        if (c.throws) {
            EXPECT_THROW(Field::coerce(c.kind, c.in), nv::Error) << c.in.toString().toStdString();
            continue;
        }
        const QVariant v = Field::coerce(c.kind, c.in);
        EXPECT_TRUE(sameValue(c.kind, v, c.out))
            << c.in.toString().toStdString() << " -> " << v.toString().toStdString();
    }
    EXPECT_EQ(fieldKindName(FieldKind::Integer), "ftInteger");
    // sameValue treats an int and a qint64 of the same number as equal but keeps null apart from
    // an empty string.
    EXPECT_TRUE(sameValue(FieldKind::Integer, 5, qint64(5)));
    EXPECT_FALSE(sameValue(FieldKind::WideString, QVariant(), ""));
}

// normalizeDefault peels off parentheses and :: casts and unquotes text, turning doubled quotes
// into one. It sorts functions into Now, NewGuid or Identity; NULL and empty give None, and
// unknown expressions give Other.
TEST(DataSetValues, CatalogueDefaultsTakeOneShape)
{
    struct Case {
        const char *text;
        DefaultKind kind;
        const char *value;
    };
    const Case cases[] = {
        {"0", DefaultKind::Literal, "0"},
        {"((0))", DefaultKind::Literal, "0"},
        {"(-1)", DefaultKind::Literal, "-1"},
        {"'abc'::citext", DefaultKind::Literal, "abc"},
        {"'it''s'::character varying", DefaultKind::Literal, "it's"},
        {"'abc'", DefaultKind::Literal, "abc"},
        {"12.5", DefaultKind::Literal, "12.5"},
        {"(0)::numeric", DefaultKind::Literal, "0"},
        {"false", DefaultKind::Literal, "false"},
        {"now()", DefaultKind::Now, nullptr},
        {"CURRENT_TIMESTAMP", DefaultKind::Now, nullptr},
        {"(datetime('now','localtime'))", DefaultKind::Now, nullptr},
        {"gen_random_uuid()", DefaultKind::NewGuid, nullptr},
        {"nextval('t_id_seq'::regclass)", DefaultKind::Identity, nullptr},
        {"NULL", DefaultKind::None, nullptr},
        {"", DefaultKind::None, nullptr},
        {"lower('X')", DefaultKind::Other, nullptr},
    };
    for (const Case &c : cases) {
        const ColumnDefault d = normalizeDefault(QString::fromUtf8(c.text));
        EXPECT_EQ(int(d.kind), int(c.kind)) << c.text;
        // Only the cases that give a value check the text.
        if (c.value) {
            EXPECT_EQ(d.text, QString::fromUtf8(c.value)) << c.text;
        }
    }
}

TEST_P(DataSetEditTest, PersistentFieldsFixTheFieldList)
{
    DataSet ds;
    ds.setObjectName("qKisi");
    // These definitions fix the field list: ADET is in the query but gets no field, and ETIKET is
    // filled by onCalcFields.
    ds.addFieldDef({"ID", FieldKind::Unknown, 0, false, false, true});
    ds.addFieldDef({"AD", FieldKind::WideString, 30, true});
    ds.addFieldDef({"ETIKET", FieldKind::WideString, 40, false, false, false, true});
    ds.onCalcFields = [](DataSet &d) {
        d.fieldByName("ETIKET")->setValue("<" + d.fieldByName("AD")->asString() + ">");
    };
    openKisi(ds);
    ASSERT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(ds.fields(1)->size(), 30);
    // componentName joins the dataset's object name and the field name.
    EXPECT_EQ(ds.fields(1)->componentName(), "qKisiAD");
    EXPECT_TRUE(ds.fields(0)->isKey);
    EXPECT_EQ(ds.fieldByName("ETIKET")->asString(), "<ali>");
    EXPECT_EQ(ds.findField("ADET"), nullptr);
    // A required field left empty stops the post with the platform's text.
    ds.append();
    try {
        ds.post();
        FAIL() << "posted without AD";
    } catch (const nv::Error &e) {
        EXPECT_EQ(e.message(), "Field 'AD' must have a value");
    }
    // The failed post leaves the row in insert state, so it must be cancelled.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.cancel();

    DataSet missing;
    missing.addFieldDef({"YOK", FieldKind::Integer});
    missing.setConnection(&conn);
    missing.setCommandText("SELECT * FROM KISI");
    // A definition with no column in the query makes open throw, and the dataset stays closed.
    EXPECT_THROW(missing.open(), nv::Error);
    EXPECT_FALSE(missing.isActive());
}

TEST_P(DataSetEditTest, EditPostsByTheOriginalKeyAndCancelRestores)
{
    DataSet ds;
    openKisi(ds);
    ASSERT_EQ(ds.recordCount(), 3);
    // Outside edit state a field cannot be set.
    EXPECT_THROW(ds.fieldByName("AD")->setValue("x"), nv::Error); // browse state
    ds.next();
    ds.edit();
    ds.fieldByName("AD")->setValue("VELI2");
    // The comma is the decimal mark: 12,75 is stored as 12.75.
    ds.fieldByName("TUTAR")->setAsString("12,75");
    // oldValue holds the value as it was read, and cancel puts that value back.
    EXPECT_EQ(ds.fieldByName("AD")->oldValue().toString(), "veli");
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("AD")->asString(), "veli");
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    ds.edit();
    ds.fieldByName("AD")->setValue("VELI2");
    ds.fieldByName("TUTAR")->setAsString("12,75");
    ds.fieldByName("TARIH")->setValue(QDateTime(QDate(2026, 1, 13), QTime(9, 5)));
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 2").toString(), "VELI2");
    EXPECT_DOUBLE_EQ(scalar("SELECT TUTAR FROM KISI WHERE ID = 2").toDouble(), 12.75);
    // Only row 2 changed; ali is still stored once.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE AD = 'ali'").toInt(), 1);
    EXPECT_EQ(ds.fieldByName("AD")->oldValue().toString(), "VELI2");

    // The key itself can change: the row is found by the key it was read with.
    ds.edit();
    ds.fieldByName("ID")->setValue(20);
    ds.post();
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 20").toString(), "VELI2");
    // The update found the row by ID 2 and moved it to 20.
    EXPECT_TRUE(scalar("SELECT AD FROM KISI WHERE ID = 2").isNull());

    // Moving on posts a changed row.
    ds.first();
    ds.edit();
    ds.fieldByName("ADET")->setValue(7);
    ds.next();
    // next posted the pending edit before moving, so ADET 7 is already stored.
    EXPECT_EQ(scalar("SELECT ADET FROM KISI WHERE ID = 1").toInt(), 7);
}

TEST_P(DataSetEditTest, InsertReadsGeneratedKeyAndDefaultsBack)
{
    DataSet ds;
    openKisi(ds);
    ds.append();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_TRUE(ds.fieldByName("ID")->isAutoIncrement());
    ds.fieldByName("AD")->setValue("zeynep");
    ds.post();
    // ID 4 is the generated key that follows 1, 2 and 3; DURUM is the table's default, read back
    // after the insert.
    EXPECT_EQ(ds.fieldByName("ID")->asInteger(), 4);
    EXPECT_EQ(ds.fieldByName("DURUM")->asString(), "YENI");
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 4").toString(), "zeynep");
    // A failing insert leaves the row in insert state without a key.
    ds.append();
    ds.fieldByName("ADET")->setValue(1);
    // Without AD, the NOT NULL column fails the write.
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_TRUE(ds.fieldByName("ID")->isNull());
    ds.cancel();
    // Cancel drops the failed row, leaving the four stored rows.
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_P(DataSetEditTest, DeleteAndRowsThatCannotBeLocated)
{
    DataSet ds;
    openKisi(ds);
    // Deleting the first row (ali) leaves the cursor on veli.
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName("AD")->asString(), "veli");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 2);

    // Another connection removes the row: the update affects no row and fails.
    conn.execute("DELETE FROM KISI WHERE ID = 2");
    ds.edit();
    ds.fieldByName("AD")->setValue("x");
    try {
        ds.post();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), rowNotFoundText());
    }
    // The failed post keeps the row in edit state.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
    // Deleting the missing row fails the same way and keeps the row in the dataset.
    EXPECT_THROW(ds.deleteRecord(), DbError);
    EXPECT_EQ(ds.recordCount(), 2);

    // A key that is not unique would change two rows: refused and undone.
    conn.execute("INSERT INTO KISI (AD) VALUES ('can')");
    // The rows left are ayse and can, both with ADET 5, so the key ADET matches two rows.
    conn.execute("UPDATE KISI SET ADET = 5");
    DataSet byCount;
    openKisi(byCount);
    byCount.setKeyFields({"ADET"});
    byCount.edit();
    byCount.fieldByName("AD")->setValue("herkes");
    try {
        byCount.post();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), tooManyRowsText());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE AD = 'herkes'").toInt(), 0);
    // The two-row change is rolled back, and no transaction is left open.
    EXPECT_FALSE(conn.inTransaction());
}

TEST_P(DataSetEditTest, WritesInsideACallersTransactionUseASavepoint)
{
    DataSet ds;
    openKisi(ds);
    conn.beginTrans();
    ds.edit();
    ds.fieldByName("AD")->setValue("ALI");
    ds.post();
    // Row 2 is removed inside the same transaction, so veli's post finds no row.
    conn.execute("DELETE FROM KISI WHERE ID = 2");
    ds.next();
    ds.edit();
    ds.fieldByName("AD")->setValue("x");
    EXPECT_THROW(ds.post(), DbError);
    ds.cancel();
    // The failed row undid only itself; the caller's transaction is still usable.
    EXPECT_TRUE(conn.inTransaction());
    conn.commitTrans();
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ALI");
    // ALI, posted before the failure, is committed with the caller's transaction.
    EXPECT_TRUE(scalar("SELECT AD FROM KISI WHERE ID = 2").isNull());
}

TEST_P(DataSetEditTest, RefreshRecordAndRefreshKeepTheRow)
{
    DataSet ds;
    // No value for :A is set yet, so this first open binds it as null; the close and reopen after
    // setParam run the query with A = 1.
    openKisi(ds, "SELECT ID, AD, ADET * 10 AS ON_KAT FROM KISI WHERE ADET = :A ORDER BY ID");
    ds.setParam("A", 1);
    ds.close();
    ds.open();
    ds.next();
    // Row 2 keeps ADET 1, so it still matches the query when it is re-read.
    conn.execute("UPDATE KISI SET AD = 'VELİ', ADET = 1 WHERE ID = 2");
    conn.execute("UPDATE KISI SET AD = 'ALİ' WHERE ID = 1");
    // refreshRecord re-reads only the current row: veli's AD and the computed ON_KAT (1 × 10)
    // change, but ali's row does not.
    ds.refreshRecord();
    EXPECT_EQ(ds.fieldByName("AD")->asString(), QString::fromUtf8("VELİ"));
    EXPECT_EQ(ds.fieldByName("ON_KAT")->asInteger(), 10);
    EXPECT_EQ(ds.fieldValue(0, 1).toString(), "ali");
    ds.refresh();
    // refresh re-reads every row and stays on the same row, index 1.
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.fieldValue(0, 1).toString(), QString::fromUtf8("ALİ"));
    conn.execute("DELETE FROM KISI WHERE ID = 2");
    // Once the row is gone, refreshRecord cannot find it and throws.
    EXPECT_THROW(ds.refreshRecord(), DbError);
}

TEST_P(DataSetEditTest, ParametersBindOnlyWhatTheStatementUses)
{
    DataSet ds;
    ds.setConnection(&conn);
    ds.setCommandText("SELECT AD FROM KISI WHERE AD = :AD OR AD = '10:25' ORDER BY ID");
    // "ad" binds to :AD whatever its case, UNUSED is not bound, and '10:25' is text, not a
    // parameter.
    ds.setParam("ad", "veli");
    ds.setParam("UNUSED", 5);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fields(0)->asString(), "veli");
    ds.close();
    ds.params().clear();
    ds.open(); // no value: bound as null
    // AD = null matches nothing, and no row has the text 10:25, so no rows come back.
    EXPECT_EQ(ds.recordCount(), 0);
}

TEST_P(DataSetEditTest, DetailFollowsItsMaster)
{
    DataSet master;
    openKisi(master);
    DataSet detail;
    detail.setConnection(&conn);
    detail.setCommandText("SELECT * FROM HAREKET WHERE KISIID = :ID ORDER BY HID");
    detail.setMaster(&master);
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.fieldByName("ACIKLAMA")->asString(), "v1");
    master.next();
    // ayse has no rows, so the detail is empty.
    EXPECT_EQ(detail.recordCount(), 0);
    // While the controls are disabled the detail waits; enabling them catches up once.
    master.disableControls();
    master.first();
    // With controls disabled, moving the master leaves the detail as it was.
    EXPECT_EQ(detail.recordCount(), 0);
    master.enableControls();
    EXPECT_EQ(detail.recordCount(), 2);
    // A detail deleted before its master is forgotten by it.
    {
        DataSet other;
        other.setConnection(&conn);
        other.setCommandText("SELECT * FROM HAREKET WHERE KISIID = :ID");
        other.setMaster(&master);
        other.open();
    }
    // Moving the master after other is destroyed must not reach it; detail still follows and shows
    // veli's one row.
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
}

TEST_P(DataSetEditTest, CachedUpdatesApplyTogetherOrNotAtAll)
{
    DataSet ds;
    ds.setCachedUpdates(true);
    openKisi(ds);
    ds.edit();
    ds.fieldByName("AD")->setValue("ALI");
    ds.post();
    // updateStatus reports the cached change, while the table still holds ali, as checked below.
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    ds.next();
    ds.deleteRecord();
    ds.append();
    ds.fieldByName("AD")->setValue("yeni");
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);
    EXPECT_TRUE(ds.hasPendingUpdates());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 3);
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ali");

    // One change fails: none is stored, all stay pending.
    ds.append();
    ds.fieldByName("ADET")->setValue(3); // AD missing: NOT NULL fails
    // The post is accepted into the cache; the NOT NULL error only comes at apply.
    ds.post();
    EXPECT_THROW(ds.applyUpdates(), DbError);
    EXPECT_TRUE(ds.hasPendingUpdates());
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ali");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 3);
    EXPECT_FALSE(conn.inTransaction());
    // The last row is the failing one; giving it AD lets the next apply pass.
    ds.last();
    ds.edit();
    ds.fieldByName("AD")->setValue("son");
    ds.post();
    ds.applyUpdates();
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(scalar("SELECT AD FROM KISI WHERE ID = 1").toString(), "ALI");
    EXPECT_TRUE(scalar("SELECT AD FROM KISI WHERE ID = 2").isNull());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE AD IN ('yeni', 'son')").toInt(), 2);
    // The current row has a generated ID after the apply.
    EXPECT_FALSE(ds.fieldByName("ID")->isNull());

    // cancelUpdates brings the rows back as they were read.
    ds.first();
    ds.edit();
    ds.fieldByName("AD")->setValue("degisti");
    ds.post();
    ds.next();
    ds.deleteRecord();
    ds.append();
    ds.fieldByName("AD")->setValue("gecici");
    ds.post();
    ds.cancelUpdates();
    EXPECT_FALSE(ds.hasPendingUpdates());
    // The rows after the undo are ALI, ayse, yeni and son; veli was deleted by the earlier apply,
    // so ayse is row 1.
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.fieldValue(0, 1).toString(), "ALI");
    EXPECT_EQ(ds.fieldValue(1, 1).toString(), "ayse");
}

TEST_P(DataSetEditTest, RowIdsStayWithTheirRows)
{
    DataSet ds;
    openKisi(ds);
    ds.last();
    const qint64 ayse = ds.rowId();
    ds.first();
    const qint64 ali = ds.rowId();
    ds.insert();
    ds.fieldByName("AD")->setValue("ilk");
    ds.post();
    EXPECT_NE(ds.rowId(), ali);
    // Ids taken before the insert still find their rows.
    ASSERT_TRUE(ds.gotoRowId(ayse));
    EXPECT_EQ(ds.fieldByName("AD")->asString(), "ayse");
    ASSERT_TRUE(ds.gotoRowId(ali));
    ds.deleteRecord();
    EXPECT_FALSE(ds.gotoRowId(ali));
    EXPECT_TRUE(ds.gotoRowId(ayse));
    // After ilk is inserted first and ali is deleted, the rows are ilk, veli and ayse, so ayse is
    // at index 2.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.rowIdAt(2), ayse);
    // Index 3 is past the last row and gives 0.
    EXPECT_EQ(ds.rowIdAt(3), 0);

    // Going to a row cancels an unchanged new row before it and lands on the row asked for.
    ds.first();
    ds.insert();
    const qint64 fresh = ds.rowId();
    // The fresh row had no changes, so it is dropped and the count stays 3.
    ASSERT_TRUE(ds.gotoRowId(ayse));
    EXPECT_EQ(ds.fieldByName("AD")->asString(), "ayse");
    EXPECT_EQ(ds.recordCount(), 3);
    ds.insert();
    EXPECT_FALSE(ds.gotoRowId(ds.rowId())) << "the new row itself goes";
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // The cursor ends on another row, not on the cancelled one.
    EXPECT_NE(ds.rowId(), fresh);
}

TEST_P(DataSetEditTest, EventsRunInOrderAndAnExceptionStopsTheStep)
{
    DataSet ds;
    QStringList order;
    ds.onBeforeOpen = [&](DataSet &) { order << "beforeOpen"; };
    ds.onAfterOpen = [&](DataSet &) { order << "afterOpen"; };
    ds.onBeforeInsert = [&](DataSet &) { order << "beforeInsert"; };
    ds.onNewRecord = [&](DataSet &d) {
        order << "newRecord";
        d.fieldByName("AD")->setValue("olay");
    };
    ds.onAfterInsert = [&](DataSet &) { order << "afterInsert"; };
    ds.onBeforePost = [&](DataSet &) { order << "beforePost"; };
    ds.onAfterPost = [&](DataSet &) { order << "afterPost"; };
    ds.onBeforeDelete = [&](DataSet &) { order << "beforeDelete"; };
    ds.onAfterDelete = [&](DataSet &) { order << "afterDelete"; };
    ds.onBeforeClose = [&](DataSet &) { order << "beforeClose"; };
    ds.onAfterClose = [&](DataSet &) { order << "afterClose"; };
    openKisi(ds);
    ds.append();
    // onNewRecord gave AD a value, so the post succeeds; the delete then removes the row again, so
    // none is stored.
    ds.post();
    ds.deleteRecord();
    ds.close();
    EXPECT_EQ(order, QStringList({"beforeOpen", "afterOpen", "beforeInsert", "newRecord",
                                  "afterInsert", "beforePost", "afterPost", "beforeDelete",
                                  "afterDelete", "beforeClose", "afterClose"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE AD = 'olay'").toInt(), 0);

    ds.onBeforePost = [](DataSet &) { nv::abortAction(); };
    ds.open();
    ds.edit();
    ds.fieldByName("AD")->setValue("durdu");
    // nv::abortAction in onBeforePost throws nv::Abort, which stops the post with the row still in
    // edit and nothing written.
    EXPECT_THROW(ds.post(), nv::Abort);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE AD = 'durdu'").toInt(), 0);
    ds.onNewRecord = [](DataSet &) { throw nv::Error("no"); };
    // cancel leaves edit state; then a throwing onNewRecord undoes the append, leaving Browse
    // state and still three rows.
    ds.cancel();
    EXPECT_THROW(ds.append(), nv::Error);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_P(DataSetEditTest, ForwardOnlyReadsButDoesNotEdit)
{
    DataSet ds;
    ds.setForwardOnly(true);
    openKisi(ds);
    EXPECT_EQ(ds.fields(1)->asString(), "ali");
    EXPECT_THROW(ds.edit(), nv::Error);
    EXPECT_THROW(ds.append(), nv::Error);
    int n = 0;
    // Reading to eof still visits all three rows.
    for (; !ds.eof(); ds.next())
        ++n;
    EXPECT_EQ(n, 3);
}

TEST_P(DataSetEditTest, ClientFilter)
{
    DataSet ds;
    openKisi(ds);
    struct Case {
        const char *filter;
        int rows;
    };
    // ADET now equals ID (1, 2, 3) for the number cases.
    conn.execute("UPDATE KISI SET ADET = ID");
    ds.refresh();
    // Matching ignores case (VELI finds veli), * is a wildcard (a* finds ali and ayse), and = NULL
    // finds null values.
    const Case cases[] = {
        {"AD = 'veli'", 1},
        {"AD = 'VELI'", 1},
        {"AD = 'a*'", 2},
        {"ADET >= 2", 2},
        {"ADET > 1 AND AD = 'ayse'", 1},
        {"AD = 'ali' OR AD = 'ayse'", 2},
        {"TUTAR = NULL", 3},
        {"AD <> 'ali'", 2},
    };
    for (const Case &c : cases) {
        ds.setFilterText(QString::fromUtf8(c.filter));
        ds.setFiltered(true);
        EXPECT_EQ(ds.recordCount(), c.rows) << c.filter;
        ds.setFiltered(false);
        EXPECT_EQ(ds.recordCount(), 3);
    }
    // With no filter text, onFilterRecord alone decides, and only ayse has ADET 3.
    ds.onFilterRecord = [](DataSet &d) { return d.fieldByName("ADET")->asInteger() == 3; };
    ds.setFilterText({});
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_P(DataSetEditTest, ItemModelShowsAndEditsRows)
{
    DataSet ds;
    DataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 0);
    openKisi(ds, "SELECT ID, AD, TUTAR FROM KISI ORDER BY ID");
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    // Compared upper-cased, so the case in which the column name comes back does not matter.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString().toUpper(), "AD");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "veli");
    EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    // 3,5 is taken with a comma as the decimal mark and shown back the same way.
    ASSERT_TRUE(model.setData(model.index(2, 2), "3,5"));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "3,5");
    // The cell puts its row into edit; the row is written when it is posted.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(scalar("SELECT TUTAR FROM KISI WHERE ID = 3").isNull());
    ds.post();
    EXPECT_DOUBLE_EQ(scalar("SELECT TUTAR FROM KISI WHERE ID = 3").toDouble(), 3.5);
    ds.append();
    // The model follows the dataset's rows: append adds one, cancel removes it and close empties
    // the model.
    EXPECT_EQ(model.rowCount(), 4);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DataSetEditTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
