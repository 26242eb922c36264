// Transaction groups on both back ends: a master and its details written in one transaction,
// all or nothing; rows found by the key they were read with; every field of every post kept;
// generated keys read back; deletes details first and inserts masters first; groups over two
// connections refused; cancel and the read-only group.
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/norvani_db.h"
#include "nvtest.h"
#include "platform/db/db_error.h"

#include <QSqlQuery>

using namespace nv::core;
using nv::db::DataSetState;
using nv::db::FieldKind;
using nv::db::UpdateStatus;
using nvtest::Backend;

namespace
{

// Each case gets GMASTER; GDETAY, which references GMASTER and whose ADET >= 0 check lets a case
// make a write fail on purpose; and GOTO with a generated key. Every statement sent through
// FSDM->DB is also recorded in seen.
class GroupTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto &d = FSDM->DB->dialect();
        const QString text = d.columnType(FieldKind::WideString, 30);
        // SQLite enforces REFERENCES only with foreign_keys on, and that is what makes the order
        // of deletes and inserts matter.
        if (!d.isPostgres())
            exec("PRAGMA foreign_keys=ON");
        exec("CREATE TABLE GMASTER (GMID INTEGER PRIMARY KEY, ADI " + text +
             " NOT NULL, TUTAR INTEGER)");
        exec("CREATE TABLE GDETAY (GDID INTEGER PRIMARY KEY, GMID INTEGER REFERENCES GMASTER "
             "(GMID), ACIKLAMA " + text + ", ADET INTEGER CHECK (ADET >= 0))");
        exec("CREATE TABLE GOTO (OTOID " + d.autoIncrementKey() + ", ADI " + text + ")");
        // The previous hook is kept and called first, so one installed before this fixture still
        // runs.
        auto prev = FSDM->DB->onWillExecute;
        FSDM->DB->onWillExecute = [this, prev](nv::db::Connection &c, const QString &sql) {
            if (prev)
                prev(c, sql);
            seen << sql;
        };
    }

    void exec(const QString &sql) { FSDM->DB->execute(sql); }
    int count(const QString &sql)
    {
        QSqlQuery q = FSDM->DB->runQuery(sql, {}, true);
        return q.next() ? q.value(0).toInt() : -1;
    }
    QString text(const QString &sql)
    {
        QSqlQuery q = FSDM->DB->runQuery(sql, {}, true);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Statements sent since the last clear that touch a table of the test.
    QStringList written(const QString &table)
    {
        // Only statements starting with INSERT, UPDATE or DELETE count, and any that name the
        // table anywhere match.
        QStringList out;
        for (const QString &s : seen)
            if (s.contains(table, Qt::CaseInsensitive) &&
                (s.startsWith("INSERT") || s.startsWith("UPDATE") || s.startsWith("DELETE")))
                out << s;
        return out;
    }

    std::unique_ptr<TDDSet> member(const char *name, const QString &table, TDDTransaction &group,
                                   TDDSet *master = nullptr)
    {
        // The set joins the group before it opens. eOrder picks the key column of its table. A
        // detail is filtered by GMID = :GMID from its master's current row.
        auto ds = std::make_unique<TDDSet>();
        ds->setObjectName(QString::fromLatin1(name));
        ds->eTableName = table;
        ds->eOrder = table == "GDETAY" ? "GDID" : table == "GOTO" ? "OTOID" : "GMID";
        if (master) {
            ds->eMasterDetayFilter = "GMID = :GMID";
            ds->setMaster(master);
        }
        ds->setETransaction(&group);
        ds->open();
        return ds;
    }

    void addRow(TDDSet &ds, const QString &field, const QVariant &v, const QString &field2 = {},
                const QVariant &v2 = {})
    {
        // With cached updates the post stays in the dataset until group.Post writes it.
        ds.append();
        ds.fieldByName(field)->setValue(v);
        if (!field2.isEmpty())
            ds.fieldByName(field2)->setValue(v2);
        ds.post();
    }

    QStringList seen;
};

} // namespace

TEST_P(GroupTest, MasterAndDetailsAreWrittenAllOrNothing)
{
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    auto d = member("tDetay", "GDETAY", group, m.get());
    EXPECT_EQ(group.DatasetCount(), 2);
    EXPECT_EQ(group.FindDataSet("tDetay"), d.get());
    EXPECT_TRUE(d->cachedUpdates());

    addRow(*m, "ADI", "Oda 101");
    addRow(*d, "ACIKLAMA", "a", "ADET", 1);
    addRow(*d, "ACIKLAMA", "b", "ADET", -1); // breaks the CHECK
    // Nothing has reached the database yet.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 0);
    EXPECT_TRUE(group.HasChanges());
    // The master is still being edited: Post posts it first, and its details stay as they are.
    m->edit();
    m->fieldByName("TUTAR")->setValue(5);
    // The CHECK fails on the third row, so none of the rows is written. The master's open edit was
    // posted first and it is back in Browse.
    EXPECT_THROW(group.Post(), nv::db::DbError);
    EXPECT_EQ(m->state(), DataSetState::Browse);
    EXPECT_FALSE(group.Commiting);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GDETAY"), 0);
    // Everything stays cached for another try.
    EXPECT_TRUE(group.HasChanges());
    ASSERT_EQ(d->recordCount(), 2);
    EXPECT_EQ(m->updateStatus(), UpdateStatus::Inserted);
    // The two detail inserts stay in FInsertedRecords, ready for the next try.
    EXPECT_EQ(d->FInsertedRecords.size(), 2);
    EXPECT_TRUE(d->FInsRecords.isEmpty());

    d->last();
    d->edit();
    d->fieldByName("ADET")->setValue(2);
    d->post();
    EXPECT_TRUE(group.Post());
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GDETAY"), 2);
    const int key = m->fieldByName("GMID")->asInteger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GDETAY WHERE GMID = %1").arg(key)), 2);
    // After the fix ADET sums to 1 + 2 = 3.
    EXPECT_EQ(count("SELECT SUM(ADET) FROM GDETAY"), 3);
    EXPECT_EQ(count("SELECT TUTAR FROM GMASTER"), 5);
    EXPECT_EQ(d->recordCount(), 2);
    EXPECT_FALSE(group.HasChanges());
    EXPECT_FALSE(group.HasUncommittedChanges());
    EXPECT_EQ(d->updateStatus(), UpdateStatus::Unmodified);
}

TEST_P(GroupTest, DetailRowsKeptOverTheMastersMoveAreWrittenWithTheRest)
{
    exec("INSERT INTO GMASTER (GMID, ADI) VALUES (1, 'A'), (2, 'B')");
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    auto d = member("tDetay", "GDETAY", group, m.get());
    addRow(*d, "ACIKLAMA", "a", "ADET", -1); // breaks the CHECK
    // Moving the master to row 2 hides the first detail but keeps it cached.
    m->next();
    EXPECT_EQ(d->recordCount(), 0);
    addRow(*d, "ACIKLAMA", "b", "ADET", 1);
    // The failing row under master 1 stops the b row under master 2 too.
    EXPECT_THROW(group.Post(), nv::db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GDETAY"), 0);
    EXPECT_TRUE(group.HasUncommittedChanges());

    m->first();
    ASSERT_EQ(d->recordCount(), 1);
    d->edit();
    d->fieldByName("ADET")->setValue(1);
    d->post();
    EXPECT_TRUE(group.Post());
    // Each detail is written with the GMID of the master it was added under.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GDETAY WHERE GMID = 1 AND ACIKLAMA = 'a'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GDETAY WHERE GMID = 2 AND ACIKLAMA = 'b'"), 1);
    EXPECT_FALSE(group.HasUncommittedChanges());
}

TEST_P(GroupTest, AConnectionLostWhileTheGroupWritesCommitsNothing)
{
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    addRow(*m, "ADI", "a");
    addRow(*m, "ADI", "b");
    // The session ends after the group's first row went out.
    int inserts = 0;
    auto prev = FSDM->DB->onWillExecute;
    // The connection is dropped on the second INSERT into GMASTER, after the group's first row
    // already went out.
    FSDM->DB->onWillExecute = [&, prev](nv::db::Connection &c, const QString &sql) {
        if (prev)
            prev(c, sql);
        if (sql.startsWith("INSERT") && sql.contains("GMASTER", Qt::CaseInsensitive) &&
            ++inserts == 2)
            nvtest::loseConnection(c);
    };
    TNorvaniDB &db = *FSDM->DB;
    // The caller's transaction is open, and the group writes inside it.
    db.StartTrans();
    exec("INSERT INTO GOTO (ADI) VALUES ('the caller''s row')");
    try {
        group.Post();
        ADD_FAILURE() << "the group was posted";
    } catch (const nv::db::DbError &e) {
        EXPECT_EQ(e.kind(), nv::db::ErrorKind::ConnectionLost) << e.message().toStdString();
    }
    EXPECT_THROW(db.commitTrans(), nv::db::DbError) << "the caller's commit fails too";
    FSDM->DB->onWillExecute = prev;
    // GOTO is empty, so the caller's own row was lost along with the group's and not committed
    // apart from them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GOTO"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 0);
    // The group keeps its rows for another try, which writes them.
    EXPECT_TRUE(group.HasChanges());
    EXPECT_TRUE(group.Post());
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 2);
}

TEST_P(GroupTest, WithoutCachingOnlyTheEditsArePosted)
{
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (1, 'A', 0)");
    TDDTransaction group;
    auto m = member("tMaster", "GMASTER", group);
    EXPECT_FALSE(m->cachedUpdates());
    m->edit();
    m->fieldByName("ADI")->setValue("B");
    // seen is emptied so only statements sent by Post are counted.
    seen.clear();
    EXPECT_TRUE(group.Post());
    EXPECT_EQ(m->state(), DataSetState::Browse);
    EXPECT_EQ(text("SELECT ADI FROM GMASTER WHERE GMID = 1"), "B");
    // Without caching, Post sends exactly one statement, an UPDATE.
    ASSERT_EQ(written("GMASTER").size(), 1) << written("GMASTER").join('\n').toStdString();
    EXPECT_TRUE(written("GMASTER").first().startsWith("UPDATE"));
}

TEST_P(GroupTest, ARowInsertedAndDeletedBeforePostIsNeverSent)
{
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    addRow(*m, "ADI", "gecici");
    EXPECT_FALSE(m->fieldByName("GMID")->isNull()); // a counter key was already drawn
    m->deleteRecord();
    // Deleting a row that was never written records no delete.
    EXPECT_TRUE(m->FDeletedRecords.isEmpty());
    seen.clear();
    EXPECT_TRUE(group.Post());
    EXPECT_TRUE(written("GMASTER").isEmpty()) << written("GMASTER").join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 0);
    EXPECT_FALSE(group.HasUncommittedChanges());
}

TEST_P(GroupTest, ARowPostedTwiceKeepsTheFieldsOfBothPosts)
{
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (1, 'A', 0)");
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    // An existing row, then a new one, each posted twice with a different field.
    m->edit();
    m->fieldByName("ADI")->setValue("B");
    m->post();
    m->edit();
    m->fieldByName("TUTAR")->setValue(7);
    m->post();
    // FModifiedFields, keyed by bookmark, gathers the fields of both posts, so neither edit is
    // lost.
    const QString fields = m->FModifiedFields.value(m->GetBookmarkValue()).toUpper();
    EXPECT_TRUE(fields.contains("ADI") && fields.contains("TUTAR")) << fields.toStdString();
    addRow(*m, "ADI", "yeni");
    const qint64 second = m->GetBookmarkValue();
    EXPECT_NE(second, 0);
    m->edit();
    m->fieldByName("TUTAR")->setValue(9);
    m->post();
    // The new row edited again stays a single insert now carrying TUTAR 9. FUpdatedRecords holds
    // only the existing row.
    EXPECT_EQ(m->FInsertedRecords, QList<qint64>{second});
    EXPECT_EQ(m->FUpdatedRecords.size(), 1);
    group.Post();
    EXPECT_EQ(text("SELECT ADI || '/' || TUTAR FROM GMASTER WHERE GMID = 1"), "B/7");
    EXPECT_EQ(text("SELECT ADI || '/' || TUTAR FROM GMASTER WHERE GMID <> 1"), "yeni/9");
}

TEST_P(GroupTest, AnEditedKeyFindsTheRowByTheKeyItWasReadWith)
{
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (5, 'five', 0)");
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (6, 'six', 0)");
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    ASSERT_TRUE(m->locate("GMID", 5));
    m->edit();
    // The key moves from 5 to 7; the update finds the row by 5, the key it was read with.
    m->fieldByName("GMID")->setValue(7);
    m->fieldByName("ADI")->setValue("seven");
    m->post();
    group.Post();
    EXPECT_EQ(text("SELECT ADI FROM GMASTER WHERE GMID = 7"), "seven");
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER WHERE GMID = 5"), 0);
    EXPECT_EQ(text("SELECT ADI FROM GMASTER WHERE GMID = 6"), "six");
    // Now onto a key another row holds: refused, nothing overwritten, the change kept.
    ASSERT_TRUE(m->locate("GMID", 7));
    m->edit();
    // Moving onto 6, which another row holds, breaks the primary key, so the group throws and both
    // rows stay as they were.
    m->fieldByName("GMID")->setValue(6);
    m->post();
    EXPECT_THROW(group.Post(), nv::db::DbError);
    EXPECT_EQ(text("SELECT ADI FROM GMASTER WHERE GMID = 6"), "six");
    EXPECT_EQ(text("SELECT ADI FROM GMASTER WHERE GMID = 7"), "seven");
    EXPECT_TRUE(group.HasChanges());
}

TEST_P(GroupTest, ARowAnotherUserChangedFailsAndStaysCached)
{
    struct Case {
        const char *name;
        bool deleting;
    };
    const Case cases[] = {{"update", false}, {"delete", true}};
    for (const Case &c : cases) {
        exec("DELETE FROM GMASTER");
        exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (1, 'A', 0)");
        TDDTransaction group;
        group.setCachedUpdates(true);
        auto m = member("tMaster", "GMASTER", group);
        if (c.deleting) {
            m->deleteRecord();
        } else {
            m->edit();
            m->fieldByName("ADI")->setValue("B");
            m->post();
        }
        // The row is deleted on another connection, so the cached update or delete finds no row.
        database->exec({"DELETE FROM GMASTER WHERE GMID = 1"});
        try {
            group.Post();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const nv::db::DbError &e) {
            EXPECT_TRUE(e.message().contains(nv::db::rowNotFoundText())) << c.name;
        }
        EXPECT_TRUE(group.HasChanges()) << c.name;
        EXPECT_TRUE(m->HasUncommittedChanges()) << c.name;
    }
}

TEST_P(GroupTest, AGroupOverTwoConnectionsIsRefused)
{
    TNorvaniDB other;
    // A second connection to the same database.
    other.setConnectionString(database->connectionString());
    TDDTransaction group;
    group.setObjectName("grp");
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    auto o = std::make_unique<TDDSet>();
    o->setObjectName("tOto");
    o->setConnection(&other);
    o->eTableName = "GOTO";
    // AddDataSet also sets the set's group, as checked just below.
    group.AddDataSet(o.get());
    EXPECT_EQ(o->eTransaction(), &group);
    o->open();
    addRow(*m, "ADI", "A");
    addRow(*o, "ADI", "B");
    try {
        // The group refuses before writing anything, so neither table gets a row and both sets
        // keep their changes.
        group.Post();
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        EXPECT_TRUE(e.message().contains("share one connection")) << e.message().toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GOTO"), 0);
    EXPECT_TRUE(o->HasChanges());
    EXPECT_TRUE(m->HasChanges());
}

TEST_P(GroupTest, AGeneratedKeyIsReadBackAndALaterEditFindsTheRow)
{
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto o = member("tOto", "GOTO", group);
    addRow(*o, "ADI", "a");
    // The generated key is null until the row is written, then read back.
    EXPECT_TRUE(o->fieldByName("OTOID")->isNull());
    group.Post();
    ASSERT_FALSE(o->fieldByName("OTOID")->isNull());
    const int id = o->fieldByName("OTOID")->asInteger();
    EXPECT_EQ(text("SELECT ADI FROM GOTO WHERE OTOID = " + QString::number(id)), "a");
    o->edit();
    o->fieldByName("ADI")->setValue("b");
    o->post();
    // The later edit finds the row by its read-back key: still one row, now "b".
    group.Post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GOTO"), 1);
    EXPECT_EQ(text("SELECT ADI FROM GOTO WHERE OTOID = " + QString::number(id)), "b");
}

TEST_P(GroupTest, DetailsAreDeletedFirstAndMastersInsertedFirst)
{
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (1, 'eski', 0)");
    exec("INSERT INTO GDETAY (GDID, GMID, ACIKLAMA, ADET) VALUES (10, 1, 'x', 1)");
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    auto d = member("tDetay", "GDETAY", group, m.get());
    ASSERT_EQ(d->recordCount(), 1);
    // The details stay on the old row while the master's controls are off.
    m->disableControls();
    d->deleteRecord();
    m->deleteRecord();
    addRow(*m, "ADI", "yeni");
    addRow(*d, "ACIKLAMA", "y", "ADET", 1);
    // The old detail's key 10 is queued for deletion.
    EXPECT_EQ(d->FDeletedRecords, QList<QVariant>{QVariant(10)});
    // Detail 10 is deleted before master 1, as the foreign key needs, and the new master is
    // inserted before its detail, which takes its GMID.
    EXPECT_TRUE(group.Post());
    m->enableControls();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER WHERE GMID = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GDETAY WHERE GDID = 10"), 0);
    EXPECT_EQ(text("SELECT M.ADI || D.ACIKLAMA FROM GDETAY D JOIN GMASTER M ON M.GMID = D.GMID"),
              "yeniy");
    EXPECT_EQ(m->recordCount(), 1);
    EXPECT_EQ(d->recordCount(), 1);
    EXPECT_FALSE(group.HasUncommittedChanges());
}

TEST_P(GroupTest, ManyRowsKeepTheirOwnFields)
{
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    std::set<qint64> ids;
    // Odd rows leave TUTAR NULL and even rows set it to i: r3 reads 0 through COALESCE and r4
    // reads 4.
    for (int i = 1; i <= 30; ++i) {
        if (i % 2)
            addRow(*m, "ADI", QStringLiteral("r%1").arg(i));
        else
            addRow(*m, "ADI", QStringLiteral("r%1").arg(i), "TUTAR", i);
        ids.insert(m->GetBookmarkValue());
    }
    // Thirty posts gave thirty distinct bookmarks.
    EXPECT_EQ(ids.size(), 30u);
    group.Post();
    m->first();
    while (!m->eof()) {
        const int n = m->fieldByName("ADI")->asString().mid(1).toInt();
        const QString where = " WHERE GMID = " + m->fieldByName("GMID")->asString();
        EXPECT_EQ(text("SELECT ADI FROM GMASTER" + where), QStringLiteral("r%1").arg(n));
        EXPECT_EQ(text("SELECT COALESCE(TUTAR, 0) FROM GMASTER" + where).toInt(), n % 2 ? 0 : n);
        m->next();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 30);
}

TEST_P(GroupTest, CancelDropsEveryCachedChange)
{
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (1, 'A', 0)");
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (2, 'B', 0)");
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    m->edit();
    m->fieldByName("ADI")->setValue("X");
    m->post();
    m->last();
    m->deleteRecord();
    addRow(*m, "ADI", "C");
    // Cancel returns false here. It brings back the two rows as read, with the first still "A".
    EXPECT_FALSE(group.Cancel());
    EXPECT_FALSE(group.Rollbacking);
    EXPECT_FALSE(group.HasUncommittedChanges());
    ASSERT_EQ(m->recordCount(), 2);
    m->first();
    EXPECT_EQ(m->fieldByName("ADI")->asString(), "A");
    // Posting now writes nothing.
    seen.clear();
    group.Post();
    EXPECT_TRUE(written("GMASTER").isEmpty());
    // A member that is editing is closed by Cancel.
    m->edit();
    m->fieldByName("ADI")->setValue("Y");
    group.Cancel();
    // An edit in progress is not kept: Cancel closes the set, and the database still holds "A".
    EXPECT_FALSE(m->isActive());
    EXPECT_EQ(text("SELECT ADI FROM GMASTER WHERE GMID = 1"), "A");
}

TEST_P(GroupTest, AReadOnlyGroupDoesNothingAndOpenTakesMastersFirst)
{
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    auto d = member("tDetay", "GDETAY", group, m.get());
    addRow(*m, "ADI", "A");
    // ReadOnly hides the pending insert: HasChanges, Post and Cancel all return false and nothing
    // is written. Clearing the flag shows the insert again.
    group.ReadOnly = true;
    EXPECT_FALSE(group.HasChanges());
    EXPECT_FALSE(group.Post());
    EXPECT_FALSE(group.Cancel());
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 0);
    group.ReadOnly = false;
    EXPECT_TRUE(group.HasChanges());
    group.Cancel();

    group.Close();
    EXPECT_FALSE(m->isActive());
    EXPECT_FALSE(d->isActive());
    TDDSet noTable;
    // A member with only command text and no eTableName is not opened by group.Open.
    noTable.setCommandText("SELECT * FROM GOTO");
    noTable.setETransaction(&group);
    // The master joins again, after its detail: it is still opened first.
    m->setETransaction(nullptr);
    m->setETransaction(&group);
    // The master rejoined last, yet Open still opens it before its detail.
    EXPECT_EQ(group.DataSets().last(), m.get());
    group.Open();
    EXPECT_TRUE(m->isActive());
    EXPECT_TRUE(d->isActive());
    EXPECT_FALSE(noTable.isActive());
    noTable.setETransaction(nullptr);
}

TEST_P(GroupTest, AuditRowsGoWithTheGroupsTransaction)
{
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (1, 'A', 0)");
    exec("INSERT INTO GMASTER (GMID, ADI, TUTAR) VALUES (2, 'B', 0)");
    // eUserCode is set for the audit rows the group writes.
    FSDM->DB->eUserCode = QStringLiteral("AHMET (pc)");
    TDDTransaction group;
    group.setCachedUpdates(true);
    auto m = member("tMaster", "GMASTER", group);
    const int before = count("SELECT COUNT(*) FROM LOG");
    m->edit();
    m->fieldByName("ADI")->setValue("X");
    m->post();
    m->last();
    m->deleteRecord();
    // A NULL ADI breaks NOT NULL, so the whole group fails.
    addRow(*m, "ADI", QVariant()); // NOT NULL: the whole group fails
    EXPECT_THROW(group.Post(), nv::db::DbError);
    // The audit rows for the edit and the delete went back with the failed transaction, so LOG is
    // unchanged.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOG"), before);
    m->last();
    m->deleteRecord(); // the new row, never written
    group.Post();
    // After the successful post there is one YENILE row for record 1 and one SIL row for record 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOG WHERE ISLEM = 'YENILE' AND KAYITNO = '1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOG WHERE ISLEM = 'SIL' AND KAYITNO = '2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GMASTER"), 1);
    EXPECT_EQ(m->recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
