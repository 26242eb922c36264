#pragma once
// Small services of the central data module over the framework tables: document counters,
// exchange rates, the program date, filter fragments, balances, and a few utilities.
#include "platform/db/dataset.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace nv::core {

// Sets the data module's start-up hooks of this file (program date, e-invoice mode). The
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

// --- exchange rates --------------------------------------------------------------------------

// The column of DOVIZISL a rate type names ("KUR1" to "KUR7", any case); empty for anything
// else.
QString RateColumn(const QString &rateType);
// The rate of currency `code` of type `rateType` on `date`; no value when there is no rate
// (no row, a null or 0 rate) or it could not be read (logged). An empty code gives 1.
std::optional<double> ExchangeRateChecked(const QString &code, const QString &rateType,
                                          const QDate &date);
// As above, but never 0: a missing or unreadable rate gives 1 (a failure is logged).
double ExchangeRate(const QString &code, const QString &rateType, const QDate &date);

// --- program date ----------------------------------------------------------------------------

// Today when ActiveModule > 8 or the program date does not follow the night audit; otherwise
// the day held by PTARIH, which gets today when it is empty.
QDate ProgramDate();
// The program date as a date literal (DateSqlLiteral).
QString ProgramDateSql();

// Writes an audit row (table, record key, action, text); the audit log installs it. Returns
// the writer it replaces. Without one, no audit row is written.
using AuditWriter = std::function<void(const QString &table, const QString &key,
                                       const QString &action, const QString &text)>;
AuditWriter SetAuditWriter(AuditWriter writer);

// --- filter fragments ------------------------------------------------------------------------

// " 1=1 " for a blank list, else " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN
// ('A','B') )) " for ",A,B,".
QString BranchFilterSql(const QString &branchCodes);
// "(C LIKE '%,A,%') OR (C LIKE '%,B,%') OR  COALESCE(C,'')=''" for "A,B" on column C; empty
// for an empty list. `column` is program-made.
QString LikeListFilterSql(const QString &list, const QString &column);

// --- balances --------------------------------------------------------------------------------

// |value| with thousands separators and `decimals` decimals + " (B)" (positive) or " (A)"
// (negative); zero gives the zero + " (-)".
QString FormatBalance(int decimals, double value);
// The currency text of a sum in the balance texts: "1.234,50 TL", "-1.234,50 TL".
QString BalanceCurrencyText(double value);

// Sums over every row of dataset `t` (opened when closed; its row and closed state are put
// back). While the data module deletes detail rows they give 0 or an empty text. An unknown
// field name raises. Empty credit names subtract nothing.
double BorcHesapla(db::DataSet &t, const QString &borc, const QString &alacak);
double BakiyeHesapla(db::DataSet &t, const QString &b, const QString &a);
QString BABHesapla(db::DataSet &t, const QString &b, const QString &a);
QString BorcHesapla2(db::DataSet &t, const QString &b, const QString &a);

// SUM(borcField) - SUM(alacakField) over `tableName` + " " + `whereStr` on the main connection;
// an empty field name counts 0. The names and `whereStr` are program-made SQL fragments,
// never user text. Errors raise.
double SQLBakiyeHesapla(const QString &tableName, const QString &borcField,
                        const QString &alacakField, const QString &whereStr);
// The same balance, absolute, "1.234,50" + " (B)", " (A)" or " " (zero).
QString SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField,
                           const QString &alacakField, const QString &whereStr);

// --- utilities -------------------------------------------------------------------------------

// The file dialogs: `filter` in the "Text|*.txt|All|*.*" form; empty when cancelled.
QString KayitDosyasiSec(const QString &filter, const QString &title);
QString AcilacakDosyaSec(const QString &filter, const QString &title);
// A "Text|*.txt|All|*.*" filter as Qt's "Text (*.txt);;All (*.*)".
QString QtFileFilter(const QString &filter);
// Shows a file dialog (save or open); tests install their own. Returns the one it replaces.
using FileDialogHandler =
    std::function<QString(bool save, const QString &qtFilter, const QString &title)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// A new GUID in upper case without braces.
QString YeniGuidStr();
// The program's version, four numbers joined with "."; raises when the build has none.
QString ExeVersiyonu();
// The computer name (at most 256 characters), empty when it cannot be read.
QString BilgisayarAdi();

// E-invoice working mode for the run: 0 none, 1 integrator, 2 portal, 3 direct integration.
enum class EInvoiceMode { None = 0, Integrator = 1, Portal = 2, DirectIntegration = 3 };
void ReadEInvoiceMode();
EInvoiceMode CurrentEInvoiceMode();

// The timing trace: a debugging aid that is off for the whole run.
void TimingTraceAdd(const QString &text, int kind);
void TimingTraceSql(const QString &text);
// The trace lines so far (empty while the trace is off).
QStringList TimingTraceLines();
// One timing line: the text padded to 30, "~", both times, the duration and the time lost
// since `sincePrevious` ("hh:nn:ss.zzz").
QString TimingTraceLine(const QString &text, const QDateTime &previous, const QDateTime &current,
                        qint64 sincePreviousMs);

} // namespace nv::core
