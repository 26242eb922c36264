/*
 * Splits a template line into bracketed value cells, reads each cell's markers into a
 * TemplateCell, fits formatted values back to a cell's width, and replaces printer-code groups
 * with their characters. FindCells and DecodePrinterCodes both search a working copy in which each
 * found group is blanked, so the next search starts clear while positions stay those of the line.
 * readMarkers sets alignment, decimals and totals from the first character, then the scale, then
 * either a row number, a computed cell or the name.
 */
#include "output/print/text_cells.h"

#include "output/print/printer_codes.h"
#include "platform/text/formats.h"

#include <cmath>

namespace nv::output
{

namespace
{

// The first opener and the first closer of `s` from `start` when the closer comes after the
// opener.
bool nextGroup(const QString &s, QChar open, QChar close, qsizetype &from, qsizetype &to,
               qsizetype start = 0)
{
    // The closer is searched from `start`, not from the opener, so a "]" before the first "[" ends
    // the scan: "a]b[c]" gives no cell.
    from = s.indexOf(open, start);
    to = s.indexOf(close, start);
    return from >= 0 && to > from;
}

bool twoDigits(const QString &s, qsizetype at, int &out)
{
    // Only ASCII digits count, because isDigit also accepts the digits of other scripts.
    if (at < 0 || at + 2 > s.size() || !s[at].isDigit() || !s[at + 1].isDigit() ||
        s[at].unicode() > 127 || s[at + 1].unicode() > 127)
        return false;
    out = s[at].digitValue() * 10 + s[at + 1].digitValue();
    return true;
}

int digitOr(const QString &s, qsizetype at, int fallback, bool &consumed)
{
    consumed = at < s.size() && s[at] >= u'0' && s[at] <= u'9';
    return consumed ? s[at].digitValue() : fallback;
}

QString cellName(QString rest)
{
    rest.remove(QLatin1String("*M"));
    rest.remove(QLatin1String("/M"));
    rest.remove(u' ');
    // Each ":" is removed with the character after it. The search resumes at `c` because the
    // removal shifts the next character there: "AD:1SOY" becomes "ADSOY".
    for (qsizetype c = rest.indexOf(u':'); c >= 0; c = rest.indexOf(u':', c))
        rest.remove(c, 2);
    return rest;
}

// Reads the markers of a cell; `inner` is the text between the brackets.
void readMarkers(TemplateCell &cell, const QString &inner, LineKind kind)
{
    const bool detail = kind == LineKind::Detail;
    const QChar m = inner.isEmpty() ? QChar() : inner[0];
    qsizetype used = 0;
    bool digit = false;
    if (m == u'>') {
        cell.align = CellAlign::Right;
        used = 1;
    } else if (m == u'~') {
        cell.align = CellAlign::Right;
        // "~3" on a detail line gives 3 decimals and 3 for totals. A bare "~" gives 0 on a detail
        // line or 2 on a fixed line, while totals keep 2.
        cell.decimals = digitOr(inner, 1, detail ? 0 : 2, digit);
        cell.totalDecimals = digit ? cell.decimals : 2;
        cell.totalled = detail;
        used = digit ? 2 : 1;
    } else if (m == u'$' || m == u'€') {
        cell.align = CellAlign::Right;
        cell.decimals = 2;
        cell.totalDecimals = 2;
        cell.totalled = detail;
        used = 1;
    } else if (m == u':') {
        cell.align = CellAlign::Centre;
        used = 1;
    } else if (detail && m == u'+') {
        cell.align = CellAlign::Right;
        cell.totalled = true;
        used = 1;
    } else if (detail && m == u'|') {
        cell.align = CellAlign::Right;
        cell.decimals = digitOr(inner, 1, 0, digit);
        used = digit ? 2 : 1;
    } else if (detail && m == u'^') {
        cell.groupKey = true;
        used = 1;
    } else if (detail && m == u'_') {
        cell.subgroupKey = true;
        used = 1;
    } else if (!detail && m == u'%') {
        cell.words = true;
        used = 1;
    }
    if (inner.contains(QLatin1String("*M")))
        cell.scale = 1e6;
    else if (inner.contains(QLatin1String("/M")))
        cell.scale = 1e-6;
    // A "#" after the marker makes a row-number cell, which gets no name.
    if (detail && inner.size() > 1 && inner[1] == u'#') {
        cell.rowNumber = true;
        return;
    }
    if (detail && inner.size() > 1 && inner[1] == u'&') {
        cell.computed = true;
        cell.runningDifference = inner.size() > 2 && inner[2] == u'&';
        const qsizetype at = cell.runningDifference ? 3 : 2;
        // For inner "+&03-05", `at` is 2, columnA is 3, op is "-" and columnB is 5; the "+" has
        // already made it totalled.
        cell.columnsValid =
            twoDigits(inner, at, cell.columnA) && twoDigits(inner, at + 3, cell.columnB);
        cell.op = at + 2 < inner.size() ? inner[at + 2] : QChar();
        cell.balance = inner.contains(QLatin1String("BA"));
        if (cell.balance)
            cell.totalDecimals = 2;
        return;
    }
    cell.name = cellName(inner.mid(used));
}

} // namespace

QList<TemplateCell> FindCells(const QString &line, LineKind kind)
{
    QList<TemplateCell> cells;
    QString rest = line;
    qsizetype from = 0, to = 0;
    while (nextGroup(rest, u'[', u']', from, to)) {
        TemplateCell cell;
        cell.pos = from;
        cell.width = to - from + 1;
        cell.text = line.mid(from, cell.width);
        readMarkers(cell, cell.text.mid(1, cell.width - 2), kind);
        cells << cell;
        // Blanking the found cell lets the next search reach the next cell while `pos` stays the
        // cell's place in the original line.
        rest.replace(from, cell.width, QString(cell.width, u' '));
    }
    return cells;
}

QString NumberText(double value, int decimals)
{
    return fmt::formatFloat(fmt::thousandsFormat(decimals), value);
}

QString FitToCell(const QString &value, qsizetype width, CellAlign align, bool number)
{
    // Only numbers turn into stars: "123456" in width 5 gives "*****", while a text of that length
    // is cut to "12345".
    QString v = number && value.size() > width ? QString(width, u'*') : value.left(width);
    switch (align) {
    case CellAlign::Right:
        v = v.rightJustified(width);
        break;
    case CellAlign::Centre:
        // Centre puts the odd blank on the left: "ab" in width 5 gives two blanks, "ab", then one
        // blank.
        v = QString((width - v.size() + 1) / 2, u' ') + v;
        v = v.leftJustified(width);
        break;
    case CellAlign::Left:
        v = v.leftJustified(width);
        break;
    }
    v.replace(u'[', u' ');
    v.replace(u']', u' ');
    return v;
}

QString DecodePrinterCodes(const QString &line, bool &failed)
{
    failed = false;
    QString out = line;
    qsizetype from = 0, to = 0, start = 0;
    // The search goes on after the codes put in, which may themselves be "<" or ">".
    while (nextGroup(out, u'<', u'>', from, to, start)) {
        // "<027 015>" gives digits "027015" and codes 27 and 15. The group's nine characters
        // become blanks and the two codes go in at its "<", so the line grows by two.
        QString digits = out.mid(from + 1, to - from - 1);
        digits.remove(u' ');
        out.replace(from, to - from + 1, QString(to - from + 1, u' '));
        QString codes;
        for (qsizetype i = 0; i < digits.size(); i += 3) {
            const QString three = digits.mid(i, 3);
            bool ok = true;
            for (QChar c : three)
                ok = ok && c >= u'0' && c <= u'9';
            // Only digits are checked, so a short last piece such as "27" still makes code 27,
            // while "2a" gives -1 and fails.
            const int code = ok ? three.toInt() : -1;
            if (code < 0 || code > 255) {
                failed = true;
                break;
            }
            codes += PrinterCodeChar(code);
        }
        out.insert(from, codes);
        start = from + codes.size();
    }
    return out;
}

} // namespace nv::output
