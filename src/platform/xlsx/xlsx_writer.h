#pragma once
// An .xlsx workbook held in memory and written with libxlsxwriter: worksheets of typed cells,
// formats, merges, column widths and hidden columns. As with a spreadsheet program's
// automation, cells and formats can be changed and read back until the book is saved; a format
// applied to a range changes only the properties it names. A text is always written as a
// string, never as a formula, whatever its first character.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace nv::xlsx {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

enum class HAlign { General, Left, Center, Right };
enum class Border { None, Thin, Double };

// The properties of a cell's look; an unset property is the book's default (Calibri 11).
struct Format
{
    std::optional<QString> fontName = std::nullopt;
    std::optional<double> fontSize = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<Rgb> fontColor = std::nullopt;
    std::optional<Rgb> fill = std::nullopt; // a solid fill
    std::optional<HAlign> align = std::nullopt;
    std::optional<QString> numberFormat = std::nullopt; // Excel's codes: "#,##0.00", "dd.mm.yyyy"
    std::optional<Border> top = std::nullopt, bottom = std::nullopt, left = std::nullopt,
                          right = std::nullopt;

    // This format with the properties `patch` sets put over it.
    Format patched(const Format &patch) const;
    bool operator==(const Format &other) const = default;
};

// Zero-based, inclusive.
struct Range
{
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;
    // "A1" or "A3:Z3"; an error for anything else.
    static Range parse(const QString &reference);
};

// Column letters of a zero-based column: 0 "A", 25 "Z", 26 "AA".
QString columnLetters(int col);
// "A1" of a zero-based row and column.
QString cellName(int row, int col);
// Why Excel refuses a worksheet name (empty, longer than 31 characters, one of []:*?/\, an
// apostrophe at either end); empty when the name is fine.
QString sheetNameProblem(const QString &name);

enum class CellKind { Empty, Blank, Text, Number, Formula };

class Workbook;

class Worksheet
{
public:
    const QString &name() const { return m_name; }
    // Refuses a name Excel refuses, or one another sheet of the book has (without case), and
    // any new name while the book is being saved.
    void setName(const QString &name);

    // `format` is an id of Workbook::format; kFormatKept keeps the cell's present format
    // (the default one for a new cell), as a value set through automation does.
    static constexpr int kFormatKept = -1;
    void writeText(int row, int col, const QString &text, int format = kFormatKept);
    void writeNumber(int row, int col, double value, int format = kFormatKept);
    // A date and time as Excel's day number; the format gives its look. Dates Excel cannot hold
    // (before 1900) are written as text "yyyy-MM-dd HH:mm:ss"; an invalid one as a blank.
    void writeDateTime(int row, int col, const QDateTime &value, int format = kFormatKept);
    // A formula ("=SUM(A6:A9)") with the result a viewer shows until it recalculates.
    void writeFormula(int row, int col, const QString &formula, double cachedResult,
                      int format = kFormatKept);
    // An empty cell that keeps a format.
    void writeBlank(int row, int col, int format = kFormatKept);

    // Puts `patch` over the format of every cell of the range, empty ones included.
    void applyFormat(const Range &range, const Format &patch);
    void applyFormat(const QString &reference, const Format &patch)
    {
        applyFormat(Range::parse(reference), patch);
    }
    // Merges the range; the first cell's value and format stand for the whole range. While the
    // book is being saved a merge keeps to one row.
    void merge(const Range &range);

    // While the book is being saved (Workbook::beginSave), hands the rows above `row` to the
    // file and frees them: they take no more cells, formats or merges, and read as empty.
    // Nothing to do while the book is not being saved.
    void flushRowsBefore(int row);
    // Rows handed to the file so far.
    int flushedRows() const { return m_firstRow; }

    void setColumnWidth(int col, double width);
    void setColumnHidden(int firstCol, int lastCol, bool hidden = true);
    // Widths from the longest text written so far in each column (numbers as they would show,
    // scaled by the cell's font size) over the rows not yet flushed; columns without content
    // keep theirs.
    void fitColumnWidths();
    // The width the cell's column needs to show it as fitColumnWidths measures it; 0 for an
    // empty or blank cell.
    double fittedWidth(int row, int col) const;
    std::optional<double> columnWidth(int col) const;
    bool columnHidden(int col) const;

    CellKind kind(int row, int col) const;
    // A number cell's value, a formula's cached result; 0 for any other cell.
    double number(int row, int col) const;
    // A text cell's text, a formula's text; empty for any other cell.
    QString text(int row, int col) const;
    int formatAt(int row, int col) const;
    // One past the last row and column that hold a cell.
    int rowCount() const { return m_firstRow + int(m_rows.size()); }
    int columnCount() const { return m_columnCount; }

private:
    friend class Workbook;
    struct Cell
    {
        CellKind kind = CellKind::Empty;
        int format = 0;
        double number = 0;
        QString text;
    };
    struct Column
    {
        std::optional<double> width;
        bool hidden = false;
    };
    Worksheet(Workbook *book, QString name) : m_book(book), m_name(std::move(name)) {}
    Cell &cell(int row, int col);
    const Cell *find(int row, int col) const;
    void put(int row, int col, CellKind kind, double number, QString text, int format);
    Column &column(int col);
    double widthOf(const Cell &cell) const;

    Workbook *m_book;
    QString m_name;
    // The rows from m_firstRow on; those above went to the file.
    std::deque<std::vector<Cell>> m_rows;
    int m_firstRow = 0;
    std::vector<Column> m_columns;
    std::vector<Range> m_merges;
    int m_columnCount = 0;
};

class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // A new last sheet; refuses a name as Worksheet::setName does.
    Worksheet &addWorksheet(const QString &name);
    int worksheetCount() const { return int(m_sheets.size()); }
    Worksheet &worksheet(int index) { return *m_sheets.at(size_t(index)); }

    // The id of a format, the same id for equal formats; 0 is the default format.
    int format(const Format &f);
    const Format &formatOf(int id) const { return m_formats.at(size_t(id)); }

    // Writes the book to `path` (a file there is replaced only once the new one is complete);
    // an error with the library's text when it cannot. Completes a save begun with beginSave
    // (the same path); a book whose rows were flushed cannot be saved again.
    void save(const QString &path);
    // Begins writing the book to `path` in the library's constant-memory mode, so that
    // Worksheet::flushRowsBefore can hand finished rows to the file as they are written; save
    // completes it. A book dropped before that leaves the file that was there. Refused while a
    // merge spans rows.
    void beginSave(const QString &path);
    bool saving() const { return bool(m_saving); }

private:
    friend class Worksheet;
    struct Saving;
    bool nameTaken(const QString &name, const Worksheet *except) const;
    // The first sheet with a merge over more than one row, if any.
    const Worksheet *sheetMergingRows() const;
    void open(const QString &path, bool constantMemory);
    void addToFile(const Worksheet &sheet);
    void writeRows(Worksheet &sheet, int end);
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    std::vector<Format> m_formats;
    std::unique_ptr<Saving> m_saving;
};

} // namespace nv::xlsx
