/*
 * Saves and restores the column layouts of grid views in an INI file, one section per view.
 * saveView rewrites a view's section from scratch. restoreView checks that the section exists and
 * has the current version, reads every "field.property" key into per-column values, and only then
 * applies order, visibility, width, sorting and grouping. orderColumns and applySortingAndGrouping
 * take (rank, item) pairs, stable-sort them by rank and set the result on the view. Columns with
 * no stored values get ranks raised by 1000, so they follow the stored ones.
 */
#include "platform/grid/layouts/grid_layout_store.h"

#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/model/grid_log.h"
#include "platform/ini/ini_file.h"
#include "platform/outside_file.h"

#include <QAbstractItemView>
#include <QFileInfo>

#include <map>
#include <optional>

namespace nv::grid::layout
{

namespace
{
const QString versionKey = QStringLiteral("LayoutVersion");
const QString autoWidthKey = QStringLiteral("ColumnAutoWidth");
// The only layout version restoreView accepts; saveView writes it into every section.
const QString version = QStringLiteral("1");

// Surrounding spaces are ignored and text that is no integer yields nothing: " 80 " gives 80,
// "80px" gives nothing.
std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// What a section says of one column; a value it does not give stays unset.
struct Stored {
    // A value stays unset when the section lacks its key or the value did not parse.
    std::optional<int> index, width, sortIndex, groupIndex;
    std::optional<bool> visible;
    std::optional<SortOrder> sortOrder;
};

void readProperty(Stored &s, const QString &property, const QString &value)
{
    // Property names match regardless of case, so "width" and "WIDTH" both set the width.
    const QString p = property.toLower();
    if (p == u"sortorder") {
        // The sort order is given as a name, not a number, so it is handled before the numeric
        // parse.
        s.sortOrder = sortOrderFromName(value);
        return;
    }
    const std::optional<int> n = number(value);
    if (!n)
        return;
    // Negative index and width values are dropped; any nonzero visible value means visible.
    if (p == u"index" && *n >= 0)
        s.index = n;
    else if (p == u"width" && *n >= 0)
        s.width = n;
    else if (p == u"visible")
        s.visible = *n != 0;
    else if (p == u"sortindex")
        s.sortIndex = n;
    else if (p == u"groupindex")
        s.groupIndex = n;
}
} // namespace

QString sectionOf(const GridController &view)
{
    // The object name of the view widget; an empty name makes restoreView refuse the view.
    return view.view()->objectName();
}

void saveView(ini::IniFile &file, const GridController &view)
{
    const QString section = sectionOf(view);
    // Erasing the section first keeps keys of columns the view no longer has from lingering.
    file.eraseSection(section);
    file.writeString(section, versionKey, version);
    file.writeString(section, autoWidthKey, view.columnAutoWidth() ? "1" : "0");
    for (const GridColumn *c : view.columns()) {
        // Keys are "field.property"; restore splits them at the last dot, so a field name that
        // contains dots survives.
        const QString f = c->fieldName() + u'.';
        file.writeString(section, f + "Index", QString::number(c->index()));
        file.writeString(section, f + "Visible", c->visible() ? "1" : "0");
        file.writeString(section, f + "Width", QString::number(c->width()));
        file.writeString(section, f + "SortOrder", sortOrderName(c->sortOrder()));
        file.writeString(section, f + "SortIndex", QString::number(c->sortIndex()));
        file.writeString(section, f + "GroupIndex", QString::number(c->groupIndex()));
    }
}

bool restoreView(const ini::IniFile &file, GridController &view)
{
    const QString section = sectionOf(view);
    if (section.isEmpty() || !file.sectionExists(section))
        return false;
    // A section without the version key reads as the current version.
    const QString v = file.readString(section, versionKey, version).trimmed();
    if (v != version) {
        qCWarning(lcGrid) << "layout" << section << "of version" << v << "not restored";
        return false;
    }
    // Auto width is set only when the stored value parses; otherwise the view keeps its own.
    if (const auto on = number(file.readString(section, autoWidthKey)))
        view.setColumnAutoWidth(*on != 0);

    std::map<GridColumn *, Stored> stored;
    for (const QString &key : file.keys(section)) {
        // For example, "KODU.Width" splits into "KODU" and "Width"; keys with no dot or a leading
        // dot, such as "LayoutVersion", are passed over.
        const int dot = int(key.lastIndexOf(u'.'));
        if (dot <= 0)
            continue;
        GridColumn *c = view.columnByFieldName(key.left(dot));
        if (!c)
            continue;
        // stored[c] creates the column's entry at its first key.
        readProperty(stored[c], key.mid(dot + 1), file.readString(section, key));
    }

    // Order: the named columns by their stored index, then the others as designed.
    QList<std::pair<int, GridColumn *>> indexed;
    // Only columns with a stored index are ranked; orderColumns puts the rest after them.
    for (GridColumn *c : view.columns())
        if (stored.count(c) && stored[c].index)
            indexed.append({*stored[c].index, c});
    orderColumns(view, indexed);

    QList<std::pair<int, GridColumn *>> grouped;
    QList<std::pair<int, SortItem>> sorted;
    for (GridColumn *c : view.columns()) {
        const auto it = stored.find(c);
        if (it == stored.end()) {
            // Columns the section does not name rank 1000 above their own indexes, so they follow
            // the stored ones; for example, a designed group index 0 becomes 1000 and comes after
            // stored indexes 0 and 1.
            if (c->groupIndex() >= 0)
                grouped.append({1000 + c->groupIndex(), c});
            if (c->sortOrder() != SortOrder::None)
                sorted.append({1000 + c->sortIndex(), SortItem{c->fieldName(), c->sortOrder()}});
            continue;
        }
        const Stored &s = it->second;
        if (s.visible)
            c->setVisible(*s.visible);
        if (s.width)
            c->setWidth(*s.width);
        // A stored column that lacks one of these values falls back to its current one.
        const int group = s.groupIndex.value_or(c->groupIndex());
        if (group >= 0)
            grouped.append({group, c});
        const SortOrder order = s.sortOrder.value_or(c->sortOrder());
        if (order != SortOrder::None)
            sorted.append({s.sortIndex.value_or(c->sortIndex()), SortItem{c->fieldName(), order}});
    }
    applySortingAndGrouping(view, sorted, grouped);
    return true;
}

void orderColumns(GridController &view, QList<std::pair<int, GridColumn *>> stored)
{
    // A stable sort keeps equal indexes in the view's current order; for example, stored A:2 and
    // B:0 with C unstored give B, A, C and then indexes 0, 1, 2.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<GridColumn *> order;
    for (const auto &s : stored)
        order << s.second;
    // Unranked columns keep their current relative order after the ranked ones.
    for (GridColumn *c : view.columns())
        if (!order.contains(c))
            order << c;
    for (int i = 0; i < order.size(); ++i)
        order[i]->setIndex(i);
}

void applySortingAndGrouping(GridController &view, QList<std::pair<int, SortItem>> sorted,
                             QList<std::pair<int, GridColumn *>> grouped)
{
    const auto byRank = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::stable_sort(sorted.begin(), sorted.end(), byRank);
    QList<SortItem> items;
    for (const auto &s : sorted)
        items << s.second;
    const QList<SortItem> now = view.sorting();
    // Field names compare case-insensitively, so a stored "kodu" does not re-sort a view already
    // sorted by "KODU"; setSorting runs only when the lists differ.
    const bool same = std::equal(
        items.begin(), items.end(), now.begin(), now.end(),
        [](const SortItem &a, const SortItem &b) {
            return a.order == b.order && a.fieldName.compare(b.fieldName, Qt::CaseInsensitive) == 0;
        });
    if (!same)
        view.setSorting(items);
    std::stable_sort(grouped.begin(), grouped.end(), byRank);
    QList<GridColumn *> grouping;
    for (const auto &g : grouped)
        grouping << g.second;
    // The grouping is compared by column pointers and their order.
    if (grouping != view.groupedColumns())
        view.setGrouping(grouping);
}

namespace
{

// The layout file as it stands; nothing (and a warning) when it cannot be read.
std::optional<ini::IniFile> layoutFile(const QString &path)
{
    try {
        // A FileRefused becomes a warning and no file; other exceptions pass through.
        return ini::IniFile(path);
    } catch (const FileRefused &e) {
        qCWarning(lcGrid).noquote() << e.message();
        return std::nullopt;
    }
}

} // namespace

bool save(const QString &path, const QList<const GridController *> &views)
{
    // A file that cannot be read is not written over: its other sections would go.
    std::optional<ini::IniFile> file = layoutFile(path);
    if (!file)
        return false;
    // Each view rewrites only its own section, so sections of other views in the same file stay.
    for (const GridController *v : views)
        saveView(*file, *v);
    // The result of flush is what save returns.
    return file->flush();
}

bool restore(const QString &path, const QList<GridController *> &views)
{
    // A missing file is reported as false before layoutFile is asked to open anything.
    if (!QFileInfo::exists(path))
        return false;
    const std::optional<ini::IniFile> file = layoutFile(path);
    if (!file)
        return false;
    bool any = false;
    // restoreView is called before the ||, so every view is restored even after one succeeds; the
    // result is true if any view was restored.
    for (GridController *v : views)
        any = restoreView(*file, *v) || any;
    return any;
}

} // namespace nv::grid::layout
