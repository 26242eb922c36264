/*
 * Keeps the reporting tool's main window in one process-wide QPointer, which Qt clears by itself
 * when the window is destroyed. The static DesignReport always throws an Error.
 */
#include "reporting/report_main.h"

#include "platform/error.h"

namespace nv::reporting
{

QPointer<TFReportingToolMain> &ReportingToolWindow()
{
    static QPointer<TFReportingToolMain> window;
    return window;
}

void ResetReportingTool()
{
    // Only forgets the window; it is neither closed nor deleted here.
    ReportingToolWindow() = nullptr;
}

void TFReportingToolMain::DesignReport(TNorReportDesigner *, const QString &)
{
    throw Error(QStringLiteral("Tasarım penceresi yok."));
}

} // namespace nv::reporting

namespace nv::reporting
{
TFReportingToolMain::TFReportingToolMain(QWidget *parent) : TFormML(parent) {}
void TFReportingToolMain::FormCreate() {}
void TFReportingToolMain::FormClose(forms::CloseAction &) {}
void TFReportingToolMain::FormDestroy() {}
bool TFReportingToolMain::eventFilter(QObject *w, QEvent *e) { return TFormML::eventFilter(w, e); }
} // namespace nv::reporting
