/*
 * Keeps all panels in one list, numbered in the order they were added: text panels are labels, and
 * tool panels are framed rows of widgets. Every accessor goes through panelWidget, which turns an
 * out-of-range index into null, so setters answer false and getters return empty. setProgress
 * stands apart and keeps its last paint time as a property on the bar itself.
 */
#include "platform/ui/status_bar.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace nv::ui
{

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int StatusBar::addPanel(int width)
{
    auto *label = new QLabel(this);
    // The index is the count before the append, so the first panel is 0 and is named Panel0.
    const int index = panelCount();
    label->setObjectName(QStringLiteral("Panel%1").arg(index));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    if (width >= 0)
        label->setFixedWidth(width);
    else
        label->setMinimumWidth(1); // a long text is cut, it never widens the window
    // Stretch 1 lets a flexible panel take the room that is left; fixed-width panels get 0.
    addPermanentWidget(label, width >= 0 ? 0 : 1);
    m_panels << label;
    return index;
}

int StatusBar::addToolPanel(const QList<QWidget *> &widgets)
{
    auto *box = new QFrame(this);
    const int index = panelCount();
    box->setObjectName(QStringLiteral("Panel%1").arg(index));
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Sunken);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(2);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    addPermanentWidget(box, 0);
    m_panels << box;
    return index;
}

QWidget *StatusBar::panelWidget(int index) const
{
    return index >= 0 && index < panelCount() ? m_panels.at(index) : nullptr;
}

QLabel *StatusBar::panel(int index) const
{
    // A tool panel's frame is no QLabel, so the cast gives null and the text calls treat it as
    // absent.
    return qobject_cast<QLabel *>(panelWidget(index));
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

bool StatusBar::setPanelVisible(int index, bool visible)
{
    QWidget *w = panelWidget(index);
    if (!w)
        return false;
    w->setVisible(visible);
    return true;
}

bool StatusBar::isPanelVisible(int index) const
{
    const QWidget *w = panelWidget(index);
    // Tests isHidden rather than isVisible, so a panel not hidden itself counts as shown even
    // while the bar is hidden.
    return w && !w->isHidden();
}

void setProgress(QProgressBar *bar, int value, int maximum)
{
    static const char *const paintedAt = "nvProgressPaintedAt";
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The attribute itself, as setUpdatesEnabled(true) would queue a paint of its own.
    const bool disabled = bar->testAttribute(Qt::WA_UpdatesDisabled);
    bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    bar->setMaximum(maximum);
    bar->setValue(value);
    bar->setAttribute(Qt::WA_UpdatesDisabled, disabled);
    // Painted at the end and at most every 50 ms on the way.
    const qint64 now = clock.elapsed() + 1;
    const qint64 last = bar->property(paintedAt).toLongLong();
    if (!disabled && (value >= maximum || !last || now - last >= 50)) {
        bar->setProperty(paintedAt, now);
        bar->update();
    }
}

} // namespace nv::ui
