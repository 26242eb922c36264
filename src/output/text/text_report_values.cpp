/*
 * Resolves what a template cell names: fixed variables such as the user, dates and titles, fields
 * found by name or by zero-based position, and the shared rules for clock text and money fields.
 */
#include "output/text/text_report_values.h"

#include "core/data/counters.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "output/values/output_values.h"
#include "platform/text/formats.h"

namespace nv::output
{

std::optional<QString> VariableValue(const QString &name)
{
    const QDateTime now = ReportNow();
    // Most names must match exactly, case included; only UNVAN1 and NORVANI ignore case.
    if (name == QLatin1String("PYETKILI"))
        return core::FSDM ? core::FSDM->User : QString();
    if (name == QLatin1String("GTARIH"))
        return fmt::shortDate(now.date());
    if (name == QLatin1String("BUSAAT"))
        return fmt::longTime(now.time());
    if (name == QLatin1String("BUGUN"))
        return fmt::shortDate(core::ProgramDate());
    // BUGUN+n is the program date plus n days, as in BUGUN+7. A bad number gives no variable, and
    // the cell is then looked up as a field instead.
    if (name.startsWith(QLatin1String("BUGUN+"))) {
        bool ok = false;
        const int days = name.mid(6).toInt(&ok);
        if (ok)
            return fmt::shortDate(core::ProgramDate().addDays(days));
        return std::nullopt;
    }
    if (name == QLatin1String("FILITRE"))
        return ov().FilterText;
    if (name.compare(QLatin1String("UNVAN1"), Qt::CaseInsensitive) == 0)
        return core::gv().CompanyTitle;
    if (name == QLatin1String("UNVAN2"))
        return core::gv().ReportTitle2;
    if (name.compare(QLatin1String("NORVANI"), Qt::CaseInsensitive) == 0) {
        const QString database =
            core::FSDM && core::FSDM->DB ? core::FSDM->DB->defaultDatabase() : QString();
        // The title for the current database is read from the settings, keyed by the database's
        // name and defaulting to that name.
        return core::ReadConfig(QStringLiteral("Rapor Baslik"), database, database);
    }
    return std::nullopt;
}

FieldLookup LookUpField(db::DataSet *ds, const QString &name)
{
    FieldLookup out;
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0) {
        out.field = ds ? ds->findField(name) : nullptr;
        return out;
    }
    out.byPosition = true;
    bool ok = false;
    const int position = name.mid(dot + 1).toInt(&ok);
    // No dataset, or a position that is not a number, is negative or is past the last field, marks
    // the lookup bad; "X.3" on a dataset of three fields is bad.
    if (!ok || !ds || position < 0 || position >= ds->fieldCount())
        out.badPosition = true;
    else
        out.field = ds->fields(position);
    return out;
}

bool IsTimeName(const QString &name)
{
    return name.contains(QLatin1String("SAAT"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("TIME"), Qt::CaseInsensitive);
}

std::optional<QString> ClockText(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    // There must be two characters before the first colon and two after it: "at 14:30:00" gives
    // "14:30", while "9:05" gives nothing.
    if (colon < 2 || colon + 3 > text.size())
        return std::nullopt;
    return text.mid(colon - 2, 5);
}

bool IsMoneyField(const db::Field &field)
{
    return field.dataType() == db::FieldKind::Currency || field.fieldName().contains(u'$') ||
           field.fieldName().contains(u'€');
}

} // namespace nv::output
