// The tab strip and the extra filter of the second standard window on both back ends: the tabs
// from the layout file's keys or its query, a chosen tab's filter and the row limit, and the
// extra filter behind its password.
#include "ado/std_ado_guests.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/values.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"

#include <QLabel>
#include <QTabBar>

using nv::core::gv;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace adotest {
namespace {

// Section of the layout file that holds the tab keys; every openGuests call below and the "Tab
// Genisligi" read-back use this same section name.
const char *const kTabs = "Ilk Formdaki Tab Ayarlari";

using StdAdoTabs = StdAdoGuests;

// Collects each tab caption in index order, so a whole strip can be checked with one QStringList
// comparison.
QStringList tabTexts(const QTabBar *bar)
{
    QStringList out;
    for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
}

TEST_P(StdAdoTabs, TabsComeFromTheNumberedKeysOrTheTabQuery)
{
    // The "Tab de kullanilacak Alan" key names the field the tabs filter on, and keys "1" and "3"
    // give the captions; the strip puts "&0 HEPSI" first and prefixes each caption with "&" and
    // its key number, keeping the gap where no key 2 exists.
    TFKonuk *w = openGuests({{kTabs, "Tab de kullanilacak Alan", "PLAKA"},
                             {kTabs, "1", "15:: Ankara"},
                             {kTabs, "3", "ANKARA: merkez"}});
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->TabG->isHidden());
    EXPECT_EQ(tabTexts(w->TabG), (QStringList{"&0 HEPSI", "&1 15:: Ankara", "&3 ANKARA: merkez"}));
    EXPECT_EQ(w->TabG->maximumHeight(), 24);
    EXPECT_EQ(w->TabAlani, QStringLiteral("PLAKA"));
    // openGuests was given no "Tab Genisligi" key, yet the file reads back "0" after the window
    // opens.
    EXPECT_EQ(nv::ini::IniFile(w->LayoutFilePath())
                  .readString(QString::fromLatin1(kTabs), QStringLiteral("Tab Genisligi")),
              QStringLiteral("0"));

    // A query replaces the key-based tabs: each value in its first column becomes a tab numbered
    // from 1 (the seeded plates 15, 34 and 35), and the width 80 reaches the strip's style sheet
    // as "80px".
    w->SetupTabs(80, QStringLiteral("SELECT PLAKA FROM KONUK ORDER BY PLAKA"), {});
    EXPECT_EQ(tabTexts(w->TabG), (QStringList{"&0 HEPSI", "&1 15", "&2 34", "&3 35"}));
    EXPECT_TRUE(w->TabG->styleSheet().contains(QStringLiteral("80px")));
    // A second statement, or a query that fails, leaves the strip as it was.
    w->SetupTabs(0, QStringLiteral("SELECT PLAKA FROM KONUK; DELETE FROM KONUK"), {});
    w->SetupTabs(0, QStringLiteral("SELECT NOSUCH FROM KONUK"), {});
    EXPECT_EQ(tabTexts(w->TabG), (QStringList{"&0 HEPSI", "&1 15", "&2 34", "&3 35"}));
    // The table still holds all three rows, so the DELETE after the semicolon never ran.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM KONUK")), QStringList{"3"});
}

TEST_P(StdAdoTabs, HostileTabQueriesLeaveTheTable)
{
    TFKonuk *w = openGuests({{kTabs, "Tab de kullanilacak Alan", "PLAKA"},
                             {kTabs, "1", "15:: Ankara"}});
    ASSERT_TRUE(w);
    const QStringList before = tabTexts(w->TabG);
    // Each string puts a DELETE after a semicolon whose place depends on how E-strings,
    // dollar-quote tags, "?" or ":x" markers are read; on both back ends the strip must keep its
    // captions and the table its three rows.
    for (const char *sql :
         {"SELECT E'\\'' AS A ; DELETE FROM KONUK; SELECT ''",
          "SELECT e'\\'' AS A ; DELETE FROM KONUK; SELECT ''",
          "SELECT $q$'$q$ AS A ; DELETE FROM KONUK; SELECT ''",
          "SELECT $a$ $b$ $a$ AS A; DELETE FROM KONUK; SELECT $b$ x $b$",
          "SELECT PLAKA AS a?$q$ ; DELETE FROM KONUK; SELECT 1 AS b?$q$ FROM KONUK WHERE "
          "PLAKA = :x"}) {
        SCOPED_TRACE(sql);
        w->SetupTabs(0, QString::fromUtf8(sql), {});
        EXPECT_EQ(tabTexts(w->TabG), before);
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM KONUK")), QStringList{"3"});
    }
    // Dollar quoting and SQL functions are PostgreSQL syntax, so the rest of this test runs only
    // there.
    if (GetParam() != nvtest::Backend::PostgreSQL)
        return;
    // A legal dollar quote runs; a query that would write through a function runs read-only.
    w->SetupTabs(0, QStringLiteral("SELECT $$a;b$$ AS A"), {});
    EXPECT_TRUE(tabTexts(w->TabG).join(u'|').contains(QStringLiteral("a;b")));
    // The function's body deletes every KONUK row, so calling it from a tab query tests that the
    // query cannot write.
    nv::core::FSDM->DB->execute(QStringLiteral("CREATE FUNCTION nv_wipe() RETURNS text LANGUAGE sql AS "
                                     "$$ DELETE FROM KONUK; SELECT 'x' $$"));
    w->SetupTabs(0, QStringLiteral("SELECT nv_wipe() AS A"), {});
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM KONUK")), QStringList{"3"});
}

TEST_P(StdAdoTabs, AChosenTabFiltersByItsValueWithoutTheRowLimit)
{
    // A row limit of 2 on three seeded rows, so an unfiltered list shows IDs 1 and 2 only.
    gv().StdRecordCount = QStringLiteral("2");
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    EXPECT_EQ(ids(w), QStringLiteral("1,2"));
    struct Case
    {
        const char *field, *caption, *filter, *rows;
    };
    // Caption rules, traced: "&3 15:: Ankara" takes the text before "::" unquoted (PLAKA=15);
    // "ANKARA: merkez" quotes the text before a single colon; "&0" clears the filter; a "::" value
    // that is not a number, such as "1 OR 1=1", is quoted; a caption with no colon is quoted whole
    // after its number.
    const Case cases[] = {
        {"PLAKA", "&3 15:: Ankara", "PLAKA=15", "1"},
        {"SEHIR", "&2 ANKARA: merkez", "SEHIR='ANKARA'", "1"},
        {"SEHIR", "&0 HEPSI", "", "1,2"},
        {"SEHIR", "&3 1 OR 1=1:: x", "SEHIR='1 OR 1=1'", ""},
        {"SEHIR", "&4 İzmir", "SEHIR='İzmir'", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        w->TabAlani = QString::fromLatin1(c.field);
        w->TabG->addTab(QString::fromUtf8(c.caption));
        // Selecting the newly added last tab is what sets TabFiltresi and reopens the list; adding
        // the tab alone does not need to.
        w->TabG->setCurrentIndex(w->TabG->count() - 1);
        EXPECT_EQ(w->TabFiltresi, QString::fromUtf8(c.filter));
        EXPECT_EQ(ids(w), QString::fromLatin1(c.rows));
        // A tab filter adds a WHERE and drops the LIMIT, while "&0" keeps LIMIT 2. The expected
        // command keeps its double spaces exactly, so any whitespace change in the built text
        // fails this match.
        const QString where = c.filter[0] ? QStringLiteral(" WHERE ") + QString::fromUtf8(c.filter)
                                          : QString();
        const QString limit = c.filter[0] ? QString() : QStringLiteral(" LIMIT 2");
        EXPECT_EQ(w->tDBG->commandText(),
                  "SELECT  * FROM KONUK" + where + " ORDER BY ID " + limit);
    }

    // A "::" value that is no number goes in quoted: on a number column PostgreSQL refuses it,
    // and the list keeps the tab filter and the rows it had.
    w->TabAlani = QStringLiteral("PLAKA");
    // PLAKA=34 finds only row 2. This is the filter the PostgreSQL branch below expects to
    // survive.
    w->TabG->addTab(QStringLiteral("&5 34:: İstanbul"));
    w->TabG->setCurrentIndex(w->TabG->count() - 1);
    EXPECT_EQ(ids(w), QStringLiteral("2"));
    // On PostgreSQL, comparing the number column PLAKA with the quoted '1 OR 1=1' fails. An error
    // prompt is expected, and the filter, the open list and its row stay as they were.
    if (nv::core::FSDM->DB->dialect().isPostgres()) {
        nvtest::expectPrompt(Kind::Error, "");
        w->TabG->addTab(QStringLiteral("&6 1 OR 1=1:: x"));
        w->TabG->setCurrentIndex(w->TabG->count() - 1);
        EXPECT_EQ(w->TabFiltresi, QStringLiteral("PLAKA=34"));
        EXPECT_TRUE(w->tDBG->isActive());
        EXPECT_EQ(ids(w), QStringLiteral("2"));
    } else {
        // Other back ends run the quoted comparison, and it matches no row.
        w->TabG->addTab(QStringLiteral("&6 1 OR 1=1:: x"));
        w->TabG->setCurrentIndex(w->TabG->count() - 1);
        EXPECT_EQ(w->TabFiltresi, QStringLiteral("PLAKA='1 OR 1=1'"));
        EXPECT_EQ(ids(w), QString());
    }
}

TEST_P(StdAdoTabs, TheExtraFilterKeepsTheLimitAndRefusesASecondStatement)
{
    // A row limit of 1, so the extra filter can be seen keeping it.
    gv().StdRecordCount = QStringLiteral("1");
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    // No password set yet: the first use sets it (typed twice), every later one asks it.
    nvtest::expectInput(Kind::Password, "", QStringLiteral("ek-1"));
    nvtest::expectInput(Kind::Password, "", QStringLiteral("ek-1"));
    const auto password = [] { nvtest::expectInput(Kind::Password, "", QStringLiteral("ek-1")); };
    nvtest::expectTextPrompt(QString::fromUtf8("Ek Filitre"), QStringLiteral("ID>=2"));
    w->SBEkFilitreClick();
    ASSERT_EQ(nvtest::shownPrompts().size(), 3u);
    EXPECT_EQ(nvtest::shownPrompts()[2].title, QString::fromUtf8("Ek Filitreyi Giriniz"));
    EXPECT_EQ(w->EkFilitre->text(), QStringLiteral("ID>=2"));
    EXPECT_FALSE(w->EkFilitre->isHidden());
    // The condition is wrapped in parentheses, with a newline before the closing one. Unlike a tab
    // filter, the LIMIT 1 stays, so ID>=2 shows only row 2.
    EXPECT_EQ(w->tDBG->commandText(),
              QStringLiteral("SELECT  * FROM KONUK WHERE (ID>=2\n) ORDER BY ID  LIMIT 1"));
    EXPECT_EQ(ids(w), QStringLiteral("2"));

    // A second statement, or a condition the list cannot run: refused, the one before stays.
    for (const char *bad : {"ID=1; DELETE FROM KONUK", "ID=1; DELETE FROM KONUK;", "NOSUCH=1"}) {
        SCOPED_TRACE(bad);
        password();
        nvtest::expectTextPrompt(QString::fromUtf8("Ek Filitre"), QString::fromLatin1(bad));
        EXPECT_ANY_THROW(w->SBEkFilitreClick());
        EXPECT_EQ(w->EkFilitre->text(), QStringLiteral("ID>=2"));
        EXPECT_TRUE(w->tDBG->isActive());
        EXPECT_EQ(ids(w), QStringLiteral("2"));
    }
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM KONUK")), QStringList{"3"});

    // Emptied, the label goes.
    password();
    nvtest::expectTextPrompt(QString::fromUtf8("Ek Filitre"), QString());
    // An empty condition drops the filter, and the limit of 1 then shows row 1 alone.
    w->SBEkFilitreClick();
    EXPECT_TRUE(w->EkFilitre->isHidden());
    EXPECT_EQ(ids(w), QStringLiteral("1"));
}

TEST_P(StdAdoTabs, TheExtraFilterStaysBehindItsPassword)
{
    TFKonuk *w = openGuests();
    ASSERT_TRUE(w);
    // A stored secret setting puts the extra filter behind the password "ek-7", so no password is
    // set on first use here.
    nv::core::WriteSecretSetting(QStringLiteral("Sistem"), QString::fromUtf8("Ek Filitre Şifresi"),
                                 QStringLiteral("ek-7"));
    nvtest::expectInput(Kind::Password, "", QStringLiteral("yanlis"));
    nvtest::expectPrompt(Kind::Information, QString::fromUtf8("Yetkiniz Yok"));
    // A wrong password brings the information prompt, sets no filter and leaves all three rows.
    w->SBEkFilitreClick();
    EXPECT_EQ(w->EkFilitre->text(), QString());
    EXPECT_EQ(ids(w), QStringLiteral("1,2,3"));

    nvtest::expectInput(Kind::Password, "", QStringLiteral("ek-7"));
    nvtest::expectTextPrompt(QString::fromUtf8("Ek Filitre"), QStringLiteral("PLAKA>30"));
    w->SBEkFilitreClick();
    // PLAKA>30 keeps the rows with plates 34 and 35.
    EXPECT_EQ(ids(w), QStringLiteral("2,3"));
}

// Runs every test of this suite once for each entry of nvtest::AllBackends, with the back end
// named in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, StdAdoTabs, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
