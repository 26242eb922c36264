#pragma once
// What hosts use of the band engine: load a layout file, bind sources, prepare, preview
// (modal), print, export by format name. Each call starts without an error; the first error
// of a failing call is kept as text.
#include "platform/report/report_designer.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_export.h"
#include "platform/report/report_model.h"
#include "platform/report/report_preview_window.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace nv::report {

class BandReport
{
public:
    BandReport();
    ~BandReport();
    Report &report() { return m_report; }
    ReportEngine &engine() { return m_engine; }

    // Reads the layout; false with the error when the file is refused (the layout is kept).
    bool load(const QString &path);
    void bindSource(const QString &name, ReportDataSource *source);

    // Prepares the layout over its sources.
    bool prepare();
    bool isPrepared() const { return m_prepared; }
    const PreparedReport &prepared() const { return m_engine.prepared(); }

    // Prepares when not prepared, then runs the preview window; false on an error.
    bool preview(const PreviewButtons &buttons = {});
    // Runs the designer on the layout and its sources; the layout is prepared again after it.
    int design(const DesignerOptions &options = {});
    // The designer the preview's edit button calls (when the buttons allow it); without one
    // the edit button runs this report's designer with `designerOptions`.
    std::function<void(Report &report)> designHook;
    DesignerOptions designerOptions;

    // Prints to the named printer without a dialog, or through the printer prompt when the
    // name is empty; false on an error or a cancelled prompt (no error then).
    bool print(const QString &printerName = {});
    // Exports to the path in the format named ("PDF", "HTML", "TXT", "CSV", "PNG", "JPEG",
    // "XLSX"); the files written are in exportedFiles().
    bool exportTo(const QString &formatName, const QString &path, const ExportOptions &options = {});
    const QStringList &exportedFiles() const { return m_exported; }

    const QString &errorText() const { return m_error; }

private:
    bool ensurePrepared();
    bool fail(const QString &error);

    Report m_report;
    ReportEngine m_engine;
    bool m_prepared = false;
    QString m_name; // the layout file's own name, the print job's
    QStringList m_exported;
    QString m_error;
};

} // namespace nv::report
