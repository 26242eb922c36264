#pragma once
// The SQL of an RPR report run: the file's text rules (BUGUN, the period macros, the quote and
// wildcard rule), the alias of a field in the file's SELECT list, the condition rows and the
// extra conditions joined to every WHERE as bracketed conditions, and the order.
#include "output/legacy/rpr_file.h"
#include "platform/db/dialect.h"

#include <QList>
#include <QString>

namespace nv::output {

// The values the period macros of module 128 take (nothing in this program sets them).
struct RprPeriod
{
    int module = 0;
    int month = 0;
    int year = 0;
    int companyId = 0;
};

// The period of this run: the active module (the period values are never set here).
RprPeriod CurrentRprPeriod();

// The report text's own rules, applied to the file's SQL and the typed extra conditions before
// any value is put in: every BUGUN word becomes `programDateSql`; for module 128 the period and
// company macros become their numbers; every double quote becomes a single quote and a "*"
// right before a single quote becomes "%".
QString ApplyRprTextRules(const QString &sql, const QString &programDateSql,
                          const RprPeriod &period = {});
// For module 128 only: the period and company macros become their numbers, in the run's order.
QString ApplyRprPeriodMacros(const QString &sql, const RprPeriod &period);

// The expression the SELECT list of `fileSql` names `field` by ("expr AS FIELD", the field as a
// whole word), without blanks; the field itself when there is none. Empty for a field that is no
// plain identifier.
QString ResolveRprAlias(const QString &fileSql, const QString &field);

// One condition row as the window holds it.
struct RprConditionRow
{
    QString field;
    RprFieldKind kind = RprFieldKind::Text;
    QString first;
    QString second;
    bool locked = false; // the branch lock's row: a condition of its own
};

// The literal of a typed value: a number parsed (Turkish or dot form) and written with a dot,
// a date read as day.month.year (BUGUN: the program date) as the back end's literal, a text
// quoted. Throws nv::Error for a number or a date that does not read.
QString RprValueLiteral(RprFieldKind kind, const QString &typed, const QString &programDateSql);

struct RprSqlInput
{
    QString fileSql;
    QList<RprConditionRow> rows;
    QString extraWhere;      // as typed
    QString branchCondition; // the user's branch condition of module 16, or empty
    QString orderBy;         // a field, or "GROUP,ORDER"
    QString programDateSql;
    RprPeriod period;
    db::Backend backend = db::Backend::SQLite;
};

struct RprSql
{
    QString sql;             // the SQL to run
    QString userCondition;   // the rows and the extra conditions
    QString extraSql;        // every condition applied, each in brackets, for the template engine
    QString conditionsText;  // " Koşullar : " ..., empty when nothing was applied
};

// Builds the report's SQL. Throws nv::Error for a value that does not read, and for extra
// conditions that are no one condition (parentheses that do not balance, a second statement).
RprSql BuildRprSql(const RprSqlInput &input);

// The value-key lookup: the nearest value of `field` below (`up`) or above the typed value in
// the rows of the file's query (cut before its ORDER BY, the text rules applied); empty for a
// field that is no plain identifier.
QString RprNeighbourSql(const QString &fileSql, const QString &field, const QString &typed,
                        bool up, const QString &programDateSql, const RprPeriod &period = {});

} // namespace nv::output
