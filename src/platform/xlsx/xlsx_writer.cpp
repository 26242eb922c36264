/*
 * Holds a workbook in memory until libxlsxwriter writes it. Each Worksheet keeps rows of cells
 * from m_firstRow on, its merges and its column settings. The Workbook keeps the sheets and a list
 * of distinct formats whose indices are the format ids the cells store. Every write is checked
 * against Excel's limits and sheet-name rules and throws Error on a breach. While the book is
 * streaming, rows below m_firstRow are already in the file, so changing or merging them throws.
 * Column widths can be fitted from an estimate of each cell's printed width.
 */
#include "platform/xlsx/xlsx_writer.h"

#include "platform/error.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace nv::xlsx {

namespace {

// Excel's sheet limits: rows, columns, characters in a cell, and column width in characters.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxText = 32767;
constexpr double kMaxWidth = 255;

void checkCell(int row, int col)
{
    // Takes 0-based indices; the message reports them 1-based.
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        throw Error(QStringLiteral("Excel sayfasında böyle bir hücre yok (satır %1, sütun %2)")
                        .arg(row + 1)
                        .arg(col + 1));
}

template <class T>
void over(std::optional<T> &target, const std::optional<T> &value)
{
    // A patch field that is empty leaves the target's value as it was.
    if (value)
        target = value;
}

// Excel's day number of a date and time (the 1900 system, with its 29 February 1900); no value
// for a date before 1900.
std::optional<double> excelSerial(const QDateTime &value)
{
    // Counting from 30 December 1899 gives 2 for 1 January 1900, which the correction turns into
    // Excel's 1. 1 March 1900 counts 61 and is left as 61. The time adds the fraction of the day,
    // so noon adds 0.5.
    static const QDate epoch(1899, 12, 30);
    const QDate d = value.date();
    qint64 days = epoch.daysTo(d);
    if (days < 0)
        return std::nullopt;
    if (days > 0 && days < 61) // before 1 March 1900 Excel counts one day less
        --days;
    const QTime t = value.time();
    return double(days) + double(t.msecsSinceStartOfDay()) / 86400000.0;
}

// How many characters a number takes as a format shows it.
int numberWidth(double value, const QString &format)
{
    // With no format, the width is the length of an 11-significant-digit rendering. With a date or
    // time code, the width is the format's own length.
    if (format.isEmpty())
        return int(QString::number(value, 'g', 11).size());
    static const QRegularExpression dateCodes(QStringLiteral("[dDyYhHsS]"));
    if (format.contains(dateCodes))
        return int(format.size());
    const int point = int(format.indexOf(u'.'));
    int decimals = 0;
    if (point >= 0)
        while (point + 1 + decimals < format.size()
               && (format[point + 1 + decimals] == u'0' || format[point + 1 + decimals] == u'#'))
            ++decimals;
    // For example, -1234.5 with "#,##0.00" gives 2 decimals and "1234.50" (7 characters). The
    // minus sign adds 1 and one thousands separator adds 1, for 9 in all, which is above the 3
    // zero placeholders.
    QString digits = QString::number(std::abs(value), 'f', decimals);
    int width = int(digits.size()) + (value < 0 ? 1 : 0);
    if (format.contains(u',')) {
        const int whole = int(point >= 0 ? digits.indexOf(u'.') : digits.size());
        width += std::max(0, (whole - 1) / 3);
    }
    const int padded = int(format.count(u'0'));
    return std::max(width, padded);
}

} // namespace

Format Format::patched(const Format &p) const
{
    // Each field that is set in p replaces this format's value; every other field is kept.
    Format f = *this;
    over(f.fontName, p.fontName);
    over(f.fontSize, p.fontSize);
    over(f.bold, p.bold);
    over(f.fontColor, p.fontColor);
    over(f.fill, p.fill);
    over(f.align, p.align);
    over(f.numberFormat, p.numberFormat);
    over(f.top, p.top);
    over(f.bottom, p.bottom);
    over(f.left, p.left);
    over(f.right, p.right);
    return f;
}

Range Range::parse(const QString &reference)
{
    // Accepts one cell or a range, with optional $ signs and letters in either case. Ends given in
    // reverse order are swapped, so "$c$5:a2" gives columns 0 to 2 and rows 1 to 4. Row 0, as in
    // "A0", becomes -1 and throws in checkCell.
    static const QRegularExpression re(
        QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})(?::\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7}))?$"));
    const auto m = re.match(reference.trimmed());
    if (!m.hasMatch())
        throw Error(QStringLiteral("Geçersiz hücre aralığı: ") + reference);
    auto col = [](const QString &letters) {
        // The letters are read as bijective base 26: "AB" gives 1×26 + 2 = 28, which becomes index
        // 27.
        int n = 0;
        for (const QChar c : letters)
            n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
        return n - 1;
    };
    Range r;
    r.firstCol = col(m.captured(1));
    r.firstRow = m.captured(2).toInt() - 1;
    r.lastCol = m.captured(3).isEmpty() ? r.firstCol : col(m.captured(3));
    r.lastRow = m.captured(4).isEmpty() ? r.firstRow : m.captured(4).toInt() - 1;
    if (r.lastRow < r.firstRow)
        std::swap(r.firstRow, r.lastRow);
    if (r.lastCol < r.firstCol)
        std::swap(r.firstCol, r.lastCol);
    checkCell(r.firstRow, r.firstCol);
    checkCell(r.lastRow, r.lastCol);
    return r;
}

QString columnLetters(int col)
{
    QString s;
    // This is the inverse of the parse above: index 27 gives n 28, which yields 'B' and then 'A',
    // so "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

QString cellName(int row, int col)
{
    return columnLetters(col) + QString::number(row + 1);
}

QString sheetNameProblem(const QString &name)
{
    // An empty result means the name is acceptable. The checks cover Excel's rules: a name that is
    // not empty, at most 31 characters, none of the listed characters, and no apostrophe at either
    // end.
    if (name.isEmpty())
        return QStringLiteral("Excel sayfa adı boş olamaz");
    if (name.size() > 31)
        return QStringLiteral("Excel sayfa adı 31 karakterden uzun olamaz: ") + name;
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return QStringLiteral("Excel sayfa adında %1 karakteri olamaz: %2").arg(c, name);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("Excel sayfa adı kesme işaretiyle başlayıp bitemez: ") + name;
    return {};
}

// --- worksheet -------------------------------------------------------------------------------

void Worksheet::setName(const QString &name)
{
    if (const QString problem = sheetNameProblem(name); !problem.isEmpty())
        throw Error(problem);
    // nameTaken skips this sheet, so setting the sheet's own name again passes. While saving, even
    // a change of case throws, because the sheet is already in the file under its old name.
    if (m_book->nameTaken(name, this))
        throw Error(QStringLiteral("Bu adda bir Excel sayfası zaten var: ") + name);
    if (m_book->saving() && name != m_name)
        throw Error(QStringLiteral("Yazılmakta olan Excel sayfasının adı değiştirilemez: ")
                    + m_name);
    m_name = name;
}

Worksheet::Cell &Worksheet::cell(int row, int col)
{
    checkCell(row, col);
    // Rows are stored relative to m_firstRow, and the row and its cells grow on demand.
    // m_columnCount records the widest row for fitColumnWidths.
    if (row < m_firstRow)
        throw Error(QStringLiteral("Excel sayfasının %1 hücresi dosyaya yazıldı, değiştirilemez")
                        .arg(cellName(row, col)));
    if (row >= rowCount())
        m_rows.resize(size_t(row - m_firstRow) + 1);
    auto &cells = m_rows[size_t(row - m_firstRow)];
    if (col >= int(cells.size()))
        cells.resize(size_t(col) + 1);
    m_columnCount = std::max(m_columnCount, col + 1);
    return cells[size_t(col)];
}

const Worksheet::Cell *Worksheet::find(int row, int col) const
{
    // This never grows the sheet. A row that is already written, a row past the stored ones, or a
    // column past the row's cells gives null.
    if (row < m_firstRow || row >= rowCount())
        return nullptr;
    const auto &cells = m_rows[size_t(row - m_firstRow)];
    if (col < 0 || col >= int(cells.size()))
        return nullptr;
    return &cells[size_t(col)];
}

void Worksheet::put(int row, int col, CellKind kind, double number, QString text, int format)
{
    // kFormatKept keeps the cell's current format. Any other id must already exist in the book.
    // The check comes before cell(), so a bad id leaves the sheet unchanged.
    if (format != kFormatKept && (format < 0 || format >= int(m_book->m_formats.size())))
        throw Error(QStringLiteral("Excel biçimi tanımlı değil: %1").arg(format));
    Cell &c = cell(row, col);
    c.kind = kind;
    c.number = number;
    c.text = std::move(text);
    if (format != kFormatKept)
        c.format = format;
}

void Worksheet::writeText(int row, int col, const QString &text, int format)
{
    if (text.size() > kMaxText)
        throw Error(QStringLiteral("%1 hücresine yazılan metin 32767 karakterden uzun")
                        .arg(cellName(row, col)));
    put(row, col, CellKind::Text, 0, text, format);
}

void Worksheet::writeNumber(int row, int col, double value, int format)
{
    // An infinite or NaN value becomes a blank cell that keeps its format.
    if (!std::isfinite(value))
        put(row, col, CellKind::Blank, 0, {}, format);
    else
        put(row, col, CellKind::Number, value, {}, format);
}

void Worksheet::writeDateTime(int row, int col, const QDateTime &value, int format)
{
    if (!value.isValid()) {
        put(row, col, CellKind::Blank, 0, {}, format);
        return;
    }
    // A valid date before the serial range is stored as text instead of a number.
    if (const auto serial = excelSerial(value))
        put(row, col, CellKind::Number, *serial, {}, format);
    else
        put(row, col, CellKind::Text, 0, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            format);
}

void Worksheet::writeFormula(int row, int col, const QString &formula, double cachedResult,
                             int format)
{
    // A non-finite cached result is stored as 0.
    put(row, col, CellKind::Formula, std::isfinite(cachedResult) ? cachedResult : 0, formula,
        format);
}

void Worksheet::writeBlank(int row, int col, int format)
{
    put(row, col, CellKind::Blank, 0, {}, format);
}

void Worksheet::applyFormat(const Range &range, const Format &patch)
{
    checkCell(range.firstRow, range.firstCol);
    checkCell(range.lastRow, range.lastCol);
    // Each distinct format id is patched and looked up once. For example, 100 cells that share id
    // 2 cost one patched() call and one format() search.
    QHash<int, int> patchedIds; // a format id and the id of it patched
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            Cell &cl = cell(r, c);
            auto it = patchedIds.find(cl.format);
            if (it == patchedIds.end())
                it = patchedIds.insert(cl.format,
                                       m_book->format(m_book->formatOf(cl.format).patched(patch)));
            cl.format = it.value();
            // Empty cells become Blank so that the new format is still written to the file.
            if (cl.kind == CellKind::Empty)
                cl.kind = CellKind::Blank;
        }
    }
}

void Worksheet::merge(const Range &range)
{
    checkCell(range.firstRow, range.firstCol);
    checkCell(range.lastRow, range.lastCol);
    // Two ranges overlap when they intersect on both rows and columns, so touching but separate
    // ranges pass.
    for (const Range &m : m_merges)
        if (range.firstRow <= m.lastRow && m.firstRow <= range.lastRow
            && range.firstCol <= m.lastCol && m.firstCol <= range.lastCol)
            throw Error(QStringLiteral("Birleştirilen hücreler başka bir birleştirmeyle çakışıyor: ")
                        + cellName(range.firstRow, range.firstCol) + u':'
                        + cellName(range.lastRow, range.lastCol));
    if (range.firstRow < m_firstRow)
        throw Error(QStringLiteral("Excel sayfasının %1 hücresi dosyaya yazıldı, birleştirilemez")
                        .arg(cellName(range.firstRow, range.firstCol)));
    if (m_book->saving() && range.firstRow != range.lastRow)
        throw Error(QStringLiteral("Yazılmakta olan Excel sayfasında birden çok satır "
                                   "birleştirilemez: ")
                    + cellName(range.firstRow, range.firstCol) + u':'
                    + cellName(range.lastRow, range.lastCol));
    // Touching the last cell makes the sheet reach the merged area, so rowCount and m_columnCount
    // cover it.
    cell(range.lastRow, range.lastCol);
    m_merges.push_back(range);
}

Worksheet::Column &Worksheet::column(int col)
{
    // Row 0 is given only so that the column alone is checked against Excel's limit.
    checkCell(0, col);
    if (col >= int(m_columns.size()))
        m_columns.resize(size_t(col) + 1);
    return m_columns[size_t(col)];
}

void Worksheet::setColumnWidth(int col, double width)
{
    // A width outside 0 to 255 is clamped into that range.
    column(col).width = std::clamp(width, 0.0, kMaxWidth);
}

void Worksheet::setColumnHidden(int firstCol, int lastCol, bool hidden)
{
    // When firstCol is greater than lastCol, nothing changes.
    for (int c = firstCol; c <= lastCol; ++c)
        column(c).hidden = hidden;
}

double Worksheet::widthOf(const Cell &cl) const
{
    if (cl.kind == CellKind::Empty || cl.kind == CellKind::Blank)
        return 0;
    const Format &f = m_book->formatOf(cl.format);
    int chars = 0;
    if (cl.kind == CellKind::Text)
        chars = int(cl.text.size());
    else
        chars = numberWidth(cl.number, f.numberFormat.value_or(QString()));
    // This is an estimate: characters, scaled by font size over 11 and by 1.1 when bold, plus 1.
    // For example, 10 characters in bold 14-point give 10 × 14/11 × 1.1 + 1 = 15.
    const double scale = f.fontSize.value_or(11.0) / 11.0 * (f.bold.value_or(false) ? 1.1 : 1.0);
    return chars * scale + 1.0;
}

double Worksheet::fittedWidth(int row, int col) const
{
    const Cell *c = find(row, col);
    return c ? widthOf(*c) : 0;
}

void Worksheet::fitColumnWidths()
{
    // Only rows still in memory are measured, and columns with no width above 0 keep their
    // setting. m_columnCount bounds every row's length, so widths[c] stays in range.
    std::vector<double> widths(size_t(m_columnCount), 0.0);
    for (const auto &cells : m_rows)
        for (size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(cells[c]));
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            setColumnWidth(int(c), widths[c]);
}

std::optional<double> Worksheet::columnWidth(int col) const
{
    if (col < 0 || col >= int(m_columns.size()))
        return std::nullopt;
    return m_columns[size_t(col)].width;
}

bool Worksheet::columnHidden(int col) const
{
    return col >= 0 && col < int(m_columns.size()) && m_columns[size_t(col)].hidden;
}

CellKind Worksheet::kind(int row, int col) const
{
    const Cell *c = find(row, col);
    return c ? c->kind : CellKind::Empty;
}

double Worksheet::number(int row, int col) const
{
    const Cell *c = find(row, col);
    // A cell that is not a number or formula, or that is missing, gives 0. A formula gives its
    // cached result.
    return c && (c->kind == CellKind::Number || c->kind == CellKind::Formula) ? c->number : 0;
}

QString Worksheet::text(int row, int col) const
{
    const Cell *c = find(row, col);
    // A formula gives its formula text.
    return c && (c->kind == CellKind::Text || c->kind == CellKind::Formula) ? c->text : QString();
}

int Worksheet::formatAt(int row, int col) const
{
    const Cell *c = find(row, col);
    // Missing cells report 0, the default format.
    return c ? c->format : 0;
}

// --- workbook --------------------------------------------------------------------------------

Worksheet &Workbook::addWorksheet(const QString &name)
{
    if (const QString problem = sheetNameProblem(name); !problem.isEmpty())
        throw Error(problem);
    if (nameTaken(name, nullptr))
        throw Error(QStringLiteral("Bu adda bir Excel sayfası zaten var: ") + name);
    // Sheets are held by pointer, so the reference returned stays valid as the list grows. While
    // saving, the new sheet is added to the file at once, which keeps the file's sheet list
    // parallel to this one.
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(this, name)));
    if (m_saving)
        addToFile(*m_sheets.back());
    return *m_sheets.back();
}

bool Workbook::nameTaken(const QString &name, const Worksheet *except) const
{
    return std::any_of(m_sheets.begin(), m_sheets.end(), [&](const auto &s) {
        // Names are compared without regard to case, so "Data" and "DATA" clash.
        return s.get() != except && s->name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

int Workbook::format(const Format &f)
{
    // An equal format reuses its existing id, so each distinct format is stored once. The search
    // is linear over all formats.
    const auto it = std::find(m_formats.begin(), m_formats.end(), f);
    if (it != m_formats.end())
        return int(it - m_formats.begin());
    m_formats.push_back(f);
    return int(m_formats.size()) - 1;
}

} // namespace nv::xlsx
