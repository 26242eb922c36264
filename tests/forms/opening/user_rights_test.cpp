// The rights lookup over USERD and RightsCache, on both back ends.
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/opening/user_rights.h"
#include "nvtest.h"
#include "opening/rights_rows.h"

using namespace nv::core;
using nv::forms::HasListRight;
using nv::forms::HasRefreshRight;
using nv::forms::HasRight;
using nv::forms::HasSelectRight;
using rightsrows::grantRights;

namespace {

class UserRightsTest : public nvtest::ModuleTest
{
protected:
    // The right numbers 1 to 10 that HasRight gives.
    static QList<int> granted(const QString &group, const QString &key)
    {
        // Lists which of the rights 1 to 10 HasRight gives, so a test can compare the whole set at
        // once.
        QList<int> out;
        for (int n = 1; n <= 10; ++n)
            if (HasRight(group, key, QString::number(n)))
                out << n;
        return out;
    }
};

const QList<int> kNone;
const QList<int> kOneToNine = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// When a row exists, its TRUE columns are the rights and level 7 adds nothing. Right 10 alone
// gives no list right, and Banka's {1, 3, 4} gives the refresh right but not the select right.
TEST_P(UserRightsTest, ARowGivesItsTrueColumnsAndTenIsNoOne)
{
    gv().UserLevel = 7;
    grantRights("GENEL", "Kasa", {10});
    grantRights("GENEL", "Banka", {1, 3, 4});
    EXPECT_EQ(granted("GENEL", "Kasa"), QList<int>{10});
    EXPECT_FALSE(HasListRight("GENEL", "Kasa"));
    EXPECT_EQ(granted("GENEL", "Banka"), (QList<int>{1, 3, 4}));
    EXPECT_TRUE(HasListRight("GENEL", "Banka"));
    EXPECT_TRUE(HasRefreshRight("GENEL", "Banka"));
    EXPECT_FALSE(HasSelectRight("GENEL", "Banka"));
}

// Without a row the level decides. Level 0 gives nothing; for the window key level 1 gives 1,
// level 2 adds 2 and 5 to 9, level 3 adds 3 and level 4 adds 4. A key ending in Menu gets 1 to 9
// from level 1 on, and 10 never comes from the level.
TEST_P(UserRightsTest, WithoutARowTheLevelGivesTheRights)
{
    struct Case
    {
        int level;
        QList<int> window;
        QList<int> menu;
    };
    const Case cases[] = {
        {0, kNone, kNone},
        {1, {1}, kOneToNine},
        {2, {1, 2, 5, 6, 7, 8, 9}, kOneToNine},
        {3, {1, 2, 3, 5, 6, 7, 8, 9}, kOneToNine},
        {4, kOneToNine, kOneToNine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        ClearRightsCache();
        gv().UserLevel = c.level;
        EXPECT_EQ(granted("GENEL", "Kasa"), c.window);
        EXPECT_EQ(granted("GENEL", "Kasa Menu"), c.menu);
    }
}

// A row for Kasa Menu governs only that key, found whatever the case of Menu; Kasa, having no row,
// falls back to level 1 and gets right 1 alone.
TEST_P(UserRightsTest, AMenuRowGivesItsOwnRightsInEitherSpelling)
{
    gv().UserLevel = 1;
    grantRights("GENEL", "Kasa Menu", {2, 9});
    EXPECT_EQ(granted("GENEL", "Kasa"), QList<int>{1});
    EXPECT_EQ(granted("GENEL", "Kasa Menu"), (QList<int>{2, 9}));
    EXPECT_EQ(granted("GENEL", "Kasa MENU"), (QList<int>{2, 9}));
}

// With level 0 and an empty UserG, only rows written for the empty code grant anything; the same
// key under GENEL gives nothing.
TEST_P(UserRightsTest, NobodySignedInHasOnlyTheRowsOfTheEmptyCode)
{
    ASSERT_EQ(gv().UserLevel, 0);
    grantRights("", "Kasa", {1});
    EXPECT_TRUE(HasListRight(FSDM->UserG, "Kasa"));
    EXPECT_FALSE(HasListRight(FSDM->UserG, "Banka"));
    EXPECT_FALSE(HasListRight("GENEL", "Kasa"));
}

// Group and key are compared as whole values, quotes included, so X'Y and X keep their own rows
// and a group holding quote-and-OR text matches none.
TEST_P(UserRightsTest, QuotesInTheGroupAndTheCaptionAreValuesOnly)
{
    gv().UserLevel = 0;
    grantRights("X'Y", "O'Brien Listesi", {1, 2});
    grantRights("X", "O'Brien Listesi", {4});
    EXPECT_EQ(granted("X'Y", "O'Brien Listesi"), (QList<int>{1, 2}));
    EXPECT_EQ(granted("X", "O'Brien Listesi"), QList<int>{4});
    EXPECT_EQ(granted("X' OR '1'='1", "O'Brien Listesi"), kNone);
}

TEST_P(UserRightsTest, CaptionsAndGroupsMatchInAnyTurkishLetterCase)
{
    gv().UserLevel = 0;
    grantRights("GENEL", QString::fromUtf8("ŞİFRE DEĞİŞTİRME"), {1, 3});
    EXPECT_EQ(granted("genel", QString::fromUtf8("Şifre Değiştirme")), (QList<int>{1, 3}));
    // A dotless I is another letter than i.
    EXPECT_EQ(granted("GENEL", QString::fromUtf8("ŞIFRE DEĞIŞTIRME")), kNone);
}

// Group and key are matched separately, so A-B with C and A with B-C stay two distinct rows.
TEST_P(UserRightsTest, GroupAndCaptionNeverRunTogether)
{
    gv().UserLevel = 0;
    grantRights("A-B", "C", {1});
    grantRights("A", "B-C", {4});
    EXPECT_EQ(granted("A-B", "C"), QList<int>{1});
    EXPECT_EQ(granted("A", "B-C"), QList<int>{4});
}

// Rights once read stay cached for the run. The UPDATE changes nothing until ClearRightsCache,
// which returns true here, makes the next lookup read the new columns.
TEST_P(UserRightsTest, RightsStayForTheRunUntilTheCacheIsCleared)
{
    gv().UserLevel = 0;
    grantRights("GENEL", "Kasa", {1});
    EXPECT_TRUE(HasListRight("GENEL", "Kasa"));
    FSDM->DB->execute("UPDATE USERD SET LISTE=FALSE, SIL=TRUE");
    EXPECT_TRUE(HasListRight("GENEL", "Kasa"));
    EXPECT_FALSE(HasRight("GENEL", "Kasa", "4"));

    EXPECT_TRUE(ClearRightsCache());
    EXPECT_FALSE(HasListRight("GENEL", "Kasa"));
    EXPECT_TRUE(HasRight("GENEL", "Kasa", "4"));
}

INSTANTIATE_TEST_SUITE_P(Backends, UserRightsTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
