/*
 * Writes a grid view into an .xlsx worksheet. exportWorkbook begins the save before fillWorksheet
 * runs. fillWorksheet writes a bold caption row, then writes each row the export walk yields and
 * flushes the finished rows. Number formats come from excelFormatOf once per column, as plain
 * formats for records and bold ones for group footers and the footer.
 */
#include "platform/grid/xlsx/grid_xlsx_export.h"

#include "platform/grid/model/grid_log.h"
#include "platform/text/formats.h"
#include "platform/xlsx/xlsx_writer.h"

#include <QDateTime>

namespace nv::grid
{

namespace
{
// Returns the text unchanged up to the limit; a longer text is logged with its cell name and cut
// to its first workbookCellLimit characters.
QString cut(const QString &text, int row, int col)
{
    if (text.size() <= workbookCellLimit)
        return text;
    qCWarning(lcGrid) << "workbook cell" << xlsx::cellName(row, col) << "cut from" << text.size()
                      << "to" << workbookCellLimit << "characters";
    return text.left(workbookCellLimit);
}

bool isNumber(const QVariant &v)
{
    return fmt::isNumberVariant(v);
}
} // namespace

QString excelFormatOf(db::FieldKind kind, const QString &displayFormat)
{
    if (displayFormat.isEmpty()) {
        switch (kind) {
        case db::FieldKind::DateTime:
            return QStringLiteral("dd.mm.yyyy hh:mm");
        case db::FieldKind::Date:
            return QStringLiteral("dd.mm.yyyy");
        case db::FieldKind::Time:
            return QStringLiteral("hh:mm");
        default:
            return {};
        }
    }
    if (!db::isDateKind(kind))
        return displayFormat;
    // Delphi's nn becomes mm and ampm becomes AM/PM, without case, so "dd.mm.yyyy hh:nn ampm"
    // gives "dd.mm.yyyy hh:mm AM/PM".
    QString f = displayFormat;
    return f.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive)
        .replace(QStringLiteral("ampm"), QStringLiteral("AM/PM"), Qt::CaseInsensitive);
}

int fillWorksheet(xlsx::Workbook &book, xlsx::Worksheet &sheet, const GridController &view,
                  const ExportOptions &options)
{
    const QList<ExportColumn> columns = exportColumns(view);
    const int bold = book.format(xlsx::Format{.bold = true});
    const int groupFormat = book.format(xlsx::Format{.bold = true, .fill = 0xDDDDDD});
    std::vector<int> cellFormats, sumFormats;
    for (int c = 0; c < columns.size(); ++c) {
        const QString f = excelFormatOf(columns[c].kind, columns[c].displayFormat);
        // Record cells take format 0 when the column has no number format, while sum cells always
        // get their own bold format.
        cellFormats.push_back(f.isEmpty() ? 0 : book.format(xlsx::Format{.numberFormat = f}));
        sumFormats.push_back(book.format(xlsx::Format{
            .bold = true, .numberFormat = f.isEmpty() ? std::nullopt : std::optional(f)}));
        sheet.writeText(0, c, cut(columns[c].caption, 0, c), bold);
        // The column's width divided by 7: a width of 140 gives 20, and any width under 56 is
        // raised to 8.
        sheet.setColumnWidth(c, std::max(8.0, columns[c].width / 7.0));
    }
    int row = 1;
    // The walk is asked for typed values so that numbers and dates reach the sheet as such,
    // whatever the caller's options say.
    ExportOptions typed = options;
    typed.typedCells = true;
    walkExport(view, typed, [&](const ExportRow &r) {
        if (r.kind == ExportRow::Kind::Group) {
            // A group row fills only the first column, indented four spaces per level, so a level
            // 2 caption starts with eight spaces.
            sheet.writeText(row, 0, cut(QString(r.level * 4, u' ') + r.caption, row, 0),
                            groupFormat);
            ++row;
            return;
        }
        const bool sums = r.kind != ExportRow::Kind::Record;
        for (int c = 0; c < int(r.cells.size()); ++c) {
            const QVariant &v = r.cells[size_t(c)].value;
            if (v.isNull() || !v.isValid())
                continue;
            const int format = sums ? sumFormats[size_t(c)] : cellFormats[size_t(c)];
            const int id = v.metaType().id();
            // A date is written as the start of its day, so date and date-time columns both go
            // through writeDateTime.
            if (id == QMetaType::QDateTime || id == QMetaType::QDate)
                sheet.writeDateTime(row, c,
                                    id == QMetaType::QDate ? v.toDate().startOfDay()
                                                           : v.toDateTime(),
                                    format);
            else if (isNumber(v))
                sheet.writeNumber(row, c, v.toDouble(), format);
            else if (id == QMetaType::Bool)
                sheet.writeText(row, c, r.cells[size_t(c)].text, format);
            else
                sheet.writeText(row, c, cut(v.toString(), row, c), format);
        }
        // Rows above the next one are complete and can be flushed. The count returned includes the
        // caption row, so a header and three records give 4.
        ++row;
        sheet.flushRowsBefore(row);
    });
    return row;
}

void exportWorkbook(const GridController &view, const QString &path, const ExportOptions &options,
                    const QString &sheetName)
{
    xlsx::Workbook book;
    xlsx::Worksheet &sheet = book.addWorksheet(sheetName);
    // Rows go to the file as they are written: the book never holds the whole view.
    book.beginSave(path);
    fillWorksheet(book, sheet, view, options);
    book.save(path);
}

} // namespace nv::grid
