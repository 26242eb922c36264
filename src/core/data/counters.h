#pragma once
// Services of the central data module over the framework tables: document counters, the
// program date, and the branch and list filter fragments.
#include "platform/db/connection.h"

#include <QDate>
#include <QString>

namespace nv::core {

// Sets the data module's start-up hooks of the program date and the e-invoice mode. The
// program calls it once before CreateDataModule.
void InstallCounterHooks();

// --- counters --------------------------------------------------------------------------------

// The next number of counter `name` on `connection` (null: the main connection), drawn in one
// atomic statement, so two clients never get the same number. When `table` and `column` are
// given, a counter behind that table (a missing row, or one left behind) moves up to the
// largest number in use + 1. Counter, table and column names are program-made. A failure is
// reported (HandleError) and then raised: no made-up number is handed out.
qint64 NextCounter(const QString &name, db::Connection *connection = nullptr,
                   const QString &table = {}, const QString &column = {});

// --- program date ----------------------------------------------------------------------------

// Today when ActiveModule > 8 or the program date does not follow the night audit; otherwise
// the day held by PTARIH, which gets today when it is empty (with its audit row in LOG).
QDate ProgramDate();
// The program date as a date literal (DateSqlLiteral).
QString ProgramDateSql();

// --- filter fragments ------------------------------------------------------------------------

// " 1=1 " for a blank list, else " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN
// ('A','B') )) " for ",A,B,".
QString BranchFilterSql(const QString &branchCodes);
// "(C LIKE '%,A,%') OR (C LIKE '%,B,%') OR  COALESCE(C,'')=''" for "A,B" on column C; empty
// for an empty list. `column` is program-made.
QString LikeListFilterSql(const QString &list, const QString &column);

} // namespace nv::core
