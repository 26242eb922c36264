/*
 * Implements a QStatusBar made of indexed permanent labels. Panels are appended left to right and
 * named after the bar, and all index access is bounds-checked.
 */
#include "forms/status_panels.h"

#include <QLabel>

namespace nv::forms {

TStatusBar::TStatusBar(QWidget *parent, const QString &name) : QStatusBar(parent)
{
    setObjectName(name);
}

QLabel *TStatusBar::addPanel(int width, const QString &text)
{
    auto *label = new QLabel(text, this);
    // Panels are named after the bar and their position. For example, the first panel of bar "SB"
    // is "SBPanel0".
    label->setObjectName(objectName() + QStringLiteral("Panel%1").arg(m_panels.size()));
    label->setFrameShape(QFrame::StyledPanel);
    if (width > 0)
        label->setFixedWidth(width);
    // A fixed-width panel gets stretch 0. A panel with width 0 or less gets stretch 1 and shares
    // whatever room is left.
    addPermanentWidget(label, width > 0 ? 0 : 1);
    m_panels.append(label);
    return label;
}

QLabel *TStatusBar::panel(int index) const
{
    // A negative index, or one past the last panel, gives null instead of reading out of range.
    return index >= 0 && index < m_panels.size() ? m_panels[index] : nullptr;
}

QString TStatusBar::panelText(int index) const
{
    const QLabel *p = panel(index);
    return p ? p->text() : QString();
}

bool TStatusBar::setPanelText(int index, const QString &text)
{
    QLabel *p = panel(index);
    if (!p)
        return false;
    p->setText(text);
    return true;
}

} // namespace nv::forms
