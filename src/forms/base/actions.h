#pragma once
// The action list of a window. An action's execute runs only when the action is enabled after
// its update handler ran, inside the handler guard (as a trigger, a shortcut or a bar click).
// The list's update pass runs every update handler: on its own once per turn of the event loop,
// when the loop is about to block, while the window is visible; tests call `UpdateActions`.
// "Hiddens" are actions on no bar: they still belong to the window, so their shortcuts work.
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace nv::forms {

class TAction : public QAction
{
    Q_OBJECT
public:
    TAction(const QString &name, const QString &caption, QObject *parent = nullptr);

    std::function<void()> OnExecute;
    std::function<void(TAction &)> OnUpdate;

    // Runs the update handler, then the execute handler when the action is enabled; false
    // when it did not run or ended by an exception.
    bool Execute();
    // Runs the update handler (guarded); false when it threw.
    bool Update();
};

class TActionList : public QObject
{
    Q_OBJECT
public:
    // The actions belong to `window` (their shortcuts act in it).
    explicit TActionList(QWidget *window, const QString &name = QStringLiteral("ActionList1"));

    TAction *add(const QString &name, const QString &caption,
                 const QKeySequence &shortcut = QKeySequence(),
                 std::function<void()> onExecute = {});
    TAction *find(const QString &name) const;
    QList<TAction *> actions() const;

    // The update pass: every action's update handler, each inside the guard.
    void UpdateActions();
    // Off: the pass runs only when called.
    void setIdleUpdates(bool on) { m_idleUpdates = on; }

private:
    void onAboutToBlock();

    QPointer<QWidget> m_window;
    QList<QPointer<TAction>> m_actions;
    bool m_idleUpdates = true;
    bool m_updating = false;
};

} // namespace nv::forms
