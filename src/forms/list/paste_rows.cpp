#include "forms/list/paste_rows.h"

namespace nv::forms
{

namespace
{

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Skips one line break at `i` (CR LF counts as one).
qsizetype skipLineBreak(const QString &text, qsizetype i)
{
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        return i + 2;
    return i + 1;
}

// Reads a quoted cell starting at the quote at `i`; its text into `cell` and the position after
// the closing quote, or -1 when the quote is never closed.
qsizetype readQuoted(const QString &text, qsizetype i, QString &cell)
{
    QString value;
    for (qsizetype j = i + 1; j < text.size(); ++j) {
        if (text[j] != u'"') {
            value += text[j];
            continue;
        }
        if (j + 1 < text.size() && text[j + 1] == u'"') {
            value += u'"';
            ++j;
            continue;
        }
        cell = value;
        return j + 1;
    }
    return -1;
}

} // namespace

QList<QStringList> PastedRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool cellStart = true;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (cellStart && c == u'"') {
            cellStart = false;
            const qsizetype after = readQuoted(text, i, cell);
            if (after >= 0) {
                i = after;
                continue;
            }
        }
        cellStart = false;
        if (c == u'\t') {
            row << cell;
            cell.clear();
            cellStart = true;
            ++i;
        } else if (isLineBreak(c)) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStart = true;
            i = skipLineBreak(text, i);
        } else {
            cell += c;
            ++i;
        }
    }
    // A last line without its line break.
    if (!cellStart || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

} // namespace nv::forms
