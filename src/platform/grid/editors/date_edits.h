#pragma once
// Date editors: the plain date edit, the data-aware one ("DBDateEdit") and the solar date
// editor that stands in for the Persian date picker.
#include "platform/grid/editors/data_editor.h"

#include <QCalendar>
#include <QDateEdit>

namespace nv::grid
{

// A date edit ("dd.MM.yyyy", with a calendar pop-up) that can also be empty: an empty one
// shows no text and its value is an invalid QDate.
class EmptyableDateEdit : public QDateEdit
{
public:
    explicit EmptyableDateEdit(QWidget *parent = nullptr);

    QDate value() const;
    // An invalid date empties the edit.
    void setValue(const QDate &date);
    bool isEmpty() const { return !value().isValid(); }

protected:
    // True while setValue runs (its dateChanged is no user change).
    bool settingValue() const { return m_setting; }

private:
    bool m_setting = false;
};

class DateEdit : public Editor<EmptyableDateEdit>
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
};

// Shows the field's date; writes the date (keeping the time of day the field held), or null
// when emptied.
class DBDateEdit : public DataEditor<EmptyableDateEdit>
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

protected:
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool readOnly) override { setReadOnly(readOnly); }
    bool changesContent(QKeyEvent *e) const override;
    void stepBy(int steps) override;
};

// The solar date editor: a date edit on Qt's Jalali calendar in solar mode and the Gregorian
// one in Gregorian mode, shown "dd.MM.yyyy" with its divider. Its date is a Gregorian QDate
// whatever the mode.
class SolarDateEdit : public Editor<QDateEdit>
{
    Q_OBJECT
public:
    enum class Kind { Solar, Gregorian };

    explicit SolarDateEdit(QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    // The divider between day, month and year ("." by default).
    void setDivider(QChar divider);
    QChar divider() const { return m_divider; }
    // The name of the field or edit the editor stands for.
    void setTextHint(const QString &hint) { m_textHint = hint; }
    const QString &textHint() const { return m_textHint; }
    // The Gregorian year, month and day with the divider: "2024.03.20".
    QString gregorianText() const;

private:
    void applyFormat();

    Kind m_kind = Kind::Solar;
    QChar m_divider = u'.';
    QString m_textHint;
    bool m_setting = false;
};

} // namespace nv::grid
