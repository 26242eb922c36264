// The list grid's filter criteria as SQL: the texts in each dialect, and the rows they select
// from a real table on both back ends.
#include "nvtest.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "forms/list/grid_filter_sql.h"
#include "platform/db/dialect.h"
#include "platform/grid/controller/filter_criteria.h"

#include <QSqlQuery>

using nv::core::FSDM;
using nv::db::FieldKind;
using nv::forms::GridFilterSql;
using nv::grid::FilterCriteria;
using nv::grid::FilterList;
using nv::grid::FilterLogic;
using Op = nv::grid::FilterOperator;

namespace {

// All dates in the rows and cases are given relative to this day.
const QDate kDay(2024, 3, 5);

QDateTime at(const QDate &d, int h, int m)
{
    return QDateTime(d, QTime(h, m));
}

// SAAT values are times on a fixed date. The time filter compares only HH:MM (to_char or
// strftime), so the date part does not decide a match.
QDateTime timeOfDay(int h, int m)
{
    return QDateTime(QDate(1899, 12, 30), QTime(h, m));
}

class GridFilterSqlTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        nv::core::TNorvaniDB &db = *FSDM->DB;
        const nv::db::Dialect &d = db.dialect();
        // Column types come from the dialect, so the same statement builds the table on each back
        // end.
        db.execute("CREATE TABLE FT (ID INTEGER PRIMARY KEY, AD " + d.columnType(FieldKind::WideString, 30)
                   + ", ADET INTEGER, FIYAT " + d.columnType(FieldKind::Float) + ", AKTIF "
                   + d.columnType(FieldKind::Boolean) + ", TARIH " + d.columnType(FieldKind::DateTime)
                   + ", SAAT " + d.columnType(FieldKind::DateTime) + ", MADI1 "
                   + d.columnType(FieldKind::WideString, 30) + ")");
        struct Row
        {
            int id;
            QVariant ad, adet, fiyat, aktif, tarih, saat, madi;
        };
        // Row 4 is empty apart from ID and a false AKTIF; it shows up only in the "boolean false"
        // and "no number" results. "falsetto" is a text value that starts like a boolean word,
        // "O'Neil" needs its quote doubled, and MADI1 "Veli Ali" has the name inside rather than
        // at the start.
        const Row rows[] = {
            {1, "Ali", 5, 1.5, true, at(kDay, 0, 0), timeOfDay(8, 5), "Ali Kaya"},
            {2, "falsetto", 7, 2.5, false, at(kDay, 15, 30), timeOfDay(8, 30), "Veli Ali"},
            {3, "O'Neil", 9, 3.0, true, at(kDay.addDays(1), 10, 0), timeOfDay(9, 5), "Can"},
            {4, {}, {}, {}, false, {}, {}, {}},
            {5, "Ayşe", 5, 10.0, true, at(kDay.addDays(-1), 23, 59), timeOfDay(8, 5), "Ayla"},
        };
        for (const Row &r : rows)
            db.execute("INSERT INTO FT (ID, AD, ADET, FIYAT, AKTIF, TARIH, SAAT, MADI1) VALUES "
                       "(:I, :A, :N, :F, :B, :T, :S, :M)",
                       {{"I", r.id}, {"A", r.ad}, {"N", r.adet}, {"F", r.fiyat}, {"B", r.aktif},
                        {"T", r.tarih}, {"S", r.saat}, {"M", r.madi}});
        // The filter builder gets this opened dataset. The display formats are set after open and
        // before any filter is built.
        list = std::make_unique<nv::core::TDDSet>();
        list->setConnection(&db);
        list->setCommandText(QStringLiteral("SELECT * FROM FT"));
        list->open();
        list->fieldByName("TARIH")->displayFormat = QStringLiteral("dd.mm.yyyy");
        list->fieldByName("SAAT")->displayFormat = QStringLiteral("hh:mm");
    }
    void TearDown() override
    {
        list.reset();
        ModuleTest::TearDown();
    }

    // The guest flag decides the MADI1 search: true gives a contains search ('%ali%'), false a
    // prefix search ('ali%').
    GridFilterSql sql(bool guest = true)
    {
        return GridFilterSql{FSDM->DB->dialect(), list.get(), guest};
    }
    QString text(const FilterCriteria &c, bool guest = true) { return sql(guest).criteria(c); }

    // The IDs of the rows the filter selects.
    QList<int> rows(const FilterCriteria &c) { return rowsWhere(text(c)); }
    // An empty condition adds no WHERE clause, so every row comes back. ORDER BY ID makes the
    // comparison with expected lists independent of the back end's row order.
    static QList<int> rowsWhere(const QString &where)
    {
        QSqlQuery q = FSDM->DB->runQuery(
            "SELECT ID FROM FT" + (where.isEmpty() ? QString() : " WHERE " + where) + " ORDER BY ID",
            {}, true);
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    // Builds a criteria object with one condition in the root list; v2 is used only by the
    // two-value operators.
    static FilterCriteria one(const QString &field, Op op, const QVariant &v = {},
                              const QVariant &v2 = {})
    {
        FilterCriteria c;
        c.root().addCondition(field, op, v, v2);
        return c;
    }

    std::unique_ptr<nv::core::TDDSet> list;
};

TEST_P(GridFilterSqlTest, TextsOfTheConditions)
{
    // Only the boolean and time-of-day texts differ between the dialects.
    const bool pg = FSDM->DB->dialect().isPostgres();
    FilterCriteria twoOk;
    twoOk.root().addCondition("AD", Op::Like, "x");
    twoOk.root().addCondition("ADET", Op::Equal, qint64(5));
    FilterCriteria midnight;
    midnight.root().addCondition("AD", Op::Like, "x");
    // A 00:00 time after another condition; the expected text drops this condition entirely.
    midnight.root().addCondition("SAAT", Op::Equal, timeOfDay(0, 0));
    FilterCriteria notRoot;
    notRoot.root().logic = FilterLogic::NotAnd;
    notRoot.root().addCondition("AD", Op::Like, "x");
    FilterCriteria nestedAfter;
    nestedAfter.root().addCondition("AD", Op::Like, "x");
    FilterList &inner = nestedAfter.root().addList(FilterLogic::Or);
    inner.addCondition("ADET", Op::Equal, qint64(5));
    inner.addCondition("ADET", Op::Equal, qint64(7));
    // A copy of nestedAfter; the root becomes OR and its last item, the nested list, becomes AND,
    // so both joiners flip.
    FilterCriteria nestedInOr = nestedAfter;
    nestedInOr.root().logic = FilterLogic::Or;
    nestedInOr.root().items.back().list.logic = FilterLogic::And;

    struct Case
    {
        const char *name;
        FilterCriteria criteria;
        QString expected;
    };
    // The texts shown: a value starts with a leading space, and a nested list is wrapped in
    // parentheses and joined with its parent's logic. An integer is compared with a quoted '5',
    // "1,5" becomes 1.5, an Equal whose value ends in % turns into LIKE, and boolean true becomes
    // "<> FALSE" or "<> 0".
    const Case cases[] = {
        {"text LIKE", one("AD", Op::Like, "abc"), " (AD  LIKE  'abc%')"},
        {"guest name", one("MADI1", Op::Like, "ali"), " (MADI1  LIKE  '%ali%')"},
        {"blank", one("AD", Op::Blank), " (AD IS NULL)"},
        {"non-blank", one("AD", Op::NonBlank), " (AD IS NOT NULL)"},
        {"date against nothing", one("TARIH", Op::Equal, QVariant()), " (TARIH IS NULL)"},
        {"00:00 after a condition", midnight, " (AD  LIKE  'x%')"},
        {"two conditions", twoOk, " (AD  LIKE  'x%') AND  (ADET = '5')"},
        {"float pair", one("FIYAT", Op::Between, "1,5", "2,5"), " (FIYAT BETWEEN 1.5 AND 2.5)"},
        {"quote", one("AD", Op::Like, "O'Neil"), " (AD  LIKE  'O''Neil%')"},
        {"NOT root", notRoot, "NOT ( (AD  LIKE  'x%'))"},
        {"nested after a condition", nestedAfter,
         " (AD  LIKE  'x%') AND ( (ADET = '5') OR  (ADET = '7'))"},
        {"nested in an OR list", nestedInOr,
         " (AD  LIKE  'x%') OR ( (ADET = '5') AND  (ADET = '7'))"},
        {"boolean", one("AKTIF", Op::Equal, true), pg ? " (AKTIF <> FALSE)" : " (AKTIF <> 0)"},
        {"falsetto", one("AD", Op::Like, "falsetto"), " (AD  LIKE  'falsetto%')"},
        {"time of day", one("SAAT", Op::Equal, timeOfDay(8, 5)),
         pg ? " ( to_char(SAAT,'HH24:MI')= '08:05')" : " ( strftime('%H:%M',SAAT)= '08:05')"},
        {"value ending with the wildcard", one("AD", Op::Equal, "Al%"), " (AD  LIKE  'Al%')"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.criteria), c.expected) << c.name;
    EXPECT_EQ(text(one("MADI1", Op::Like, "ali"), false), " (MADI1  LIKE  'ali%')");
    // Empty criteria and deactivated criteria both produce no text at all.
    EXPECT_TRUE(text(FilterCriteria{}).isEmpty());
    FilterCriteria off = one("AD", Op::Like, "x");
    off.setActive(false);
    EXPECT_TRUE(text(off).isEmpty());
}

TEST_P(GridFilterSqlTest, TheGuestNameSettingDefaultsToContains)
{
    // With nothing stored, contains search is on; writing "0" under that section and key turns it
    // off.
    EXPECT_TRUE(nv::forms::GuestNameContainsSetting());
    nv::core::WriteConfig("Rezervasyon", "Misafir adi filtresinde otomatik iceren aramasi kullan",
                          "0");
    EXPECT_FALSE(nv::forms::GuestNameContainsSetting());
}

TEST_P(GridFilterSqlTest, RowsOfListsAndKinds)
{
    FilterCriteria orNested;
    orNested.root().logic = FilterLogic::Or;
    orNested.root().addCondition("AD", Op::Like, "Ali");
    FilterList &both = orNested.root().addList(FilterLogic::And);
    both.addCondition("ADET", Op::Equal, qint64(7));
    both.addCondition("FIYAT", Op::Equal, 2.5);
    orNested.root().addCondition("ADET", Op::Equal, qint64(9));
    FilterCriteria nestedNot;
    nestedNot.root().logic = FilterLogic::Or;
    nestedNot.root().addCondition("AD", Op::Like, "Ali");
    nestedNot.root().addList(FilterLogic::NotAnd).addCondition("ADET", Op::Equal, qint64(9));

    struct Case
    {
        const char *name;
        FilterCriteria criteria;
        QList<int> expected;
    };
    // Worked example for the nested NOT case: AD LIKE 'Ali%' matches row 1, and NOT (ADET = 9)
    // matches rows 1, 2 and 5, but not row 3 (ADET 9) or row 4 (NULL ADET), giving {1, 2, 5}. The
    // day cases compare by whole day: row 2 at 15:30 counts as equal to kDay and not greater. Row
    // 4's NULL date never matches either.
    const Case cases[] = {
        {"OR list holding a nested list", orNested, {1, 2, 3}},
        {"nested NOT", nestedNot, {1, 2, 5}},
        {"boolean true", one("AKTIF", Op::Equal, true), {1, 3, 5}},
        {"boolean false", one("AKTIF", Op::Equal, false), {2, 4}},
        {"boolean not true", one("AKTIF", Op::NotEqual, true), {2, 4}},
        {"falsetto", one("AD", Op::Like, "falsetto"), {2}},
        {"decimal comma", one("FIYAT", Op::Equal, "1,5"), {1}},
        {"no number", one("FIYAT", Op::Equal, "abc"), {1, 2, 3, 4, 5}},
        {"day =", one("TARIH", Op::Equal, kDay.startOfDay()), {1, 2}},
        {"day <>", one("TARIH", Op::NotEqual, kDay.startOfDay()), {3, 5}},
        {"day <", one("TARIH", Op::Less, kDay.startOfDay()), {5}},
        {"day <=", one("TARIH", Op::LessEqual, kDay.startOfDay()), {1, 2, 5}},
        {"day >", one("TARIH", Op::Greater, kDay.startOfDay()), {3}},
        {"day >=", one("TARIH", Op::GreaterEqual, kDay.startOfDay()), {1, 2, 3}},
        {"days between", one("TARIH", Op::Between, kDay.startOfDay(), kDay.addDays(1).startOfDay()),
         {1, 2, 3}},
        {"days not between", one("TARIH", Op::NotBetween, kDay.startOfDay(), kDay.startOfDay()),
         {3, 5}},
        {"time 08:05", one("SAAT", Op::Equal, timeOfDay(8, 5)), {1, 5}},
        {"guest name inside", one("MADI1", Op::Like, "ali"), {1, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(c.criteria), c.expected) << c.name << ": " << text(c.criteria).toStdString();
}

TEST_P(GridFilterSqlTest, AValueOfTheWrongKindIsLeftOutAndTold)
{
    // One builder is kept so that its refused list can be read after criteria() runs.
    GridFilterSql s = sql();
    FilterCriteria c;
    c.root().addCondition("FIYAT", Op::Equal, "abc");
    c.root().addCondition("AD", Op::Like, "x");
    c.root().addCondition("TARIH", Op::Equal, "32.13.2024");
    EXPECT_EQ(s.criteria(c), " (AD  LIKE  'x%')");
    // Each value of the wrong kind ("abc" for a float, an impossible date) is left out of the text
    // and recorded once, in condition order, starting with its field name.
    ASSERT_EQ(s.refused.size(), 2);
    EXPECT_TRUE(s.refused.at(0).startsWith("FIYAT"));
    EXPECT_TRUE(s.refused.at(1).startsWith("TARIH"));
}

TEST_P(GridFilterSqlTest, ALookupColumnFiltersByTheLookupTablesRows)
{
    nv::core::TNorvaniDB &db = *FSDM->DB;
    db.execute("CREATE TABLE FG (KOD INTEGER PRIMARY KEY, ACIKLAMA "
               + db.dialect().columnType(FieldKind::WideString, 30) + ")");
    // FG maps codes 5, 7 and 9 to names, matching the ADET values of rows 1 and 5, 2, and 3.
    db.execute("INSERT INTO FG (KOD, ACIKLAMA) VALUES (5, 'Beş'), (7, 'Yedi'), (9, 'Dokuz')");
    nv::core::TDDSet names;
    names.setConnection(&db);
    names.eTableName = QStringLiteral("FG");
    names.open();
    nv::core::TDDSet withLookup;
    withLookup.setConnection(&db);
    withLookup.setCommandText(QStringLiteral("SELECT * FROM FT"));
    for (const char *name : {"ID", "AD", "ADET"})
        withLookup.addFieldDef({QString::fromLatin1(name)});
    // ADETADI is a lookup field: the row's ADET is matched against FG.KOD, and the field shows
    // ACIKLAMA.
    nv::db::FieldDef lookup{QStringLiteral("ADETADI"), FieldKind::WideString, 30};
    lookup.lookup = true;
    lookup.properties.keyFields = QStringLiteral("ADET");
    lookup.properties.lookupDataSet = &names;
    lookup.properties.lookupKeyFields = QStringLiteral("KOD");
    lookup.properties.lookupResultField = QStringLiteral("ACIKLAMA");
    withLookup.addFieldDef(lookup);
    withLookup.open();

    struct Case
    {
        const char *name;
        FilterCriteria criteria;
        QList<int> expected;
    };
    // Worked example: LIKE "Be" matches Beş, code 5, so ADET IN (5) selects rows 1 and 5. Between
    // "C" and "E" matches only Dokuz, code 9, which is row 3. The <> case still leaves out row 4,
    // whose ADET is NULL.
    const Case cases[] = {
        {"LIKE", one("ADETADI", Op::Like, "Be"), {1, 5}},
        {"=", one("ADETADI", Op::Equal, "Yedi"), {2}},
        {"<>", one("ADETADI", Op::NotEqual, "Yedi"), {1, 3, 5}},
        {"between", one("ADETADI", Op::Between, "C", "E"), {3}},
    };
    for (const Case &c : cases) {
        // A fresh builder per case, over the dataset that has the lookup field.
        GridFilterSql s{db.dialect(), &withLookup, true};
        const QString where = s.criteria(c.criteria);
        EXPECT_TRUE(where.contains("ADET IN (SELECT KOD FROM FG WHERE")) << where.toStdString();
        EXPECT_EQ(rowsWhere(where), c.expected) << c.name << ": " << where.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GridFilterSqlTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
