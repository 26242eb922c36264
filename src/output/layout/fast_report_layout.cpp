// The host's built-in layout and the text form turned into a layout (Duzenle).
#include "output/layout/fast_report_host.h"

#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "output/text/text_report.h"
#include "output/text/text_template_file.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/report/report_file.h"

#include <QFileInfo>
#include <cmath>

namespace nv::output {

namespace {

using namespace report;

// Makes a single-line text object with the given font size and alignment. Callers that need
// wrapping or growth set those flags on the returned object afterwards, as Kosullar does.
TextObject *addText(Band *band, const QString &name, const QRectF &geometry, const QString &text,
                    double size = 8, HAlign align = HAlign::Left)
{
    TextObject *t = band->addText(name, geometry, text);
    t->font.size = size;
    t->hAlign = align;
    t->wordWrap = false;
    return t;
}

// Builds one A4 portrait page with 10 mm margins over frDB and eight bands stacked by increasing
// top (title 0, page header 80, header 120, group header 160, master 200, group footer 240, footer
// 280, page footer 320). AlanlariYarat finds these bands and objects by name (Header1,
// MasterData1, Footer1, GroupHeader1, GroupFooter1, GMemo, Memo1, Unvan1, Kosullar, Yetkili), so
// renaming any of them here stops the text-form conversion from placing its columns.
void buildBaseLayout(Report &r)
{
    r.clear();
    Page *page = r.addPage(QStringLiteral("Page1"));
    page->setPaper(PaperKind::A4);
    page->orientation = Orientation::Portrait;
    page->leftMarginMm = page->topMarginMm = page->rightMarginMm = page->bottomMarginMm = 10;
    // This is the printable width inside the margins; the full-width objects and the page-footer
    // positions are all derived from it.
    const double width = page->contentSize().width();
    r.dataSourceNames = {QStringLiteral("frDB")};

    Band *title = page->addBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"));
    title->top = 0;
    title->height = 60;
    // Left empty here; AlanlariYarat fills it with the product name and the company title.
    TextObject *unvan = addText(title, QStringLiteral("Unvan1"), {0, 0, 400, 32}, {});
    unvan->wordWrap = false;
    TextObject *memo1 =
        addText(title, QStringLiteral("Memo1"), {0, 36, width, 22}, {}, 12, HAlign::Center);
    memo1->font.style = Bold;

    Band *pageHeader = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"));
    pageHeader->top = 80;
    pageHeader->height = 20;
    pageHeader->stretch = true;
    // Wrapping, growth and the page header's stretch let a long conditions text make the band
    // taller instead of being cut off.
    TextObject *kosullar = addText(pageHeader, QStringLiteral("Kosullar"), {0, 0, width, 18}, {});
    kosullar->wordWrap = true;
    kosullar->autoGrow = true;

    Band *header = page->addBand(BandKind::Header, QStringLiteral("Header1"));
    header->top = 120;
    header->height = 20;
    // Linked to MasterData1 and reprinted on each new page, so the column titles repeat above the
    // rows on every page.
    header->link = QStringLiteral("MasterData1");
    header->reprintOnNewPage = true;

    Band *group = page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"));
    group->top = 160;
    group->height = 20;
    // A constant expression; AlanlariYarat sets the group field's reference here, or removes this
    // band and GroupFooter1 when the text form has no group field.
    group->condition = QStringLiteral("''");
    TextObject *gmemo = addText(group, QStringLiteral("GMemo"), {0, 2, width, 16}, {}, 9);
    gmemo->font.style = Bold;

    Band *master = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    master->top = 200;
    master->height = 19;
    master->dataSource = QStringLiteral("frDB");
    // Alternate rows shaded: a band-wide text under the columns.
    TextObject *shade = addText(master, QStringLiteral("MasterShade"), {0, 0, width, 19}, {});
    // "<Line> mod 2 = 0" is true on rows 2, 4, 6 and so on, so every second row gets the light
    // grey fill and the other rows stay unfilled.
    shade->highlight.condition = QStringLiteral("<Line> mod 2 = 0");
    shade->highlight.fill = QColor(0xF0, 0xF0, 0xF0);

    Band *groupFooter = page->addBand(BandKind::GroupFooter, QStringLiteral("GroupFooter1"));
    groupFooter->top = 240;
    groupFooter->height = 20;
    groupFooter->link = QStringLiteral("GroupHeader1");

    Band *footer = page->addBand(BandKind::Footer, QStringLiteral("Footer1"));
    footer->top = 280;
    footer->height = 20;
    footer->link = QStringLiteral("MasterData1");

    Band *pageFooter = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"));
    pageFooter->top = 320;
    pageFooter->height = 20;
    addText(pageFooter, QStringLiteral("Yetkili"), {0, 2, 250, 16}, {});
    // The date is 180 wide and starts 90 left of the middle, so it is centred; the page number
    // takes the last 120 of the width.
    addText(pageFooter, QStringLiteral("Tarih"), {width / 2 - 90, 2, 180, 16},
            QStringLiteral("[Date] [Time]"), 8, HAlign::Center);
    addText(pageFooter, QStringLiteral("SayfaNo"), {width - 120, 2, 120, 16},
            QStringLiteral("Sayfa : [Page#] / [TotalPages#]"), 8, HAlign::Right);
}

// Builds a quoted field reference, e.g. Tutar becomes frDB."Tutar". Callers wrap it in brackets
// for a printed value or in <> inside SUM.
QString fieldRef(const QString &field)
{
    return QStringLiteral("frDB.\"") + field + u'"';
}

// These are the kinds that AlanlariYarat gives number formats and subtotal formats.
bool floatField(db::FieldKind k)
{
    return k == db::FieldKind::Float || k == db::FieldKind::Currency || k == db::FieldKind::BCD
           || k == db::FieldKind::FMTBcd;
}

bool dateTimeField(db::FieldKind k)
{
    return k == db::FieldKind::Date || k == db::FieldKind::Time || k == db::FieldKind::DateTime;
}

// Compared against the line after turkishUpper, so each word is upper case, in both spaced and
// unspaced spellings.
const QStringList &titleWords()
{
    static const QStringList words{
        QStringLiteral("LİSTESİ"), QStringLiteral("R A P O R U"), QStringLiteral("RAPORU"),
        QStringLiteral("L İ S T E S İ"), QStringLiteral("L I S T"), QStringLiteral("LIST"),
        QStringLiteral("R E P O R T"), QStringLiteral("REPORT")};
    return words;
}

const QStringList &analysisWords()
{
    static const QStringList words{QStringLiteral("A N A L İ Z İ"), QStringLiteral("ANALİZİ"),
                                   QStringLiteral("A N A L Y "), QStringLiteral("ANALY")};
    return words;
}

// A case-sensitive substring test, which is why the lines are upper-cased before it is called.
bool containsAny(const QString &text, const QStringList &words)
{
    for (const QString &w : words)
        if (text.contains(w))
            return true;
    return false;
}

// Upper case with the Turkish i's.
QString turkishUpper(const QString &text)
{
    QString t = text;
    t.replace(u'i', QChar(0x0130));
    t.replace(QChar(0x0131), u'I');
    return t.toUpper();
}

} // namespace

void TFFastReport3::LoadBuiltInLayout()
{
    // Any layout change clears the prepared flag, so the next output prepares the report again.
    m_preparedLayout = false;
    buildBaseLayout(fr.report());
}

void TFFastReport3::SaveBuiltInLayout(const QString &path)
{
    // Built in a separate Report, so fr's current layout is left untouched. An error from
    // saveReport reaches the caller.
    Report r;
    buildBaseLayout(r);
    saveReport(r, path);
}

void TFFastReport3::Duzenle()
{
    // The order matters: the lines are read, then parsed into m_textForm, then turned into
    // objects. AlanlariYarat reads ReportConditionsText, so it is cleared only afterwards, and
    // applies to this conversion alone.
    m_preparedLayout = false;
    QStringList lines;
    DizayniOku(lines);
    AlanlariBelirle(lines);
    AlanlariYarat();
    core::gv().ReportConditionsText.clear();
    core::gv().ReportTitleText.clear();
}

void TFFastReport3::DizayniOku(QStringList &lines)
{
    // The name is resolved without case inside the Tsr folder. A TSRFile that is not a plain file
    // name is never read, so it ends in the same not-found error.
    const QString path = resolveNoCase(core::TSRFolder(), TSRFile);
    std::optional<QStringList> read;
    if (isPlainFileName(TSRFile))
        read = ReadTemplateFile(path);
    if (!read)
        throw Error(path + lang::Tr(QStringLiteral(" Form Dosyasi Bulunamadi")));
    lines = *read;
}

void TFFastReport3::AlanlariBelirle(const QStringList &lines)
{
    // Resetting here keeps columns from an earlier conversion out of this one and sets LastIndex
    // back to -1.
    m_textForm = TextFormFields();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // A line holding ">>>>>>>>>" ends the scanned part; nothing after it is read.
        if (line.contains(QLatin1String(">>>>>>>>>")))
            break;
        // Title words count only on lines without braces, while analysis words count on any line.
        // Each match overwrites Title, so the last matching line wins.
        const bool detail = line.contains(u'{') && line.contains(u'}');
        const QString upper = turkishUpper(line);
        if ((!detail && containsAny(upper, titleWords())) || containsAny(upper, analysisWords()))
            m_textForm.Title = line.trimmed();
        if (detail)
            ParseTextFormFields(i >= 2 ? lines[i - 2] : QString(), line);
    }
}

// Turns each [..] cell between the first "{" and the next "}" into an AlanRec. Entries are written
// from LastIndex + 1 on, so several detail lines add to one list.
void TFFastReport3::ParseTextFormFields(const QString &titleLine, const QString &detailLine)
{
    const qsizetype open = detailLine.indexOf(u'{');
    const qsizetype close = detailLine.indexOf(u'}', open + 1);
    // A line without a complete brace pair adds no columns.
    if (open < 0 || close < 0)
        return;
    db::DataSet *ds = boundDataSet(QStringLiteral("frDB"));
    int index = m_textForm.LastIndex + 1;
    qsizetype pos = open;
    while (true) {
        // A cell must close before the "}"; a "[" or "]" past it, or a missing "]", ends the scan.
        const qsizetype lb = detailLine.indexOf(u'[', pos);
        if (lb < 0 || lb > close)
            break;
        const qsizetype rb = detailLine.indexOf(u']', lb);
        if (rb < 0 || rb > close)
            break;
        pos = rb + 1;
        // The index runs from 0 to 50, so the 52nd cell throws.
        if (index >= AlanRCount)
            throw Error(QStringLiteral("Form dosyasinda en fazla %1 alan olabilir").arg(AlanRCount));
        AlanRec &a = m_textForm.AlanR[size_t(index)];
        const QString cell = detailLine.mid(lb, rb - lb + 1);
        const QString inner = cell.mid(1, cell.size() - 2);
        // The column's title: from the start of the word at the "[" to the "]".
        qsizetype start = std::min(lb, titleLine.size());
        while (start > 0 && start <= titleLine.size() && titleLine[start - 1] != u' ')
            --start;
        a.KolonBaslik = titleLine.mid(start, rb - start + 1).trimmed();
        const auto has = [&](QChar c) { return inner.contains(c); };
        // Markers decide the format. For example "[Tutar~3]" is right-aligned, starts as ###,###
        // and then gets ###,###.### from the digit after "~". "$" or "€" later forces two decimals
        // whatever digit was given.
        if (has(u'>') || has(u'+') || has(u'~') || has(u'$') || has(QChar(0x20AC)) || has(u'|'))
            a.Alignment = QStringLiteral("Right");
        if (has(u'>') || has(u'+') || has(u'~') || has(u'|'))
            a.DFormat = QStringLiteral("###,###");
        for (QChar marker : {QChar(u'~'), QChar(u'|')}) {
            const qsizetype m = inner.indexOf(marker);
            if (m < 0)
                continue;
            const QChar next = m + 1 < inner.size() ? inner[m + 1] : QChar();
            a.DFormat = next == u'1'   ? QStringLiteral("###,###.#")
                        : next == u'3' ? QStringLiteral("###,###.###")
                        : next == u'4' ? QStringLiteral("###,###.####")
                                       : QStringLiteral("###,###.##");
        }
        if (has(u'$') || has(QChar(0x20AC)))
            a.DFormat = QStringLiteral("###,###.##");
        // Only "+", "~" and "$" ask for subtotals; a ">", "|" or "€" cell is right-aligned but has
        // none.
        a.AltToplam = has(u'+') || has(u'~') || has(u'$');
        // The width counts the brackets too: "[Tutar~2  ]" gives 11. AlanlariYarat scales these
        // character widths to the page.
        a.GenisLik = int(cell.size());
        // The field's name: the cell without its markers.
        QString name = inner;
        // Cleaning "[Tutar~2  ]" drops the digit after "~", then the markers and spaces, leaving
        // "Tutar". Underscores in the first two places become spaces and so are removed as well.
        for (QChar marker : {QChar(u'~'), QChar(u'|')}) {
            const qsizetype m = name.indexOf(marker);
            if (m >= 0 && m + 1 < name.size() && name[m + 1].isDigit())
                name.remove(m + 1, 1);
        }
        for (int k = 0; k < 2 && k < name.size(); ++k)
            if (name[k] == u'_')
                name[k] = u' ';
        qsizetype colon;
        // Each ":" goes together with the character after it, so "Tarih:d" becomes "Tarih".
        while ((colon = name.indexOf(u':')) >= 0)
            name.remove(colon, 2);
        for (QChar c : {QChar(u'$'), QChar(0x20AC), QChar(u'>'), QChar(u'~'), QChar(u'|'),
                        QChar(u'^'), QChar(u'+'), QChar(u' '), QChar(u'['), QChar(u']')})
            name.remove(c);
        // The cleaned name of a "^" cell becomes the group field; if several cells have "^", the
        // last one wins.
        if (has(u'^'))
            m_textForm.GroupField = name;
        // ".NN" names a field by position in frDB's dataset: ".3" is field 3, and ".12" is field
        // 12. Unreadable digits give 0. A position out of range, or no bound dataset, leaves the
        // name empty, and AlanlariYarat skips empty names.
        if (name.startsWith(u'.')) {
            bool ok = false;
            int n = name.mid(1, 2).toInt(&ok);
            if (!ok)
                n = 0;
            name = ds && n >= 0 && n < ds->fieldCount() ? ds->fields(n)->fieldName() : QString();
        }
        a.AlanAdi = name;
        // LastIndex also moves past entries whose name came out empty.
        m_textForm.LastIndex = index;
        ++index;
    }
}

void TFFastReport3::AlanlariYarat()
{
    // Sablon.FR3 from the FR3 folder is the starting layout. When it is missing, the built-in
    // layout is saved there first, and a save error is ignored. If the load fails, the built-in
    // layout is used instead. Columns are then added to the named bands.
    Report &r = fr.report();
    const QString base = core::FR3Folder() + QStringLiteral("Sablon.FR3");
    const QString sablon = resolveNoCase(core::FR3Folder(), QStringLiteral("Sablon.FR3"));
    if (!QFileInfo::exists(sablon)) {
        try {
            SaveBuiltInLayout(base);
        } catch (const Error &) {
        }
    }
    if (!fr.load(QFileInfo::exists(sablon) ? sablon : base))
        LoadBuiltInLayout();
    TextFormFields &t = m_textForm;
    db::DataSet *ds = boundDataSet(QStringLiteral("frDB"));
    if (!t.GroupField.isEmpty()) {
        r.setGroupCondition(QStringLiteral("GroupHeader1"), fieldRef(t.GroupField));
        r.setText(QStringLiteral("GMemo"), u'[' + fieldRef(t.GroupField) + u']');
    } else {
        r.removeBand(QStringLiteral("GroupHeader1"));
        r.removeBand(QStringLiteral("GroupFooter1"));
    }
    int total = 0;
    for (int i = 0; i <= t.LastIndex; ++i)
        if (!t.AlanR[size_t(i)].AlanAdi.isEmpty())
            total += t.AlanR[size_t(i)].GenisLik;
    // Widths are in characters. A total of 140 or more switches to landscape. The scale is the
    // pixels per character after a 3-pixel gap per column: a total of 100 with LastIndex 4 gives
    // (718 − 12) / 100 = 7.06, so a 12-character cell becomes round(84.72) = 85 wide.
    const bool landscape = total >= 140;
    if (landscape)
        r.setOrientation(Orientation::Landscape);
    const double scale =
        total > 0 ? ((landscape ? 1060.0 : 718.0) - 3.0 * std::max(t.LastIndex, 0)) / total : 1;
    r.setText(QStringLiteral("Memo1"), t.Title);
    // Without FSDM both user texts end with an empty name.
    const QString user = core::FSDM ? core::FSDM->User : QString();
    const QString userName = core::FSDM ? core::FSDM->UserName : QString();
    r.setText(QStringLiteral("Yetkili"), lang::Tr(QStringLiteral("Yetkili:")) + user);
    r.setText(QStringLiteral("YetkiliAdi"), lang::Tr(QStringLiteral("Yetkili:")) + userName);
    // An empty conditions text leaves the template's own Kosullar text in place.
    if (!core::gv().ReportConditionsText.isEmpty())
        r.setText(QStringLiteral("Kosullar"), core::gv().ReportConditionsText);
    // A template without Unvan1 gets one in ReportTitle1, so the product and company text always
    // has a place.
    if (!r.findObject(QStringLiteral("Unvan1"))) {
        if (TextObject *u = r.createText(QStringLiteral("ReportTitle1"), {0, 0, 400, 32}, {},
                                         QStringLiteral("Unvan1"))) {
            u->font.size = 8;
            u->wordWrap = false;
        }
    }
    r.setText(QStringLiteral("Unvan1"),
              core::gv().ProductName + QStringLiteral(" \n") + core::gv().CompanyTitle);
    double left = 0;
    for (int i = 0; i <= t.LastIndex; ++i) {
        const AlanRec &a = t.AlanR[size_t(i)];
        if (a.AlanAdi.isEmpty())
            continue;
        const double w = std::round(a.GenisLik * scale);
        if (TextObject *h = r.createText(QStringLiteral("Header1"), {left, 1, w, 16}, a.KolonBaslik)) {
            h->fill = QColor(0x80, 0, 0);
            h->font.color = Qt::white;
            h->font.size = 8;
            h->wordWrap = false;
        }
        // A "#" column has no field lookup and no data text, and it never gets a subtotal.
        const bool rowNumber = a.AlanAdi == QLatin1String("#");
        db::Field *f = ds && !rowNumber ? ds->findField(a.AlanAdi) : nullptr;
        const db::FieldKind kind = f ? f->dataType() : db::FieldKind::Unknown;
        const QString ref = fieldRef(a.AlanAdi);
        if (TextObject *d = r.createText(QStringLiteral("MasterData1"), {left, 2, w, 15},
                                         rowNumber ? QString() : u'[' + ref + u']')) {
            d->font.size = 8;
            d->wordWrap = false;
            d->hAlign = a.Alignment == QLatin1String("Right") ? HAlign::Right : HAlign::Left;
            // Only fields found with a date or time kind get these formats. A name with TIME, Time
            // or SAAT, and none of Date, Tarih or Tarıh, shows HH:MM; every other one shows
            // dd.mm.yyyy.
            if (dateTimeField(kind)) {
                const QString &n = a.AlanAdi;
                const bool time = (n.contains(QLatin1String("TIME")) || n.contains(QLatin1String("Time"))
                                   || n.contains(QLatin1String("SAAT")))
                                  && !n.contains(QLatin1String("Date"))
                                  && !n.contains(QLatin1String("Tarih"))
                                  && !n.contains(QStringLiteral("Tarıh"));
                d->displayFormat = {DisplayFormat::DateTime,
                                    time ? QStringLiteral("HH:MM") : QStringLiteral("dd.mm.yyyy")};
            } else if (floatField(kind) && !a.DFormat.isEmpty()) {
                d->displayFormat = {DisplayFormat::Number,
                                    a.DFormat.contains(u'.') ? QStringLiteral("%2.2n")
                                                             : QStringLiteral("%2.0n")};
            }
        }
        // The footer sums the column over MasterData1, following DFormat's decimals. With a group
        // field, the group footer repeats the sum, always with two decimals for float kinds. Other
        // kinds get no format.
        if (a.AltToplam && !rowNumber) {
            const QString sum = QStringLiteral("[SUM(<") + ref + QStringLiteral(">,MasterData1)]");
            const bool fl = floatField(kind);
            if (TextObject *s = r.createText(QStringLiteral("Footer1"), {left, 2, w, 16}, sum)) {
                s->font.size = 8;
                s->wordWrap = false;
                s->hAlign = HAlign::Right;
                if (fl)
                    s->displayFormat = {DisplayFormat::Number, a.DFormat.contains(u'.')
                                                                   ? QStringLiteral("%2.2f")
                                                                   : QStringLiteral("%2.0f")};
            }
            if (!t.GroupField.isEmpty())
                if (TextObject *g = r.createText(QStringLiteral("GroupFooter1"), {left, 2, w, 16}, sum)) {
                    g->font.size = 8;
                    g->wordWrap = false;
                    g->hAlign = HAlign::Right;
                    if (fl)
                        g->displayFormat = {DisplayFormat::Number, QStringLiteral("%2.2f")};
                }
        }
        // Each shown column starts 3 pixels after the previous one ends; skipped entries do not
        // move the position.
        left += w + 3;
    }
}

} // namespace nv::output
