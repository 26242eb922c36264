/*
 * Draws document numbers from named counters, works out the program date from PTARIH, and builds
 * SQL filter fragments for branch lists and comma-list columns. NextCounter can raise a counter's
 * floor from the largest value already in a table, then hands the draw to TakeNextKey. ProgramDate
 * reads PTARIH through the data module's date query, falls back to q6, and seeds the table when
 * both find nothing. InstallCounterHooks ties ProgramDate and ReadEInvoiceMode to the data
 * module's start-up hooks.
 */
#include "core/data/counters.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/text/keys.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "core/data/utilities.h"
#include "core/data/values.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/error.h"

namespace nv::core {

// --- counters --------------------------------------------------------------------------------

qint64 NextCounter(const QString &name, db::Connection *connection, const QString &table,
                   const QString &column)
{
    try {
        db::Connection &c = connection ? *connection : MainConnection();
        qint64 floor = 1;
        if (!table.isEmpty() && !column.isEmpty()) {
            // The names are pasted into the SQL text, so anything but a plain identifier is
            // refused before the query is built. The throw lands in the catch below and is
            // reported like any other failure.
            if (!db::isPlainIdentifier(table) || !db::isPlainIdentifier(column))
                throw Error(QStringLiteral("Invalid counter table or column: %1.%2")
                                .arg(table, column));
            const db::Dialect &d = c.dialect();
            db::DataSet ds;
            ds.setConnection(&c);
            ds.setCommandText(QStringLiteral("SELECT MAX(%1) AS ENBUYUK FROM %2")
                                  .arg(d.identifier(column), d.identifier(table)));
            ds.open();
            // An empty table or a NULL MAX leaves the floor at 1. Otherwise MAX = 41 gives a floor
            // of 42, and a MAX of -5 is held at 1.
            if (!ds.isEmpty() && !ds.fields(0)->isNull())
                floor = std::max<qint64>(1, ds.fields(0)->asLargeInt() + 1);
        }
        return TakeNextKey(c, name, floor);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        const QString message =
            QStringLiteral("Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.(")
            + exceptionText(e) + u')';
        HandleError(message);
        // With error boxes off HandleError only logs: the failure still reaches the caller.
        throw Error(message);
    }
}

// --- program date ----------------------------------------------------------------------------

namespace {

// The earliest non-NULL date in PTARIH. Both reads and the check after the insert use this same
// statement.
const QString kProgramDateSelect =
    QStringLiteral("SELECT TARIH FROM PTARIH WHERE TARIH IS NOT NULL ORDER BY TARIH LIMIT 1");

// The day of the first row of `ds`, or an invalid date.
QDate firstDay(TDDSet *ds)
{
    // A null, closed or empty dataset, or a NULL first field, gives the invalid date that callers
    // test for.
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->fields(0)->isNull())
        return {};
    return ds->fields(0)->asDateTime().date();
}

} // namespace

QDate ProgramDate()
{
    const DataModuleValues &v = gv();
    const QDate today = QDate::currentDate();
    // Modules above 8, and setups where the date does not follow the night audit, never touch
    // PTARIH.
    if (v.ActiveModule > 8 || !v.ProgramDateFollowsNightAudit)
        return today;
    TFSDM &m = DataModule();
    // The report date query is tried first. When it fails to open or finds no date, the same
    // select runs again through q6.
    if (OpenDateQuery(kProgramDateSelect)) {
        const QDate d = firstDay(m.qRaporTarih);
        if (d.isValid())
            return d;
    }
    RunSqlQ6(kProgramDateSelect);
    if (const QDate d = firstDay(m.q6); d.isValid())
        return d;
    // PTARIH is empty: today goes in. The unique index of PTARIH keeps it at one row when two
    // clients get here at once; only the one that inserted writes the audit row.
    const int inserted = MainConnection().execute(
        QStringLiteral("INSERT INTO PTARIH (TARIH) VALUES (:TARIH) ON CONFLICT DO NOTHING"),
        {{QStringLiteral("TARIH"), QDateTime(today, QTime(0, 0))}});
    // The date is read back rather than assumed to be today: when another client's insert won, its
    // date is the one returned.
    const QDateTime stored = SqlLookupDate(kProgramDateSelect);
    if (inserted > 0)
        WriteAuditLog(QStringLiteral("PTARIH"), QStringLiteral("0"), QStringLiteral("SETPROGDATE"),
                      DateSqlLiteral(today) + QStringLiteral(" ONBURO"));
    // Today is the fallback only when even the read-back finds no date.
    return stored.isValid() ? stored.date() : today;
}

QString ProgramDateSql()
{
    return DateSqlLiteral(ProgramDate());
}

// --- filter fragments ------------------------------------------------------------------------

QString BranchFilterSql(const QString &branchCodes)
{
    // The always-true fragment lets callers AND the result into a WHERE clause without a check.
    const QString blank = QStringLiteral(" 1=1 ");
    if (branchCodes.trimmed().isEmpty())
        return blank;
    QString list = branchCodes;
    // Only one leading and one trailing comma are stripped. ",A,B," becomes "A,B", and a lone ","
    // becomes empty and gives the blank fragment.
    if (list.startsWith(u','))
        list.remove(0, 1);
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty())
        return blank;
    // Quotes are doubled before the commas become separators, so a code with a quote stays one
    // literal: "A,O'K" becomes A','O''K inside the IN list.
    list.replace(u'\'', QStringLiteral("''"));
    list.replace(u',', QStringLiteral("','"));
    return QStringLiteral(" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('") + list
           + QStringLiteral("') )) ");
}

QString LikeListFilterSql(const QString &list, const QString &column)
{
    if (list.isEmpty())
        return {};
    QStringList clauses;
    // Empty items from doubled or edge commas are skipped. Each item is wrapped in commas, so A
    // matches ",A," inside a stored list but not ",AB,".
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        clauses << u'(' + column + QStringLiteral(" LIKE ")
                       + SqlQuote(QStringLiteral("%,") + item + QStringLiteral(",%")) + u')';
    // Rows whose column is NULL or empty always pass. The " OR " joiner is added only when there
    // is at least one item clause, so ",," gives just the COALESCE test.
    QString out = clauses.join(QStringLiteral(" OR "));
    if (!clauses.isEmpty())
        out += QStringLiteral(" OR ");
    out += QStringLiteral(" COALESCE(") + column + QStringLiteral(",'')=''");
    return out;
}

// --- start-up hooks --------------------------------------------------------------------------

void InstallCounterHooks()
{
    DataModuleHooks &h = hooks();
    // The hook only triggers the read, which may seed PTARIH; its result is dropped.
    h.readProgramDate = [] { ProgramDate(); };
    h.readEInvoiceMode = [] { ReadEInvoiceMode(); };
}

} // namespace nv::core
