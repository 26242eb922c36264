/*
 * Converts between open datasets and the XML rowset format. rowsetOf copies a dataset's data
 * fields and the rows it shows into an XmlRowset, and saveDataSetXml hands that to the file
 * writer. appendXmlRowset posts a rowset's rows into the dataset field by field, and
 * loadDataSetXml reads the file first. Appending first settles any row being edited. It then runs
 * inside one transaction on the dataset's connection unless cached updates are on, and on any
 * failure it takes back what it added before rethrowing.
 */
#include "platform/db/dataset.h"
#include "platform/db/xml_rowset.h"

#include <optional>

namespace nv::db
{

XmlRowset rowsetOf(const DataSet &ds)
{
    if (!ds.isActive())
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                        .arg(ds.objectName()));
    if (ds.forwardOnly())
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    XmlRowset out;
    // Indexes of the dataset's data fields, in the same order as out.columns, so that each row's
    // values line up with its columns; fields that are not data fields are skipped in both.
    std::vector<int> fields;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field *f = ds.fields(i);
        if (!f->isDataField())
            continue;
        XmlColumn c;
        c.name = c.attribute = f->fieldName();
        // A field of Unknown type is stored as WideString, so the column carries a kind that the
        // writer's typeOf and the reader's kindOf both handle.
        c.kind = f->dataType() == FieldKind::Unknown ? FieldKind::WideString : f->dataType();
        c.size = f->size();
        c.nullable = !f->required;
        c.key = f->isKey;
        out.columns.push_back(c);
        fields.push_back(i);
    }
    for (int row = 0; row < ds.recordCount(); ++row) {
        std::vector<QVariant> values;
        values.reserve(fields.size());
        for (int i : fields)
            values.push_back(ds.fieldValue(row, i));
        out.rows.push_back(std::move(values));
    }
    return out;
}

void saveDataSetXml(const DataSet &ds, const QString &path)
{
    writeXmlRowsetFile(rowsetOf(ds), path);
}

int appendXmlRowset(DataSet &ds, const XmlRowset &rowset, const QStringList &keep)
{
    if (!ds.isActive())
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                        .arg(ds.objectName()));
    // The dataset's fields that take a column of the rowset.
    std::vector<std::pair<Field *, int>> targets;
    // Example: with keep = {"MasterId"}, a writable MasterId field is skipped even when the rowset
    // has a MasterId column, so the dataset's own value stands; a field whose name the rowset
    // lacks (columnOf gives -1) simply gets nothing from the file.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field *f = ds.fields(i);
        if (!f->isDataField() || f->readOnly || f->isAutoIncrement() ||
            keep.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        const int column = rowset.columnOf(f->fieldName());
        if (column >= 0)
            targets.emplace_back(f, column);
    }
    // A rowset that shares no column with the dataset would only add empty rows, so it is refused
    // before anything changes.
    if (targets.empty())
        throw Error(QStringLiteral("Dosyanın sütunlarından hiçbiri %1 içinde yok")
                        .arg(ds.objectName().isEmpty() ? QStringLiteral("veri kümesi")
                                                       : ds.objectName()));
    // The row being edited is the user's own: it is left as the cursor leaves it, before and
    // whatever the file does.
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert) {
        // updateRecord comes before modified() so that the check sees the current values;
        // afterwards the dataset is out of edit, so append starts clean.
        ds.updateRecord();
        if (ds.modified())
            ds.post();
        else
            ds.cancel();
    }
    const bool cached = ds.cachedUpdates();
    // Without cached updates each post reaches the table, so all rows share one scope that is
    // committed only after the last post; under cached updates no transaction is opened.
    std::optional<TransactionScope> scope;
    if (!cached)
        scope.emplace(*ds.connection());
    // Row ids of the posted rows, kept so they can be found again and deleted in reverse order if
    // a later row fails.
    std::vector<qint64> added;
    try {
        for (const auto &row : rowset.rows) {
            ds.append();
            for (const auto &[f, column] : targets)
                f->setValue(row[size_t(column)]);
            ds.post();
            added.push_back(ds.rowId());
        }
        if (scope)
            scope->commit();
    } catch (...) {
        // Drops the half-filled row of the failing append, setValue or post before any clean-up.
        ds.cancel();
        if (scope) {
            // The rows went with the transaction; the dataset reads what the table holds.
            scope->rollback();
            try {
                // A failing refresh is swallowed so that the caller sees the original error, not
                // this one; the same holds for the deletes below.
                ds.refresh();
            } catch (const std::exception &) {
            }
        } else {
            try {
                for (auto it = added.rbegin(); it != added.rend(); ++it)
                    if (ds.gotoRowId(*it))
                        ds.deleteRecord(); // a new row under cached updates leaves no trace
            } catch (const std::exception &) {
            }
        }
        throw;
    }
    // On success this equals rowset.rows.size(); an empty rowset adds nothing and returns 0.
    return int(added.size());
}

int loadDataSetXml(DataSet &ds, const QString &path, const QStringList &keep)
{
    return appendXmlRowset(ds, readXmlRowsetFile(path), keep);
}

} // namespace nv::db
