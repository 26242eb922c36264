/*
 * Turns filter values into SQL literals and holds the reporting tool's preview window, whose
 * static ShowReport InstallPreviewHooks wires into the module hooks. SetFinalSql stores the
 * statement that AdoText hands back. The window refuses to close while FBusy is set. Two timing
 * values live in function-level statics returned by reference, so a write through either changes
 * it for the whole process.
 */
#include "reporting/report_preview.h"

#include "reporting/report_designer.h"
#include "reporting/report_tool_dm.h"
#include "reporting/reporting_hooks.h"

#include <QTemporaryDir>

namespace nv::reporting
{

// The literal's form is left to the dialect, so each database gets its own date quoting.
QString DateToSqlLiteral(const QDate &Date, const db::Dialect &Dialect)
{
    return Dialect.dateLiteral(Date);
}

// Only the time of day goes into the literal, as 24-hour hours and minutes between single quotes:
// 14:05:59 on any day gives '14:05'. No dialect is consulted and the date part is dropped.
QString DateTimeToSqlLiteral(const QDateTime &DateTime)
{
    return QLatin1Char('\'') + DateTime.time().toString(QStringLiteral("HH:mm")) + QLatin1Char('\'');
}

QString PreviewFilterToSql(const grid::FilterCriteria &, const db::DataSet *, const db::Dialect &,
                           QStringList *)
{
    return {};
}

TFReportingViews::TFReportingViews(QWidget *parent)
    : QDialog(parent), Grid(nullptr), btnTamam(nullptr), btnVazgec(nullptr)
{
}

void TFReportingViews::setSlots(const std::array<QString, 5> &, const std::array<bool, 5> &, int) {}
int TFReportingViews::focusedSlot() const { return 0; }
void TFReportingViews::setFocusedSlot(int) {}

TFReportingToolPreview::TFReportingToolPreview(QWidget *parent) : TFormML(parent) {}
TFReportingToolPreview::~TFReportingToolPreview() = default;

TFReportingToolPreview *TFReportingToolPreview::ShowReport(TNorReportDesigner *&, TfrmFilter *,
                                                           bool, int)
{
    return nullptr;
}

QAction *TFReportingToolPreview::action(const QString &) const { return nullptr; }
void TFReportingToolPreview::FormShow() { TFormML::FormShow(); }
// canClose ends up true only when the window is not busy, whatever it was on entry.
void TFReportingToolPreview::FormCloseQuery(bool &canClose) { canClose = !FBusy; }
void TFReportingToolPreview::FormDestroy() { TFormML::FormDestroy(); }
void TFReportingToolPreview::OpenReportData() {}
// A single space is appended after the stored statement, so "select 1" comes back as "select 1 ".
QString TFReportingToolPreview::AdoText() const { return FFinalSql + QLatin1Char(' '); }
void TFReportingToolPreview::SetFinalSql(const QString &Sql) { FFinalSql = Sql; }
bool TFReportingToolPreview::gridMode() const { return false; }
void TFReportingToolPreview::setGridMode(bool) {}
void TFReportingToolPreview::GridSortChanged() {}
bool TFReportingToolPreview::GridFilterChanged() { return true; }
void TFReportingToolPreview::Filtrele() {}
void TFReportingToolPreview::Onizle() {}
void TFReportingToolPreview::Yazdir() {}
void TFReportingToolPreview::Pdf() {}
void TFReportingToolPreview::ExcelGonder() {}
void TFReportingToolPreview::WebSayfasi() {}
void TFReportingToolPreview::SayfaAyarlari() {}
void TFReportingToolPreview::GorunumuKaydet() {}
void TFReportingToolPreview::RestoreView(int, bool) {}
void TFReportingToolPreview::OzelTasarim() {}
void TFReportingToolPreview::Dinamik(int) {}
void TFReportingToolPreview::Durdur() {}
void TFReportingToolPreview::MailGonder() {}
void TFReportingToolPreview::ReloadSheet() {}
void TFReportingToolPreview::SaveSheet() {}
void TFReportingToolPreview::Tasarla() {}
void TFReportingToolPreview::ShowPage(int) {}
int TFReportingToolPreview::activePage() const { return 0; }
void TFReportingToolPreview::UpdateViewActions() {}
void TFReportingToolPreview::ZoomComboChanged(const QString &) {}
void TFReportingToolPreview::WriteZoomBack() {}
QString TFReportingToolPreview::SheetFileName() const { return {}; }

// A reference to one static, so assigning through it changes the delay for every later caller. It
// starts at 4000 ms.
int &TFReportingToolPreview::ShellOpenDelayMs()
{
    static int ms = 4000;
    return ms;
}

// Shared and writable in the same way; it starts at 1000 ms.
int &TFReportingToolPreview::CloseWaitMs()
{
    static int ms = 1000;
    return ms;
}

void TFReportingToolPreview::buildRibbon() {}
void TFReportingToolPreview::buildPages() {}
void TFReportingToolPreview::buildStatusBar() {}
void TFReportingToolPreview::onProgressStart() {}
void TFReportingToolPreview::onProgress(int, int, int) {}
void TFReportingToolPreview::onProgressStop() {}
void TFReportingToolPreview::updateFrActions() {}
void TFReportingToolPreview::openAdo() {}
void TFReportingToolPreview::openQ() {}
void TFReportingToolPreview::shellOpenLater(const QString &) {}
void TFReportingToolPreview::applyColumnCaptions() {}
void TFReportingToolPreview::cancelEngine() {}

// Must run before anything calls the PreviewShowReport hook, or the hook stays empty. The window
// that ShowReport returns is dropped. The designer pointer is passed on by reference, so a change
// ShowReport makes to it reaches the hook's caller.
void InstallPreviewHooks()
{
    reportingHooks().PreviewShowReport = [](TNorReportDesigner *&Designer, TfrmFilter *Filter,
                                            bool ReloadCopy, int ReportType) {
        TFReportingToolPreview::ShowReport(Designer, Filter, ReloadCopy, ReportType);
    };
}

} // namespace nv::reporting
