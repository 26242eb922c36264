#pragma once
// The report output dispatcher: a text template of the Tsr folder filled over a header and a
// detail dataset and sent where its name and the session's output settings say (the screen
// preview, a DOS printer, Excel, a text file, an XML file or a layout report), and its output
// routines.
#include "output/text/text_report.h"

#include <QString>
#include <QStringList>

namespace nv::db {
class DataSet;
}

namespace nv::output {

// Where a filled template goes.
enum class ReportTarget { None, Screen, DosPrinter, Excel, TextFile, TextForm, Layout, Xml };

// The dispatch table: the target of template `name` (any case) for the list output type, or,
// for the folio and invoice templates, for the folio setting.
ReportTarget DispatchTarget(const QString &name, int listOutputType, int folioOutput);

// Prints template `templateName` of the Tsr folder over the datasets (either may be null) to
// the output chosen by its name and ListOutputType; `preferredPrinter` is for DOS output only
// (empty: ask). False when the template was opened for design instead, true otherwise.
bool ReportOutput(const QString &templateName, db::DataSet *header, db::DataSet *detail,
                  const QString &preferredPrinter = {});

// The output routines of one run.
// The preview window TFCikti, modal, with the template name as caption.
void ShowTextReport(const TextReportRun &run);
// The printer choice (the preferred printer, else the window) and the DOS print of the lines;
// the bill printer for ADISYON.RPF where the settings say so.
void PrintTextReportDos(const TextReportRun &run);
// The lines to a text file the user chooses in the Text folder.
void SaveTextReportToFile(const TextReportRun &run);
// The detail dataset as an XML rowset to Export/XMLDosya.XML, overwritten.
void SaveReportAsXml(const TextReportRun &run);
// The template's text form as a layout report over the header dataset, through the host.
void ShowTextFormReport(const TextReportRun &run);
// The ".FR3" layout of a list template (its name upper-cased, ".LST" made ".FR3") over the
// detail dataset, through the host.
void RunListLayoutReport(const TextReportRun &run);

// The entry of `entries` the preferred printer selects: the one equal to it, else the last that
// contains it (both without case); -1 for none or an empty name.
int ChoosePrinterEntry(const QStringList &entries, const QString &preferred);

// Writes report lines to a text file: UTF-8 with a byte-order mark, CR LF after each line,
// printer codes as their characters. Throws nv::Error when the file cannot be written.
void SaveReportText(const QString &file, const QStringList &lines);

// The Excel exporter's field-count event: shows the number of fields about to be written.
void ExcelRprGetFieldCount(int fieldCount);

// Installs the dispatcher as the list windows' text output and GenerateRpfTemplate as their
// record form generator, and binds the Excel exporter's field-count event.
void InstallReportOutput();

} // namespace nv::output
