/*
 * Builds nested groups of captioned controls. A LayoutItem is a label and one control in a
 * horizontal layout. A LayoutGroup keeps its elements in m_elements and places them either in a
 * box layout or in a tab widget, placing them again whenever the direction changes. Caption
 * changes of items and groups reach their parent group through captionChanged, which realigns the
 * labels and renames tabs; captionSlot offers each caption to translation. LayoutControl wraps a
 * hidden root group and finds items and groups by position or by control.
 */
#include "platform/grid/editors/layout_control.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace nv::grid
{

namespace
{
QString captionOf(const QWidget *element)
{
    if (auto *item = qobject_cast<const LayoutItem *>(element))
        return item->caption();
    if (auto *group = qobject_cast<const LayoutGroup *>(element))
        return group->caption();
    return {};
}

ui::TextSlot captionSlot(QObject *holder, const QString &caption,
                         std::function<void(const QString &)> set)
{
    ui::TextSlot slot;
    slot.kind = ui::TextSlotKind::Caption;
    slot.key = QStringLiteral("caption");
    slot.texts = QStringList{caption};
    // The slot may outlive its item or group; the guarded pointer makes a late set do nothing once
    // the holder is deleted.
    QPointer<QObject> alive(holder);
    slot.set = [alive, set = std::move(set)](const QStringList &texts) {
        if (alive && !texts.isEmpty())
            set(texts.first());
    };
    return slot;
}
} // namespace

// --- LayoutItem ------------------------------------------------------------------------------

LayoutItem::LayoutItem(const QString &caption, QWidget *control, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(caption, this)), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_label);
    if (control)
        setControl(control);
}

QString LayoutItem::caption() const
{
    return m_label->text();
}

void LayoutItem::setCaption(const QString &caption)
{
    if (caption == m_label->text())
        return;
    m_label->setText(caption);
    Q_EMIT captionChanged(caption);
}

void LayoutItem::setCaptionVisible(bool on)
{
    m_label->setVisible(on);
}

bool LayoutItem::captionVisible() const
{
    // isVisibleTo judges the label relative to the item, so the answer holds even while the item
    // itself is not yet shown.
    return m_label->isVisibleTo(this);
}

QWidget *LayoutItem::setControl(QWidget *control)
{
    QWidget *old = m_control;
    // Setting the held control again returns null, not that control, so the caller does not treat
    // it as a replaced one.
    if (old == control)
        return nullptr;
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
    }
    m_control = control;
    if (control) {
        // Index 1 puts the control right after the label, and stretch 1 lets it take the spare
        // width.
        m_layout->insertWidget(1, control, 1);
        control->show();
    }
    // The buddy lets the label's mnemonic move the focus to the control; a null control clears the
    // buddy.
    m_label->setBuddy(control);
    return old;
}

LayoutGroup *LayoutItem::group() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *g = qobject_cast<LayoutGroup *>(w))
            return g;
    return nullptr;
}

QList<ui::TextSlot> LayoutItem::textSlots()
{
    return {captionSlot(this, caption(), [this](const QString &t) { setCaption(t); })};
}

// --- LayoutGroup -----------------------------------------------------------------------------

LayoutGroup::LayoutGroup(const QString &caption, QWidget *parent)
    : QFrame(parent), m_caption(caption), m_title(new QLabel(caption, this)),
      m_body(new QWidget(this)), m_bodyLayout(new QBoxLayout(QBoxLayout::TopToBottom, m_body)),
      m_tabs(new QTabWidget(this))
{
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_title);
    outer->addWidget(m_body, 1);
    outer->addWidget(m_tabs, 1);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    // removeTab and addTab also emit currentChanged. placeElements blocks the tabs while it
    // rebuilds them, so this handler does not overwrite the remembered index.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (m_direction == Direction::Tabbed)
            m_itemIndex = i;
    });
    updateLook();
}

void LayoutGroup::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_title->setText(caption);
    updateLook();
    Q_EMIT captionChanged(caption);
}

void LayoutGroup::setHiddenGroup(bool on)
{
    m_hiddenGroup = on;
    updateLook();
}

void LayoutGroup::setDirection(Direction direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    placeElements();
    updateLook();
}

void LayoutGroup::setTabPage(bool on)
{
    m_tabPage = on;
    updateLook();
}

void LayoutGroup::updateLook()
{
    // A hidden group and a tab page both drop the title and the frame; only the hidden group also
    // drops the margins.
    const bool plain = m_hiddenGroup || m_tabPage;
    m_title->setVisible(!plain && !m_caption.isEmpty());
    setFrameShape(plain ? QFrame::NoFrame : QFrame::StyledPanel);
    layout()->setContentsMargins(m_hiddenGroup ? QMargins() : QMargins(6, 4, 6, 6));
    const bool tabbed = m_direction == Direction::Tabbed;
    m_tabs->setVisible(tabbed);
    m_body->setVisible(!tabbed);
    m_bodyLayout->setDirection(m_direction == Direction::Horizontal ? QBoxLayout::LeftToRight
                                                                    : QBoxLayout::TopToBottom);
    alignCaptions();
}

void LayoutGroup::alignCaptions()
{
    QList<QLabel *> labels;
    for (const QPointer<QWidget> &e : m_elements)
        if (auto *item = qobject_cast<LayoutItem *>(e.data()))
            labels << item->captionLabel();
    int width = 0;
    for (QLabel *l : labels) {
        // Widths are reset first, so widths set during an earlier vertical layout do not remain
        // once the group is horizontal or tabbed.
        l->setMinimumWidth(0);
        width = std::max(width, l->sizeHint().width());
    }
    if (m_direction == Direction::Vertical)
        for (QLabel *l : labels)
            l->setMinimumWidth(width);
}

LayoutItem *LayoutGroup::addItem(const QString &caption, QWidget *control)
{
    // The item is created without a parent; addElement gives it one through the body layout or the
    // tab widget.
    auto *item = new LayoutItem(caption, control);
    addElement(item);
    connect(item, &LayoutItem::captionChanged, this,
            [this, item](const QString &c) { elementCaptionChanged(item, c); });
    alignCaptions();
    return item;
}

LayoutGroup *LayoutGroup::addGroup(const QString &caption)
{
    // alignCaptions looks only at items, so adding a group needs no realignment.
    auto *group = new LayoutGroup(caption);
    addElement(group);
    connect(group, &LayoutGroup::captionChanged, this,
            [this, group](const QString &c) { elementCaptionChanged(group, c); });
    return group;
}

void LayoutGroup::addElement(QWidget *element)
{
    m_elements << element;
    if (auto *group = qobject_cast<LayoutGroup *>(element))
        group->setTabPage(m_direction == Direction::Tabbed);
    if (m_direction == Direction::Tabbed) {
        m_tabs->addTab(element, captionOf(element));
    } else {
        m_bodyLayout->addWidget(element);
        element->show();
    }
}

void LayoutGroup::placeElements()
{
    const int current = m_itemIndex;
    const QSignalBlocker block(m_tabs);
    // removeTab does not delete the pages. Each live element is placed again below, and adding it
    // to the body layout moves it back out of the tab stack.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const QPointer<QWidget> &e : m_elements) {
        if (!e)
            continue;
        if (auto *group = qobject_cast<LayoutGroup *>(e.data()))
            group->setTabPage(m_direction == Direction::Tabbed);
        if (m_direction == Direction::Tabbed) {
            m_tabs->addTab(e, captionOf(e));
        } else {
            m_bodyLayout->addWidget(e);
            e->show();
        }
    }
    // The remembered tab comes back when it still exists; otherwise the tab widget's own current
    // tab stands.
    if (m_direction == Direction::Tabbed && current >= 0 && current < m_tabs->count())
        m_tabs->setCurrentIndex(current);
    // Leaving tabbed mode keeps the last tab index as the item index.
    m_itemIndex = m_direction == Direction::Tabbed ? m_tabs->currentIndex() : current;
}

void LayoutGroup::elementCaptionChanged(QWidget *element, const QString &caption)
{
    alignCaptions();
    if (m_direction == Direction::Tabbed) {
        const int at = m_tabs->indexOf(element);
        if (at >= 0)
            m_tabs->setTabText(at, caption);
    }
}

QList<QWidget *> LayoutGroup::elements() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &e : m_elements)
        if (e)
            out << e;
    return out;
}

int LayoutGroup::indexOf(const QWidget *element) const
{
    // The index counts only live elements, because elements() drops deleted ones.
    return int(elements().indexOf(const_cast<QWidget *>(element)));
}

int LayoutGroup::itemIndex() const
{
    return m_direction == Direction::Tabbed ? m_tabs->currentIndex() : m_itemIndex;
}

void LayoutGroup::setItemIndex(int index)
{
    m_itemIndex = index;
    if (m_direction == Direction::Tabbed)
        m_tabs->setCurrentIndex(index);
}

QWidget *LayoutGroup::currentElement() const
{
    // value() gives null for -1 or for an index past the end.
    return elements().value(itemIndex());
}

QList<ui::TextSlot> LayoutGroup::textSlots()
{
    return {captionSlot(this, caption(), [this](const QString &t) { setCaption(t); })};
}

// --- LayoutControl ---------------------------------------------------------------------------

LayoutControl::LayoutControl(QWidget *parent) : QWidget(parent), m_root(new LayoutGroup({}, this))
{
    m_root->setHiddenGroup(true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_root);
    // The stretch keeps the root group at the top instead of spreading it over the full height.
    l->addStretch(1);
}

QWidget *LayoutControl::hitTest(const QPoint &pos) const
{
    // Climbs from the deepest child at the point to the first item or group, stopping at this
    // widget.
    for (QWidget *w = childAt(pos); w && w != this; w = w->parentWidget())
        if (qobject_cast<LayoutItem *>(w) || qobject_cast<LayoutGroup *>(w))
            return w;
    return nullptr;
}

LayoutItem *LayoutControl::itemOf(const QWidget *control) const
{
    if (!control)
        return nullptr;
    // Searches every descendant, nested groups included, and returns the first match.
    for (LayoutItem *item : findChildren<LayoutItem *>())
        if (item->control() == control)
            return item;
    return nullptr;
}

} // namespace nv::grid
