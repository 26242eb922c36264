#include "forms/opening/user_rights.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/text/turkish.h"

#include <QList>
#include <optional>

namespace nv::forms {

namespace {
const QString kMenuSuffix = QStringLiteral(" Menu");

// Group and key apart by a character no code or caption holds, so that group "A-B" with "C"
// and group "A" with "B-C" stay two entries. Folded as the back ends compare them: the same
// rows are the same entry, whichever case the caller spells the key in.
QString cacheKey(const QString &group, const QString &rightsKey)
{
    return turkish::toLower(group) + QChar(0x1F) + turkish::toLower(rightsKey);
}

// Numbers apart by commas, so that a look for 1 never finds it in 10.
QString rightsText(const QList<int> &rights)
{
    QStringList out;
    for (int r : rights)
        out << QString::number(r);
    return out.join(u',');
}


QList<int> windowLevelRights(int level)
{
    QList<int> rights;
    if (level >= 1)
        rights << 1;
    if (level >= 2)
        rights << 2;
    if (level >= 3)
        rights << 3;
    if (level >= 4)
        rights << 4;
    if (level >= 2)
        rights << 5 << 6 << 7 << 8 << 9;
    return rights;
}

QList<int> menuLevelRights(int level)
{
    return level >= 1 ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} : QList<int>{};
}
} // namespace

void LoadUserRights(const QString &group, const QString &rightsKey)
{
    const int level = core::gv().UserLevel;
    auto &cache = core::RightsCache();
    const QString menuKey = rightsKey + kMenuSuffix;
    cache.insert(cacheKey(group, rightsKey),
                 rightsText(ReadRightsRow(group, rightsKey).value_or(windowLevelRights(level))));
    cache.insert(cacheKey(group, menuKey),
                 rightsText(ReadRightsRow(group, menuKey).value_or(menuLevelRights(level))));
}

bool HasRight(const QString &group, const QString &rightsKey, const QString &right)
{
    const QString key = cacheKey(group, rightsKey);
    if (!core::RightsCache().contains(key))
        LoadUserRights(group, rightsKey);
    const auto it = core::RightsCache().constFind(key);
    if (it == core::RightsCache().cend())
        return false;
    return it.value().split(u',', Qt::SkipEmptyParts).contains(right);
}

bool HasListRight(const QString &group, const QString &rightsKey)
{
    return HasRight(group, rightsKey, QStringLiteral("1"));
}

bool HasRefreshRight(const QString &group, const QString &rightsKey)
{
    return HasRight(group, rightsKey, QStringLiteral("3"));
}

bool HasSelectRight(const QString &group, const QString &rightsKey)
{
    return HasRight(group, rightsKey, QStringLiteral("5"));
}

std::optional<QList<int>> ReadRightsRow(const QString &group, const QString &form)
{
    core::TDDSet q;
    q.setForwardOnly(true);
    q.setCommandText(QStringLiteral("SELECT LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,"
                                    "GORUNTULE FROM USERD WHERE KODU = :KODU AND")
                     + core::gv().RightsFormWord + QStringLiteral("= :FORM"));
    // A null text would be bound as NULL, which matches no row, where an empty group must
    // match the rows of the empty code.
    q.setParam(QStringLiteral("KODU"), group.isNull() ? QStringLiteral("") : group);
    q.setParam(QStringLiteral("FORM"), form.isNull() ? QStringLiteral("") : form);
    q.open();
    if (q.eof())
        return std::nullopt;
    QList<int> rights;
    for (int i = 0; i < 10; ++i)
        if (q.fields(i)->asBoolean())
            rights << i + 1;
    return rights;
}

} // namespace nv::forms
