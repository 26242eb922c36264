#pragma once
// What the report windows share about their actions: finding one by object name, and their
// captions as text slots.
#include "platform/ui/text_holder.h"

#include <QAction>
#include <QList>

namespace nv::report {

inline QAction *actionNamed(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *a : actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

inline void appendActionSlots(QList<ui::TextSlot> &out, const QList<QAction *> &actions)
{
    for (QAction *a : actions)
        out.append({ui::TextSlotKind::Caption, a->objectName(), {a->text()},
                    [a](const QStringList &t) {
                        if (!t.isEmpty())
                            a->setText(t.front());
                    }});
}

} // namespace nv::report
