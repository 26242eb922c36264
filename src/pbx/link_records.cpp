#include "pbx/link_records.h"

#include "core/fsdm.h"
#include "core/translate.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "platform/db/connection.h"
#include "platform/error.h"

#include <QPointer>
#include <QSqlQuery>

namespace nv::pbx {

namespace {

db::Connection &mainConnection()
{
    if (!core::FSDM || !core::FSDM->DB)
        throw Error(QStringLiteral("Veri modülü yok"));
    return *core::FSDM->DB;
}

db::ErrorKind kindOf(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    return dbError ? dbError->kind() : db::ErrorKind::Other;
}

// On SQLite a statement that waits for another writer's lock waits the connection's busy
// time-out (the connect time-out): the link's statements wait only their own time-out.
class ScopedBusyTimeout
{
public:
    ScopedBusyTimeout(db::Connection &c, int seconds) : m_connection(&c)
    {
        if (c.dialect().isPostgres() || !c.isOpen())
            return;
        QSqlQuery q(c.qsql());
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
            m_saved = q.value(0).toInt();
            m_set = QSqlQuery(c.qsql()).exec(
                QStringLiteral("PRAGMA busy_timeout = %1").arg(seconds * 1000));
        }
    }
    ~ScopedBusyTimeout()
    {
        if (m_set && m_connection && m_connection->isOpen())
            QSqlQuery(m_connection->qsql())
                .exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_saved));
    }
    ScopedBusyTimeout(const ScopedBusyTimeout &) = delete;
    ScopedBusyTimeout &operator=(const ScopedBusyTimeout &) = delete;

private:
    QPointer<db::Connection> m_connection;
    int m_saved = 0;
    bool m_set = false;
};

// Runs statements on the main connection within `seconds`.
void run(int seconds, const QList<std::pair<QString, db::Params>> &statements)
{
    db::Connection &c = mainConnection();
    const int saved = c.commandTimeout();
    c.setCommandTimeout(seconds);
    try {
        ScopedBusyTimeout busy(c, seconds);
        for (const auto &[sql, params] : statements)
            c.execute(sql, params);
    } catch (...) {
        c.setCommandTimeout(saved);
        throw;
    }
    c.setCommandTimeout(saved);
}

QString outcomeText(PbxEndReason reason)
{
    return endReasonText(reason);
}

} // namespace

void LinkRecords::ensureTables()
{
    if (m_tablesReady)
        return;
    EnsureSantralCin(mainConnection());
    m_tablesReady = true;
}

bool LinkRecords::beginCommand(PbxSequenceKind kind, const QVariantMap &values)
{
    if (kind == PbxSequenceKind::WakeUp) {
        m_busyWakeUps.insert(values.value(QStringLiteral("WUPID")).toLongLong());
        return true;
    }
    const qint64 kno = values.value(QStringLiteral("KNO")).toLongLong();
    try {
        ensureTables();
        run(m_timeout, {{linksql::writeCommand(),
                         {{QStringLiteral("KNO"), kno},
                          {QStringLiteral("ODANO"), values.value(QStringLiteral("ODANO"))},
                          {QStringLiteral("KOMUT"), kind == PbxSequenceKind::CheckIn
                                                        ? QStringLiteral("CHK1")
                                                        : QStringLiteral("CHK0")}}}});
    } catch (const std::exception &e) {
        const db::ErrorKind failure = kindOf(e);
        if (m_commandFailure != failure) {
            m_commandFailure = failure;
            m_log(core::Translate(QStringLiteral("Komut kaydedilemedi, santrale "
                                                 "gönderilmedi (%1). Hata:"))
                      .arg(kindName(kind))
                  + exceptionText(e));
        }
        return false;
    }
    m_commandFailure.reset();
    m_busyReservations.insert(kno);
    return true;
}

void LinkRecords::ended(const PbxSequenceEnd &end)
{
    if (end.reason != PbxEndReason::Acknowledged && end.reason != PbxEndReason::Refused) {
        // The command stays unsettled in SANTRALKOMUT; a wake-up call is found again.
        release(end);
        return;
    }
    Pending p{end, outcomeText(end.reason), std::nullopt};
    if (record(p))
        release(end);
    else
        m_pending << p;
}

void LinkRecords::recordWithoutSending(qint64 reservation, const QString &room)
{
    PbxSequenceEnd end;
    end.kind = PbxSequenceKind::CheckOut;
    end.values = {{QStringLiteral("KNO"), reservation}, {QStringLiteral("ODANO"), room}};
    m_busyReservations.insert(reservation);
    Pending p{end, core::Translate(QStringLiteral("dahili yok, gönderilmedi")), std::nullopt};
    if (record(p))
        release(end);
    else
        m_pending << p;
}

void LinkRecords::retryPending()
{
    for (qsizetype i = 0; i < m_pending.size();) {
        Pending &p = m_pending[i];
        if (!record(p)) {
            ++i;
            continue;
        }
        m_log(core::Translate(QStringLiteral("Kayıt yapıldı (%1, %2)"))
                  .arg(kindName(p.end.kind), p.outcome));
        release(p.end);
        m_pending.removeAt(i);
    }
}

bool LinkRecords::record(Pending &p)
{
    const QVariantMap &v = p.end.values;
    const auto value = [&v](const char *name) { return v.value(QLatin1String(name)); };
    const db::Params kno{{QStringLiteral("KNO"), value("KNO")}};
    QList<std::pair<QString, db::Params>> statements;
    switch (p.end.kind) {
    case PbxSequenceKind::CheckIn:
        statements = {{linksql::recordCheckIn(),
                       {{QStringLiteral("KNO"), value("KNO")},
                        {QStringLiteral("ODANO"), value("ODANO")},
                        {QStringLiteral("MADI"), value("MADI")}}},
                      {linksql::clearCommand(), kno}};
        break;
    case PbxSequenceKind::CheckOut:
        statements = {{linksql::recordCheckOut(), kno}, {linksql::clearCommand(), kno}};
        break;
    case PbxSequenceKind::WakeUp:
        statements = {{linksql::recordWakeUp(),
                       {{QStringLiteral("WUPID"), value("WUPID")},
                        {QStringLiteral("TARIH"), value("TARIH")},
                        {QStringLiteral("SAAT"), value("SAAT")}}}};
        break;
    }
    try {
        ensureTables();
        // Each statement can run again: a retry after a half-done recording is harmless.
        run(m_timeout, statements);
        return true;
    } catch (const std::exception &e) {
        const db::ErrorKind failure = kindOf(e);
        if (p.loggedKind != failure) {
            p.loggedKind = failure;
            m_log(core::Translate(QStringLiteral("Kayıt yapılamadı (%1, %2). Hata:"))
                      .arg(kindName(p.end.kind), p.outcome)
                  + exceptionText(e));
        }
        return false;
    }
}

void LinkRecords::release(const PbxSequenceEnd &end)
{
    if (end.kind == PbxSequenceKind::WakeUp)
        m_busyWakeUps.remove(end.values.value(QStringLiteral("WUPID")).toLongLong());
    else
        m_busyReservations.remove(end.values.value(QStringLiteral("KNO")).toLongLong());
}

} // namespace nv::pbx
