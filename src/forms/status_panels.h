#pragma once
// A status bar of indexed panels. Each panel is a permanent label (QStatusBar::showMessage
// would hide ordinary widgets); panel 0 is the leftmost.
#include <QStatusBar>

class QLabel;

namespace nv::forms {

class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr, const QString &name = QStringLiteral("SB"));

    // A panel of that width (0: it takes the room left); returns it.
    QLabel *addPanel(int width = 0, const QString &text = {});
    int panelCount() const { return int(m_panels.size()); }
    // Null for an index without a panel.
    QLabel *panel(int index) const;
    QString panelText(int index) const;
    // False for an index without a panel.
    bool setPanelText(int index, const QString &text);

private:
    QList<QLabel *> m_panels;
};

} // namespace nv::forms
