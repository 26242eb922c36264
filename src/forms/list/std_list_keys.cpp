// The list window's keys, the wheel rule, double clicks, resizing and deactivation.
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/virtual_keys.h"
#include "forms/opening/form_opener.h"
#include "platform/grid/controller/filter_row.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/editors/editor.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/app_windows.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/status_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

namespace nv::forms {

namespace {

using grid::TableView;

// F11 and F12 are counted on from F1, so F1 + 10 is F11 and F1 + 11 is F12.
constexpr int VK_F11 = VK_F1 + 10;
constexpr int VK_F12 = VK_F1 + 11;

// The control of that data-aware kind that is the widget or holds it (an editable combo's
// line edit, a grid's cell editor), up to the window.
QWidget *enclosing(QWidget *w, const QWidget *window, const QString &kind)
{
    // Climbs from the widget through its parents and stops before the window, so the window itself
    // is never tested; a widget outside the window's chain reaches null and gives nullptr.
    for (; w && w != window; w = w->parentWidget())
        if (ui::dataAwareKind(w) == kind)
            return w;
    return nullptr;
}

// The same climb as enclosing, but matched by type with qobject_cast, so any subclass of TableView
// also counts.
TableView *enclosingTableView(QWidget *w, const QWidget *window)
{
    for (; w && w != window; w = w->parentWidget())
        if (auto *v = qobject_cast<TableView *>(w))
            return v;
    return nullptr;
}

// The field a Delete clears: the field, or the first key field of a lookup field.
db::Field *fieldToClear(db::Field *f)
{
    // Null and fields that are not lookups pass through unchanged.
    if (!f || !f->lookup)
        return f;
    // keyFields is a ';'-separated list and only its first entry counts: "CARIID; SUBEID" gives
    // CARIID. A blank first entry gives nullptr, so nothing is cleared.
    const QString key = f->keyFields.section(u';', 0, 0).trimmed();
    return key.isEmpty() ? nullptr : f->dataSet()->findField(key);
}

// A browsing row starts an edit only with the edit right.
void clearField(db::Field *field, bool mayEdit)
{
    db::Field *f = fieldToClear(field);
    // A field that is already null is left alone, so an empty field never puts a browsing dataset
    // into edit.
    if (!f || f->isNull())
        return;
    db::DataSet *ds = f->dataSet();
    // In Insert or Edit the field is cleared at once; only Browse needs edit() first, and without
    // the right the key does nothing.
    if (ds->state() == db::DataSetState::Browse) {
        if (!mayEdit)
            return;
        ds->edit();
    }
    f->clear();
}

// While a list window lives, a wheel turn over the focused table view is one row down (a turn
// towards the user) or up, as the arrow keys move it. Everywhere else the wheel does what it
// always does: a combo box or a date editor with the focus keeps its value.
class WheelRule : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees every event of every object, so the cheap
        // tests come first; returning false lets the event go on as usual.
        if (event->type() != QEvent::Wheel || LiveListWindows() == 0)
            return false;
        // Only a wheel aimed at the focused view or one of its children is taken; a wheel over any
        // other widget, even in the same window, passes through.
        TableView *view = focusedView();
        if (!view || !view->isVisible())
            return false;
        if (!watched->isWidgetType()
            || (watched != view && !view->isAncestorOf(static_cast<QWidget *>(watched))))
            return false;
        // The wheel moves the rows also from the filter row, which it leaves first.
        view->controller()->filterRow()->leave();
        // A positive y is a turn away from the user: -120 gives Key_Down and 120 gives Key_Up. A
        // purely horizontal turn has y 0 and also moves down.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        const int key = delta <= 0 ? Qt::Key_Down : Qt::Key_Up;
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &shortcut);
        // The press and release are sent only when nothing accepts the ShortcutOverride; an
        // accepted override ends the turn without a key press.
        if (!shortcut.isAccepted()) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &release);
        }
        // Accepting and returning true consume the wheel, so the view does not also scroll by
        // pixels.
        event->accept();
        return true;
    }

private:
    // The table view with the focus, or whose filter row's editor has it.
    static TableView *focusedView()
    {
        // The first TableView above the focus decides. It counts only when it has the focus itself
        // or the focus is its filter row's editor; any other focused child, such as a cell editor,
        // gives nullptr, and the wheel then works there as usual.
        QWidget *focus = QApplication::focusWidget();
        for (QWidget *w = focus; w; w = w->parentWidget())
            if (auto *view = qobject_cast<TableView *>(w))
                return w == focus || view->controller()->filterRow()->isFilterEditor(focus)
                           ? view
                           : nullptr;
        return nullptr;
    }
};

} // namespace

void installWheelRule()
{
    // The QPointer goes null if the filter is destroyed along with qApp, so a later application
    // can install it again; a call made before the application exists does nothing.
    static QPointer<WheelRule> rule;
    if (rule || !qApp)
        return;
    rule = new WheelRule;
    // Parented to qApp, the filter is deleted with the application.
    rule->setParent(qApp);
    qApp->installEventFilter(rule);
}

// key is passed by reference: a step that sets it to 0 marks it handled, and the later steps and
// the default handling skip it.
void TFStdDev::FormKeyDown(int &key, TShiftState shift)
{
    QWidget *focus = QApplication::focusWidget();
    // 1
    SBar->setPanelText(0, focus ? focus->objectName() : QString());
    // 2
    if (shift == TShiftState(ssCtrl | ssShift)) {
        // Ctrl+Shift+F12 and Ctrl+Shift+F11 run their menu handlers and end the handling without
        // clearing key.
        if (key == VK_F12) {
            HesapMakinesi1Click();
            return;
        }
        if (key == VK_F11) {
            elefonRehberi1Click();
            return;
        }
    }
    // 3
    const bool plainEnter = key == VK_RETURN && !grid::detail::popupOpen();
    // AYenile runs only with a selection, a focused row and FSDM's GridEnterIleYenile on;
    // otherwise End and Home jump to the last or first row. key is not cleared, so the later steps
    // still see it.
    if (onPage("TSG") && tGrid) {
        if (plainEnter && DBG->controller()->selectedCount() > 0 && core::FSDM
            && core::FSDM->GridEnterIleYenile && DBG->controller()->focusedRow() >= 0)
            action(QStringLiteral("AYenile"))->Execute();
        else if (key == VK_END)
            tGrid->last();
        else if (key == VK_HOME)
            tGrid->first();
    } else if (onPage("TSD") && tDetay) {
        if (plainEnter && DBD && DBD->controller()->selectedCount() > 0 && core::FSDM
            && core::FSDM->GridEnterIleYenile && DBG->controller()->focusedRow() >= 0)
            action(QStringLiteral("AYenile"))->Execute();
        else if (key == VK_END)
            tDetay->last();
        else if (key == VK_HOME)
            tDetay->first();
    }
    // 4
    if (key == VK_DELETE && shift.testFlag(ssCtrl)) {
        // Ctrl+Delete is swallowed: with key at 0, neither a later step nor the default handling
        // deletes anything.
        key = 0;
        return;
    }
    // 5: a new row only where the add right and the list allow one.
    if (key == VK_INSERT && shift.testFlag(ssCtrl) && onPage("TSR") && tGrid) {
        // An unsaved edit or insert is posted before the new row, so it is not lost; if the post
        // throws, no row is inserted. Without the right the key is still consumed by the return,
        // with key unchanged.
        if (addAllowed()) {
            if (tGrid->state() == db::DataSetState::Edit
                || tGrid->state() == db::DataSetState::Insert)
                tGrid->post();
            tGrid->insert();
        }
        return;
    }
    // 6
    comboKeys(focus, key, shift);
    // A combo that consumed the key keeps Enter handling from running.
    if (key == 0)
        return;
    // 7
    enterKey(focus, key, shift);
}

void TFStdDev::comboKeys(QWidget *focus, int &key, TShiftState shift)
{
    // plain means none of Shift, Alt or Ctrl is held.
    const bool plain = !(shift & TShiftState(ssShift | ssAlt | ssCtrl));
    const bool arrow = key == VK_UP || key == VK_DOWN;
    // A DBComboBox is tried first, then a DBLookupCombo, then a grid, and the first match returns,
    // so a combo inside a grid takes precedence over the grid's rule.
    if (auto *combo = static_cast<grid::DBComboBox *>(
            enclosing(focus, this, QStringLiteral("DBComboBox")))) {
        // Delete does nothing when the combo's text is already empty. A bound combo clears its
        // field, with YetkiYenile as the edit right; an unbound one empties its text and opens its
        // list.
        if (key == VK_DELETE && plain && !combo->currentText().isEmpty()) {
            if (combo->dataSource())
                clearField(combo->field(), YetkiYenile);
            else {
                combo->setCurrentText(QString());
                combo->showPopup();
            }
        } else if (arrow && !grid::detail::popupOpen()) {
            combo->showPopup();
            key = 0;
        }
        return;
    }
    if (auto *lookup = static_cast<grid::DBLookupCombo *>(
            enclosing(focus, this, QStringLiteral("DBLookupCombo")))) {
        // Unlike the plain combo, a lookup combo clears on Delete even when it shows no text, and
        // its arrows always drop it down.
        if (key == VK_DELETE && plain) {
            if (lookup->dataSource())
                clearField(lookup->field(), YetkiYenile);
            else
                lookup->setEditValue(QVariant());
        } else if (arrow) {
            lookup->dropDown();
            key = 0;
        }
        return;
    }
    // Past the combos, only a plain Delete matters.
    if (key != VK_DELETE || !plain)
        return;
    QWidget *gridWidget = enclosing(focus, this, QStringLiteral("DBGrid"));
    if (!gridWidget)
        gridWidget = enclosingTableView(focus, this);
    grid::GridController *controller = nullptr;
    if (auto *plainGrid = qobject_cast<grid::DBGrid *>(gridWidget))
        controller = plainGrid->controller();
    else if (auto *view = qobject_cast<TableView *>(gridWidget))
        controller = view->controller();
    {
        // Only a lookup column's field is cleared, through its key field; Delete on an ordinary
        // column, with no controller or with no focused column is left to the grid.
        grid::GridColumn *column = controller ? controller->focusedColumn() : nullptr;
        db::Field *f = column ? column->field() : nullptr;
        if (f && f->lookup)
            clearField(f, YetkiYenile);
    }
}

void TFStdDev::enterKey(QWidget *focus, int &key, TShiftState shift)
{
    // Enter with a popup open is left for the popup.
    if (key != VK_RETURN || grid::detail::popupOpen())
        return;
    const bool inGrid = enclosingTableView(focus, this)
                        || enclosing(focus, this, QStringLiteral("DBGrid"))
                        || enclosing(focus, this, QStringLiteral("DBMemo"));
    // Enter without Ctrl inside a grid or memo stays there, with key kept, so the widget's own
    // Enter still runs; Ctrl+Enter moves the focus as it does elsewhere.
    if (!shift.testFlag(ssCtrl) && inGrid) {
        if (onPage("TSG"))
            RecordNoShow();
        return;
    }
    // Enter moves the focus forward and Shift+Enter moves it back.
    focusNextPrevChild(!shift.testFlag(ssShift));
    key = 0;
}

void TFStdDev::DBGDblClick()
{
    action(QStringLiteral("AYenile"))->Execute();
}

void TFStdDev::RDBDDblClick()
{
    db::DataSet *ds = RDBD ? RDBD->controller()->dataSet() : nullptr;
    // A row is appended only with a dataset and the add right.
    if (ds && addAllowed())
        ds->append();
}

bool TFStdDev::addAllowed()
{
    TAction *add = action(QStringLiteral("AEkle"));
    // Update() first, so the enabled state reflects the current rights and state.
    add->Update();
    return add->isEnabled();
}

// --- size and activation ----------------------------------------------------------------------

void TFStdDev::FormResize()
{
    // A setting that is missing or can't be read counts as "1"; any other value, or a maximized
    // window, turns the rule off.
    if (core::ReadConfigChecked(QStringLiteral("Sistem"),
                                QStringLiteral("Standart Ekran Boyutu %70 den kucukse buyut"),
                                QStringLiteral("1"))
                .value_or(QStringLiteral("1"))
            != QLatin1String("1")
        || isMaximized())
        return;
    QWidget *main = ui::topLevelWindow(QStringLiteral("FMain"));
    // With no main window, or when this window is the main one, there is nothing to measure
    // against.
    if (!main || main == this)
        return;
    // One pass: the rule's size is applied once, and the resize it causes runs no rule.
    int h = height();
    int w = width();
    // With a 1000x800 main window and a 500x400 form: h = max(400, 560) = 560 and w = max(500,
    // 700) = 700; the cap is 800 - 110 = 690, so 560 stays. A 750-tall form would be cut to 690,
    // so the rule can also shrink.
    h = std::max(h, int(main->height() * 0.7));
    w = std::max(w, int(main->width() * 0.7));
    if (h > main->height() - 110)
        h = main->height() - 110;
    // m_resizing makes resizeEvent skip the rule during its own resize; it is cleared again right
    // after.
    m_resizing = true;
    // The move happens even when the size already fits.
    move(10, 100);
    if (h != height() || w != width())
        resize(w, h);
    m_resizing = false;
}

void TFStdDev::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    // The base class handles the resize first; the rule runs only once creation is done, never
    // while the window is being destroyed and never for a resize it made itself.
    if (!m_resizing && createStepDone() && !isBeingDestroyed())
        guarded([this] { FormResize(); });
}

bool TFStdDev::event(QEvent *event)
{
    // FormDeactivate runs before the base handling, and the base result is returned, so the event
    // is still processed normally.
    if (event->type() == QEvent::WindowDeactivate && createStepDone())
        guarded([this] { FormDeactivate(); });
    return TFormML::event(event);
}

} // namespace nv::forms
