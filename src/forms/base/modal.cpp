#include "forms/base/modal.h"

#include "forms/base/form_ml.h"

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
    if (window->isWindow() && !window->parentWidget()) {
        QWindow *modal = QGuiApplication::modalWindow();
        QWindow *handle = window->windowHandle();
        if (modal) {
            window->winId(); // makes its QWindow
            handle = window->windowHandle();
            if (handle && handle != modal && !handle->isAncestorOf(modal))
                handle->setTransientParent(modal);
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
    window->raise();
}

} // namespace nv::forms
