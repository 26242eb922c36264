/*
 * Builds a row of tool buttons and an info label for browsing and editing the rows of a grid
 * controller. Each button's click goes through click. It refreshes the enabled states and emits
 * buttonClicked. Unless a handler marks the click handled, it then runs the default action on the
 * controller or its dataset. refresh recomputes the info text and every button's enabled state
 * from the dataset's state, the focused row and the row count. It runs on the controller's focused
 * record and rows signals, and before and after each click.
 */
#include "platform/grid/views/navigator.h"

#include "platform/db/dataset.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace nv::grid
{

using db::DataSetState;

namespace
{
// Button faces, in the platform's order.
const char *const faces[GridNavigator::ButtonCount] = {"|◀", "◀◀", "◀", "▶", "▶▶", "▶|", "+", "+|",
                                                       "−",  "✎",  "✓", "✕", "⟳",  "☆",  "★", "▽"};
} // namespace

GridNavigator::GridNavigator(QWidget *parent)
    : QWidget(parent), m_info(new QLabel(this)),
      m_infoMask(QStringLiteral("[RecordIndex] /  [RecordCount]"))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    // Buttons are created in enum order, so m_buttons indices match the Button values; a gap
    // follows the Last and Refresh buttons.
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("NavButton%1").arg(i));
        b->setText(QString::fromUtf8(faces[i]));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { click(i); });
        layout->addWidget(b);
        m_buttons << b;
        if (i == Last || i == Refresh)
            layout->addSpacing(6);
    }
    // Append starts hidden; setButtonVisible can show it.
    m_buttons[Append]->hide();
    m_info->setObjectName(QStringLiteral("Info"));
    m_info->setMinimumWidth(70);
    layout->addWidget(m_info);
    layout->addStretch(1);
}

void GridNavigator::setController(GridController *controller)
{
    // The old controller's connections to this navigator are dropped before the new controller is
    // watched.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller) {
        connect(controller, &GridController::focusedRecordChanged, this, [this] { refresh(); });
        connect(controller, &GridController::rowsChanged, this, [this] { refresh(); });
    }
    refresh();
}

QToolButton *GridNavigator::button(int index) const
{
    // value() gives null for an index outside the list, so the callers below do nothing for such
    // an index.
    return m_buttons.value(index);
}

void GridNavigator::setButtonVisible(int index, bool visible)
{
    if (QToolButton *b = button(index))
        b->setVisible(visible);
}

bool GridNavigator::buttonVisible(int index) const
{
    const QToolButton *b = button(index);
    // Uses isHidden rather than isVisible, so the answer reflects the button's own setting even
    // while the navigator is hidden.
    return b && !b->isHidden();
}

void GridNavigator::setButtonsVisible(bool visible)
{
    for (QToolButton *b : m_buttons)
        b->setVisible(visible);
}

void GridNavigator::setInfoPanelVisible(bool visible)
{
    m_info->setVisible(visible);
}

bool GridNavigator::infoPanelVisible() const
{
    return !m_info->isHidden();
}

void GridNavigator::setInfoMask(const QString &mask)
{
    m_infoMask = mask;
    refresh();
}

QString GridNavigator::infoText() const
{
    // With no controller the mask reads 0 of 0, and a focused row of -1 prints as 0. Focused row 4
    // of 10 rows turns the default mask into "5 /  10".
    const int count = m_controller ? m_controller->rowCount() : 0;
    const int row = m_controller ? m_controller->focusedRow() : -1;
    QString text = m_infoMask;
    text.replace(QStringLiteral("[RecordIndex]"), QString::number(row + 1));
    text.replace(QStringLiteral("[RecordCount]"), QString::number(count));
    return text;
}

void GridNavigator::refresh()
{
    m_info->setText(infoText());
    const GridController *c = m_controller;
    const db::DataSet *ds = c ? c->dataSet() : nullptr;
    const bool open = ds && ds->isActive();
    const bool editing =
        open && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
    const int row = c ? c->focusedRow() : -1;
    const int count = c ? c->rowCount() : 0;
    // First and prior need a row above the focused one, and next and last need a row below. So
    // with one row or none, all six buttons are off.
    const bool notFirst = open && row > 0;
    const bool notLast = open && row >= 0 && row < count - 1;
    // One entry per Button, in enum order. Edit needs an open dataset that is not already editing,
    // at least one row and controller editing. Post and Cancel work only while editing.
    // GotoBookmark needs a non-zero bookmark.
    const bool enabled[ButtonCount] = {notFirst,
                                       notFirst,
                                       notFirst,
                                       notLast,
                                       notLast,
                                       notLast,
                                       c && c->canInsert(),
                                       c && c->canAppend(),
                                       c && c->canDelete(),
                                       open && !editing && count > 0 && c->editing(),
                                       editing,
                                       editing,
                                       open,
                                       open && count > 0,
                                       open && m_bookmark != 0,
                                       open};
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

void GridNavigator::click(int index)
{
    QToolButton *b = button(index);
    if (!b || !m_controller)
        return;
    // Refreshed before the enabled check so the check uses the current state rather than the last
    // refresh.
    refresh();
    if (!b->isEnabled())
        return;
    bool handled = false;
    Q_EMIT buttonClicked(index, handled);
    // Handlers on buttonClicked may set handled. The default runs through guarded only when none
    // did, and the buttons are refreshed afterwards either way.
    if (!handled)
        guarded([&] { runDefault(index); });
    refresh();
}

void GridNavigator::runDefault(int index)
{
    GridController *c = m_controller;
    db::DataSet *ds = c->dataSet();
    switch (index) {
    case First:
        c->moveFirst();
        break;
    case PriorPage:
        // Page moves go by the controller's page row count.
        c->moveBy(-c->pageRows());
        break;
    case Prior:
        c->moveBy(-1);
        break;
    case Next:
        c->moveBy(1);
        break;
    case NextPage:
        c->moveBy(c->pageRows());
        break;
    case Last:
        c->moveLast();
        break;
    case Insert:
        c->insertRecord();
        break;
    case Append:
        c->appendRecord();
        break;
    case Delete:
        c->deleteByUser();
        break;
    case Edit:
        ds->edit();
        break;
    case Post:
        // The open editor's value is handed in before posting, and the editor is closed before
        // cancelling, so the dataset posts or drops the edited value.
        c->handInEditor();
        ds->post();
        break;
    case Cancel:
        c->closeEditor();
        ds->cancel();
        break;
    case Refresh:
        ds->refresh();
        break;
    case SaveBookmark:
        // The bookmark is the focused row's id; GotoBookmark asks the dataset to go to that id.
        m_bookmark = c->focusedRowId();
        break;
    case GotoBookmark:
        ds->gotoRowId(m_bookmark);
        break;
    default: // the filter box is not built
        break;
    }
}

} // namespace nv::grid
