// The tab bar of open windows finds the link window by its name and sits in its bottom
// tool-bar area, over its status bar.
#include "forms/opening/form_tabs.h"
#include "nvtest.h"
#include "pbx/main_window.h"
#include "platform/ui/status_bar.h"

#include <QStatusBar>
#include <QToolBar>

namespace {

TEST(LinkWindowTabBar, GoesIntoTheBottomToolBarAreaOfTheLinkWindow)
{
    nvtest::TempHome home;
    auto window = std::make_unique<nv::pbx::TFMain>();
    nv::forms::TFormTabBar *bar = nv::forms::EnsureFormTabBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->window(), window.get());
    auto *holder = qobject_cast<QToolBar *>(bar->parentWidget());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(window->toolBarArea(holder), Qt::BottomToolBarArea);
    EXPECT_EQ(window->statusBar(), static_cast<QStatusBar *>(window->SB));
    window.reset();
    EXPECT_EQ(nv::forms::FormTabs(), nullptr);
}

} // namespace
