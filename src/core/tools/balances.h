#pragma once
// Exchange rates from DOVIZISL and the debit and credit sums of the data module.
#include "platform/db/dataset.h"

#include <QDate>
#include <QString>
#include <optional>

namespace nv::core {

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

} // namespace nv::core
