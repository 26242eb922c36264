/*
 * Serves the data module with counters that never go below a column's maximum, exchange rates by
 * currency and rate type, the program date kept in PTARIH, SQL filter fragments, and debit/credit
 * balances summed over an open dataset or by SQL, plus file dialogs, version and host text, the
 * e-invoice mode and a timing trace. Every database step goes through the global data module and
 * its main connection, and fails with an Error when either is missing. Two replaceable callbacks,
 * the audit writer and the file dialog handler, live in function-local statics and are swapped by
 * their setters. The e-invoice mode is a global only ReadEInvoiceMode sets, and
 * InstallCounterHooks wires that read and the program date read into the data module's hooks.
 */
#include "core/counters.h"
#include "platform/db/dialect.h"

#include <optional>

#include "core/fsdm.h"
#include "core/keys.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/sql_helpers.h"
#include "core/values.h"
#include "platform/error.h"
#include "platform/text/formats.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <QWidget>
#include <cmath>

namespace nv::core {

namespace {

// The global data module; the database helpers here go through it and fail with an Error when it
// has not been created.
TFSDM &dm()
{
    if (!FSDM)
        throw Error(QStringLiteral("The data module is not created"));
    return *FSDM;
}

// The data module's main connection, used whenever a caller passes none; throws when the module
// has no connection.
db::Connection &mainConnection()
{
    if (!dm().DB)
        throw Error(QStringLiteral("Missing Connection or ConnectionString"));
    return *dm().DB;
}

} // namespace

// --- counters --------------------------------------------------------------------------------

qint64 NextCounter(const QString &name, db::Connection *connection, const QString &table,
                   const QString &column)
{
    // Any failure other than Abort is reported through HandleError and rethrown as an Error
    // carrying the counter message.
    try {
        db::Connection &c = connection ? *connection : mainConnection();
        // The lowest value the counter may hand out: 1, or one past the column's maximum. Example:
        // MAX = 41 gives 42; an empty table or NULL maximum keeps 1, and a negative maximum is
        // raised to 1.
        qint64 floor = 1;
        if (!table.isEmpty() && !column.isEmpty()) {
            // Table and column are spliced into the statement, so only plain identifiers pass, and
            // the dialect quotes them as well.
            if (!db::isPlainIdentifier(table) || !db::isPlainIdentifier(column))
                throw Error(QStringLiteral("Invalid counter table or column: %1.%2")
                                .arg(table, column));
            const db::Dialect &d = c.dialect();
            db::DataSet ds;
            ds.setConnection(&c);
            ds.setCommandText(QStringLiteral("SELECT MAX(%1) AS ENBUYUK FROM %2")
                                  .arg(d.identifier(column), d.identifier(table)));
            ds.open();
            if (!ds.isEmpty() && !ds.fields(0)->isNull())
                floor = std::max<qint64>(1, ds.fields(0)->asLargeInt() + 1);
        }
        return TakeNextKey(c, name, floor);
    } catch (const Abort &) {
        // Caught before std::exception so it is rethrown unchanged instead of being turned into
        // the counter message.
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

// --- exchange rates --------------------------------------------------------------------------

QString RateColumn(const QString &rateType)
{
    // Trimmed and upper-cased, so " kur5 " maps to MBDOVSATIS; KUR1 to KUR4 are already column
    // names.
    const QString t = rateType.trimmed().toUpper();
    if (t == QLatin1String("KUR1") || t == QLatin1String("KUR2") || t == QLatin1String("KUR3")
        || t == QLatin1String("KUR4"))
        return t;
    if (t == QLatin1String("KUR5"))
        return QStringLiteral("MBDOVSATIS");
    if (t == QLatin1String("KUR6"))
        return QStringLiteral("MBEFALIS");
    if (t == QLatin1String("KUR7"))
        return QStringLiteral("MBEFSATIS");
    // Any other text, empty included, gives an empty string, which callers read as no rate type.
    return {};
}

namespace {

// The column for a caller's rate type: an empty type is KUR3; a type that is no rate type
// takes the standard type of the settings, and a setting that is none takes KUR3. The rate
// type is a column name in the statement, so only the seven known columns pass.
QString rateColumnFor(const QString &rateType)
{
    const QString type = rateType.trimmed();
    if (type.isEmpty())
        return QStringLiteral("KUR3");
    QString column = RateColumn(type);
    if (!column.isEmpty())
        return column;
    // Only text that looks like a rate type (starting with KUR, e.g. KUR9) is logged; other text
    // falls back silently.
    if (type.toUpper().startsWith(QLatin1String("KUR")))
        SaveErrorLog(QStringLiteral("Kur tipi tanınmıyor: %1; standart kur tipi kullanıldı")
                         .arg(type));
    // The standard type defaults to KUR3 and is checked the same way; a setting of KUR5 gives
    // MBDOVSATIS.
    const QString standard = ReadConfig(
        QStringLiteral("Sistem"), QStringLiteral("Standart Kur Tipi"), QStringLiteral("KUR3"));
    column = RateColumn(standard);
    if (!column.isEmpty())
        return column;
    SaveErrorLog(
        QStringLiteral("Standart Kur Tipi tanınmıyor: %1; KUR3 kullanıldı").arg(standard));
    return QStringLiteral("KUR3");
}

} // namespace

std::optional<double> ExchangeRateChecked(const QString &code, const QString &rateType,
                                          const QDate &date)
{
    // No currency code means the local currency: rate 1, with no query.
    if (code.isEmpty())
        return 1.0;
    try {
        const QString column = rateColumnFor(rateType);
        db::DataSet ds;
        ds.setConnection(&mainConnection());
        // The rate of the day, whatever time of day the row holds; the latest row wins.
        ds.setCommandText(QStringLiteral("SELECT %1 AS SONUC FROM DOVIZISL WHERE TARIH >= :GUN "
                                         "AND TARIH < :ERTESI AND KODU = :KODU "
                                         "ORDER BY TARIH DESC, ID DESC LIMIT 1")
                              .arg(column));
        ds.setParam(QStringLiteral("GUN"), QDateTime(date, QTime(0, 0)));
        // ERTESI is the exclusive upper bound; addDays keeps month and year ends right, so 31
        // December gives 1 January.
        ds.setParam(QStringLiteral("ERTESI"), QDateTime(date.addDays(1), QTime(0, 0)));
        ds.setParam(QStringLiteral("KODU"), code);
        ds.open();
        if (ds.isEmpty() || ds.fields(0)->isNull())
            return std::nullopt;
        const double rate = ds.fields(0)->asFloat();
        // A zero or non-finite rate counts as missing, so callers never divide by zero or carry
        // NaN on.
        if (rate == 0 || !std::isfinite(rate))
            return std::nullopt;
        return rate;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // Failures are logged with code, type and date and become no value; Abort still
        // propagates.
        SaveErrorLog(QStringLiteral("Kur okunamadı (%1, %2, %3): %4")
                         .arg(code, rateType, fmt::shortDate(date), exceptionText(e)));
        return std::nullopt;
    }
}

// Falls back to 1.0 when no usable rate exists, so a missing rate reads the same as the local
// currency.
double ExchangeRate(const QString &code, const QString &rateType, const QDate &date)
{
    return ExchangeRateChecked(code, rateType, date).value_or(1.0);
}

// --- program date ----------------------------------------------------------------------------

namespace {

// Created on first use; empty until SetAuditWriter installs a writer.
AuditWriter &auditWriter()
{
    static AuditWriter w;
    return w;
}

// The earliest non-null date in PTARIH; all three reads in ProgramDate use this same statement.
const QString kProgramDateSelect =
    QStringLiteral("SELECT TARIH FROM PTARIH WHERE TARIH IS NOT NULL ORDER BY TARIH LIMIT 1");

// The day of the first row of `ds`, or an invalid date.
QDate firstDay(TDDSet *ds)
{
    // A null pointer, closed dataset, empty result or NULL field each yield an invalid date.
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->fields(0)->isNull())
        return {};
    return ds->fields(0)->asDateTime().date();
}

} // namespace

// Moves the current writer out before storing the new one, and returns it so the caller can
// restore it.
AuditWriter SetAuditWriter(AuditWriter writer)
{
    AuditWriter previous = std::move(auditWriter());
    auditWriter() = std::move(writer);
    return previous;
}

QDate ProgramDate()
{
    const DataModuleValues &v = gv();
    const QDate today = QDate::currentDate();
    // Modules above 8, or with the setting off, use the system date and never touch the database.
    if (v.ActiveModule > 8 || !v.ProgramDateFollowsNightAudit)
        return today;
    TFSDM &m = dm();
    // The report-date query is tried first; if it yields no valid day, the statement is run again
    // on q6.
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
    const int inserted = mainConnection().execute(
        QStringLiteral("INSERT INTO PTARIH (TARIH) VALUES (:TARIH) ON CONFLICT DO NOTHING"),
        {{QStringLiteral("TARIH"), QDateTime(today, QTime(0, 0))}});
    // Read back after the insert so a row stored by another client wins over this client's today.
    const QDateTime stored = SqlLookupDate(kProgramDateSelect);
    // The audit row is written only when this client's insert affected a row and a writer is
    // installed.
    if (inserted > 0 && auditWriter())
        auditWriter()(QStringLiteral("PTARIH"), QStringLiteral("0"),
                      QStringLiteral("SETPROGDATE"),
                      DateSqlLiteral(today) + QStringLiteral(" ONBURO"));
    // If the read-back still finds no date, today is returned anyway.
    return stored.isValid() ? stored.date() : today;
}

QString ProgramDateSql()
{
    // Goes through ProgramDate, so it can insert the PTARIH row as well.
    return DateSqlLiteral(ProgramDate());
}

// --- filter fragments ------------------------------------------------------------------------

QString BranchFilterSql(const QString &branchCodes)
{
    // The always-true condition returned for an empty list keeps the fragment valid after WHERE or
    // AND.
    const QString blank = QStringLiteral(" 1=1 ");
    if (branchCodes.trimmed().isEmpty())
        return blank;
    QString list = branchCodes;
    // One leading and one trailing comma are dropped: ",A,B," becomes "A,B".
    if (list.startsWith(u','))
        list.remove(0, 1);
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty())
        return blank;
    // Quotes are doubled before commas become separators, otherwise the quotes inserted around
    // each code would be doubled too; "A,B'C" gives SUBEKODU IN ('A','B''C').
    list.replace(u'\'', QStringLiteral("''"));
    list.replace(u',', QStringLiteral("','"));
    return QStringLiteral(" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('") + list
           + QStringLiteral("') )) ");
}

// Matches comma-wrapped lists stored in the column: item X matches values containing ",X,". Each
// item gives one LIKE clause, all joined by OR, and rows whose column is empty or NULL always
// pass.
QString LikeListFilterSql(const QString &list, const QString &column)
{
    // An empty list gives an empty fragment, not a condition.
    if (list.isEmpty())
        return {};
    QStringList clauses;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        clauses << u'(' + column + QStringLiteral(" LIKE ")
                       + SqlQuote(QStringLiteral("%,") + item + QStringLiteral(",%")) + u')';
    QString out = clauses.join(QStringLiteral(" OR "));
    // The OR is added only when items exist; ",," has none after SkipEmptyParts and yields just
    // the empty-column test.
    if (!clauses.isEmpty())
        out += QStringLiteral(" OR ");
    out += QStringLiteral(" COALESCE(") + column + QStringLiteral(",'')=''");
    return out;
}

// --- balances --------------------------------------------------------------------------------

QString FormatBalance(int decimals, double value)
{
    // Negative decimals count as zero. The sign becomes a suffix: positive shows (B), negative
    // shows its magnitude with (A), and zero, like NaN, falls through to (-).
    const QString format = fmt::thousandsFormat(std::max(0, decimals));
    if (value > 0)
        return fmt::formatFloat(format, value) + QStringLiteral(" (B)");
    if (value < 0)
        return fmt::formatFloat(format, -value) + QStringLiteral(" (A)");
    return fmt::formatFloat(format, 0) + QStringLiteral(" (-)");
}

QString BalanceCurrencyText(double value)
{
    // Keeps "-0,00 TL" out: a sum that rounds to zero is shown as zero.
    const double rounded = std::round(value * 100) / 100;
    const QString text = fmt::formatFloat(fmt::thousandsFormat(2), std::fabs(rounded));
    // Example: -0.004 rounds to -0.0, which is not below zero and prints as 0,00 with no minus
    // sign.
    return (rounded < 0 ? QStringLiteral("-") : QString()) + text + QStringLiteral(" TL");
}

namespace {

// True while the data module is deleting detail rows; false when there is no data module.
bool deletingItems()
{
    return FSDM && FSDM->DeletingItems;
}

// Debit and credit totals from one pass over a dataset.
struct Sums
{
    double debit = 0;
    double credit = 0;
};

// Sums two columns over all rows of `t`, then puts back its row and its closed state.
// `skipDeptA`: rows whose DeptTur is "A" add no debit.
Sums sumRows(db::DataSet &t, const QString &debit, const QString &credit, bool skipDeptA,
             bool wasOpen)
{
    Sums s;
    // A forward-only dataset cannot be repositioned, so no row is remembered (-1) and its cursor
    // stays at the end.
    const int row = t.forwardOnly() ? -1 : t.recNo();
    try {
        db::Field *d = t.fieldByName(debit);
        db::Field *c = credit.isEmpty() ? nullptr : t.fieldByName(credit);
        // DeptTur is looked up with findField, so a dataset without that field has every row
        // counted.
        db::Field *dept = skipDeptA ? t.findField(QStringLiteral("DeptTur")) : nullptr;
        for (t.first(); !t.eof(); t.next()) {
            if (!(dept && dept->asString() == QLatin1String("A")))
                s.debit += d->asFloat();
            if (c)
                s.credit += c->asFloat();
        }
    } catch (...) {
        // The same restore runs on failure before rethrowing, so the dataset's open state and row
        // are put back either way.
        if (!wasOpen)
            t.close();
        else if (row >= 0)
            t.moveTo(row);
        throw;
    }
    if (!wasOpen)
        t.close();
    else if (row >= 0)
        t.moveTo(row);
    return s;
}

// Opens the dataset when closed and sums it; none while detail rows are being deleted.
std::optional<Sums> balanceOf(db::DataSet &t, const QString &b, const QString &a, bool skipDept)
{
    const bool wasOpen = t.isActive();
    if (!wasOpen)
        t.open();
    // While detail rows are being deleted no sum is taken, and callers return their empty result.
    if (deletingItems())
        return std::nullopt;
    return sumRows(t, b, a, skipDept, wasOpen);
}

} // namespace

// Debit minus credit, where rows whose DeptTur is A add no debit; 0 while items are being deleted.
double BorcHesapla(db::DataSet &t, const QString &borc, const QString &alacak)
{
    const auto sums = balanceOf(t, borc, alacak, true);
    if (!sums)
        return 0;
    const Sums &s = *sums;
    return s.debit - s.credit;
}

// Debit minus credit over all rows; 0 while items are being deleted.
double BakiyeHesapla(db::DataSet &t, const QString &b, const QString &a)
{
    const auto sums = balanceOf(t, b, a, false);
    if (!sums)
        return 0;
    const Sums &s = *sums;
    return s.debit - s.credit;
}

// Debit, credit and balance on one line as TL amounts; empty while items are being deleted.
QString BABHesapla(db::DataSet &t, const QString &b, const QString &a)
{
    const auto sums = balanceOf(t, b, a, false);
    if (!sums)
        return {};
    const Sums &s = *sums;
    return QStringLiteral("Borç :") + BalanceCurrencyText(s.debit) + QStringLiteral("  Alacak :")
           + BalanceCurrencyText(s.credit) + QStringLiteral("  Bakiye :")
           + BalanceCurrencyText(s.debit - s.credit);
}

QString BorcHesapla2(db::DataSet &t, const QString &b, const QString &a)
{
    const auto sums = balanceOf(t, b, a, false);
    if (!sums)
        return {};
    const Sums &s = *sums;
    return QStringLiteral("Bakiye : ") + BalanceCurrencyText(s.debit - s.credit);
}

// Sums each column over tableName with whereStr appended after a space as it stands, so it must
// carry its own WHERE; an empty column name counts as 0 and runs no query.
double SQLBakiyeHesapla(const QString &tableName, const QString &borcField,
                        const QString &alacakField, const QString &whereStr)
{
    auto sum = [&](const QString &field) -> double {
        if (field.isEmpty())
            return 0;
        db::DataSet ds;
        ds.setConnection(&mainConnection());
        ds.setCommandText(QStringLiteral("SELECT SUM(") + field
                          + QStringLiteral(") AS TUTAR FROM ") + tableName + u' ' + whereStr);
        ds.open();
        // An empty result or NULL sum, as when no row matches, counts as 0.
        return ds.isEmpty() || ds.fields(0)->isNull() ? 0 : ds.fields(0)->asFloat();
    };
    const double debit = sum(borcField);
    return debit - sum(alacakField);
}

QString SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField,
                           const QString &alacakField, const QString &whereStr)
{
    // Unlike FormatBalance, decimals are fixed at 2 and a zero balance ends with a space instead
    // of (-).
    const double balance = SQLBakiyeHesapla(tableName, borcField, alacakField, whereStr);
    const QString text = fmt::formatFloat(fmt::thousandsFormat(2), std::fabs(balance));
    if (balance > 0)
        return text + QStringLiteral(" (B)");
    if (balance < 0)
        return text + QStringLiteral(" (A)");
    return text + u' ';
}

// --- utilities -------------------------------------------------------------------------------

namespace {

// Empty until SetFileDialogHandler installs one; while empty, Qt's own dialogs are shown.
FileDialogHandler &fileDialogHandler()
{
    static FileDialogHandler h;
    return h;
}

QString showFileDialog(bool save, const QString &filter, const QString &title)
{
    const QString qtFilter = QtFileFilter(filter);
    // An installed handler takes the converted filter and the title in place of the dialog.
    if (fileDialogHandler())
        return fileDialogHandler()(save, qtFilter, title);
    QWidget *parent = QApplication::activeWindow();
    return save ? QFileDialog::getSaveFileName(parent, title, {}, qtFilter)
                : QFileDialog::getOpenFileName(parent, title, {}, qtFilter);
}

} // namespace

// Converts pipe-separated description|pattern pairs to Qt's ;; form: "Text|*.txt;*.csv" gives
// "Text (*.txt *.csv)". A description already naming its patterns in brackets is kept as it is,
// text without a pipe passes unchanged, and an unpaired last part is dropped.
QString QtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        if (description.contains(u'(' + patterns + u')'))
            out << description;
        else
            out << description + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// Returns the handler it replaced so the caller can restore it.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler previous = std::move(fileDialogHandler());
    fileDialogHandler() = std::move(handler);
    return previous;
}

QString KayitDosyasiSec(const QString &filter, const QString &title)
{
    return showFileDialog(true, filter, title);
}

QString AcilacakDosyaSec(const QString &filter, const QString &title)
{
    return showFileDialog(false, filter, title);
}

QString YeniGuidStr()
{
    // A random UUID, upper case, without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A version set at build time takes precedence over the application's version.
QString ExeVersiyonu()
{
#ifdef NV_EXE_VERSION
    QString version = QStringLiteral(NV_EXE_VERSION);
#else
    QString version = QCoreApplication::applicationVersion();
#endif
    QStringList parts = version.trimmed().split(u'.');
    bool ok = !version.trimmed().isEmpty() && parts.size() <= 4;
    for (const QString &p : parts) {
        bool n = false;
        p.toUInt(&n);
        ok = ok && n;
    }
    if (!ok)
        throw Error(QStringLiteral("The program file has no version information"));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join(u'.');
}

QString BilgisayarAdi()
{
    // Capped at 256 characters.
    return QSysInfo::machineHostName().left(256);
}

namespace {

// Set only by ReadEInvoiceMode; None until that has run.
EInvoiceMode g_eInvoiceMode = EInvoiceMode::None;

} // namespace

void ReadEInvoiceMode()
{
    const QString integrator = ReadConfig(QStringLiteral("EFaturaEnt"),
                                          QStringLiteral("Entegratör Kullanılıyor"),
                                          QStringLiteral("0"));
    // The integrator setting's value is the default for the mode setting, so with no mode stored
    // an integrator value of 1 means mode 1.
    const QString mode = ReadConfig(
        QStringLiteral("EFatura"),
        QStringLiteral("EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"),
        integrator);
    bool ok = false;
    const int n = mode.trimmed().toInt(&ok);
    // Anything that is not an integer from 0 to 3 falls back to None.
    g_eInvoiceMode = ok && n >= 0 && n <= 3 ? EInvoiceMode(n) : EInvoiceMode::None;
}

EInvoiceMode CurrentEInvoiceMode()
{
    return g_eInvoiceMode;
}

// --- timing trace ----------------------------------------------------------------------------

namespace {

// No setting or operation turns the trace on.
constexpr bool kTimingTraceOn = false;

struct TimingTrace
{
    QStringList lines;
    QDateTime previous;
    QString activeWindow;
};

TimingTrace &timingTrace()
{
    static TimingTrace t;
    return t;
}

} // namespace

// Example: 1500 ms between previous and current gives "Süre: 1 sn 500 sl". The duration is 0 when
// previous is invalid; the lost time comes from sincePreviousMs, cut to int and shown as a clock
// time.
QString TimingTraceLine(const QString &text, const QDateTime &previous, const QDateTime &current,
                        qint64 sincePreviousMs)
{
    const qint64 ms = previous.isValid() ? previous.msecsTo(current) : 0;
    const QString clock = QStringLiteral("HH:mm:ss.zzz");
    return text.leftJustified(30, u' ') + u'~' + previous.toString(clock) + u' '
           + current.toString(clock) + QStringLiteral(" ~ Süre: ") + QString::number(ms / 1000)
           + QStringLiteral(" sn ") + QString::number(ms % 1000)
           + QStringLiteral(" sl   Kayıp Süre : ")
           + QTime(0, 0).addMSecs(int(sincePreviousMs)).toString(clock);
}

void TimingTraceAdd(const QString &text, int kind)
{
    Q_UNUSED(kind);
    // kTimingTraceOn is false, so every call returns here and nothing is recorded.
    if (!kTimingTraceOn)
        return;
    TimingTrace &t = timingTrace();
    const QDateTime now = QDateTime::currentDateTime();
    // A line naming the active window is added whenever it differs from the last one seen.
    if (QWidget *w = QApplication::activeWindow()) {
        const QString name = w->objectName() + QStringLiteral(" - ") + w->windowTitle();
        if (name != t.activeWindow) {
            t.activeWindow = name;
            t.lines << name;
        }
    }
    // The first entry measures from itself, so both its times match and its durations are zero.
    const QDateTime previous = t.previous.isValid() ? t.previous : now;
    t.lines << TimingTraceLine(text, previous, now, previous.msecsTo(now));
    t.previous = now;
}

void TimingTraceSql(const QString &text)
{
    TimingTraceAdd(text, 1);
}

QStringList TimingTraceLines()
{
    // A copy of the collected lines.
    return timingTrace().lines;
}

// --- start-up hooks --------------------------------------------------------------------------

void InstallCounterHooks()
{
    // Plugs the program date read and the e-invoice mode read into the data module's hooks; the
    // program date's value is discarded, only its effects, such as the PTARIH insert, remain.
    DataModuleHooks &h = hooks();
    h.readProgramDate = [] { ProgramDate(); };
    h.readEInvoiceMode = [] { ReadEInvoiceMode(); };
}

} // namespace nv::core
