/*
 * Prints report lines on a LinePrinter page by page, and AskOrientation can turn the print to
 * landscape first, based on ReportWidth. Lines print in bold until the first line made only of
 * dashes. That line and the one above it become the titles repeated after each page end. Page ends
 * start only after such a line has been seen. Each page end writes a blank line, the footer and a
 * new page. The closing footer first fills the last page with blank lines.
 */
#include "output/print/print_lines.h"

#include "core/data/logs.h"
#include "platform/text/translate.h"
#include "platform/print/line_printer.h"

#include <algorithm>

namespace nv::output
{

namespace {

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Whether the line, without its blanks, is made of `c` only.
bool madeOf(const QString &line, QChar c)
{
    QString s = line;
    s.remove(u' ');
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [c](QChar x) { return x == c; });
}

int pageLength(const PrintLinesOptions &o)
{
    const int l = numberOr(o.linesPerPage, 75);
    // Landscape scales the count by 210/297, so 75 lines give 53.
    return o.landscape ? l * 210 / 297 : l;
}

void footer(print::LinePrinter &p, int page)
{
    p.setBold(true);
    p.writeLine(QStringLiteral(" ___________"));
    p.writeLine(QStringLiteral(" Sayfa : ") + QString::number(page) + u' ');
}

} // namespace

void PrintLines(const QStringList &lines, print::LinePrinter &p, const PrintLinesOptions &o)
{
    int l = pageLength(o);
    const int size = numberOr(o.fontSize, 9);
    p.setFont(o.fontName, size, o.fixedPitch);
    p.setBold(true);
    bool titles = false;
    QString title1, title2;
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString &line = lines[i];
        // i is the index in the caller's list, and after the first break l is the page length less
        // 3. With 75, breaks fall at 75, 144 and 216, and the footers read 1, 2 and 3.
        if (titles && l >= 4 && i > 0 && i % l == 0) {
            p.writeLine(QString());
            footer(p, int((i - 1) / l + 1));
            p.newPage();
            // A break before the last line prints no titles.
            if (i != count - 1) {
                for (int k = 0; k < 3; ++k)
                    p.writeLine(QString());
                p.writeLine(title1);
                p.writeLine(title2);
            }
            p.setBold(false);
            p.setFont(o.fontName, size, o.fixedPitch);
            l = pageLength(o) - 3;
        }
        // After the titles are set, a line made only of "=" turns bold back on for itself and the
        // lines after it.
        if (titles && madeOf(line, u'='))
            p.setBold(true);
        p.writeLine(line);
        if (madeOf(line, u'-')) {
            title1 = i > 0 ? lines[i - 1] : QString();
            title2 = line;
            titles = true;
            p.setBold(false);
            p.setFont(o.fontName, size, o.fixedPitch);
        }
    }
    if (titles && l >= 4) {
        // With l = 72 and 100 lines, b = 28, so 42 blank lines come before a footer reading page
        // 2. A remainder within 3 of l gets no closing footer.
        const int b = int(count % l);
        if (b < l - 3) {
            for (int k = 0; k < l - b - 2; ++k)
                p.writeLine(QString());
            footer(p, int((count - 1) / l + 1));
        }
    }
    p.end();
}

int ReportWidth(const QStringList &lines)
{
    qsizetype width = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(16, lines.size()); ++i)
        width = std::max(width, lines[i].size());
    return int(width);
}

void AskOrientation(const QStringList &lines, const QString &limitText, const QString &fontSize,
                    bool &landscape)
{
    const int width = ReportWidth(lines);
    const int limit = numberOr(limitText, 105);
    // At most one of the two questions is asked: after a yes here the width is above the limit, so
    // the second test fails. A width equal to the limit asks nothing.
    if (!landscape && width > limit
        && core::Confirm(QString::number(width) + QStringLiteral(" : ")
                         + core::Translate(QStringLiteral(
                             "Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"))))
        landscape = true;
    if (landscape && width < limit && numberOr(fontSize, 9) < 10
        && core::Confirm(QString::number(width) + QStringLiteral(" : ")
                         + core::Translate(QStringLiteral(
                             "Rapor genişliği dikey baskı için uygun , dikey baskı yapılsın mı ? "))))
        landscape = false;
}

} // namespace nv::output
