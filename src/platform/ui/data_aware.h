#pragma once
// The data-aware marker: a control bound to a dataset field carries its kind ("DBEdit",
// "DBLookupCombo", "DBGrid" ...) in a property, so code that treats bound controls apart
// (translation of item lists, rights on editing) asks the marker instead of a class name.
#include <QString>

class QObject;

namespace nv::ui {

void markDataAware(QObject *control, const QString &kind);
bool isDataAware(const QObject *control);
// Empty when the control carries no marker.
QString dataAwareKind(const QObject *control);

} // namespace nv::ui
