/*
 * Builds date edits that can be empty by reserving a fixed date as the blank. The edit's minimum
 * is set to that date and its special value text to one space, so the blank shows as no text;
 * value() maps it back to an invalid QDate. The plain and data-aware editors build on that edit.
 * The solar editor switches calendar and format while keeping its date.
 */
#include "platform/grid/editors/date_edits.h"

namespace nv::grid
{

namespace
{
// The date an empty edit holds; it shows as no text.
QDate emptyDate()
{
    return QDate(100, 1, 1);
}
} // namespace

// --- EmptyableDateEdit -----------------------------------------------------------------------

EmptyableDateEdit::EmptyableDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyDate());
    // QDateEdit shows the special value text when its date equals the minimum, which is why the
    // empty date is also the minimum.
    setSpecialValueText(QStringLiteral(" "));
    setValue(QDate());
}

QDate EmptyableDateEdit::value() const
{
    const QDate d = date();
    return d == emptyDate() ? QDate() : d;
}

void EmptyableDateEdit::setValue(const QDate &date)
{
    // m_setting marks the dateChanged this call sends as no user change; DateEdit checks it
    // through settingValue.
    m_setting = true;
    setDate(date.isValid() ? date : emptyDate());
    m_setting = false;
}

// --- DateEdit --------------------------------------------------------------------------------

DateEdit::DateEdit(QWidget *parent) : Editor(parent)
{
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!settingValue())
            runChangeHook();
    });
}

// --- DBDateEdit ------------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget *parent) : DataEditor(QStringLiteral("DBDateEdit"), parent)
{
    connect(this, &QDateEdit::dateChanged, this, [this] { contentChanged(); });
    // Starts read-only until the link's state hook reports the field can change.
    setReadOnly(true);
}

void DBDateEdit::showField(db::Field *f)
{
    setValue(f && !f->isNull() ? f->asDateTime().date() : QDate());
}

void DBDateEdit::writeField(db::Field *f)
{
    const QDate d = value();
    if (!d.isValid()) {
        f->clear();
        return;
    }
    // Keeps the field's time of day, or midnight when it held none. Choosing 05.03.2024 over a
    // null field writes 05.03.2024 00:00.
    const QDateTime was = f->asDateTime();
    f->setValue(QDateTime(d, was.isValid() ? was.time() : QTime(0, 0)));
}

bool DBDateEdit::changesContent(QKeyEvent *e) const
{
    return detail::stepsValue(e) || detail::changesText(e);
}

void DBDateEdit::stepBy(int steps)
{
    // Arrow and wheel steps also ask beginChange, so a dataset that cannot take a change keeps the
    // date.
    if (beginChange())
        EmptyableDateEdit::stepBy(steps);
}

// --- SolarDateEdit ---------------------------------------------------------------------------

SolarDateEdit::SolarDateEdit(QWidget *parent) : Editor(parent)
{
    setCalendarPopup(true);
    applyFormat();
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            runChangeHook();
    });
}

void SolarDateEdit::setKind(Kind kind)
{
    m_kind = kind;
    applyFormat();
}

void SolarDateEdit::setDivider(QChar divider)
{
    m_divider = divider;
    applyFormat();
}

void SolarDateEdit::applyFormat()
{
    // The date is read before and set again after, with m_setting on, so switching calendar or
    // divider keeps the same day and runs no change hook.
    const QDate keep = date();
    m_setting = true;
    setCalendar(QCalendar(m_kind == Kind::Solar ? QCalendar::System::Jalali
                                                : QCalendar::System::Gregorian));
    setDisplayFormat(QStringLiteral("dd") + m_divider + QStringLiteral("MM") + m_divider +
                     QStringLiteral("yyyy"));
    setDate(keep);
    m_setting = false;
}

QString SolarDateEdit::gregorianText() const
{
    const QDate d = date();
    // Uses Gregorian figures whatever the display calendar. With divider "/", 2024-03-05 gives
    // "2024/03/05".
    return QString::number(d.year()).rightJustified(4, u'0') + m_divider +
           QString::number(d.month()).rightJustified(2, u'0') + m_divider +
           QString::number(d.day()).rightJustified(2, u'0');
}

} // namespace nv::grid
