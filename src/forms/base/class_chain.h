#pragma once
// Windows are told apart by the unqualified names of the classes in their meta-object chain, so
// that a lower folder can ask whether a window is a list window ("TFStdDev") or a simple dialog
// ("TFSimple") without including it.
#include <QString>

class QObject;

namespace nv::forms {

// The class name without its namespaces ("nv::forms::TFormML" gives "TFormML").
QString unqualifiedClassName(const QObject *object);
// Whether the object's class or one of its ancestors has that unqualified name.
bool inheritsClassNamed(const QObject *object, const char *className);

} // namespace nv::forms
