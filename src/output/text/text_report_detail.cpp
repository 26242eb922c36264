// The expansion of a detail line: one line per detail row, group and subgroup headers and
// footers, grand totals, padding to a minimum row count and the row count.
#include "output/text/text_report.h"

#include "core/tools/balances.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "output/values/output_values.h"
#include "output/print/text_cells.h"
#include "output/text/text_report_values.h"
#include "platform/db/dataset.h"
#include "platform/error.h"

#include <QSet>
#include <array>

namespace nv::output
{

namespace
{

// Tables indexed by column number: a detail line has at most 200 cells.
constexpr int kColumns = 201;
using Table = std::array<double, kColumns>;
// Added to every group and subgroup footer total; the grand-total line is written with 0 instead.
constexpr double kFooterBias = 0.00000000001;

// The escape character that starts both the bold-on and the bold-off code.
const QChar kEsc(27);

// True when `name` equals any of `names`, ignoring case.
bool nameIs(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Balance columns 5 and 6 computed as differences of columns 3 and 4.
bool isBalanceDifferenceTemplate(const QString &name)
{
    return nameIs(name,
                  {"FMIZAN.LST", "FMIZAN2.LST", "FMIZANKUM0.LST", "FMIZAN3.LST", "FMIZANX.LST"});
}

// Trial-balance templates count only main accounts, in the grand and group totals.
bool isTrialBalanceTemplate(const QString &name)
{
    return nameIs(name,
                  {"FMIZAN.LST", "FMIZAN0.LST", "FMIZAN1.LST", "FMIZANKUM0.LST", "FMIZAN2.LST",
                   "FMIZAN3.LST", "FMIZANX.LST", "FMUHFISI.RPF", "YEVDEF.RPR"});
}

// Case-insensitive suffix test, so "liste.lst" has ".LST".
bool hasExtension(const QString &name, const char *ext)
{
    return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

// A code from the Printer settings, read as a decimal number; text that is not a number, or a
// value outside 0 to 255, gives `fallback`.
QChar settingChar(const QString &key, int fallback)
{
    bool ok = false;
    const int code = core::ReadConfig(QStringLiteral("Printer"), key, QString::number(fallback))
                         .trimmed()
                         .toInt(&ok);
    return QChar(ok && code >= 0 && code <= 255 ? code : fallback);
}

// The kinds a detail line totals (not large integers, BCD or auto-increment keys).
bool isDetailNumber(const db::Field &field)
{
    switch (field.dataType()) {
    case db::FieldKind::Smallint:
    case db::FieldKind::Integer:
    case db::FieldKind::Word:
    case db::FieldKind::Float:
    case db::FieldKind::Currency:
        return true;
    default:
        return false;
    }
}

// Division by zero and an unknown operator both give 0, so 10 / 0 shows 0.
double compute(double a, QChar op, double b)
{
    switch (op.unicode()) {
    case u'+':
        return a + b;
    case u'-':
        return a - b;
    case u'*':
        return a * b;
    case u'/':
        return b == 0 ? 0 : a / b;
    default:
        return 0;
    }
}

// Puts the detail dataset back on its first row with its controls on, however the expansion
// ends.
class ControlsOff
{
public:
    // Controls stay off for the whole walk over the rows.
    explicit ControlsOff(db::DataSet *ds) : m_ds(ds) { m_ds->disableControls(); }
    ~ControlsOff()
    {
        // Exceptions are swallowed here because this destructor can run while an aborted expansion
        // unwinds; the controls are turned back on either way.
        try {
            if (m_ds->isActive())
                m_ds->first();
        } catch (const std::exception &) {
        }
        m_ds->enableControls();
    }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    db::DataSet *m_ds;
};

// Expands one detail line. Each detail row becomes a filled copy of the pattern, a change of group
// or subgroup key inserts footers and headers, and the end adds the grand totals, the padding and
// the row count. Every write goes after the run's index and advances it, so the lines come out in
// order and the walk resumes after the last one.
class DetailExpansion
{
public:
    DetailExpansion(TextReportRun &run, QString pattern, int minRows);
    void expand();

    // Normal writes the old subgroup's footer and the new header, WithoutHeader writes only the
    // footer, and HeaderOnly writes only the header.
    enum class SubgroupFooter { Normal, WithoutHeader, HeaderOnly };
    void WriteGroupFooter(const QString &newKey);
    void WriteSubgroupFooter(SubgroupFooter mode, const QString &newKey);

private:
    // The field a cell reads. failed marks a named field the detail dataset lacks; row-number and
    // computed cells keep an empty source that is not failed.
    struct CellSource {
        db::Field *field = nullptr;
        bool failed = false;
    };

    void resolveFields();
    void writeRow();
    // The finished text of cell `col` (from 1) of the current row.
    QString rowCellText(const TemplateCell &cell, int col);
    QString fieldText(const TemplateCell &cell, int col);
    void count(int col, double value, bool inSubgroup);
    QString totalsLine(const Table &totals, const Table *counted, bool balance, double bias) const;
    int totalDecimals(const TemplateCell &cell, int col) const;
    QString bold(const QString &text) const { return m_boldOn + text + m_boldOff; }
    void insert(const QString &line);
    void insertSplit(const QString &line);
    bool rowsRemain() const { return !m_run.detail->eof(); }
    int length() const { return int(m_pattern.size()); }

    TextReportRun &m_run;
    QString m_pattern;
    int m_minRows;
    QList<TemplateCell> m_cells;
    std::vector<CellSource> m_sources;
    // The column of the '{', used to indent the grand-total rule when rows are not split.
    qsizetype m_brace = 0;
    qsizetype m_split = -1; // the "é" that splits each row in two lines
    bool m_hasGroup = false;
    bool m_hasSubgroup = false;
    bool m_trialBalance = false;
    // The KODU and Font fields of the detail rows; null when the dataset has none.
    db::Field *m_kodu = nullptr;
    db::Field *m_font = nullptr;
    bool m_boldByFont = false;
    QString m_boldOn, m_boldOff;

    // The current row's values, and what the row added to the group and subgroup totals (a
    // footer written in the middle of a row takes it back out).
    Table m_row{}, m_inGroup{}, m_inSubgroup{};
    // Running totals by column: the subgroup and group totals restart at each footer, the grand
    // total covers every row.
    Table m_subgroup{}, m_group{}, m_grand{};
    // Rows written in all, in the current group and in the current subgroup.
    int m_listed = 0, m_groupRows = 0, m_subgroupRows = 0;
    // m_previousSubgroupKey is the subgroup whose header was written last; clearing it forces a
    // new subgroup header.
    QString m_groupKey, m_subgroupKey, m_previousSubgroupKey;
    // Names of missing fields the user has already been asked about.
    QSet<QString> m_asked;
};

DetailExpansion::DetailExpansion(TextReportRun &run, QString pattern, int minRows)
    : m_run(run), m_pattern(std::move(pattern)), m_minRows(minRows)
{
    // The brace's column is taken before the braces become spaces, and the cells are then found on
    // the plain pattern.
    m_brace = m_pattern.indexOf(u'{');
    m_pattern.replace(u'{', u' ');
    m_pattern.replace(u'}', u' ');
    m_cells = FindCells(m_pattern, LineKind::Detail);
    // Column 0 is never used, so 200 cells fill a table of 201.
    if (m_cells.size() >= kColumns)
        throw Error(QStringLiteral("Rapor sablonunun detay satirinda %1 alandan fazlasi var")
                        .arg(kColumns - 1));
    // Only an 'é' outside every cell splits a row; cell areas are blanked before the search.
    QString outside = m_pattern;
    for (const TemplateCell &cell : m_cells) {
        outside.replace(cell.pos, cell.width, QString(cell.width, u' '));
        m_hasGroup = m_hasGroup || cell.groupKey;
        m_hasSubgroup = m_hasSubgroup || cell.subgroupKey;
    }
    m_split = outside.indexOf(u'é');
    m_trialBalance = isTrialBalanceTemplate(m_run.templateName);
    // Bold by the Font field is a per-PC setting; each code is ESC followed by a configured
    // character.
    m_boldByFont =
        core::ReadPcConfig(QStringLiteral("Printer"), QStringLiteral("FONT Alanina Göre Koyu Yaz"),
                           QStringLiteral("0")) == QLatin1String("1");
    if (m_boldByFont) {
        m_boldOn = QString(kEsc) + settingChar(QStringLiteral("Dos Çıktısında Koyu Yazı Modu"), 71);
        m_boldOff =
            QString(kEsc) + settingChar(QStringLiteral("Dos Çıktısında Koyu Yazı Modu İptali"), 72);
    }
}

void DetailExpansion::insert(const QString &line)
{
    // Inserts after the current line and moves onto it, so the next insert goes below.
    m_run.lines.insert(m_run.index + 1, line);
    ++m_run.index;
}

void DetailExpansion::insertSplit(const QString &line)
{
    if (m_split < 0) {
        insert(line);
        return;
    }
    // The split mark itself is dropped: "abcéxyz" with the mark at 3 gives "abc" and "xyz".
    insert(line.left(m_split));
    insert(line.mid(m_split + 1));
}

void DetailExpansion::resolveFields()
{
    db::DataSet *ds = m_run.detail;
    // One source per cell, in cell order, so source i belongs to column i + 1.
    m_sources.assign(size_t(m_cells.size()), {});
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const TemplateCell &cell = m_cells[i];
        if (cell.rowNumber || cell.computed)
            continue;
        const FieldLookup found = LookUpField(ds, cell.name);
        m_sources[size_t(i)] = {found.field, !found.field};
    }
    m_kodu = ds->findField(QStringLiteral("KODU"));
    m_font = ds->findField(QStringLiteral("Font"));
}

void DetailExpansion::count(int col, double value, bool inSubgroup)
{
    // The grand and group totals always get the value. m_inGroup and m_inSubgroup keep this row's
    // share, so a footer written in the middle of the row can move it to the new group.
    m_grand[col] += value;
    m_group[col] += value;
    m_inGroup[col] = value;
    if (inSubgroup) {
        m_subgroup[col] += value;
        m_inSubgroup[col] = value;
    }
}

QString DetailExpansion::fieldText(const TemplateCell &cell, int col)
{
    const CellSource &source = m_sources[size_t(col - 1)];
    if (source.failed) {
        // A missing field whose name starts with '3' is left blank without asking.
        if (cell.name.startsWith(u'3'))
            return {};
        // On the first row every missing field is asked about; after that only names not yet
        // asked. Answering no aborts the action.
        if (m_listed == 0 || !m_asked.contains(cell.name)) {
            m_asked.insert(cell.name);
            if (!core::Confirm(cell.name +
                               QStringLiteral(" isimli alan hatali ; Devam Edilsin mi ?")))
                abortAction();
        }
        return {};
    }
    const db::Field &field = *source.field;
    if (!isDetailNumber(field)) {
        // A non-number field whose name asks for a time shows the HH:mm of its date-time when that
        // is valid, else its plain text.
        if (IsTimeName(field.fieldName())) {
            const QDateTime dt = field.asDateTime();
            if (dt.isValid())
                return dt.toString(QStringLiteral("HH:mm"));
        }
        return field.asString();
    }
    // A null number adds nothing to any total and leaves the cell blank.
    if (field.isNull())
        return {};
    const double value = field.asFloat();
    m_row[col] = value;
    // Trial-balance templates total only rows whose KODU has 3 characters, and never into the
    // subgroup, so KODU 120 counts and 120.01 does not. Other templates count every row.
    if (!m_trialBalance)
        count(col, value, true);
    else if (m_kodu && m_kodu->asString().size() == 3)
        count(col, value, false);
    // Money fields always show 2 decimals here and ignore the cell's own; other fields use the
    // cell's decimals, at least 0.
    const int decimals = IsMoneyField(field) ? 2 : std::max(0, cell.decimals);
    return NumberText(value * cell.scale, decimals);
}

QString DetailExpansion::rowCellText(const TemplateCell &cell, int col)
{
    if (cell.rowNumber)
        return QString::number(m_listed + 1);
    if (!cell.computed)
        return fieldText(cell, col);
    // A computed cell whose columns did not parse stops the report.
    if (!cell.columnsValid)
        throw Error(QStringLiteral("Rapor sablonunda hatali hesaplanan alan : ") + cell.text);
    const int a = cell.columnA, b = cell.columnB;
    double value = 0;
    // A running difference is no row value: it is column A minus column B of the totals so far,
    // shown at the innermost level in use. With groups only, group totals of 500 in column 3 and
    // 200 in column 4 show 300.
    if (cell.runningDifference) {
        m_grand[col] = m_grand[a] - m_grand[b];
        m_group[col] = m_group[a] - m_group[b];
        m_subgroup[col] = m_subgroup[a] - m_subgroup[b];
        value = m_hasSubgroup ? m_subgroup[col] : m_hasGroup ? m_group[col] : m_grand[col];
    } else {
        // Other computed cells use this row's values of columns A and B, which are filled only
        // when those cells lie to the left of this one.
        value = compute(m_row[a], cell.op, m_row[b]);
        m_row[col] = value;
        count(col, value, true);
    }
    value *= cell.scale;
    // Balance cells go through FormatBalance and the others through NumberText, both with 2
    // decimals.
    return cell.balance ? core::FormatBalance(2, value) : NumberText(value, 2);
}

void DetailExpansion::writeRow()
{
    // The row's values and its shares of the group and subgroup start from zero.
    m_row.fill(0);
    m_inGroup.fill(0);
    m_inSubgroup.fill(0);
    QString line = m_pattern;
    auto fill = [&](int i) {
        const TemplateCell &cell = m_cells[i];
        const db::Field *field = m_sources[size_t(i)].field;
        const bool number = cell.rowNumber || cell.computed || (field && isDetailNumber(*field));
        const QString text = FitToCell(rowCellText(cell, i + 1), cell.width, cell.align, number);
        line.replace(cell.pos, cell.width, text);
        return text;
    };
    // First pass: every cell except the running differences, in column order.
    for (int i = 0; i < m_cells.size(); ++i) {
        const TemplateCell &cell = m_cells[i];
        if (cell.runningDifference)
            continue;
        const QString text = fill(i);
        // A change of group key closes the open subgroup, if it has rows, and then the group,
        // before this row is inserted, so the footers land above it. On the first row the key is
        // still empty, so only the new group's header is written.
        if (cell.groupKey && text != m_groupKey) {
            if (m_hasSubgroup && m_subgroupRows > 0)
                WriteSubgroupFooter(SubgroupFooter::WithoutHeader, {});
            WriteGroupFooter(text);
            // Clearing the previous subgroup key makes the next check write a subgroup header even
            // when the same subgroup key goes on into the new group.
            m_previousSubgroupKey.clear();
            m_groupKey = text;
        }
        if (cell.subgroupKey)
            m_subgroupKey = text;
    }
    // When the subgroup key changes, the old subgroup's footer and the new header are written; if
    // the group has no rows yet, only the header.
    if (m_hasSubgroup && m_subgroupKey != m_previousSubgroupKey) {
        WriteSubgroupFooter(m_groupRows > 0 ? SubgroupFooter::Normal : SubgroupFooter::HeaderOnly,
                            m_subgroupKey);
        m_previousSubgroupKey = m_subgroupKey;
    }
    // Running differences come last, when the row's group and subgroup are known and their
    // totals restarted: else the first row of a group would show the last one's totals too.
    for (int i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].runningDifference)
            fill(i);
    // Rows whose Font field is "1" are wrapped in the bold codes; a split row gets the on code on
    // its first line and the off code on its second.
    if (m_boldByFont && m_font && m_font->asString().trimmed() == QLatin1String("1")) {
        if (m_split < 0) {
            insert(bold(line));
        } else {
            insert(m_boldOn + line.left(m_split));
            insert(line.mid(m_split + 1) + m_boldOff);
        }
    } else {
        insertSplit(line);
    }
    ++m_listed;
    ++m_groupRows;
    ++m_subgroupRows;
}

int DetailExpansion::totalDecimals(const TemplateCell &cell, int col) const
{
    // Money fields total with 2 decimals, and every other cell with its own total decimals.
    const CellSource &source = m_sources.empty() ? CellSource{} : m_sources[size_t(col - 1)];
    if (source.field && IsMoneyField(*source.field))
        return 2;
    return cell.totalDecimals;
}

QString DetailExpansion::totalsLine(const Table &totals, const Table *counted, bool balance,
                                    double bias) const
{
    QString line = m_pattern;
    for (int i = 0; i < m_cells.size(); ++i) {
        const TemplateCell &cell = m_cells[i];
        const int col = i + 1;
        QString text(cell.width, u' ');
        if (cell.totalled) {
            // A footer leaves out what the current row already added, since that row belongs to
            // the next group. Earlier rows of 850 plus the new row's 150 make 1000, and the footer
            // shows 850.
            const double value = totals[col] - (counted ? (*counted)[col] : 0) + bias;
            const int decimals = totalDecimals(cell, col);
            text = FitToCell(balance && cell.balance ? core::FormatBalance(decimals, value)
                                                     : NumberText(value, decimals),
                             cell.width, cell.align, true);
        }
        line.replace(cell.pos, cell.width, text);
    }
    return line;
}

void DetailExpansion::WriteGroupFooter(const QString &newKey)
{
    if (!m_groupKey.isEmpty()) {
        // The underline runs to the split mark, or else to the pattern's last column.
        const int underline = m_split >= 0 ? int(m_split) : length() - 1;
        insert(u' ' + QString(std::max(0, underline - 1), u'_'));
        QString totals = totalsLine(m_group, &m_inGroup, true, kFooterBias);
        // The first 12 columns of the totals become the count, as in " Adet :    7".
        totals.replace(0, 12, QStringLiteral(" Adet : ") + QString::asprintf("%4d", m_groupRows));
        insertSplit(totals);
        insert(QString());
    }
    // A header only when rows remain, so the closing call after the walk writes just the footer.
    if (rowsRemain()) {
        const bool yevdef =
            m_run.templateName.contains(QLatin1String("YEVDEF"), Qt::CaseInsensitive);
        // YEVDEF templates show the bare key, in bold when bold is taken from the Font field; all
        // other templates show "Grup :" before it.
        const QString header =
            yevdef ? u' ' + newKey.left(std::max(0, length() - 4))
                   : QStringLiteral(" Grup : ") + newKey.left(std::max(0, length() - 12));
        insert(yevdef && m_boldByFont ? bold(header) : header);
        insert(u' ' + QString(std::max<qsizetype>(0, header.size() - 1), u'.'));
    }
    // The new group starts with what the current row already counted.
    m_group = m_inGroup;
    m_groupRows = 0;
}

void DetailExpansion::WriteSubgroupFooter(SubgroupFooter mode, const QString &newKey)
{
    // The first subgroup of a group has no footer, because a group change clears the previous key.
    if (mode != SubgroupFooter::HeaderOnly && !m_previousSubgroupKey.isEmpty()) {
        insert(QStringLiteral("   ") + QString(std::max(0, length() - 4), u'.'));
        QString totals = totalsLine(m_subgroup, &m_inSubgroup, false, kFooterBias);
        // "   Adet:" and a four-digit count fill the same 12 columns, as in "   Adet:   3".
        totals.replace(0, 12,
                       QStringLiteral("   Adet:") + QString::asprintf("%4d", m_subgroupRows));
        insert(totals);
        insert(QString());
    }
    if (mode != SubgroupFooter::WithoutHeader && rowsRemain()) {
        const QString header =
            QStringLiteral("   Alt Grup : ") + newKey.left(std::max(0, length() - 12));
        // The header is padded with dots to one less than the pattern's length.
        insert(header.leftJustified(length() - 1, u'.'));
    }
    // The new subgroup starts with what the current row already counted.
    m_subgroup = m_inSubgroup;
    m_subgroupRows = 0;
}

void DetailExpansion::expand()
{
    db::DataSet *ds = m_run.detail;
    {
        // The scope closes before the grand totals, so by then the dataset is back on its first
        // row with its controls on.
        ControlsOff off(ds);
        ds->first();
        // Fields are looked up on the detail dataset once, before the first row is written.
        resolveFields();
        while (!ds->eof()) {
            writeRow();
            ds->next();
        }
        // No row is pending after the walk, so the closing footers subtract nothing.
        m_row.fill(0);
        m_inGroup.fill(0);
        m_inSubgroup.fill(0);
        if (m_hasSubgroup && m_subgroupRows > 0)
            WriteSubgroupFooter(SubgroupFooter::WithoutHeader, {});
        // An empty key with no rows left writes only the last group's footer; without group cells
        // the key never changed and nothing is written.
        WriteGroupFooter({});
    }
    if (m_split >= 0)
        insert(u' ' + QString(std::max<qsizetype>(0, m_split - 1), u'='));
    else
        insert(QString(std::max<qsizetype>(0, m_brace), u' ') +
               QString(std::max<qsizetype>(0, length() - m_brace), u'='));
    // Columns 5 and 6 become the positive part of column 3 minus column 4 and of column 4 minus
    // column 3, so 900 and 400 give 500 and 0.
    if (core::gv().BalanceByDifference && isBalanceDifferenceTemplate(m_run.templateName)) {
        m_grand[5] = std::max(0.0, m_grand[3] - m_grand[4]);
        m_grand[6] = std::max(0.0, m_grand[4] - m_grand[3]);
    }
    insertSplit(totalsLine(m_grand, nullptr, true, 0));
    // Blank lines make up the minimum row count from the template: 5 rows with a minimum of 12 add
    // 7.
    for (int i = m_listed; i < m_minRows; ++i)
        insert(QString());
    const QString listed =
        core::ReadPcConfig(QStringLiteral("Rapor Ciktisi"),
                           QStringLiteral("Listelenen Kismi Yazsin"), QStringLiteral("1"));
    // The listed count is written unless a PC setting turns it off, and never for .RPF templates.
    if (listed == QLatin1String("1") && !hasExtension(m_run.templateName, ".RPF")) {
        insert(QStringLiteral(" "));
        insert(QStringLiteral(" _______________"));
        insert(core::Translate(QStringLiteral(" Listelenen")) + QString::asprintf("%5d", m_listed));
    }
}

} // namespace

void TextTemplateEngine::PrintTextReport()
{
    QString line = m_run.lines[m_run.index];
    // The walk calls this on every line, and only detail lines are handled.
    if (!IsDetailLine(line))
        return;
    // The two lines above the detail line are taken as the column titles, so the detail line
    // cannot be one of the first two lines.
    if (m_run.index < 2)
        throw Error(QStringLiteral("Rapor sablonunda detay satirinin ustunde iki baslik satiri "
                                   "olmali"));
    // The two digits after "}" are the minimum number of row lines; the rest is dropped.
    const qsizetype open = line.indexOf(u'{');
    // The '}' after the '{' is used when there is one, else the first '}' in the line.
    qsizetype close = line.indexOf(u'}', open);
    if (close < 0)
        close = line.indexOf(u'}');
    int minRows = 0;
    const QString digits = line.mid(close + 1, 2);
    // "{...}07" asks for at least 7 row lines; one digit, or none, gives 0.
    if (digits.size() == 2 && digits[0] >= u'0' && digits[0] <= u'9' && digits[1] >= u'0' &&
        digits[1] <= u'9')
        minRows = digits.toInt();
    // Everything after the brace is dropped, the digits too.
    line.truncate(close + 1);

    ov().ColumnTitle1 = m_run.lines[m_run.index - 2];
    ov().ColumnTitle2 = m_run.lines[m_run.index - 1];
    const QString &name = m_run.templateName;
    QString &conditions = core::gv().ReportConditionsText;
    // For .RPR and .LST templates, non-empty report conditions are trimmed, cut to the line's
    // width less one and written back to the session. They go above the two title lines, followed
    // by a blank line, and the index moves by 2 to stay on the detail line.
    if ((hasExtension(name, ".RPR") || hasExtension(name, ".LST")) &&
        !conditions.trimmed().isEmpty()) {
        conditions = conditions.trimmed().left(std::max<qsizetype>(0, line.size() - 1));
        m_run.lines.insert(m_run.index - 2, u' ' + conditions);
        m_run.lines.insert(m_run.index - 1, QString());
        m_run.index += 2;
    }
    // The detail line itself becomes a single space, and the expanded rows follow it.
    m_run.lines[m_run.index] = QStringLiteral(" ");
    // Without a detail dataset the line stays blank and no rows are expanded.
    if (!m_run.detail)
        return;
    DetailExpansion(m_run, line, minRows).expand();
}

} // namespace nv::output
