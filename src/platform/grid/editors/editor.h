#pragma once
// What every editor of the grid stand-in shares: the enter, exit, change and key-down hooks and
// the hint. `Editor<W>` puts them on a Qt widget class; the concrete editors derive from it.
#include "platform/ui/guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace nv::grid
{

// The hooks run inside the handler guard. Enter and exit follow the focus moving between
// controls (not another window or a pop-up taking it); change follows the user's changes only.
struct EditorHooks {
    std::function<void(QWidget *sender)> onEnter;
    std::function<void(QWidget *sender)> onExit;
    std::function<void(QWidget *sender)> onChange;
    // `key` is a Qt::Key; a hook that sets it to 0 consumes the key.
    std::function<void(QWidget *sender, int &key, Qt::KeyboardModifiers modifiers)> onKeyDown;
};

namespace detail
{
// Focus that moves between controls of a window (a pop-up or a window switch does not count).
bool movesFocus(Qt::FocusReason reason);
// A pop-up (a drop-down list, a calendar, a menu) has the focus.
bool popupOpen();
// True when the key would change the content of a text editor (typing, deleting, pasting).
bool changesText(const QKeyEvent *event);
// An arrow or paging key that steps a combo's or a date edit's value (Alt+Down only drops a
// list down).
bool stepsValue(const QKeyEvent *event);
} // namespace detail

template <class W> class Editor : public W, public EditorHooks
{
public:
    explicit Editor(QWidget *parent = nullptr) : W(parent) {}

    // The hint shows as the tool tip only while showHint is on (off by default).
    void setHint(const QString &hint)
    {
        m_hint = hint;
        updateToolTip();
    }
    const QString &hint() const { return m_hint; }
    void setShowHint(bool on)
    {
        m_showHint = on;
        updateToolTip();
    }
    bool showHint() const { return m_showHint; }

protected:
    // The focus leaves for another control; false keeps it here (a value the field refused)
    // and skips the exit hook.
    virtual bool leaving() { return true; }
    virtual void entering() {}
    // Runs before a key reaches the widget; false drops the key.
    virtual bool keyAllowed(QKeyEvent *) { return true; }
    void runChangeHook() { runHook(onChange); }

    void focusInEvent(QFocusEvent *e) override
    {
        W::focusInEvent(e);
        if (m_refocus || !detail::movesFocus(e->reason()))
            return;
        entering();
        runHook(onEnter);
    }

    void focusOutEvent(QFocusEvent *e) override
    {
        W::focusOutEvent(e);
        if (m_refocus || !detail::movesFocus(e->reason()) || detail::popupOpen())
            return;
        if (!leaving()) {
            takeFocusBack();
            return;
        }
        runHook(onExit);
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        if (onKeyDown) {
            int key = e->key();
            guarded([&] { onKeyDown(this, key, e->modifiers()); });
            if (key == 0) {
                e->accept();
                return;
            }
        }
        if (!keyAllowed(e)) {
            e->accept();
            return;
        }
        W::keyPressEvent(e);
    }

    // Takes the focus back once the focus change in progress is over (an error box may run
    // meanwhile); the return runs no enter hook.
    void takeFocusBack()
    {
        m_refocus = true;
        QPointer<Editor> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->setFocus(Qt::OtherFocusReason);
            self->m_refocus = false;
        });
    }

private:
    void runHook(const std::function<void(QWidget *)> &hook)
    {
        if (hook)
            guarded([&] { hook(this); });
    }
    void updateToolTip() { W::setToolTip(m_showHint ? m_hint : QString()); }

    QString m_hint;
    bool m_showHint = false;
    bool m_refocus = false;
};

} // namespace nv::grid
