// The SQL text routines: the wrappers, the order list, the field probe, the SQL test and the
// caption rule.
#include "reporting/routines/report_sql.h"

#include "core/text/report_connection.h"
#include "platform/db/dataset.h"
#include "platform/db/row_source.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/views/table_view.h"

#include <algorithm>
#include <memory>

namespace nv::reporting
{

// Both back ends take a derived table without TOP: T-SQL's "TOP 100 PERCENT" only let an
// ORDER BY stand inside one.
QString AddFilterToSql(const QString &Sql, const QString &Condition)
{
    if (Condition.isEmpty())
        return Sql;
    return QStringLiteral("SELECT * FROM (") + Sql + QStringLiteral(") T WHERE ") + Condition +
           QLatin1Char(' ');
}

QString AddFilterToSql(const QString &Sql, FilterFrameLink *Frame)
{
    return Frame ? AddFilterToSql(Sql, Frame->GetWhere()) : Sql;
}

QString AddOrderByToSql(const QString &Sql, const QString &OrderBy)
{
    if (OrderBy.isEmpty())
        return Sql;
    return QStringLiteral("SELECT * FROM (") + Sql + QStringLiteral(") T ORDER BY ") + OrderBy;
}

QString GetGridOrderBy(const grid::TableView *View)
{
    if (!View)
        return {};
    const grid::GridController *c = View->controller();
    QList<grid::GridColumn *> sorted;
    for (grid::GridColumn *col : c->columns())
        if (col->sortOrder() != grid::SortOrder::None)
            sorted << col;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto *a, const auto *b) { return a->sortIndex() < b->sortIndex(); });
    // A name from a layout may name no field: it is written as a name all the same, never as
    // SQL of its own.
    const db::DataSet *ds = c->dataSet();
    const db::Connection *cnn = ds ? ds->connection() : nullptr;
    const db::Dialect &dialect = db::Dialect::of(cnn ? cnn->backend() : db::Backend::SQLite);
    QString list;
    for (const grid::GridColumn *col : sorted) {
        list += dialect.catalogIdent(col->fieldName());
        if (col->sortOrder() == grid::SortOrder::Desc)
            list += QLatin1String(" DESC ");
        list += QLatin1Char(',');
    }
    list.chop(list.isEmpty() ? 0 : 1);
    return list;
}

QStringList GetSqlFieldNames(const QString &Sql, db::Connection &Cnn)
{
    // On the twin the probe cannot write, whatever the report's text holds.
    std::unique_ptr<db::DataSet> probe(new db::DataSet(Cnn.parent()));
    probe->setConnection(&core::ReportConnectionOf(Cnn));
    probe->setCommandText(QString::fromUtf8("--- Field listesini getir toplam 1 kayıt\n") + Sql);
    probe->setMaxRecords(1);
    probe->open();
    QStringList names;
    for (int i = 0; i < probe->fieldCount(); ++i)
        names << probe->fields(i)->fieldName();
    probe->close();
    return names;
}

bool CheckSql(const QString &Sql, db::Connection &Cnn)
{
    // Run to its first row: the lookup that follows reads the rest.
    try {
        core::ReportConnectionOf(Cnn).openRows(Sql, {}, true, 1);
        return true;
    } catch (...) {
        return false;
    }
}

QString CaptionFromFieldName(const QString &FieldName)
{
    auto lowerAz = [](QChar ch) { return ch >= u'a' && ch <= u'z'; };
    QString s = FieldName;
    for (QChar &ch : s)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    if (!s.isEmpty() && lowerAz(s[0]))
        s[0] = QChar(s[0].unicode() - 32);
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != u' ' && s[i] != u'_')
            continue;
        s[i] = u' ';
        if (lowerAz(s[i + 1]))
            s[i + 1] = QChar(s[i + 1].unicode() - 32);
    }
    return s;
}

namespace
{
void labelFields(db::DataSet &ds)
{
    for (int i = 0; i < ds.fieldCount(); ++i)
        ds.fields(i)->displayLabel = CaptionFromFieldName(ds.fields(i)->fieldName());
}
} // namespace

void SetFieldDisplayLabels(db::ServerModeDataSet *Source)
{
    if (!Source)
        return;
    labelFields(*Source);
    // The source makes its fields again on every open (a sort or a filter reopens it): the
    // labels follow them.
    static const char *labelled = "nvReportFieldLabels";
    if (!Source->property(labelled).toBool()) {
        Source->setProperty(labelled, true);
        QObject::connect(Source, &db::DataSet::afterOpen, Source,
                         [Source] { labelFields(*Source); });
    }
}

void SetColumnCaptions(grid::TableView *View)
{
    if (!View)
        return;
    for (grid::GridColumn *col : View->controller()->columns()) {
        const QString caption = col->caption();
        if (!caption.isEmpty() && caption.compare(col->fieldName(), Qt::CaseInsensitive) == 0)
            col->setCaption(CaptionFromFieldName(col->fieldName()));
    }
}

} // namespace nv::reporting
