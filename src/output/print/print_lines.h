#pragma once
// Text printing on the printer's canvas: the report's lines one by one, the title block in
// bold, the column titles repeated after each page end with a page footer, and the questions
// that turn a wide report to landscape and a narrow one back.
#include <QString>
#include <QStringList>

namespace nv::print {
class LinePrinter;
}

namespace nv::output
{

struct PrintLinesOptions {
    QString linesPerPage;   // ESS (no number: 75)
    QString fontSize;       // EFB (no number: 9)
    QString fontName;       // "Windows Çıktısındaki Font Adı"
    bool landscape = false;
    bool fixedPitch = false;
};

// Prints the lines; a page length below 4 (as set, or after the reduction by 3) gives no page
// ends and no closing footer.
void PrintLines(const QStringList &lines, print::LinePrinter &printer,
                const PrintLinesOptions &options);

// The width of a report: the longest of its first 16 lines.
int ReportWidth(const QStringList &lines);
// The two orientation questions of the Windows print; `landscape` is changed by the answers.
// `limit` is the landscape limit's setting (no number: 105), `fontSize` EFB (no number: 9).
void AskOrientation(const QStringList &lines, const QString &limit, const QString &fontSize,
                    bool &landscape);

} // namespace nv::output
