#pragma once
// Output's module state: what the central data module holds in the original but core cannot
// link (its Excel exporter, its spooler component and the like), and the hooks that later
// parts of output install, in one struct with a reset so that tests start clean.
#include "output/values/excel_settings.h"
#include "platform/net/smtp_client.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace nv::db {
class Connection;
class DataSet;
}
namespace nv::print {
class TTranPrn;
}

namespace nv::output {

class TFDosCikti;
class TFCikti;
class TFFastReport3;
class TFRaporTas;

// What the dispatcher hands the layout-report host.
struct LayoutReportCall
{
    enum class Kind {
        TextForm, // the template's text form as a layout (ShowTextFormReport)
        Layout,   // a ".FR3" layout of the FR3 folder (RunFR3Report)
    };
    Kind kind = Kind::TextForm;
    QString name;                   // the template name, or the layout's name
    db::DataSet *dataSet = nullptr; // the header dataset, or the detail dataset
};

struct OutputState
{
    // --- Excel and CSV export ------------------------------------------------------------
    ExcelRprSettings ExcelRpr;
    // The wait before a written CSV file is opened, in milliseconds; empty: the thread sleeps.
    std::function<void(int ms)> openDelay;
    // --- printing ------------------------------------------------------------------------
    // The central module's spooler component (stored silent: DefaultMessage false).
    std::unique_ptr<print::TTranPrn> TranPrn1;
    // The printer choice window of the running output, and the text report window.
    QPointer<TFDosCikti> FDosCikti;
    QPointer<TFCikti> FCikti;
    // --- layout reports ------------------------------------------------------------------
    // The layout-report host's one entry for the dispatcher. Empty until the host is
    // installed; the dispatcher then says that no layout report is available.
    std::function<void(const LayoutReportCall &call)> layoutReport;
    // The layout-report host of the running report (FFastReport3), and the name of the report
    // being run (the mail subject's, the design button's hint).
    QPointer<TFFastReport3> FFastReport3;
    QString currentReportName;
    // --- the legacy report designer -------------------------------------------------------
    QPointer<TFRaporTas> FRaporTas;
    // The file last chosen in the central module's shared open dialog.
    QString openDialogFileName;
    // --- file transfer with the maker's server (installed by the transfer window) ---------
    // File lists hold "\" between folder and file and ";" between entries; folders are
    // relative to the program folder.
    struct TransferHooks
    {
        std::function<bool(const QString &files, const QString &folder)> FtpdenDosyaIndir;
        std::function<bool(const QString &files, const QString &folder)> FtpyeDosyaYukle;
        std::function<bool(const QString &remoteFolder, const QString &localFolder)>
            FtpdenDizinIndir;
        // Whether a server to transfer with is configured; unset: taken as configured.
        std::function<bool()> serverConfigured;
    } transfer;
    // --- e-mail (the central module's MailMessage and SMTP) --------------------------------
    net::SmtpMessage MailMessage;
    // Made by ConfigureSmtp; its connection stays open between the mails of a run.
    std::unique_ptr<net::SmtpClient> SMTP;
    // The client's time-outs (tests shorten them).
    int mailConnectTimeoutMs = 30000;
    int mailTotalTimeoutMs = 120000;
    // --- charts --------------------------------------------------------------------------
    // The central module's chart data source; empty: FSDM->q (GrafikDataSet).
    QPointer<db::DataSet> dsGrafik;
    // --- the reporting tool, for the legacy report window (installed by the tool) ----------
    struct ReportToolHooks
    {
        // The GUID (as text) of the definition that replaces an RPR file, empty when none.
        std::function<QString(const QString &rprFileName, bool includeCentral)>
            FindReportByRprName;
        std::function<void(const QString &guid)> ShowReport;
        // A new definition converted from the RPR file, with `connection` as its report and
        // list connection; the caller frees it.
        std::function<std::unique_ptr<QObject>(int module, const QString &path, QWidget *parent,
                                               db::Connection *connection)>
            CreateNewReportFromRprFile;
        std::function<void(QObject *definition, const QString &database)> DesignReport;
    } reportTool;
};

OutputState &outputState();
void resetOutputState();

// The dataset the chart data source points at: dsGrafik, else the shared query FSDM->q (null
// without a data module).
db::DataSet *GrafikDataSet();

// The wait of `ms` before a written file is opened: openDelay, else the thread sleeps.
void WaitBeforeOpening(int ms);

// The central module's TranPrn1, made when first used.
print::TTranPrn &TranPrn1();

} // namespace nv::output
