#pragma once
// A status bar with panels by index, as the windows address them. Each panel is a
// permanent label: QStatusBar::showMessage would hide ordinary widgets, so it is not used.
#include <QList>
#include <QStatusBar>

class QLabel;

namespace nv::ui {

class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Adds a panel after the last one: `width` pixels wide, or taking the room left when
    // `width` is negative. Returns its index.
    int addPanel(int width = -1);
    int panelCount() const { return int(m_panels.size()); }
    // Null for an index without a panel.
    QLabel *panel(int index) const;

    // False, changing nothing, when there is no such panel.
    bool setPanelText(int index, const QString &text);
    QString panelText(int index) const;

private:
    QList<QLabel *> m_panels;
};

} // namespace nv::ui
