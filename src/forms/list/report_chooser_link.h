#pragma once
// What list windows use of the report chooser, which lives in a higher folder: the chooser
// (class "TFRaporSec") is made by class name through the registry and implements this
// interface. The caller makes the layout-report host first (report_host_link.h), hands it
// over, and frees both after the modal run; the chooser never frees the host.
#include "forms/base/form_registry.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace nv::grid {
class TableView;
}

namespace nv::forms {

class ReportHostLink;

class ReportChooserLink
{
public:
    virtual QWidget *chooserWindow() = 0;
    // The template folder relative to the program folder ("RPRTSR\FSTDADO"); its first file
    // is selected.
    virtual void setFolder(const QString &relativeFolder) = 0;
    // The printers of the printer list.
    virtual void setPrinterNames(const QStringList &names) = 0;
    // The caller's list grid view and detail grid view (either may be null).
    virtual void setGridViews(grid::TableView *listView, grid::TableView *detailView) = 0;
    // The host the run buttons work on; not owned.
    virtual void setHost(ReportHostLink *host) = 0;
    // Runs the chooser modally; the modal result.
    virtual int showChooser() = 0;

protected:
    ~ReportChooserLink() = default;
};

inline ReportChooserLink *AsReportChooser(QWidget *window)
{
    return dynamic_cast<ReportChooserLink *>(window);
}

} // namespace nv::forms
