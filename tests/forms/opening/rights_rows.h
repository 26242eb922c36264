#pragma once
// USERD rows for the rights tests.
#include <QList>
#include <QString>

namespace rightsrows {

// A USERD row of `group` (a null group is the empty code) for the rights key, whose true
// columns are the right numbers given.
void grantRights(const QString &group, const QString &rightsKey, const QList<int> &rights);

} // namespace rightsrows
