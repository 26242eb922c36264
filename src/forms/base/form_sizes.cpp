/*
 * Writes a window's state, size and position into its FORMLAR row through the data module's
 * TFORMLAR set. The set is opened when closed, the matching row is edited or a new one inserted,
 * and the row is posted.
 */
#include "forms/base/form_sizes.h"

#include "core/data/fsdm.h"
#include "forms/base/class_chain.h"

#include <QWidget>

namespace nv::forms {

void FormBoyutlariniKaydet(QWidget *form)
{
    if (!form || !core::FSDM)
        return;
    core::TDDSet *t = core::FSDM->TFORMLAR;
    if (!t->isActive())
        t->open();
    const QString name = unqualifiedClassName(form);
    if (t->locate(QStringLiteral("FORMADI"), name, true)) {
        t->edit();
    } else {
        t->insert();
        t->fieldByName(QStringLiteral("FORMADI"))->setValue(name);
    }
    const Qt::WindowStates s = form->windowState();
    // A window both minimized and maximized stores 1, because minimized is tested first.
    const int state = (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
    t->fieldByName(QStringLiteral("WSTATE"))->setValue(state);
    t->fieldByName(QStringLiteral("WIDTH"))->setValue(form->width());
    t->fieldByName(QStringLiteral("HEIGHT"))->setValue(form->height());
    t->fieldByName(QStringLiteral("FLEFT"))->setValue(form->x());
    t->fieldByName(QStringLiteral("FTOP"))->setValue(form->y());
    t->post();
}

} // namespace nv::forms
