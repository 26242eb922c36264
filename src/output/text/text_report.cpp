/*
 * Loads a template of the Tsr folder into the run's lines and walks them once, top to bottom. An
 * SQL switch line swaps the detail dataset for the result of the statement that follows it. Every
 * other line gets its printer codes decoded and, unless it is a detail line, its fixed cells
 * filled from the session's variables or the header record. Detail lines are then expanded row by
 * row in PrintTextReport. All steps share the TextReportRun, whose index is the current line: the
 * walk advances it, and the steps that insert or remove lines move it themselves.
 */
#include "output/text/text_report.h"

#include "core/text/amount_words.h"
#include "core/data/counters.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "output/values/output_values.h"
#include "output/text/sql_text.h"
#include "output/print/text_cells.h"
#include "output/text/text_report_values.h"
#include "output/text/text_template_file.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/error.h"

namespace nv::output
{

namespace
{

// Fifteen '>' characters in a row anywhere in a line mark an SQL switch line.
const QString kSqlSwitch(15, u'>');

struct CellText {
    QString text;
    bool number = false;
};

// The value of a cell of a fixed line: a variable, else a field of the header record.
CellText fixedCellText(const TemplateCell &cell, db::DataSet *header)
{
    // Variables come before fields, so a cell named like a variable never reads the header record.
    if (const auto v = VariableValue(cell.name))
        return {*v};
    const FieldLookup found = LookUpField(header, cell.name);
    // A name with a dot is a field position; a position that is not a number or is past the last
    // field stops the report instead of printing UNDEFINED.
    if (found.badPosition)
        throw Error(QStringLiteral("Rapor sablonunda hatali alan sirasi : ") + cell.name);
    if (!found.field)
        return {QStringLiteral("UNDEFINED")};
    const db::Field &field = *found.field;
    const QString text = field.asString();
    // The clock text is cut only for fields found by name; a positional cell keeps the full text
    // even when its name holds SAAT.
    if (!found.byPosition && IsTimeName(cell.name))
        if (const auto clock = ClockText(text))
            return {*clock};
    if (cell.words)
        return {core::AmountInWords(field.asFloat())};
    const db::FieldKind kind = field.dataType();
    if (kind != db::FieldKind::Float && kind != db::FieldKind::Currency)
        return {text};
    // A null Float or Currency field leaves the cell blank but still aligns it as a number.
    if (field.isNull())
        return {QString(), true};
    // The cell's own decimals win when it gives them. Otherwise money fields get 2 and other
    // number fields 0, so a Currency field with no decimals in its cell shows 2 and a plain Float
    // shows none.
    const int decimals = cell.decimals >= 0 ? cell.decimals : IsMoneyField(field) ? 2 : 0;
    return {NumberText(field.asFloat() * cell.scale, decimals), true};
}

} // namespace

bool IsSqlSwitchLine(const QString &line)
{
    return line.contains(kSqlSwitch);
}

bool IsDetailLine(const QString &line)
{
    return line.contains(u'{') && line.contains(u'}');
}

void TextTemplateEngine::LoadTextTemplate()
{
    const QString &name = m_run.templateName;
    const bool plain = IsPlainTemplateName(name);
    const QString path =
        plain ? TemplatePath(name) : programFolder() + QStringLiteral("Tsr/") + name;
    const auto lines = plain ? ReadTemplateFile(path) : std::nullopt;
    if (!lines)
        core::ShowError(
            QStringLiteral("%s Form Dosyasi Bulunamadi").replace(QLatin1String("%s"), path));
    m_run.lines = *lines;
    m_run.index = 0;
}

void TextTemplateEngine::Walk()
{
    m_run.index = 0;
    // The size is read on every pass because the steps insert and remove lines as the walk goes.
    while (m_run.index < m_run.lines.size()) {
        if (IsSqlSwitchLine(m_run.lines[m_run.index])) {
            RunSqlSwitch();
            // The switch removed its own two lines, so the same index now holds the next template
            // line and must not be advanced.
            continue;
        }
        ConvertPrinterCodes();
        // A detail line keeps its cells unfilled here; they are filled once per detail row when
        // PrintTextReport expands the line.
        if (!IsDetailLine(m_run.lines[m_run.index]))
            FillValueCells();
        PrintTextReport();
        ++m_run.index;
    }
}

void TextTemplateEngine::RunSqlSwitch()
{
    m_run.lines.removeAt(m_run.index);
    // A switch line that is the last line has no statement after it, so nothing runs.
    if (m_run.index >= m_run.lines.size())
        return;
    QString sql = m_run.lines.takeAt(m_run.index);
    // BUGUN in the statement is replaced by the program date in SQL form.
    if (sql.contains(QLatin1String("BUGUN"), Qt::CaseInsensitive))
        sql = ReplaceSqlWord(sql, QStringLiteral("BUGUN"), core::ProgramDateSql());
    const db::Backend backend = core::FSDM->DB->backend();
    // The session's extra condition is added before the check below, so the check covers the
    // statement as it will actually run.
    sql = AddWhereCondition(sql, ov().EkSQL, backend);
    // Templates are files others can replace: the switch reads rows and changes nothing (one
    // SELECT, and no SELECT ... INTO that makes a table), in a read-only transaction.
    if (!core::IsOneSelect(sql, backend))
        throw Error(QStringLiteral("Rapor sablonundaki SQL bir sorgu degil; calistirilmadi : ") +
                    sql.left(200));
    {
        // The scope ends the read-only transaction as soon as the statement has run.
        const db::ReadOnlyScope readOnly(core::FSDM->DB);
        core::RunSql(sql);
    }
    // A failure was reported by the runner.
    if (!core::FSDM->q->isActive())
        abortAction();
    // Every later detail line expands this shared query instead of the dataset the caller passed.
    m_run.detail = core::FSDM->q;
}

void TextTemplateEngine::ConvertPrinterCodes()
{
    QString &line = m_run.lines[m_run.index];
    // Detail lines keep their text as written; only fixed lines are decoded here.
    if (IsDetailLine(line))
        return;
    bool failed = false;
    line = DecodePrinterCodes(line, failed);
    if (failed)
        core::ShowMsg(QStringLiteral("Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"));
}

void TextTemplateEngine::FillValueCells()
{
    QString line = m_run.lines[m_run.index];
    // Positions come from the unfilled line, and each value is fitted to its cell's width, so the
    // positions of the later cells still line up.
    for (const TemplateCell &cell : FindCells(line, LineKind::Fixed)) {
        const CellText v = fixedCellText(cell, m_run.header);
        line.replace(cell.pos, cell.width, FitToCell(v.text, cell.width, cell.align, v.number));
    }
    m_run.lines[m_run.index] = line;
}

void FillTextReport(TextReportRun &run)
{
    // The engine only holds a reference, so the filled lines end up in the caller's run.
    TextTemplateEngine engine(run);
    engine.LoadTextTemplate();
    engine.Walk();
}

} // namespace nv::output
