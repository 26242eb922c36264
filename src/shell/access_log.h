#pragma once
// The access log ERISIM: one row per user, "P" while the sign-in window is shown, "A" once
// signed in, with the date and time of the last change.
#include "core/data/framework_tables.h"

#include <QDateTime>

namespace nv::shell {

// ERISIM with its key ERISIMID.
const core::TableDef &AccessTableDef();
// Makes ERISIM on the main connection when it is missing.
void CreateAccessTables();
// With Sistem/"Erisimleri izle" on, writes the row of the data module's user (its USERID, 0
// when none) with the status letter, the user's branch and the date and time of `now`.
void LogUserAccess(const QString &status, const QDateTime &now = QDateTime::currentDateTime());

// The data module's start-up hooks of the shell (the access-log tables). Called before the
// data module is created.
void InstallShellHooks();

} // namespace nv::shell
