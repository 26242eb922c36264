// The record rules of the list windows on both back ends: what a copy leaves out, wide rows,
// the mandatory-field check and the list's opening again after a lost connection.
#include "core/data/fsdm.h"
#include "forms/list/record_rules.h"
#include "nvtest.h"

#include "platform/db/dataset.h"
#include "platform/db/db_error.h"

#include <QSqlQuery>

using namespace nv::forms;
using nv::core::FSDM;
using nv::db::DataSet;
using nv::db::FieldDef;

namespace {

// Fixture that creates COPYT with one row: SIRA as the backend's auto-increment key, KAYITID 7, ID
// 8, XOTOID 9, ADI 'Ayşe' and NOTU null.
class RecordRulesTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // A skipped backend or a failed base setup leaves no usable database, so no table is
        // created.
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto &d = FSDM->DB->dialect();
        // The type of SIRA comes from the backend's dialect; the INSERT leaves SIRA out so the
        // database fills it.
        FSDM->DB->execute(QStringLiteral("CREATE TABLE COPYT (SIRA %1, KAYITID INTEGER, ID INTEGER, "
                                         "XOTOID INTEGER, ADI VARCHAR(30), NOTU VARCHAR(30))")
                              .arg(d.autoIncrementKey()));
        FSDM->DB->execute(QStringLiteral("INSERT INTO COPYT (KAYITID, ID, XOTOID, ADI, NOTU) "
                                         "VALUES (7, 8, 9, 'Ayşe', NULL)"));
    }

    // COPYT read with KAYITID first, and a calculated field.
    std::unique_ptr<DataSet> copyList()
    {
        auto ds = std::make_unique<DataSet>();
        ds->setConnection(FSDM->DB);
        ds->setCommandText(QStringLiteral("SELECT KAYITID, SIRA, ID, XOTOID, ADI, NOTU FROM COPYT "
                                          "ORDER BY SIRA"));
        ds->setUpdateTable(QStringLiteral("COPYT"));
        // Every column is declared by name, plus HESAP, so the list has seven fields in this
        // order, with KAYITID at index 0.
        for (const char *name : {"KAYITID", "SIRA", "ID", "XOTOID", "ADI", "NOTU"})
            ds->addFieldDef(FieldDef{QString::fromLatin1(name)});
        FieldDef calc{QStringLiteral("HESAP"), nv::db::FieldKind::String, 20};
        calc.calculated = true;
        ds->addFieldDef(calc);
        // HESAP gets a fixed text on every calc, so a copy that kept calculated fields would show
        // it as non-null.
        ds->onCalcFields = [](DataSet &s) {
            s.fieldByName(QStringLiteral("HESAP"))->setValue(QStringLiteral("hesap"));
        };
        ds->open();
        return ds;
    }
};

TEST_P(RecordRulesTest, CopyLeavesKeysCalculatedAutoIncrementAndNullsToTheDatabase)
{
    auto ds = copyList();
    // The copy leaves the dataset on a new row holding the copied values; the post writes it,
    // which gives two rows.
    ASSERT_TRUE(CopyCurrentRecord(*ds));
    ds->post();
    ASSERT_EQ(ds->recordCount(), 2);
    // The cursor stays on the new row.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("KAYITID"))->isNull());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("ID"))->isNull());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("XOTOID"))->isNull());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("NOTU"))->isNull());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Ayşe"));
    // SIRA was left to the database, so the new row's value is expected to be above 1.
    EXPECT_GT(ds->fieldByName(QStringLiteral("SIRA"))->asInteger(), 1);

    // Field by field, for a whole record and a detail row (no name rules).
    struct Case
    {
        const char *field;
        bool record;
        bool detail;
    };
    // Default rules leave out KAYITID, SIRA, ID, XOTOID and HESAP. With recordKeys off only SIRA
    // and HESAP remain, so KAYITID, ID and XOTOID are left out by the key rule alone. ADI and NOTU
    // are copied under both.
    const Case cases[] = {{"KAYITID", true, false}, {"SIRA", true, true}, {"ID", true, false},
                          {"XOTOID", true, false},  {"ADI", false, false}, {"NOTU", false, false},
                          {"HESAP", true, true}};
    CopyRules detail;
    detail.recordKeys = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const auto *f = ds->fieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(IsCopyExcluded(*f), c.record);
        EXPECT_EQ(IsCopyExcluded(*f, detail), c.detail);
    }
    // A name in ignored and a predicate in excluded each leave a field out. They are tried one at
    // a time, and the predicate leaves ADI copied.
    CopyRules ignored;
    ignored.ignored = {QStringLiteral("ADI")};
    EXPECT_TRUE(IsCopyExcluded(*ds->fieldByName(QStringLiteral("ADI")), ignored));
    ignored.ignored.clear();
    ignored.excluded = [](const nv::db::Field &f) { return f.fieldName() == QLatin1String("NOTU"); };
    EXPECT_TRUE(IsCopyExcluded(*ds->fieldByName(QStringLiteral("NOTU")), ignored));
    EXPECT_FALSE(IsCopyExcluded(*ds->fieldByName(QStringLiteral("ADI")), ignored));
}

TEST_P(RecordRulesTest, CopyAndSnapshotsFollowTheNumberOfFields)
{
    // 320 columns plus SIRA give 321 fields, enough to check that copies and row snapshots grow
    // with the field count.
    constexpr int kColumns = 320;
    QStringList cols;
    for (int i = 1; i <= kColumns; ++i)
        cols << QStringLiteral("C%1 INTEGER").arg(i);
    FSDM->DB->execute(QStringLiteral("CREATE TABLE GENIS (SIRA %1, %2)")
                          .arg(FSDM->DB->dialect().autoIncrementKey(), cols.join(QLatin1String(", "))));
    FSDM->DB->execute(QStringLiteral("INSERT INTO GENIS (C1, C300, C320) VALUES (1, 300, 320)"));
    DataSet ds;
    ds.setConnection(FSDM->DB);
    ds.setCommandText(QStringLiteral("SELECT * FROM GENIS"));
    ds.setUpdateTable(QStringLiteral("GENIS"));
    ds.open();
    ASSERT_EQ(ds.fieldCount(), kColumns + 1);

    EXPECT_EQ(CurrentRowValues(ds).size(), size_t(kColumns + 1));
    // Index 320 is C320 because SIRA takes index 0.
    EXPECT_EQ(CurrentRowValues(ds)[320].toInt(), 320);
    // NullRowValues gives one null per field, the same count as a current-row snapshot.
    const auto nulls = NullRowValues(ds);
    EXPECT_EQ(nulls.size(), size_t(kColumns + 1));
    EXPECT_TRUE(std::all_of(nulls.begin(), nulls.end(), [](const QVariant &v) { return v.isNull(); }));

    ASSERT_TRUE(CopyCurrentRecord(ds));
    ds.post();
    // The copy is the row whose SIRA is not the minimum; its C300 and C320 must match the source
    // row's values.
    QSqlQuery q = FSDM->DB->runQuery(
        QStringLiteral("SELECT C300, C320 FROM GENIS WHERE SIRA <> (SELECT MIN(SIRA) FROM GENIS)"),
        {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 300);
    EXPECT_EQ(q.value(1).toInt(), 320);
}

TEST_P(RecordRulesTest, ALookedUpValueIsNotCopied)
{
    FSDM->DB->execute(QStringLiteral("CREATE TABLE COPYG (KODU INTEGER, ADI VARCHAR(20))"));
    FSDM->DB->execute(QStringLiteral("INSERT INTO COPYG (KODU, ADI) VALUES (7, 'Yedi')"));
    DataSet groups;
    groups.setConnection(FSDM->DB);
    groups.setCommandText(QStringLiteral("SELECT KODU, ADI FROM COPYG"));
    groups.open();
    DataSet ds;
    ds.setConnection(FSDM->DB);
    ds.setCommandText(QStringLiteral("SELECT KAYITID, ADI FROM COPYT"));
    ds.setUpdateTable(QStringLiteral("COPYT"));
    ds.addFieldDef(FieldDef{QStringLiteral("KAYITID")});
    ds.addFieldDef(FieldDef{QStringLiteral("ADI")});
    // GRUPADI is a lookup field: KAYITID 7 is matched against COPYG's KODU 7, which yields ADI
    // 'Yedi'.
    FieldDef grup{QStringLiteral("GRUPADI"), nv::db::FieldKind::String, 20};
    grup.lookup = true;
    grup.properties.keyFields = QStringLiteral("KAYITID");
    grup.properties.lookupDataSet = &groups;
    grup.properties.lookupKeyFields = QStringLiteral("KODU");
    grup.properties.lookupResultField = QStringLiteral("ADI");
    ds.addFieldDef(grup);
    ds.open();
    ASSERT_EQ(ds.fieldByName(QStringLiteral("GRUPADI"))->asString(), QStringLiteral("Yedi"));
    // Default rules count a lookup field as excluded, yet the copy of ADI still goes through.
    EXPECT_TRUE(IsCopyExcluded(*ds.fieldByName(QStringLiteral("GRUPADI"))));
    ASSERT_TRUE(CopyCurrentRecord(ds));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Ayşe"));
    // Cancel drops the inserted copy, so COPYT keeps one row.
    ds.cancel();
}

TEST_P(RecordRulesTest, CopyOfAnEmptyListInsertsNothing)
{
    FSDM->DB->execute(QStringLiteral("DELETE FROM COPYT"));
    auto ds = copyList();
    // With no current row nothing is copied: the dataset stays browsing and the row snapshot is
    // empty.
    EXPECT_FALSE(CopyCurrentRecord(*ds));
    EXPECT_EQ(ds->state(), nv::db::DataSetState::Browse);
    EXPECT_TRUE(CurrentRowValues(*ds).empty());
}

TEST_P(RecordRulesTest, TheFirstListedFieldWithoutAValueIsMissing)
{
    auto ds = copyList();
    ds->edit();
    // ADI becomes an empty text while NOTU stays null from the fixture, so the two count
    // differently depending on emptyText.
    ds->fieldByName(QStringLiteral("ADI"))->setValue(QString(""));
    struct Case
    {
        QStringList names;
        bool emptyText;
        const char *missing; // null: none
    };
    // With emptyText false only the null NOTU is missing; with it true the empty ADI is found
    // first. ' NOTU ' is trimmed and matched, unknown and empty names are passed over, KAYITID 7
    // has a value, and an empty list finds nothing.
    const Case cases[] = {
        {{"ADI", "NOTU"}, false, "NOTU"},
        {{"ADI", "NOTU"}, true, "ADI"},
        {{" NOTU ", "ADI"}, true, "NOTU"},
        {{"YOK", "KAYITID", ""}, true, nullptr},
        {{}, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        const nv::db::Field *f = FirstMissingField(*ds, c.names, c.emptyText);
        EXPECT_EQ(f ? f->fieldName() : QString(), QString::fromLatin1(c.missing));
    }
}

TEST_P(RecordRulesTest, AListOpensAgainAfterItsConnectionWasLost)
{
    DataSet ds;
    ds.setConnection(FSDM->DB);
    ds.setCommandText(QStringLiteral("SELECT ADI FROM COPYT"));
    ds.open();
    ds.close();
    int reconnects = 0;
    const auto open = [&] { ds.open(); };
    // On PostgreSQL the lost connection makes the first open fail, so OpenReconnecting reconnects
    // once, reopens and returns true. On any other backend the open succeeds with no reconnect.
    const bool lost = GetParam() == nvtest::Backend::PostgreSQL;
    nvtest::loseConnection(*FSDM->DB);
    EXPECT_EQ(OpenReconnecting(ds, open, [&] { ++reconnects; }), lost);
    EXPECT_EQ(reconnects, lost ? 1 : 0);
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Ayşe"));

    // Another failure is the caller's, with no reconnect.
    ds.close();
    // An unknown column is not a lost connection, so the DbError reaches the caller and the
    // reconnect count does not change.
    ds.setCommandText(QStringLiteral("SELECT YOKALAN FROM COPYT"));
    EXPECT_THROW(OpenReconnecting(ds, open, [&] { ++reconnects; }), nv::db::DbError);
    EXPECT_EQ(reconnects, lost ? 1 : 0);
}

TEST_P(RecordRulesTest, AFailedDeleteNamesTheTableThatRefersToTheRow)
{
    FSDM->DB->execute(QStringLiteral("CREATE TABLE ANA (KODU INTEGER PRIMARY KEY)"));
    FSDM->DB->execute(QStringLiteral("CREATE TABLE BAGLI (SIRA INTEGER PRIMARY KEY, "
                                     "ANAKODU INTEGER REFERENCES ANA (KODU))"));
    FSDM->DB->execute(QStringLiteral("INSERT INTO ANA (KODU) VALUES (1)"));
    FSDM->DB->execute(QStringLiteral("INSERT INTO BAGLI (SIRA, ANAKODU) VALUES (1, 1)"));
    DataSet ds;
    ds.setConnection(FSDM->DB);
    ds.setCommandText(QStringLiteral("SELECT KODU FROM ANA"));
    ds.setUpdateTable(QStringLiteral("ANA"));
    ds.open();
    // Row 1 of ANA is referred to by BAGLI, so its delete must fail with a foreign-key error.
    try {
        ds.deleteRecord();
        FAIL() << "the delete went through";
    } catch (const nv::db::DbError &e) {
        EXPECT_EQ(e.kind(), nv::db::ErrorKind::ForeignKey);
        const QString text = DeleteFailureText(e, *FSDM->DB, QStringLiteral("ANA"),
                                               {{QStringLiteral("KODU"), 1}});
        // The text ends in the referring table's name. Only its last five characters are compared,
        // upper-cased, because the backend may report BAGLI in another case.
        EXPECT_EQ(text.left(text.size() - 5),
                  QStringLiteral("Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! "
                                 "İlişkili tablo: "));
        EXPECT_EQ(text.right(5).toUpper(), QStringLiteral("BAGLI"));
    }
    // Another failure keeps its message.
    const nv::db::DbError other(nv::db::ErrorKind::Other, QStringLiteral("başka bir hata"));
    EXPECT_EQ(DeleteFailureText(other, *FSDM->DB, QStringLiteral("ANA")),
              QStringLiteral("başka bir hata"));
}

// Each test runs once for every backend in nvtest::AllBackends, named by the backend.
INSTANTIATE_TEST_SUITE_P(Backends, RecordRulesTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
