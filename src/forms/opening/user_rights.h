#pragma once
// The rights lookup: a group's rights on a window, read from USERD and kept in RightsCache for
// the run. A window is named by its rights key (its caption as designed; its menu row's key adds
// " Menu"). Rights are the numbers 1 to 10 of the columns LISTE, EKLE, YENILE, SIL, SEC, COGALT,
// YAZDIR, RAPOR, DETAY, GORUNTULE; a window without a row gets the rights of UserLevel.
#include <QList>
#include <QString>
#include <optional>

namespace nv::forms {

// Fills RightsCache for the window and for its menu row (rightsKey + " Menu").
void LoadUserRights(const QString &group, const QString &rightsKey);
// `right` is the number as text ("1" ... "10"); loads the window's rights on first ask.
bool HasRight(const QString &group, const QString &rightsKey, const QString &right);
bool HasListRight(const QString &group, const QString &rightsKey);    // 1
bool HasRefreshRight(const QString &group, const QString &rightsKey); // 3
bool HasSelectRight(const QString &group, const QString &rightsKey);  // 5
// The numbers of the true columns of the group's USERD row for the key, read now (no cache), or
// nothing when there is no row. Raises when the table cannot be read.
std::optional<QList<int>> ReadRightsRow(const QString &group, const QString &rightsKey);

} // namespace nv::forms
