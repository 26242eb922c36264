/*
 * Wraps a Report and an engine bound to it, and tracks whether the engine's prepared pages still
 * match the layout. A load, a source binding or a designer run clears that flag, and preview,
 * print and export prepare first only when it is clear. Failures become text through fail().
 */
#include "platform/report/band_report.h"

#include "platform/error.h"
#include "platform/report/report_file.h"
#include "platform/report/report_print.h"

#include <QFileInfo>

namespace nv::report {

// The engine is built over m_report, so m_report has to be declared before m_engine, as it is, for
// the reference to name a constructed report.
BandReport::BandReport() : m_engine(m_report) {}

BandReport::~BandReport() = default;

// Later errors of the same call do not replace the first; it returns false so callers can return
// it directly.
bool BandReport::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool BandReport::load(const QString &path)
{
    m_error.clear();
    try {
        loadReport(m_report, path);
    } catch (const Error &e) {
        return fail(e.message());
    }
    // Only a successful load drops the prepared pages and renames the job; m_name is the base
    // name, e.g. /r/sales.v2.fr3 gives sales.v2.
    m_prepared = false;
    m_name = QFileInfo(path).completeBaseName();
    return true;
}

void BandReport::bindSource(const QString &name, ReportDataSource *source)
{
    m_engine.bindSource(name, source);
    m_prepared = false;
}

bool BandReport::prepare()
{
    m_error.clear();
    m_prepared = m_engine.prepare();
    if (!m_prepared)
        return fail(m_engine.wasCancelled() ? QStringLiteral("The report was cancelled")
                                            : m_engine.errorText());
    return true;
}

bool BandReport::ensurePrepared()
{
    return m_prepared || prepare();
}

bool BandReport::preview(const PreviewButtons &buttons)
{
    m_error.clear();
    if (!ensurePrepared())
        return false;
    ReportPreviewWindow window(m_engine, buttons);
    if (designHook)
        window.setDesignHook(designHook);
    else
        window.setDesignHook([this](Report &) { design(designerOptions); });
    window.run();
    return true;
}

int BandReport::design(const DesignerOptions &options)
{
    m_error.clear();
    ReportDesigner designer(m_engine, options);
    const int result = designer.run();
    m_prepared = false;
    return result;
}

bool BandReport::print(const QString &printerName)
{
    m_error.clear();
    if (!ensurePrepared())
        return false;
    try {
        PrintJob job;
        job.printerName = printerName;
        job.documentName = m_name;
        // A blank name goes to the printer prompt, whose result is returned as is, with no error
        // text set here.
        if (printerName.trimmed().isEmpty())
            return printWithPrompt(prepared(), job);
        printPrepared(prepared(), job);
    } catch (const Error &e) {
        return fail(e.message());
    }
    return true;
}

bool BandReport::exportTo(const QString &formatName, const QString &path,
                          const ExportOptions &options)
{
    m_error.clear();
    // Cleared first, so a failed export lists no files from an earlier one.
    m_exported.clear();
    ExportFormat format;
    // The format name is checked before preparing, so an unknown name costs no preparation.
    if (!exportFormatFromName(formatName, &format))
        return fail(QStringLiteral("\"%1\" is no export format").arg(formatName));
    if (!ensurePrepared())
        return false;
    try {
        m_exported = exportReport(prepared(), format, path, options);
    } catch (const Error &e) {
        return fail(e.message());
    }
    return true;
}

} // namespace nv::report
