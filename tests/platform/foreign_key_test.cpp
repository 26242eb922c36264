/*
 * Checks on each back end that broken references are refused with the right error kind and native
 * code, that foreignKeysTo reads the keys referring to a table from the catalogue, and that
 * referencingTable names the table behind a failed delete. The fixture's createTables builds ANA
 * with three rows: COCUK refers to row 1 and DIGER to row 2, while no row refers to any KOD, so
 * row 3 alone can be deleted. failure() runs a statement that must be refused and hands its
 * DbError to the checks.
 */
#include "db_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/foreign_keys.h"

#include <QSqlQuery>

using namespace nv::db;

namespace {
// ANA is referred to by COCUK (by its key, named) and DIGER (by its key, implied, and by KOD).
class ForeignKeyTest : public BackendDbTest
{
protected:
    // Called from the fixture's SetUp once conn has its connection string, so conn.execute reaches
    // the fresh database.
    void createTables(const Dialect &d) override
    {
        // The column type comes from the dialect so that the same statements build the tables on
        // every back end.
        const QString text = d.columnType(FieldKind::WideString, 20);
        conn.execute("CREATE TABLE ANA (ID INTEGER PRIMARY KEY, KOD " + text + " UNIQUE)");
        conn.execute("CREATE TABLE COCUK (ID INTEGER PRIMARY KEY, ANAID INTEGER REFERENCES ANA (ID))");
        // ANAID names no column, so it refers to ANA's primary key; ANAKOD refers to the UNIQUE
        // column KOD.
        conn.execute("CREATE TABLE DIGER (ID INTEGER PRIMARY KEY, ANAID INTEGER REFERENCES ANA, "
                     "ANAKOD " + text + " REFERENCES ANA (KOD))");
        conn.execute("INSERT INTO ANA (ID, KOD) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
        conn.execute("INSERT INTO COCUK (ID, ANAID) VALUES (10, 1)");
        // A NULL ANAKOD refers to nothing, so no KOD of ANA is held yet; the UPDATE case later
        // sets it to 'Z', which matches no KOD.
        conn.execute("INSERT INTO DIGER (ID, ANAID, ANAKOD) VALUES (20, 2, NULL)");
    }
    // Gives -1 when the query returns no row, which no COUNT(*) check expects.
    int count(const QString &sql)
    {
        QSqlQuery q = conn.runQuery(sql, {}, true);
        return q.next() ? q.value(0).toInt() : -1;
    }
    // If the statement is accepted, the test is marked failed and an Other-kind error is returned,
    // so the caller's checks on kind and code fail as well instead of reading an unset value.
    DbError failure(const QString &sql)
    {
        try {
            conn.execute(sql);
        } catch (const DbError &e) {
            return e;
        }
        ADD_FAILURE() << "accepted: " << sql.toStdString();
        return DbError(ErrorKind::Other, {});
    }
};
} // namespace

TEST_P(ForeignKeyTest, BrokenReferencesAreRefusedWithTheirKind)
{
    const bool pg = GetParam() == nvtest::Backend::PostgreSQL;
    struct Case {
        const char *sql;
        ErrorKind kind;
        // Read only on SQLite, where the primary-key and the UNIQUE-column duplicates expect
        // different codes; on PostgreSQL each kind expects a single code.
        const char *sqliteCode;
    } cases[] = {
        {"DELETE FROM ANA WHERE ID = 1", ErrorKind::ForeignKey, "787"},
        {"UPDATE ANA SET ID = 9 WHERE ID = 2", ErrorKind::ForeignKey, "787"},
        {"INSERT INTO COCUK (ID, ANAID) VALUES (11, 99)", ErrorKind::ForeignKey, "787"},
        {"UPDATE DIGER SET ANAKOD = 'Z'", ErrorKind::ForeignKey, "787"},
        {"INSERT INTO ANA (ID, KOD) VALUES (1, 'Y')", ErrorKind::UniqueKey, "1555"},
        {"INSERT INTO ANA (ID, KOD) VALUES (7, 'A')", ErrorKind::UniqueKey, "2067"},
    };
    // Every case is refused, so none of them may change a row; the counts below rely on that.
    for (const Case &c : cases) {
        const DbError e = failure(c.sql);
        EXPECT_EQ(e.kind(), c.kind) << c.sql << ": " << e.message().toStdString();
        EXPECT_EQ(e.nativeCode(), pg ? QString(c.kind == ErrorKind::ForeignKey ? "23503" : "23505")
                                     : QString(c.sqliteCode))
            << c.sql;
    }
    // Still three rows and one child: neither the refused deletes nor the refused inserts took
    // effect.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ANA"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM COCUK"), 1);
    // Row 2 was not renamed to 9 by the refused UPDATE.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ANA WHERE ID = 2"), 1);
    // A reconnect keeps them on; a row nothing refers to goes.
    conn.close();
    // The first statement after close runs on a new connection and must still be refused for row
    // 1.
    EXPECT_EQ(failure("DELETE FROM ANA WHERE ID = 1").kind(), ErrorKind::ForeignKey);
    // execute gives the number of rows changed: 1 for row 3, which neither COCUK nor DIGER refers
    // to.
    EXPECT_EQ(conn.execute("DELETE FROM ANA WHERE ID = 3"), 1);
}

TEST_P(ForeignKeyTest, KeysReferringToATableComeFromTheCatalogue)
{
    // The table name is given in lower case, so the lookup must match ANA without case.
    const auto refs = foreignKeysTo(conn, "ana");
    QStringList seen;
    for (const ForeignKeyRef &r : refs)
        seen << (r.table + ":" + r.columns.join(',') + "->" + r.referenced.join(',')).toUpper();
    seen.sort();
    EXPECT_EQ(seen, QStringList({"COCUK:ANAID->ID", "DIGER:ANAID->ID", "DIGER:ANAKOD->KOD"}));
    // COCUK is referred to by no table, so its list is empty.
    EXPECT_TRUE(foreignKeysTo(conn, "COCUK").empty());
}

TEST_P(ForeignKeyTest, TheReferencingTableOfAFailedDelete)
{
    const bool pg = GetParam() == nvtest::Backend::PostgreSQL;
    struct Case {
        int id;
        QVariantMap row;
        const char *table; // what SQLite finds; the server names the one it met
    } cases[] = {
        {1, {{"ID", 1}, {"KOD", "A"}}, "COCUK"},
        {2, {{"id", 2}, {"kod", "B"}}, "DIGER"},
        {1, {}, "COCUK, DIGER"},       // no row to narrow by: every table referring to it
        {2, {{"KOD", "B"}}, "COCUK, DIGER"}, // the key is not in the row
    };
    for (const Case &c : cases) {
        const DbError e = failure(QString("DELETE FROM ANA WHERE ID = %1").arg(c.id));
        ASSERT_EQ(e.kind(), ErrorKind::ForeignKey);
        // The server names the constraint it hit: row 1 is held only by COCUK and row 2 only by
        // DIGER, whatever row is passed.
        const QString expected = pg ? (c.id == 1 ? "COCUK" : "DIGER") : c.table;
        EXPECT_EQ(referencingTable(conn, e, "ANA", c.row).toUpper(), expected) << c.id;
    }
    // A table nothing refers to has none.
    EXPECT_EQ(referencingTable(conn, DbError(ErrorKind::ForeignKey, "x"), "COCUK", {}), "");
}

// Each test runs once per back end in AllBackends; the fixture's SetUp skips a back end that is
// not available.
INSTANTIATE_TEST_SUITE_P(Backends, ForeignKeyTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
