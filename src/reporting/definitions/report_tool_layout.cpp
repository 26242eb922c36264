/*
 * Generates a band-report layout that mirrors a grid view. The layout has a page, a title, a page
 * header, group headers, one data band with a column per field, group footers, a summary and a
 * page footer. buildGridLayout runs a throwaway Builder, which clears the report and adds these
 * parts in a fixed order, because later parts read what earlier ones leave. That means the page's
 * widths, the page header that receives the column captions, the group header names the footers
 * link to, and each column's left edge and placed width that the group footer aggregates use.
 * Texts reach the data through expressions on the source MasterDataSet, with field names quoted
 * and literal brackets escaped.
 */
#include "reporting/definitions/report_tool_layout.h"

#include "platform/db/dataset_field.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_print_settings.h"
#include "platform/grid/views/grid_reading.h"
#include "platform/outside_file.h"
#include "platform/report/report_format.h"

#include <QFontMetricsF>
#include <QImage>
#include <QHash>
#include <cmath>

namespace nv::reporting {

using grid::GridColumn;
using grid::GridReading;
using grid::StylePart;
using grid::StyleValues;
using grid::SummaryKind;
using grid::SummaryPosition;
using namespace nv::report;

// The result is truncated toward zero: at 96 pixels per inch, 28.1 cm gives about 37.795 × 28.1 ≈
// 1062.04, so 1062.
int centimetresToPixels(double cm, double pixelsPerInch)
{
    return int(std::trunc(pixelsPerInch / 2.54 * cm));
}

// Makes a plain text printable as it is: each '[' becomes the expression ['['], so "A[1]" becomes
// "A['[']1]" and is not read as an expression; ']' is left alone.
QString literalText(const QString &text)
{
    QString out = text;
    out.replace(u'[', QStringLiteral("['[']"));
    return out;
}

namespace {

// Wraps a field name in double quotes and doubles any quote inside it: Qty"x becomes "Qty""x".
QString quotedField(const QString &fieldName)
{
    QString f = fieldName;
    f.replace(u'"', QStringLiteral("\"\""));
    return u'"' + f + u'"';
}

} // namespace

// For example, Amount gives [MasterDataSet."Amount"].
QString fieldExpression(const QString &fieldName)
{
    return QStringLiteral("[MasterDataSet.") + quotedField(fieldName) + u']';
}

namespace {

// These are the steps the running top moves past a band, laser or dot-matrix, chosen once per
// build.
constexpr int LaserStep = 105, DotMatrixStep = 53;

// Builds the aggregate over the data band named by band; Sum of Amount over MasterData1 gives
// [SUM(<MasterDataSet."Amount">,MasterData1)]. COUNT takes only the band, and None gives an empty
// text.
QString aggregateText(SummaryKind kind, const QString &fieldName, const QString &band)
{
    const QString arg = QStringLiteral("<MasterDataSet.") + quotedField(fieldName) +
                        QStringLiteral(">,") + band;
    switch (kind) {
    case SummaryKind::Sum:
        return QStringLiteral("[SUM(") + arg + QStringLiteral(")]");
    case SummaryKind::Min:
        return QStringLiteral("[MIN(") + arg + QStringLiteral(")]");
    case SummaryKind::Max:
        return QStringLiteral("[MAX(") + arg + QStringLiteral(")]");
    case SummaryKind::Count:
        return QStringLiteral("[COUNT(") + band + QStringLiteral(")]");
    case SummaryKind::Average:
        return QStringLiteral("[AVG(") + arg + QStringLiteral(")]");
    case SummaryKind::None:
        break;
    }
    return {};
}

// Right wins over centre when both flags are set; anything else, justified included, becomes left.
HAlign hAlignOf(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return HAlign::Right;
    if (a & Qt::AlignHCenter)
        return HAlign::Center;
    return HAlign::Left;
}

// A field's own alignment: numbers to the right, the rest to the left.
HAlign fieldAlign(const db::Field *field)
{
    const db::FieldKind kind = field->dataType();
    return db::isIntegerKind(kind) || db::isFloatKind(kind) ? HAlign::Right : HAlign::Left;
}

// The display format of the column's editor: a date editor's, or a currency editor's with
// ",0.00" read as "#,##0.00" (and, for the data texts, the separators set).
DisplayFormat editorFormat(const GridColumn *column, bool separators)
{
    DisplayFormat f;
    const QString format = column->properties().displayFormat;
    if (column->editorKind() == grid::EditorKind::Date) {
        f.kind = DisplayFormat::DateTime;
        f.format = format;
    } else if (column->editorKind() == grid::EditorKind::Currency) {
        f.kind = DisplayFormat::Number;
        // Only the exact substring ",0.00" is widened; the rest of the format passes through
        // unchanged.
        f.format = QString(format).replace(QStringLiteral(",0.00"), QStringLiteral("#,##0.00"));
        if (separators) {
            f.decimalSeparator = u',';
            f.thousandSeparator = u'.';
        }
    }
    // Editors other than date or currency leave the default format.
    return f;
}

// Builds one layout and holds the running top, the name counters and what earlier steps leave for
// later ones, so each instance serves a single build.
class Builder
{
public:
    Builder(Report &report, const GridLayoutInput &in)
        : m_report(report), m_in(in), m_dot(in.type == frDotMatrix),
          m_step(m_dot ? DotMatrixStep : LaserStep)
    {
        // Without settings of the caller's, the link's defaults.
        if (!m_in.settings)
            m_in.settings = &m_ownSettings;
    }

    void build()
    {
        m_report.clear();
        m_report.dataSourceNames = {QString::fromLatin1(MasterDataSetName)};
        // Without a view, the reading stays default-constructed.
        if (m_in.view)
            m_reading = GridReading::of(*m_in.view);
        // The order matters: buildPageHeader sets the band the captions go into, buildGroupHeaders
        // records the names the group footers link to, and buildColumns sets the tags and widths
        // the group footer aggregates read.
        buildPage();
        buildTitle();
        buildPageHeader();
        buildGroupHeaders();
        buildColumns();
        buildGroupFooters();
        buildSummary();
        buildPageFooter();
    }

private:
    // --- pieces -----------------------------------------------------------------------------
    Band *addBand(BandKind kind, const QString &base, double height)
    {
        // Names count per kind, so the second group header is GroupHeader2; each band starts at
        // the running top.
        Band *b = m_page->addBand(kind, base + QString::number(++m_bandNumbers[int(kind)]));
        b->top = m_top;
        b->height = height;
        return b;
    }

    // A text of the layout's kind: dot-matrix, or size 8; no word wrap.
    TextObject *addText(Band *band, const QRectF &geometry, const QString &text)
    {
        // Memo numbers run across the whole report, so every text gets its own name.
        TextObject *t = band->addText(QStringLiteral("Memo") + QString::number(++m_memos),
                                      geometry, text);
        t->wordWrap = false;
        t->dotMatrix = m_dot;
        setSize(t, 8);
        return t;
    }

    void setSize(TextObject *t, double size) const
    {
        // Dot-matrix texts keep the engine's size.
        if (!m_dot)
            t->font.size = size;
    }

    // The style's fill and font (the attributes set on it) and, when asked, its text colour.
    static void applyStyle(TextObject *t, const StyleValues &style, bool textColour)
    {
        if (style.color.isValid())
            t->fill = style.color;
        if (style.font)
            applyFont(t->font, *style.font);
        if (textColour && style.textColor.isValid())
            t->font.color = style.textColor;
    }

    static void applyFont(TextFont &to, const QFont &font)
    {
        // Only the attributes set on the QFont are copied: a weight left unset keeps the target's
        // bold bit, while one set to normal clears it.
        const auto set = font.resolveMask();
        if (set & (QFont::FamilyResolved | QFont::FamiliesResolved))
            to.name = font.family();
        const auto flag = [&](QFont::ResolveProperties p, bool on, int bit) {
            if (set & p)
                to.style = on ? to.style | bit : to.style & ~bit;
        };
        flag(QFont::WeightResolved, font.bold(), Bold);
        flag(QFont::StyleResolved, font.italic(), Italic);
        flag(QFont::UnderlineResolved, font.underline(), Underline);
        flag(QFont::StrikeOutResolved, font.strikeOut(), StrikeOut);
    }

    const StyleValues &style(StylePart part) const { return m_reading.style(part); }

    // Moves the running top past a band of the page's own steps.
    void stepPast(const Band *band) { m_top += std::floor(band->height) + m_step; }

    // --- page -------------------------------------------------------------------------------
    void buildPage()
    {
        const grid::PrintSettings &s = *m_in.settings;
        m_page = m_report.addPage(QStringLiteral("Page1"));
        m_page->setPaper(PaperKind::A4);
        m_page->orientation = s.orientation == QPageLayout::Landscape ? Orientation::Landscape
                                                                     : Orientation::Portrait;
        m_page->leftMarginMm = s.marginLeft / 1000;
        m_page->rightMarginMm = s.marginRight / 1000;
        m_page->topMarginMm = s.marginTop / 1000;
        m_page->bottomMarginMm = s.marginBottom / 1000;
        m_page->dotMatrix = m_dot;
        const double paperMm = m_page->paperSizeMm().width();
        m_pageWidth = paperMm * PixelsPerMm;
        // Margins of 8 mm on each side take 4 × 16 = 64 pixels off the page width.
        m_printable = m_pageWidth - 4 * (m_page->leftMarginMm + m_page->rightMarginMm);
        m_bandWidth = m_page->contentSize().width();
        // With paper 297 mm wide and margins of 8 mm, this is 28.1 cm, which buildColumns turns
        // into pixels to scale the grid widths.
        m_paperCm = (paperMm - m_page->leftMarginMm - m_page->rightMarginMm) / 10;
    }

    // --- report title -----------------------------------------------------------------------
    void buildTitle()
    {
        Band *band = addBand(BandKind::ReportTitle, QStringLiteral("ReportTitle"), 50);
        band->stretch = true;
        double titleTop = 0;
        QByteArray logo;
        QImage image;
        if (!m_in.logoFile.isEmpty()) {
            try {
                // A refused file, an empty result or data that QImage cannot decode all leave the
                // image null, which falls through to the company-name text below.
                logo = readOutsideFile(m_in.logoFile, MaxPictureFileBytes).value_or(QByteArray());
                image = QImage::fromData(logo);
            } catch (const FileRefused &) {
            }
        }
        if (!image.isNull()) {
            auto picture = std::make_unique<PictureObject>();
            picture->name = QStringLiteral("Picture1");
            picture->geometry = QRectF(0, 0, image.width(), image.height());
            picture->fileName = m_in.logoFile;
            picture->data = logo;
            picture->center = false;
            band->add(std::move(picture));
            // The band grows by the picture's pixel height, and the title goes 2 pixels below it.
            band->height += image.height();
            titleTop = image.height() + 2;
        } else {
            // A logo that cannot be read counts as none.
            TextObject *t = addText(band, QRectF(0, 49, m_bandWidth, 20),
                                    QStringLiteral("[FirmaUnvanı]"));
            t->autoGrow = true;
            band->height += 20;
        }
        // This text holds the settings' right header part, or "[Date] [Time]", spanning the
        // printable width and the band's current height.
        TextObject *right = addText(band, QRectF(0, 0, m_printable, band->height),
                                    headerRight());
        right->hAlign = HAlign::Right;
        right->font.style = Bold;

        TextObject *title = addText(band, QRectF(0, titleTop, 0, 32), literalText(m_in.title));
        applyStyle(title, style(StylePart::Background), false);
        title->font.style |= Bold;
        setSize(title, 16);
        title->hAlign = HAlign::Center;
        title->vAlign = VAlign::Center;
        // As wide as its text, in the middle of the band.
        const double width = QFontMetricsF(toQFont(title->font, title->dotMatrix))
                                 .horizontalAdvance(m_in.title) +
                             2 * TextPaddingX;
        title->geometry.setLeft((m_bandWidth - width) / 2);
        title->geometry.setWidth(width);

        TextObject *filter = addText(band, QRectF(0, 27, m_bandWidth, 20),
                                     QStringLiteral("[ReportFilterText]"));
        filter->autoGrow = true;
        // Only the step moves the running top here, not the band's height.
        m_top += m_step;
    }

    QString headerRight() const
    {
        const QString &r = m_in.settings->header.right;
        return r.isEmpty() ? QStringLiteral("[Date] [Time]") : r;
    }

    // --- page header and footer, summary ----------------------------------------------------
    void buildPageHeader()
    {
        grid::PrintSettings &s = *m_in.settings;
        // The default is written into the settings themselves, so a caller's settings keep it
        // after the build.
        if (s.header.right.isEmpty())
            s.header.right = QStringLiteral("[Date] [Time]");
        Band *band = addBand(BandKind::PageHeader, QStringLiteral("PageHeader"),
                             (s.headerDistance / 100) / 2.0);
        band->stretch = true;
        // The right part is shown in the title band instead.
        partTexts(band, {{s.header.left, HAlign::Left}, {s.header.centre, HAlign::Center}});
        // buildColumns later adds the column captions to this band.
        m_captionBand = band;
        stepPast(band);
    }

    void buildSummary()
    {
        Band *band = addBand(BandKind::ReportSummary, QStringLiteral("ReportSummary"),
                             (m_in.settings->footerDistance / 100) / 2.0);
        band->stretch = true;
        // MasterData1 is the name addBand gives the single data band.
        partTexts(band, {{QStringLiteral("Listelenen [MasterData1.Dataset.RecordCount]"),
                          HAlign::Left}});
        stepPast(band);
    }

    void buildPageFooter()
    {
        grid::PrintSettings &s = *m_in.settings;
        // As with the header, this default stays in the settings after the build.
        if (s.footer.right.isEmpty())
            s.footer.right = QStringLiteral("Sayfa : [Page#]/[TotalPages#]");
        Band *band = addBand(BandKind::PageFooter, QStringLiteral("PageFooter"),
                             (s.footerDistance / 100) / 2.0);
        band->stretch = true;
        partTexts(band, {{s.footer.left, HAlign::Left},
                         {s.footer.centre, HAlign::Center},
                         {s.footer.right, HAlign::Right}});
        stepPast(band);
    }

    struct Part {
        QString text;
        HAlign align;
    };
    // Bold texts as high as the band, as wide as the printable width.
    void partTexts(Band *band, std::initializer_list<Part> parts)
    {
        for (const Part &p : parts) {
            // All parts share one rectangle and differ only in alignment.
            TextObject *t = addText(band, QRectF(0, 0, m_printable, band->height), p.text);
            t->hAlign = p.align;
            t->font.style = Bold;
        }
    }

    // --- groups -----------------------------------------------------------------------------
    void buildGroupHeaders()
    {
        for (const GridReading::Group &g : m_reading.groups) {
            GridColumn *column = g.column;
            // A condition on a field the result no longer has could not be prepared.
            if (!column || !column->field())
                continue;
            Band *band = addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader"),
                                 m_dot ? 40 : 30);
            // The group condition is the field itself, written as MasterDataSet."F" without
            // brackets.
            band->condition = QStringLiteral("MasterDataSet.") + quotedField(column->fieldName());
            TextObject *t = addText(band, QRectF(0, 2, m_pageWidth / 2, band->height - 8),
                                    literalText(column->caption()) + QStringLiteral(" : ") +
                                        fieldExpression(column->fieldName()));
            t->vAlign = VAlign::Center;
            applyStyle(t, style(StylePart::Group), true);
            t->font.style |= Bold;
            setSize(t, 8);
            // Names are recorded in order, so buildGroupFooters makes one footer for each header,
            // at the same level.
            m_groupHeaders.push_back(band->name);
            // On dot-matrix, the step past a group header (50) is larger than its height (40).
            m_top += m_dot ? 50 : 30;
        }
    }

    void buildGroupFooters()
    {
        for (size_t level = 0; level < m_groupHeaders.size(); ++level) {
            Band *band = addBand(BandKind::GroupFooter, QStringLiteral("GroupFooter"), 20);
            band->link = m_groupHeaders[level];
            // Every group footer gets the same group-footer summaries. A summary is skipped when
            // its column is gone, was never placed by buildColumns, or has no kind.
            for (const GridReading::Summary &s : m_reading.summariesAt(SummaryPosition::GroupFooter)) {
                const auto placed = m_placed.constFind(s.column.data());
                if (!s.column || placed == m_placed.cend() || s.item.kind == SummaryKind::None)
                    continue;
                // The left edge comes from the tag that buildColumns stored on the grid column.
                const QRectF geometry(s.column->tag(), 0, placed->width, 20);
                summaryText(band, geometry, s, QString::fromLatin1(MasterBandName),
                            style(StylePart::GroupFooter));
            }
            m_top += 23;
        }
    }

    // --- columns ----------------------------------------------------------------------------
    void buildColumns()
    {
        Band *data = addBand(BandKind::MasterData, QStringLiteral("MasterData"), 20);
        data->dataSource = QString::fromLatin1(MasterDataSetName);
        m_top += 23;
        Band *footer = addBand(BandKind::Footer, QStringLiteral("Footer"), m_dot ? 40 : 20);
        auto line = std::make_unique<LineObject>();
        line->name = QStringLiteral("Line1");
        line->geometry = QRectF(0, 0, m_bandWidth, 0);
        footer->add(std::move(line));

        int total = 0;
        for (const GridReading::Column &c : m_reading.columns)
            total += c.width;
        // Scales grid widths to the paper's width within its margins: widths totalling 1000, with
        // 28.1 cm at 96 pixels per inch, give 1062/1000 = 1.062. The total counts every column
        // read, including those left out below. With no width at all, the scale is 0.
        const double scale = total > 0 ? centimetresToPixels(m_paperCm, m_in.pixelsPerInch) /
                                             double(total)
                                       : 0;
        // Only the columns on a field of the result are placed.
        QList<const GridReading::Column *> columns;
        for (const GridReading::Column &c : m_reading.columns)
            if (c.column && c.column->field())
                columns << &c;

        double x = 0;
        for (int i = 0; i < columns.size(); ++i) {
            GridColumn *column = columns[i]->column;
            const db::Field *field = column->field();
            const double width = columns[i]->width * scale;
            const bool last = i == columns.size() - 1;

            // Captions after the first start 2 pixels into their column, and all but the last are
            // 2 pixels narrower, which leaves gaps between them.
            TextObject *caption = addText(m_captionBand,
                                          QRectF(i == 0 ? x : x + 2, 0, last ? width : width - 2, 20),
                                          literalText(column->caption()));
            caption->vAlign = VAlign::Center;
            caption->frame.bottom = true;
            applyStyle(caption, style(StylePart::Header), true);
            caption->font.style |= Bold;
            setSize(caption, 8);
            // Stores the column's left edge, floored, on the grid column itself; buildGroupFooters
            // reads it back.
            column->setTag(int(std::floor(x)));

            TextObject *value = addText(data, QRectF(x, 0, width, 20),
                                        fieldExpression(column->fieldName()));
            const StyleValues &even = style(StylePart::ContentEven);
            if (!even.isEmpty()) {
                // Even lines take the even style through a highlight, whose font starts from the
                // text's font at this point.
                value->highlight.condition = QStringLiteral("<Line> mod 2 = 0");
                value->highlight.active = true;
                value->highlight.font = value->font;
                if (even.font)
                    applyFont(value->highlight.font, *even.font);
                if (!m_dot)
                    value->highlight.font.size = 8;
                value->highlight.fill = even.color;
            }
            // A column with its own editor uses its set alignment; an automatic one aligns by
            // field type.
            value->hAlign = column->editorKind() != grid::EditorKind::Auto
                                ? hAlignOf(column->alignment())
                                : fieldAlign(field);
            value->vAlign = VAlign::Center;
            value->displayFormat = editorFormat(column, true);
            const StyleValues &odd = style(StylePart::ContentOdd);
            // The odd style, or the plain content style when the odd one is empty, applies to
            // every line; the highlight overrides it on even ones.
            applyStyle(value, odd.isEmpty() ? style(StylePart::Content) : odd, false);
            setSize(value, 8);
            m_placed.insert(column, {width});

            // Only the first footer summary with a kind is placed for each column. On dot-matrix
            // it sits at the bottom of the 40-high band, on laser at its top.
            for (const GridReading::Summary &s : m_reading.summariesAt(SummaryPosition::Footer)) {
                if (s.column != column || s.item.kind == SummaryKind::None)
                    continue;
                const double top = m_dot ? footer->height - 20 : 0;
                summaryText(footer, QRectF(x, top, width, 20), s, data->name,
                            style(StylePart::Footer));
                break;
            }
            x += width;
        }
        m_top += 23;
    }

    // An aggregate of the item over the data band, bold with a line above it.
    void summaryText(Band *band, const QRectF &geometry, const GridReading::Summary &s,
                     const QString &dataBand, const StyleValues &style)
    {
        const GridColumn *column = s.column;
        TextObject *t = addText(band, geometry,
                                aggregateText(s.item.kind, column->fieldName(), dataBand));
        t->hAlign = fieldAlign(column->field());
        t->displayFormat = editorFormat(column, false);
        t->frame.top = true;
        applyStyle(t, style, false);
        t->font.style |= Bold;
        setSize(t, 8);
    }

    struct Placed {
        double width;
    };

    Report &m_report;
    GridLayoutInput m_in;
    grid::PrintSettings m_ownSettings;
    const bool m_dot;
    const int m_step;
    GridReading m_reading;
    Page *m_page = nullptr;
    Band *m_captionBand = nullptr;
    double m_top = 0;
    double m_pageWidth = 0; // the paper's width in pixels
    double m_printable = 0; // less 4 pixels per millimetre of the side margins
    double m_bandWidth = 0; // within the margins
    double m_paperCm = 0;   // the paper's width within the side margins
    int m_memos = 0;
    // One counter per band kind, indexed by the kind's value.
    int m_bandNumbers[int(BandKind::PageFooter) + 1] = {};
    std::vector<QString> m_groupHeaders;
    QHash<const GridColumn *, Placed> m_placed;
};

} // namespace

// Each call uses a fresh Builder, so memo and band numbers restart at 1.
void buildGridLayout(Report &report, const GridLayoutInput &input)
{
    Builder(report, input).build();
}

} // namespace nv::reporting
