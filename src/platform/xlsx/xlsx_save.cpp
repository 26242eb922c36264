// Writing a workbook with libxlsxwriter.
#include "platform/xlsx/xlsx_writer.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

#include <xlsxwriter.h>

namespace nv::xlsx {

namespace {

lxw_color_t color(Rgb rgb)
{
    // The library takes 0 for "no colour"; black has a code of its own.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb & 0xFFFFFF);
}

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
struct BookHandle
{
    lxw_workbook *wb = nullptr;
    ~BookHandle()
    {
        if (wb)
            lxw_workbook_free(wb);
    }
};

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

void Workbook::save(const QString &path) const
{
    const QFileInfo target(path);
    if (!target.dir().exists())
        throw Error(QStringLiteral("Excel dosyasının klasörü yok: ")
                    + QDir::toNativeSeparators(target.absolutePath()));
    // Written beside the target first, so a failure leaves the file that was there.
    const QString part = target.absolutePath() + QStringLiteral("/.")
                         + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    const QByteArray partName = QFile::encodeName(part);
    lxw_workbook_options options{};
    options.use_zip64 = LXW_TRUE; // large books
    // Rows go out in order, so the library need not hold the cells as well (it writes each row
    // out when the next begins); a merge over several rows would write to rows gone by.
    bool streaming = true;
    for (const auto &sheet : m_sheets)
        for (const Range &m : sheet->m_merges)
            streaming = streaming && m.firstRow == m.lastRow;
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    BookHandle book;
    book.wb = workbook_new_opt(partName.constData(), &options);
    if (!book.wb)
        throw Error(QStringLiteral("Excel dosyası oluşturulamadı: ") + QDir::toNativeSeparators(path));

    std::vector<lxw_format *> formats(m_formats.size(), nullptr);
    for (size_t i = 1; i < m_formats.size(); ++i)
        formats[i] = makeFormat(book.wb, m_formats[i]);

    try {
        for (const auto &sheet : m_sheets) {
            lxw_worksheet *ws =
                workbook_add_worksheet(book.wb, sheet->name().toUtf8().constData());
            if (!ws)
                throw Error(QStringLiteral("Excel sayfası eklenemedi: ") + sheet->name());
            for (size_t c = 0; c < sheet->m_columns.size(); ++c) {
                const Worksheet::Column &col = sheet->m_columns[c];
                if (!col.width && !col.hidden)
                    continue;
                lxw_row_col_options opt{};
                opt.hidden = col.hidden ? 1 : 0;
                check(path, worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c),
                                                     col.width.value_or(LXW_DEF_COL_WIDTH),
                                                     nullptr, &opt));
            }
            QByteArray utf8;
            const auto writeMerge = [&](const Range &m) {
                if (m.firstRow == m.lastRow && m.firstCol == m.lastCol)
                    return; // one cell: nothing to merge
                const Worksheet::Cell *first = sheet->find(m.firstRow, m.firstCol);
                lxw_format *f = first ? formats[size_t(first->format)] : nullptr;
                check(path,
                      worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol),
                                            lxw_row_t(m.lastRow), lxw_col_t(m.lastCol), "", f));
                // The range's value is its first cell's, written over the merge.
                if (!first)
                    return;
                const auto row = lxw_row_t(m.firstRow);
                const auto col = lxw_col_t(m.firstCol);
                if (first->kind == CellKind::Text) {
                    utf8 = first->text.toUtf8();
                    check(path, worksheet_write_string(ws, row, col, utf8.constData(), f));
                } else if (first->kind == CellKind::Number) {
                    check(path, worksheet_write_number(ws, row, col, first->number, f));
                } else if (first->kind == CellKind::Formula) {
                    utf8 = first->text.toUtf8();
                    check(path, worksheet_write_formula_num(ws, row, col, utf8.constData(), f,
                                                            first->number));
                }
            };
            // With rows streamed, each row's merges follow its cells.
            std::vector<const Range *> merges;
            for (const Range &m : sheet->m_merges)
                merges.push_back(&m);
            std::stable_sort(merges.begin(), merges.end(), [](const Range *a, const Range *b) {
                return a->firstRow < b->firstRow;
            });
            size_t rowsEnd = sheet->m_rows.size();
            if (streaming && !merges.empty())
                rowsEnd = std::max(rowsEnd, size_t(merges.back()->firstRow) + 1);
            size_t nextMerge = 0;
            for (size_t r = 0; r < rowsEnd; ++r) {
                if (r < sheet->m_rows.size()) {
                    const auto &cells = sheet->m_rows[r];
                    for (size_t c = 0; c < cells.size(); ++c) {
                        const Worksheet::Cell &cl = cells[c];
                        lxw_format *f = formats[size_t(cl.format)];
                        const auto row = lxw_row_t(r);
                        const auto col = lxw_col_t(c);
                        switch (cl.kind) {
                        case CellKind::Empty:
                            break;
                        case CellKind::Blank:
                            if (f)
                                check(path, worksheet_write_blank(ws, row, col, f));
                            break;
                        case CellKind::Text:
                            utf8 = cl.text.toUtf8();
                            check(path, worksheet_write_string(ws, row, col, utf8.constData(), f));
                            break;
                        case CellKind::Number:
                            check(path, worksheet_write_number(ws, row, col, cl.number, f));
                            break;
                        case CellKind::Formula:
                            utf8 = cl.text.toUtf8();
                            check(path, worksheet_write_formula_num(ws, row, col, utf8.constData(),
                                                                    f, cl.number));
                            break;
                        }
                    }
                }
                for (; streaming && nextMerge < merges.size()
                       && size_t(merges[nextMerge]->firstRow) == r;
                     ++nextMerge)
                    writeMerge(*merges[nextMerge]);
            }
            if (!streaming)
                for (const Range *m : merges)
                    writeMerge(*m);
        }
        const lxw_error err = workbook_close(book.wb);
        book.wb = nullptr; // closing frees it
        check(path, err);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw Error(QStringLiteral("Excel dosyası yazılamadı: ") + QDir::toNativeSeparators(path));
    }
}

} // namespace nv::xlsx
