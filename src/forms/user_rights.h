#pragma once
// The rights lookup: a group's rights on a window, read from USERD and kept in RightsCache for
// the run. A window is named by its rights key (its caption as designed; its menu row's key adds
// " Menu"). Rights are the numbers 1 to 10 of the columns LISTE, EKLE, YENILE, SIL, SEC, COGALT,
// YAZDIR, RAPOR, DETAY, GORUNTULE; a window without a row gets the rights of UserLevel.
#include <QString>

namespace nv::forms {

// Fills RightsCache for the window and for its menu row (rightsKey + " Menu").
void LoadUserRights(const QString &group, const QString &rightsKey);
// `right` is the number as text ("1" ... "10"); loads the window's rights on first ask.
bool HasRight(const QString &group, const QString &rightsKey, const QString &right);
bool HasListRight(const QString &group, const QString &rightsKey);    // 1
bool HasRefreshRight(const QString &group, const QString &rightsKey); // 3
bool HasSelectRight(const QString &group, const QString &rightsKey);  // 5

} // namespace nv::forms
