/*
 * Checks three naming helpers: which names isPlainIdentifier accepts, the data-aware marker set on
 * a QObject and read back with its kind, and each dialect's catalogIdent, which quotes a name only
 * where that back end would misread it bare.
 */
#include "platform/db/dialect.h"
#include "platform/ui/data_aware.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace nv;

// Only ASCII letters, digits and underscore, not starting with a digit: "ŞUBE" fails on its
// letter, "1ABC" on its first digit, and blanks, commas, dashes, quotes and ';' all fail.
TEST(PlainIdentifier, AcceptsOnlyAsciiNamesThatNeedNoQuotes)
{
    struct Case { const char16_t *name; bool plain; };
    const Case cases[] = {
        {u"CONFIG", true},  {u"_x1", true},        {u"a", true},
        {u"", false},       {u"1ABC", false},      {u"SOY AD", false},
        {u"EN,TR", false},  {u"X--", false},       {u"ŞUBE", false},
        {u"a\"b", false},   {u"T;DROP", false},    {u"tr", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::isPlainIdentifier(QString::fromUtf16(c.name)), c.plain)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(DataAwareMarker, NamesTheKindOfTheBoundControl)
{
    // Only the marked object reports the kind; an unmarked object and nullptr both answer false.
    QObject bound, plain;
    ui::markDataAware(&bound, QStringLiteral("DBEdit"));
    EXPECT_TRUE(ui::isDataAware(&bound));
    EXPECT_EQ(ui::dataAwareKind(&bound), QStringLiteral("DBEdit"));
    EXPECT_FALSE(ui::isDataAware(&plain));
    EXPECT_FALSE(ui::isDataAware(nullptr));
}

// PostgreSQL folds bare names to lower case, so a name with capitals is quoted there to keep its
// spelling, while SQLite leaves it bare. Reserved words, blanks, commas, dashes and a leading
// digit are quoted on both, with an inner quote doubled. Non-ASCII names without such characters
// stay bare on both.
TEST(CatalogIdent, QuotesWhatTheBackEndWouldMisreadAndKeepsTheSpelling)
{
    struct Case { const char16_t *name; const char16_t *sqlite; const char16_t *postgres; };
    const Case cases[] = {
        {u"adi", u"adi", u"adi"},
        {u"ADI", u"ADI", u"\"ADI\""},
        {u"Adi_2", u"Adi_2", u"\"Adi_2\""},
        {u"SOY AD", u"\"SOY AD\"", u"\"SOY AD\""},
        {u"EN,TR", u"\"EN,TR\"", u"\"EN,TR\""},
        {u"KOD\"NO", u"\"KOD\"\"NO\"", u"\"KOD\"\"NO\""},
        {u"ORDER", u"\"ORDER\"", u"\"ORDER\""},
        {u"user", u"\"user\"", u"\"user\""},
        {u"1ABC", u"\"1ABC\"", u"\"1ABC\""},
        {u"A-B", u"\"A-B\"", u"\"A-B\""},
        {u"şube", u"şube", u"şube"},
        {u"Şube", u"Şube", u"Şube"},
        {u"Satış Özeti", u"\"Satış Özeti\"", u"\"Satış Özeti\""},
    };
    const db::Dialect &lite = db::Dialect::of(db::Backend::SQLite);
    const db::Dialect &pg = db::Dialect::of(db::Backend::PostgreSQL);
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(lite.catalogIdent(name), QString::fromUtf16(c.sqlite)) << name.toStdString();
        EXPECT_EQ(pg.catalogIdent(name), QString::fromUtf16(c.postgres)) << name.toStdString();
    }
}
