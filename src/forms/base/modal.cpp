#include "forms/base/modal.h"

#include "forms/base/form_ml.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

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

} // namespace nv::forms
