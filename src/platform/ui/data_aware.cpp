/*
 * Stores a control's data-aware kind in a dynamic property. Marking with an empty kind stores
 * "DataAware" instead, so a marked control always reads back a non-empty kind and isDataAware
 * holds for it.
 */
#include "platform/ui/data_aware.h"

#include <QObject>
#include <QVariant>

namespace nv::ui {

namespace {
constexpr const char *kProperty = "nvDataAware";
}

void markDataAware(QObject *control, const QString &kind)
{
    if (control)
        control->setProperty(kProperty, kind.isEmpty() ? QStringLiteral("DataAware") : kind);
}

bool isDataAware(const QObject *control)
{
    return !dataAwareKind(control).isEmpty();
}

QString dataAwareKind(const QObject *control)
{
    return control ? control->property(kProperty).toString() : QString();
}

} // namespace nv::ui
