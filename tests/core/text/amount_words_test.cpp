// Amounts in Turkish words: the table of amounts printed documents state.
#include "core/text/amount_words.h"
#include "platform/error.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace nv::core;

namespace {

// One row of the table: an amount and its expected spelling, written as UTF-8.
struct AmountCase
{
    double amount;
    const char *words;
};

// Checked in order by SpellsTheTable. The amounts cover zero, kuruş-only fractions, each group up
// to trilyon, rounding edges and negatives.
const AmountCase kAmounts[] = {
    {1234.56, "Bin ikiyüz otuz dört TL- elli altı KR"},
    {100, "Yüz TL"},
    {300, "Üçyüz TL"},
    {1000000, "Bir milyon TL"},
    {1001000, "Bir milyon bin TL"}, // a higher group before it: " bin", not "Bin"
    {2001000, "İki milyon bin TL"},
    {3000000000000, "Üç trilyon TL"},
    {0.5, "TL- elli KR"},
    {0, "TL"},
    {12.999, "On üç TL"}, // 99.9 kuruş round up into the lira
    {2, "İki TL"},        // Turkish dotted capital
    {1000, "Bin TL"},
    {1001, "Bin bir TL"},
    {2000, "İki bin TL"},
    {1100, "Binyüz TL"},           // "yüz" has no blank of its own, after any group
    {1000100, "Bir milyonyüz TL"},
    {2100, "İki binyüz TL"},
    {100100, "Yüz binyüz TL"},
    {11, "On bir TL"},
    {90.09, "Doksan TL- dokuz KR"},
    {1000000000, "Bir milyar TL"},
    {1000001000000, "Bir trilyon bir milyon TL"},
    {999999999999999, "Dokuzyüz doksan dokuz trilyon dokuzyüz doksan dokuz milyar dokuzyüz "
                      "doksan dokuz milyon dokuzyüz doksan dokuz bin dokuzyüz doksan dokuz TL"},
    {0.125, "TL- on iki KR"},              // half a kuruş goes to the even number
    {0.135, "TL- on dört KR"},
    {2.675, "İki TL- altmış sekiz KR"},    // decimal 2.675, not the binary 2.67499...
    {1.005, "Bir TL"},                     // 1.005: half to even gives 0 kuruş
    {1.015, "Bir TL- iki KR"},
    {0.004, "TL"},
    {-5, "Eksi beş TL"},
    {-1000, "Eksi bin TL"},
    {-100.25, "Eksi yüz TL- yirmi beş KR"},
    {-0.001, "TL"}, // rounds to no kuruş: no sign
};

TEST(AmountInWords, SpellsTheTable)
{
    // Streaming c.amount names the failing amount in the message.
    for (const AmountCase &c : kAmounts)
        EXPECT_EQ(AmountInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(AmountInWords, RefusesAmountsOfFifteenDigitsAndMore)
{
    // The last amount, though written just under 1e15, is refused like 1e15 itself.
    for (double amount : {1e15, 1.5e15, -1e15, 1e20, 999999999999999.996})
        EXPECT_THROW(AmountInWords(amount), nv::Error) << amount;
    // NaN and infinity throw as well, so they never produce a text.
    for (double amount : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(AmountInWords(amount), nv::Error);
    try {
        AmountInWords(1e15);
    } catch (const nv::Error &e) {
        // The refusal message carries this phrase, so callers can show it to the user.
        EXPECT_TRUE(e.message().contains(QStringLiteral("yazıya çevrilemiyor")));
    }
}

struct NumberCase
{
    double number;
    const char *words;
};

// SayiyiYaziyaCevir gives an empty text for zero, negatives and values under 0.5. Its result
// starts with a blank and a lower-case word, except when it starts with the thousand, which is
// "Bin". It rounds first, so 999.6 becomes 1000 and spells "Bin".
TEST(SayiyiYaziyaCevir, SpellsWholeNumbers)
{
    const NumberCase cases[] = {
        {0, ""},
        {-3, ""},
        {0.4, ""},
        {1, " bir"},
        {1000, "Bin"},
        {1001000, " bir milyon bin"},
        {1234, "Bin ikiyüz otuz dört"},
        {999.6, "Bin"},
        {256, " ikiyüz elli altı"},
        {7000000000, " yedi milyar"},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(SayiyiYaziyaCevir(c.number), QString::fromUtf8(c.words)) << c.number;
    // Fifteen or more digits throw, as AmountInWords does.
    EXPECT_THROW(SayiyiYaziyaCevir(1e15), nv::Error);
    EXPECT_THROW(SayiyiYaziyaCevir(1e16), nv::Error);
}

// GrupYaziyaCevir spells a three-digit group with a blank before each word. The group "100" alone
// gives a bare "yüz", and a group that is empty or holds a non-digit gives an empty text.
TEST(GrupYaziyaCevir, SpellsOneGroup)
{
    const struct
    {
        const char *digits;
        const char *words;
    } cases[] = {
        {"000", ""},   {"001", " bir"},          {"010", " on"},
        {"100", "yüz"}, {"200", " ikiyüz"},      {"345", " üçyüz kırk beş"},
        {"999", " dokuzyüz doksan dokuz"},        {"x12", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GrupYaziyaCevir(QString::fromUtf8(c.digits)), QString::fromUtf8(c.words))
            << c.digits;
}

} // namespace
