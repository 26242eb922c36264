#pragma once
// The key of a dictionary row, (APPNAME, TYPE, TR) with a missing APPNAME or TR as an empty
// one, as one condition with bound values; the dictionary editor finds each row by it.
#include "platform/db/connection.h"

#include <QString>
#include <QVariant>

namespace nv::shell::langkey
{

// "COALESCE(APPNAME,'') = :KAPP AND ..." ; without `withType` TYPE is not compared.
inline QString condition(bool withType = true)
{
    QString c = QStringLiteral("COALESCE(APPNAME,'') = :KAPP AND COALESCE(TR,'') = :KTR");
    if (withType)
        c += QStringLiteral(" AND COALESCE(TYPE,-1) = :KTYPE");
    return c;
}

// The bound values of the condition (only those it uses).
inline db::Params params(const QVariant &app, const QVariant &type, const QVariant &tr,
                         bool withType = true)
{
    db::Params p{{QStringLiteral("KAPP"), app.isNull() ? QStringLiteral("") : app.toString()},
                 {QStringLiteral("KTR"), tr.isNull() ? QStringLiteral("") : tr.toString()}};
    if (withType)
        p.insert(QStringLiteral("KTYPE"), type.isNull() ? -1 : type.toInt());
    return p;
}

inline bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}

} // namespace nv::shell::langkey
