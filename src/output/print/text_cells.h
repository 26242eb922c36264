#pragma once
// The pieces of a text template line: value cells ("[" to the first "]" after it) with their
// markers, printer-code groups ("<027015>"), and the fitting of a value to its cell.
#include <QList>
#include <QString>

namespace nv::output
{

enum class LineKind { Fixed, Detail };
enum class CellAlign { Left, Right, Centre };

struct TemplateCell {
    qsizetype pos = 0;   // the "[" in the line
    qsizetype width = 0; // "[" to "]", both included
    QString text;        // the cell as written
    CellAlign align = CellAlign::Left;
    int decimals = -1; // chosen by the marker; -1 when none chose
    int totalDecimals =
        0; // of the column's totals: the "~" digit (2 without one), 2 for "$", "€", "BA"
    bool totalled = false;
    bool words = false; // "%": the amount in words
    bool groupKey = false;
    bool subgroupKey = false;
    bool rowNumber = false;
    bool computed = false;          // "&NNoNN"
    bool runningDifference = false; // "&&NNoNN"
    bool balance = false;           // "BA" in a computed cell
    double scale = 1;               // "*M", "/M"
    // A computed cell's columns and operator; valid only when both columns are numbers.
    bool columnsValid = false;
    int columnA = 0;
    int columnB = 0;
    QChar op;
    // The field or variable named: blanks and ":" with the character after it removed.
    QString name;
};

// The cells of `line` from the left. The scan ends where the first "]" left stands before the
// first "[" left (the rest of the line keeps its text).
QList<TemplateCell> FindCells(const QString &line, LineKind kind);

// The number with thousands separators and `decimals` decimals, in the program's separators.
QString NumberText(double value, int decimals);
// A value made exactly `width` wide: a number too long for the cell fills it with "*", a text
// is cut; then aligned and padded with blanks; "[" and "]" become blanks.
QString FitToCell(const QString &value, qsizetype width, CellAlign align, bool number);

// `line` with each printer-code group replaced by its characters: the group's characters turn
// into blanks and the decoded codes go in where its "<" stood (codes of 128 and above as their
// carriers, printer_codes.h). Three digits make one code (0 to
// 255); at the first three characters that make none, `failed` is set and the codes decoded so
// far are kept. The scan ends where the first ">" left stands before the first "<" left.
QString DecodePrinterCodes(const QString &line, bool &failed);

} // namespace nv::output
