#pragma once
// The window registry: class name to factory, filled by explicit registration functions that
// the program body and the test main call (self-registering objects would be dropped when
// linked from static libraries). A window of a higher folder is opened by its class name, so
// no folder includes a higher one. Live windows are found by their component name.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace nv::forms {

class TFormML;

// Constructs a window (its resource only, no create step).
using FormConstructor = std::function<TFormML *(QWidget *parent)>;

void RegisterFormClass(const QString &className, FormConstructor construct);
template <class T>
void RegisterFormClass(const QString &className)
{
    RegisterFormClass(className, [](QWidget *parent) -> TFormML * { return new T(parent); });
}
void UnregisterFormClass(const QString &className);
// The constructor registered for the class; empty when there is none.
FormConstructor FormClassConstructor(const QString &className);
bool IsFormClassRegistered(const QString &className);
QStringList RegisteredFormClasses();

// The component name of a window of a class: the class name without its leading "T", in upper
// case ("TFSIRKETLER" gives "FSIRKETLER").
QString ComponentNameOf(const QString &className);

// Constructs a registered window, gives it its component name and runs its create step; a
// throwing create step deletes the window and the error goes on. An unknown class throws.
TFormML *CreateForm(const QString &className, QWidget *parent = nullptr);
// Constructs a registered window without the create step (harvesting its texts).
std::unique_ptr<TFormML> ConstructForm(const QString &className, QWidget *parent = nullptr);

// The live window of that component name (compared without case), not being destroyed.
QWidget *FindForm(const QString &componentName);

// Registers the windows of the forms folder and fills the base window's hooks of the opener
// and the tab bar.
void RegisterFormsWindows();

} // namespace nv::forms
