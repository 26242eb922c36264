// The design handles and the Ctrl+Shift click that edits a caption's translation.
#include "forms/base/form_ml.h"

#include "platform/ui/guard.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace nv::forms {

namespace {
constexpr int kNodeCount = 8;
constexpr int kNodeSize = 5;
constexpr const char *kDesignMouseDown = "nvDesignMouseDown";
// The control a press on a part of it goes to (a layout control's items and their controls).
constexpr const char *kDesignTarget = "nvDesignTarget";

// A press goes on to the parents of a control that does not take it; it is handled once.
struct PressSeen
{
    quint64 timestamp = 0;
    QPointF global;
    Qt::MouseButton button = Qt::NoButton;
};
PressSeen g_lastPress;

bool firstSight(const QMouseEvent *e)
{
    if (e->timestamp() == g_lastPress.timestamp && e->globalPosition() == g_lastPress.global
        && e->button() == g_lastPress.button)
        return false;
    g_lastPress = {e->timestamp(), e->globalPosition(), e->button()};
    return true;
}

Qt::CursorShape nodeCursor(int index)
{
    switch (index % 4) {
    case 0:
        return Qt::SizeFDiagCursor; // top-left to bottom-right
    case 1:
        return Qt::SizeVerCursor;
    case 2:
        return Qt::SizeBDiagCursor; // top-right to bottom-left
    default:
        return Qt::SizeHorCursor;
    }
}

// Labels and speed buttons stand for the platform's controls without a window of their own.
bool isWindowedControl(const QObject *o)
{
    return o && o->isWidgetType() && !qobject_cast<const QLabel *>(o)
           && !qobject_cast<const QToolButton *>(o);
}
} // namespace

void TFormML::CreateDesignNodes()
{
    for (int i = 0; i < kNodeCount; ++i) {
        auto *node = new QFrame(this);
        node->setObjectName(QStringLiteral("Node%1").arg(i));
        node->setFrameShape(QFrame::NoFrame);
        node->setAutoFillBackground(true);
        QPalette p = node->palette();
        p.setColor(QPalette::Window, Qt::black);
        node->setPalette(p);
        node->setFixedSize(kNodeSize, kNodeSize);
        node->setCursor(nodeCursor(i));
        node->hide();
        FNodes.append(node);
    }
}

void TFormML::ShowDesignNodes(bool visible)
{
    for (const QPointer<QWidget> &node : FNodes) {
        if (!node)
            continue;
        node->setVisible(visible);
        if (visible)
            node->raise();
    }
}

void TFormML::PlaceDesignNodes(QWidget *control)
{
    FCurrentNodeControl = nullptr;
    if (!control)
        return;
    const QRect r = control->geometry();
    const int l = r.x(), t = r.y(), w = r.width(), h = r.height();
    const QPoint corners[kNodeCount] = {
        {l - 2, t - 2},         {l + w / 2 - 2, t - 2},     {l + w - 2, t - 2},
        {l + w - 2, t + h / 2 - 2}, {l + w - 2, t + h - 2}, {l + w / 2 - 2, t + h - 2},
        {l - 2, t + h - 2},     {l - 2, t + h / 2 - 2},
    };
    QWidget *from = control->parentWidget() ? control->parentWidget() : control;
    for (int i = 0; i < FNodes.size() && i < kNodeCount; ++i) {
        if (QWidget *node = FNodes[i])
            node->move(node->parentWidget()->mapFromGlobal(from->mapToGlobal(corners[i])));
    }
    FCurrentNodeControl = control;
    ShowDesignNodes(true);
}

void TFormML::installDesignMouseDown(QWidget *control)
{
    if (!control)
        return;
    if (!control->property(kDesignMouseDown).toBool()) {
        control->setProperty(kDesignMouseDown, true);
        control->installEventFilter(this);
    }
    // A press anywhere on a layout control is the layout control's: it hit-tests its items.
    if (isLayoutControl(control)) {
        for (QWidget *part : control->findChildren<QWidget *>()) {
            part->setProperty(kDesignTarget, QVariant::fromValue<QObject *>(control));
            installDesignMouseDown(part);
        }
    }
}

bool TFormML::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->property(kDesignMouseDown).toBool()) {
        auto *me = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers m = me->modifiers();
        if ((m & Qt::ControlModifier) && (m & Qt::ShiftModifier) && firstSight(me)) {
            QObject *target = watched->property(kDesignTarget).value<QObject *>();
            auto *sender = qobject_cast<QWidget *>(target ? target : watched);
            const QPoint at = sender->mapFromGlobal(me->globalPosition().toPoint());
            const TShiftState shift = shiftStateOf(m, me->buttons());
            guarded([&] { DesignMouseDown(sender, me->button(), shift, at.x(), at.y()); });
        }
        return false; // the press goes on to the control
    }
    return QDialog::eventFilter(watched, event);
}

void TFormML::DesignMouseDown(QObject *sender, Qt::MouseButton, TShiftState, int x, int y)
{
    struct HideAtEnd
    {
        TFormML *form;
        ~HideAtEnd() { form->ShowDesignNodes(false); }
    } hideAtEnd{this};
    if (QObject *item = layoutItemAt(sender, x, y)) {
        EtiketOku(item);
        return;
    }
    if (isLayoutControl(sender))
        return;
    if (isWindowedControl(sender)) {
        inReposition = true;
        PlaceDesignNodes(static_cast<QWidget *>(sender));
    }
    EtiketOku(sender);
}

void TFormML::Label20DblClick(QObject *sender)
{
    EtiketOku(sender);
}

} // namespace nv::forms
