#pragma once
// The legacy report designer's rules without its window: the SQL run's refusals and date
// forms, the print template generated from the grid's columns, the table structure text, the
// editor's two text commands, the English translation walk over a template, and the sentence
// rows it records.
#include "platform/db/field_kind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace nv::db {
class Connection;
}

namespace nv::output {

// --- the SQL run ---------------------------------------------------------------------------

// True when the first line may not run here: it names PTARIH, USER or CONFIG, or FOLYOISL
// together with DELETE or UPDATE (in upper case).
bool IsRefusedDesignerSql(const QString &firstLine);
// The designer's date forms: " BUGUN " becomes " " + date + " ", "=BUGUN " and "=BUGUN" before
// ")" become "=" + date + " " (the ")" stays), ">BUGUN " becomes ">" + date + " ".
QString ApplyDesignerDateForms(const QString &text, const QString &dateSql);
// A query: "SELECT" starts within the first four characters, or "TRANSFORM" within the first
// nine (upper case); anything else runs as a command.
bool IsDesignerQuery(const QString &text);

// --- the generated template ----------------------------------------------------------------

struct TemplateColumn
{
    QString fieldName;
    QString caption;
    db::FieldKind kind = db::FieldKind::Unknown;
    int pixels = 0; // the grid column's width
};

// The field as its cell prints it: ">" + name + ":N" for whole numbers and Booleans, "$" +
// name + ":N" for other numbers, name + ":D" for dates and times, else the name.
QString TemplateFieldMark(const QString &fieldName, db::FieldKind kind);
// The column's width in characters: pixels / 8, 20 above 167 pixels, at least the marked
// name's length + 2.
int TemplateColumnWidth(int pixels, const QString &mark);
// The lines appended to the editor: the heading block, the caption line, the ruler and the
// detail line over the columns wider than 7 pixels.
QStringList GenerateTemplate(const QList<TemplateColumn> &columns);

// --- table structure -----------------------------------------------------------------------

struct StructureField
{
    QString name;
    db::FieldKind kind = db::FieldKind::Unknown;
    int size = 0;
};

// The type a structure line names: "String(n)", "SmallInt", "Integer", ... "UnKnown".
QString StructureTypeName(db::FieldKind kind, int size);
// The table name, two empty lines, the two heading lines and one line per field.
QStringList TableStructureLines(const QString &table, const QList<StructureField> &fields);

// --- editing -------------------------------------------------------------------------------

// Every line break of the text becomes a blank (the editor's paragraph separators included).
QString JoinedLines(const QString &text);

// --- translation ---------------------------------------------------------------------------

// `text` fitted to `length`: padded with at most 18 blanks when shorter, cut when longer.
QString FitTranslation(const QString &text, int length);

// The English walk over the editor's lines: the ruler is the first line holding "----", the
// caption line the one above it. Unless the caption line is blank: each ruler column's caption
// is translated in place, the last one up to the line's end; the line three above the ruler
// (the title) becomes half its length in blanks (at most 45) and its translation; the words of
// the lines from four above the ruler up to the second line are translated where they stand.
// `translate` gives a text's translation fitted to the text's length. Lines are changed as the
// walk goes, so what was translated before a failure stays. False when there is no ruler or
// the caption line is blank.
bool TranslateTemplateLines(QStringList &lines,
                            const std::function<QString(const QString &text)> &translate);

// Records the translation of a sentence key: the LANGSENT row found or inserted (its
// generated LANGSENTID read back), the row of the language in LANGSENTD updated or inserted,
// marked translated; in one transaction.
void StoreSentenceTranslation(db::Connection &setup, const QString &key,
                              const QString &languageCode, const QString &translation);

} // namespace nv::output
