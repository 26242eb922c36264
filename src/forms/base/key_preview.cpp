#include "forms/base/key_preview.h"

#include "forms/base/form_ml.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <vector>

namespace nv::forms {

namespace {

// The framework window the receiver lies in. A window of its own inside it (a box, a dialog
// parented to it) ends the search: its keys are its own. A popup (a combo's list) is part of
// the window that opened it.
TFormML *previewWindowOf(QObject *receiver)
{
    for (QObject *o = receiver; o; o = o->parent()) {
        if (auto *f = qobject_cast<TFormML *>(o))
            return f->keyPreview() ? f : nullptr;
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow()
                                                 && w->windowType() != Qt::Popup)
            return nullptr;
    }
    return nullptr;
}

// The first delivery of a key goes to the focus widget, or to the window when none has it.
bool isFirstDelivery(QObject *receiver)
{
    auto *w = qobject_cast<QWidget *>(receiver);
    if (!w)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (focus)
        return w == focus;
    return w->isWindow();
}

// A key handed over at its shortcut-override step is remembered until its press comes, so the
// press is not handed over again. The handler may run a modal window in between, whose own keys
// (and the key's release) come first, and after which the focus may be elsewhere: the records
// are kept on a stack, each matched by its key, modifiers and time stamp (and by its receiver
// when the event has no time stamp). Qt sends a non-spontaneous press another override step;
// a record matches that one as well.
class KeyPreviewFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Shortcut) {
            // A shortcut fired instead of the press: the override that let it through has no
            // press to wait for.
            if (!m_pending.empty() && m_pending.back().handed && !m_pending.back().consumed)
                m_pending.pop_back();
            return false;
        }
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        if (!isFirstDelivery(receiver))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        TFormML *form = previewWindowOf(receiver);
        if (t == QEvent::ShortcutOverride) {
            if (const Pending *p = find(receiver, *key)) {
                if (!p->consumed)
                    return false;
                key->accept();
                return true;
            }
            if (m_pending.size() >= kMaxPending)
                m_pending.erase(m_pending.begin());
            m_pending.push_back(
                Pending{receiver, key->key(), key->modifiers(), key->timestamp(), false, false});
            if (!form)
                return false;
            const std::size_t at = m_pending.size() - 1;
            const bool consumed =
                form->previewKey(true, key->key(), key->modifiers(), key->isAutoRepeat());
            // The handler's own keys have taken their records off by now.
            if (at < m_pending.size()) {
                m_pending[at].consumed = consumed;
                m_pending[at].handed = true;
            }
            if (consumed) {
                key->accept();
                return true;
            }
            return false;
        }
        if (t == QEvent::KeyPress) {
            // The press of an override step already handed over is not handed again.
            if (const Pending *p = find(receiver, *key)) {
                const bool consumed = p->consumed;
                m_pending.resize(std::size_t(p - m_pending.data()));
                return consumed;
            }
            return form && form->previewKey(true, key->key(), key->modifiers(), key->isAutoRepeat());
        }
        return form && form->previewKey(false, key->key(), key->modifiers(), key->isAutoRepeat());
    }

private:
    static constexpr std::size_t kMaxPending = 16;
    struct Pending
    {
        QPointer<QObject> receiver;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
        bool consumed = false;
        bool handed = false; // the override step has run
    };

    // The newest record of this key event whose override step has run.
    const Pending *find(QObject *receiver, const QKeyEvent &key) const
    {
        for (std::size_t i = m_pending.size(); i-- > 0;) {
            const Pending &p = m_pending[i];
            if (p.handed && p.key == key.key() && p.modifiers == key.modifiers()
                && p.timestamp == key.timestamp() && (p.timestamp != 0 || p.receiver == receiver))
                return &p;
        }
        return nullptr;
    }

    std::vector<Pending> m_pending;
};

} // namespace

void installKeyPreview()
{
    static QPointer<KeyPreviewFilter> filter;
    if (filter || !qApp)
        return;
    filter = new KeyPreviewFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace nv::forms
