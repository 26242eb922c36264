/*
 * Tests the data module's dataset handlers on each backend. Covered are the defaults set on
 * append, deleting a user together with its rights in USERD, the tUser/tUserD link, newest-first
 * reading of LOG, and the branch choice list built from SUBELER. A second fixture, with a setup
 * database of its own, checks the location delete guard and the company filter by ActiveModule.
 * Rows are seeded with raw SQL and checked with COUNT queries or with prompts queued through
 * nvtest before the call that shows them.
 */
#include "nvtest.h"

#include "core/data/counters.h"
#include "core/data/fsdm.h"
#include "core/data/setup_database.h"
#include "core/data/values.h"

using namespace nv::core;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {
class DataModuleHandlerTest : public nvtest::ModuleTest
{
protected:
    // Takes the first column of the first row as an int. An empty result gives an empty QString
    // from value(0), and so 0.
    int count(nv::db::Connection *c, const QString &sql)
    {
        return nvtest::firstColumn(*c, sql).value(0).toInt();
    }
};
} // namespace

TEST_P(DataModuleHandlerTest, NewRowsGetTheirDefaults)
{
    // User is set before append, because the new row's GONDEREN is expected to take it.
    FSDM->User = "ALI";
    FSDM->tMesaj->open();
    FSDM->tMesaj->append();
    EXPECT_EQ(FSDM->tMesaj->fieldByName("GONDEREN")->asString(), "ALI");
    EXPECT_FALSE(FSDM->tMesaj->fieldByName("OKUNDU")->asBoolean());
    EXPECT_EQ(FSDM->tMesaj->fieldByName("TARIH")->asDateTime().date(), QDate::currentDate());
    FSDM->tMesaj->cancel();

    FSDM->tDovizD->open();
    FSDM->tDovizD->append();
    // tDovizD's TARIH takes ProgramDate(), while tMesaj's takes today's date.
    EXPECT_EQ(FSDM->tDovizD->fieldByName("TARIH")->asDateTime().date(), ProgramDate());
    FSDM->tDovizD->cancel();
}

TEST_P(DataModuleHandlerTest, AUserGoesWithItsRightsOnlyWhenConfirmed)
{
    FSDM->DB->execute("INSERT INTO \"user\" (KODU, ADI) VALUES ('AYSE', 'Ayşe')");
    FSDM->DB->execute("INSERT INTO USERD (KODU) VALUES ('AYSE')");
    FSDM->tUser->open();
    ASSERT_TRUE(FSDM->tUser->locate("KODU", "AYSE"));

    // Answering No is expected to raise an error box and nv::Abort, leaving both the user row and
    // its rights row in place.
    nvtest::expectPrompt(Kind::Question, "Yetkileriyle Birlikte Silinecektir", Answer::No);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("İşlem iptal Edildi"));
    EXPECT_THROW(FSDM->tUser->deleteRecord(), nv::Abort);
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM USERD"), 1);
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM \"user\" WHERE KODU = 'AYSE'"), 1);

    // Answering Yes removes both the rights and the user.
    nvtest::expectPrompt(Kind::Question, "Yetkileriyle Birlikte Silinecektir", Answer::Yes);
    FSDM->tUser->deleteRecord();
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM USERD"), 0);
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM \"user\" WHERE KODU = 'AYSE'"), 0);
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
}

TEST_P(DataModuleHandlerTest, AUserWhoseDeleteFailsKeepsItsRights)
{
    FSDM->DB->execute("INSERT INTO \"user\" (KODU, ADI) VALUES ('AYSE', 'Ayşe')");
    FSDM->DB->execute("INSERT INTO USERD (KODU) VALUES ('AYSE')");
    FSDM->tUser->open();
    ASSERT_TRUE(FSDM->tUser->locate("KODU", "AYSE"));
    QStringList deletes;
    // Records each DELETE sent through FSDM->DB, so that the order of the two deletes can be
    // checked.
    FSDM->DB->onWillExecute = [&](nv::db::Connection &, const QString &sql) {
        if (sql.startsWith("DELETE"))
            deletes << sql;
    };
    // Another user removed the row meanwhile: the user's delete finds nothing and fails.
    database->exec({"DELETE FROM \"user\" WHERE KODU = 'AYSE'"});
    nvtest::expectPrompt(Kind::Question, "Yetkileriyle Birlikte Silinecektir", Answer::Yes);
    EXPECT_THROW(FSDM->tUser->deleteRecord(), nv::Error);
    // The rights DELETE was sent first, yet its row is still there. So the test expects that
    // delete to be undone together with the failed user delete, and no transaction to be left
    // open.
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM USERD WHERE KODU = 'AYSE'"), 1);
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_TRUE(deletes[0].contains("USERD")) << "the rights first, as the user's delete asks";
    EXPECT_FALSE(FSDM->DB->inTransaction());
}

TEST_P(DataModuleHandlerTest, UserRightsFollowTheUserAndTheLogReadsNewestFirst)
{
    for (const char *sql : {"INSERT INTO \"user\" (KODU, ADI) VALUES ('AYSE', 'Ayşe')",
                            "INSERT INTO \"user\" (KODU, ADI) VALUES ('ALI', 'Ali')",
                            "INSERT INTO USERD (KODU, FORM) VALUES ('AYSE', 'A1')",
                            "INSERT INTO USERD (KODU, FORM) VALUES ('AYSE', 'A2')",
                            "INSERT INTO USERD (KODU, FORM) VALUES ('ALI', 'B1')"})
        FSDM->DB->execute(QString::fromUtf8(sql));
    TDDSet *users = FSDM->tUser;
    TDDSet *rights = FSDM->tUserD;
    users->open();
    rights->open();
    // Walks tUserD from its first row and sorts the result. After each locate on tUser, it should
    // show only the rights whose KODU matches the current user.
    auto forms = [rights] {
        QStringList out;
        for (rights->first(); !rights->eof(); rights->next())
            out << rights->fieldByName("KODU")->asString() + ":" +
                       rights->fieldByName("FORM")->asString();
        out.sort();
        return out;
    };
    ASSERT_TRUE(users->locate("KODU", "AYSE"));
    EXPECT_EQ(forms(), QStringList({"AYSE:A1", "AYSE:A2"}));
    ASSERT_TRUE(users->locate("KODU", "ALI"));
    EXPECT_EQ(forms(), QStringList({"ALI:B1"}));
    // A new right belongs to the user it was added under.
    rights->append();
    rights->fieldByName("FORM")->setValue("B2");
    rights->post();
    EXPECT_EQ(count(FSDM->DB, "SELECT COUNT(*) FROM USERD WHERE KODU = 'ALI'"), 2);

    // LOG is emptied so that only the three entries written next exist; reading back SON, IKINCI,
    // ILK shows newest first.
    FSDM->DB->execute("DELETE FROM LOG");
    for (const char *action : {"ILK", "IKINCI", "SON"})
        WriteAuditLog("T", "1", QString::fromLatin1(action), "x");
    FSDM->tLog->open();
    QStringList actions;
    for (; !FSDM->tLog->eof(); FSDM->tLog->next())
        actions << FSDM->tLog->fieldByName("ISLEM")->asString();
    EXPECT_EQ(actions, QStringList({"SON", "IKINCI", "ILK"}));
}

TEST_P(DataModuleHandlerTest, BranchChoicesFollowTheBranches)
{
    FSDM->DB->execute("DELETE FROM SUBELER");
    FSDM->DB->execute("INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (1, 'MRK', 'Merkez')");
    FSDM->DB->execute("INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (2, 'SHL', 'Sahil')");
    FSDM->tSube->open();
    // Opening tSube fills repSubeSec. Each choice carries SUBEKODU as shortDescription, SUBEID as
    // tag and SUBEADI as description, and the list is sorted because its order is not checked.
    ASSERT_EQ(FSDM->repSubeSec.size(), 2);
    QStringList codes;
    for (const auto &c : FSDM->repSubeSec)
        codes << c.shortDescription + "=" + QString::number(c.tag) + ":" + c.description;
    codes.sort();
    EXPECT_EQ(codes, QStringList({"MRK=1:Merkez", "SHL=2:Sahil"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DataModuleHandlerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

namespace {
// Handlers of the setup database's datasets, on a setup database of the test's own.
class SetupHandlerTest : public nvtest::PrivateModuleTest
{
};
} // namespace

TEST_P(SetupHandlerTest, PlacesWithChildrenCannotBeDeleted)
{
    // Information boxes are allowed in any number, since EnsureSetupDatabase may show them.
    nvtest::allowPrompts(Kind::Information);
    ASSERT_TRUE(EnsureSetupDatabase());
    auto *setup = FSDM->DBSetup;
    // The four rows form a chain through REFID (2 under 1, 3 under 2, 4 under 3), with REFTYPE
    // levels 1, 2, 3 and 5; TULKE is expected to see one record.
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (1, 'Türkiye', -1, 1)");
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (2, 'İzmir', 1, 2)");
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (3, 'Karşıyaka', 2, 3)");
    setup->execute("INSERT INTO LOCATIONS (ID, NAME, REFID, REFTYPE) VALUES (4, 'Bostanlı', 3, 5)");
    FSDM->TULKE->open();
    ASSERT_EQ(FSDM->TULKE->recordCount(), 1);
    FSDM->TSEHIRLER->open();
    EXPECT_EQ(FSDM->TSEHIRLER->fieldByName("NAME")->asString(), QString::fromUtf8("İzmir"));
    FSDM->TILCE->open();
    // A district whose child is an area (level 5, not 4) is still refused.
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Tanımlı alt kayıtlar olduğundan"));
    EXPECT_THROW(FSDM->TILCE->deleteRecord(), nv::Abort);
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Tanımlı alt kayıtlar olduğundan"));
    EXPECT_THROW(FSDM->TULKE->deleteRecord(), nv::Abort);
    // Both refused deletes leave all four rows.
    EXPECT_EQ(nvtest::firstColumn(*setup, "SELECT COUNT(*) FROM LOCATIONS"), QStringList{"4"});
    // A new place takes its level from the dataset.
    FSDM->TSEMT->open();
    FSDM->TSEMT->append();
    // A row appended to TSEMT gets its REFTYPE, 5, from the dataset rather than from the user.
    EXPECT_EQ(FSDM->TSEMT->fieldByName("REFTYPE")->asInteger(), 5);
    FSDM->TSEMT->cancel();
}

TEST_P(SetupHandlerTest, CompaniesOfOtherModulesAreLeftOut)
{
    auto *setup = FSDM->DBSetup;
    setup->execute("DELETE FROM SIRKETLER");
    // A NULL MODUL row is expected under every module, and a numbered one only under its own.
    setup->execute("INSERT INTO SIRKETLER (SIRKETADI, MODUL) VALUES ('Herkesin', NULL)");
    setup->execute("INSERT INTO SIRKETLER (SIRKETADI, MODUL) VALUES ('Otel', 4)");
    setup->execute("INSERT INTO SIRKETLER (SIRKETADI, MODUL) VALUES ('Muhasebe', 64)");
    for (const int module : {4, 64}) {
        SCOPED_TRACE(module);
        gv().ActiveModule = module;
        TDDSet *companies = FSDM->tSIRKETLER;
        // The dataset is closed and reopened so that it is read again with the new ActiveModule.
        companies->close();
        companies->open();
        QStringList names;
        for (; !companies->eof(); companies->next())
            names << companies->fieldByName("SIRKETADI")->asString();
        names.sort();
        EXPECT_EQ(names, module == 4 ? QStringList({"Herkesin", "Otel"})
                                     : QStringList({"Herkesin", "Muhasebe"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SetupHandlerTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
