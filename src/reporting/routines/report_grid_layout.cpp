// A definition's grid layout text (one INI section per column, named by its field) written
// from a view and applied to one, and the print settings of the definition.
#include "reporting/routines/report_sql.h"

#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/ini/ini_file.h"
#include "platform/text/codec.h"
#include "platform/ui/prompt.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/routines/report_sql_internal.h"

#include <QLoggingCategory>
#include <QSet>

// Category for the warnings of saving and loading a grid layout.
Q_LOGGING_CATEGORY(lcReportLayout, "nv.reporting.layout")

namespace nv::reporting
{

using grid::EditorProperties;
using grid::GridColumn;
using grid::GridController;
using ini::IniFile;

namespace
{

using internal::kCheckBoxClass;
using internal::kDateClass;
using internal::kLookupClass;

bool isClass(const EditorProperties &p, QLatin1String name)
{
    return p.className.compare(name, Qt::CaseInsensitive) == 0;
}

// The summary keys of each position (footer, group footer, group row).
struct SummaryKeys {
    // Key names in the layout INI; the array's index is a summary item's Position: 0 footer, 1
    // group footer, 2 group row.
    const char *kind;
    const char *format;
};
constexpr SummaryKeys summaryKeys[] = {
    {"Summary.FooterKind", "Summary.FooterFormat"},
    {"Summary.GroupFooterKind", "Summary.GroupFooterFormat"},
    {"Summary.GroupKind", "Summary.GroupFormat"},
};

// The numbers written under SortOrder and read back by applySort: 0 none, 1 ascending, 2
// descending.
int sortOrdinal(grid::SortOrder order)
{
    return order == grid::SortOrder::Asc ? 1 : order == grid::SortOrder::Desc ? 2 : 0;
}

// Writes one INI section named by the column's field name. Keys that do not apply to the column's
// editor are written empty, or as -1 for Kind and Alignment. applyProperties reads those values as
// absent, so a saved layout loads back without refusals.
void writeSection(IniFile &ini, const GridColumn *col, const TNorReportDesigner &dsg)
{
    const QString section = col->fieldName();
    // Values may hold line breaks (a default value, a caption): they stay on their line.
    auto put = [&](const char *key, const QString &value) {
        ini.writeString(section, QLatin1String(key), IniFile::oneLine(value));
    };
    auto putInt = [&](const char *key, int value) { put(key, QString::number(value)); };
    const EditorProperties &p = col->properties();
    const bool lookup = isClass(p, kLookupClass);
    putInt("Index", col->index());
    putInt("ID", col->id());
    put("Caption", col->sourceCaption());
    put("FieldName", col->fieldName());
    put("Visible", col->visible() ? QStringLiteral("1") : QStringLiteral("0"));
    putInt("Width", col->width());
    putInt("GroupIndex", col->groupIndex());
    putInt("SortOrder", sortOrdinal(col->sortOrder()));
    putInt("SortIndex", col->sortIndex());
    put("AlternateCaption", col->headerHint());
    putInt("Tag", col->tag());
    put("DefaultValue1", dsg.FDefaultValues.value(col->fieldName()));
    put("DefaultValue2", dsg.FDefaultValues2.value(col->fieldName()));
    put("Properties", p.className);
    put("Properties.KeyFieldNames", lookup ? p.keyFieldNames : QString());
    put("Properties.ListFieldNames", lookup ? p.listFieldNames : QString());
    put("Properties.DisplayFormat",
        p.className.isEmpty() || isClass(p, kCheckBoxClass) ? QString() : p.displayFormat);
    putInt("Properties.Kind", isClass(p, kDateClass) ? (p.dateAndTime ? 1 : 0) : -1);
    putInt("Properties.Alignment", p.className.isEmpty() ? -1 : internal::alignmentOrdinal(col));
    // Items are matched to the column by object name, ignoring case. Positions outside 0..2 are
    // skipped, and a second item at one position overwrites the first's keys.
    for (const TNorGridSumItem &item : dsg.SummaryItems) {
        if (item.ColumnName.compare(col->objectName(), Qt::CaseInsensitive) != 0 ||
            item.Position < 0 || item.Position > 2)
            continue;
        putInt(summaryKeys[item.Position].kind, item.Kind);
        put(summaryKeys[item.Position].format, item.Format);
    }
}

// --- reading -------------------------------------------------------------------------------

class SectionReader
{
public:
    // Holds references to the INI and the section name, so a reader must not outlive either.
    SectionReader(const IniFile &ini, const QString &section) : m_ini(ini), m_section(section) {}

    // Gives nullopt when the key is missing, so an absent key is told apart from an empty one.
    // multiLine undoes the oneLine used when writing.
    std::optional<QString> text(const char *key) const
    {
        const std::optional<QString> v = m_ini.value(m_section, QLatin1String(key));
        return v ? std::optional<QString>(IniFile::multiLine(*v)) : std::nullopt;
    }
    QString text(const char *key, const QString &defaultValue) const
    {
        return text(key).value_or(defaultValue);
    }
    int number(const char *key, int defaultValue) const
    {
        return m_ini.readInteger(m_section, QLatin1String(key), defaultValue);
    }
    bool flag(const char *key, bool defaultValue) const
    {
        return m_ini.readBool(m_section, QLatin1String(key), defaultValue);
    }

private:
    const IniFile &m_ini;
    const QString &m_section;
};

// Throws Error. LoadGridDesign catches it and stops at this section, so the section's later keys
// and all later sections stay unapplied.
[[noreturn]] void refuse(const GridColumn *col, const char *key)
{
    throw Error(QStringLiteral("%1: the column's editor takes no %2")
                    .arg(col->fieldName(), QLatin1String(key)));
}

// A SortOrder outside 0..2 is ignored. The column's sort item then moves from its current sort
// index to the one read, clamped to the end of the list. With sorting [A,B,C], column C at 2 and
// SortIndex 0, the result is [C,A,B]. With SortIndex 5, C is taken out, leaving 2 items, and
// inserted at min(5,2), so it stays last.
void applySort(GridController *c, GridColumn *col, const SectionReader &r)
{
    const int order = r.number("SortOrder", sortOrdinal(col->sortOrder()));
    if (order >= 0 && order <= 2 && order != sortOrdinal(col->sortOrder()))
        col->setSortOrder(order == 1   ? grid::SortOrder::Asc
                          : order == 2 ? grid::SortOrder::Desc
                                       : grid::SortOrder::None);
    const int index = r.number("SortIndex", col->sortIndex());
    if (col->sortOrder() == grid::SortOrder::None || index < 0 || index == col->sortIndex())
        return;
    QList<grid::SortItem> items = c->sorting();
    const qsizetype at = col->sortIndex();
    if (at < 0 || at >= items.size())
        return;
    const grid::SortItem item = items.takeAt(at);
    items.insert(std::min<qsizetype>(index, items.size()), item);
    c->setSorting(items);
}

void applyProperties(GridColumn *col, const SectionReader &r)
{
    EditorProperties p = col->properties();
    const QString className = r.text("Properties", {});
    if (!className.isEmpty()) {
        // A different editor class resets every property to its default before the new class is
        // set. Properties are read back afterwards, because the grid may give no editor for that
        // class.
        if (p.className.compare(className, Qt::CaseInsensitive) != 0)
            p = EditorProperties{};
        p.className = className;
        // A class the grid does not know gives no editor (the grid logs it).
        col->setProperties(p, col->listSource());
        p = col->properties();
    }
    const bool lookup = isClass(p, kLookupClass);
    if (const QString keys = r.text("Properties.KeyFieldNames", {}); !keys.isEmpty()) {
        if (!lookup)
            refuse(col, "Properties.KeyFieldNames");
        p.keyFieldNames = keys;
    }
    if (const QString list = r.text("Properties.ListFieldNames", {}); !list.isEmpty()) {
        if (!lookup)
            refuse(col, "Properties.ListFieldNames");
        p.listFieldNames = list;
    }
    if (const QString format = r.text("Properties.DisplayFormat", {}); !format.isEmpty()) {
        if (p.className.isEmpty() || isClass(p, kCheckBoxClass))
            refuse(col, "Properties.DisplayFormat");
        p.displayFormat = format;
        // For number and date fields the format also goes onto the field itself.
        if (db::Field *f = col->field();
            f && (db::isIntegerKind(f->dataType()) || db::isFloatKind(f->dataType()) ||
                  db::isDateKind(f->dataType())))
            f->displayFormat = format;
    }
    // A kind on another editor than a date editor is ignored.
    if (const int kind = r.number("Properties.Kind", -1);
        (kind == 0 || kind == 1) && isClass(p, kDateClass))
        p.dateAndTime = kind == 1;
    // 0 is left, 1 right and 2 centred, always vertically centred. -1 means absent; any other
    // value throws.
    if (const int align = r.number("Properties.Alignment", -1); align != -1) {
        if (p.className.isEmpty() || align < 0 || align > 2)
            refuse(col, "Properties.Alignment");
        p.alignment = (align == 0   ? Qt::AlignLeft
                       : align == 1 ? Qt::AlignRight
                                    : Qt::AlignHCenter) |
                      Qt::AlignVCenter;
    }
    // Without an editor class the collected properties are never applied.
    if (!p.className.isEmpty())
        col->setProperties(p, col->listSource());
}

void applySection(GridController *c, const IniFile &ini, const QString &section,
                  TNorReportDesigner &dsg)
{
    const SectionReader r(ini, section);
    // The section names the field only through the view's own fields: a name the data lacks
    // makes a column without a field.
    const db::DataSet *ds = c->dataSet();
    // When the active data has the field, its own spelling replaces the section name. Otherwise
    // the section name is used as it stands.
    const db::Field *field = ds && ds->isActive() ? ds->findField(section) : nullptr;
    const QString fieldName = field ? field->fieldName() : section;
    GridColumn *col = c->columnByFieldName(fieldName);
    if (!col)
        col = c->addColumn(fieldName);
    col->setFieldName(fieldName);
    col->setObjectName(QString());
    col->setObjectName(c->uniqueColumnName(fieldName));

    if (const std::optional<QString> caption = r.text("Caption"))
        col->setCaption(*caption);
    // Each missing key keeps the column's current value, because that value is passed as the
    // default.
    col->setIndex(r.number("Index", col->index()));
    col->setVisible(r.flag("Visible", col->visible()));
    if (const int group = r.number("GroupIndex", col->groupIndex()); group != col->groupIndex())
        c->setColumnGroupIndex(col, group);
    applySort(c, col, r);
    col->setWidth(r.number("Width", col->width()));
    col->setHeaderHint(r.text("AlternateCaption", col->headerHint()));
    col->setTag(r.number("Tag", col->tag()));
    // Default values are always overwritten: a missing key stores an empty text.
    dsg.FDefaultValues.setValue(fieldName, r.text("DefaultValue1", {}));
    dsg.FDefaultValues2.setValue(fieldName, r.text("DefaultValue2", {}));
    applyProperties(col, r);
    // Summary kinds run 0..5, and 0 adds no item; any other value throws and stops the load. Items
    // name the column by the object name set above, which writeSection matches on when saving.
    for (int position = 0; position < 3; ++position) {
        const int kind = r.number(summaryKeys[position].kind, 0);
        if (kind < 0 || kind > 5)
            throw Error(QStringLiteral("%1: no summary kind %2").arg(fieldName).arg(kind));
        if (kind != 0)
            dsg.SummaryItems << TNorGridSumItem::CreateItem(
                col->objectName(), r.text(summaryKeys[position].format, {}), position, kind);
    }
}

} // namespace

void SaveGridDesign(grid::TableView *View, TNorReportDesigner &Dsg)
{
    // Without a view or columns the stored design is left untouched.
    if (!View || View->controller()->columnCount() == 0)
        return;
    Dsg.GridDesign().clear();
    IniFile ini = IniFile::fromText({});
    ini.setBlankLineAfterSections(true);
    QSet<QString> fields;
    for (const GridColumn *col : View->controller()->columns()) {
        // Duplicates are found ignoring case, because the sections are named by field.
        const QString key = col->fieldName().toUpper();
        if (fields.contains(key))
            qCWarning(lcReportLayout) << "columns on the field" << col->fieldName()
                                      << "share one layout section; the last one's values stand";
        fields.insert(key);
        writeSection(ini, col, Dsg);
    }
    // A UTF-8 byte order mark precedes the INI text.
    Dsg.GridDesign() = QByteArray("\xEF\xBB\xBF") + ini.text().toUtf8();
}

void LoadGridDesign(grid::TableView *View, TNorReportDesigner &Dsg)
{
    // An empty design leaves the view and the summary items as they are.
    if (!View || Dsg.GridDesign().isEmpty())
        return;
    // Cleared first because applySection only appends items.
    Dsg.SummaryItems.clear();
    const IniFile ini = IniFile::fromText(codec::decodePlainText(Dsg.GridDesign()));
    QString failed;
    bool failure = false;
    {
        // The update ends with this block, before any prompt is shown.
        internal::ViewUpdate update(View);
        GridController *c = View->controller();
        QString current;
        try {
            internal::ownColumns(c);
            // Sections before a failing one keep their changes; `current` names the failing one
            // for the message.
            for (const QString &section : ini.sections()) {
                current = section;
                applySection(c, ini, section, Dsg);
            }
        } catch (const std::exception &e) {
            qCWarning(lcReportLayout) << "layout section" << current << exceptionText(e);
            failed = current;
            failure = true;
        } catch (...) {
            failed = current;
            failure = true;
        }
    }
    // Shown once, naming only the first section that failed.
    if (failure)
        prompt::show(prompt::Kind::Information,
                     QString::fromUtf8("Grid tasarım okunurken hata oluştu.") +
                         QStringLiteral("\n   Alan : ") + failed);
}

void LoadPreviewDesign(grid::PrintLink &Printer, TNorReportDesigner &Dsg)
{
    const QByteArray &bytes = Dsg.PreviewDesign();
    // Ten bytes or fewer count as no settings.
    if (bytes.size() <= 10)
        return;
    // Settings written elsewhere (another program's printer stream) read as nothing.
    try {
        // Works on a copy, so a failed or throwing read leaves the printer's settings unchanged.
        grid::PrintSettings settings = Printer.settings;
        if (settings.fromText(codec::decodePlainText(bytes)))
            Printer.settings = settings;
    } catch (...) {
    }
}

} // namespace nv::reporting
