#include "forms/base/modal.h"

#include "forms/base/form_ml.h"
#include "platform/ui/window_manager.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>

namespace nv::forms {

namespace {
ModalRunHook &hook()
{
    static ModalRunHook h;
    return h;
}
int g_depth = 0;

// A window shown beside a modal one is that window's transient. When the modal window goes, the
// modal window it stood over (its own transient parent) takes its place, so that the window
// stays usable beside the modal windows still running and stays above them.
class OwnerFollower : public QObject
{
public:
    static OwnerFollower *of(QWindow *window)
    {
        auto *f = window->findChild<OwnerFollower *>(QString(), Qt::FindDirectChildrenOnly);
        return f ? f : new OwnerFollower(window);
    }

    void follow(QWindow *owner)
    {
        disconnect(m_link);
        if (owner)
            m_link = connect(owner, &QWindow::visibleChanged, this, [this, owner](bool visible) {
                if (!visible)
                    ownerHidden(owner);
            });
    }

private:
    explicit OwnerFollower(QWindow *window) : QObject(window) {}

    void ownerHidden(QWindow *owner)
    {
        auto *window = static_cast<QWindow *>(parent());
        if (window->transientParent() != owner) {
            follow(nullptr);
            return;
        }
        QWindow *next = owner->transientParent();
        while (next && !next->isVisible())
            next = next->transientParent();
        window->setTransientParent(next);
        ui::setTransientHint(window, next);
        follow(next);
    }

    QMetaObject::Connection m_link;
};

} // namespace

int ShowModal(QDialog *window)
{
    if (!window)
        return mrNone;
    QWidget *active = QApplication::activeWindow();
    if (!window->parentWidget() && active && active != window)
        window->setParent(active, window->windowFlags() | Qt::Dialog);
    QPointer<QDialog> guard(window);
    auto *form = qobject_cast<TFormML *>(window);
    if (form)
        ++form->m_modalRuns;
    ++g_depth;
    if (const ModalRunHook h = hook())
        h(window);
    const int result = guard ? guard->QDialog::exec() : mrNone;
    --g_depth;
    if (guard && form)
        --form->m_modalRuns;
    return result;
}

int ShowModalAndFree(QDialog *window)
{
    QPointer<QDialog> guard(window);
    const int result = ShowModal(window);
    if (guard)
        FreeForm(guard);
    return result;
}

ModalRunHook setModalRunHook(ModalRunHook h)
{
    ModalRunHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

int modalDepth()
{
    return g_depth;
}

void ShowNonModal(QWidget *window, WindowShow how)
{
    if (!window)
        return;
    const bool topLevel = window->isWindow() && !window->parentWidget();
    if (topLevel) {
        QWindow *modal = QGuiApplication::modalWindow();
        QWindow *handle = window->windowHandle();
        if (modal) {
            window->winId(); // makes its QWindow
            handle = window->windowHandle();
            if (handle && handle != modal && !handle->isAncestorOf(modal)) {
                handle->setTransientParent(modal);
                OwnerFollower::of(handle)->follow(modal);
                ui::keepAboveOwner(handle);
            }
        } else if (handle && handle->transientParent()
                   && !handle->transientParent()->isVisible()) {
            // The modal window it stood beside is closed.
            handle->setTransientParent(nullptr);
        }
    }
    switch (how) {
    case WindowShow::Maximized: window->showMaximized(); break;
    case WindowShow::Forward:
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->activateWindow();
        break;
    case WindowShow::Normal: window->show(); break;
    }
    // After the show: Qt's own show takes the hint off a window that is not a dialog.
    if (topLevel)
        if (QWindow *handle = window->windowHandle())
            ui::setTransientHint(handle, handle->transientParent());
    window->raise();
}

} // namespace nv::forms
