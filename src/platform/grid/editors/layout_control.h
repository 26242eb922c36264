#pragma once
// The layout control: groups of items, each item a caption and a control. A group has a
// caption, may be hidden (no caption and no frame; its elements show as they are) and lays its
// elements out vertically, horizontally or as tabs with a current tab. Items and groups offer
// their captions to translation.
#include "platform/ui/text_holder.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QTabWidget;

namespace nv::grid
{

class LayoutGroup;

class LayoutItem : public QWidget, public ui::TextHolder
{
    Q_OBJECT
public:
    explicit LayoutItem(const QString &caption = {}, QWidget *control = nullptr,
                        QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &caption);
    void setCaptionVisible(bool on);
    bool captionVisible() const;
    QLabel *captionLabel() const { return m_label; }

    QWidget *control() const { return m_control; }
    // Puts `control` in the place of the one the item holds, under the same caption. The old
    // control is hidden and returned; it stays a child of the item.
    QWidget *setControl(QWidget *control);

    // The group that holds the item; null when none.
    LayoutGroup *group() const;

    QList<ui::TextSlot> textSlots() override;

Q_SIGNALS:
    void captionChanged(const QString &caption);

private:
    QLabel *m_label;
    QHBoxLayout *m_layout;
    QPointer<QWidget> m_control;
};

class LayoutGroup : public QFrame, public ui::TextHolder
{
    Q_OBJECT
public:
    enum class Direction { Vertical, Horizontal, Tabbed };

    explicit LayoutGroup(const QString &caption = {}, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The platform's hidden group (not QWidget's hidden state).
    void setHiddenGroup(bool on);
    bool hiddenGroup() const { return m_hiddenGroup; }
    void setDirection(Direction direction);
    Direction direction() const { return m_direction; }

    LayoutItem *addItem(const QString &caption, QWidget *control);
    LayoutGroup *addGroup(const QString &caption = {});
    // Items and groups in their order.
    QList<QWidget *> elements() const;
    int indexOf(const QWidget *element) const;

    // The current tab of a tabbed group (the item index); -1 when the group has none.
    int itemIndex() const;
    void setItemIndex(int index);
    QWidget *currentElement() const;
    // The tabs of a tabbed group; null otherwise.
    QTabWidget *tabs() const { return m_direction == Direction::Tabbed ? m_tabs : nullptr; }

    QList<ui::TextSlot> textSlots() override;

Q_SIGNALS:
    void captionChanged(const QString &caption);

private:
    void addElement(QWidget *element);
    void placeElements();
    void updateLook();
    // A page of a tabbed group shows its caption on its tab only.
    void setTabPage(bool on);
    // The captions of the items of a vertical group take one width, so the controls line up.
    void alignCaptions();
    void elementCaptionChanged(QWidget *element, const QString &caption);

    QString m_caption;
    bool m_hiddenGroup = false;
    Direction m_direction = Direction::Vertical;
    int m_itemIndex = -1;
    bool m_tabPage = false;
    QLabel *m_title;
    QWidget *m_body;
    QBoxLayout *m_bodyLayout;
    QTabWidget *m_tabs;
    QList<QPointer<QWidget>> m_elements;
};

class LayoutControl : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutControl(QWidget *parent = nullptr);

    // The root group: hidden and vertical unless changed.
    LayoutGroup *root() const { return m_root; }
    // The innermost item or group at `pos` (in this widget's coordinates): an item when the
    // point is on its caption or its control. Null when there is none.
    QWidget *hitTest(const QPoint &pos) const;
    // The item that holds `control`; null when none does.
    LayoutItem *itemOf(const QWidget *control) const;

private:
    LayoutGroup *m_root;
};

} // namespace nv::grid
