#pragma once
// RPR report files: the report's SQL on line 1, an optional output-type line, then the text
// print template; and what the report window takes from the template (its title, the fields
// the detail lines print and their kinds). The legacy designer and the reporting tool's
// conversion read the files through these too.
#include <QString>
#include <QStringList>

#include <optional>

namespace nv::output {

struct RprFile
{
    QString sql;                    // line 1
    std::optional<int> outputType;  // line 2 when it reads as an integer without its blanks
    QStringList templateLines;      // the rest: the print template
};

enum class RprFieldKind { Text, Number, Date };

// The file's lines (a byte-order mark decides the encoding, else the ANSI code page); nothing
// when there is no such file. Throws nv::FileRefused as ReadTemplateFile does.
std::optional<QStringList> ReadRprLines(const QString &path);
// Writes the lines as the report files (and report menus) are written: UTF-8 with a byte-order
// mark, each line ended by CR LF. Throws nv::Error when the file cannot be written.
void WriteRprLines(const QString &path, const QStringList &lines);
// The parts of a file's lines; an empty list gives an empty file.
RprFile ParseRprLines(const QStringList &lines);

// The last line whose upper-case form (a to z only) names a list or a report, trimmed; empty
// when none does.
QString RprTitle(const QStringList &templateLines);
// True for a template line that holds both "{" and "}".
bool IsRprDetailLine(const QString &line);
// The field of one bracketed cell's text (without the brackets): the markers and blanks
// removed, a ":" and the character after it removed; empty for a cell that names no field
// (a "#" cell, or a name that is no plain identifier).
QString RprCellField(const QString &cell);
// The fields of the detail lines (of every line when `everyLine`), in order, repeats kept.
QStringList RprFields(const QStringList &templateLines, bool everyLine);
// A number when the template names the field as a whole word directly followed by ":N", a date
// by ":D", else text.
RprFieldKind RprKindOf(const QStringList &templateLines, const QString &field);

// The letters a to z upper case; every other character stays (the template rules read so).
QString UpperLatinLetters(const QString &text);
// A letter, a digit or "_".
bool IsFieldNameChar(QChar c);
// True for letters, digits and "_" only (not empty).
bool IsPlainFieldName(const QString &name);
// True for a report whose file name holds ".SBL" (any case): every template line is a detail.
bool IsSblReport(const QString &reportName);
// The report's layout file name: the name before ".RPR" (any case) + ".FR3"; a name without
// ".RPR" keeps its base name before its last dot, so "Rapor" gives "Rapor.FR3".
QString RprLayoutName(const QString &reportName);

} // namespace nv::output
