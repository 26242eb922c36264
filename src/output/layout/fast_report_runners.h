#pragma once
// The layout-report runners: a ".FR3" layout of the FR3 folder over the caller's datasets,
// previewed, printed, mailed or designed; the export of a layout to a PDF or HTML file; and
// the text form of a text template shown as a layout.
#include <QString>

namespace nv::db {
class DataSet;
}

namespace nv::output {

class TFFastReport3;

// The layout over one dataset (frDB).
void RunFR3Report(const QString &fileName, db::DataSet *dataSet);
// The layout over up to six datasets (frDB ... frDB6; the branches table on frDB6 when the
// sixth is not given), printed or mailed when asked.
void RunFR3ReportMulti(const QString &fileName, db::DataSet *ds1, db::DataSet *ds2 = nullptr,
                       db::DataSet *ds3 = nullptr, db::DataSet *ds4 = nullptr,
                       db::DataSet *ds5 = nullptr, db::DataSet *ds6 = nullptr,
                       bool print = false, bool mail = false);
// The layout FR3/`frName` of the program folder over up to three datasets exported to
// Export/`fileName`: HTML when `exportType` is "HTML", else PDF. Throws nv::Error for a
// missing layout or a failed export.
void FRExport(const QString &frName, const QString &fileName, const QString &exportType,
              db::DataSet *tFR, db::DataSet *tFR2 = nullptr, db::DataSet *tFR3 = nullptr);
// The text template's text form as a layout over the header dataset, previewed; the layout
// is kept in the FR3 folder under the template's name with ".FR3" when no such file is there.
void ShowTextFormLayout(const QString &templateName, db::DataSet *header);

// Binds the detail queries the host's layout names in SQLD and SQLD2 (with MFIELD and DFIELD)
// over frDB's rows; a missing field name is told, a failed query shown.
void BindDetailQueries(TFFastReport3 *host);

// Installs the runners into the list
// windows' record print and the output dispatcher's layout seam.
void InstallFastReport();

} // namespace nv::output
