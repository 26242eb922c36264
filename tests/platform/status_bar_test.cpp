// The indexed status bar: panels as permanent labels that a message does not hide.
#include "platform/ui/status_bar.h"
#include "qt_print.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using nv::ui::StatusBar;

// Text panels get indexes in the order they are added, the one given a width keeps it, and the one
// added without a width fills the rest of the bar.
TEST(StatusBarTest, PanelsAreAddressedByIndexAndStayVisible)
{
    QMainWindow window;
    auto *bar = new StatusBar(&window);
    window.setStatusBar(bar);
    EXPECT_EQ(bar->addPanel(250), 0);
    EXPECT_EQ(bar->addPanel(), 1);
    EXPECT_EQ(bar->panelCount(), 2);
    // The widths below are only checked after the window is resized and shown, since the panels
    // are laid out then.
    window.resize(800, 200);
    window.show();

    EXPECT_TRUE(bar->setPanelText(0, "Santrale Bağlandı"));
    EXPECT_TRUE(bar->setPanelText(1, "Oturum"));
    // An index past the last panel or below zero makes setPanelText return false; panelText then
    // gives an empty string and panel gives nullptr.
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
    // The label is set to plain text, so "<b>x</b>" is shown with its tags rather than as bold.
    EXPECT_EQ(bar->panel(1)->textFormat(), Qt::PlainText);

    // Qt's temporary message does not hide the panels.
    bar->showMessage("geçici");
    // Both panels stay visible while a temporary message is shown.
    EXPECT_TRUE(bar->panel(0)->isVisible());
    EXPECT_TRUE(bar->panel(1)->isVisible());
}

TEST(StatusBarTest, AToolPanelIsShownAndHiddenByIndexBesideTheTextPanels)
{
    QMainWindow window;
    auto *bar = new StatusBar(&window);
    window.setStatusBar(bar);
    // The progress bar and button are made without a parent; addToolPanel puts them inside the
    // panel's widget, which the parentWidget checks below confirm.
    auto *progress = new QProgressBar;
    auto *stop = new QPushButton("Durdur");
    // The preview's panels: text, FastReport progress, text, grid tools.
    EXPECT_EQ(bar->addPanel(300), 0);
    // Tool panels and text panels share one run of indexes, so this one takes 1 between the text
    // panels 0 and 2.
    EXPECT_EQ(bar->addToolPanel({progress, stop}), 1);
    EXPECT_EQ(bar->addPanel(), 2);
    QList<QWidget *> tools;
    for (const char *caption : {"Grid Mod", "Tüm Sütunları Gizle", "Tüm Sütunları Göster",
                                "En Uygun Genişlik"})
        tools << new QPushButton(QString::fromUtf8(caption));
    EXPECT_EQ(bar->addToolPanel(tools), 3);
    EXPECT_EQ(bar->panelCount(), 4);
    window.resize(1000, 200);
    window.show();
    bar->setPanelText(0, QString::fromUtf8("Hazır - 1 / 3"));
    bar->setPanelText(2, "Rapor");

    // panel returns a label only for a text panel, and setPanelText on a tool panel returns false;
    // panelWidget gives the widget for either kind.
    EXPECT_EQ(bar->panel(1), nullptr) << "a tool panel has no text";
    EXPECT_FALSE(bar->setPanelText(1, "x"));
    EXPECT_EQ(progress->parentWidget(), bar->panelWidget(1));
    EXPECT_EQ(tools[3]->parentWidget(), bar->panelWidget(3));
    // In index order from left to right.
    for (int i = 1; i < bar->panelCount(); ++i)
        EXPECT_LT(bar->panelWidget(i - 1)->x(), bar->panelWidget(i)->x()) << i;

    struct Step
    {
        int index;
        bool visible;
        QList<bool> shown;
    };
    // Each step names the panel, the visibility it is given and the expected visibility of all
    // four panels after it. For example, the second step hides 3 while 1 is still hidden, giving
    // {true, false, true, false}.
    const Step steps[] = {{1, false, {true, false, true, true}},
                          {3, false, {true, false, true, false}},
                          {1, true, {true, true, true, false}},
                          {0, false, {false, true, true, false}},
                          {0, true, {true, true, true, false}}};
    for (const Step &s : steps) {
        EXPECT_TRUE(bar->setPanelVisible(s.index, s.visible));
        QList<bool> shown;
        // isPanelVisible is checked against the panel widget's real visibility, and the texts of
        // panels 0 and 2 must survive every step.
        for (int i = 0; i < bar->panelCount(); ++i) {
            shown << bar->isPanelVisible(i);
            EXPECT_EQ(bar->panelWidget(i)->isVisible(), s.shown[i]) << i;
        }
        EXPECT_EQ(shown, s.shown);
        EXPECT_EQ(bar->panelText(0), QString::fromUtf8("Hazır - 1 / 3"));
        EXPECT_EQ(bar->panelText(2), "Rapor");
    }
    EXPECT_FALSE(bar->setPanelVisible(4, true));
    EXPECT_FALSE(bar->isPanelVisible(-1));
    // After panel 1 is shown again, the progress bar inside it is visible too.
    EXPECT_TRUE(progress->isVisible());
}

// A progress step never paints the bar at once (that would flush the window's pending paints
// with it on every step); its paint is queued, and the last step is always painted.
TEST(StatusBarTest, ProgressStepsQueueTheirPaint)
{
    QWidget window;
    auto *bar = new QProgressBar(&window);
    bar->resize(200, 20);
    window.resize(300, 100);
    window.show();
    // Waiting for exposure and handling pending events lets the first paints of the shown window
    // happen before the filter starts counting.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Counts the Paint events the bar receives and returns false, so the bar still paints them.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    bar->installEventFilter(&paints);
    // Ten steps from 0 to 900: each one sets the value and maximum at once but leaves the paint
    // count at 0 until events are handled.
    for (int value = 0; value < 1000; value += 100) {
        nv::ui::setProgress(bar, value, value + 100);
        EXPECT_EQ(paints.count, 0) << value;
        EXPECT_EQ(bar->value(), value);
        EXPECT_EQ(bar->maximum(), value + 100);
    }
    // Handling events delivers the queued paints. Qt may merge several update requests into one
    // paint, so the test only requires at least one.
    QCoreApplication::processEvents();
    const int queued = paints.count;
    EXPECT_GE(queued, 1);
    // The final step with value equal to maximum (1000 of 1000) is not painted at once either; it
    // is painted when events are next handled.
    nv::ui::setProgress(bar, 1000, 1000);
    EXPECT_EQ(paints.count, queued);
    QCoreApplication::processEvents();
    EXPECT_GT(paints.count, queued);
    EXPECT_TRUE(bar->updatesEnabled());
}
