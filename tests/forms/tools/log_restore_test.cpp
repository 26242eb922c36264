// Putting a deleted record back from its LOG row, on both back ends: the rows the dataset's
// audit and LogTut write, each kind of value, and the refusals that run no statement.
#include "nvtest.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "forms/tools/log_restore.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/error.h"

#include <QSqlQuery>

using nv::core::FSDM;
using nv::db::FieldKind;
using nv::forms::RestoreInsertStatement;

namespace {

// Tests RestoreInsertStatement, which turns the text of a LOG row into an INSERT for a named
// table, once on each back end. SetUp builds KART with dialect-specific types for each kind of
// value the parser handles, an unrelated table Y, and a MANUAL table, and it empties LOG so a test
// finds only the rows it writes. restore() builds the statement and runs it, so a test can check
// the inserted row. The refusal test calls RestoreInsertStatement directly to check that it throws
// before anything runs.
class LogRestore : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const nv::db::Dialect &d = db().dialect();
        // Shorthand for a wide-string column of n characters in the current dialect's syntax.
        const auto t = [&d](int n) { return d.columnType(FieldKind::WideString, n); };
        // SAAT and GUN share the date-time type; NOTU's default 'yok' shows up when a logged empty
        // value is left out.
        exec(QStringLiteral("CREATE TABLE KART (ID %1, ADI %2, TUTAR %3, AKTIF %4, SAAT %5, "
                            "GUN %5, NOTU %2 DEFAULT 'yok', SIFRESI %2, ACIKLAMA %6)")
                 .arg(d.autoIncrementKey(), t(30), d.columnType(FieldKind::Float),
                      d.columnType(FieldKind::Boolean), d.columnType(FieldKind::DateTime),
                      t(80)));
        // Y exists only so the refusal test can show that a name carrying DROP TABLE Y left it in
        // place.
        exec(QStringLiteral("CREATE TABLE Y (A INTEGER)"));
        exec(QStringLiteral("CREATE TABLE MANUAL (KONUID %1, KONU %2)").arg(d.autoIncrementKey(), t(255)));
        // LOG is emptied so the single SIL row written by the test's delete is the one read back.
        exec(QStringLiteral("DELETE FROM LOG"));
    }

    static nv::db::Connection &db() { return *FSDM->DB; }
    static void exec(const QString &sql, const nv::db::Params &p = {}) { db().execute(sql, p); }
    static QVariant scalar(const QString &sql)
    {
        QSqlQuery q = db().runQuery(sql, {}, true);
        // A query with no row gives a null QVariant, so toInt() returns 0 and toString() an empty
        // string.
        return q.next() ? q.value(0) : QVariant();
    }
    static QString restore(const QString &table, const QString &content)
    {
        const QString sql = RestoreInsertStatement(db(), table, content);
        exec(sql);
        return sql;
    }
};

TEST_P(LogRestore, ARowTheAuditLoggedOnDeleteComesBackWithANewKeyAndItsValues)
{
    // SAAT gets the date 30.12.1899 with a time, a time-only value; NOTU is NULL and ACIKLAMA's
    // text begins with a date.
    exec(QStringLiteral("INSERT INTO KART (ADI, TUTAR, AKTIF, SAAT, GUN, NOTU, SIFRESI, ACIKLAMA) "
                        "VALUES ('Ali', 12.5, :A, :S, :G, NULL, 'gizli', "
                        "'30.12.1899 tarihli not')"),
         {{QStringLiteral("A"), true},
          {QStringLiteral("S"), QDateTime(QDate(1899, 12, 30), QTime(10, 25))},
          {QStringLiteral("G"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}});
    const int oldId = scalar(QStringLiteral("SELECT ID FROM KART")).toInt();
    // The user code is set only for the dataset's delete and cleared right after it.
    FSDM->DB->eUserCode = QStringLiteral("ALI");
    nv::core::TDDSet ds;
    ds.eTableName = QStringLiteral("KART");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    // Deleting through TDDSet has the audit write a SIL row whose ICERIK1 holds the old values.
    ds.deleteRecord();
    FSDM->DB->eUserCode.clear();
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KART")).toInt(), 0);
    const QString content =
        scalar(QStringLiteral("SELECT ICERIK1 FROM LOG WHERE ISLEM = 'SIL'")).toString();
    ASSERT_FALSE(content.isEmpty());

    // The table is named in lower case, yet the row lands in KART.
    restore(QStringLiteral("kart"), content);
    QSqlQuery q = db().runQuery(
        QStringLiteral("SELECT ID, ADI, TUTAR, AKTIF, SAAT, GUN, NOTU, SIFRESI, ACIKLAMA FROM KART"),
        {}, true);
    ASSERT_TRUE(q.next());
    EXPECT_NE(q.value(0).toInt(), oldId) << "the auto-increment key is left to the table";
    EXPECT_EQ(q.value(1).toString(), "Ali");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 12.5) << "logged as 12,5";
    EXPECT_TRUE(q.value(3).toBool());
    EXPECT_EQ(q.value(4).toDateTime().time(), QTime(10, 25));
    EXPECT_EQ(q.value(5).toDateTime().date(), QDate(2024, 3, 15));
    EXPECT_EQ(q.value(6).toString(), "yok") << "the empty value is left out: the default";
    EXPECT_TRUE(q.value(7).isNull()) << "the audit's mask is no password";
    EXPECT_EQ(q.value(8).toString(), "30.12.1899 tarihli not") << "a text is kept whole";
    EXPECT_FALSE(q.next());
}

TEST_P(LogRestore, EachLoggedValueIsWrittenByItsColumnsKind)
{
    struct Case {
        const char *line;
        const char *column;
        QVariant expected;
    };
    // Each line is a single logged field, restored into an emptied KART and read back by the
    // column's kind: '12,5' with a decimal comma gives 12.5 and 'abc' in a float column gives 0.
    const Case cases[] = {
        {"TUTAR       : 12,5", "TUTAR", 12.5},
        {"TUTAR       : abc", "TUTAR", 0.0},
        {"AKTIF       : true", "AKTIF", true},
        {"AKTIF       : FALSE", "AKTIF", false},
        {"SAAT        : 30.12.1899 10:25:00", "SAAT", QTime(10, 25)},
        {"GUN         : 01.02.2023 08:00:00", "GUN", QDate(2023, 2, 1)},
        {"ADI         : O'Neil: ikinci", "ADI", QStringLiteral("O'Neil: ikinci")},
        // LogTut's lines: a TAB before ":" and the value in double quotes.
        {"ADI         \t:\"Veli\"", "ADI", QStringLiteral("Veli")},
        {"TUTAR       \t:\"3,5\"", "TUTAR", 3.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        exec(QStringLiteral("DELETE FROM KART"));
        // Each line is ended with \r, the field separator the logged content uses.
        restore(QStringLiteral("KART"), QString::fromUtf8(c.line) + QStringLiteral("\r"));
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM KART").arg(c.column));
        // Each value is compared through the converter that matches the expected type, so a
        // date-time column is checked only on its time part or its date part.
        switch (c.expected.typeId()) {
        case QMetaType::Double: EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()); break;
        case QMetaType::Bool: EXPECT_EQ(v.toBool(), c.expected.toBool()); break;
        case QMetaType::QTime: EXPECT_EQ(v.toDateTime().time(), c.expected.toTime()); break;
        case QMetaType::QDate:
            EXPECT_EQ(v.toDateTime().date(), c.expected.toDate());
            EXPECT_EQ(v.toDateTime().time(), QTime(0, 0)) << "the time of a date is not kept";
            break;
        default: EXPECT_EQ(v.toString(), c.expected.toString());
        }
    }
}

TEST_P(LogRestore, ALogTutRowWithItsHostLineAndAnEditedValueTakesTheNewValue)
{
    // The row's ID 7 is not used as the key, the restore succeeds with the host line present, and
    // ADI takes the value after -->.
    restore(QStringLiteral("KART"),
            QStringLiteral("ID          \t:\"7\"\r\nADI         \t: \"Eski\"\t-->\t \"Yeni\"\r\n"
                           "Host and IP : pc 127.0.0.1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ADI FROM KART")).toString(), "Yeni");
    EXPECT_NE(scalar(QStringLiteral("SELECT ID FROM KART")).toInt(), 7);
}

TEST_P(LogRestore, ATableOutsideTheCatalogueIsFoundByItsStoredName)
{
    // MANUAL is found even though the name is given in lower case and the table is outside the
    // catalogue.
    restore(QStringLiteral("manual"), QStringLiteral("KONUID      : 3\rKONU        : Giriş\r"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KONU FROM MANUAL")).toString(), "Giriş");
}

TEST_P(LogRestore, ANameThatIsNoTableIsRefusedBeforeAnySql)
{
    // A statement tail, a missing table, an empty name and a name followed by a word each make it
    // throw.
    for (const char *table : {"X; DROP TABLE Y", "YOKTABLO", "", "KART x"}) {
        SCOPED_TRACE(table);
        EXPECT_THROW(RestoreInsertStatement(db(), QString::fromUtf8(table),
                                            QStringLiteral("A           : 1")),
                     nv::Error);
    }
    // Y can still be counted, so nothing was dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Y")).toInt(), 0) << "Y is still there";
}

INSTANTIATE_TEST_SUITE_P(Backends, LogRestore, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
