#pragma once
// The default templates of the Tsr folder that the dispatcher's callers make when missing: the
// record form of a dataset and the list template of a grid's columns.
#include <QList>
#include <QString>
#include <QStringList>

namespace nv::db {
class DataSet;
}
namespace nv::grid {
class DBGrid;
class GridColumn;
} // namespace nv::grid

namespace nv::output {

// Writes Tsr/ + the first 8 characters of `formName` + ".Rpf" when missing: one line per field,
// the name, "       :        [", the name and "]". An error is shown in the information box.
void GenerateRpfTemplate(db::DataSet *dataSet, const QString &formName);

// The list template of the columns: an empty line, three header lines of 105 characters
// (labels in Turkish when `languageCode` is exactly "TR"), a blank and the title, an empty
// line, the titles, the dashes and the detail line; numeric fields' names get "|" when
// `translating`, else ">".
QStringList TsrTemplateLines(const QList<grid::GridColumn *> &columns, const QString &title,
                             const QString &languageCode, bool translating);
// Writes `templateName` into Tsr from the grid's columns with the session's language when
// missing.
void EnsureTsrTemplate(grid::DBGrid *grid, const QString &templateName, const QString &title);

} // namespace nv::output
