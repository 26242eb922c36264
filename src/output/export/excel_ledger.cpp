// The grid export's formatting of a ledger (running balances, hidden column groups) and of a
// trial balance (bold main accounts, totals).
#include "output/export/excel_export.h"

#include "core/tools/balances.h"
#include "core/data/settings.h"
#include "core/data/values.h"

namespace nv::output {

namespace {

// Section that most of the ledger switches and both formats below are read from. The
// quantity-column switch is read from "Excel" instead.
const QString LedgerSection = QStringLiteral("Excele Aktarım");

// The default is "1", so a switch is on unless something other than "1" is stored for it on this
// computer.
bool pcSwitch(const QString &section, const char *key)
{
    return core::ReadPcConfig(section, QString::fromUtf8(key), QStringLiteral("1"))
           == QLatin1String("1");
}

QString amountFormat()
{
    return core::ReadPcConfig(LedgerSection, QStringLiteral("Sayı Formatı"),
                              QStringLiteral("#,##0.00"));
}

xlsx::Format numberFormat(const QString &code)
{
    xlsx::Format f;
    f.numberFormat = code;
    return f;
}

xlsx::Format aligned(xlsx::HAlign a)
{
    xlsx::Format f;
    f.align = a;
    return f;
}

// Columns by letter, rows as the sheet numbers them.
xlsx::Range cells(char firstCol, int firstRow, char lastCol, int lastRow)
{
    // Converts the sheet's 1-based rows to the writer's 0-based order: first row, first column,
    // last row, last column. For example, cells('E', 6, 'E', 16) covers rows 5 to 15 in column 4.
    // Only the single letters A to Z can be named.
    return {firstRow - 1, firstCol - 'A', lastRow - 1, lastCol - 'A'};
}

int col(char letter)
{
    return letter - 'A';
}

} // namespace

QString ExcelDateFormat(const QString &turkishCode)
{
    QString s = turkishCode;
    // Maps the characters one by one, and only g, G, a and A are changed. So "gg.aa.yyyy" becomes
    // "dd.mm.yyyy", and y and the separators pass through unchanged.
    for (QChar &c : s) {
        if (c == u'g')
            c = u'd';
        else if (c == u'G')
            c = u'D';
        else if (c == u'a')
            c = u'm';
        else if (c == u'A')
            c = u'M';
    }
    return s;
}

void FormatLedger(xlsx::Worksheet &sheet, int rows)
{
    // Formats reach sheet row rows+10. That is past the totals row, which sits at sheet row
    // rows+6.
    const int last = rows + 10;
    const QString amounts = amountFormat();
    sheet.applyFormat(cells('E', 6, 'E', last),
                      numberFormat(ExcelDateFormat(core::ReadPcConfig(
                          LedgerSection, QStringLiteral("Tarih Formatı"),
                          QStringLiteral("gg.aa.yyyy")))));
    sheet.applyFormat(cells('H', 6, 'J', last), numberFormat(amounts));
    sheet.applyFormat(cells('K', 6, 'M', last), numberFormat(amounts));
    sheet.applyFormat(cells('O', 6, 'Q', last), numberFormat(amounts));

    // Debit, credit and balance columns: in the home currency, in foreign currency, in
    // quantities.
    struct Group
    {
        char debit, credit, balance;
        double sum = 0;
    };
    Group groups[] = {{'H', 'I', 'J'}, {'K', 'L', 'M'}, {'O', 'P', 'Q'}};
    // Data rows are 0-based 5 to 4+rows, which is sheet row 6 onward. Each group keeps a running
    // sum of debit minus credit and writes it as the text FormatBalance gives. For example, debits
    // 100 then 0 with credits 0 then 30 give balances 100, then 70.
    for (int r = 5; r < 5 + rows; ++r) {
        for (Group &g : groups) {
            g.sum += sheet.number(r, col(g.debit)) - sheet.number(r, col(g.credit));
            sheet.writeText(r, col(g.balance), core::FormatBalance(2, g.sum));
        }
    }
    // The final running sum of each group goes on 0-based row 5+rows, just below the data.
    for (const Group &g : groups)
        sheet.writeText(5 + rows, col(g.balance), core::FormatBalance(2, g.sum));
    for (const char c : {'J', 'M', 'Q'})
        sheet.applyFormat(cells(c, 6, c, last), aligned(xlsx::HAlign::Right));

    // Hiding A to D also hides the heading block's column A text. So the product name, the company
    // title and, when not blank, the report conditions are written again in column E. This works
    // because the heading was already written before this step runs.
    if (pcSwitch(LedgerSection, "Muavin Defterde ilk 4 kolonu gizle")) {
        sheet.setColumnHidden(col('A'), col('D'));
        const core::DataModuleValues &v = core::gv();
        sheet.writeText(0, col('E'), v.ProductName);
        sheet.writeText(1, col('E'), v.CompanyTitle);
        if (!v.ReportConditionsText.trimmed().isEmpty())
            sheet.writeText(3, col('E'), v.ReportConditionsText);
    }
    for (const char c : {'H', 'I', 'K', 'L', 'O', 'P'})
        sheet.setColumnWidth(col(c), 14);
    for (const char c : {'J', 'M', 'Q'})
        sheet.setColumnWidth(col(c), 15);
    // Hidden ranges are H to J, K to N and O to R. Each is hidden unless its switch is stored as
    // something other than "1".
    if (pcSwitch(LedgerSection, "Muavin Defterde YTL Kolonları gizle"))
        sheet.setColumnHidden(col('H'), col('J'));
    if (pcSwitch(LedgerSection, "Muavin Defterde Dövizli Kolonları gizle"))
        sheet.setColumnHidden(col('K'), col('N'));
    if (pcSwitch(QStringLiteral("Excel"), "Muavin Defterde Miktarlı Kolonları gizle"))
        sheet.setColumnHidden(col('O'), col('R'));
    // Column F, from the first row to last, shows numbers padded with zeros to seven digits.
    sheet.applyFormat(cells('F', 1, 'F', last), numberFormat(QStringLiteral("0000000")));
    sheet.applyFormat(cells('A', 6, 'G', last), aligned(xlsx::HAlign::Left));
}

void FormatTrialBalance(xlsx::Worksheet &sheet, int rows, db::DataSet &q5)
{
    const int last = rows + 10;
    xlsx::Format bold;
    bold.bold = true;
    for (int r = 5; r < 5 + rows; ++r) {
        // The account code comes from column A. A number cell is turned into text with up to 15
        // significant digits, so 100 reads "100" and counts as three characters.
        QString code = sheet.text(r, 0);
        if (sheet.kind(r, 0) == xlsx::CellKind::Number)
            code = QString::number(sheet.number(r, 0), 'g', 15);
        // A code of 1 to 3 characters makes columns A to G on that row bold. Empty and longer
        // codes keep their format.
        if (code.size() >= 1 && code.size() <= 3) // a main account
            sheet.applyFormat({r, 0, r, col('G')}, bold);
    }
    // The totals go on the row just below the data, the same row where FormatLedger puts its final
    // balances.
    const int totals = 5 + rows;
    const std::pair<const char *, char> sums[] = {
        {"TBORC", 'D'},   {"TALACAK", 'E'},   {"TBORCB", 'F'},   {"TALACAKB", 'G'},
        {"KTBORC", 'D'},  {"KTALACAK", 'E'},  {"KTBORCB", 'F'},  {"KTALACAKB", 'G'},
    };
    // Fields missing from q5 are skipped, and their cells stay as they were. Where both the T- and
    // the KT- fields exist, the KT- values are written second and overwrite the same column among
    // D to G.
    for (const auto &[name, c] : sums)
        if (const db::Field *f = q5.findField(QString::fromLatin1(name)))
            sheet.writeNumber(totals, col(c), f->asFloat());
    sheet.applyFormat(cells('A', 6, 'C', last), aligned(xlsx::HAlign::Left));
    sheet.applyFormat(cells('D', 6, 'G', last), aligned(xlsx::HAlign::Right));
    sheet.applyFormat(cells('D', 6, 'G', last), numberFormat(amountFormat()));
}

} // namespace nv::output
