// TDDSet's editing side on both back ends: refusals, new-row keys from the counters, branch,
// stamps, null handling, the key copied from the master, the audit rows in LOG (written with
// the change, never for a change that failed), WriteAuditLog, Clone, defaults from the
// catalogue, the detail routines of FSDM, and keys drawn by two connections at once.
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/text/keys.h"
#include "core/data/norvani_db.h"
#include "nvtest.h"

#include <QSqlQuery>
#include <QThread>
#include <set>

using namespace nv::core;
using nv::db::DataSetState;
using nv::db::FieldKind;
using nv::prompt::Kind;
using nvtest::Backend;

namespace
{

// One row of LOG as read back by logRows; day holds TARIH after normalizeValue, and the edit test
// expects it to be midnight of the current day, so the stamp keeps the date only.
struct LogRow {
    QString action, table, key, summary, content, user;
    QDateTime day;
};

// Runs once per back end (see INSTANTIATE_TEST_SUITE_P below); SetUp builds the tables every test
// edits, so each test starts from row 41 of REZ and an empty LOG.
class DDSetEditTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // After a skip or fatal failure in the base SetUp there may be no usable connection, so no
        // table is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto &d = FSDM->DB->dialect();
        // Sized wide-string type from the dialect, so the same CREATE TABLE text works on both
        // back ends.
        auto t = [&d](int n) { return d.columnType(FieldKind::WideString, n); };
        const QString dt = d.columnType(FieldKind::DateTime);
        // The ADET CHECK is what makes a post fail in AFailedPostOrDeleteLeavesNoAuditRow; SIFRESI
        // and ESIFRESI are the password-like names the audit hides or masks; the ADD_ and EDIT_
        // columns receive the user stamps. %1 is reused for ADI, SIFRESI and ESIFRESI.
        exec(QStringLiteral(
                 "CREATE TABLE REZ (REZID INTEGER PRIMARY KEY, ADI %1, ADET INTEGER CHECK (ADET "
                 ">= 0), TUTAR %2, SUBEID INTEGER, ACIKLAMA %3, NOTLAR %4, SIFRESI %1, "
                 "ESIFRESI %1, ADD_USERID INTEGER, ADD_DATE %5, EDIT_USERID INTEGER, "
                 "EDIT_DATE %5)")
                 .arg(t(30), d.columnType(FieldKind::BCD), t(50), d.columnType(FieldKind::WideMemo),
                      dt));
        // Row 41 is the largest key, so counter keys start at 42, and it is the row the edit and
        // delete tests change.
        exec("INSERT INTO REZ (REZID, ADI, ADET, TUTAR) VALUES (41, 'A', 1, 10.5)");
        exec("CREATE TABLE REZEK (IDREZEK INTEGER PRIMARY KEY, ADI " + t(30) + ")");
        exec("CREATE TABLE REZDETAY (DETAYID INTEGER PRIMARY KEY, REZID INTEGER, ACIKLAMA " +
             t(30) + ")");
        // The card table whose edit audit row is written with an empty content (see
        // EditAuditCases).
        exec("CREATE TABLE QFO4_REZKREDIKARTI (KARTID INTEGER PRIMARY KEY, KARTNO " + t(30) + ")");
        exec("INSERT INTO QFO4_REZKREDIKARTI VALUES (1, '4111')");
        // The start-up's own audit row (the program date) is not the subject here.
        exec("DELETE FROM LOG");
        // A user code with a quote: the audit tests expect it kept as is in USER, while quotes in
        // the changed values are blanked. A non-empty code is needed for edit and delete audit
        // rows at all.
        FSDM->DB->eUserCode = QStringLiteral("O'NEIL");
    }
    void TearDown() override
    {
        nvtest::ModuleTest::TearDown();
    }

    void exec(const QString &sql, const nv::db::Params &p = {}) { FSDM->DB->execute(sql, p); }

    QVariant scalar(const QString &sql)
    {
        QSqlQuery q = FSDM->DB->runQuery(sql, {}, true);
        // A null QVariant when the query yields no row, so checks on missing rows see null rather
        // than a stale value.
        return q.next() ? q.value(0) : QVariant();
    }

    std::vector<LogRow> logRows()
    {
        const auto &d = FSDM->DB->dialect();
        // TABLE and USER are reserved words, so they are quoted by the dialect; ORDER BY LOGID
        // gives the rows in write order, so back() is the newest.
        QSqlQuery q = FSDM->DB->runQuery(
            QStringLiteral("SELECT ISLEM, %1, KAYITNO, DEGISIKLIK, ICERIK1, %2, TARIH FROM LOG "
                           "ORDER BY LOGID")
                .arg(d.quoteIdent("TABLE"), d.quoteIdent("USER")),
            {}, true);
        std::vector<LogRow> out;
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                           nv::db::normalizeValue(FieldKind::DateTime, q.value(6)).toDateTime()});
        return out;
    }

    void dropLog()
    {
        // Without LOG every audit insert fails, which the failing-audit tests need; on PostgreSQL
        // CASCADE drops objects that depend on the table.
        exec(FSDM->DB->dialect().isPostgres() ? "DROP TABLE LOG CASCADE" : "DROP TABLE LOG");
    }

    // PostgreSQL keeps sized and memo texts alike (citext): the memo is declared, as a form
    // declares its persistent fields.
    std::unique_ptr<TDDSet> rez(const QString &columns = {})
    {
        // With NOTLAR listed, every listed column gets a field def, NOTLAR as memo and the rest
        // Unknown; with an empty list no defs are added. Ordering by REZID puts the oldest row
        // first.
        auto ds = std::make_unique<TDDSet>();
        ds->setObjectName("qRez");
        if (columns.contains("NOTLAR"))
            for (const QString &c : columns.split(u','))
                ds->addFieldDef({c, c == "NOTLAR" ? FieldKind::WideMemo : FieldKind::Unknown});
        ds->eTableName = "REZ";
        ds->eColumns = columns;
        ds->eOrder = "REZID";
        ds->open();
        return ds;
    }

};

} // namespace

// The key is filled only in the first case. REZEK's key does not have the REZ/REZID pattern, LOG
// is not filled either, and when the key column is not first, or is absent, nothing is drawn.
TEST_P(DDSetEditTest, NewRowsTakeCounterKeysByTheFieldRule)
{
    struct Case {
        const char *table;
        const char *columns;
        bool key;
    };
    const Case cases[] = {{"REZ", "REZID,ADI", true},
                          {"REZEK", "IDREZEK,ADI", false},
                          {"LOG", "LOGID,ISLEM", false},
                          {"REZ", "ADI,REZID", false},
                          {"REZ", "ADET,ADI", false}};
    for (const Case &c : cases) {
        // A fresh dataset per case; cancel afterwards so no row is stored and only the counters
        // move.
        TDDSet ds;
        ds.eTableName = c.table;
        ds.eColumns = c.columns;
        ds.open();
        ds.append();
        EXPECT_EQ(!ds.fields(0)->isNull(), c.key) << c.table << " " << c.columns;
        ds.cancel();
    }
    // No counter row and largest key 41: 42, and 43 left for the next.
    exec("DELETE FROM SAYACLAR");
    auto ds = rez("REZID,ADI");
    ds->append();
    EXPECT_EQ(ds->fields(0)->asInteger(), 42);
    EXPECT_EQ(scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME = 'REZ'").toInt(), 43);
    ds->fieldByName("ADI")->setValue("yeni");
    ds->post();
    EXPECT_EQ(scalar("SELECT ADI FROM REZ WHERE REZID = 42").toString(), "yeni");
    // A cancelled row leaves a gap.
    ds->append();
    EXPECT_EQ(ds->fields(0)->asInteger(), 43);
    ds->cancel();
    ds->append();
    EXPECT_EQ(ds->fields(0)->asInteger(), 44);
    ds->cancel();
    // A counter that lags behind its table moves up to it.
    exec("UPDATE SAYACLAR SET SIRANO = 5 WHERE TABLENAME = 'REZ'");
    ds->append();
    EXPECT_EQ(ds->fields(0)->asInteger(), 43);
    ds->cancel();
    // A table with no rows starts at 1. A name carrying a second statement also gives 1, and REZ
    // still holds its two rows, 41 and 42.
    EXPECT_EQ(NextTableKey(*FSDM->DB, "EMPTYTABLE", "X"), 1);
    EXPECT_EQ(NextTableKey(*FSDM->DB, "REZ; DROP TABLE REZ", "REZID"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZ").toInt(), 2);
}

// eSUBEID with eSubeZorunlu fills SUBEID on append, and post fills it again if it was cleared.
// Empty text is stored as NULL, while null ADET and TUTAR become 0.
TEST_P(DDSetEditTest, NullHandlingBranchAndStamps)
{
    FSDM->DB->eSUBEID = "3";
    auto ds = rez();
    ds->eSubeZorunlu = true;
    ds->append();
    EXPECT_EQ(ds->fieldByName("SUBEID")->asInteger(), 3);
    ds->fieldByName("SUBEID")->clear();
    ds->fieldByName("ACIKLAMA")->setValue("");
    ds->post();
    const int id = ds->fields(0)->asInteger();
    const QString where = QStringLiteral(" FROM REZ WHERE REZID = %1").arg(id);
    EXPECT_EQ(scalar("SELECT ADET" + where).toInt(), 0);
    EXPECT_FALSE(scalar("SELECT ADET" + where).isNull());
    EXPECT_DOUBLE_EQ(scalar("SELECT TUTAR" + where).toDouble(), 0);
    EXPECT_TRUE(scalar("SELECT ACIKLAMA" + where).isNull());
    EXPECT_EQ(scalar("SELECT SUBEID" + where).toInt(), 3); // filled again before the post
    // eUserID 0: no stamps.
    EXPECT_TRUE(scalar("SELECT ADD_USERID" + where).isNull());
    EXPECT_TRUE(scalar("SELECT ADD_DATE" + where).isNull());
    EXPECT_TRUE(scalar("SELECT EDIT_DATE" + where).isNull());

    // With eNotSetNumFZero both stay null and the empty text is kept; names with ID stay null.
    FSDM->DB->eSUBEID.clear();
    ds->eNotSetNumFZero = true;
    ds->append();
    ds->fieldByName("ACIKLAMA")->setValue("");
    ds->post();
    const QString where2 =
        QStringLiteral(" FROM REZ WHERE REZID = %1").arg(ds->fields(0)->asInteger());
    EXPECT_TRUE(scalar("SELECT ADET" + where2).isNull());
    EXPECT_EQ(scalar("SELECT ACIKLAMA" + where2).toString(), "");
    EXPECT_FALSE(scalar("SELECT ACIKLAMA" + where2).isNull());
    EXPECT_TRUE(scalar("SELECT SUBEID" + where2).isNull());

    // eUserID 5: ADD_* on insert, EDIT_* on edit.
    FSDM->DB->eUserID = 5;
    ds->eNotSetNumFZero = false;
    ds->append();
    // A bare append and post is enough: with eUserID 5 the insert sets ADD_USERID and ADD_DATE but
    // leaves the EDIT_ columns null.
    ds->post();
    const QString where3 =
        QStringLiteral(" FROM REZ WHERE REZID = %1").arg(ds->fields(0)->asInteger());
    EXPECT_EQ(scalar("SELECT ADD_USERID" + where3).toInt(), 5);
    EXPECT_FALSE(scalar("SELECT ADD_DATE" + where3).isNull());
    EXPECT_TRUE(scalar("SELECT EDIT_USERID" + where3).isNull());
    ds->edit();
    ds->fieldByName("ADI")->setValue("z");
    ds->post();
    EXPECT_EQ(scalar("SELECT EDIT_USERID" + where3).toInt(), 5);
    EXPECT_FALSE(scalar("SELECT EDIT_DATE" + where3).isNull());
    // SUBEID stays null in the dataset after these posts, since eSUBEID is empty and the
    // zero-filling of numbers leaves it alone.
    EXPECT_EQ(ds->fieldByName("SUBEID")->isNull(), true);
}

// An edit writes action YENILE. The summary is "BP : " then name:old->new / for each changed
// field. The content lists every field with its name padded to 12 characters, a changed one as
// old, tab, --> new, with lines ending in \r.
TEST_P(DDSetEditTest, EditAuditRowOfAChangedField)
{
    auto ds = rez("REZID,ADI");
    ds->edit();
    ds->fieldByName("ADI")->setValue("B");
    ds->post();
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, "YENILE");
    EXPECT_EQ(rows[0].table, "REZ");
    EXPECT_EQ(rows[0].key, "41");
    EXPECT_EQ(rows[0].user, "O'NEIL");
    EXPECT_EQ(rows[0].summary, "BP : ADI:A->B / ");
    EXPECT_EQ(rows[0].content, "REZID       : 41\rADI         : A\t--> B\r");
    EXPECT_EQ(rows[0].day, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

TEST_P(DDSetEditTest, EditAuditCases)
{
    struct Case {
        const char *name;
        const char *columns;
        std::function<void(TDDSet &)> change;
        int rows;
        const char *summary;  // null: not checked
        const char *contains; // in the content
        const char *absent;   // not in the content
    };
    // Setting ADI to its current value A writes no row. A memo change writes a row that names
    // neither the memo nor its text. A SIFRESI change writes a row without the column. ESIFRESI is
    // shown as *** with an empty old value. 12.25 is written with a comma separator. Each quote
    // becomes a space.
    const Case cases[] = {
        {"NothingChanged", "REZID,ADI", [](TDDSet &d) { d.fieldByName("ADI")->setValue("A"); }, 0,
         nullptr, nullptr, nullptr},
        {"OnlyMemo", "REZID,NOTLAR",
         [](TDDSet &d) { d.fieldByName("NOTLAR")->setValue("uzun not"); }, 1,
         "BP : ", "REZID       : 41\r", "NOTLAR"},
        {"PasswordNeverShown", "REZID,SIFRESI",
         [](TDDSet &d) { d.fieldByName("SIFRESI")->setValue("gizli"); }, 1, "BP : ", nullptr,
         "SIFRESI"},
        {"SensitiveMasked", "REZID,ESIFRESI",
         [](TDDSet &d) { d.fieldByName("ESIFRESI")->setValue("gizli2"); }, 1,
         "BP : ESIFRESI:->*** / ", "ESIFRESI    : \t--> ***\r", "gizli2"},
        {"DecimalShown", "REZID,TUTAR", [](TDDSet &d) { d.fieldByName("TUTAR")->setValue(12.25); },
         1, "BP : TUTAR:10,5->12,25 / ", "TUTAR       : 10,5\t--> 12,25\r", nullptr},
        {"QuotesBlanked", "REZID,ADI",
         [](TDDSet &d) { d.fieldByName("ADI")->setValue("O'K \"X\""); }, 1,
         "BP : ADI:A->O K  X  / ", "ADI         : A\t--> O K  X \r", "'"},
    };
    // LOG is not emptied between cases, so the count to expect is the running total of rows
    // written so far.
    int expected = 0;
    for (const Case &c : cases) {
        // A fresh dataset each time, so every case edits row 41 as the earlier cases left it.
        auto ds = rez(QString::fromUtf8(c.columns));
        ds->edit();
        c.change(*ds);
        ds->post();
        expected += c.rows;
        const auto rows = logRows();
        ASSERT_EQ(int(rows.size()), expected) << c.name;
        if (!c.rows)
            continue;
        const LogRow &r = rows.back();
        if (c.summary) {
            EXPECT_EQ(r.summary, QString::fromUtf8(c.summary)) << c.name;
        }
        if (c.contains) {
            EXPECT_TRUE(r.content.contains(QString::fromUtf8(c.contains)))
                << c.name << ": " << r.content.toStdString();
        }
        if (c.absent) {
            EXPECT_FALSE(r.content.contains(QString::fromUtf8(c.absent)))
                << c.name << ": " << r.content.toStdString();
        }
    }
    // The card table writes its row with an empty content.
    TDDSet card;
    card.eTableName = "QFO4_REZKREDIKARTI";
    card.open();
    card.edit();
    card.fieldByName("KARTNO")->setValue("5500");
    card.post();
    const auto rows = logRows();
    ASSERT_EQ(int(rows.size()), expected + 1);
    EXPECT_TRUE(rows.back().content.isEmpty());
    // A connection string column of SUBELER is masked too.
    exec("INSERT INTO SUBELER (SUBEID, HOTELCONNSTR) VALUES (1, 'Password=x')");
    TDDSet sube;
    sube.eTableName = "SUBELER";
    sube.open();
    sube.edit();
    sube.fieldByName("HOTELCONNSTR")->setValue("Password=y");
    sube.post();
    EXPECT_FALSE(logRows().back().content.contains("Password"));
    EXPECT_FALSE(logRows().back().summary.contains("Password"));
}

// The insert writes nothing. With the user code cleared, the edit and the delete write nothing
// either.
TEST_P(DDSetEditTest, NoAuditWithoutAUserAndNoneForInserts)
{
    auto ds = rez("REZID,ADI");
    ds->append();
    ds->fieldByName("ADI")->setValue("yeni");
    ds->post();
    EXPECT_TRUE(logRows().empty());
    FSDM->DB->eUserCode.clear();
    ds->edit();
    ds->fieldByName("ADI")->setValue("degisti");
    ds->post();
    ds->deleteRecord();
    EXPECT_TRUE(logRows().empty());
}

// The CHECK violation surfaces as DbError; the dataset stays in Edit, REZ keeps ADET 1, and no
// audit row exists.
TEST_P(DDSetEditTest, AFailedPostOrDeleteLeavesNoAuditRow)
{
    auto ds = rez("REZID,ADET");
    ds->edit();
    ds->fieldByName("ADET")->setValue(-1); // breaks the CHECK
    EXPECT_THROW(ds->post(), nv::db::DbError);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_TRUE(logRows().empty());
    EXPECT_EQ(scalar("SELECT ADET FROM REZ WHERE REZID = 41").toInt(), 1);
    ds->cancel();
    // A row another client removed: the delete fails and writes no audit row.
    exec("DELETE FROM REZ WHERE REZID = 41");
    EXPECT_THROW(ds->deleteRecord(), nv::db::DbError);
    EXPECT_TRUE(logRows().empty());
    EXPECT_FALSE(FSDM->DB->inTransaction());
}

// With LOG gone the post does not throw: the audit failure is shown as an information prompt, and
// the changed ADI is already stored with no transaction left open.
TEST_P(DDSetEditTest, AFailingAuditIsShownAndTheChangeStays)
{
    auto ds = rez("REZID,ADI");
    dropLog();
    nvtest::expectPrompt(Kind::Information, "Log Kaydedilemedi; ");
    ds->edit();
    ds->fieldByName("ADI")->setValue("B");
    ds->post();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(scalar("SELECT ADI FROM REZ WHERE REZID = 41").toString(), "B");
    EXPECT_FALSE(FSDM->DB->inTransaction());
}

// The first edit writes one audit row (ESIFRESI set to s); the delete writes the second, action
// SIL with summary BD.
TEST_P(DDSetEditTest, DeleteAuditRow)
{
    exec("UPDATE REZ SET ACIKLAMA = 'it''s', NOTLAR = 'memo', SIFRESI = 'x' WHERE REZID = 41");
    auto ds = rez("REZID,ADI,ACIKLAMA,NOTLAR,SIFRESI,ESIFRESI");
    ds->edit();
    ds->fieldByName("ESIFRESI")->setValue("s");
    ds->post();
    ds->deleteRecord();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZ").toInt(), 0);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    const LogRow &r = rows[1];
    EXPECT_EQ(r.action, "SIL");
    EXPECT_EQ(r.summary, "BD");
    EXPECT_EQ(r.key, "41");
    EXPECT_EQ(r.table, "REZ");
    // Empty fields are left out, the memo NOTLAR and the password SIFRESI are omitted, the quote
    // in ACIKLAMA becomes a space and ESIFRESI is shown as ***.
    EXPECT_EQ(r.content, "REZID       : 41\rADI         : A\rACIKLAMA    : it s\r"
                         "ESIFRESI    : ***\r");
    // FDeleteRecId keeps the key of the removed row after the delete.
    EXPECT_EQ(ds->FDeleteRecId.toInt(), 41);
}

// 15 copies of a 10-character piece give 150 characters; removing both quotes leaves 8 per piece,
// 120 in all, and the summary keeps the first 100.
TEST_P(DDSetEditTest, WriteAuditLogCutsAndCleansItsText)
{
    FSDM->User = "OPERATOR";
    QString text;
    for (int i = 0; i < 15; ++i)
        text += QStringLiteral("ab'cd\"efgh");
    WriteAuditLog("PTARIH", "k'1", "SETPROGDATE", text);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    QString clean = text;
    clean.remove(u'\'');
    clean.remove(u'"');
    EXPECT_EQ(rows[0].summary, clean.left(100));
    // The key keeps its quote, unlike the summary; USER is FSDM->User followed by an opening
    // parenthesis.
    EXPECT_EQ(rows[0].key, "k'1");
    EXPECT_EQ(rows[0].action, "SETPROGDATE");
    EXPECT_TRUE(rows[0].user.startsWith("OPERATOR("));
    EXPECT_TRUE(rows[0].content.isEmpty());
    dropLog();
    // When LOG is missing the prompt carries the failed INSERT INTO LOG statement.
    nvtest::expectPrompt(Kind::Information, "INSERT INTO LOG");
    WriteAuditLog("PTARIH", "1", "X", "y");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

// Each refusal throws nv::Abort and leaves the data as it was: edit stays in Browse, append adds
// no record, and REZ keeps its single row.
TEST_P(DDSetEditTest, RefusalsAreSilentAborts)
{
    auto ds = rez("REZID,ADI");
    ds->eAllowedUpdateKinds = TUpdateKinds(ukInsert | ukDelete);
    EXPECT_THROW(ds->edit(), nv::Abort);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ds->eAllowedUpdateKinds = TUpdateKinds(ukModify | ukDelete);
    EXPECT_THROW(ds->append(), nv::Abort);
    EXPECT_EQ(ds->recordCount(), 1);
    ds->eAllowedUpdateKinds = TUpdateKinds(ukModify | ukInsert);
    EXPECT_THROW(ds->deleteRecord(), nv::Abort);
    ds->eAllowedUpdateKinds = TUpdateKinds(ukModify | ukInsert | ukDelete);
    // A read-only group refuses all three changes even though every update kind is allowed.
    TDDTransaction group;
    group.ReadOnly = true;
    ds->setETransaction(&group);
    EXPECT_THROW(ds->edit(), nv::Abort);
    EXPECT_THROW(ds->append(), nv::Abort);
    EXPECT_THROW(ds->deleteRecord(), nv::Abort);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZ").toInt(), 1);
}

// A dataset belongs to one group at a time: joining b removes it from a, and joining b again does
// not list it twice.
TEST_P(DDSetEditTest, GroupsRefuseFiltersAndHoldTheirDatasets)
{
    auto ds = rez("REZID,ADI");
    TDDTransaction a, b;
    ds->setETransaction(&a);
    EXPECT_TRUE(a.contains(ds.get()));
    ds->setETransaction(&b);
    EXPECT_FALSE(a.contains(ds.get()));
    EXPECT_EQ(b.DataSets().size(), 1);
    ds->setETransaction(&b);
    EXPECT_EQ(b.DataSets().size(), 1);
    // Two prompts are expected, one for setting the filter text and one for switching the filter
    // on; both are refused, so the filter stays off and its text empty.
    nvtest::expectPrompt(Kind::Information,
                         QString::fromUtf8("Transaction kullanıldığında filtre kullanılamaz.!"));
    nvtest::expectPrompt(Kind::Information,
                         QString::fromUtf8("Transaction kullanıldığında filtre kullanılamaz.!"));
    ds->setFilterText("ADI = 'X'");
    ds->setFiltered(true);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_FALSE(ds->filtered());
    EXPECT_TRUE(ds->filterText().isEmpty());
    EXPECT_EQ(ds->recordCount(), 1);
    // Out of the group the same filter applies, and row 41 (ADI A) does not match it.
    ds->setETransaction(nullptr);
    ds->setFilterText("ADI = 'X'");
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 0);
}

// The detail is limited to the master's REZID, and appended detail rows get REZID copied from the
// master's current row, here 41.
TEST_P(DDSetEditTest, MasterHandlingKeyCopyAndDetailRoutines)
{
    auto master = rez("REZID,ADI");
    TDDSet detail;
    detail.setObjectName("qDetay");
    detail.eTableName = "REZDETAY";
    detail.eMasterDetayFilter = "REZID = :REZID";
    detail.eOrder = "DETAYID";
    detail.setMaster(master.get());
    detail.open();
    EXPECT_EQ(detail.recordCount(), 0);
    detail.append();
    detail.fieldByName("ACIKLAMA")->setValue("d1");
    detail.post();
    detail.append();
    detail.fieldByName("ACIKLAMA")->setValue("d2");
    detail.post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZDETAY WHERE REZID = 41").toInt(), 2);
    EXPECT_TRUE(FSDM->DetailVar(&detail));

    // A master that is inserting is posted before the detail row is made.
    master->append();
    master->fieldByName("ADI")->setValue("yeni");
    detail.open();
    detail.append();
    EXPECT_EQ(master->state(), DataSetState::Browse);
    const int newKey = master->fields(0)->asInteger();
    detail.fieldByName("ACIKLAMA")->setValue("d3");
    detail.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM REZDETAY WHERE REZID = %1").arg(newKey))
                  .toInt(),
              1);

    // DeleteDetails empties the detail of the master's current row only.
    master->first();
    FSDM->DeleteDetails(&detail);
    EXPECT_FALSE(FSDM->DeletingItems);
    EXPECT_FALSE(detail.isActive());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZDETAY WHERE REZID = 41").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZDETAY").toInt(), 1);
    EXPECT_FALSE(FSDM->DetailVar(&detail));

    // An empty browsing master gets a row first.
    exec("DELETE FROM REZDETAY");
    exec("DELETE FROM REZ");
    master->close();
    master->open();
    detail.open();
    detail.append();
    EXPECT_EQ(master->recordCount(), 1);
    EXPECT_EQ(master->state(), DataSetState::Browse);
    detail.post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZDETAY WHERE REZID = " + master->fields(0)->asString())
                  .toInt(),
              1);

    // Without a master the routines say so.
    TDDSet lonely;
    lonely.eTableName = "REZDETAY";
    nvtest::expectPrompt(Kind::Information, "Master Source Yok, Detail Varmi Kontrol Edilemedi");
    EXPECT_TRUE(FSDM->DetailVar(&lonely));
    nvtest::expectPrompt(Kind::Information, "Master Source Yok, Detail Silinemez");
    FSDM->DeleteDetailsSQL(&lonely, "ignored");
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZDETAY").toInt(), 1);
}

// Clone starts an insert from the current row: a new counter key above 41, the other fields
// copied, and true as its result.
TEST_P(DDSetEditTest, CloneCopiesAllButKeysAndIdentities)
{
    exec("UPDATE REZ SET ACIKLAMA = 'kopya', SUBEID = 2 WHERE REZID = 41");
    auto ds = rez("REZID,ADI,ACIKLAMA,SUBEID,TUTAR");
    EXPECT_TRUE(ds->Clone());
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_GT(ds->fields(0)->asInteger(), 41);
    EXPECT_EQ(ds->fieldByName("ADI")->asString(), "A");
    EXPECT_EQ(ds->fieldByName("ACIKLAMA")->asString(), "kopya");
    EXPECT_EQ(ds->fieldByName("SUBEID")->asInteger(), 2);
    ds->post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM REZ WHERE ACIKLAMA = 'kopya'").toInt(), 2);

    // Identity columns are left to the database.
    TDDSet log;
    log.eTableName = "LOG";
    WriteAuditLog("T", "1", "EKLE", "x");
    log.open();
    log.Clone();
    EXPECT_TRUE(log.fieldByName("LOGID")->isNull());
    EXPECT_EQ(log.fieldByName("ISLEM")->asString(), "EKLE");
    log.post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG WHERE ISLEM = 'EKLE'").toInt(), 2);
}

TEST_P(DDSetEditTest, DefaultsFromTheCatalogueApplyInAGroup)
{
    const auto &d = FSDM->DB->dialect();
    // Every column but BOS has a catalogue default; the AKTIF default is spelled false on
    // PostgreSQL and 0 elsewhere.
    exec(QStringLiteral("CREATE TABLE DEF (DEFID %1, SAYI INTEGER DEFAULT 0, AKTIF %2 DEFAULT "
                        "%3, ADI %4 DEFAULT 'abc', ORAN %5 DEFAULT 1.5, ZAMAN %6 DEFAULT "
                        "CURRENT_TIMESTAMP, BOS %4)")
             .arg(d.autoIncrementKey(), d.columnType(FieldKind::Boolean),
                  d.isPostgres() ? "false" : "0", d.columnType(FieldKind::WideString, 20),
                  d.columnType(FieldKind::Float), d.columnType(FieldKind::DateTime)));
    TDDSet ds;
    ds.eTableName = "DEF";
    // Reading the defaults is a one-time step at open: the flag is reset to false afterwards.
    ds.eInitDefaultValues = true;
    ds.open();
    EXPECT_FALSE(ds.eInitDefaultValues);
    struct Case {
        const char *field;
        const char *expression;
    };
    // The expressions come back in one form on both back ends: the boolean as False, 1.5 as 1,5,
    // the text without its quotes. The identity key and BOS have none.
    const Case cases[] = {{"DEFID", ""},  {"SAYI", "0"},   {"AKTIF", "False"},
                          {"ADI", "abc"}, {"ORAN", "1,5"}, {"ZAMAN", "CURRENT_TIMESTAMP"},
                          {"BOS", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(ds.fieldByName(c.field)->defaultExpression, QString::fromUtf8(c.expression))
            << c.field;
    // Outside a group the defaults are not applied; inside one they are.
    ds.append();
    EXPECT_TRUE(ds.fieldByName("ADI")->isNull());
    ds.cancel();
    TDDTransaction group;
    ds.setETransaction(&group);
    ds.append();
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "abc");
    EXPECT_DOUBLE_EQ(ds.fieldByName("ORAN")->asFloat(), 1.5);
    EXPECT_FALSE(ds.fieldByName("AKTIF")->asBoolean());
    EXPECT_EQ(ds.fieldByName("ZAMAN")->asDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(ds.fieldByName("DEFID")->isNull());
    ds.post();
    EXPECT_FALSE(ds.fieldByName("DEFID")->isNull());
}

TEST_P(DDSetEditTest, UserRowsStartWithLevelSevenAndInvalidDataIsListed)
{
    // A new user row starts with YETKISI 7, and the posted row keeps it in the quoted "user"
    // table.
    FSDM->tUser->open();
    FSDM->tUser->append();
    EXPECT_EQ(FSDM->tUser->fieldByName("YETKISI")->asInteger(), 7);
    FSDM->tUser->fieldByName("KODU")->setValue("AHMET");
    FSDM->tUser->post();
    EXPECT_EQ(scalar("SELECT YETKISI FROM \"user\" WHERE KODU = 'AHMET'").toInt(), 7);
    FSDM->tUser->close();

    TDDSet ds;
    ds.setObjectName("qRez");
    ds.addFieldDef({"REZID"});
    // The field def sizes ADI at 3 although the column holds 30, so the check goes by the field
    // def.
    ds.addFieldDef({"ADI", FieldKind::WideString, 3});
    ds.eTableName = "REZ";
    ds.open();
    ds.edit();
    ds.fieldByName("ADI")->setValue("ABCDE");
    const QStringList lines = ds.CheckForInvalidData();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(
        lines[0],
        QString::fromUtf8("çok adımlı işlem hatalar üretti. Her bir durum değerini denetleyin /*"));
    EXPECT_EQ(lines[1], QString::fromUtf8(
                            "qRezADI (ftWideString) size(3) : ABCDE - 2 karakter fazla girilmiş"));
    EXPECT_TRUE(lines[2].endsWith("*/"));
    ds.cancel();
}

TEST_P(DDSetEditTest, SentencesInTheUsersLanguage)
{
    TDDSet ds;
    // Without a language, and for tr, the text comes back unchanged.
    EXPECT_EQ(ds.DDSetExcStr("Kayit yok"), "Kayit yok"); // no language: unchanged, no SQL
    FSDM->DB->eUserLang = "tr";
    EXPECT_EQ(ds.DDSetExcStr("Kayit yok"), "Kayit yok");
    const auto &d = FSDM->DB->dialect();
    exec("CREATE TABLE LANGSENT (LANGSENTID " + d.autoIncrementKey() + ", LANGSENT " +
         d.columnType(FieldKind::WideString, 250) + ", FORMNAME " +
         d.columnType(FieldKind::WideString, 50) + ", COMPNAME " +
         d.columnType(FieldKind::WideString, 50) + ")");
    exec("CREATE TABLE LANGSENTD (LANGSENTID INTEGER, LANGCODE " +
         d.columnType(FieldKind::WideString, 5) + ", TRANSLATION " +
         d.columnType(FieldKind::WideString, 250) + ")");
    // For EN, an unknown sentence is added to LANGSENT upper-cased, with an EN translation equal
    // to that text, which is returned; the quote is kept and only doubled in the SQL literal.
    FSDM->DB->eUserLang = "EN";
    EXPECT_EQ(ds.DDSetExcStr("Kayit yok'"), "KAYIT YOK'");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENT WHERE LANGSENT = 'KAYIT YOK'''").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TRANSLATION FROM LANGSENTD WHERE LANGCODE = 'EN'").toString(),
              "KAYIT YOK'");
    // Once the translation is changed the same sentence returns it, and no second LANGSENT row is
    // added.
    exec("UPDATE LANGSENTD SET TRANSLATION = 'No record'");
    EXPECT_EQ(ds.DDSetExcStr("Kayit yok'"), "No record");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENT").toInt(), 1);
    exec("DROP TABLE LANGSENTD");
    // On SQLite the attached setup file's sentence table (made by the upkeep) answers the name
    // too.
    if (GetParam() == Backend::SQLite)
        exec("DROP TABLE IF EXISTS KESRASETUP.LANGSENTD");
    EXPECT_EQ(ds.DDSetExcStr("Hata"), "Hata"); // a failure returns the message
}

// Every TEST_P above runs once for each back end in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, DDSetEditTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// Two clients drawing keys of one table at once never get the same key.
TEST(DDSetKeys, TwoConnectionsNeverDrawTheSameKey)
{
    // Only PostgreSQL is used here; the test makes its own database holding just SAYACLAR and ODA
    // with key 7.
    NV_REQUIRE_BACKEND(Backend::PostgreSQL);
    nvtest::TempHome home;
    nvtest::TestDatabase database(Backend::PostgreSQL, home.path());
    database.exec({"CREATE TABLE SAYACLAR (TABLENAME citext PRIMARY KEY, SIRANO INTEGER)",
                   "CREATE TABLE ODA (ODAID INTEGER PRIMARY KEY)", "INSERT INTO ODA VALUES (7)"});
    const QString cs = database.connectionString();
    constexpr int kPerThread = 150;
    // One key list and one error text per thread: an exception is caught inside its thread and
    // checked on the main thread.
    std::vector<qint64> keys[2];
    QString errors[2];
    auto draw = [&](int n) {
        try {
            // Each thread opens its own connection, so the two draw keys as two separate clients.
            nv::db::Connection c;
            c.setConnectionString(cs);
            for (int i = 0; i < kPerThread; ++i)
                keys[n].push_back(NextTableKey(c, "ODA", "ODAID"));
        } catch (const std::exception &e) {
            errors[n] = QString::fromUtf8(e.what());
        }
    };
    std::unique_ptr<QThread> a(QThread::create(draw, 0));
    std::unique_ptr<QThread> b(QThread::create(draw, 1));
    a->start();
    b->start();
    // Each thread gets up to 60 seconds; a timeout fails the test instead of hanging it.
    ASSERT_TRUE(a->wait(60000));
    ASSERT_TRUE(b->wait(60000));
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    std::set<qint64> all(keys[0].begin(), keys[0].end());
    all.insert(keys[1].begin(), keys[1].end());
    // 300 distinct keys from 8 to 307 (7 + 2 * 150): no key is shared and none is skipped.
    EXPECT_EQ(all.size(), size_t(2 * kPerThread));
    EXPECT_EQ(*all.begin(), 8);
    EXPECT_EQ(*all.rbegin(), 7 + 2 * kPerThread);
}

TEST(DDSetAudit, SensitiveColumnsByName)
{
    struct Case {
        const char *name;
        bool sensitive;
    };
    // Upper- and lower-case names match alike, and SIFRESIFRELI counts as sensitive too, while ADI
    // and KODU do not.
    const Case cases[] = {
        {"SIFRESI", true},        {"ESIFRESI", true},     {"efatura_parola", true},
        {"EARSIV_PAROLA", true},  {"SMTPPASSWORD", true}, {"HOTELCONNSTR", true},
        {"edefterconnstr", true}, {"SIRKETCS", true},     {"ADI", false},
        {"KODU", false},          {"SIFRESIFRELI", true}};
    for (const Case &c : cases)
        EXPECT_EQ(IsSensitiveColumn(QString::fromUtf8(c.name)), c.sensitive) << c.name;
}
