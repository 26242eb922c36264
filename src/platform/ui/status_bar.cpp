#include "platform/ui/status_bar.h"

#include <QLabel>

namespace nv::ui {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int StatusBar::addPanel(int width)
{
    auto *label = new QLabel(this);
    const int index = panelCount();
    label->setObjectName(QStringLiteral("Panel%1").arg(index));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    if (width >= 0)
        label->setFixedWidth(width);
    else
        label->setMinimumWidth(0);
    addPermanentWidget(label, width >= 0 ? 0 : 1);
    m_panels << label;
    return index;
}

QLabel *StatusBar::panel(int index) const
{
    return index >= 0 && index < panelCount() ? m_panels.at(index) : nullptr;
}

bool StatusBar::setPanelText(int index, const QString &text)
{
    QLabel *label = panel(index);
    if (!label)
        return false;
    label->setText(text);
    return true;
}

QString StatusBar::panelText(int index) const
{
    const QLabel *label = panel(index);
    return label ? label->text() : QString();
}

} // namespace nv::ui
