/*
 * Tests how ReportEngine prepares band layouts into pages, and how PreparedPage stores and reads
 * back placed items. Each engine test builds a Report of bands with the fixture's addBand, binds a
 * row source under the dataset name in Ds with bindSource, calls prepare(), and then checks what
 * prepared() holds: page texts, item rects, the outline, or the error and cancel state. A
 * prepare() that fails or is cancelled must leave no pages, and each bound source must be back on
 * the row it had before the run. The PreparedPages tests fill pages through editItems(), pack
 * them, and compare every read item with what was placed, bit for bit, through expectSameItem.
 */
#include "report_fixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <bit>
#include <sys/stat.h>

using namespace reporttest;

namespace {

// The dataset name that band data sources, field expressions and bindSource all use, so that one
// binding feeds every expression in these layouts.
const QString Ds = QStringLiteral("frDB");

QString field(const char *name)
{
    // For example, field("ADI") gives [frDB."ADI"], the bracketed expression that prints that
    // field of the current row.
    return QStringLiteral("[frDB.\"%1\"]").arg(QLatin1String(name));
}

// A list layout: title, page header, reprinted header, rows, footer, summary, page footer.
struct ListLayout {
    Report report;
    // This initializer calls report.addPage(), so report must stay declared above page: members
    // are built in declaration order.
    Page *page = report.addPage();
    ListLayout()
    {
        // Band heights are 50, 30, 20, 20, 20, 20 and 30. The page arithmetic in the tests below
        // depends on them.
        addBand(page, BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 50, {QStringLiteral("Liste")});
        addBand(page, BandKind::PageHeader, QStringLiteral("PageHeader1"), 30, {QStringLiteral("Başlık")});
        // Reprinting puts "Adı" under the page header on every later page, which the page lists
        // below expect.
        addBand(page, BandKind::Header, QStringLiteral("Header1"), 20, {QStringLiteral("Adı")})
            ->reprintOnNewPage = true;
        addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20, {field("ADI")}, Ds);
        // The totals the tests expect, 7260 for 120 rows and 6 for 3 rows, equal 1+2+…+n.
        addBand(page, BandKind::Footer, QStringLiteral("Footer1"), 20,
                {QStringLiteral("Toplam [SUM(<frDB.\"TUTAR\">,MasterData1)]")});
        addBand(page, BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 20,
                {QStringLiteral("Listelenen [MasterData1.Dataset.RecordCount]")});
        addBand(page, BandKind::PageFooter, QStringLiteral("PageFooter1"), 30,
                {QStringLiteral("Sayfa : [Page#]/[TotalPages#]")});
    }
};

// Both bounds are inclusive, so names(46, 93) gives the 48 names "Kişi 46" to "Kişi 93".
QStringList names(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("Kişi %1").arg(i);
    return out;
}

} // namespace

TEST(ReportPreparation, ListOverPagesWithAReprintedHeader)
{
    ListLayout l;
    auto rows = people(120);
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    const auto pages = pageTexts(engine.prepared());
    // Page 1 holds rows from 100 to 1000, since 100 + 45·20 = 1000 ≤ 1016.9 and a 46th row would
    // end at 1020. Page 2 holds 50 + 48·20 = 1010. The last 27 rows then fit easily on page 3.
    ASSERT_EQ(pages.size(), 3u);
    // A4 within 10 mm margins is 1046.9 high, 1016.9 above the page footer: the first page
    // takes 45 rows under title, page header and header (100), the next 48 under the page header
    // and the header again (50), the last the other 27 and the footer and summary.
    EXPECT_EQ(pages[0], QStringList({"Liste", "Başlık", "Adı"}) + names(1, 45) +
                            QStringList{"Sayfa : 1/3"});
    EXPECT_EQ(pages[1], QStringList({"Başlık", "Adı"}) + names(46, 93) +
                            QStringList{"Sayfa : 2/3"});
    EXPECT_EQ(pages[2], QStringList({"Başlık", "Adı"}) + names(94, 120) +
                            QStringList({"Toplam 7260", "Listelenen 120", "Sayfa : 3/3"}));
    // Rows stand one under the other from the margins on; on later pages under the header.
    const double margin = 10 * PixelsPerMm;
    auto rowRect = [&](size_t page, const QString &text) {
        for (const PreparedItem &it : engine.prepared().pages[page].items())
            if (it.text == text)
                return it.rect;
        return QRectF();
    };
    // The first row's top is margin + 100, under the title (50), the page header (30) and the
    // header (20).
    EXPECT_EQ(rowRect(0, "Kişi 1"), QRectF(margin, margin + 100, 100, 20));
    // The 45th row's top is 100 + 44·20 = 980, so its bottom at 1000 is the last that fits.
    EXPECT_EQ(rowRect(0, "Kişi 45"), QRectF(margin, margin + 980, 100, 20));
    // On a later page the reprinted header leaves rows starting at 30 + 20 = 50.
    EXPECT_EQ(rowRect(1, "Kişi 46"), QRectF(margin, margin + 50, 100, 20));
    EXPECT_EQ(rowRect(1, "Adı"), QRectF(margin, margin + 30, 100, 20));
    // The page footer sits at the bottom of the page, within the margin.
    const PreparedItem &footer = engine.prepared().pages[1].items().back();
    // The page footer is the page's last item, and it is 30 high, so its top lies 30 above the
    // usable bottom.
    EXPECT_NEAR(footer.rect.top(), 10 * PixelsPerMm + 1046.93 - 30, 0.01);
    // The page is A4 portrait, recorded in millimetres.
    EXPECT_EQ(engine.prepared().pages[1].paperSizeMm, QSizeF(210, 297));
}

TEST(ReportPreparation, ACancelStopsWithNoPagesAndTheRowsPutBack)
{
    ListLayout l;
    auto rows = people(120);
    // The source starts on row 6, so after the run the test can check that this position comes
    // back even after a cancel.
    rows->restorePosition(6);
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    int seen = 0;
    // The handler records the last count it saw and cancels at 10. Seen staying at 10 shows that
    // no progress is reported after the cancel.
    QObject::connect(&engine, &ReportEngine::progress, [&](int done, int) {
        seen = done;
        if (done == 10)
            engine.cancel();
    });
    EXPECT_FALSE(engine.prepare());
    EXPECT_TRUE(engine.wasCancelled());
    // A cancel is not an error: errorText stays empty while wasCancelled is true.
    EXPECT_TRUE(engine.errorText().isEmpty());
    EXPECT_EQ(seen, 10);
    EXPECT_TRUE(engine.prepared().pages.empty());
    EXPECT_EQ(rows->row(), 6);
    // The next run starts afresh.
    EXPECT_FALSE(engine.prepare()); // the handler cancels again at 10
    QObject::disconnect(&engine, &ReportEngine::progress, nullptr, nullptr);
    // With the handler gone, a full run succeeds, so no cancel is left over from the two earlier
    // runs.
    EXPECT_TRUE(engine.prepare());
    EXPECT_EQ(engine.prepared().pages.size(), 3u);
}

TEST(ReportPreparation, GroupsOpenAndCloseOnTheirConditionsValue)
{
    struct Case {
        const char *name;
        // Each row gives values in the order of the column names passed to rowsOf below.
        std::vector<QVariantList> rows; // ADI, DEPT, CINS, TUTAR
        bool nested;
        QStringList expected;
    } cases[] = {
        {"one level: A, A, B",
         {{"a1", "A", "x", 1.0}, {"a2", "A", "x", 2.0}, {"b1", "B", "x", 5.0}},
         false,
         {"G:A", "a1", "a2", "A 3 2", "G:B", "b1", "B 5 1", "Genel 8 3"}},
        {"an empty first key is a value",
         {{"e1", "", "x", 1.0}, {"e2", QVariant(), "x", 2.0}, {"b1", "B", "x", 3.0}},
         false,
         {"G:", "e1", "e2", " 3 2", "G:B", "b1", "B 3 1", "Genel 6 3"}},
        {"two nested levels",
         {{"r1", "A", "x", 1.0}, {"r2", "A", "x", 1.0}, {"r3", "A", "y", 1.0}, {"r4", "B", "y", 1.0}},
         true,
         {"G:A", "C:x", "r1", "r2", "c2", "C:y", "r3", "c1", "A 3 3", "G:B", "C:y", "r4", "c1",
          "B 1 1", "Genel 4 4"}},
        {"no rows", {}, true, {"Genel 0 0"}},
    };
    for (const Case &c : cases) {
        Report report;
        Page *page = report.addPage();
        Band *g1 = addBand(page, BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20,
                           {QStringLiteral("G:") + field("DEPT")});
        // GroupHeader1's condition has no angle brackets while GroupHeader2's has them. The test
        // expects both forms to group.
        g1->condition = QStringLiteral("frDB.\"DEPT\"");
        if (c.nested) {
            Band *g2 = addBand(page, BandKind::GroupHeader, QStringLiteral("GroupHeader2"), 20,
                               {QStringLiteral("C:") + field("CINS")});
            g2->condition = QStringLiteral("<frDB.\"CINS\">");
        }
        addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20, {field("ADI")}, Ds);
        // Footers are paired from the innermost group outwards.
        if (c.nested)
            addBand(page, BandKind::GroupFooter, QStringLiteral("GroupFooter2"), 20,
                    {QStringLiteral("c[COUNT(MasterData1)]")});
        addBand(page, BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 20,
                {field("DEPT") + QStringLiteral(" [SUM(<frDB.\"TUTAR\">,MasterData1)] "
                                                "[COUNT(MasterData1)]")});
        addBand(page, BandKind::Footer, QStringLiteral("Footer1"), 20,
                {QStringLiteral("Genel [SUM(<frDB.\"TUTAR\">,MasterData1)] [COUNT(MasterData1)]")});
        // The rows are built per case, so each case's engine starts from a fresh source.
        auto rows = rowsOf({"ADI", "DEPT", "CINS", "TUTAR"}, c.rows);
        ReportEngine engine(report);
        engine.bindSource(Ds, rows.get());
        ASSERT_TRUE(engine.prepare()) << c.name << ": " << engine.errorText().toStdString();
        EXPECT_EQ(allTexts(engine.prepared()), c.expected) << c.name;
    }
}

TEST(ReportPreparation, TheOutlineHoldsTheGroupHeadersFirstTexts)
{
    Report report;
    Page *page = report.addPage();
    Band *g1 = addBand(page, BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20,
                       {field("DEPT"), QStringLiteral("ikinci")});
    g1->condition = QStringLiteral("frDB.\"DEPT\"");
    Band *g2 = addBand(page, BandKind::GroupHeader, QStringLiteral("GroupHeader2"), 20, {field("CINS")});
    g2->condition = QStringLiteral("frDB.\"CINS\"");
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 500, {field("ADI")}, Ds);
    // The rows give A with two inner groups (x and y) and B with one (y). This is the shape the
    // outline assertions check.
    auto rows = rowsOf({"ADI", "DEPT", "CINS"},
                       {{"r1", "A", "x"}, {"r2", "A", "y"}, {"r3", "B", "y"}});
    ReportEngine engine(report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    const auto &outline = engine.prepared().outline;
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].text, "A");
    EXPECT_EQ(outline[1].text, "B");
    ASSERT_EQ(outline[0].children.size(), 2u);
    EXPECT_EQ(outline[0].children[0].text, "x");
    EXPECT_EQ(outline[0].children[1].text, "y");
    ASSERT_EQ(outline[1].children.size(), 1u);
    // Rows are 500 high: A's "y" header still fits on the first page under r1 (at 540), r2
    // moves to the second, and B's header follows it there at 500.
    EXPECT_EQ(outline[0].page, 0);
    EXPECT_EQ(outline[0].children[1].page, 0);
    // On page 1, DEPT header 0–20, CINS header 20–40, r1 40–540 and y's header 540–560. Then r2
    // (500) would end at 1060, past 1046.9, so r2 starts page 2.
    EXPECT_NEAR(outline[0].children[1].top, 10 * PixelsPerMm + 540, 0.01);
    EXPECT_EQ(outline[1].page, 1);
    EXPECT_NEAR(outline[1].top, 10 * PixelsPerMm + 500, 0.01);
}

TEST(ReportPreparation, DetailRowsFollowEachMasterRowThroughTheHook)
{
    Report report;
    Page *page = report.addPage();
    addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20,
            {QStringLiteral("M[frDB.\"KOD\"]")}, Ds);
    // The detail band reads a second dataset, frDB2. [<Line>] numbers its rows, and the expected
    // output shows the numbering starting again at 1 under each master row.
    Band *detail = addBand(page, BandKind::DetailData, QStringLiteral("DetailData1"), 20,
                           {QStringLiteral("[frDB2.\"AD\"] [<Line>]")}, QStringLiteral("frDB2"));
    detail->link = QStringLiteral("MasterData1");
    addBand(page, BandKind::Footer, QStringLiteral("Footer2"), 20,
            {QStringLiteral("n=[COUNT(DetailData1)]")})
        ->link = QStringLiteral("DetailData1");
    auto master = rowsOf({"KOD"}, {{"1"}, {"2"}, {"3"}});
    // The detail source starts empty. The hook below refills it before each master row.
    auto details = rowsOf({"KOD", "AD"}, {});
    const std::map<QString, std::vector<QVariantList>> byMaster = {
        {"1", {{"1", "d1a"}, {"1", "d1b"}}}, {"2", {}}, {"3", {{"3", "d3a"}}}};
    ReportEngine engine(report);
    engine.bindSource(Ds, master.get());
    engine.bindSource(QStringLiteral("frDB2"), details.get());
    QStringList hooked;
    // The hook gets the band's name and runs with the master source already on the coming row, so
    // value(0) is that row's KOD. Every KOD here has an entry in byMaster, so at() does not throw.
    engine.beforeMasterRow = [&](const QString &band) {
        const QString kod = master->value(0).toString();
        hooked << band + u':' + kod;
        details->setRows(byMaster.at(kod));
    };
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    EXPECT_EQ(hooked, QStringList({"MasterData1:1", "MasterData1:2", "MasterData1:3"}));
    EXPECT_EQ(allTexts(engine.prepared()),
              QStringList({"M1", "d1a 1", "d1b 2", "n=2", "M2", "n=0", "M3", "d3a 1", "n=1"}));
}

TEST(ReportPreparation, AGrowingTextStretchesItsBandAndPushesAPageBreak)
{
    Report report;
    Page *page = report.addPage();
    addBand(page, BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 400, {QStringLiteral("T")});
    Band *m = addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20,
                      {field("NOT")}, Ds);
    m->stretch = true;
    // The cast relies on addBand having made the band's one object a TextObject.
    auto *t = static_cast<TextObject *>(m->objects()[0].get());
    // Stretching is switched on for both the band and the text, so the text's height can grow the
    // band.
    t->autoGrow = true;
    // A 300-pixel width is set for the growing text.
    t->geometry.setWidth(300);
    addBand(page, BandKind::Footer, QStringLiteral("Footer1"), 20, {QStringLiteral("son")});
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("satır %1").arg(i);
    // The first row is short. The second is fifty lines joined by newlines, which grows far taller
    // than its 20-pixel band.
    auto rows = rowsOf({"NOT"}, {{"kısa"}, {lines.join(u'\n')}});
    ReportEngine engine(report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    const auto &pages = engine.prepared().pages;
    ASSERT_EQ(pages.size(), 2u);
    // The title (400) and the short row fit on page 1. The grown row does not fit in what is left,
    // so it moves whole to page 2.
    EXPECT_EQ(pages[0].texts(), QStringList({"T", "kısa"}));
    ASSERT_EQ(pages[1].items().size(), 2u);
    const PreparedItem &grown = pages[1].items()[0];
    const PreparedItem &after = pages[1].items()[1];
    // Fifty lines of a 10-point font are well over 600 pixels; the footer follows them.
    EXPECT_GT(grown.rect.height(), 600);
    EXPECT_LT(grown.rect.height(), 1000);
    EXPECT_NEAR(grown.rect.top(), 10 * PixelsPerMm, 0.01);
    EXPECT_NEAR(after.rect.top(), grown.rect.bottom(), 0.01);
    EXPECT_EQ(after.text, "son");
}

TEST(ReportPreparation, ARowTallerThanAPagePrintsOnAPageOfItsOwn)
{
    ListLayout l;
    // A 2000-pixel row is taller than a whole A4 page (1046.9 within the margins), so no page can
    // hold it in full.
    l.report.findBand(QStringLiteral("MasterData1"))->height = 2000;
    auto rows = people(3);
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    const auto pages = pageTexts(engine.prepared());
    // The first row does not fit under the title and leaves for a page of its own, as each
    // row after it; the footer and summary follow on the last page.
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0], QStringList({"Liste", "Başlık", "Adı", "Sayfa : 1/5"}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(pages[size_t(i)], QStringList({"Başlık", "Adı", QStringLiteral("Kişi %1").arg(i),
                                                 QStringLiteral("Sayfa : %1/5").arg(i + 1)}));
    EXPECT_EQ(pages[4], QStringList({"Başlık", "Adı", "Toplam 6", "Listelenen 3", "Sayfa : 5/5"}));
}

TEST(ReportPreparation, HighlightsShadeAlternateRows)
{
    Report report;
    Page *page = report.addPage();
    Band *m = addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 20, {field("ADI")}, Ds);
    auto *t = static_cast<TextObject *>(m->objects()[0].get());
    // <Line> counts the band's rows from 1, so the condition holds for the 2nd and 4th rows.
    t->highlight.condition = QStringLiteral("<Line> mod 2 = 0");
    t->highlight.fill = QColor(230, 230, 230);
    t->highlight.font.style = Bold;
    auto rows = people(4);
    ReportEngine engine(report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    QStringList shaded, bold;
    for (const PreparedItem &it : engine.prepared().pages[0].items()) {
        if (it.kind == PreparedItem::Fill) {
            EXPECT_EQ(it.color, QColor(230, 230, 230));
            // A fill's top becomes a row number. For example, top = margin + 20 gives 20/20 + 1 =
            // 2.
            shaded << QString::number(qRound((it.rect.top() - 10 * PixelsPerMm) / 20) + 1);
        }
        // Style is a bit set, so Bold is tested with a mask.
        if (it.kind == PreparedItem::Text && (it.font.style & Bold))
            bold << it.text;
    }
    EXPECT_EQ(shaded, QStringList({"2", "4"}));
    EXPECT_EQ(bold, QStringList({"Kişi 2", "Kişi 4"}));
}

TEST(ReportPreparation, AnEmptySourcePrintsTheTitleAndFooters)
{
    ListLayout l;
    auto rows = people(0);
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    // With no rows, neither the header "Adı" nor any row prints. The footer and summary still
    // print, with zero values.
    EXPECT_EQ(allTexts(engine.prepared()),
              QStringList({"Liste", "Başlık", "Toplam 0", "Listelenen 0", "Sayfa : 1/1"}));
}

TEST(ReportPreparation, HiddenBandsAndObjectsAreSkipped)
{
    ListLayout l;
    l.report.findBand(QStringLiteral("Header1"))->visible = false;
    // "ReportTitle1_T1" is the title's text, the one showing "Liste". Hiding it and adding "Otel"
    // leaves only "Otel" in the title.
    l.report.hideObject(QStringLiteral("ReportTitle1_T1"));
    Band *title = l.report.findBand(QStringLiteral("ReportTitle1"));
    title->addText(QStringLiteral("Unvan1"), QRectF(0, 0, 100, 20), QStringLiteral("Otel"));
    auto rows = people(2);
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
    EXPECT_EQ(allTexts(engine.prepared()),
              QStringList({"Otel", "Başlık", "Kişi 1", "Kişi 2", "Toplam 3", "Listelenen 2",
                           "Sayfa : 1/1"}));
}

TEST(ReportPreparation, FailuresNameWhatFailedAndKeepNoPages)
{
    struct Case {
        const char *name;
        std::function<void(ListLayout &)> change;
        std::vector<const char *> named;
    } cases[] = {
        {"missing field",
         [](ListLayout &l) { l.report.setText(QStringLiteral("MasterData1_T1"), field("YOK")); },
         {"MasterData1", "frDB.\"YOK\"", "no field \"YOK\""}},
        {"unbound source",
         [](ListLayout &l) { l.report.findBand(QStringLiteral("MasterData1"))->dataSource = "frDB9"; },
         {"MasterData1", "\"frDB9\" is not bound"}},
        {"bad group condition",
         [](ListLayout &l) {
             // This group header is added straight to the page, with a condition that names the
             // dataset but no field.
             Band *g = l.page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"));
             g->condition = QStringLiteral("frDB.");
         },
         {"GroupHeader1", "frDB."}},
    };
    for (const Case &c : cases) {
        ListLayout l;
        c.change(l);
        auto rows = people(30);
        // Starting off row 0 makes the later check of row 6 meaningful after a failed run.
        rows->restorePosition(6);
        ReportEngine engine(l.report);
        engine.bindSource(Ds, rows.get());
        EXPECT_FALSE(engine.prepare()) << c.name;
        EXPECT_FALSE(engine.wasCancelled());
        for (const char *part : c.named)
            EXPECT_TRUE(engine.errorText().contains(QString::fromUtf8(part)))
                << c.name << ": " << engine.errorText().toStdString();
        EXPECT_TRUE(engine.prepared().pages.empty());
        EXPECT_EQ(rows->row(), 6) << c.name;
    }
}

TEST(ReportPreparation, SourcesAreBackOnTheirRowAfterARun)
{
    ListLayout l;
    auto rows = people(20);
    // A run that succeeds must also put the source back on the row it held before.
    rows->restorePosition(6); // row 7 of 20
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare());
    EXPECT_EQ(rows->row(), 6);
}

TEST(ReportPreparation, DotMatrixPagesPrintFixedPitchTexts)
{
    ListLayout l;
    l.page->dotMatrix = true;
    l.page->orientation = Orientation::Landscape;
    auto rows = people(1);
    ReportEngine engine(l.report);
    engine.bindSource(Ds, rows.get());
    ASSERT_TRUE(engine.prepare());
    const PreparedPage &p = engine.prepared().pages[0];
    EXPECT_TRUE(p.dotMatrix);
    // In landscape the paper size swaps to 297 × 210 mm.
    EXPECT_EQ(p.paperSizeMm, QSizeF(297, 210));
    for (const PreparedItem &it : p.items()) {
        if (it.kind == PreparedItem::Text) {
            // Every text on a dot-matrix page must be fixed pitch, whatever its own font.
            EXPECT_TRUE(it.fixedPitch) << it.text.toStdString();
        }
    }
}

// A picture's file is read only when it is a regular file below the engine's picture folders;
// anything else leaves the picture out and the run goes on.
TEST(ReportPreparation, PictureFilesComeOnlyFromTheReportFolders)
{
    // The folder holds the allowed picture, a picture beside the folder, a symbolic link inside
    // the folder pointing to that outside picture, and a FIFO.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fr3 = dir.filePath(QStringLiteral("FR3"));
    ASSERT_TRUE(QDir().mkpath(fr3 + QStringLiteral("/LOGO")));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(fr3 + QStringLiteral("/LOGO/logo.png")));
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("outside.png"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside.png")),
                            fr3 + QStringLiteral("/link.png")));
    // mkfifo is POSIX, with owner read and write only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fr3 + QStringLiteral("/fifo.png")).constData(), 0600), 0);

    struct Case {
        QString fileName;
        bool shown;
    } cases[] = {
        {QStringLiteral("LOGO/logo.png"), true},
        {QStringLiteral("LOGO\\logo.png"), true},
        {fr3 + QStringLiteral("/LOGO/logo.png"), true},
        {dir.filePath(QStringLiteral("outside.png")), false},
        {QStringLiteral("../outside.png"), false},
        {QStringLiteral("link.png"), false}, // a link out of the folder
        {QStringLiteral("fifo.png"), false}, // would hang a reader
        {QStringLiteral("LOGO"), false},
        {QStringLiteral("missing.png"), false},
    };
    for (const Case &c : cases) {
        // Without pictureFolders no case may show a picture, not even the allowed one.
        for (const bool withFolders : {true, false}) {
            Report report;
            Page *page = report.addPage();
            Band *band = addBand(page, BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 50,
                                 {QStringLiteral("Başlık")});
            auto pic = std::make_unique<PictureObject>();
            pic->name = QStringLiteral("Picture1");
            pic->geometry = QRectF(0, 0, 40, 30);
            pic->fileName = c.fileName;
            band->add(std::move(pic));
            ReportEngine engine(report);
            if (withFolders)
                engine.pictureFolders = {fr3};
            // A left-out picture must not fail preparation.
            ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
            int pictures = 0;
            for (const PreparedItem &it : engine.prepared().pages[0].items())
                if (it.kind == PreparedItem::Picture) {
                    ++pictures;
                    // The saved image is 4 × 3, so any picture read must keep that size.
                    EXPECT_EQ(it.image.size(), QSize(4, 3));
                }
            EXPECT_EQ(pictures, c.shown && withFolders ? 1 : 0) << c.fileName.toStdString();
            // The title text must print the same whether or not the picture was read.
            EXPECT_EQ(engine.prepared().pages[0].texts(), QStringList{QStringLiteral("Başlık")});
        }
    }
}

// Every field an item carries; its numbers to the last bit (QRectF and QLineF compare
// fuzzily, and 0 == -0).
void expectSameItem(const PreparedItem &a, const PreparedItem &b)
{
    // bit_cast compares the stored bits, so -0.0 differs from 0.0 and any rounding is caught. The
    // one std::array deduced from all ten values holds them as one type.
    const auto numbers = [](const PreparedItem &it) {
        std::array<quint64, 10> bits{};
        const std::array values{it.rect.x(),  it.rect.y(),  it.rect.width(), it.rect.height(),
                                it.line.x1(), it.line.y1(), it.line.x2(),    it.line.y2(),
                                it.lineWidth, it.font.size};
        for (size_t k = 0; k < values.size(); ++k)
            bits[k] = std::bit_cast<quint64>(values[k]);
        return bits;
    };
    EXPECT_EQ(numbers(a), numbers(b));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.objectName, b.objectName);
    EXPECT_EQ(a.row, b.row);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.hAlign, b.hAlign);
    EXPECT_EQ(a.vAlign, b.vAlign);
    EXPECT_EQ(a.wordWrap, b.wordWrap);
    EXPECT_EQ(a.fixedPitch, b.fixedPitch);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.keepAspectRatio, b.keepAspectRatio);
    EXPECT_EQ(a.center, b.center);
}

// A finished page keeps its items packed and reads them back as they were placed, every kind
// with all it carries; a copy of a page shares them until one of the two is changed, and items
// read stay in place while fewer than KeptPages other pages are read.
TEST(PreparedPages, PackedPagesReadBackWhatWasPlaced)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    // The four items are one of each kind, with values that are not round numbers, so any loss in
    // packing shows.
    std::vector<PreparedItem> placed(4);
    placed[0].kind = PreparedItem::Text;
    placed[0].text = QStringLiteral("Şükrü İĞ ünlü");
    placed[0].objectName = QStringLiteral("Memo1");
    placed[0].rect = QRectF(37.795275590551185, 12.25, 130.125, 20);
    placed[0].font = {QStringLiteral("Courier New"), 8.5, Bold | Italic, QColor(1, 2, 3, 200)};
    placed[0].color = placed[0].font.color;
    placed[0].hAlign = HAlign::Right;
    placed[0].vAlign = VAlign::Bottom;
    placed[0].wordWrap = false;
    placed[0].fixedPitch = true;
    placed[0].row = 7;
    placed[1].kind = PreparedItem::Fill;
    placed[1].rect = QRectF(1, 2, 3, 4);
    placed[1].color = QColor(235, 235, 235);
    placed[2].kind = PreparedItem::Line;
    placed[2].line = QLineF(5.5, 6.25, 70.125, 6.25);
    placed[2].rect = QRectF(5.5, 6.25, 64.625, 0);
    placed[2].color = QColor();
    placed[2].lineWidth = 2.5;
    placed[3].kind = PreparedItem::Picture;
    placed[3].image = picture;
    placed[3].keepAspectRatio = false;
    placed[3].center = false;
    placed[3].rect = QRectF(0, 0, 40, 30);

    // The four items are pushed three times, so the page reads back twelve items in the same
    // order.
    PreparedPage page;
    for (int copies = 0; copies < 3; ++copies) // looks repeated are written once
        for (const PreparedItem &it : placed)
            page.editItems().push_back(it);
    page.pack();
    ASSERT_EQ(page.items().size(), 3 * placed.size());
    for (size_t i = 0; i < page.items().size(); ++i) {
        SCOPED_TRACE(i);
        expectSameItem(page.items()[i], placed[i % placed.size()]);
    }
    EXPECT_EQ(page.texts(), QStringList(3, placed[0].text));

    // The copy and page share storage. Editing the copy must leave the original's text as it was.
    PreparedPage copy = page;
    copy.editItems().front().text = QStringLiteral("değişti");
    EXPECT_EQ(page.items().front().text, placed[0].text);
    EXPECT_EQ(copy.items().front().text, QStringLiteral("değişti"));

    // A page read again while fewer than KeptPages other pages were read is not unpacked again.
    std::vector<PreparedPage> others(PreparedPage::KeptPages + 4);
    for (PreparedPage &other : others) {
        other.editItems() = placed;
        other.pack();
    }
    // The address of the first item tells whether the page was unpacked again.
    const PreparedItem *kept = &page.items().front();
    // KeptPages − 1 other pages are read, fewer than KeptPages, so page stays unpacked.
    for (size_t i = 0; i + 1 < size_t(PreparedPage::KeptPages); ++i)
        EXPECT_EQ(others[i].items().size(), placed.size());
    EXPECT_EQ(kept, &page.items().front());
    // Items handed out hold however many other pages are read, and while they are held the
    // page hands out the same ones.
    const PageItems held = page.items();
    for (const PreparedPage &other : others)
        EXPECT_EQ(other.items().size(), placed.size());
    EXPECT_EQ(&held.front(), &page.items().front());
    EXPECT_EQ(held.front().text, placed[0].text);
    // Changed or packed again, the page leaves the items handed out as they were.
    copy.pack();
    // before holds the packed items, and the edit and the second pack must not change them.
    const PageItems before = copy.items();
    copy.editItems().front().text = QStringLiteral("yine değişti");
    copy.pack();
    EXPECT_EQ(before.front().text, QStringLiteral("değişti"));
    EXPECT_EQ(copy.items().front().text, QStringLiteral("yine değişti"));
}

// The item `i` of page `p` of a large report: every kind, places that are no round numbers,
// texts of every length and script (one not valid UTF-16), many looks and many numbers.
PreparedItem largeReportItem(int p, int i)
{
    // The texts are an empty string, Turkish letters, an emoji (a surrogate pair), a 300-character
    // run, and a lone high surrogate followed by 'x'. Each gets the page and item numbers
    // appended, so all items differ.
    static const QStringList texts{QString(),
                                   QStringLiteral("Satır kolon"),
                                   QStringLiteral("ŞĞÜİÖÇ ışğüöç"),
                                   QStringLiteral("emoji \U0001F600 ve €"),
                                   QString(300, QChar(u'ğ')),
                                   QStringLiteral("yarım ") + QChar(0xD83D) + u'x'};
    PreparedItem it;
    // Kind(i % 4) cycles through the four kinds the switch below handles.
    it.kind = PreparedItem::Kind(i % 4);
    // Every seventh item has row -1.
    it.row = i % 7 == 0 ? -1 : i * 37 + p;
    it.objectName = QStringLiteral("Memo%1").arg(i % 150);
    // The rect includes x = -0.0 on every eleventh item, heights of 0 or of -20 to -22, and
    // fractional positions, so signs and odd values must survive packing.
    it.rect = QRectF(i % 11 == 0 ? -0.0 : 37.795275590551185 + i % 9 * 130.0001, p * 0.1 + i / 9 * 20.333, 128.5,
                     i % 5 == 0 ? 0 : -20 - i % 3);
    switch (it.kind) {
    case PreparedItem::Text:
        it.text = texts[(p + i) % texts.size()] + QString::number(p * 1000 + i);
        it.font = {i % 2 ? QStringLiteral("Arial") : QStringLiteral("Courier New"), 8 + i % 3 * 0.5,
                   i % 4 ? Bold : 0, QColor(i % 256, 2, 3, 100 + i % 100)};
        it.color = i % 3 ? it.font.color : QColor();
        it.hAlign = HAlign(i % 3);
        it.vAlign = VAlign(i % 3);
        it.wordWrap = i % 2;
        it.fixedPitch = i % 6 == 1;
        break;
    case PreparedItem::Fill:
        it.color = QColor(235, 235, i % 256);
        break;
    case PreparedItem::Line:
        // The line's end is 1e-9 past the rect's right edge, a difference only an exact store
        // keeps.
        it.line = QLineF(it.rect.left(), it.rect.top(), it.rect.right() + 1e-9, it.rect.top());
        it.color = i % 2 ? QColor(Qt::red) : QColor();
        // The line width is -0.0, 0.0 or 0.5–3.5. The two zeros differ only in their sign bit.
        it.lineWidth = i % 8 == 2 ? -0.0 : i % 8 == 6 ? 0.0 : 0.5 + i % 4;
        break;
    case PreparedItem::Picture: {
        QImage image(1 + i % 3, 2, QImage::Format_RGB32);
        image.fill(QColor(p % 256, i % 256, 7));
        it.image = image;
        it.keepAspectRatio = i % 2;
        it.center = i % 3;
        break;
    }
    }
    return it;
}

// A large report's pages read back as placed, read in order, backwards, skipping about and
// again; a page of many items and looks among them.
TEST(PreparedPages, ALargeReportReadsBackEveryPageInAnyOrder)
{
    constexpr int Pages = 120;
    // Page 3 holds 20000 items. The other pages hold 40 to 69.
    const auto itemsOn = [](int p) { return p == 3 ? 20000 : 40 + p % 30; };
    std::vector<PreparedPage> pages(Pages);
    for (int p = 0; p < Pages; ++p) {
        for (int i = 0; i < itemsOn(p); ++i)
            pages[size_t(p)].editItems().push_back(largeReportItem(p, i));
        pages[size_t(p)].pack();
    }
    std::vector<int> order;
    for (int p = 0; p < Pages; ++p)
        order.push_back(p);
    for (int p = Pages - 1; p >= 0; --p)
        order.push_back(p);
    // 37 and 120 share no factor, so k·37 mod 120 visits each page once, in a scattered order.
    for (int k = 0; k < Pages; ++k)
        order.push_back(k * 37 % Pages);
    // Page 3, the large one, is read twice in a row at the end.
    order.push_back(3);
    order.push_back(3);
    for (int p : order) {
        SCOPED_TRACE(p);
        const PageItems items = pages[size_t(p)].items();
        ASSERT_EQ(int(items.size()), itemsOn(p));
        for (int i = 0; i < itemsOn(p); ++i) {
            SCOPED_TRACE(i);
            expectSameItem(items[size_t(i)], largeReportItem(p, i));
            // The read stops at the first failure, so one fault does not flood the output.
            if (testing::Test::HasFailure())
                return;
        }
    }
    // A page with no items stays empty.
    PreparedPage empty;
    // editItems() is called with nothing added before packing.
    empty.editItems();
    empty.pack();
    EXPECT_TRUE(empty.items().empty());
}
