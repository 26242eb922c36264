#pragma once
// The form opener: every framework window one window opens for another comes through here. It
// creates the window by class name through the registry, checks the signed-in group's rights
// on it (by its rights key), prepares a list window for its mode and shows the window modally,
// or, with MdiMode on, as a top-level window of its own with a tab on the main window's tab
// bar. A window shown so lives until it is closed, and a later opening of its class brings it
// forward, after the same rights check.
//
// OpenForm itself is called through form_globals.h (the base window calls it there).
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nv::forms {

// Runs the window modally after the rights check (page != 0: the refresh right, else the list
// right) and frees it; the modal result, 0 when refused. The sign-in window, and the password
// change while a temporary password must be changed, are never refused.
int ShowFormModalWithRights(const QString &className, QPointer<QWidget> *instance, int page = 0,
                            QWidget *sender = nullptr);

// The record picker: the window in selection mode, its list filtered; 99 when a record was
// picked (its key is then in SelectedRecordCode), else the modal result, 0 when refused.
int ShowStdFormModal(const QString &className, QPointer<QWidget> *instance,
                     const QString &filter);

// The branch condition of list filters for the user's branch: " 1=1 " without a branch; a
// branch number compared by value with rows of no branch; a branch that is no number matches
// rows of no branch only.
QString UserBranchConditionFor(const QString &userBranchId);

// The windows the opener made for non-modal showing that still live, first made first.
QList<QWidget *> OpenedWindows();
// Frees them through the freeing routine, last made first.
void FreeOpenedWindows();

// Fills the base window's hooks: the opener and the tab removal of closing windows.
void InstallFormOpener();

} // namespace nv::forms
