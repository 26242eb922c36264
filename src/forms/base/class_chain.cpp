/*
 * Strips namespaces from meta-object class names and compares the unqualified names along the
 * superclass chain.
 */
#include "forms/base/class_chain.h"

#include <QMetaObject>
#include <QObject>

namespace nv::forms {

namespace {
QLatin1StringView lastPart(const char *name)
{
    const QLatin1StringView full(name);
    const qsizetype at = full.lastIndexOf(QLatin1StringView("::"));
    // Without "::" the name is returned whole; otherwise the text after the last one, so "a::b::C"
    // gives "C".
    return at < 0 ? full : full.sliced(at + 2);
}
} // namespace

QString unqualifiedClassName(const QObject *object)
{
    return object ? QString(lastPart(object->metaObject()->className())) : QString();
}

bool inheritsClassNamed(const QObject *object, const char *className)
{
    if (!object)
        return false;
    const QLatin1StringView wanted(className);
    // The walk starts at the object's own class, so an exact class match also counts.
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass())
        if (lastPart(m->className()) == wanted)
            return true;
    return false;
}

} // namespace nv::forms
