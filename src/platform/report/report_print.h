#pragma once
// Printing prepared pages over CUPS: to a named printer without a dialog, or through the
// printer prompt (printer, copies, page range).
#include "platform/report/prepared_report.h"

#include <QString>
#include <functional>

namespace nv::report {

struct PrintJob {
    QString printerName; // empty: the default printer
    QString outputFile;  // a PDF file written instead of printing (empty: the printer)
    QString documentName;
    int copies = 1;
    int fromPage = 0; // from 1; 0 to 0: all pages
    int toPage = 0;
    // After each page: pages done and their count; false stops the job.
    std::function<bool(int done, int count)> progress;
};

// Prints the job's pages. Throws nv::Error naming a printer CUPS does not list (and then no
// job is sent), or one that cannot start.
void printPrepared(const PreparedReport &report, const PrintJob &job);

// Asks with the printer prompt, starting at the job's printer (the default one when empty),
// then prints the choice; false when the prompt was cancelled. Throws as printPrepared.
bool printWithPrompt(const PreparedReport &report, PrintJob job, const QString &title = {});

} // namespace nv::report
