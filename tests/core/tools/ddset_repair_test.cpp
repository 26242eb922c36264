/*
 * Tests, on each backend, how a dataset that describes table T repairs or builds that table
 * through OpenFix, AddMissingFields and CreateTableFromDataset. Each test creates part of T with
 * raw SQL, or none of it. It builds the describing dataset in code, runs the repair, and reads the
 * resulting schema back through SchemaReader. Because column() re-reads the schema on every call,
 * each check sees the table as the last repair left it.
 */
#include "nvtest.h"

#include "core/tools/ddset_repair.h"
#include "core/data/fsdm.h"
#include "platform/db/schema_reader.h"

using namespace nv::core;
using nv::db::FieldDef;
using nv::db::FieldKind;
using nv::prompt::Kind;

namespace {
class TableRepairTest : public nvtest::ModuleTest
{
protected:
    // The dataset that describes table T.
    std::unique_ptr<TDDSet> described(const QList<FieldDef> &fields)
    {
        auto ds = std::make_unique<TDDSet>();
        ds->setObjectName("tT");
        ds->eTableName = "T";
        for (const FieldDef &f : fields)
            ds->addFieldDef(f);
        return ds;
    }
    // Re-reads all of T's columns on every call and matches names with sameName, not plain
    // equality. The returned pointer points into m_facts, so it is only good until the next
    // column() call replaces that list.
    const nv::db::ColumnFacts *column(const QString &name)
    {
        auto inspector = nv::db::SchemaReader::create(*FSDM->DB);
        m_facts = inspector->columns(inspector->tableName("T"));
        for (const auto &f : m_facts)
            if (nv::db::sameName(f.name, name))
                return &f;
        return nullptr;
    }
    // Creates T with only ID and A, with A 10 wide. PostgreSQL gets a literal VARCHAR(10) and the
    // other backends get the dialect's wide-string type. The one row lets tests check that data
    // survives the repair.
    void createT()
    {
        const auto &d = FSDM->DB->dialect();
        FSDM->DB->execute(QString("CREATE TABLE T (ID INTEGER PRIMARY KEY, A %1)")
                              .arg(d.isPostgres() ? QString("VARCHAR(10)")
                                                  : d.columnType(FieldKind::WideString, 10)));
        FSDM->DB->execute("INSERT INTO T (ID, A) VALUES (1, 'bir')");
    }

private:
    // Keeps the last column list alive so that the pointer column() returns does not dangle once
    // it returns.
    QList<nv::db::ColumnFacts> m_facts;
};

// Against createT's table, A is declared 50 wide instead of 10, and B and C have no column at all.
const QList<FieldDef> kFields = {
    {"ID", FieldKind::Integer},
    {"A", FieldKind::WideString, 50},
    {"B", FieldKind::Smallint},
    {"C", FieldKind::WideMemo},
};
} // namespace

TEST_P(TableRepairTest, OpenFixAddsTheMissingColumnsAndWidensText)
{
    createT();
    auto ds = described(kFields);
    // The expected false means the first open failed and the missing columns were added; the
    // dataset is still expected to end up open with the old row intact.
    EXPECT_FALSE(ds->OpenFix()) << "the first open failed: the columns were added";
    ASSERT_TRUE(ds->isActive());
    EXPECT_EQ(ds->fieldByName("A")->asString(), "bir");
    ASSERT_NE(column("B"), nullptr);
    EXPECT_EQ(column("B")->kind, FieldKind::Integer) << "a 16-bit field gets an INTEGER column";
    ASSERT_NE(column("C"), nullptr);
    EXPECT_FALSE(ds->OpenFix()) << "an open dataset is left alone";
    ds->close();
    // After the close the table already matches, so this open is expected to succeed.
    EXPECT_TRUE(ds->OpenFix());
    if (GetParam() == nvtest::Backend::PostgreSQL) {
        EXPECT_EQ(column("A")->size, 0) << "a narrower text column is widened";
    }
}

TEST_P(TableRepairTest, AddMissingFieldsAddsAPlainIntegerForACounterAndNamesUnknownKinds)
{
    createT();
    auto ds = described({{"ID", FieldKind::Integer},
                         {"SIRA", FieldKind::AutoInc},
                         {"X", FieldKind::Unknown},
                         {"D", FieldKind::DateTime}});
    // The prompt must be queued before the call. X gets no column, so the later open throws even
    // though SIRA and D were added.
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Bu Alan Tipi Bulunamadı; FieldName :X"));
    // The others are added; the dataset then cannot open, as X has no column.
    EXPECT_ANY_THROW(AddMissingFields(*ds));
    ASSERT_NE(column("SIRA"), nullptr);
    EXPECT_EQ(column("SIRA")->kind, FieldKind::Integer);
    // An AutoInc field is added as a plain INTEGER, not as an identity column.
    EXPECT_FALSE(column("SIRA")->identity);
    ASSERT_NE(column("D"), nullptr);
    EXPECT_TRUE(nv::db::isDateKind(column("D")->kind));
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(TableRepairTest, ADatasetMakesItsTable)
{
    auto ds = described({{"ID", FieldKind::Integer}, {"A", FieldKind::WideString, 20},
                         {"TUTAR", FieldKind::Float}, {"NOTLAR", FieldKind::WideMemo}});
    // No table T exists here, so this creates it whole: ID as primary key, and a wide memo as a
    // text kind.
    CreateTableFromDataset(*ds);
    ASSERT_NE(column("ID"), nullptr);
    EXPECT_TRUE(column("ID")->primaryKey);
    ASSERT_NE(column("NOTLAR"), nullptr);
    EXPECT_TRUE(nv::db::isTextKind(column("NOTLAR")->kind)) << "a wide memo is text, not binary";
    FSDM->DB->execute("INSERT INTO T (ID, A, TUTAR) VALUES (1, 'a', 2.5)");
    // A second run changes nothing and fails on nothing.
    CreateTableFromDataset(*ds);
    ds->open();
    EXPECT_EQ(ds->recordCount(), 1);
}

// Every test in the suite runs once for each backend in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, TableRepairTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
