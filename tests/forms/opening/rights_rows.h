#pragma once
// USERD rows for the rights tests.
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace rightsrows {

// A USERD row of `group` (a null group is the empty code) for the rights key, whose true
// columns are the right numbers given.
void grantRights(const QString &group, const QString &rightsKey, const QList<int> &rights);

// The walk of a window's steps that add, edit, copy or delete rows: `walk(step, rights)` runs a
// step with those USERD columns true and says whether it acted. Each step must act with every
// right and must not act when its own right (`step.right`: 2, 3, 4 or 6) is the one missing.
template <class Steps, class Walk>
void walkEachRightMissing(const Steps &steps, Walk walk)
{
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(walk(step, all)) << "the step does nothing even with every right";
        for (int missing : {2, 3, 4, 6}) {
            SCOPED_TRACE(missing);
            QList<int> rights = all;
            rights.removeAll(missing);
            const bool did = walk(step, rights);
            if (missing == int(step.right)) {
                EXPECT_FALSE(did) << "acted without its right";
            }
        }
    }
}

} // namespace rightsrows
