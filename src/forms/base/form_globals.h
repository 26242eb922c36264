#pragma once
// Module state of the forms layer: the global window instances and values the windows share,
// and the hooks by which higher folders serve what the base window calls (the form opener,
// the tab bar, the system password). `resetFormsGlobals` gives the state of a new run.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace nv::forms {

struct FormsGlobals
{
    // The dictionary editor's instance (TFLangDict) and the window it was opened for, whose
    // texts its "Formdaki Kelimeleri Ekle" harvests.
    QPointer<QWidget> FLangDict;
    QPointer<QWidget> LangDictForm;
    // The rights editor's instance (TFYetkiTDev) and the rights key it works on.
    QPointer<QWidget> FYetkiTDev;
    QString RightsFormName;
    // The key of the record picked in a list window (its list's first field).
    QString SelectedRecordCode;
    // The section of the constant lookup entered, opened or asked last: the bound dataset's
    // component name, a point and the field, as written.
    QString CurrentConstantSection;
    // The constants window's instance (TFSabitler).
    QPointer<QWidget> FSabitler;
};
FormsGlobals &fg();
void resetFormsGlobals();

// What the base window calls in higher folders. An empty hook does nothing (CheckSystemPassword
// answers false, so nothing guarded by it opens).
struct FormHooks
{
    // The form opener: class name, the instance variable, mode (0 list, 1 records of the filter,
    // -1 new record), list filter (SQL condition), modal, the opening window.
    std::function<void(const QString &className, QPointer<QWidget> *instance, int mode,
                       const QString &filter, bool modal, QWidget *sender)>
        openForm;
    // Removes a closing window's tab from the tab bar of open windows.
    std::function<void(QWidget *form)> removeFormTab;
    // Asks for the system password; true only when it was given right.
    std::function<bool()> checkSystemPassword;
    // The program file's name; unset: the running program's.
    std::function<QString()> programFileName;
};
FormHooks &formHooks();

void OpenForm(const QString &className, QPointer<QWidget> *instance, int mode,
              const QString &filter = {}, bool modal = false, QWidget *sender = nullptr);
void RemoveFormTab(QWidget *form);
bool CheckSystemPassword();
// The program file's name, without its folder.
QString ProgramFileName();

} // namespace nv::forms
