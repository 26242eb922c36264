/*
 * Holds the forms layer's globals and hooks as function-local statics, and forwards each call to
 * its hook when one is set.
 */
#include "forms/base/form_globals.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace nv::forms {

FormsGlobals &fg()
{
    static FormsGlobals g;
    return g;
}

void resetFormsGlobals()
{
    // Assigning a default-constructed struct clears every field, the instance pointers included.
    fg() = FormsGlobals();
}

FormHooks &formHooks()
{
    static FormHooks h;
    return h;
}

void OpenForm(const QString &className, QPointer<QWidget> *instance, int mode,
              const QString &filter, bool modal, QWidget *sender)
{
    if (const auto hook = formHooks().openForm)
        hook(className, instance, mode, filter, modal, sender);
}

void RemoveFormTab(QWidget *form)
{
    if (const auto hook = formHooks().removeFormTab)
        hook(form);
}

bool CheckSystemPassword()
{
    const auto hook = formHooks().checkSystemPassword;
    // An unset hook answers false, so whatever the password guards stays closed.
    return hook && hook();
}

QString ProgramFileName()
{
    if (const auto hook = formHooks().programFileName)
        return hook();
    // Without a hook, the name is taken from the running executable's path, without its folder.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace nv::forms
