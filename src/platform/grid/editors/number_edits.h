#pragma once
// Number editors that can be empty: the spin edit of whole numbers (arrows, Up and Down step by
// one) and the currency edit (a number with the decimal comma, shown in its display format
// while it has no focus). An empty one has a null value, so it stands for "no value" rather
// than 0.
#include "platform/grid/editors/editor.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QVariant>
#include <limits>
#include <optional>

namespace nv::grid
{

// A number typed by a user: an optional sign, digits and at most one decimal separator ("," or
// "."); blanks around it are dropped. Nothing for any other text.
std::optional<double> parseNumberText(const QString &text);
// A whole number the same way (no separator).
std::optional<qint64> parseWholeNumberText(const QString &text);

class SpinEdit : public Editor<QAbstractSpinBox>
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    // A qint64, or null when empty.
    QVariant value() const;
    // A whole number (or a text of one) shows; null or anything else empties the edit.
    void setValue(const QVariant &value);
    bool isEmpty() const { return value().isNull(); }

    void setRange(qint64 minimum, qint64 maximum);
    qint64 minimum() const { return m_min; }
    qint64 maximum() const { return m_max; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    StepEnabled stepEnabled() const override;

private:
    qint64 m_min = std::numeric_limits<qint64>::min() + 1;
    qint64 m_max = std::numeric_limits<qint64>::max();
};

class CurrencyEdit : public Editor<QLineEdit>
{
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    // A double, or null when empty.
    QVariant value() const;
    // A number (or a text of one) shows; null or anything else empties the edit.
    void setValue(const QVariant &value);
    bool isEmpty() const { return value().isNull(); }

    // A Delphi number format ("#,##0.00", the default) used while the edit has no focus.
    void setDisplayFormat(const QString &format);
    const QString &displayFormat() const { return m_format; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // The decimal point of the number pad types the decimal comma.
    bool keyAllowed(QKeyEvent *e) override;

private:
    void showValue();

    QVariant m_value;
    QString m_format = QStringLiteral("#,##0.00");
};

} // namespace nv::grid
