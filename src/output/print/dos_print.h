#pragma once
// DOS printing: report lines with the printer's control characters, paged, written once in the
// OEM code page to a print file in Temp ("Dokum" + n + ".Txt") and sent to the printer chosen in
// the printer choice window as a raw job. Bills for receipt printers have a page rule of their
// own and may print part by part.
#include <QString>
#include <QStringList>

namespace nv::output
{

// The paging of a DOS print file. A page length below 2 gives no page breaks.
struct DosPaging {
    bool condensed = true;     // SI at the end of the first line
    int pageLength = 55;       // N
    bool finalFormFeed = true; // a last line holding FF
};

// Pages `lines` in place: page breaks (FF) every N - 1 lines with the titles after each; without
// a first title, the titles are the line above the first line holding "-- --" or "--  --" (from
// line 3 on) and that line.
void PageDosLines(QStringList &lines, const QString &title1, const QString &title2,
                  const DosPaging &paging);
// The bill's paging: the first break after line M, then every M - 15 lines, each FF followed
// by `pageCommand`. First pages of 15 lines or less give no page breaks.
void PageBillLines(QStringList &lines, const QString &title1, const QString &title2,
                   const DosPaging &paging, int firstPage, const QString &pageCommand);

// The paging settings of section "Printer" of this computer.
DosPaging DosPagingSettings();

// The print file's bytes: each line in the OEM code page (carriers as their bytes), CR LF after
// each.
QByteArray DosPrintBytes(const QStringList &lines);
// Creates the first print file "Dokum" + n + ".Txt" in `folder` that can be made (n from 0) and
// writes `bytes` to it; after 1,000 numbers an error names the folder. Returns its path.
QString WriteDosPrintFile(const QString &folder, const QByteArray &bytes);
// The first free name of the pattern in `folder` (prefix + n + suffix) that can be written, the
// file made; the same bound.
QString CreateNumberedFile(const QString &folder, const QString &prefix, const QString &suffix);

// Steps 1 to 6 of the DOS print and the file written; the file's path (empty for no lines).
QString MakeDosPrintFile(QStringList &lines, const QString &title1, const QString &title2);

// Prints the lines on the printer chosen in the printer choice window. A failed print shows the
// component's error with CUPS's reason; false when nothing printed.
bool PrintDosFile(QStringList &lines, const QString &title1, const QString &title2);
// The bill printer: the bill's paging, printed whole or part by part with a box between parts.
bool PrintAdisyon(QStringList &lines, const QString &title1, const QString &title2);
// The receipt printer's page command: "<027099048004>" decoded.
QString ParsePrinterCodes();
// The same for a code text of the caller's; a text that is no three-digit codes shows the
// printer-code error.
QString ParsePrinterCodes(const QString &codes);

// Sends a file through the central module's TranPrn1 to `printer`; a failure is shown.
bool SendPrintFile(const QString &file, const QString &printer);

} // namespace nv::output
