/*
 * Turns what a grid view shows into a stream of ExportRow values and writes exports from that
 * stream. walkExport fills a Walker with the shown columns, their header sections and an optional
 * set of wanted row ids. When the view shows its group proxy, the Walker recurses through the
 * group tree, putting each group row, then its records, then its group footer; otherwise it reads
 * the sort proxy's rows in order. The footer comes last when it is visible. htmlOf turns the
 * stream into one HTML table, and exportHtml saves it through writeFileWhole and replaceFile,
 * which write a temporary file beside the target and rename it over the target.
 */
#include "platform/grid/export/grid_export.h"

#include "platform/db/dataset_field.h"
#include "platform/db/dataset_model.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_delegate.h"
#include "platform/grid/controller/grid_header.h"
#include "platform/grid/model/grid_group.h"
#include "platform/grid/model/grid_sort.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>

namespace nv::grid
{

namespace
{

// Holds the state of one export walk; its references are to walkExport's arguments, so it lives
// only for that call.
struct Walker {
    const GridController &view;
    const ExportOptions &options;
    const std::function<void(const ExportRow &)> &put;
    QList<GridColumn *> columns;
    QList<int> sections;
    // Ids of the rows to keep; unset keeps every row.
    std::optional<QSet<qint64>> wanted;

    bool wantedRow(int sortRow) const
    {
        return !wanted || wanted->contains(rowIdOf(sortRow));
    }
    qint64 rowIdOf(int sortRow) const
    {
        // Row ids are read from column 0 of the sort proxy through RowIdRole, so wanted rows are
        // matched by id and not by position.
        return view.proxy()->index(sortRow, 0).data(db::DataSetModel::RowIdRole).toLongLong();
    }
    void record(int sortRow) const
    {
        if (!wantedRow(sortRow))
            return;
        ExportRow r;
        r.kind = ExportRow::Kind::Record;
        r.rowId = rowIdOf(sortRow);
        r.cells.reserve(size_t(sections.size()));
        for (int s : sections) {
            const QModelIndex i = view.proxy()->index(sortRow, s);
            ExportCell cell;
            // With typedCells, the text is fetched only for booleans, whose value alone does not
            // match what the view shows; shownText takes precedence and makes the value the text
            // itself.
            if (options.typedCells && !options.shownText) {
                cell.value = i.data(Qt::EditRole);
                if (cell.value.typeId() == QMetaType::Bool)
                    cell.text = view.delegate()->cellText(i);
            } else {
                cell.text = view.delegate()->cellText(i);
                cell.value = options.shownText ? QVariant(cell.text) : i.data(Qt::EditRole);
            }
            r.cells.push_back(std::move(cell));
        }
        put(r);
    }
    // The summary values of a footer (group null) or a group footer, under their columns.
    ExportRow sums(const QModelIndex &group, SummaryPosition position, ExportRow::Kind kind) const
    {
        ExportRow r;
        r.kind = kind;
        r.cells.resize(size_t(columns.size()));
        const QList<SummaryItem> &items = view.summary()->items(position);
        for (int i = 0; i < items.size(); ++i) {
            // Each summary item goes under the first column whose field name matches, ignoring
            // case. Items with no shown column are skipped, and a later item for a cell already
            // filled is dropped, so a cell holds at most one summary.
            int at = -1;
            for (int k = 0; k < columns.size() && at < 0; ++k)
                if (columns[k]->fieldName().compare(items[i].fieldName, Qt::CaseInsensitive) == 0)
                    at = k;
            if (at < 0 || !r.cells[size_t(at)].text.isEmpty())
                continue;
            ExportCell &cell = r.cells[size_t(at)];
            // An invalid group index marks the footer, read by the item's index i; otherwise the
            // given group's summaries at that position are read.
            const bool footer = !group.isValid();
            cell.text = footer ? view.footerText(i) : view.groupText(group, position, i);
            cell.value = options.shownText ? QVariant(cell.text)
                         : footer          ? view.footerValue(i)
                                           : view.groupValue(group, position, i);
        }
        return r;
    }
    bool holdsWanted(const GroupProxy::Node *node) const
    {
        if (!wanted)
            return true;
        // A group is kept when any of its count rows, starting at first in sort-proxy order, is
        // wanted; first 10 and count 3 checks rows 10 to 12.
        for (int k = 0; k < node->count; ++k)
            if (wantedRow(node->first + k))
                return true;
        return false;
    }
    void node(const GroupProxy::Node *n) const
    {
        // A group with no child groups lists its records directly; its rows are sort-proxy rows,
        // which record reads from the proxy.
        if (n->children.empty()) {
            for (int k = 0; k < n->count; ++k)
                record(n->first + k);
            return;
        }
        const GroupProxy *proxy = view.groupProxy();
        for (const auto &child : n->children) {
            if (!holdsWanted(child.get()))
                continue;
            const QModelIndex index = proxy->indexOfNode(child.get());
            ExportRow g;
            g.kind = ExportRow::Kind::Group;
            g.level = child->level;
            g.caption = view.groupRowText(index);
            // The group row goes before its records and its footer after them, giving the order
            // the view would show with every group expanded.
            put(g);
            node(child.get());
            if (view.groupFootersVisible()) {
                ExportRow f = sums(index, SummaryPosition::GroupFooter, ExportRow::Kind::GroupFooter);
                // The group footer carries its group's level, like the group row.
                f.level = child->level;
                put(f);
            }
        }
    }
};

QString escaped(const QString &text)
{
    // Newlines become <br> after escaping, so the inserted tag is not escaped itself.
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

} // namespace

int shownColumnWidth(const GridController &view, const GridColumn *column)
{
    const int section = view.sectionOf(column);
    // A column with no section, or a section of zero size, falls back to the column's designed
    // width.
    const int shown = section >= 0 ? view.header()->sectionSize(section) : 0;
    return shown > 0 ? shown : column->width();
}

QList<ExportColumn> exportColumns(const GridController &view)
{
    QList<ExportColumn> out;
    for (const GridColumn *c : view.shownColumns()) {
        ExportColumn e;
        e.fieldName = c->fieldName();
        e.caption = c->caption();
        e.width = shownColumnWidth(view, c);
        e.displayFormat = c->displayFormat();
        if (const db::Field *f = c->field()) {
            e.kind = f->dataType();
            // The column's own display format wins; the field's is used only when the column has
            // none.
            if (e.displayFormat.isEmpty())
                e.displayFormat = f->displayFormat;
        }
        out << e;
    }
    return out;
}

void walkExport(const GridController &view, const ExportOptions &options,
                const std::function<void(const ExportRow &)> &row)
{
    // The columns are taken once, so every record gets one cell per shown column in the same
    // order; sections holds each column's header section for the proxy lookups.
    Walker w{view, options, row, view.shownColumns(), {}, std::nullopt};
    for (const GridColumn *c : w.columns)
        w.sections << view.sectionOf(c);
    if (options.rowIds)
        w.wanted = QSet<qint64>(options.rowIds->begin(), options.rowIds->end());
    const GroupProxy *group = view.groupProxy();
    // The group tree is walked only when the view is grouped, the tree has a root and the view's
    // model is the group proxy; otherwise rows come flat from the sort proxy.
    if (view.isGrouped() && group->root() && view.view()->model() == group) {
        w.node(group->root());
    } else {
        const int n = view.proxy()->rowCount();
        for (int r = 0; r < n; ++r)
            w.record(r);
    }
    // The footer comes last and is written whatever rowIds holds.
    if (view.footerVisible())
        row(w.sums({}, SummaryPosition::Footer, ExportRow::Kind::Footer));
}

void replaceFile(const QString &path, const std::function<void(const QString &tempPath)> &write)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw Error(QStringLiteral("Dosyanın klasörü yok: ") + QDir::toNativeSeparators(path));
    // The temporary name starts with a dot, lies in the target's own folder, and carries the
    // process id, so two processes exporting to the same path use different files.
    const QString temp = info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    // A leftover from an earlier run with the same name is removed first.
    QFile::remove(temp);
    try {
        write(temp);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // Replaces the old file in one step.
    std::error_code ec;
    // std::filesystem::rename replaces an existing target; both names pass through
    // QFile::encodeName so they reach the file system in its local encoding.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                            QFile::encodeName(path).toStdString(), ec);
    if (ec) {
        QFile::remove(temp);
        throw Error(QStringLiteral("Dosya yazılamadı: ") + QDir::toNativeSeparators(path));
    }
}

QString htmlOf(const GridController &view, const QString &title, const ExportOptions &options)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title>%1</title></head><body>\n<table border=\"1\">\n<tr>")
                       .arg(escaped(title));
    const QList<ExportColumn> columns = exportColumns(view);
    for (const ExportColumn &c : columns)
        html += QStringLiteral("<th>") + escaped(c.caption) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    walkExport(view, options, [&](const ExportRow &r) {
        switch (r.kind) {
        case ExportRow::Kind::Group:
            // A group row spans every column, and at least one when there are none; it has no
            // cells, so it returns before the cell loop.
            html += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\">%2</td></tr>\n")
                        .arg(std::max<qsizetype>(1, columns.size()))
                        .arg(escaped(r.caption));
            return;
        case ExportRow::Kind::Record:
            html += QStringLiteral("<tr>");
            break;
        case ExportRow::Kind::GroupFooter:
            html += QStringLiteral("<tr class=\"groupfooter\">");
            break;
        case ExportRow::Kind::Footer:
            html += QStringLiteral("<tr class=\"footer\">");
            break;
        }
        // Cells are written from their text, so the typed values in ExportCell are not used here.
        for (const ExportCell &cell : r.cells)
            html += QStringLiteral("<td>") + escaped(cell.text) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    });
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

void writeFileWhole(const QString &path, const QByteArray &bytes)
{
    replaceFile(path, [&](const QString &temp) {
        QFile f(temp);
        // A short write or a failed flush throws inside the callback, so replaceFile removes the
        // temporary file and the old file is kept.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            throw Error(QStringLiteral("Dosya yazılamadı: ") + QDir::toNativeSeparators(path) +
                        QStringLiteral(" (") + f.errorString() + u')');
    });
}

void exportHtml(const GridController &view, const QString &path, const ExportOptions &options)
{
    const QWidget *shown = view.view() ? view.view()->window() : nullptr;
    QString title = shown ? shown->windowTitle() : QString();
    // An untitled window falls back to the file name without its last extension, so "a.b.html"
    // gives "a.b".
    if (title.isEmpty())
        title = QFileInfo(path).completeBaseName();
    writeFileWhole(path, htmlOf(view, title, options).toUtf8());
}

} // namespace nv::grid
