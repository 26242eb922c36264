/*
 * Maps rate types to DOVIZISL columns and reads a day's exchange rate, with 1 as the fallback when
 * none is found. It formats signed balances with B and A marks. It sums debit and credit columns
 * either by walking a dataset or by SUM queries on the main connection. The dataset sums share
 * sumRows, which puts back the caller's row or closed state, and balanceOf, which gives nothing
 * while the data module's DeletingItems flag is set, so the public callers then return 0 or empty
 * text.
 */
#include "core/tools/balances.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "platform/error.h"
#include "platform/text/formats.h"

#include <cmath>

namespace nv::core {

// --- exchange rates --------------------------------------------------------------------------

QString RateColumn(const QString &rateType)
{
    // The type is trimmed and upper-cased, so " kur2 " matches. KUR1 to KUR4 are their own column
    // names, while KUR5 to KUR7 map to columns with other names.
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
    // Only text that looks like a rate type is logged; any other unknown text falls back to the
    // standard type silently.
    if (type.toUpper().startsWith(QLatin1String("KUR")))
        SaveErrorLog(QStringLiteral("Kur tipi tanınmıyor: %1; standart kur tipi kullanıldı")
                         .arg(type));
    // The setting defaults to KUR3 when it is unset. It goes through RateColumn too, and a value
    // that is no known type is logged and replaced by KUR3 below.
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
    // No currency code means the home currency, so the rate is 1 and no query runs.
    if (code.isEmpty())
        return 1.0;
    try {
        // This sits inside the try, so any std::exception from here on is logged and gives no
        // value.
        const QString column = rateColumnFor(rateType);
        db::DataSet ds;
        ds.setConnection(&MainConnection());
        // The rate of the day, whatever time of day the row holds; the latest row wins.
        ds.setCommandText(QStringLiteral("SELECT %1 AS SONUC FROM DOVIZISL WHERE TARIH >= :GUN "
                                         "AND TARIH < :ERTESI AND KODU = :KODU "
                                         "ORDER BY TARIH DESC, ID DESC LIMIT 1")
                              .arg(column));
        // The day is half-open: day D runs from its midnight up to, but not including, midnight of
        // D+1.
        ds.setParam(QStringLiteral("GUN"), QDateTime(date, QTime(0, 0)));
        ds.setParam(QStringLiteral("ERTESI"), QDateTime(date.addDays(1), QTime(0, 0)));
        ds.setParam(QStringLiteral("KODU"), code);
        ds.open();
        if (ds.isEmpty() || ds.fields(0)->isNull())
            return std::nullopt;
        const double rate = ds.fields(0)->asFloat();
        // A rate of 0 would zero every amount converted with it, and NaN or infinity would spread
        // into them, so both count as no rate.
        if (rate == 0 || !std::isfinite(rate))
            return std::nullopt;
        return rate;
    } catch (const Abort &) {
        // Abort is rethrown as it is, without logging; every other std::exception is logged below.
        throw;
    } catch (const std::exception &e) {
        SaveErrorLog(QStringLiteral("Kur okunamadı (%1, %2, %3): %4")
                         .arg(code, rateType, fmt::shortDate(date), exceptionText(e)));
        return std::nullopt;
    }
}

double ExchangeRate(const QString &code, const QString &rateType, const QDate &date)
{
    // Callers that cannot handle a missing rate get 1, which leaves amounts unconverted.
    return ExchangeRateChecked(code, rateType, date).value_or(1.0);
}

// --- balances --------------------------------------------------------------------------------

QString FormatBalance(int decimals, double value)
{
    // Negative decimals are clamped to 0.
    const QString format = fmt::thousandsFormat(std::max(0, decimals));
    // Positive is debit (B). A negative value is shown as its absolute value with A, so -1234.5
    // with 2 decimals gives 1234.50 formatted plus " (A)".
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
    // The sign is taken from the rounded value. For -0.004 the rounding gives -0.0, which is not <
    // 0, so the text is 0,00 TL with no minus.
    const QString text = fmt::formatFloat(fmt::thousandsFormat(2), std::fabs(rounded));
    return (rounded < 0 ? QStringLiteral("-") : QString()) + text + QStringLiteral(" TL");
}

namespace {

bool deletingItems()
{
    // This is false when no data module exists.
    return FSDM && FSDM->DeletingItems;
}

// The running totals of one pass over a dataset; credit stays 0 when no credit column is given.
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
    // A forward-only dataset cannot go back to a row, so -1 means its position is not put back.
    const int row = t.forwardOnly() ? -1 : t.recNo();
    try {
        db::Field *d = t.fieldByName(debit);
        // An empty credit name skips the credit sum. A debit name that does not exist raises
        // before any row is read, and the catch below then puts the state back.
        db::Field *c = credit.isEmpty() ? nullptr : t.fieldByName(credit);
        // When the dataset has no DeptTur field, dept is null and every row adds its debit.
        db::Field *dept = skipDeptA ? t.findField(QStringLiteral("DeptTur")) : nullptr;
        for (t.first(); !t.eof(); t.next()) {
            if (!(dept && dept->asString() == QLatin1String("A")))
                s.debit += d->asFloat();
            if (c)
                s.credit += c->asFloat();
        }
    } catch (...) {
        // The same restore runs on failure before the rethrow, so an error leaves the dataset as
        // the caller had it.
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
    // Recorded before opening, so sumRows knows whether to close the dataset again.
    const bool wasOpen = t.isActive();
    if (!wasOpen)
        t.open();
    if (deletingItems())
        return std::nullopt;
    return sumRows(t, b, a, skipDept, wasOpen);
}

} // namespace

namespace {
// Debit minus credit, or 0 while detail rows are being deleted.
double balance(db::DataSet &t, const QString &b, const QString &a, bool skipDept)
{
    const auto sums = balanceOf(t, b, a, skipDept);
    // Debit 1500 and credit 400 give 1100; a negative result means credit exceeds debit.
    return sums ? sums->debit - sums->credit : 0;
}
} // namespace

double BorcHesapla(db::DataSet &t, const QString &borc, const QString &alacak)
{
    // With skipDept true, rows whose DeptTur is A add no debit, but their credit still counts.
    return balance(t, borc, alacak, true);
}

double BakiyeHesapla(db::DataSet &t, const QString &b, const QString &a)
{
    // A plain balance, in which every row counts on both sides.
    return balance(t, b, a, false);
}

QString BABHesapla(db::DataSet &t, const QString &b, const QString &a)
{
    const auto sums = balanceOf(t, b, a, false);
    // Returns empty text rather than a zero balance while detail rows are being deleted.
    if (!sums)
        return {};
    const Sums &s = *sums;
    // Each part goes through BalanceCurrencyText, so a credit of 400 reads 400,00 TL and a balance
    // of -400 reads -400,00 TL.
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

double SQLBakiyeHesapla(const QString &tableName, const QString &borcField,
                        const QString &alacakField, const QString &whereStr)
{
    // Each column needs its own query. An empty name costs no query and counts 0.
    auto sum = [&](const QString &field) -> double {
        if (field.isEmpty())
            return 0;
        db::DataSet ds;
        ds.setConnection(&MainConnection());
        ds.setCommandText(QStringLiteral("SELECT SUM(") + field
                          + QStringLiteral(") AS TUTAR FROM ") + tableName + u' ' + whereStr);
        ds.open();
        // SUM over no rows yields NULL, which is read as 0.
        return ds.isEmpty() || ds.fields(0)->isNull() ? 0 : ds.fields(0)->asFloat();
    };
    const double debit = sum(borcField);
    return debit - sum(alacakField);
}

QString SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField,
                           const QString &alacakField, const QString &whereStr)
{
    const double balance = SQLBakiyeHesapla(tableName, borcField, alacakField, whereStr);
    const QString text = fmt::formatFloat(fmt::thousandsFormat(2), std::fabs(balance));
    // Unlike FormatBalance, zero gets a trailing space instead of " (-)", and the decimals are
    // fixed at 2.
    if (balance > 0)
        return text + QStringLiteral(" (B)");
    if (balance < 0)
        return text + QStringLiteral(" (A)");
    return text + u' ';
}

} // namespace nv::core
