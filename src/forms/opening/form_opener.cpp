/*
 * Creates framework windows by class name, checks the signed-in group's rights on them, prepares
 * list datasets for the requested mode, and shows each window either modally or as a tabbed
 * top-level window. openForm is installed as the base window's open hook. In tabbed mode it reuses
 * a live window of the same name; otherwise it frees any such window and creates a new one.
 * FreeOnExit ties each created window's lifetime to the call unless the window is kept, and it
 * mirrors the window into the caller's instance pointer. Tabbed windows are also recorded in a
 * static list, which FreeOpenedWindows empties, freeing the newest first.
 */
#include "forms/opening/form_opener.h"

#include "forms/base/form_globals.h"
#include "forms/base/form_ml.h"
#include "forms/base/form_registry.h"
#include "forms/base/list_window.h"
#include "forms/base/modal.h"
#include "forms/base/rights_key.h"
#include "forms/opening/form_tabs.h"
#include "forms/opening/user_rights.h"

#include "core/data/ddset.h"
#include "core/tools/ddset_repair.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/schema_upkeep.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/error.h"

#include <QTabWidget>

#include <cstdlib>

namespace nv::forms {

namespace {

// Each step of an opening goes to the SQL trace with an FCSR_ prefix, so the last traced step
// shows how far a failed opening got.
void trace(const char *step)
{
    core::SqlTrace(QStringLiteral("FCSR_") + QLatin1String(step) + QStringLiteral("  "));
}

// The entries are QPointers that turn null when their window is destroyed, so every reader either
// skips null entries or prunes them.
QList<QPointer<QWidget>> &opened()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// With no FSDM the group is empty, and that empty group goes into the rights checks and into the
// refusal text.
QString userGroup()
{
    return core::FSDM ? core::FSDM->UserG : QString();
}

bool isNamed(const QWidget *window, QLatin1String name)
{
    return window->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// The opener spells the refusal with Turkish letters, the two modal openers without.
enum class Spelling { Turkish, Plain };

// A configured NoRightMessage replaces both built texts.
QString refusalText(const QString &rightsKey, Spelling spelling)
{
    if (!core::gv().NoRightMessage.isEmpty())
        return core::gv().NoRightMessage;
    return spelling == Spelling::Turkish
               ? userGroup() + QStringLiteral(" Kodlu Grup veya Kullanıcının ") + rightsKey
                     + QStringLiteral(" Formunu Açma Yetkisi Yok")
               : userGroup() + QStringLiteral(" Kodlu Grup veya Kullanicinin ") + rightsKey
                     + QStringLiteral(" Formunu Acma Yetkisi Yok");
}

// OpenForm's rights rule: the list right to list, the refresh or select right to open a list
// on its records or a new one, the refresh right for any other window.
bool mayOpen(QWidget *window, int mode)
{
    // When rights checking is off, or the window is one of the sign-in windows, the window may
    // always open.
    if (!core::gv().RightsCheckOn || isNamed(window, QLatin1String("FLogin"))
        || isNamed(window, QLatin1String("FLogin2")))
        return true;
    const QString group = userGroup();
    const QString key = RightsKey(window);
    if (!asListWindow(window))
        return HasRefreshRight(group, key);
    // Mode 0 means listing; any other mode, for example -1 for a new record or 1 for one record,
    // falls through to the refresh-or-select rule.
    if (mode == 0)
        return HasListRight(group, key);
    return HasRefreshRight(group, key) || HasSelectRight(group, key);
}

// Frees a window through the freeing routine; what fails there is only traced.
void freeQuietly(QWidget *window)
{
    // A free is also run from FreeOnExit's destructor, where an escaping exception would end the
    // program, so failures here are only traced.
    try {
        FreeForm(window);
    } catch (const std::exception &e) {
        core::SqlTrace(exceptionText(e));
    }
}

// Frees the window when the scope ends (unless kept) and clears the instance variable.
class FreeOnExit
{
public:
    // The referenced instance must outlive this object; callers pass either their own pointer or a
    // local declared before the guard.
    FreeOnExit(QWidget *window, QPointer<QWidget> &instance) : m_window(window), m_instance(instance)
    {
        m_instance = window;
    }
    ~FreeOnExit()
    {
        if (m_keep)
            return;
        // m_window is a QPointer, so a window already destroyed during the call is not freed a
        // second time.
        if (m_window)
            freeQuietly(m_window);
        // A kept window skips this step, so it stays in the caller's instance variable.
        m_instance = nullptr;
    }
    void keep() { m_keep = true; }
    FreeOnExit(const FreeOnExit &) = delete;
    FreeOnExit &operator=(const FreeOnExit &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> &m_instance;
    bool m_keep = false;
};

// The list opened again on a new filter, its statement built anew. An opening error adds the
// table's missing columns; what still fails is only traced.
void reopenWithFilter(core::TDDSet &ds, const QString &filter)
{
    // The filter is set and the command text cleared before the open, so the statement is rebuilt
    // with the new eFilter.
    ds.eFilter = filter;
    ds.close();
    ds.setCommandText(QString());
    try {
        // Neither failure reaches the caller, which carries on with the dataset in whatever state
        // it was left.
        ds.open();
    } catch (const std::exception &e) {
        core::SqlTrace(exceptionText(e));
        try {
            core::AddMissingFields(ds);
        } catch (const std::exception &again) {
            core::SqlTrace(exceptionText(again));
        }
    }
}

// Edit state, where the dataset may change its rows.
void editIfAllowed(core::TDDSet &ds)
{
    // Edit mode needs an open dataset, a table to update, and the modify kind among the allowed
    // updates; otherwise nothing happens.
    if (ds.isActive() && !ds.updateTableName().isEmpty()
        && ds.eAllowedUpdateKinds.testFlag(core::ukModify))
        ds.edit();
}

void appendFilter(core::TDDSet &ds, const QString &filter)
{
    // The new condition is joined with AND: an eFilter of "A" plus "B" gives "A AND B".
    ds.eFilter = ds.eFilter.isEmpty() ? filter : ds.eFilter + QStringLiteral(" AND ") + filter;
}

QTabWidget *pageControl(QWidget *window)
{
    // The page control is the child named "PC"; when it is missing or is not a QTabWidget, the
    // result is null and showPage does nothing.
    return qobject_cast<QTabWidget *>(window->findChild<QWidget *>(QStringLiteral("PC")));
}

void showPage(QWidget *window, int page)
{
    if (QTabWidget *pc = pageControl(window))
        pc->setCurrentIndex(page);
}

// A window shown without a modal run is a top-level window of its own.
void showOnItsOwn(QWidget *window)
{
    // Only the window-type bits are replaced and the other flags are kept. setWindowFlags hides a
    // visible widget, which is why it runs before the show.
    if (window->windowType() != Qt::Window)
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    ShowNonModal(window);
}

void refuse(QWidget *window, Spelling spelling)
{
    // The text is built before the free because it reads the window's rights key.
    trace("17");
    const QString text = refusalText(RightsKey(window), spelling);
    freeQuietly(window);
    core::ShowMsg(text);
}

// An opening with MdiMode on of a class whose window lives: the same rights check as a new
// one, the list on the new filter, the window brought forward with its tab.
void reuse(QWidget *window, int mode, const QString &filter)
{
    if (!mayOpen(window, mode)) {
        refuse(window, Spelling::Turkish);
        return;
    }
    trace("4");
    // Only a list window with a dataset gets the filter and edit handling; any other window is
    // just brought forward.
    if (ListWindow *list = asListWindow(window); list && list->listDataSet()) {
        core::TDDSet &ds = *list->listDataSet();
        // The list is reopened only when the filter differs; with the same filter the open dataset
        // is left as it is.
        if (ds.eFilter != filter) {
            trace("5");
            reopenWithFilter(ds, filter);
        }
        if (mode == 1) {
            trace("6");
            editIfAllowed(ds);
        }
    }
    trace("7");
    ShowNonModal(window, WindowShow::Forward);
    // A reused window that has lost its tab gets a new one under its current title.
    if (FormTabs() && FormTabs()->tabOf(window) >= 0)
        SelectFormTab(window);
    else
        AddFormTab(window->windowTitle(), window);
}

// The fields the opener writes before the rights check.
void writeFields(TFormML *form, int mode, const QString &filter, bool modal, QWidget *sender)
{
    core::DataModuleValues &v = core::gv();
    trace("9");
    form->FCSRSender = sender;
    ListWindow *list = asListWindow(form);
    OpenerFields *simple = list ? nullptr : asOpenerFields(form);
    // Only StdDev lists take the filter, storing it as both the original and the FCSR filter;
    // other list kinds receive none of it.
    if (list && list->listKind() == ListWindow::Kind::StdDev) {
        list->OrgEFilter = filter;
        list->FCSRFilitre = filter;
    } else if (simple) {
        simple->FCSRFilitre = filter;
    }
    trace("10");
    // The branch condition is recomputed on every opening from the current branch id, so a branch
    // change applies to the next window opened.
    v.UserBranchCondition = UserBranchConditionFor(v.UserBranchId);
    if (list && pageControl(form)) {
        trace("11");
        // AP is set only when the window has a page control; abs maps the new-record mode -1 to
        // page 1.
        list->AP = std::abs(mode);
    }
    trace("12");
    // A list is modal whenever MdiMode is off, even when a non-modal opening was asked for.
    if (list)
        list->Modal = modal || !v.MdiMode;
    else if (simple)
        simple->Modal = modal;
}

// The allowed opening: the list prepared for its mode, then the window shown (not when mode 1
// found no record).
void prepareAndShow(TFormML *form, int mode, const QString &filter, bool tabbed)
{
    trace("14");
    // The picked-record code is cleared before the window is shown, so a previous picker's code is
    // not carried over.
    fg().SelectedRecordCode.clear();
    ListWindow *list = asListWindow(form);
    core::TDDSet *ds = list ? list->listDataSet() : nullptr;
    // For mode -1, the filter "1=0" opens the list with no rows, and then a new row is inserted.
    if (ds && mode == -1) {
        trace("15");
        reopenWithFilter(*ds, QStringLiteral("1=0"));
        ds->insert();
    } else if (ds && mode == 1) {
        trace("16");
        reopenWithFilter(*ds, filter);
        // When nothing is found, the warning shows the statement that ran, and the window is
        // neither shown nor given a tab.
        if (ds->isEmpty()) {
            trace("18");
            core::ShowWarning(QStringLiteral("Aradığınız kayıt bulunmadı ! (") + ds->commandText()
                              + QStringLiteral(")"));
            return;
        }
        editIfAllowed(*ds);
    } else if (ds && mode == 0 && !filter.isEmpty()) {
        trace("19");
        if (ds->isActive())
            ds->close();
        appendFilter(*ds, filter);
    }
    // Windows that are not lists are recorded in the user's configuration under their rights key.
    if (!list) {
        trace("20");
        core::AddToUsersCfg(RightsKey(form));
    }
    if (!tabbed) {
        trace("21");
        // The modal path gets no tab; once it returns, FreeOnExit in openForm frees the window.
        ShowModal(form);
        trace("22");
        return;
    }
    trace("23");
    showOnItsOwn(form);
    trace("24");
    AddFormTab(form->windowTitle(), form);
}

// instance may be null; a local then stands in for it, so FreeOnExit always has a variable to
// write.
void openForm(const QString &className, QPointer<QWidget> *instance, int mode,
              const QString &filter, bool modal, QWidget *sender)
{
    QPointer<QWidget> local;
    QPointer<QWidget> &variable = instance ? *instance : local;
    trace("1");
    const QString name = ComponentNameOf(className);
    // The opening is tabbed only when it was not asked to be modal and MdiMode is on.
    const bool tabbed = !modal && core::gv().MdiMode;
    if (tabbed) {
        trace("2");
        EnsureFormTabBar();
        // The live window is looked up by component name; when one exists in tabbed mode it is
        // reused, and nothing new is created.
        if (QWidget *existing = FindForm(name)) {
            trace("3");
            variable = existing;
            reuse(existing, mode, filter);
            return;
        }
    } else if (QWidget *existing = FindForm(name)) {
        trace("8");
        freeQuietly(existing);
        variable = nullptr;
    }

    TFormML *form = CreateForm(className);
    trace("8.1");
    // From here on, every return frees the window unless keep is called.
    FreeOnExit freeing(form, variable);
    if (tabbed) {
        // Destroyed entries are pruned before the new window is appended, which keeps the list
        // from growing with dead pointers.
        opened().removeAll(nullptr);
        opened().append(form);
    }
    writeFields(form, mode, filter, modal, sender);
    trace("13");
    // The fields are written even for a window that is then refused; refuse frees it.
    if (!mayOpen(form, mode)) {
        refuse(form, Spelling::Turkish);
        return;
    }
    prepareAndShow(form, mode, filter, tabbed);
    // With MdiMode on the window lives on; one kept hidden (no record found) is shown by a
    // later opening.
    if (tabbed)
        freeing.keep();
    trace("29");
}

} // namespace

// page picks the page control's tab and also the right that applies: page 2 needs the refresh
// right, page 0 the list right.
int ShowFormModalWithRights(const QString &className, QPointer<QWidget> *instance, int page,
                            QWidget *sender)
{
    QPointer<QWidget> local;
    TFormML *form = CreateForm(className);
    // keep is never called, so the window is freed on return whether it was refused or shown.
    FreeOnExit freeing(form, instance ? *instance : local);
    showPage(form, page);
    // Exempt by name: the sign-in, and the password change a temporary password forces.
    const bool exempt = isNamed(form, QLatin1String("FLogin"))
                        || (isNamed(form, QLatin1String("FSifreD")) && core::FSDM
                            && core::FSDM->isSifreDegissin);
    const QString key = RightsKey(form);
    const bool allowed = !core::gv().RightsCheckOn || exempt
                         || (page != 0 ? HasRefreshRight(userGroup(), key)
                                       : HasListRight(userGroup(), key));
    if (sender)
        form->FCSRSender = sender;
    if (!allowed) {
        core::ShowMsg(refusalText(key, Spelling::Plain));
        // On refusal the result is mrNone, and FreeOnExit frees the window.
        return mrNone;
    }
    return ShowModal(form);
}

int ShowStdFormModal(const QString &className, QPointer<QWidget> *instance,
                     const QString &filter)
{
    QPointer<QWidget> local;
    TFormML *form = CreateForm(className);
    // alive turns null if the window is destroyed during the modal run, so Secildi is not read
    // after that.
    QPointer<TFormML> alive(form);
    FreeOnExit freeing(form, instance ? *instance : local);
    ListWindow *list = asListWindow(form);
    if (list) {
        // List kinds other than StdDev still get selection mode and page 0, but not the filter.
        if (list->listKind() == ListWindow::Kind::StdDev) {
            list->FCSRFilitre = filter;
            list->Modal = true;
        }
        list->SecModu = true;
        list->AP = 0;
        showPage(form, 0);
    }
    const QString key = RightsKey(form);
    // Lists need the list right; other windows need the refresh right.
    const bool allowed = !core::gv().RightsCheckOn
                         || (list ? HasListRight(userGroup(), key)
                                  : HasRefreshRight(userGroup(), key));
    if (!allowed) {
        core::ShowMsg(refusalText(key, Spelling::Plain));
        return mrNone;
    }
    fg().SelectedRecordCode.clear();
    if (core::TDDSet *ds = list ? list->listDataSet() : nullptr)
        appendFilter(*ds, filter.isEmpty() ? QStringLiteral(" 1=1 ") : filter);
    else if (!list)
        core::AddToUsersCfg(key);
    const int result = ShowModal(form);
    // A picked record replaces the modal result with mrRecordPicked.
    return alive && list->Secildi ? int(mrRecordPicked) : result;
}

// Traces: "" gives " 1=1 "; " 7 " gives " (SUBEID=7 OR SUBEID IS NULL OR SUBEID=0) "; an id of
// only blanks trims to empty, leaving branch 0 and number true; "A1" gives " (SUBEID IS NULL OR
// SUBEID=0) ".
QString UserBranchConditionFor(const QString &userBranchId)
{
    if (userBranchId.isEmpty())
        return QStringLiteral(" 1=1 ");
    const QString text = userBranchId.trimmed();
    bool number = true;
    const qlonglong branch = text.isEmpty() ? 0 : text.toLongLong(&number);
    if (!number)
        return QStringLiteral(" (SUBEID IS NULL OR SUBEID=0) ");
    return QStringLiteral(" (SUBEID=") + QString::number(branch)
           + QStringLiteral(" OR SUBEID IS NULL OR SUBEID=0) ");
}

QList<QWidget *> OpenedWindows()
{
    QList<QWidget *> out;
    // Windows that are destroyed or being destroyed are skipped, but the stored list itself is not
    // pruned here.
    for (const QPointer<QWidget> &w : std::as_const(opened())) {
        const auto *form = qobject_cast<const TFormML *>(w.data());
        if (w && !(form && form->isBeingDestroyed()))
            out << w;
    }
    return out;
}

void FreeOpenedWindows()
{
    // The stored list is emptied before any free, so the loop walks a copy that the frees cannot
    // change.
    const QList<QPointer<QWidget>> windows = std::exchange(opened(), {});
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (*it)
            freeQuietly(*it);
}

void InstallFormOpener()
{
    // The opener hook and the tab-removal hook are both installed here.
    formHooks().openForm = openForm;
    InstallFormTabs();
}

} // namespace nv::forms
