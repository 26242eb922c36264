// Print settings: the defaults, the text round trip alone and appended to a view state, and
// texts that are not ours.
#include "sales_view_fixture.h"

#include "platform/grid/export/grid_print_settings.h"
#include "platform/grid/layouts/grid_view_state.h"
#include "platform/grid/views/table_view.h"

using namespace nv::grid;

namespace
{

PrintSettings changedSettings()
{
    // Every field is given a value that differs from the defaults, so a field lost in the round
    // trip shows up as a difference.
    PrintSettings s;
    s.paper = QPageSize::Custom;
    s.paperWidth = 210500;
    s.paperHeight = 99250;
    s.orientation = QPageLayout::Portrait;
    s.marginLeft = 12345;
    s.marginTop = 1;
    // Zero and one thousandth of a millimetre test the smallest margins the text keeps.
    s.marginRight = 0;
    s.marginBottom = 25400;
    s.header = {"[Date]", "Satış Listesi", "[Time]"};
    // The last footer text holds '=' and ';', which the text form must carry without breaking its
    // own lines.
    s.footer = {"", "Sayfa : [Page#]/[TotalPages#]", "a=b;c"};
    s.headerDistance = 3000;
    s.footerDistance = 4500;
    s.title = "Aylık satışlar";
    s.titleFont = QFont("DejaVu Sans", 14, QFont::Bold);
    s.shrinkToPageWidth = true;
    return s;
}

TEST(GridPrintSettings, DefaultsAreTheLinksA4LandscapeWithEightMillimetreMargins)
{
    const PrintSettings s;
    // The defaults are checked one by one, since the other tests only compare whole settings.
    EXPECT_EQ(s.paper, QPageSize::A4);
    EXPECT_EQ(s.orientation, QPageLayout::Landscape);
    for (int m : {s.marginLeft, s.marginTop, s.marginRight, s.marginBottom})
        EXPECT_EQ(m, 8000);
    EXPECT_TRUE(s.title.isEmpty());
    EXPECT_FALSE(s.shrinkToPageWidth);
    const QPageLayout page = s.pageLayout();
    EXPECT_NEAR(page.fullRect(QPageLayout::Millimeter).width(), 297, 0.5);
    // A4 landscape is 297 mm wide; two 8 mm margins leave 297 - 16 = 281 mm to print on.
    EXPECT_NEAR(page.paintRect(QPageLayout::Millimeter).width(), 297 - 16, 0.5);
}

TEST(GridPrintSettings, TextRoundTripKeepsEveryField)
{
    const PrintSettings s = changedSettings();
    const QString text = s.toText();
    // The text starts with a header line ending in CR LF, which gives the format its version 1.
    EXPECT_TRUE(text.startsWith("NVPRINT 1\r\n"));
    PrintSettings back;
    ASSERT_TRUE(back.fromText(text));
    EXPECT_TRUE(back == s);
    // The custom width of 210500 is 210.5 mm, and portrait keeps it as the width.
    EXPECT_NEAR(back.pageLayout().fullRect(QPageLayout::Millimeter).width(), 210.5, 0.01);
}

TEST(GridPrintSettings, TextsNotOursReadAsFalseAndLeaveTheSettings)
{
    const PrintSettings s = changedSettings();
    const QString good = s.toText();
    const QString cases[] = {
        QString::fromLatin1("\x01\x02TPF0\x05\x06\x07\x08", 10),
        "",
        "NVPRINT 1\r\n",
        QString(good).replace("NVPRINT 1", "NVPRINT 9"),
        QString(good).replace("MarginTop=1", "MarginTop=x"),
        QString(good).replace("Orientation=Portrait", "Orientation=Sideways"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        // A copy with every field set is used, so any field changed by a failed read would show.
        PrintSettings kept = s;
        EXPECT_FALSE(kept.fromText(text));
        EXPECT_TRUE(kept == s);
    }
}

using GridPrintSettingsInState = gridtest::SalesViewTest;

TEST_P(GridPrintSettingsInState, AppendedToAViewStateTheyComeBack)
{
    const PrintSettings s = changedSettings();
    // The print settings are appended as a section to the saved view state.
    const QString state = saveViewState(*c, s.toSection());
    TableView *fresh = newView();
    QString appended;
    // Restoring the state hands back the appended section through the out parameter.
    ASSERT_TRUE(restoreViewState(*fresh->controller(), state, &appended));
    PrintSettings back;
    ASSERT_TRUE(back.fromSection(appended));
    EXPECT_TRUE(back == s);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridPrintSettingsInState,
                         ::testing::ValuesIn(nvtest::AllBackends), nvtest::BackendParamName());

} // namespace
