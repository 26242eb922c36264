#pragma once
// What list windows and the report chooser use of the layout-report host, which lives in a
// higher folder: the host window (class "TFFastReport3", component name "FFastReport3") is made
// by class name through the registry and implements this interface.
//
//     auto *w = forms::CreateForm(QStringLiteral("TFFastReport3"));
//     forms::ReportHostLink *host = forms::AsReportHost(w);
//
// Whoever made the host frees it (forms::FreeForm or deleteLater); the host never frees itself.
// Calls that can fail return false and keep the engine's error in errorText().
#include "forms/base/form_registry.h"

#include <QString>
#include <QWidget>

namespace nv::db {
class DataSet;
}

namespace nv::forms {

class ReportHostLink
{
public:
    // The host as a window (for the registry, FindForm and freeing).
    virtual QWidget *hostWindow() = 0;

    // --- sources ------------------------------------------------------------------------
    // Binds a report source by its name ("frDB", "frDB2" ... "frDB6", "frxDBDataset1") to the
    // dataset; null unbinds. An unknown name is refused (false).
    virtual bool bindSource(const QString &sourceName, db::DataSet *dataSet) = 0;
    // The dataset bound to the source, null when none.
    virtual db::DataSet *boundDataSet(const QString &sourceName) const = 0;
    // The record id report layouts read through GetRecordId.
    virtual void setRecordId(int recordId) = 0;

    // --- the designer's folders ----------------------------------------------------------
    virtual void setDesignerFolders(const QString &openFolder, const QString &saveFolder) = 0;

    // --- the layout ------------------------------------------------------------------------
    // Reads a layout file; false when it is refused (the old layout is kept).
    virtual bool loadReport(const QString &path) = 0;
    // Empties the layout (a new report).
    virtual void clearReport() = 0;
    // The template's logo, titles, filter text and user into their objects, and the current
    // report name; errors are thrown (nv::Error).
    virtual void fillStandardObjects(const QString &reportName) = 0;
    // The name of the report being run, for the mail subject and the design button's hint.
    virtual QString currentReportName() const = 0;
    virtual void setCurrentReportName(const QString &name) = 0;

    // --- running ---------------------------------------------------------------------------
    virtual bool prepareReport() = 0;
    // Prepares when needed and shows the preview window (modal).
    virtual bool previewReport() = 0;
    // Prints to the named printer without a dialog, or with the printer prompt for an empty
    // name; false on an error or a cancelled prompt.
    virtual bool printReport(const QString &printerName) = 0;
    // Exports the prepared report to a PDF and hands it to the user's mail program (the mail
    // export's recipient, subject and text rules).
    virtual bool mailReport() = 0;
    // Runs the designer on the layout (no password asked here); the modal result.
    virtual int designReport() = 0;
    // Exports to the path in the named format ("PDF", "HTML", ...), without a dialog.
    virtual bool exportReport(const QString &formatName, const QString &path) = 0;

    // The first error of the last failing call.
    virtual QString errorText() const = 0;

protected:
    ~ReportHostLink() = default;
};

// The window as a host, null when it is none.
inline ReportHostLink *AsReportHost(QWidget *window)
{
    return dynamic_cast<ReportHostLink *>(window);
}

// The live host (component name "FFastReport3"), null when there is none.
inline ReportHostLink *FindReportHost()
{
    return AsReportHost(FindForm(QStringLiteral("FFastReport3")));
}

} // namespace nv::forms
