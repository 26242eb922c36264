#pragma once
// SQL text helpers, query runners on the shared scratch datasets, lookups and ad hoc queries.
#include "core/data/ddset.h"

#include <QDateTime>
#include <memory>

class QObject;

namespace nv::core {

// Literals.
QString SqlQuote(const QString &text);
// The operand of "x LIKE ..." that matches the texts beginning with `prefix` as written: "%",
// "_" and the escape character "\" in it are escaped, and the ESCAPE clause follows
// ("'S\%%' ESCAPE '\'").
QString SqlLikePrefix(const QString &prefix);
QString DateTimeSqlLiteral(const QDateTime &value);
QString DateSqlLiteral(const QDateTime &value);
QString DateSqlLiteral(const QDate &value);
// A format that gives a plain time yields that time on 1899-12-30 on both back ends.
QString TimeSqlLiteral(const QString &delphiFormat, const QDateTime &value);
// The dialect the literals follow: the main connection's, else the one SqlServerMode names.
const db::Dialect &LiteralDialect();
QString FloatToDotText(double value); // throws nv::Error for NaN and infinities
QDate ParseDateDMY(const QString &text); // throws nv::Error when the text is no date
QDate FirstDayOfMonth(const QDate &d);
QDate FirstDayOfYear(const QDate &d);
QDate LastDayOfYear(const QDate &d);
QDate LastDayOfMonth(const QDate &d);

// Runners (connection null = the main connection); `params` are bound to the text's :NAME
// parameters.
void RunSql(const QString &text, db::Connection *connection = nullptr);
void RunSqlL(const QString &text, db::Connection *connection = nullptr,
             const db::Params &params = {});
void RunSqlQuiet(const QString &text, db::Connection *connection = nullptr);
void RunSqlQ2(const QString &text);
void RunSqlQ2(const QString &text, const db::Params &params);
void RunSqlQ3(const QString &text);
void RunSqlQ4(const QString &text);
void RunSqlQ4(const QString &text, const db::Params &params);
void RunSqlQ5(const QString &text);
void RunSqlQ6(const QString &text);

// Openers: true when at least one row came back.
bool OpenReportQuery(const QString &text, db::Connection *connection = nullptr);
bool OpenReportQuery2(const QString &text);
bool OpenReportQuery2(const QString &text, const db::Params &params);
bool OpenDateQuery(const QString &text);
bool SqlHasRows(const QString &text);
bool OpenQueryInto(TDDSet *&dataset, const QString &text, db::Connection *connection = nullptr);

// Lookups (qL is left closed on a static cursor afterwards).
QString SqlLookup(const QString &text, db::Connection *connection = nullptr,
                  const db::Params &params = {});
// A null QDateTime when there is no row.
QDateTime SqlLookupDate(const QString &text, db::Connection *connection = nullptr);
int SqlLookupInt(const QString &text);

// Ad hoc queries, owned by the caller.
std::unique_ptr<TDDSet> OpenAdHocQuery(const QString &text, db::Connection *connection = nullptr);
int ExecAdHocQuery(const QString &text, db::Connection *connection = nullptr);

// The query time-out setting (Raporlar / "Zaman Asimi Suresi"); throws when it is no number.
int QueryTimeoutSetting();

// While it lives, the runners use `seconds` in place of the time-out setting (which is still
// read and checked): an unattended poll must not hang on one statement for minutes.
class ScopedQueryTimeout
{
public:
    explicit ScopedQueryTimeout(int seconds);
    ~ScopedQueryTimeout();
    ScopedQueryTimeout(const ScopedQueryTimeout &) = delete;
    ScopedQueryTimeout &operator=(const ScopedQueryTimeout &) = delete;

private:
    int m_previous;
};

// Folders below the program folder, created when missing; each ends with a separator.
QString AppFolder(const QString &name = {});
QString FR3Folder();
QString FRFFolder();
QString RPRFolder();
QString RPRTSRFolder();
QString TSRFolder();
QString DBSQLFolder();
QString OPTFolder();
QString ExportFolder();

// Copies a file (a document, an option list); a source that is no regular file or is larger
// than MaxDocumentFileBytes is refused with a message, and the target stays as it was.
void CopyFileTo(const QString &source, const QString &target);
bool HasPublishedProperty(const QObject *component, const QString &name);

// The SQL-wait cursor for the scope.
class SqlWaitCursor
{
public:
    SqlWaitCursor();
    ~SqlWaitCursor();
    SqlWaitCursor(const SqlWaitCursor &) = delete;
    SqlWaitCursor &operator=(const SqlWaitCursor &) = delete;

private:
    bool m_set = false;
};

// The SQL trace hook; off in this system, so it records nothing.
void SqlTrace(const QString &text);

} // namespace nv::core
