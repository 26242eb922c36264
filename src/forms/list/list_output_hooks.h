#pragma once
// What both list windows call in higher folders for their output: the record print's
// FastReport template and text template, the list and record templates and the Excel export.
// Installed at start-up; permanent.
#include <QString>
#include <functional>

namespace nv::db {
class DataSet;
}
namespace nv::grid {
class DBGrid;
}

namespace nv::forms {

// What the record print runs in higher folders: the FastReport template with the list, the
// record-detail and the detail datasets (each may be null but the list), and the text template
// through the output dispatcher with the list and a second dataset. Installed at start-up.
struct StdAdoHooks
{
    std::function<void(const QString &templateFile, db::DataSet *master, db::DataSet *recordDetail,
                       db::DataSet *detail)>
        runFr3;
    std::function<void(const QString &templateFile, db::DataSet *master, db::DataSet *second)>
        printText;
};
StdAdoHooks &stdAdoHooks();

// What the list and detail output call in higher folders; the text output itself goes to the
// output dispatcher, stdAdoHooks().printText (StdAdoReportOutput). An empty hook does what its
// comment says.
struct StdAdoOutputHooks
{
    // Makes list template `templateName` from the grid's columns with `title` when it is
    // missing; empty: WriteListTemplate.
    std::function<void(grid::DBGrid *grid, const QString &templateName, const QString &title)>
        listTemplate;
    // Makes the record template of a dataset, the first 8 characters of `formName` + ".Rpf",
    // when it is missing; empty: one "NAME       :        [NAME]" line per field.
    std::function<void(db::DataSet *dataSet, const QString &formName)> recordTemplate;
    // Sends a dataset to Excel under a title; empty: an error says that there is no export.
    std::function<void(db::DataSet *dataSet, const QString &title)> exportExcel;
};
StdAdoOutputHooks &stdAdoOutputHooks();
// Sends a dataset to Excel under a title through stdAdoOutputHooks().exportExcel; an error when
// none is installed.
void SendToExcel(db::DataSet *dataSet, const QString &title);

} // namespace nv::forms
