#pragma once
// Default values of filter rows: an entry of the report's layout read as one Pascal expression
// and evaluated to a value. Only literals, the operators and a fixed list of date, number and
// text functions: no statements, no variables, nothing that reads or writes outside the entry.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace nv::reporting
{

// The moment "Date", "Time" and "Now" stand for; asked once per evaluation.
using DefaultValueClock = std::function<QDateTime()>;

struct DefaultValue {
    // qint64, double, QString, QDateTime or bool; null with an error.
    QVariant value;
    // What failed and where ("Undeclared identifier: 'Bogus' (at character 1)"); empty on success.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Limits that keep every entry cheap to evaluate.
inline constexpr int MaxDefaultValueLength = 1000;
inline constexpr int MaxDefaultValueNesting = 64;

// Evaluates `entry` as "Sonuc := <entry>" would; a null clock reads the machine's time. Never
// throws.
DefaultValue EvaluateDefaultValue(const QString &entry, const DefaultValueClock &clock = {});

// A value of the evaluator as the text a text editor shows: whole numbers in decimal, reals
// with the decimal comma (FloatToStr), dates "dd.MM.yyyy" with " HH:mm:ss" when they hold a
// time, Booleans "True" or "False".
QString DefaultValueText(const QVariant &value);

} // namespace nv::reporting
