/*
 * Writes one USERD row for a group code and rights key, turning right numbers into column values.
 * Number n sets the n-th column TRUE, so {1, 3} makes LISTE and YENILE true and the other eight
 * false.
 */
#include "opening/rights_rows.h"

#include "core/data/fsdm.h"

#include <QStringList>

namespace rightsrows {

void grantRights(const QString &group, const QString &rightsKey, const QList<int> &rights)
{
    static const QStringList columns = {"LISTE", "EKLE",   "YENILE", "SIL",   "SEC",
                                        "COGALT", "YAZDIR", "RAPOR",  "DETAY", "GORUNTULE"};
    QStringList values;
    for (int n = 1; n <= 10; ++n)
        values << (rights.contains(n) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // Numbers outside 1 to 10 are ignored. Group and key are bound as parameters, and only the
    // fixed TRUE/FALSE words are joined into the statement.
    nv::core::FSDM->DB->execute(QStringLiteral("INSERT INTO USERD (KODU,FORM,") + columns.join(u',')
                                    + QStringLiteral(") VALUES (:K,:F,") + values.join(u',')
                                    + QStringLiteral(")"),
                                {{QStringLiteral("K"), group.isNull() ? QStringLiteral("") : group},
                                 {QStringLiteral("F"), rightsKey}});
}

} // namespace rightsrows
