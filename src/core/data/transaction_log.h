#pragma once
// The transaction log of the main connection (TRANSACTION_LOG and TRANSACTION_SQLS of the
// setup database) and the long-statement log of the setup connection. Logging never fails
// the statement or transaction it logs: a failed log write is reported once and the
// transaction log stays off for the rest of the run.
#include <QString>
#include <functional>

namespace nv::core
{

// The error details a closed log row keeps (number, source, description, SQL state).
struct TransLogError {
    QString number;
    QString source;
    QString description;
    QString sqlState;
};

// Adds the log steps to the connection events of FSDM: transaction begun, committed and
// rolled back and each statement on DB; each statement's start and end on DBSetup.
void InstallTransactionLogEvents();

// True once a log write failed in this run.
bool TransactionLogSwitchedOff();

// The statement as the logs keep it: values are never in it (they are bound), and a quoted
// literal is masked when the statement names a password, connection-string or card column,
// or the literal itself carries a password.
QString LoggableStatement(const QString &sql);

// The platform's comma text of a list: items holding blanks, commas or quotes are written in
// double quotes (inner ones doubled), joined with ",".
QString CommaText(const QStringList &items);

// The clock the long-statement log measures with, in milliseconds; an empty function restores
// the monotonic clock. Returns the clock it replaces.
using ElapsedClock = std::function<qint64()>;
ElapsedClock SetLongSqlClock(ElapsedClock clock);

} // namespace nv::core
