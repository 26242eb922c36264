#include "forms/base/modal.h"

#include "forms/base/form_ml.h"
#include "platform/ui/window_manager.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace nv::forms {

namespace {
ModalRunHook &hook()
{
    static ModalRunHook h;
    return h;
}
// The windows of the modal runs under way, the newest last.
std::vector<QPointer<QDialog>> &modalRuns()
{
    static std::vector<QPointer<QDialog>> runs;
    return runs;
}

// The newest modal run's window that is up, other than `leaving`.
QWindow *modalWindowUnder(const QWindow *leaving)
{
    const auto &runs = modalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        QWindow *w = *it && (*it)->isVisible() ? (*it)->windowHandle() : nullptr;
        if (w && w != leaving)
            return w;
    }
    return nullptr;
}

// A window shown beside a modal one is that window's transient. When the modal window goes, the
// modal window it stood over takes its place, so that the window stays usable beside the modal
// windows still running and stays above them.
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
                if (!visible && window()->transientParent() == owner)
                    follow(ownerAfter(owner));
            });
        window()->setTransientParent(owner);
        ui::setTransientHint(window(), owner);
    }

private:
    explicit OwnerFollower(QWindow *window) : QObject(window) {}

    QWindow *window() const { return static_cast<QWindow *>(parent()); }

    QWindow *ownerAfter(const QWindow *leaving) const
    {
        QWindow *next = modalWindowUnder(leaving);
        return next && next != window() && !window()->isAncestorOf(next) ? next : nullptr;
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
    modalRuns().push_back(guard);
    if (const ModalRunHook h = hook())
        h(window);
    const int result = guard ? guard->QDialog::exec() : mrNone;
    modalRuns().pop_back();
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
    return int(modalRuns().size());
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
