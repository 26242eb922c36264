// The tests' copy of a first start's framework tables: a database filled from it holds what a
// first start makes there, on both back ends.
#include "framework_copy.h"
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "platform/db/connection.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using nvtest::Backend;

namespace {

// The query is taken by value because next() moves its cursor. A NULL is written as "<null>", so
// it does not compare equal to an empty string.
QStringList rowsOf(QSqlQuery q)
{
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row.join(u'|');
    }
    return out;
}

// What a company database holds: its tables' definitions, indexes and constraints, where each
// identity stands, and every row in its order. The schema's own name is left out.
QStringList contents(const nvtest::TestDatabase &db)
{
    // A connection of its own reads the database once the data module is gone, so nothing the
    // start left open is in the way.
    nv::db::Connection c;
    c.setConnectionString(db.connectionString());
    auto run = [&c](const QString &sql) { return rowsOf(c.runQuery(sql, {}, true)); };
    QStringList out;
    QStringList tables;
    // On SQLite both schemas are read: their user_version, every schema object with its SQL, and
    // the list of tables, schema-qualified and quoted, for the row dump below.
    if (db.backend() == Backend::SQLite) {
        for (const QString &schema : {QStringLiteral("main"), QStringLiteral("KESRASETUP")}) {
            out << schema + ": " + run("PRAGMA " + schema + ".user_version").join(",");
            out << run("SELECT type, name, tbl_name, sql FROM " + schema +
                       ".sqlite_schema ORDER BY type, name");
            for (const QString &t : run("SELECT name FROM " + schema +
                                        ".sqlite_schema WHERE type = 'table' ORDER BY name"))
                tables << schema + ".\"" + t + '"';
        }
    } else {
        // On PostgreSQL the schema is named after the database. strip removes "name." from
        // defaults and index definitions, so two databases with different names still give equal
        // lines.
        const QString s = "'" + db.name() + "'";
        const QString strip = "replace(%1, '" + db.name() + ".', '')";
        out << run("SELECT c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
                   "a.attnotnull, a.attidentity, a.attgenerated, " +
                   strip.arg("coalesce(pg_get_expr(d.adbin, d.adrelid), '')") +
                   ", a.attcollation FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                   "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attrdef d ON "
                   "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE n.nspname = " + s +
                   " AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
                   "ORDER BY c.relname, a.attnum");
        out << run("SELECT c.relname, o.conname, o.contype, pg_get_constraintdef(o.oid) FROM "
                   "pg_constraint o JOIN pg_class c ON c.oid = o.conrelid JOIN pg_namespace n ON "
                   "n.oid = c.relnamespace WHERE n.nspname = " + s + " ORDER BY 1, 2");
        out << run("SELECT c.relname, " + strip.arg("pg_get_indexdef(c.oid)") +
                   " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = " + s + " AND c.relkind = 'i' ORDER BY 1");
        // Reading the sequences with last_value records where each identity stands, so a copy that
        // restarted its counters would show up here.
        out << run("SELECT c.relname, q.seqstart, q.seqincrement, q.seqmin, q.seqmax, q.seqcycle, "
                   "p.last_value FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "JOIN pg_sequence q ON q.seqrelid = c.oid JOIN pg_sequences p ON "
                   "p.schemaname = n.nspname AND p.sequencename = c.relname "
                   "WHERE n.nspname = " + s + " ORDER BY 1");
        for (const QString &t : run("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON "
                                    "n.oid = c.relnamespace WHERE n.nspname = " + s +
                                    " AND c.relkind = 'r' ORDER BY 1"))
            tables << '"' + t + '"';
    }
    // The start writes the moment it made a view into the view's text.
    static const QRegularExpression made(
        QStringLiteral(" at \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d \\*/"));
    for (QString &line : out)
        line.replace(made, QStringLiteral(" at <time> */"));
    // The start itself writes the time of day into its audit row.
    static const QRegularExpression time(QStringLiteral("\\|\\d\\d:\\d\\d:\\d\\d\\|"));
    for (const QString &t : tables) {
        out << "rows of " + t;
        // The row is taken as a copy so that the masking can change it in place before it is
        // added.
        for (QString row : run("SELECT * FROM " + t))
            out << row.replace(time, QStringLiteral("|time|"));
    }
    return out;
}

// The lines only one side has, for a readable failure.
std::string difference(const QStringList &a, const QStringList &b)
{
    // Lines missing from b get "-" and lines only in b get "+". Presence is checked with
    // contains(), so lists that differ only in order, or in how often a line repeats, get the
    // fallback message.
    std::string out;
    for (const QString &l : a)
        if (!b.contains(l))
            out += "- " + l.toStdString() + "\n";
    for (const QString &l : b)
        if (!a.contains(l))
            out += "+ " + l.toStdString() + "\n";
    return out.empty() ? std::string("same lines in another order") : out;
}

// Members are destroyed in reverse order, so db goes away before home, the temporary directory it
// was made in.
struct Start
{
    nvtest::TempHome home;
    std::unique_ptr<nvtest::TestDatabase> db;
    bool fromCopy = false;
    QStringList contents;
};

std::unique_ptr<Start> start(Backend backend, nvtest::FirstStart first)
{
    auto s = std::make_unique<Start>();
    s->db = std::make_unique<nvtest::TestDatabase>(backend, s->home.path());
    {
        // The fixture lives in its own block, so the data module is torn down before contents()
        // reads the database. Whether it came from the copy is saved before that.
        nvtest::DataModuleFixture module(*s->db, s->home.path(), first);
        EXPECT_TRUE(nv::core::FSDM && nv::core::FSDM->DB->isOpen());
        s->fromCopy = module.fromCopy();
    }
    s->contents = contents(*s->db);
    return s;
}

class FrameworkCopyTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { NV_REQUIRE_BACKEND(GetParam()); }
};

} // namespace

TEST_P(FrameworkCopyTest, ACopiedDatabaseHoldsWhatAFirstStartMakes)
{
    // Other test programs' starts make and take the shared copy meanwhile.
    nvtest::keepFrameworkCopyApart();
    // FirstStart::Made makes the framework tables itself, so this database is the model the other
    // starts are compared against.
    const auto made = start(GetParam(), nvtest::FirstStart::Made);
    // The guard forgets the copy when the test ends, even when an ASSERT below returns early.
    struct Forget {
        const nvtest::TestDatabase &db;
        ~Forget() { nvtest::forgetFrameworkCopy(db); }
    } forget{*made->db};
    EXPECT_FALSE(made->fromCopy);
    // The copy has to give more than 50 lines, so that two nearly empty dumps cannot pass as
    // equal.
    ASSERT_GT(made->contents.size(), 50);

    // Without a copy the start makes the tables and keeps them; the next one takes them.
    nvtest::forgetFrameworkCopy(*made->db);
    const auto keeping = start(GetParam(), nvtest::FirstStart::FromCopy);
    EXPECT_FALSE(keeping->fromCopy);
    const auto copied = start(GetParam(), nvtest::FirstStart::FromCopy);
    EXPECT_TRUE(copied->fromCopy);
    EXPECT_TRUE(keeping->contents == made->contents)
        << difference(made->contents, keeping->contents);
    EXPECT_TRUE(copied->contents == made->contents)
        << difference(made->contents, copied->contents);

    // The copy's identities go on where the first start's stood.
    nv::db::Connection c;
    c.setConnectionString(copied->db->connectionString());
    c.execute("INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('T', 'S', 'K', 'V')");
    nv::db::Connection m;
    m.setConnectionString(made->db->connectionString());
    m.execute("INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
              "('T', 'S', 'K', 'V')");
    const QString id = "SELECT CONFIGID FROM CONFIG WHERE PROGNAME = 'T'";
    EXPECT_EQ(nvtest::firstColumn(c, id), nvtest::firstColumn(m, id));
}

TEST_P(FrameworkCopyTest, ADatabaseThatHoldsTablesIsLeftToTheStart)
{
    nvtest::TempHome home;
    nvtest::TestDatabase db(GetParam(), home.path());
    // A table that already exists means the database is not empty, so the start must not fill it
    // from the copy.
    db.exec({"CREATE TABLE EIGEN (ID INTEGER)"});
    {
        nvtest::DataModuleFixture module(db, home.path());
        EXPECT_FALSE(module.fromCopy());
    }
    nv::db::Connection c;
    c.setConnectionString(db.connectionString());
    // EIGEN survives with its 0 rows, and DOVIZ holds the 1 row the start wrote.
    EXPECT_EQ(nvtest::firstColumn(c, "SELECT COUNT(*) FROM EIGEN"), QStringList({"0"}));
    EXPECT_EQ(nvtest::firstColumn(c, "SELECT COUNT(*) FROM DOVIZ"), QStringList({"1"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, FrameworkCopyTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
