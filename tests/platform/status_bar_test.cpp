// The indexed status bar: panels as permanent labels that a message does not hide.
#include "platform/ui/status_bar.h"
#include "qt_print.h"

#include <QLabel>
#include <QMainWindow>
#include <gtest/gtest.h>

using nv::ui::StatusBar;

TEST(StatusBarTest, PanelsAreAddressedByIndexAndStayVisible)
{
    QMainWindow window;
    auto *bar = new StatusBar(&window);
    window.setStatusBar(bar);
    EXPECT_EQ(bar->addPanel(250), 0);
    EXPECT_EQ(bar->addPanel(), 1);
    EXPECT_EQ(bar->panelCount(), 2);
    window.resize(800, 200);
    window.show();

    EXPECT_TRUE(bar->setPanelText(0, "Santrale Bağlandı"));
    EXPECT_TRUE(bar->setPanelText(1, "Oturum"));
    EXPECT_FALSE(bar->setPanelText(2, "yok"));
    EXPECT_FALSE(bar->setPanelText(-1, "yok"));
    EXPECT_EQ(bar->panelText(0), QString::fromUtf8("Santrale Bağlandı"));
    EXPECT_EQ(bar->panelText(1), "Oturum");
    EXPECT_EQ(bar->panelText(2), "");
    EXPECT_EQ(bar->panel(2), nullptr);
    EXPECT_EQ(bar->panel(0)->objectName(), "Panel0");
    EXPECT_EQ(bar->panel(0)->width(), 250);
    EXPECT_GT(bar->panel(1)->width(), 250) << "the last panel takes the room left";

    // A text markup is shown as it is.
    bar->setPanelText(1, "<b>x</b>");
    EXPECT_EQ(bar->panel(1)->textFormat(), Qt::PlainText);

    // Qt's temporary message does not hide the panels.
    bar->showMessage("geçici");
    EXPECT_TRUE(bar->panel(0)->isVisible());
    EXPECT_TRUE(bar->panel(1)->isVisible());
}
