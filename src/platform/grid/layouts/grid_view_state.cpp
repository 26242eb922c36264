/*
 * Serialises a grid view's whole state (columns, filter tree, summaries, footer options, expanded
 * groups) into INI text behind a marker line, and restores it. saveViewState writes the sections
 * through initext::write and appends the caller's extra text after them. restoreViewState checks
 * the marker, then parses the text into a State through initext::read. It applies nothing unless
 * every required section and value parsed and the closing ViewEnd key is present. apply then sets
 * column order and properties, summaries, footers, sorting and grouping, the filter, and lastly
 * the expanded groups.
 */
#include "platform/grid/layouts/grid_view_state.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/model/grid_ini_text.h"
#include "platform/grid/layouts/grid_layout_store.h"
#include "platform/grid/model/grid_log.h"
#include "platform/grid/model/grid_summary.h"

#include <QAbstractItemView>

#include <map>
#include <optional>

namespace nv::grid
{

namespace
{
const QString colSec = QStringLiteral("Columns");
const QString filterSec = QStringLiteral("Filter");
const QString sumSec = QStringLiteral("Summaries");
const QString optSec = QStringLiteral("Options");
const QString endSec = QStringLiteral("ViewEnd");

// Names stand for enum values by position: the name at position i is the value whose int is i, so
// reordering a list changes what saved states mean.
const QStringList opNames = {"Equal",   "NotEqual",   "Less",  "LessEqual", "Greater",
                             "GreaterEqual", "Like",  "NotLike", "Between", "NotBetween",
                             "Blank",   "NonBlank",   "TextMatch"};
const QStringList logicNames = {"And", "Or", "NotAnd", "NotOr"};
const QStringList kindNames = {"None", "Sum", "Min", "Max", "Count", "Average"};
const QStringList positionNames = {"Footer", "GroupFooter", "GroupRow"};

// Gives -1 for a name not in the list; surrounding spaces are ignored but case is not.
int nameIndex(const QStringList &names, const QString &name)
{
    return int(names.indexOf(name.trimmed()));
}

// Gives nothing when the key is absent or its value is no integer.
std::optional<int> number(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int n = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A filter value as a type name and a text.
std::pair<QString, QString> valueText(const QVariant &v)
{
    // Null and invalid variants both store as type "Null" with empty text.
    if (v.isNull() || !v.isValid())
        return {"Null", {}};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return {"Bool", v.toBool() ? "1" : "0"};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // All integer types share "Int" and read back as a qint64.
        return {"Int", QString::number(v.toLongLong())};
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits let a double read back as the same value.
        return {"Float", QString::number(v.toDouble(), 'g', 17)};
    case QMetaType::QDateTime:
        return {"DateTime", v.toDateTime().toString(Qt::ISODateWithMs)};
    case QMetaType::QDate:
        // A date is stored as the start of that day and reads back as a DateTime, not a Date.
        return {"DateTime", v.toDate().startOfDay().toString(Qt::ISODateWithMs)};
    default:
        return {"Text", v.toString()};
    }
}

std::optional<QVariant> valueOf(const QString &type, const QString &text)
{
    bool ok = true;
    if (type == u"Null")
        return QVariant();
    if (type == u"Text")
        return QVariant(text);
    // Any Bool text other than "1" reads as false.
    if (type == u"Bool")
        return QVariant(text.trimmed() == u"1");
    if (type == u"Int") {
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    if (type == u"Float") {
        const double d = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    if (type == u"DateTime") {
        const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        return t.isValid() ? std::optional<QVariant>(QVariant(t)) : std::nullopt;
    }
    // An unknown type name yields nothing, which makes readList fail the whole filter.
    return std::nullopt;
}

void writeList(ini::IniFile &f, const QString &prefix, const FilterList &list)
{
    // Keys nest by prefix, with items counted from 1: the root writes "Logic", "Count" and
    // "1.Kind", and a list at item 1 writes "1.Logic", "1.Count", "1.1.Kind" and so on.
    f.writeString(filterSec, prefix + "Logic", logicNames.at(int(list.logic)));
    f.writeString(filterSec, prefix + "Count", QString::number(list.items.size()));
    for (size_t i = 0; i < list.items.size(); ++i) {
        const FilterItem &item = list.items[i];
        const QString p = prefix + QString::number(i + 1) + u'.';
        if (item.isList) {
            f.writeString(filterSec, p + "Kind", "List");
            writeList(f, p, item.list);
            continue;
        }
        const FilterCondition &c = item.condition;
        f.writeString(filterSec, p + "Kind", "Condition");
        f.writeString(filterSec, p + "Field", c.fieldName);
        f.writeString(filterSec, p + "Op", opNames.at(int(c.op)));
        const auto [t1, v1] = valueText(c.value);
        f.writeString(filterSec, p + "ValueType", t1);
        // oneLine keeps each value on one INI line; readList reverses it with multiLine.
        f.writeString(filterSec, p + "Value", ini::IniFile::oneLine(v1));
        const auto [t2, v2] = valueText(c.value2);
        f.writeString(filterSec, p + "Value2Type", t2);
        f.writeString(filterSec, p + "Value2", ini::IniFile::oneLine(v2));
        f.writeString(filterSec, p + "Display", ini::IniFile::oneLine(c.displayValue));
    }
}

bool readList(const ini::IniFile &f, const QString &prefix, FilterList &list,
              const GridController &view, int depth)
{
    // Nesting deeper than 32 levels fails the read instead of recursing further.
    if (depth > 32)
        return false;
    const int logic = nameIndex(logicNames, f.readString(filterSec, prefix + "Logic"));
    const std::optional<int> count = number(f.value(filterSec, prefix + "Count"));
    if (logic < 0 || !count || *count < 0)
        return false;
    list.logic = FilterLogic(logic);
    for (int i = 0; i < *count; ++i) {
        const QString p = prefix + QString::number(i + 1) + u'.';
        const QString kind = f.readString(filterSec, p + "Kind");
        FilterItem item;
        if (kind == u"List") {
            item.isList = true;
            // A nested list that fails to read fails the whole filter.
            if (!readList(f, p, item.list, view, depth + 1))
                return false;
        } else if (kind == u"Condition") {
            FilterCondition &c = item.condition;
            c.fieldName = f.readString(filterSec, p + "Field").trimmed();
            const int op = nameIndex(opNames, f.readString(filterSec, p + "Op"));
            const auto v1 = valueOf(f.readString(filterSec, p + "ValueType"),
                                    ini::IniFile::multiLine(f.readString(filterSec, p + "Value")));
            const auto v2 = valueOf(f.readString(filterSec, p + "Value2Type"),
                                    ini::IniFile::multiLine(f.readString(filterSec, p + "Value2")));
            if (c.fieldName.isEmpty() || op < 0 || !v1 || !v2)
                return false;
            c.op = FilterOperator(op);
            c.value = *v1;
            c.value2 = *v2;
            c.displayValue = ini::IniFile::multiLine(f.readString(filterSec, p + "Display"));
            // The column is null when the view has no such field; the condition is kept anyway.
            c.column = view.columnByFieldName(c.fieldName);
        } else {
            // An item with any other kind, or none, fails the read.
            return false;
        }
        list.items.push_back(std::move(item));
    }
    return true;
}

struct StoredColumn {
    // These defaults never survive a read: readColumns fills every field or fails.
    int index = 0, width = 0, sortIndex = -1, groupIndex = -1;
    bool visible = true;
    SortOrder sortOrder = SortOrder::None;
    QString caption;
};

// The whole view's part of a state, read before anything is applied.
struct State {
    std::map<GridColumn *, StoredColumn> columns;
    FilterCriteria filter;
    // Indexed by the int value of SummaryPosition, in the order of positionNames.
    QList<SummaryItem> summaries[3];
    bool footer = false;
    GridController::GroupFooters groupFooters = GridController::GroupFooters::Hidden;
    QStringList expanded;
};

bool readColumns(const ini::IniFile &f, const GridController &view, State &s)
{
    // Count must be present even though the columns themselves are found by their keys.
    const std::optional<int> count = number(f.value(colSec, "Count"));
    if (!count || *count < 0)
        return false;
    int seen = 0;
    for (const QString &key : f.keys(colSec)) {
        // Each column is found by its ".Index" key, and its other keys are read by that field
        // name.
        if (!key.endsWith(QStringLiteral(".Index"), Qt::CaseInsensitive))
            continue;
        ++seen;
        // Drops the 6 characters of ".Index", so "KODU.Index" gives "KODU".
        const QString field = key.left(key.size() - 6);
        const auto get = [&](const char *p) { return f.value(colSec, field + u'.' + p); };
        const auto index = number(get("Index")), width = number(get("Width")),
                   visible = number(get("Visible")), sortIndex = number(get("SortIndex")),
                   groupIndex = number(get("GroupIndex"));
        const auto caption = get("Caption");
        const auto order = sortOrderFromName(get("SortOrder").value_or(QString()));
        // Any missing or unparsable value fails the whole state, even for a column the view does
        // not have.
        if (!index || !width || !visible || !sortIndex || !groupIndex || !caption || !order ||
            *index < 0 || *width < 0)
            return false;
        GridColumn *c = view.columnByFieldName(field);
        if (!c)
            continue; // a column the view no longer has
        s.columns[c] = StoredColumn{*index, *width, *sortIndex, *groupIndex, *visible != 0,
                                    *order, ini::IniFile::multiLine(*caption)};
    }
    // The count must equal the number of ".Index" keys seen, including columns the view lacks; a
    // mismatch fails the read.
    return seen == *count;
}

bool readSummaries(const ini::IniFile &f, State &s)
{
    for (int pos = 0; pos < 3; ++pos) {
        const QString p = positionNames[pos] + u'.';
        const std::optional<int> count = number(f.value(sumSec, p + "Count"));
        if (!count || *count < 0)
            return false;
        for (int i = 0; i < *count; ++i) {
            // Summary items are counted from 0, unlike filter items.
            const QString q = p + QString::number(i) + u'.';
            SummaryItem item;
            item.fieldName = f.readString(sumSec, q + "Field").trimmed();
            const int kind = nameIndex(kindNames, f.readString(sumSec, q + "Kind"));
            const auto format = f.value(sumSec, q + "Format");
            if (item.fieldName.isEmpty() || kind < 0 || !format)
                return false;
            item.kind = SummaryKind(kind);
            item.format = *format;
            s.summaries[pos] << item;
        }
    }
    return true;
}

bool readState(const ini::IniFile &f, const GridController &view, State &s)
{
    // All five sections must exist, or nothing is read.
    for (const QString &sec : {colSec, filterSec, sumSec, optSec, endSec})
        if (!f.sectionExists(sec))
            return false;
    if (!readColumns(f, view, s) || !readSummaries(f, s))
        return false;
    const std::optional<int> active = number(f.value(filterSec, "Active"));
    // readList fills the root list of the fresh, empty State.
    if (!active || !readList(f, QString(), s.filter.root(), view, 0))
        return false;
    s.filter.setActive(*active != 0);
    const auto footer = number(f.value(optSec, "Footer"));
    const auto groupFooters = number(f.value(optSec, "GroupFooters"));
    const auto expanded = number(f.value(optSec, "Expanded.Count"));
    // The group footer mode must be 0, 1 or 2 before it is cast to GroupFooters.
    if (!footer || !groupFooters || *groupFooters < 0 || *groupFooters > 2 || !expanded ||
        *expanded < 0)
        return false;
    s.footer = *footer != 0;
    s.groupFooters = GridController::GroupFooters(*groupFooters);
    for (int i = 0; i < *expanded; ++i) {
        const auto path = f.value(optSec, "Expanded." + QString::number(i));
        if (!path)
            return false;
        s.expanded << ini::IniFile::multiLine(*path);
    }
    return true;
}

void apply(GridController &view, const State &s)
{
    QList<std::pair<int, GridColumn *>> indexed;
    // Only stored columns are ranked; orderColumns appends the others.
    for (const auto &[column, stored] : s.columns)
        indexed.append({stored.index, column});
    layout::orderColumns(view, indexed);

    QList<std::pair<int, GridColumn *>> grouped;
    QList<std::pair<int, SortItem>> sorted;
    for (GridColumn *c : view.columns()) {
        const auto it = s.columns.find(c);
        int group = c->groupIndex(), sortIndex = c->sortIndex();
        SortOrder sortOrder = c->sortOrder();
        if (it != s.columns.end()) {
            const StoredColumn &sc = it->second;
            c->setCaption(sc.caption);
            c->setVisible(sc.visible);
            c->setWidth(sc.width);
            group = sc.groupIndex;
            sortIndex = sc.sortIndex;
            sortOrder = sc.sortOrder;
        } else {
            // Columns the state does not name rank 1000 above their own indexes, so their grouping
            // and sorting come after the stored ones; no grouping (-1) stays -1.
            group = group >= 0 ? group + 1000 : -1;
            sortIndex += 1000;
        }
        if (group >= 0)
            grouped.append({group, c});
        if (sortOrder != SortOrder::None)
            sorted.append({sortIndex, SortItem{c->fieldName(), sortOrder}});
    }
    GridSummary *summary = view.summary();
    // All three positions are set within one beginUpdate/endUpdate pair.
    summary->beginUpdate();
    for (int pos = 0; pos < 3; ++pos)
        summary->setItems(SummaryPosition(pos), s.summaries[pos]);
    summary->endUpdate();
    view.setFooterVisible(s.footer);
    view.setGroupFooterMode(s.groupFooters);
    layout::applySortingAndGrouping(view, sorted, grouped);
    // The filter comes after sorting and grouping, and the expanded group paths come last, once
    // the grouping that forms those groups is in place.
    view.filter()->setCriteria(s.filter);
    view.setExpandedGroups(s.expanded);
}

QString appendedPart(const QString &state)
{
    const QString end = u'[' + endSec + u']';
    // Finds the first "[ViewEnd]" line, which marks the end of the INI part.
    const qsizetype at = state.indexOf(end);
    if (at < 0)
        return {};
    // The section's line and its one key.
    const qsizetype nl = state.indexOf(u'\n', state.indexOf(u'\n', at) + 1);
    // Skips the "[ViewEnd]" line and the "End=1" line after it; for example
    // "...[ViewEnd]\r\nEnd=1\r\nXYZ" gives "XYZ". With no line break after the End line, the
    // appended part is empty.
    return nl < 0 ? QString() : state.mid(nl + 1);
}
} // namespace

QString saveViewState(const GridController &view, const QString &appended)
{
    const QString ini = initext::write([&](ini::IniFile &f) {
        const QList<GridColumn *> columns = view.columns();
        // Count is the number of columns written, which readColumns checks against the ".Index"
        // keys it finds.
        f.writeString(colSec, "Count", QString::number(columns.size()));
        for (const GridColumn *c : columns) {
            const QString p = c->fieldName() + u'.';
            f.writeString(colSec, p + "Index", QString::number(c->index()));
            f.writeString(colSec, p + "Visible", c->visible() ? "1" : "0");
            f.writeString(colSec, p + "Width", QString::number(c->width()));
            f.writeString(colSec, p + "SortOrder", sortOrderName(c->sortOrder()));
            f.writeString(colSec, p + "SortIndex", QString::number(c->sortIndex()));
            f.writeString(colSec, p + "GroupIndex", QString::number(c->groupIndex()));
            f.writeString(colSec, p + "Caption", ini::IniFile::oneLine(c->caption()));
        }
        const FilterCriteria &criteria = view.filter()->criteria();
        f.writeString(filterSec, "Active", criteria.isActive() ? "1" : "0");
        writeList(f, QString(), criteria.root());
        for (int pos = 0; pos < 3; ++pos) {
            const QList<SummaryItem> &items = view.summary()->items(SummaryPosition(pos));
            const QString p = positionNames[pos] + u'.';
            f.writeString(sumSec, p + "Count", QString::number(items.size()));
            for (int i = 0; i < items.size(); ++i) {
                const QString q = p + QString::number(i) + u'.';
                f.writeString(sumSec, q + "Field", items[i].fieldName);
                f.writeString(sumSec, q + "Kind", kindNames.at(int(items[i].kind)));
                f.writeString(sumSec, q + "Format", items[i].format);
            }
        }
        f.writeString(optSec, "Footer", view.footerVisible() ? "1" : "0");
        f.writeString(optSec, "GroupFooters", QString::number(int(view.groupFooterMode())));
        const QStringList expanded = view.expandedGroups();
        f.writeString(optSec, "Expanded.Count", QString::number(expanded.size()));
        for (int i = 0; i < expanded.size(); ++i)
            f.writeString(optSec, "Expanded." + QString::number(i),
                          ini::IniFile::oneLine(expanded[i]));
        // The End key is written last, and restoreViewState requires it.
        f.writeString(endSec, "End", "1");
    });
    // The marker takes the first line, and the appended text follows the INI unchanged, after the
    // ViewEnd section.
    return QString::fromLatin1(viewStateMarker) + QStringLiteral("\r\n") + ini + appended;
}

bool restoreViewState(GridController &view, const QString &state, QString *appended)
{
    // Text whose first line is not the marker is refused before any parsing.
    if (initext::firstLine(state) != QLatin1String(viewStateMarker))
        return false;
    State s;
    bool sound = false;
    const bool staged = initext::read(initext::afterFirstLine(state), [&](const ini::IniFile &f) {
        // The state is only read here; nothing touches the view until every part has parsed.
        sound = readState(f, view, s) && f.value(endSec, "End").has_value();
    });
    if (!staged || !sound) {
        qCWarning(lcGrid) << "view state of" << view.view()->objectName() << "not restored";
        return false;
    }
    // apply runs only on a fully read state, so a failed restore leaves the view as it was.
    apply(view, s);
    // appended is set only on success, and only when the caller passes a place for it.
    if (appended)
        *appended = appendedPart(state);
    return true;
}

} // namespace nv::grid
