#pragma once
// The rights key: the text under which a window's rights rows are stored and looked up, the
// window's caption as designed (before translation or page captions); its menu row's key adds
// " Menu".
#include <QString>

class QWidget;

namespace nv::forms {

QString RightsKey(const QWidget *window);
QString RightsMenuKey(const QWidget *window);
// The rights editor's list filter for a window's rows and its menu row's:
// "(FORM='key' OR FORM='key Menu')", the key quoted.
QString RightsEditorFilter(const QString &rightsKey);

} // namespace nv::forms
