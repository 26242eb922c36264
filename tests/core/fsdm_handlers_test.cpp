/*
 * Exercises the data module's event handlers through FSDM once for each back end in
 * nvtest::AllBackends. It covers defaults filled in on append, a user deleted together with its
 * rights rows only after a confirmed question, the branch choice list rebuilt when tSube opens,
 * refusal to delete places that still have children, and the module filter set before tSIRKETLER
 * opens. The ModuleTest fixture supplies FSDM and its connections. Dialogs the handlers raise are
 * scripted ahead of the call with nvtest::expectPrompt, or let through with nvtest::allowPrompts,
 * so each one gets a fixed answer.
 */
#include "nvtest.h"

#include "core/counters.h"
#include "core/fsdm.h"
#include "core/setup_database.h"
#include "core/values.h"

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {
class DataModuleHandlerTest : public nvtest::ModuleTest
{
protected:
    // Opens a DataSet on the given connection and returns the first field of its first row as an
    // integer; meant for COUNT(*) queries, which always yield exactly one row.
    int count(nv::db::Connection *c, const QString &sql)
    {
        nv::db::DataSet ds;
        ds.setConnection(c);
        ds.setCommandText(sql);
        ds.open();
        return ds.fields(0)->asInteger();
    }
};
} // namespace

TEST_P(DataModuleHandlerTest, NewRowsGetTheirDefaults)
{
    // Set before append so the GONDEREN default of the new row picks it up.
    FSDM->User = "ALI";
    FSDM->tMesaj->open();
    FSDM->tMesaj->append();
    EXPECT_EQ(FSDM->tMesaj->fieldByName("GONDEREN")->asString(), "ALI");
    EXPECT_FALSE(FSDM->tMesaj->fieldByName("OKUNDU")->asBoolean());
    // tMesaj's TARIH takes today's date, while tDovizD's TARIH below takes ProgramDate(), so the
    // two tables use different date sources.
    EXPECT_EQ(FSDM->tMesaj->fieldByName("TARIH")->asDateTime().date(), QDate::currentDate());
    // cancel drops the appended row, so nothing is written to the table.
    FSDM->tMesaj->cancel();

    FSDM->tDovizD->open();
    FSDM->tDovizD->append();
    EXPECT_EQ(FSDM->tDovizD->fieldByName("TARIH")->asDateTime().date(), ProgramDate());
    FSDM->tDovizD->cancel();
}

TEST_P(DataModuleHandlerTest, AUserGoesWithItsRightsOnlyWhenConfirmed)
{
    // Rows are inserted straight through SQL before tUser opens, so the dataset reads them on
    // open; "user" is quoted because it is a reserved word in PostgreSQL.
    FSDM->DB->execute("INSERT INTO \"user\" (KODU, ADI) VALUES ('AYSE', 'Ayşe')");
    FSDM->DB->execute("INSERT INTO USERD (KODU) VALUES ('AYSE')");
    FSDM->tUser->open();
    ASSERT_TRUE(FSDM->tUser->locate("KODU", "AYSE"));

    // Answering No makes the handler show an error and throw nv::Abort, so both the user row and
    // its USERD row stay.
    nvtest::expectPrompt(Kind::Question, "Yetkileriyle Birlikte Silinecektir", Answer::No);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("İşlem iptal Edildi"));
    EXPECT_THROW(FSDM->tUser->deleteRecord(), nv::Abort);
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM USERD"), 1);
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM \"user\" WHERE KODU = 'AYSE'"), 1);

    // Answering Yes deletes the user row and its USERD row together.
    nvtest::expectPrompt(Kind::Question, "Yetkileriyle Birlikte Silinecektir", Answer::Yes);
    FSDM->tUser->deleteRecord();
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM USERD"), 0);
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM \"user\" WHERE KODU = 'AYSE'"), 0);
    // Confirms that each of the three scripted prompts was actually shown.
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(DataModuleHandlerTest, BranchChoicesFollowTheBranches)
{
    // Clearing the table first leaves exactly the two branches inserted below in repSubeSec.
    FSDM->DB->execute("DELETE FROM SUBELER");
    FSDM->DB->execute("INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (1, 'MRK', 'Merkez')");
    FSDM->DB->execute("INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (2, 'SHL', 'Sahil')");
    FSDM->tSube->open();
    ASSERT_EQ(FSDM->repSubeSec.size(), 2);
    QStringList codes;
    for (const auto &c : FSDM->repSubeSec)
        codes << c.shortDescription + "=" + QString::number(c.tag) + ":" + c.description;
    codes.sort();
    EXPECT_EQ(codes, QStringList({"MRK=1:Merkez", "SHL=2:Sahil"}));
}

TEST_P(DataModuleHandlerTest, PlacesWithChildrenCannotBeDeleted)
{
    // Information prompts may appear without being scripted.
    nvtest::allowPrompts(Kind::Information);
    if (GetParam() == nvtest::Backend::PostgreSQL)
        GTEST_SKIP() << "the setup schema is shared by the server's tests; SQLite shows the rule";
    ASSERT_TRUE(EnsureSetupDatabase());
    auto *setup = FSDM->DBSetup;
    // REFID points at the parent ID (-1 for none) and REFTYPE holds the level: country 1, city 2,
    // district 3, and an area at level 5 under the district.
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (1, 'Türkiye', -1, 1)");
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (2, 'İzmir', 1, 2)");
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (3, 'Karşıyaka', 2, 3)");
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (4, 'Bostanlı', 3, 5)");
    FSDM->TULKE->open();
    // Only the single level-1 row appears in TULKE.
    ASSERT_EQ(FSDM->TULKE->recordCount(), 1);
    FSDM->TSEHIRLER->open();
    EXPECT_EQ(FSDM->TSEHIRLER->fieldByName("NAME")->asString(), QString::fromUtf8("İzmir"));
    FSDM->TILCE->open();
    // A district whose child is an area (level 5, not 4) is still refused.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Tanımlı alt kayıtlar olduğundan"));
    EXPECT_THROW(FSDM->TILCE->deleteRecord(), nv::Abort);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Tanımlı alt kayıtlar olduğundan"));
    EXPECT_THROW(FSDM->TULKE->deleteRecord(), nv::Abort);
    EXPECT_EQ(count(setup, "SELECT COUNT(*) FROM LOCATIONS"), 4);
    // A new place takes its level from the dataset.
    FSDM->TSEMT->open();
    FSDM->TSEMT->append();
    EXPECT_EQ(FSDM->TSEMT->fieldByName("REFTYPE")->asInteger(), 5);
    FSDM->TSEMT->cancel();
}

TEST_P(DataModuleHandlerTest, CompaniesOfOtherModulesAreLeftOut)
{
    FSDM->tSIRKETLER->close();
    gv().ActiveModule = 4;
    // The filter is set right before the statement is built.
    FSDM->tSIRKETLER->onBeforeOpen(*FSDM->tSIRKETLER);
    // With ActiveModule 4, companies with no module or with module 4 are kept.
    EXPECT_EQ(FSDM->tSIRKETLER->eFilter, "MODUL IS NULL OR MODUL=4");
}

// Runs each test once per back end, naming the runs with BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, DataModuleHandlerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
