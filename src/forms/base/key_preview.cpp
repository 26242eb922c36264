#include "forms/base/key_preview.h"

#include "forms/base/form_ml.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <optional>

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
// press is not handed over again. Qt sends a key's override step and then its press within the
// delivery of one window-system event, with nothing in between but the shortcut map; so one
// record serves: it is made when the override step's handler has returned (the handler may run
// a modal window, whose keys come and go meanwhile) and ends with the key's press, with the
// shortcut that fires instead, or with the next key's override step. Keys the filter hands to no
// window leave no record. A record matches by key, modifiers and time stamp (and by receiver
// when the event has no time stamp); a press sent by code gets an override step of its own from
// Qt, which the record matches as well.
class KeyPreviewFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Shortcut) {
            // A shortcut fired instead of the press: its key has ended.
            if (m_handed && !m_handed->consumed)
                m_handed.reset();
            return false;
        }
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        if (!isFirstDelivery(receiver))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (t == QEvent::ShortcutOverride) {
            if (matches(receiver, *key)) {
                if (!m_handed->consumed)
                    return false;
                key->accept();
                return true;
            }
            m_handed.reset();
            TFormML *form = previewWindowOf(receiver);
            if (!form)
                return false;
            const Handed handed{receiver, key->key(), key->modifiers(), key->timestamp(), false};
            const bool consumed =
                form->previewKey(true, key->key(), key->modifiers(), key->isAutoRepeat());
            m_handed = handed;
            m_handed->consumed = consumed;
            if (consumed) {
                key->accept();
                return true;
            }
            return false;
        }
        if (t == QEvent::KeyPress) {
            // The press of an override step already handed over is not handed again.
            if (matches(receiver, *key)) {
                const bool consumed = m_handed->consumed;
                m_handed.reset();
                return consumed;
            }
            TFormML *form = previewWindowOf(receiver);
            return form && form->previewKey(true, key->key(), key->modifiers(), key->isAutoRepeat());
        }
        TFormML *form = previewWindowOf(receiver);
        return form && form->previewKey(false, key->key(), key->modifiers(), key->isAutoRepeat());
    }

private:
    struct Handed
    {
        QPointer<QObject> receiver;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
        bool consumed = false;
    };

    // Whether the record is this key event's.
    bool matches(QObject *receiver, const QKeyEvent &key) const
    {
        return m_handed && m_handed->key == key.key() && m_handed->modifiers == key.modifiers()
               && m_handed->timestamp == key.timestamp()
               && (m_handed->timestamp != 0 || m_handed->receiver == receiver);
    }

    std::optional<Handed> m_handed;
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
