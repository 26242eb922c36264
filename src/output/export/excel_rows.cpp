// What the Excel exporter writes from a dataset: column titles, rows, the summary row, and the
// heading block over them.
#include "output/export/excel_export.h"

#include "core/data/values.h"
#include "output/values/output_values.h"
#include "platform/error.h"
#include "platform/text/formats.h"

namespace nv::output {

using db::FieldKind;

namespace {

// The fill used instead of a style's back colour when backColours is false.
constexpr xlsx::Rgb White = 0xFFFFFF;
constexpr xlsx::Rgb Navy = 0x000080;
// Rows 1 to 3 belong to WriteExcelHeading. Streaming needs the title row to lie below them.
constexpr int HeadingRows = 3;

enum class CellType { Text, Boolean, Number, Date, Time, DateTime, Blank };

// Integer and float kinds are tested before the switch, so every numeric kind is written as a
// number and summed. Blob fields become blank cells.
CellType cellType(FieldKind k)
{
    if (db::isIntegerKind(k) || db::isFloatKind(k))
        return CellType::Number;
    switch (k) {
    case FieldKind::Boolean:
        return CellType::Boolean;
    case FieldKind::Date:
        return CellType::Date;
    case FieldKind::Time:
        return CellType::Time;
    case FieldKind::DateTime:
        return CellType::DateTime;
    case FieldKind::Blob:
        return CellType::Blank;
    default:
        return CellType::Text;
    }
}

// A style with no back colour gets no fill at all. One with a back colour gets that colour, or
// white when backColours is false. doubleLine adds a double top border.
xlsx::Format styleFormat(const ExcelRprStyle &s, bool backColours)
{
    xlsx::Format f;
    f.fontName = s.fontName;
    f.fontSize = s.fontSize;
    f.bold = s.bold;
    f.fontColor = s.fontColor;
    if (s.backColor)
        f.fill = backColours ? *s.backColor : White;
    if (s.doubleLine)
        f.top = xlsx::Border::Double;
    return f;
}

// A field's display format as an Excel number format, when it is one for numbers.
QString numberFormatOf(const db::Field &f)
{
    // Accepted only when the format is made wholly of # 0 . , ; - and blank. So "#,##0.00" passes,
    // while "0.00 TL" gives an empty result and the column keeps the plain data format.
    const QString &d = f.displayFormat;
    if (d.isEmpty())
        return {};
    for (const QChar c : d)
        if (c != u'#' && c != u'0' && c != u'.' && c != u',' && c != u';' && c != u'-'
            && c != u' ')
            return {};
    return d;
}

// Restores a dataset's row and its controls however the walk over it ends.
class WalkGuard
{
public:
    // Row id 0 means there is no row to go back to. A forward-only dataset records 0 and is left
    // wherever the walk stopped.
    explicit WalkGuard(db::DataSet &ds) : m_ds(ds), m_row(ds.forwardOnly() ? 0 : ds.rowId())
    {
        m_ds.disableControls();
    }
    ~WalkGuard()
    {
        // A failing gotoRowId is swallowed so that enableControls still runs.
        try {
            if (m_row)
                m_ds.gotoRowId(m_row);
        } catch (...) {
        }
        m_ds.enableControls();
    }
    WalkGuard(const WalkGuard &) = delete;
    WalkGuard &operator=(const WalkGuard &) = delete;

private:
    db::DataSet &m_ds;
    qint64 m_row;
};

} // namespace

QString ExcelColumnName(int index)
{
    if (index <= 0)
        return QStringLiteral("A");
    if (index >= 703)
        return QStringLiteral("ZZ");
    auto letter = [](int n) { return QChar(u'A' + n - 1); };
    if (index <= 26)
        return QString(letter(index));
    // 28 gives first 1 and second 2, so "AB". 52 gives second 0, which becomes first 1 and second
    // 26, so "AZ". 702 gives 27 and 0, which become 26 and 26, so "ZZ".
    int first = index / 26;
    int second = index % 26;
    if (second == 0) {
        --first;
        second = 26;
    }
    return QString(letter(first)) + letter(second);
}

QString ExcelColumnName2(int index)
{
    // Same letters as ExcelColumnName for every index.
    return ExcelColumnName(index);
}

ExcelRowsWritten WriteExcelRows(xlsx::Workbook &book, xlsx::Worksheet &sheet, db::DataSet &ds,
                                const QList<db::Field *> &fields,
                                const ExcelRprSettings &settings, bool backColours)
{
    // Refused while closed because the walk below moves the dataset.
    if (!ds.isActive())
        throw Error(QStringLiteral("Excel'e aktarılacak veri kümesi açık değil"));
    const int count = int(fields.size());
    // The handler is told how many columns are about to be written, before any cell is written.
    if (settings.onGetFieldCount)
        settings.onGetFieldCount(count);

    // The settings count rows from 1, while the sheet writer counts from 0.
    const int titleRow = settings.titleRow - 1;
    const int dataRow = settings.dataRow - 1;
    const xlsx::Format data = styleFormat(settings.data, backColours);
    // book.format returns an index that each cell refers to. dataWith returns the index of the
    // data style with a number format of its own.
    const int titleFormat = book.format(styleFormat(settings.title, backColours));
    const int dataFormat = book.format(data);
    auto dataWith = [&](const QString &numberFormat) {
        xlsx::Format f = data;
        f.numberFormat = numberFormat;
        return book.format(f);
    };
    const int dateFormat = dataWith(QStringLiteral("dd.mm.yyyy"));
    const int timeFormat = dataWith(QStringLiteral("hh:mm:ss"));
    const int dateTimeFormat = dataWith(QStringLiteral("dd.mm.yyyy hh:mm:ss"));

    struct Column
    {
        db::Field *field;
        CellType type;
        int format;
        double sum = 0;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(count));
    for (int c = 0; c < count; ++c) {
        db::Field *f = fields[c];
        const CellType type = cellType(f->dataType());
        int format = dataFormat;
        // Only Number, Date and Time columns fix their format here. DateTime columns pick one per
        // value below, and Boolean and Text columns keep the data format.
        if (type == CellType::Number) {
            if (const QString nf = numberFormatOf(*f); !nf.isEmpty())
                format = dataWith(nf);
        } else if (type == CellType::Date) {
            format = dateFormat;
        } else if (type == CellType::Time) {
            format = timeFormat;
        }
        columns.push_back({f, type, format});
        sheet.writeText(titleRow, c, f->displayName(), titleFormat);
    }
    // The widths the rows ask for, measured before each row goes to the file.
    std::vector<double> widths(size_t(count), 0.0);
    const auto measure = [&](int row) {
        for (int c = 0; c < count; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], sheet.fittedWidth(row, c));
    };
    measure(titleRow);

    int rows = 0;
    {
        WalkGuard guard(ds);
        // A forward-only dataset cannot move back, so it is read from its current row. Any other
        // dataset starts from its first row.
        if (!ds.forwardOnly())
            ds.first();
        for (; !ds.eof(); ds.next(), ++rows) {
            const int row = dataRow + rows;
            for (int c = 0; c < count; ++c) {
                Column &col = columns[size_t(c)];
                const QVariant v = col.field->value();
                // A null value or a blob column gets a blank cell that still carries the column's
                // format. It adds nothing to the column's sum.
                if (v.isNull() || col.type == CellType::Blank) {
                    sheet.writeBlank(row, c, col.format);
                    continue;
                }
                switch (col.type) {
                case CellType::Text:
                    sheet.writeText(row, c, v.toString(), col.format);
                    break;
                case CellType::Boolean:
                    // Booleans are written as the field's display text for the value, not as TRUE
                    // or FALSE.
                    sheet.writeText(row, c, col.field->displayTextOf(v), col.format);
                    break;
                case CellType::Number: {
                    const double d = v.toDouble();
                    col.sum += d;
                    sheet.writeNumber(row, c, d, col.format);
                    break;
                }
                case CellType::DateTime: {
                    const QDateTime dt = v.toDateTime();
                    sheet.writeDateTime(row, c, dt,
                                        dt.time() == QTime(0, 0) ? dateFormat : dateTimeFormat);
                    break;
                }
                case CellType::Date:
                case CellType::Time:
                    sheet.writeDateTime(row, c, v.toDateTime(), col.format);
                    break;
                case CellType::Blank:
                    break;
                }
            }
            measure(row);
            // Marks every row up to this one as complete. Widths were taken just above, while the
            // row was still in the sheet.
            sheet.flushRowsBefore(row + 1);
        }
    }

    // Only when summing is on and at least one row was read. With settings.dataRow 6 and 4 rows,
    // column C gets =SUM(C6:C9) on sheet row 10. col.sum is stored as the cached result, and the
    // cell keeps the column's number format in the summary style.
    if (settings.summing && rows > 0) {
        const int summaryFormat = book.format(styleFormat(settings.summary, backColours));
        const int row = dataRow + rows;
        for (int c = 0; c < count; ++c) {
            const Column &col = columns[size_t(c)];
            if (col.type != CellType::Number) {
                sheet.writeBlank(row, c, summaryFormat);
                continue;
            }
            const QString letters = xlsx::columnLetters(c);
            const QString formula = QStringLiteral("=SUM(%1%2:%1%3)")
                                        .arg(letters)
                                        .arg(dataRow + 1)
                                        .arg(dataRow + rows);
            xlsx::Format f = book.formatOf(summaryFormat);
            f.numberFormat = book.formatOf(col.format).numberFormat;
            sheet.writeFormula(row, c, formula, col.sum, book.format(f));
        }
        measure(row);
    }
    // A column whose measured width stayed 0 keeps the sheet's default width.
    if (settings.fitWidths)
        for (int c = 0; c < count; ++c)
            if (widths[size_t(c)] > 0)
                sheet.setColumnWidth(c, widths[size_t(c)]);
    return {count, rows};
}

ExcelRowsWritten SaveExcelRows(const QString &path, const QString &sheetName, db::DataSet &ds,
                               const QList<db::Field *> &fields, const ExcelRprSettings &settings,
                               bool backColours, const QString &title,
                               const ExcelReformat &reformat)
{
    xlsx::Workbook book;
    xlsx::Worksheet &sheet = book.addWorksheet(sheetName);
    // Streamed when the titles and rows lie below the heading block, in order.
    const bool streamed = !reformat && settings.titleRow > HeadingRows
                          && settings.dataRow > settings.titleRow;
    ExcelRowsWritten written;
    if (streamed) {
        // The file is opened before any row is written, so flushed rows have somewhere to go.
        book.beginSave(path);
        WriteExcelHeading(sheet, int(fields.size()), title);
        written = WriteExcelRows(book, sheet, ds, fields, settings, backColours);
    } else {
        written = WriteExcelRows(book, sheet, ds, fields, settings, backColours);
        // The heading is written after the rows here, using the column count WriteExcelRows
        // returned. reformat runs last, so FormatLedger's column E writes on rows 1, 2 and 4 land
        // over the finished heading.
        WriteExcelHeading(sheet, written.fields, title);
        if (reformat)
            reformat(sheet, written.rows);
    }
    book.save(path);
    return written;
}

void WriteExcelHeading(xlsx::Worksheet &sheet, int fieldCount, const QString &title)
{
    const core::DataModuleValues &v = core::gv();
    // The 0-based column of the last field, found through its letters. For 5 fields, "E1" gives
    // column 4.
    const int last = xlsx::Range::parse(ExcelColumnName(fieldCount) + u'1').firstCol;
    const QDateTime now = ReportNow();
    xlsx::Format small;
    small.fontSize = 8;
    xlsx::Format right;
    right.align = xlsx::HAlign::Right;

    sheet.writeText(0, 0, v.ProductName);
    // Size 8 covers A to Z on rows 1 and 2 whatever the field count. The title row is sized the
    // same way below.
    sheet.applyFormat(QStringLiteral("A1:Z1"), small);
    sheet.writeText(1, 0, v.CompanyTitle);
    sheet.applyFormat(QStringLiteral("A2:Z2"), small);
    sheet.writeText(0, last, fmt::shortDate(now.date()));
    sheet.applyFormat({0, last, 0, last}, right);
    sheet.writeText(1, last, fmt::longTime(now.time()));
    sheet.applyFormat({1, last, 1, last}, right);

    // Row 3 is merged from A to the last field's column and centred, so the title sits over the
    // columns that were written.
    const xlsx::Range heading{2, 0, 2, last};
    sheet.writeText(2, 0, title.trimmed());
    sheet.merge(heading);
    xlsx::Format centred;
    centred.align = xlsx::HAlign::Center;
    sheet.applyFormat(heading, centred);
    xlsx::Format big;
    big.fontSize = 14;
    big.fontColor = Navy;
    sheet.applyFormat(QStringLiteral("A3:Z3"), big);
}

} // namespace nv::output
