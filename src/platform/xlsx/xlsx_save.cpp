// Writing a workbook with libxlsxwriter.
#include "platform/xlsx/xlsx_writer.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

#include <xlsxwriter.h>

namespace nv::xlsx
{

namespace
{

// Only the low 24 bits reach the library; any higher bits of the value are dropped.
lxw_color_t color(Rgb rgb)
{
    // The library takes 0 for "no colour"; black has a code of its own.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb & 0xFFFFFF);
}

// A value outside the listed enumerators falls back to no border.
uint8_t border(Border b)
{
    switch (b) {
    case Border::None:
        return LXW_BORDER_NONE;
    case Border::Thin:
        return LXW_BORDER_THIN;
    case Border::Double:
        return LXW_BORDER_DOUBLE;
    }
    return LXW_BORDER_NONE;
}

uint8_t alignment(HAlign a)
{
    // General maps to no alignment, which leaves Excel's own default for the cell's kind.
    switch (a) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_NONE;
}

// Only the fields that are present are set, so an absent field keeps the library default. Bold is
// only ever turned on, never off explicitly. A fill is written as a solid pattern in that colour,
// and an empty number format is skipped. The returned format belongs to the book.
lxw_format *makeFormat(lxw_workbook *wb, const Format &f)
{
    lxw_format *x = workbook_add_format(wb);
    if (!x)
        throw Error(QStringLiteral("Excel biçimi oluşturulamadı"));
    if (f.fontName)
        format_set_font_name(x, f.fontName->toUtf8().constData());
    if (f.fontSize)
        format_set_font_size(x, *f.fontSize);
    if (f.bold.value_or(false))
        format_set_bold(x);
    if (f.fontColor)
        format_set_font_color(x, color(*f.fontColor));
    if (f.fill) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, color(*f.fill));
    }
    if (f.align)
        format_set_align(x, alignment(*f.align));
    if (f.numberFormat && !f.numberFormat->isEmpty())
        format_set_num_format(x, f.numberFormat->toUtf8().constData());
    if (f.top)
        format_set_top(x, border(*f.top));
    if (f.bottom)
        format_set_bottom(x, border(*f.bottom));
    if (f.left)
        format_set_left(x, border(*f.left));
    if (f.right)
        format_set_right(x, border(*f.right));
    return x;
}

// Frees the book unless it was closed.
struct BookHandle {
    lxw_workbook *wb = nullptr;
    ~BookHandle()
    {
        if (wb)
            lxw_workbook_free(wb);
    }
};

// The message carries the target path in native form and the library's own error text.
[[noreturn]] void fail(const QString &path, lxw_error err)
{
    throw Error(QStringLiteral("Excel dosyası yazılamadı: %1 (%2)")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(err))));
}

void check(const QString &path, lxw_error err)
{
    if (err != LXW_NO_ERROR)
        fail(path, err);
}

} // namespace

// An open libxlsxwriter book: the file being written beside the target, the library's formats
// (made as cells first use them) and sheets.
struct Workbook::Saving {
    // The target path the caller asked for; the library writes to part instead.
    QString path;
    // A hidden, uniquely named file in the target's folder. It is renamed onto path only after a
    // successful close.
    QString part;
    // Kept alive here because the workbook options point into it for as long as the book is open.
    QByteArray tmpdir;
    bool constantMemory = true;
    BookHandle book;
    // Indexed by Workbook format id and null until a cell first uses that id. Id 0 stays null,
    // because the default format is passed to the library as no format.
    std::vector<lxw_format *> formats;
    // Pushed by addToFile in the same order as the Workbook's sheets, which sheetOf relies on.
    std::vector<lxw_worksheet *> sheets; // by the book's sheet order
    // Holds the encoded text of the current cell so that the pointer handed to the library stays
    // valid during the call.
    QByteArray utf8;

    ~Saving()
    {
        // A book that was never closed is freed before its part file is removed. After a
        // successful save the part has already been renamed, so the remove finds nothing.
        if (book.wb) {
            lxw_workbook_free(book.wb);
            book.wb = nullptr;
        }
        QFile::remove(part);
    }
    lxw_format *format(const Workbook &owner, int id)
    {
        // Ids of 0 or below give null, the library's default format. The first use of id 3, for
        // example, grows the table to 4 entries and creates only that format.
        if (id <= 0)
            return nullptr;
        if (size_t(id) >= formats.size())
            formats.resize(size_t(id) + 1, nullptr);
        lxw_format *&f = formats[size_t(id)];
        if (!f)
            f = makeFormat(book.wb, owner.m_formats.at(size_t(id)));
        return f;
    }
    lxw_worksheet *sheetOf(const Workbook &owner, const Worksheet &sheet) const
    {
        // Found by position: the sheet's index among the owner's sheets is its index in sheets. A
        // sheet of another owner gives null.
        for (size_t i = 0; i < owner.m_sheets.size(); ++i)
            if (owner.m_sheets[i].get() == &sheet)
                return sheets.at(i);
        return nullptr;
    }
};

// Starts with one default Format at id 0, so format() returns 0 for a Format with no field set.
Workbook::Workbook() : m_formats(1) {}

Workbook::~Workbook() = default;

void Workbook::open(const QString &path, bool constantMemory)
{
    const QFileInfo target(path);
    if (!target.dir().exists())
        throw Error(QStringLiteral("Excel dosyasının klasörü yok: ") +
                    QDir::toNativeSeparators(target.absolutePath()));
    // A sheet with m_firstRow above 0 has streamed rows out of memory, so its contents can no
    // longer be written in full.
    for (const auto &sheet : m_sheets)
        if (sheet->m_firstRow > 0)
            throw Error(QStringLiteral("Excel dosyası bir kez yazıldı, yeniden yazılamaz: ") +
                        QDir::toNativeSeparators(path));
    auto saving = std::make_unique<Saving>();
    saving->path = path;
    // Written beside the target first, so a failure leaves the file that was there.
    saving->part = target.absolutePath() + QStringLiteral("/.") +
                   QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    // The library's own temporary files go to the system temp folder, while the book itself is
    // written beside the target.
    saving->tmpdir = QFile::encodeName(QDir::tempPath());
    saving->constantMemory = constantMemory;
    const QByteArray partName = QFile::encodeName(saving->part);
    lxw_workbook_options options{};
    options.use_zip64 = LXW_TRUE; // large books
    // Rows go out in order, so the library need not hold the cells as well (it writes each row
    // out when the next begins).
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = saving->tmpdir.data();
    saving->book.wb = workbook_new_opt(partName.constData(), &options);
    if (!saving->book.wb)
        throw Error(QStringLiteral("Excel dosyası oluşturulamadı: ") +
                    QDir::toNativeSeparators(path));
    // m_saving is set before the sheets are added because addToFile reads it. On failure,
    // resetting it frees the book and removes the part file.
    m_saving = std::move(saving);
    try {
        for (const auto &sheet : m_sheets)
            addToFile(*sheet);
    } catch (...) {
        m_saving.reset();
        throw;
    }
}

void Workbook::addToFile(const Worksheet &sheet)
{
    lxw_worksheet *ws =
        workbook_add_worksheet(m_saving->book.wb, sheet.name().toUtf8().constData());
    if (!ws)
        throw Error(QStringLiteral("Excel sayfası eklenemedi: ") + sheet.name());
    m_saving->sheets.push_back(ws);
}

// Writes the sheet's rows from its first unwritten one to `end`, each row's merges after its
// cells in constant-memory mode (the others all at the end, in save).
void Workbook::writeRows(Worksheet &sheet, int end)
{
    Saving &s = *m_saving;
    const QString &path = s.path;
    lxw_worksheet *ws = s.sheetOf(*this, sheet);
    const int from = sheet.m_firstRow;
    std::vector<const Range *> merges;
    // Only merges whose first row falls in [from, end) are written by this call. The stable sort
    // keeps the given order among merges that start on the same row.
    for (const Range &m : sheet.m_merges)
        if (m.firstRow >= from && m.firstRow < end)
            merges.push_back(&m);
    std::stable_sort(merges.begin(), merges.end(),
                     [](const Range *a, const Range *b) { return a->firstRow < b->firstRow; });
    // A cell's text, number or formula; nothing for an empty or blank one.
    const auto writeValue = [&](int r, int c, const Worksheet::Cell &cl, lxw_format *f) {
        const auto row = lxw_row_t(r);
        const auto col = lxw_col_t(c);
        switch (cl.kind) {
        case CellKind::Empty:
        case CellKind::Blank:
            break;
        case CellKind::Text:
            // Kept in s.utf8 so the bytes outlive the library call. A formula is written with
            // cl.number as its cached result.
            s.utf8 = cl.text.toUtf8();
            check(path, worksheet_write_string(ws, row, col, s.utf8.constData(), f));
            break;
        case CellKind::Number:
            check(path, worksheet_write_number(ws, row, col, cl.number, f));
            break;
        case CellKind::Formula:
            s.utf8 = cl.text.toUtf8();
            check(path,
                  worksheet_write_formula_num(ws, row, col, s.utf8.constData(), f, cl.number));
            break;
        }
    };
    const auto writeMerge = [&](const Range &m) {
        if (m.firstRow == m.lastRow && m.firstCol == m.lastCol)
            return; // one cell: nothing to merge
        const Worksheet::Cell *first = sheet.find(m.firstRow, m.firstCol);
        // The merge takes its first cell's format, so the whole range shows it. A first cell that
        // is not stored leaves the range without a format.
        lxw_format *f = first ? s.format(*this, first->format) : nullptr;
        check(path, worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol),
                                          lxw_row_t(m.lastRow), lxw_col_t(m.lastCol), "", f));
        // The range's value is its first cell's, written over the merge.
        if (first)
            writeValue(m.firstRow, m.firstCol, *first, f);
    };
    size_t nextMerge = 0;
    for (int r = from; r < end; ++r) {
        // Rows past the stored ones still step the loop, so merges that start on empty rows are
        // written too.
        if (const int i = r - from; i < int(sheet.m_rows.size())) {
            const auto &cells = sheet.m_rows[size_t(i)];
            for (size_t c = 0; c < cells.size(); ++c) {
                const Worksheet::Cell &cl = cells[c];
                if (cl.kind == CellKind::Empty)
                    continue;
                lxw_format *f = s.format(*this, cl.format);
                // A blank cell with no format is skipped, since it would add nothing to the file.
                if (cl.kind == CellKind::Blank) {
                    if (f)
                        check(path, worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), f));
                } else {
                    writeValue(r, int(c), cl, f);
                }
            }
        }
        // In constant-memory mode each merge is written right after the cells of its first row.
        // For example, with from 10 and merges starting on rows 12, 12 and 15, two merges follow
        // row 12 and one follows row 15.
        for (; s.constantMemory && nextMerge < merges.size() && merges[nextMerge]->firstRow == r;
             ++nextMerge)
            writeMerge(*merges[nextMerge]);
    }
    if (!s.constantMemory)
        for (const Range *m : merges)
            writeMerge(*m);
}

void Worksheet::flushRowsBefore(int row)
{
    // This does nothing unless the book is being saved, and it only moves forward. For example,
    // with m_firstRow 0 and 3 stored rows, row 10 writes rows 0 to 9, erases the 3 stored rows and
    // sets m_firstRow to 10. After that, cell() throws for any row below 10.
    if (!m_book->saving() || row <= m_firstRow)
        return;
    m_book->writeRows(*this, row);
    const int gone = std::min(row - m_firstRow, int(m_rows.size()));
    m_rows.erase(m_rows.begin(), m_rows.begin() + gone);
    m_firstRow = row;
}

void Workbook::beginSave(const QString &path)
{
    // Streaming needs a book that is not already open. It also needs no merge spanning rows, since
    // such a merge reaches rows that are already written.
    if (m_saving)
        throw Error(QStringLiteral("Excel dosyası zaten yazılıyor: ") +
                    QDir::toNativeSeparators(m_saving->path));
    if (const Worksheet *sheet = sheetMergingRows())
        throw Error(QStringLiteral("Birden çok satırı birleştiren Excel sayfası satır "
                                   "satır yazılamaz: ") +
                    sheet->name());
    open(path, true);
}

const Worksheet *Workbook::sheetMergingRows() const
{
    // Gives the first sheet holding a merge over more than one row, or null when there is none.
    for (const auto &sheet : m_sheets)
        for (const Range &m : sheet->m_merges)
            if (m.firstRow != m.lastRow)
                return sheet.get();
    return nullptr;
}

void Workbook::save(const QString &path)
{
    // A book that is not streaming is opened here, in constant-memory mode only when no merge
    // spans rows. A book that is already streaming must be saved to the same absolute file it was
    // opened for.
    if (!m_saving) {
        // A merge over several rows would write to rows gone by.
        open(path, !sheetMergingRows());
    } else if (QFileInfo(m_saving->path).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
        throw Error(
            QStringLiteral("Excel dosyası %1 olarak yazılıyor, %2 olarak kaydedilemez")
                .arg(QDir::toNativeSeparators(m_saving->path), QDir::toNativeSeparators(path)));
    }
    // However this ends, the book is no longer being saved.
    struct Done {
        std::unique_ptr<Saving> &saving;
        ~Done() { saving.reset(); }
    } done{m_saving};
    Saving &s = *m_saving;
    for (const auto &sheet : m_sheets) {
        int end = sheet->rowCount();
        // With rows streamed, a merge's first row is written even when it holds no cell.
        if (s.constantMemory)
            for (const Range &m : sheet->m_merges)
                if (m.firstRow >= sheet->m_firstRow)
                    end = std::max(end, m.firstRow + 1);
        writeRows(*sheet, end);
        lxw_worksheet *ws = s.sheetOf(*this, *sheet);
        for (size_t c = 0; c < sheet->m_columns.size(); ++c) {
            const Worksheet::Column &col = sheet->m_columns[c];
            // Only columns with a width or the hidden flag are written. A hidden column without a
            // width gets the library's default width.
            if (!col.width && !col.hidden)
                continue;
            lxw_row_col_options opt{};
            opt.hidden = col.hidden ? 1 : 0;
            check(path,
                  worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c),
                                           col.width.value_or(LXW_DEF_COL_WIDTH), nullptr, &opt));
        }
    }
    const lxw_error err = workbook_close(s.book.wb);
    // The pointer is cleared before the check so that neither destructor frees the book a second
    // time.
    s.book.wb = nullptr; // closing frees it
    check(path, err);
    // The old file is removed first, since QFile::rename does not replace an existing file.
    QFile::remove(path);
    if (!QFile::rename(s.part, path))
        throw Error(QStringLiteral("Excel dosyası yazılamadı: ") + QDir::toNativeSeparators(path));
}

} // namespace nv::xlsx
