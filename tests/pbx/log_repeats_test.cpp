#include "pbx/log_repeats.h"

#include <gtest/gtest.h>

#include "pbx_test_print.h"

using nv::pbx::RepeatedFailures;

// A failure that returns at every poll: written once, again when it changes, and otherwise
// every ten minutes with the number of times it came meanwhile.
TEST(RepeatedFailures, WritesOnceThenOnChangeOrEveryTenMinutesWithTheCount)
{
    RepeatedFailures r;
    QDateTime t(QDate(2026, 12, 16), QTime(7, 0));
    int written = 0;
    for (int poll = 0; poll < 20; ++poll, t = t.addSecs(5))
        written += r.pass("probe", "kapalı", t).has_value();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(r.pass("probe", "kapalı", t.addSecs(600)), QString::fromUtf8("kapalı (20 kez)"));
    EXPECT_FALSE(r.pass("probe", "kapalı", t.addSecs(605)));
    EXPECT_EQ(r.pass("probe", "başka", t.addSecs(610)), QString::fromUtf8("başka"));
    EXPECT_EQ(r.pass("search", "başka", t.addSecs(610)), QString::fromUtf8("başka"))
        << "each source on its own";
    r.cleared("probe");
    EXPECT_EQ(r.pass("probe", "başka", t.addSecs(615)), QString::fromUtf8("başka"));
    EXPECT_EQ(nv::pbx::withRepeatCount("<ACK>", 1234), "<ACK> (1.234 kez)");
}
