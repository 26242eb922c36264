// Solar (Persian) date pickers in place of the date edits of list windows and simple dialogs.
#include "forms/base/class_chain.h"
#include "forms/base/form_ml.h"

#include "core/data/ddset.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/layout_control.h"

#include <QAction>
#include <QLayout>
#include <QToolBar>

namespace nv::forms {

namespace {
using grid::SolarDateEdit;

SolarDateEdit *makePicker(QWidget *parent, const QString &hint)
{
    auto *p = new SolarDateEdit(parent);
    p->setKind(SolarDateEdit::Kind::Solar);
    p->setDivider(u'.');
    p->setTextHint(hint);
    return p;
}

// The picker takes the edit's place: in the layout that holds it, else at its bounds.
void putInPlaceOf(QWidget *edit, SolarDateEdit *picker)
{
    QLayout *layout = edit->parentWidget() ? edit->parentWidget()->layout() : nullptr;
    if (!layout || !layout->replaceWidget(edit, picker))
        picker->setGeometry(edit->geometry());
    edit->hide();
}

// The tool bar item that shows a widget; null when no bar holds it.
QAction *barItemOf(QWidget *w)
{
    auto *bar = qobject_cast<QToolBar *>(w->parentWidget());
    if (!bar)
        return nullptr;
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == w)
            return a;
    return nullptr;
}
} // namespace

void TFormML::createSolarPickers()
{
    const bool listWindow = inheritsClassNamed(this, "TFStdDev");
    auto solarChange = [this](QWidget *s) { SolarEditChange(s); };
    // The components as they were: pickers made here are not visited.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *bound = qobject_cast<grid::DBDateEdit *>(w)) {
            if (bound->isHidden())
                continue;
            SolarDateEdit *p = makePicker(bound->parentWidget(), bound->dataField());
            p->setObjectName(QStringLiteral("PERS_") + bound->objectName());
            p->onExit = [this](QWidget *s) { SolarPickerExit(s); };
            auto *item = qobject_cast<grid::LayoutItem *>(bound->parentWidget());
            if (!listWindow && item)
                item->setControl(p);
            else
                putInPlaceOf(bound, p);
            bound->hide();
            SemsiTakvim.append(p);
        } else if (auto *plain = qobject_cast<grid::DateEdit *>(w)) {
            if (QAction *barItem = barItemOf(plain)) {
                plain->onChange = solarChange;
                SolarDateEdit *p = makePicker(plain->parentWidget(), plain->objectName());
                p->setObjectName(QStringLiteral("PERS_") + plain->objectName());
                p->onChange = solarChange;
                static_cast<QToolBar *>(plain->parentWidget())->insertWidget(barItem, p);
                barItem->setVisible(false);
                SemsiTakvim.append(p);
            } else if (!plain->isHidden()) {
                SolarDateEdit *p = makePicker(plain->parentWidget(), plain->objectName());
                p->onChange = solarChange;
                putInPlaceOf(plain, p);
                SemsiTakvim.append(p);
            }
        }
    }
}

void TFormML::showSolarDates()
{
    if (!TRecDDSET)
        return;
    for (const QPointer<QWidget> &w : SemsiTakvim) {
        auto *p = qobject_cast<SolarDateEdit *>(w.data());
        db::Field *f = p ? TRecDDSET->findField(p->textHint()) : nullptr;
        if (f && !f->isNull())
            p->setDate(f->asDateTime().date());
    }
}

// The picker's date is always the Gregorian QDate, written as a date value: a text with "/"
// would be read by locale (day and month swapped, or no date at all).
void TFormML::SolarPickerExit(QObject *sender)
{
    auto *p = qobject_cast<SolarDateEdit *>(sender);
    if (!p || p->text().isEmpty() || !TRecDDSET)
        return;
    if (TRecDDSET->state() == db::DataSetState::Browse)
        TRecDDSET->edit();
    TRecDDSET->fieldByName(p->textHint())->setValue(p->date());
}

void TFormML::SolarEditChange(QObject *sender)
{
    if (auto *edit = qobject_cast<grid::DateEdit *>(sender)) {
        if (auto *p = findChild<SolarDateEdit *>(QStringLiteral("PERS_") + edit->objectName()))
            p->setDate(edit->value());
    } else if (auto *p = qobject_cast<SolarDateEdit *>(sender)) {
        if (auto *edit = findChild<grid::DateEdit *>(p->textHint()))
            edit->setValue(p->date());
    }
}

} // namespace nv::forms
