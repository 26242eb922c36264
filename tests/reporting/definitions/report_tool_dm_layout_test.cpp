// The layout built from a grid view: bands and their steps, column placement and scale,
// expressions, display formats, styles, the title with and without a logo, the page texts.
#include "report_tool_fixture.h"

#include "reporting/definitions/report_tool_dm.h"

#include "platform/grid/model/grid_style_sheet.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_format.h"
#include "platform/report/report_source.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>

using namespace nv::report;
using nv::grid::EditorKind;
using nv::grid::EditorProperties;
using nv::grid::SummaryItem;
using nv::grid::SummaryKind;
using nv::grid::SummaryPosition;
using nv::reporting::buildGridLayout;
using nv::reporting::frDotMatrix;
using nv::reporting::frLaser;

namespace nvtest {
namespace {

// Adds nothing to ReportToolTest. open, columns, build, band, texts, allTexts and page come from
// that fixture, as do the members c, layout, settings and home. The instantiation at the end of
// this namespace runs each TEST_P here once for every backend in AllBackends.
class ReportToolLayout : public ReportToolTest
{
};

// Tolerance for geometry that comes from scaling, where values such as 718 / 3 are not exact in
// binary. It is far below any visible pixel difference.
constexpr double Eps = 1e-9;

TEST_P(ReportToolLayout, ColumnsAreScaledToThePrintableWidth)
{
    open();
    // The widths 100 and 300 sum to 400, so the data cells scale by 718 / 400: 100 becomes 179.5
    // and 300 becomes 538.5.
    columns({{"AD", 100}, {"SEHIR", 300}});
    build();
    // A4 portrait within 10 mm each side: 19 cm, 718 pixels at 96 per inch, for 400.
    EXPECT_EQ(nv::reporting::centimetresToPixels(19, 96), 718);
    // Checked first because band returns null when the page has no band of that kind, and the name
    // and data source checks would then dereference it.
    const Band *data = band(BandKind::MasterData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name, "MasterData1");
    EXPECT_EQ(data->dataSource, "MasterDataSet");
    const auto values = texts(data);
    ASSERT_EQ(values.size(), 2u);
    struct Expect {
        const char *text;
        double left, width;
    };
    // Each cell starts where the previous one ends: AD at 0 with 179.5, then SEHIR at 179.5 with
    // 538.5. Together they fill exactly the 718 of printable width.
    const Expect dataTexts[] = {{"[MasterDataSet.\"AD\"]", 0, 179.5},
                                {"[MasterDataSet.\"SEHIR\"]", 179.5, 538.5}};
    // Indexing dataTexts by i stays in range only because the size was asserted to be 2 just
    // above.
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i]->text, dataTexts[i].text);
        EXPECT_NEAR(values[i]->geometry.left(), dataTexts[i].left, Eps);
        EXPECT_NEAR(values[i]->geometry.width(), dataTexts[i].width, Eps);
        EXPECT_EQ(values[i]->geometry.height(), 20);
    }
    // The captions stand in the page header, 2 apart.
    const auto captions = texts(band(BandKind::PageHeader));
    // The captions sit at indices 2 and 3 because the page header first holds the left and centre
    // print-setting parts.
    ASSERT_EQ(captions.size(), 4u); // the left and centre parts, then the captions
    // The 2 pixel gap is taken from the first caption's width (179.5 - 2 = 177.5) and added to the
    // second caption's left (179.5 + 2 = 181.5). The second width stays 538.5.
    const Expect captionTexts[] = {{"AD", 0, 177.5}, {"SEHIR", 181.5, 538.5}};
    for (size_t i = 0; i < 2; ++i) {
        const TextObject *t = captions[i + 2];
        EXPECT_EQ(t->text, captionTexts[i].text);
        EXPECT_NEAR(t->geometry.left(), captionTexts[i].left, Eps);
        EXPECT_NEAR(t->geometry.width(), captionTexts[i].width, Eps);
        EXPECT_EQ(t->geometry.top(), 0);
        EXPECT_EQ(t->geometry.height(), 20);
        EXPECT_TRUE(t->frame.bottom);
        EXPECT_TRUE(t->font.style & Bold);
        EXPECT_EQ(t->vAlign, VAlign::Center);
    }
    // The columns' tags keep their left edges for the group footers.
    EXPECT_EQ(c->columnByFieldName("AD")->tag(), 0);
    // The tag is an integer, so SEHIR's left edge of 179.5 is stored as 179. Group footer sums are
    // later placed at this truncated value.
    EXPECT_EQ(c->columnByFieldName("SEHIR")->tag(), 179);
    // Every text has its own name and no word wrap, size 8.
    QStringList names;
    // Walks every text of every band. Names are compared case-insensitively, so two texts that
    // differ only in letter case also count as a clash.
    for (const TextObject *t : allTexts()) {
        EXPECT_FALSE(t->wordWrap) << t->name.toStdString();
        EXPECT_FALSE(t->dotMatrix);
        EXPECT_FALSE(names.contains(t->name, Qt::CaseInsensitive)) << t->name.toStdString();
        names << t->name;
    }
    // Only the master data set is registered, as a single-entry list.
    EXPECT_EQ(layout.dataSourceNames, QStringList{"MasterDataSet"});
}

TEST_P(ReportToolLayout, BandsFollowEachOtherByTheirSteps)
{
    open();
    // Four columns, so that two can be grouped while AD and TUTAR remain as data.
    columns({{"AD", 100}, {"TUTAR", 100}, {"SEHIR", 50}, {"BOLGE", 50}});
    struct Case {
        const char *name;
        int type;
        QStringList grouped;
        // kind name, band name, top, height, link
        std::vector<std::tuple<const char *, const char *, double, double, const char *>> bands;
    };
    // Band tops follow fixed steps, not the previous band's bottom. In laser layouts the page
    // header starts at 105 and master data at 105 + 25 + 105 = 235; each footer starts 23 after
    // the band before. Dot-matrix layouts use 53 instead of 105 and 10 after each 40-high group
    // header. Their Footer is 40 high, yet GroupFooter1 still starts 23 below it, at 277.
    const Case cases[] = {
        {"laser, no groups",
         frLaser,
         {},
         {{"ReportTitle", "ReportTitle1", 0, 70, ""},
          {"PageHeader", "PageHeader1", 105, 25, ""},
          {"MasterData", "MasterData1", 235, 20, ""},
          {"Footer", "Footer1", 258, 20, ""},
          {"ReportSummary", "ReportSummary1", 281, 25, ""},
          {"PageFooter", "PageFooter1", 411, 25, ""}}},
        {"laser, two groups",
         frLaser,
         {"BOLGE", "SEHIR"},
         {{"ReportTitle", "ReportTitle1", 0, 70, ""},
          {"PageHeader", "PageHeader1", 105, 25, ""},
          {"GroupHeader", "GroupHeader1", 235, 30, ""},
          {"GroupHeader", "GroupHeader2", 265, 30, ""},
          {"MasterData", "MasterData1", 295, 20, ""},
          {"Footer", "Footer1", 318, 20, ""},
          {"GroupFooter", "GroupFooter1", 341, 20, "GroupHeader1"},
          {"GroupFooter", "GroupFooter2", 364, 20, "GroupHeader2"},
          {"ReportSummary", "ReportSummary1", 387, 25, ""},
          {"PageFooter", "PageFooter1", 517, 25, ""}}},
        {"dot-matrix, two groups",
         frDotMatrix,
         {"BOLGE", "SEHIR"},
         {{"ReportTitle", "ReportTitle1", 0, 70, ""},
          {"PageHeader", "PageHeader1", 53, 25, ""},
          {"GroupHeader", "GroupHeader1", 131, 40, ""},
          {"GroupHeader", "GroupHeader2", 181, 40, ""},
          {"MasterData", "MasterData1", 231, 20, ""},
          {"Footer", "Footer1", 254, 40, ""},
          {"GroupFooter", "GroupFooter1", 277, 20, "GroupHeader1"},
          {"GroupFooter", "GroupFooter2", 300, 20, "GroupHeader2"},
          {"ReportSummary", "ReportSummary1", 323, 25, ""},
          {"PageFooter", "PageFooter1", 401, 25, ""}}},
    };
    // Each case sets the grouping anew, so the empty list of the first case clears any grouping
    // and no case inherits another's groups.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QList<nv::grid::GridColumn *> grouped;
        for (const QString &f : k.grouped)
            grouped << c->columnByFieldName(f);
        c->setGrouping(grouped);
        // build takes the layout type, and the page's dotMatrix flag must follow it.
        build(k.type);
        EXPECT_EQ(page()->dotMatrix, k.type == frDotMatrix);
        // Asserted so that indexing bands()[i] below stays in range. It also shows that each build
        // leaves only the bands of the current case.
        ASSERT_EQ(page()->bands().size(), k.bands.size());
        for (size_t i = 0; i < k.bands.size(); ++i) {
            const Band *b = page()->bands()[i].get();
            const auto &[kind, name, top, height, link] = k.bands[i];
            EXPECT_EQ(bandKindName(b->kind), kind) << i;
            EXPECT_EQ(b->name, name) << i;
            EXPECT_EQ(b->top, top) << name;
            EXPECT_EQ(b->height, height) << name;
            // Only group footers carry a link, and each names the group header of the same level.
            EXPECT_EQ(b->link, link) << name;
        }
        // The group headers in grouping order, on the grouped field.
        const auto headers = bands(BandKind::GroupHeader);
        // There are no iterations in the first case, so an empty k.grouped is never indexed. With
        // two groups, the band count already fixed two headers to match the two grouped fields.
        for (size_t i = 0; i < headers.size(); ++i) {
            const QString field = k.grouped[int(i)];
            EXPECT_EQ(headers[i]->condition, "MasterDataSet.\"" + field + "\"");
            const auto t = texts(headers[i]);
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0]->text, field + " : [MasterDataSet.\"" + field + "\"]");
            // The header text starts 2 down and spans half the A4 width of 210 mm in pixels. It is
            // 8 shorter than its band: 22 in the 30-high laser headers, 32 in the 40-high
            // dot-matrix ones.
            EXPECT_EQ(t[0]->geometry, QRectF(0, 2, 210 * PixelsPerMm / 2,
                                             headers[i]->height - 8));
            EXPECT_TRUE(t[0]->font.style & Bold);
        }
    }
}

TEST_P(ReportToolLayout, AColumnWhoseFieldIsGoneGetsNoTexts)
{
    // The query leaves ESKI out, so that column of the view has no field in the data set.
    open("SELECT ID, AD, TUTAR FROM SATIS");
    columns({{"AD", 100}, {"ESKI", 100}, {"TUTAR", 200}});
    // A footer sum on the missing field, to show that it is dropped along with the data cell.
    c->summary()->setItems(SummaryPosition::Footer, {{"ESKI", SummaryKind::Sum, ""},
                                                     {"TUTAR", SummaryKind::Sum, ""}});
    build();
    QStringList data;
    for (const TextObject *t : texts(band(BandKind::MasterData)))
        data << t->text;
    EXPECT_EQ(data, QStringList({"[MasterDataSet.\"AD\"]", "[MasterDataSet.\"TUTAR\"]"}));
    // No caption, cell or sum anywhere may mention ESKI.
    for (const TextObject *t : allTexts())
        EXPECT_FALSE(t->text.contains("ESKI")) << t->text.toStdString();
    // The view does not show the missing column: it takes no share of the width.
    const auto values = texts(band(BandKind::MasterData));
    // AD's 100 and TUTAR's 200 make a total of 300, so TUTAR starts at 718 × 100 / 300 and takes
    // 718 × 200 / 300.
    EXPECT_NEAR(values[1]->geometry.left(), 718.0 / 3, Eps);
    EXPECT_NEAR(values[1]->geometry.width(), 718.0 * 2 / 3, Eps);
}

TEST_P(ReportToolLayout, SummariesBecomeAggregatesByKind)
{
    open();
    columns({{"AD", 100}, {"TUTAR", 100}, {"SEHIR", 100}});
    const struct {
        SummaryKind kind;
        const char *footer;
        const char *groupFooter;
    } cases[] = {
        {SummaryKind::Sum, "[SUM(<MasterDataSet.\"TUTAR\">,MasterData1)]",
         "[SUM(<MasterDataSet.\"TUTAR\">,MasterData1)]"},
        {SummaryKind::Min, "[MIN(<MasterDataSet.\"TUTAR\">,MasterData1)]",
         "[MIN(<MasterDataSet.\"TUTAR\">,MasterData1)]"},
        {SummaryKind::Max, "[MAX(<MasterDataSet.\"TUTAR\">,MasterData1)]",
         "[MAX(<MasterDataSet.\"TUTAR\">,MasterData1)]"},
        {SummaryKind::Count, "[COUNT(MasterData1)]", "[COUNT(MasterData1)]"},
        {SummaryKind::Average, "[AVG(<MasterDataSet.\"TUTAR\">,MasterData1)]",
         "[AVG(<MasterDataSet.\"TUTAR\">,MasterData1)]"},
    };
    // Grouping by SEHIR creates the group footer band that the group summaries need. The 359
    // figures below are 718 / 2: only AD and TUTAR share the width.
    c->setGrouping({c->columnByFieldName("SEHIR")});
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.kind));
        // Setting the items each round replaces the previous kind, so each build sees exactly one
        // footer summary.
        c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", k.kind, ""}});
        // AD with SummaryKind::None must yield no text, which is why the group footer holds a
        // single one.
        c->summary()->setItems(SummaryPosition::GroupFooter, {{"TUTAR", k.kind, ""},
                                                              {"AD", SummaryKind::None, ""}});
        build();
        const auto footer = texts(band(BandKind::Footer));
        ASSERT_EQ(footer.size(), 1u);
        // Count takes no field: COUNT(MasterData1) counts the data band's rows. Every other kind
        // wraps the field in <...> followed by the band name.
        EXPECT_EQ(footer[0]->text, k.footer);
        // The sum sits exactly over TUTAR's cell, with left 359 and width 359, the second half of
        // 718.
        EXPECT_NEAR(footer[0]->geometry.left(), 359, Eps);
        EXPECT_NEAR(footer[0]->geometry.width(), 359, Eps);
        EXPECT_EQ(footer[0]->geometry.top(), 0);
        EXPECT_TRUE(footer[0]->frame.top);
        EXPECT_TRUE(footer[0]->font.style & Bold);
        EXPECT_EQ(footer[0]->hAlign, HAlign::Right); // a number field
        const auto group = texts(band(BandKind::GroupFooter));
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(group[0]->text, k.groupFooter);
        // At the column's tag, as wide as the column.
        EXPECT_EQ(c->columnByFieldName("TUTAR")->tag(), 359);
        // Here the tag equals the exact left edge, since 359 is whole, so the group sum's
        // rectangle matches the footer sum's.
        EXPECT_EQ(group[0]->geometry, QRectF(359, 0, 359, 20));
    }
    // The footer's line runs across it.
    const Band *footer = band(BandKind::Footer);
    // Checked once after the loop, on the last build. Exactly one line object must exist, and it
    // spans the page's content width.
    int lines = 0;
    for (const auto &o : footer->objects())
        if (o->kind() == ObjectKind::Line) {
            ++lines;
            EXPECT_NEAR(o->geometry.width(), page()->contentSize().width(), Eps);
        }
    EXPECT_EQ(lines, 1);
}

TEST_P(ReportToolLayout, EditorsGiveAlignmentAndDisplayFormats)
{
    open();
    // Five columns of 100 each. Only TUTAR, TARIH and SEHIR get editor properties; AD and ADET
    // keep their defaults.
    columns({{"AD", 100}, {"ADET", 100}, {"TUTAR", 100}, {"TARIH", 100}, {"SEHIR", 100}});
    EditorProperties currency;
    currency.className = "TcxCurrencyEditProperties";
    // The editor's own format string. The expected #,##0.00 TL below shows that its leading ',0'
    // becomes a grouped pattern.
    currency.displayFormat = ",0.00 TL";
    c->columnByFieldName("TUTAR")->setProperties(currency);
    EditorProperties date;
    date.className = "TcxDateEditProperties";
    date.displayFormat = "dd.mm.yyyy";
    c->columnByFieldName("TARIH")->setProperties(date);
    EditorProperties centred;
    centred.className = "TcxTextEditProperties";
    centred.alignment = Qt::AlignHCenter;
    c->columnByFieldName("SEHIR")->setProperties(centred);
    // TUTAR's summary carries its own format, 0.0. The footer format expected below is the
    // editor's instead, so the summary's format does not reach the footer.
    c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, "0.0"},
                                                     {"TARIH", SummaryKind::Max, ""}});
    build();
    const auto values = texts(band(BandKind::MasterData));
    ASSERT_EQ(values.size(), 5u);
    // One entry per column in view order. ADET gets Right alignment with no format. TUTAR gets a
    // Number format naming ',' and '.' as its separator characters. TARIH gets a DateTime format
    // copied verbatim, and SEHIR the editor's centre alignment.
    const struct {
        HAlign align;
        DisplayFormat format;
    } expected[] = {
        {HAlign::Left, {}},
        {HAlign::Right, {}},
        {HAlign::Right, {DisplayFormat::Number, "#,##0.00 TL", u',', u'.'}},
        {HAlign::Left, {DisplayFormat::DateTime, "dd.mm.yyyy"}},
        {HAlign::Center, {}},
    };
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i]->hAlign, expected[i].align) << i;
        EXPECT_EQ(values[i]->displayFormat, expected[i].format) << i;
        EXPECT_EQ(values[i]->vAlign, VAlign::Center);
    }
    // The sums take the editor's format without the separators, and the field's alignment.
    const auto footer = texts(band(BandKind::Footer));
    ASSERT_EQ(footer.size(), 2u);
    // This two-field DisplayFormat leaves the separators at their defaults, unlike the cell format
    // above, which names ',' and '.'.
    EXPECT_EQ(footer[0]->displayFormat, (DisplayFormat{DisplayFormat::Number, "#,##0.00 TL"}));
    EXPECT_EQ(footer[0]->hAlign, HAlign::Right);
    EXPECT_EQ(footer[1]->displayFormat, (DisplayFormat{DisplayFormat::DateTime, "dd.mm.yyyy"}));
    EXPECT_EQ(footer[1]->hAlign, HAlign::Left);
    // Rendering the cell's format with an empty third argument turns 1234.5 into 1.234,50 TL:
    // groups are shown with '.' and decimals with ','.
    EXPECT_EQ(formatValue(values[2]->displayFormat, 1234.5, {}), "1.234,50 TL");
}

TEST_P(ReportToolLayout, TheViewsStylesColourTheirTexts)
{
    open();
    columns({{"AD", 100}, {"TUTAR", 100}, {"SEHIR", 100}});
    c->setGrouping({c->columnByFieldName("SEHIR")});
    c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, ""}});
    c->summary()->setItems(SummaryPosition::GroupFooter, {{"TUTAR", SummaryKind::Sum, ""}});
    nv::grid::GridStyleSheet sheet;
    nv::grid::StyleRepository styles;
    // Each call creates a style through the repository and sets its fill and text colour. It gives
    // the style a font with only family and italic set, then assigns the style to one part of the
    // sheet.
    const auto style = [&](nv::grid::StylePart part, const char *name, QColor fill,
                           QColor text, const QString &family, bool italic) {
        nv::grid::GridStyle *s = styles.addStyle(name);
        s->setColor(fill);
        s->setTextColor(text);
        QFont f;
        f.setFamily(family);
        f.setItalic(italic);
        s->setFont(f);
        sheet.setStyle(part, s);
    };
    using nv::grid::StylePart;
    // Every part gets a distinct colour and family, so each assertion below can tell which part a
    // text took its look from.
    style(StylePart::Background, "bg", Qt::yellow, Qt::blue, "Tahoma", false);
    style(StylePart::Header, "hd", Qt::gray, Qt::white, "Verdana", true);
    style(StylePart::Group, "gr", Qt::green, Qt::red, "Courier", false);
    style(StylePart::ContentEven, "ev", Qt::cyan, Qt::black, "Times", true);
    style(StylePart::ContentOdd, "od", Qt::lightGray, Qt::black, "Arial", false);
    style(StylePart::Content, "co", Qt::magenta, Qt::black, "Georgia", false);
    style(StylePart::Footer, "ft", Qt::darkGreen, Qt::white, "Impact", false);
    style(StylePart::GroupFooter, "gf", Qt::darkBlue, Qt::white, "Garamond", true);
    c->setStyleSheet(&sheet);
    build();

    // The title reads the background part for fill and family only. Its size 16 and plain Bold
    // come from the layout itself.
    const TextObject *title = textOf(band(BandKind::ReportTitle), "Satış Listesi");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fill, QColor(Qt::yellow));
    EXPECT_EQ(title->font.name, "Tahoma");
    EXPECT_EQ(title->font.color, QColor(Qt::black)); // the background style's text colour is not read
    EXPECT_EQ(title->font.size, 16);
    EXPECT_EQ(title->font.style, Bold);

    const TextObject *caption = textOf(band(BandKind::PageHeader), "AD");
    EXPECT_EQ(caption->fill, QColor(Qt::gray));
    EXPECT_EQ(caption->font.color, QColor(Qt::white));
    EXPECT_EQ(caption->font.name, "Verdana");
    // The header style's italic is added to the Bold every caption gets, while the size stays the
    // layout's 8.
    EXPECT_EQ(caption->font.style, Bold | Italic);
    EXPECT_EQ(caption->font.size, 8);

    const TextObject *group = texts(band(BandKind::GroupHeader)).at(0);
    EXPECT_EQ(group->fill, QColor(Qt::green));
    EXPECT_EQ(group->font.color, QColor(Qt::red));
    EXPECT_EQ(group->font.name, "Courier");

    const TextObject *value = texts(band(BandKind::MasterData)).at(0);
    EXPECT_EQ(value->fill, QColor(Qt::lightGray)); // the odd rows' style before the content's
    EXPECT_EQ(value->font.name, "Arial");
    // The even style becomes a highlight rather than a fill. It applies when the line number is
    // even, with the even style's fill, family and italic, at size 8.
    EXPECT_EQ(value->highlight.condition, "<Line> mod 2 = 0");
    EXPECT_TRUE(value->highlight.active);
    EXPECT_EQ(value->highlight.fill, QColor(Qt::cyan));
    EXPECT_EQ(value->highlight.font.name, "Times");
    EXPECT_EQ(value->highlight.font.style, Italic);
    EXPECT_EQ(value->highlight.font.size, 8);

    const TextObject *sum = texts(band(BandKind::Footer)).at(0);
    EXPECT_EQ(sum->fill, QColor(Qt::darkGreen));
    EXPECT_EQ(sum->font.name, "Impact");
    // Footer sums are Bold. The footer style brings no italic, while the group footer style's
    // italic is added to Bold.
    EXPECT_EQ(sum->font.style, Bold);
    const TextObject *groupSum = texts(band(BandKind::GroupFooter)).at(0);
    EXPECT_EQ(groupSum->fill, QColor(Qt::darkBlue));
    EXPECT_EQ(groupSum->font.name, "Garamond");
    EXPECT_EQ(groupSum->font.style, Bold | Italic);

    // Without a content-odd style the content style; without an even style no highlight.
    sheet.setStyle(StylePart::ContentOdd, nullptr);
    // With both row parts cleared and the layout rebuilt, the data cell falls back to the Content
    // style and the highlight condition is left empty.
    sheet.setStyle(StylePart::ContentEven, nullptr);
    build();
    value = texts(band(BandKind::MasterData)).at(0);
    EXPECT_EQ(value->fill, QColor(Qt::magenta));
    EXPECT_EQ(value->font.name, "Georgia");
    EXPECT_TRUE(value->highlight.condition.isEmpty());
}

TEST_P(ReportToolLayout, StaticTextsNeverBecomeExpressions)
{
    // Called before open. The prepared pages below must contain a group header for Ankara, so the
    // data set holds at least one row with that SEHIR value.
    fill(3);
    open();
    columns({{"AD", 100}, {"TUTAR", 100}, {"SEHIR", 100}});
    // Each caption contains square brackets, which delimit fields and functions in the report's
    // expressions. The first two are complete expressions; the third has an unbalanced bracket.
    c->columnByFieldName("AD")->setCaption("[x]");
    c->columnByFieldName("TUTAR")->setCaption("Tutar [SUM(<MasterDataSet.\"TUTAR\">)]");
    c->columnByFieldName("SEHIR")->setCaption("Şehir [");
    c->setGrouping({c->columnByFieldName("SEHIR")});
    // The layout is built directly from input() rather than through build, so the title can be
    // changed first.
    nv::reporting::GridLayoutInput in = input();
    in.title = "Rapor [Page#]";
    buildGridLayout(layout, in);
    // The engine reads the rows under the name MasterDataSet, the same name the data band uses.
    DataSetSource rows(&sales);
    ReportEngine engine(layout);
    engine.bindSource("MasterDataSet", &rows);
    nv::reporting::TfReportToolDM dm;
    // Names the engine cannot resolve itself are passed to the data module's frxGetValue.
    engine.valueCallback = [&](const QString &name) { return dm.frxGetValue(name); };
    // prepare returns false on failure, and its error text is printed so the failure can be read.
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    QStringList shown;
    for (const PreparedPage &p : engine.prepared().pages)
        for (const PreparedItem &item : p.items())
            shown << item.text;
    // Each text must appear exactly as written, brackets included. The group header joins the
    // caption, ' : ' and the SEHIR value.
    for (const char *text : {"[x]", "Tutar [SUM(<MasterDataSet.\"TUTAR\">)]", "Rapor [Page#]",
                             "Şehir [ : Ankara"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << "\n"
                                                             << shown.join('\n').toStdString();
}

TEST_P(ReportToolLayout, TheTitleHoldsTheLogoOrTheCompanyTitle)
{
    open();
    columns({{"AD", 100}});
    // A 120 × 40 image; its pixel size becomes the picture's rectangle when the logo is used.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(home.file("logo.jpg"), "JPEG");
    // A .jpg name with text content, so the file exists but cannot be decoded.
    home.writeFile("bozuk.jpg", "this is no picture");
    // Only an existing, decodable file gives a picture. An empty path, a missing file and an
    // undecodable file all fall back to the company title text.
    const struct {
        const char *name;
        QString file;
        bool picture;
    } cases[] = {
        {"absent", "", false},
        {"missing file", home.file("yok.jpg"), false},
        {"present", home.file("logo.jpg"), true},
        {"unreadable", home.file("bozuk.jpg"), false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        nv::reporting::GridLayoutInput in = input();
        in.logoFile = k.file;
        // Built straight from the input, so only logoFile differs between cases.
        buildGridLayout(layout, in);
        const Band *title = band(BandKind::ReportTitle);
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->stretch);
        const PictureObject *picture = nullptr;
        // The last picture found is kept; the branches below only need to know whether one exists.
        for (const auto &o : title->objects())
            if (o->kind() == ObjectKind::Picture)
                picture = static_cast<const PictureObject *>(o.get());
        const TextObject *name = nullptr;
        for (const TextObject *t : texts(title))
            if (t->text == "[FirmaUnvanı]")
                name = t;
        const TextObject *caption = textOf(title, "Satış Listesi");
        ASSERT_NE(caption, nullptr);
        if (k.picture) {
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(name, nullptr);
            EXPECT_EQ(picture->geometry, QRectF(0, 0, 120, 40));
            EXPECT_FALSE(QImage::fromData(picture->data).isNull());
            // With a logo the band grows from 70 to 90, and the title caption moves to 42, two
            // below the 40-high picture.
            EXPECT_EQ(title->height, 90);
            EXPECT_EQ(caption->geometry.top(), 42);
        } else {
            EXPECT_EQ(picture, nullptr);
            ASSERT_NE(name, nullptr);
            // Without a logo the company title sits at 49. With its height of 20 it ends at 69,
            // inside the 70-high band.
            EXPECT_EQ(name->geometry.top(), 49);
            EXPECT_EQ(name->geometry.height(), 20);
            EXPECT_EQ(name->font.style, 0);
            EXPECT_TRUE(name->autoGrow);
            EXPECT_EQ(title->height, 70);
            EXPECT_EQ(caption->geometry.top(), 0);
        }
        // The title: as wide as its text, in the middle of the band.
        const double width = QFontMetricsF(toQFont(caption->font)).horizontalAdvance("Satış Listesi") +
                             2 * TextPaddingX;
        // The expected width is the caption font's advance for the text plus TextPaddingX on each
        // side. Its centre must fall at the middle of the content width, so the left edge depends
        // on the font.
        EXPECT_NEAR(caption->geometry.width(), width, Eps);
        EXPECT_NEAR(caption->geometry.center().x(), page()->contentSize().width() / 2, Eps);
        EXPECT_EQ(caption->geometry.height(), 32);
        EXPECT_EQ(caption->hAlign, HAlign::Center);
        EXPECT_EQ(caption->vAlign, VAlign::Center);
        // The date in the corner, as high as the band, and the filter's text.
        const TextObject *date = textOf(title, "[Date] [Time]");
        ASSERT_NE(date, nullptr);
        // The date text runs from 0 to 80 short of the A4 width in pixels and is as high as the
        // band, 70 or 90. It is right-aligned inside that rectangle.
        EXPECT_EQ(date->geometry, QRectF(0, 0, 210 * PixelsPerMm - 80, title->height));
        EXPECT_EQ(date->hAlign, HAlign::Right);
        const TextObject *filter = textOf(title, "[ReportFilterText]");
        ASSERT_NE(filter, nullptr);
        // The filter text sits at 27 across the whole content width and is set to grow with longer
        // filters.
        EXPECT_EQ(filter->geometry, QRectF(0, 27, page()->contentSize().width(), 20));
        EXPECT_TRUE(filter->autoGrow);
    }
}

TEST_P(ReportToolLayout, ADotMatrixLayoutSetsNoFontSizes)
{
    open();
    columns({{"AD", 100}, {"TUTAR", 100}, {"SEHIR", 100}});
    // Grouping and both summaries add group headers, group footers and a footer, so the size check
    // below covers every band kind that holds text.
    c->setGrouping({c->columnByFieldName("SEHIR")});
    c->summary()->setItems(SummaryPosition::Footer, {{"TUTAR", SummaryKind::Sum, ""}});
    c->summary()->setItems(SummaryPosition::GroupFooter, {{"TUTAR", SummaryKind::Sum, ""}});
    nv::grid::GridStyleSheet sheet;
    nv::grid::StyleRepository styles;
    nv::grid::GridStyle *even = styles.addStyle("even");
    QFont f;
    // A 14-point font on the even style, to show that even the highlight keeps the default size in
    // dot-matrix layouts.
    f.setPointSize(14);
    even->setFont(f);
    sheet.setStyle(nv::grid::StylePart::ContentEven, even);
    c->setStyleSheet(&sheet);
    build(frDotMatrix);
    EXPECT_TRUE(page()->dotMatrix);
    // TextFont's default size is the reference. No text, caption, sum or highlight may carry a
    // size of its own.
    const double defaultSize = TextFont().size;
    for (const TextObject *t : allTexts()) {
        EXPECT_TRUE(t->dotMatrix) << t->text.toStdString();
        EXPECT_EQ(t->font.size, defaultSize) << t->text.toStdString();
    }
    EXPECT_EQ(texts(band(BandKind::MasterData)).at(0)->highlight.font.size, defaultSize);
    // The sums stand at the bottom of the taller footer.
    EXPECT_EQ(texts(band(BandKind::Footer)).at(0)->geometry.top(), 20);
}

TEST_P(ReportToolLayout, PrintSettingsGiveThePageAndItsTexts)
{
    open();
    columns({{"AD", 100}});
    // The first case leaves the right header part and every footer part empty, so they get
    // defaults; the second fills them, so they are kept. The expected band heights for the
    // distances are 6350 → 31.5, 5000 → 25, 999 → 4.5 and 1999 → 9.5.
    const struct {
        const char *name;
        QPageLayout::Orientation orientation;
        // In thousandths of a millimetre, as the division by 1000 below shows.
        int margins[4]; // left, top, right, bottom
        int headerDistance, footerDistance;
        nv::grid::PrintSettings::Parts header, footer;
        double headerHeight, footerHeight;
        const char *headerRight, *footerRight;
    } cases[] = {
        {"defaults filled in", QPageLayout::Landscape, {8000, 8000, 8000, 8000}, 6350, 5000,
         {"Sol", "Orta", ""}, {"", "", ""}, 31.5, 25, "[Date] [Time]",
         "Sayfa : [Page#]/[TotalPages#]"},
        {"own parts kept", QPageLayout::Portrait, {12999, 5500, 10000, 20000}, 999, 1999,
         {"", "", "Sağ üst"}, {"Alt sol", "Alt orta", "Alt sağ"}, 4.5, 9.5, "Sağ üst",
         "Alt sağ"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // settings is the fixture's shared object and is mutated here. Every field that matters is
        // set again in each case, so the second case does not inherit the first's values.
        settings.orientation = k.orientation;
        settings.marginLeft = k.margins[0];
        settings.marginTop = k.margins[1];
        settings.marginRight = k.margins[2];
        settings.marginBottom = k.margins[3];
        settings.headerDistance = k.headerDistance;
        settings.footerDistance = k.footerDistance;
        settings.header = k.header;
        settings.footer = k.footer;
        build();
        EXPECT_EQ(page()->paper, PaperKind::A4);
        EXPECT_EQ(page()->orientation, k.orientation == QPageLayout::Landscape
                                           ? Orientation::Landscape
                                           : Orientation::Portrait);
        // Whole millimetres.
        EXPECT_EQ(page()->leftMarginMm, k.margins[0] / 1000);
        // Integer division truncates, so 5500 becomes 5, and the 12999 left margin above becomes
        // 12.
        EXPECT_EQ(page()->topMarginMm, k.margins[1] / 1000);
        EXPECT_EQ(page()->rightMarginMm, k.margins[2] / 1000);
        EXPECT_EQ(page()->bottomMarginMm, k.margins[3] / 1000);
        // The empty right parts are given their defaults in the link's settings.
        EXPECT_EQ(settings.header.right, k.headerRight);
        // build writes defaults back into the settings it was given. An empty header right part
        // becomes [Date] [Time], and an empty footer right part becomes the page counter text;
        // non-empty parts stay.
        EXPECT_EQ(settings.footer.right, k.footerRight);

        // The paper width in pixels, less 4 per millimetre of side margin. In the first case, 8 +
        // 8 mm removes 64.
        const double printable = page()->paperSizeMm().width() * PixelsPerMm -
                                 4 * (page()->leftMarginMm + page()->rightMarginMm);
        const Band *header = band(BandKind::PageHeader);
        EXPECT_EQ(header->height, k.headerHeight);
        EXPECT_TRUE(header->stretch);
        const auto headerTexts = texts(header);
        // Only the left and centre parts go in the page header. Both span the whole printable
        // width and differ only in alignment.
        ASSERT_GE(headerTexts.size(), 2u);
        EXPECT_EQ(headerTexts[0]->text, k.header.left);
        EXPECT_EQ(headerTexts[0]->hAlign, HAlign::Left);
        EXPECT_EQ(headerTexts[1]->text, k.header.centre);
        EXPECT_EQ(headerTexts[1]->hAlign, HAlign::Center);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(headerTexts[i]->geometry, QRectF(0, 0, printable, k.headerHeight));
            EXPECT_EQ(headerTexts[i]->font.style, Bold);
        }
        // The right header part is not placed in the page header but in the report title, so it is
        // looked up there.
        EXPECT_NE(textOf(band(BandKind::ReportTitle), k.headerRight), nullptr);

        const Band *summary = band(BandKind::ReportSummary);
        EXPECT_EQ(summary->height, k.footerHeight);
        const auto summaryTexts = texts(summary);
        ASSERT_EQ(summaryTexts.size(), 1u);
        // The summary band counts the printed records through the data band's data set.
        EXPECT_EQ(summaryTexts[0]->text, "Listelenen [MasterData1.Dataset.RecordCount]");
        EXPECT_EQ(summaryTexts[0]->geometry, QRectF(0, 0, printable, k.footerHeight));

        const Band *footer = band(BandKind::PageFooter);
        EXPECT_EQ(footer->height, k.footerHeight);
        const auto footerTexts = texts(footer);
        ASSERT_EQ(footerTexts.size(), 3u);
        const HAlign aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right};
        // The third footer part is compared with the defaulted value, since k.footer.right is
        // empty in the first case.
        const QString parts[] = {k.footer.left, k.footer.centre, k.footerRight};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(footerTexts[i]->text, parts[i]);
            EXPECT_EQ(footerTexts[i]->hAlign, aligns[i]);
            EXPECT_EQ(footerTexts[i]->font.style, Bold);
            EXPECT_EQ(footerTexts[i]->geometry, QRectF(0, 0, printable, k.footerHeight));
        }
    }
}

// Runs every TEST_P of ReportToolLayout once per entry of AllBackends, with test names from
// BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ReportToolLayout, ::testing::ValuesIn(AllBackends),
                         BackendParamName());

} // namespace
} // namespace nvtest

namespace nvtest {
namespace {

// Without a view or settings: the page of the link's defaults and no columns.
TEST(ReportToolLayoutAlone, WithoutAViewOrSettingsTheLinksDefaultsAndNoColumns)
{
    // Built without the fixture: there is no view, no settings, and only a title in the input.
    Report layout;
    nv::reporting::GridLayoutInput in;
    in.title = "Boş";
    buildGridLayout(layout, in);
    const Page *page = layout.pages().at(0).get();
    // Landscape and the 8 mm margin are the link defaults used when no settings are given.
    EXPECT_EQ(page->orientation, Orientation::Landscape);
    EXPECT_EQ(page->leftMarginMm, 8);
    const Band *data = page->findBand("MasterData1");
    ASSERT_NE(data, nullptr);
    // The data band exists even with no columns, just empty, and without grouping there is no
    // group header.
    EXPECT_TRUE(data->objects().empty());
    EXPECT_EQ(page->findBand("GroupHeader1"), nullptr);
    EXPECT_NE(layout.findText("Memo1"), nullptr);
}

} // namespace
} // namespace nvtest
