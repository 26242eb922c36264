/*
 * Sends prepared pages to a printer or a PDF file. pageRange turns the job's page numbers from 1
 * into an inclusive range of page indexes from 0; printPrepared resolves the printer, sets up a
 * QPrinter and hands the range and the job's progress to printReport. printWithPrompt seeds the
 * printer prompt from the job and the first page's orientation, copies the choices back into the
 * job on Ok and prints through printPrepared.
 */
#include "platform/report/report_print.h"

#include "platform/error.h"
#include "platform/print/printer_list.h"
#include "platform/report/report_render.h"
#include "platform/ui/prompt.h"

#include <QPrinter>

namespace nv::report {

namespace {
// The job's pages, from 1; 0 to 0: all. Throws when the range holds no page of the report.
std::pair<int, int> pageRange(const PreparedReport &report, const PrintJob &job)
{
    // With 5 pages, from 2 to 9 gives indexes 1 to 4, from 0 to 3 gives 0 to 2, and from 7 to 0
    // gives 6 to 4, which throws.
    const int count = int(report.pages.size());
    int first = 0;
    int last = count - 1;
    if (job.fromPage > 0 || job.toPage > 0) {
        first = std::max(1, job.fromPage) - 1;
        last = job.toPage > 0 ? std::min(count, job.toPage) - 1 : count - 1;
        if (first > last)
            throw Error(QStringLiteral("The pages %1 to %2 are not in the report")
                            .arg(job.fromPage)
                            .arg(job.toPage));
    }
    return {first, last};
}
} // namespace

void printPrepared(const PreparedReport &report, const PrintJob &job)
{
    // A PDF file needs no printer; a printer must be installed even for an empty report.
    const bool toFile = !job.outputFile.isEmpty();
    const QString listed = toFile ? QString()
                                  : print::installedPrinter(job.printerName,
                                                            print::defaultPrinterName(),
                                                            print::printerNames());
    // Returns before pageRange, so an empty report never reaches the range check and prints
    // nothing.
    if (report.pages.empty())
        return;
    const auto [first, last] = pageRange(report, job);
    QPrinter printer(QPrinter::HighResolution);
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(job.outputFile);
    } else {
        printer.setPrinterName(listed);
        printer.setOutputFormat(QPrinter::NativeFormat);
        // Copies below 1 are printed once.
        printer.setCopyCount(std::max(1, job.copies));
    }
    printer.setDocName(job.documentName);
    printReport(report, printer, first, last, job.progress);
}

bool printWithPrompt(const PreparedReport &report, PrintJob job, const QString &title)
{
    prompt::PrinterChoice choice;
    // An empty printer name opens the prompt on the default printer.
    choice.printerName = job.printerName.isEmpty() ? print::defaultPrinterName() : job.printerName;
    choice.copies = job.copies;
    choice.fromPage = job.fromPage;
    choice.toPage = job.toPage;
    choice.landscape = !report.pages.empty() &&
                       report.pages.front().orientation == Orientation::Landscape;
    // On a cancel the job is not touched and nothing prints; a chosen output file sends the job to
    // PDF in printPrepared.
    if (!prompt::askPrinter(choice, title))
        return false;
    job.printerName = choice.printerName;
    job.outputFile = choice.outputFile;
    job.copies = choice.copies;
    job.fromPage = choice.fromPage;
    job.toPage = choice.toPage;
    printPrepared(report, job);
    return true;
}

} // namespace nv::report
