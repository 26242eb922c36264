/*
 * Keeps one map, shared by the whole process, from class name to constructor, and builds windows
 * from it. The construct helper looks the class up, throws an Error for an unknown name and names
 * the new window with ComponentNameOf. CreateForm then runs the create step and ConstructForm does
 * not. FindForm looks for that name among the top-level widgets.
 */
#include "forms/base/form_registry.h"

#include "forms/base/form_ml.h"
#include "platform/error.h"

#include <QApplication>
#include <QMap>

namespace nv::forms {

namespace {
QMap<QString, FormConstructor> &registry()
{
    // As a function-local static, the map exists at the first registration call, whatever the
    // order of static initialization. QMap keeps the names sorted and compares them with case.
    static QMap<QString, FormConstructor> r;
    return r;
}

TFormML *construct(const QString &className, QWidget *parent)
{
    const auto it = registry().constFind(className);
    if (it == registry().constEnd())
        throw Error(QStringLiteral("Form sınıfı bulunamadı: ") + className);
    // A constructor may return null; it then gets no name, and the null goes back to the caller.
    TFormML *form = (*it)(parent);
    if (form)
        form->setObjectName(ComponentNameOf(className));
    return form;
}
} // namespace

void RegisterFormClass(const QString &className, FormConstructor c)
{
    // Registering a name a second time replaces its constructor.
    registry().insert(className, std::move(c));
}

void UnregisterFormClass(const QString &className)
{
    registry().remove(className);
}

FormConstructor FormClassConstructor(const QString &className)
{
    return registry().value(className);
}

bool IsFormClassRegistered(const QString &className)
{
    return registry().contains(className);
}

QStringList RegisteredFormClasses()
{
    return registry().keys();
}

QString ComponentNameOf(const QString &className)
{
    QString name = className;
    // Only an upper-case T is removed: "TFSIRKETLER" gives "FSIRKETLER", but "tfoo" gives "TFOO".
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name.toUpper();
}

TFormML *CreateForm(const QString &className, QWidget *parent)
{
    // If the create step throws, the unique_ptr deletes the window and the exception goes on; on
    // success, release hands the window to the caller.
    std::unique_ptr<TFormML> form(construct(className, parent));
    if (form)
        form->runCreateStep();
    return form.release();
}

std::unique_ptr<TFormML> ConstructForm(const QString &className, QWidget *parent)
{
    return std::unique_ptr<TFormML>(construct(className, parent));
}

QWidget *FindForm(const QString &componentName)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The first match in topLevelWidgets order is returned.
        if (w->objectName().compare(componentName, Qt::CaseInsensitive) != 0)
            continue;
        // A window waiting for deletion is skipped, so its name can be opened again at once.
        if (auto *f = qobject_cast<TFormML *>(w); f && f->isBeingDestroyed())
            continue;
        return w;
    }
    return nullptr;
}


} // namespace nv::forms
