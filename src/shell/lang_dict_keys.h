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

// The rows that share a text with another place: by TR alone (and the application when
// `withApp`); of several, the one of the same application and type first, then the oldest.
// Takes the values of params() with the type.
inline QString matchingRows(bool withApp)
{
    QString c = QStringLiteral("SELECT * FROM LANGDICT WHERE COALESCE(TR,'') = :KTR");
    if (withApp)
        c += QStringLiteral(" AND COALESCE(APPNAME,'') = :KAPP");
    return c + QStringLiteral(" ORDER BY CASE WHEN COALESCE(APPNAME,'') = :OAPP THEN 0 ELSE 1 END, "
                              "CASE WHEN COALESCE(TYPE,-1) = :KTYPE THEN 0 ELSE 1 END, ID");
}

// The values of matchingRows.
inline db::Params matchParams(const QVariant &app, const QVariant &type, const QVariant &tr,
                              bool withApp)
{
    db::Params p = params(app, type, tr);
    p.insert(QStringLiteral("OAPP"), p.value(QStringLiteral("KAPP")));
    if (!withApp)
        p.remove(QStringLiteral("KAPP"));
    return p;
}

inline bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}

} // namespace nv::shell::langkey
