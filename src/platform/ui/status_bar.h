#pragma once
// A status bar with panels by index, as the windows address them. A text panel is a permanent
// label (QStatusBar::showMessage would hide ordinary widgets, so it is not used); a tool panel
// holds widgets of its own (a progress bar and a button, a row of buttons). Both kinds share
// one numbering, in the order they were added.
#include <QList>
#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace nv::ui
{

class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Adds a text panel after the last panel: `width` pixels wide, or taking the room left when
    // `width` is negative. Returns its index.
    int addPanel(int width = -1);
    // Adds a tool panel holding `widgets` side by side, as wide as they need. Returns its index.
    int addToolPanel(const QList<QWidget *> &widgets);
    int panelCount() const { return int(m_panels.size()); }
    // The label of a text panel; null for a tool panel or an index without a panel.
    QLabel *panel(int index) const;
    // The widget of a panel of either kind; null for an index without a panel.
    QWidget *panelWidget(int index) const;

    // False, changing nothing, when there is no such text panel.
    bool setPanelText(int index, const QString &text);
    QString panelText(int index) const;

    // Shows or hides a panel of either kind; false when there is no such panel.
    bool setPanelVisible(int index, bool visible);
    bool isPanelVisible(int index) const;

private:
    QList<QWidget *> m_panels;
};

// Moves a progress bar to `value` of `maximum` with its paint queued like any other: QProgressBar
// paints at once on each step, flushing every paint its window has pending along with it.
void setProgress(QProgressBar *bar, int value, int maximum);

} // namespace nv::ui
