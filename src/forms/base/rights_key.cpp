/*
 * Builds rights keys. A TFormML window gives its designed caption, any other widget its current
 * title, and null gives an empty key. RightsEditorFilter quotes the key and its " Menu" form
 * separately through SqlQuote.
 */
#include "forms/base/rights_key.h"

#include "core/data/sql_helpers.h"
#include "forms/base/form_ml.h"

namespace nv::forms {

QString RightsKey(const QWidget *window)
{
    if (!window)
        return QString();
    if (const auto *form = qobject_cast<const TFormML *>(window))
        return form->designedCaption();
    return window->windowTitle();
}

QString RightsMenuKey(const QWidget *window)
{
    return RightsKey(window) + QStringLiteral(" Menu");
}

QString RightsEditorFilter(const QString &rightsKey)
{
    return QStringLiteral("(FORM=") + core::SqlQuote(rightsKey) + QStringLiteral(" OR FORM=")
           + core::SqlQuote(rightsKey + QStringLiteral(" Menu")) + QStringLiteral(")");
}

} // namespace nv::forms
