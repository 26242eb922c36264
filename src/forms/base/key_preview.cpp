#include "forms/base/key_preview.h"

#include "forms/base/form_ml.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace nv::forms {

namespace {

TFormML *previewWindowOf(QObject *receiver)
{
    for (QObject *o = receiver; o; o = o->parent())
        if (auto *f = qobject_cast<TFormML *>(o))
            return f->keyPreview() ? f : nullptr;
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

class KeyPreviewFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        if (!isFirstDelivery(receiver))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        TFormML *form = previewWindowOf(receiver);
        if (t == QEvent::ShortcutOverride) {
            m_pending = Pending{receiver, key->key(), key->modifiers(), false, true};
            if (!form)
                return false;
            m_pending.consumed =
                form->previewKey(true, key->key(), key->modifiers(), key->isAutoRepeat());
            if (m_pending.consumed) {
                key->accept();
                return true;
            }
            return false;
        }
        if (t == QEvent::KeyPress) {
            // The press of an override step already handed over is not handed again.
            if (m_pending.valid && m_pending.receiver == receiver && m_pending.key == key->key()
                && m_pending.modifiers == key->modifiers()) {
                const bool consumed = m_pending.consumed;
                m_pending = Pending();
                return consumed;
            }
            m_pending = Pending();
            return form && form->previewKey(true, key->key(), key->modifiers(), key->isAutoRepeat());
        }
        m_pending = Pending();
        return form && form->previewKey(false, key->key(), key->modifiers(), key->isAutoRepeat());
    }

private:
    struct Pending
    {
        QPointer<QObject> receiver;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool consumed = false;
        bool valid = false;
    };
    Pending m_pending;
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
