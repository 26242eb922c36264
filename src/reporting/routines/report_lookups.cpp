// The lookup lists of a report view's lookup columns and the definition's summaries.
#include "reporting/routines/report_sql.h"

#include "platform/db/dataset.h"
#include "platform/ui/prompt.h"
#include "reporting/definitions/report_designer.h"
#include "reporting/routines/report_sql_internal.h"

namespace nv::reporting
{

namespace
{
// Matches the column's editor class name against the lookup class name, ignoring case.
bool isLookupColumn(const grid::GridColumn *col)
{
    return col->properties().className.compare(internal::kLookupClass,
                                               Qt::CaseInsensitive) == 0;
}
} // namespace

// Columns without a header hint are skipped, since the hint is the only source of their list's
// SQL.
void PrepareLookupColumns(grid::TableView *View, TNorReportDesigner &Dsg)
{
    if (!View)
        return;
    const QList<grid::GridColumn *> columns = View->controller()->columns();
    for (qsizetype i = columns.size() - 1; i >= 0; --i)
        if (!columns[i]->headerHint().isEmpty() && isLookupColumn(columns[i]))
            PrepareLookupColumn(columns[i], Dsg);
}

void PrepareLookupColumn(grid::GridColumn *Column, TNorReportDesigner &Dsg)
{
    if (!Column)
        return;
    db::DataSet *query = nullptr;
    grid::DataSource *source = nullptr;
    // The dataset is named after the field and the column id, so two columns over the same field
    // get separate queries; field CARI with id 7 gives "CARI_7".
    Dsg.CreateDataset(query, source, Column->fieldName() + u'_' + QString::number(Column->id()));
    grid::EditorProperties p = Column->properties();
    // Only when both the key and the list names are non-blank are they joined, key first.
    // Otherwise all fields are selected.
    const QString fields =
        !p.keyFieldNames.trimmed().isEmpty() && !p.listFieldNames.trimmed().isEmpty()
            ? p.keyFieldNames + u',' + p.listFieldNames
            : QString();
    // The hint names the list's table, or is the whole SELECT.
    const QString hint = Column->headerHint();
    // A hint containing "select" in any case is used as the full statement. Otherwise hint CARI
    // with key ID and list ADI gives "SELECT ID,ADI FROM CARI".
    const QString sql = hint.toUpper().contains(QLatin1String("SELECT"))
                            ? hint
                            : QStringLiteral("SELECT ") +
                                  (fields.isEmpty() ? QStringLiteral("*") : fields) +
                                  QStringLiteral(" FROM ") + hint;
    // Closed before the text changes, so a failed check leaves the query closed rather than open
    // on old SQL.
    query->close();
    query->setCommandText(sql);
    // The query is on the twin of the definition's connection: neither the test nor the list
    // can write, whatever the hint holds.
    if (query->connection() && CheckSql(sql, *query->connection()))
        query->open();
    else
        prompt::show(prompt::Kind::Information,
                     Column->caption() + QString::fromUtf8(" için oluşturulan SQL hatalı.") +
                         QStringLiteral("\n\n") + sql);
    // The properties are written back with the new source even when the check failed, so the
    // column always ends up on this query's source.
    Column->setProperties(p, source);
}

void ApplySummaryItems(grid::TableView *View, TNorReportDesigner &Dsg)
{
    if (!View)
        return;
    grid::GridController *c = View->controller();
    grid::GridSummary *summary = c->summary();
    // The bracket around the loop lets all item changes reach the summary as one update at
    // endUpdate.
    summary->beginUpdate();
    for (const TNorGridSumItem &item : Dsg.SummaryItems) {
        const grid::GridColumn *col = c->columnByName(item.ColumnName);
        // Items naming no column, a kind outside 1 to 5, or a position outside 0 to 2 are skipped
        // silently.
        if (!col || item.Kind <= 0 || item.Kind > 5 || item.Position < 0 || item.Position > 2)
            continue;
        const auto position = grid::SummaryPosition(item.Position);
        const auto kind = grid::SummaryKind(item.Kind);
        // The position's items are a copy: a changed item must be written back with setItems.
        QList<grid::SummaryItem> items = summary->items(position);
        const auto at = std::find_if(items.begin(), items.end(), [&](const auto &s) {
            return s.fieldName.compare(col->fieldName(), Qt::CaseInsensitive) == 0;
        });
        if (at == items.end()) {
            summary->addItem(position, {col->fieldName(), kind, item.Format});
        } else if (at->kind != kind) {
            at->kind = kind;
            at->format = item.Format;
            summary->setItems(position, items);
        }
    }
    summary->endUpdate();
    // Group-footer sums need the footers they are shown in.
    if (!summary->items(grid::SummaryPosition::GroupFooter).isEmpty())
        c->setGroupFootersVisible(true);
}

} // namespace nv::reporting
