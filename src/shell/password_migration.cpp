#include "shell/password_migration.h"
#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "platform/error.h"
#include "platform/text/turkish.h"

#include <QSqlQuery>
#include <optional>

namespace nv::shell {

namespace {
const QString kSection = QStringLiteral("Guncelleme");
const QString kHashedKey = QStringLiteral("User Sifreler Hashlendi");

// The text the sign-in compares an old value with: a numeric one (its row's flag, or the switch
// once the numeric migration ran) decoded and upper-cased; with the switch on and that migration
// still to come, the value it would have encoded, upper-cased; else the value as typed.
std::optional<QString> comparedText(const QString &stored, bool flagged, bool switchOn,
                                    bool numericMigrated)
{
    if (flagged || (switchOn && numericMigrated)) {
        try {
            return turkish::toUpper(core::DecodeNumericPassword(stored));
        } catch (const Error &) {
            return std::nullopt;
        }
    }
    return switchOn ? turkish::toUpper(stored) : stored;
}
} // namespace

int MigrateUserPasswords()
{
    if (core::ReadConfig(kSection, kHashedKey, QStringLiteral("0")) != QLatin1String("0"))
        return 0;
    const bool switchOn = core::gv().UserPasswordsEncrypted;
    const bool numericMigrated =
        core::ReadConfig(kSection, QStringLiteral("User Sifreler Guncellendi"), QStringLiteral("0"))
        == QLatin1String("1");

    db::Connection &c = *core::FSDM->DB;
    const QString user = c.dialect().quoteIdent(QStringLiteral("USER"));
    struct Row
    {
        QString code;
        QString hash;
    };
    QList<Row> rows;
    int skipped = 0;
    {
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT KODU,SIFRESI,SIFRESIFRELI FROM %1 "
                                                "WHERE SIFRESI IS NOT NULL AND SIFRESI<>''")
                                     .arg(user),
                                 {}, true);
        while (q.next()) {
            const QString stored = q.value(1).toString();
            if (core::IsPasswordHash(stored))
                continue;
            const std::optional<QString> text =
                comparedText(stored, q.value(2).toBool(), switchOn, numericMigrated);
            if (!text) {
                ++skipped;
                continue;
            }
            rows.append({q.value(0).toString(), core::HashPassword(*text)});
        }
    }

    c.beginTrans();
    try {
        for (const Row &row : rows)
            c.execute(QStringLiteral("UPDATE %1 SET SIFRESI=:hash,SIFRESIFRELI=:flag WHERE KODU=:kodu")
                          .arg(user),
                      {{QStringLiteral("hash"), row.hash},
                       {QStringLiteral("flag"), true},
                       {QStringLiteral("kodu"), row.code}});
        c.commitTrans();
    } catch (...) {
        if (c.inTransaction())
            c.rollbackTrans();
        throw;
    }
    if (skipped > 0)
        core::UpkeepLog(QStringLiteral("USER: %1 sayısal şifre okunamadı, olduğu gibi bırakıldı")
                            .arg(skipped));
    core::WriteConfig(kSection, kHashedKey, QStringLiteral("1"));
    if (c.backend() == db::Backend::SQLite && !rows.isEmpty()) {
        // The old values are still in the write-ahead log until it is copied back and cut.
        QSqlQuery q = c.runQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, true);
        q.next();
    }
    return int(rows.size());
}

} // namespace nv::shell
