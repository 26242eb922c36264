/*
 * Implements the guarded actions and the per-window list that owns them. A triggered action goes
 * through Execute, which reruns the update handler first so the enabled state is current before
 * the execute handler runs. Both handlers run through guarded. The list keeps weak pointers to its
 * actions. It reruns every update handler when the application thread's event dispatcher is about
 * to block, and skips a pass that starts while another is running.
 */
#include "forms/base/actions.h"

#include "platform/ui/guard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QWidget>

namespace nv::forms {

TAction::TAction(const QString &name, const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    // Routing triggered through Execute means that a shortcut or click does nothing when the
    // update handler has just disabled the action.
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TAction::Update()
{
    // An action with no update handler counts as success; otherwise the result is what guarded
    // reports for the handler's run.
    return !OnUpdate || guarded([this] { OnUpdate(*this); });
}

bool TAction::Execute()
{
    // The update result is ignored here: when the update handler throws, the action keeps whatever
    // enabled state it already had.
    Update();
    if (!isEnabled() || !OnExecute)
        return false;
    return guarded([this] { OnExecute(); });
}

TActionList::TActionList(QWidget *window, const QString &name) : QObject(window), m_window(window)
{
    setObjectName(name);
    if (auto *d = QAbstractEventDispatcher::instance(QCoreApplication::instance()
                                                         ? QCoreApplication::instance()->thread()
                                                         : nullptr))
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TActionList::onAboutToBlock);
}

TAction *TActionList::add(const QString &name, const QString &caption,
                          const QKeySequence &shortcut, std::function<void()> onExecute)
{
    // The action is parented to the window when there is one, else to the list, so it is deleted
    // together with its owner.
    auto *a = new TAction(name, caption, m_window ? static_cast<QObject *>(m_window) : this);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // WindowShortcut makes the key work while focus is anywhere in the window, together with
        // the addAction below for actions shown on no bar.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->OnExecute = std::move(onExecute);
    if (m_window)
        m_window->addAction(a);
    m_actions.append(a);
    return a;
}

TAction *TActionList::find(const QString &name) const
{
    for (const QPointer<TAction> &a : m_actions)
        if (a && a->objectName() == name)
            return a;
    return nullptr;
}

QList<TAction *> TActionList::actions() const
{
    QList<TAction *> out;
    for (const QPointer<TAction> &a : m_actions)
        if (a)
            out.append(a);
    return out;
}

void TActionList::UpdateActions()
{
    // A handler that calls UpdateActions during a pass returns here instead of starting a nested
    // pass.
    if (m_updating)
        return;
    m_updating = true;
    // The loop walks a snapshot from actions(), so actions already deleted are skipped.
    for (TAction *a : actions())
        a->Update();
    m_updating = false;
}

void TActionList::onAboutToBlock()
{
    if (m_idleUpdates && m_window && m_window->isVisible())
        UpdateActions();
}

} // namespace nv::forms
