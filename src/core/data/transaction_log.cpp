/*
 * Records the transactions of the main company connection in the setup database: a TRANSACTION_LOG
 * row when a transaction begins, a TRANSACTION_SQLS row for each statement run inside it, and the
 * end time and result at commit or rollback. InstallTransactionLogEvents chains these steps onto
 * the connection events and keeps any handlers already set. It also times the statements of the
 * setup connection and writes any that ran too long to the company's LOG table. A file-level state
 * holds the switch-off after a failed write, the statement being timed, and a guard against timing
 * the log's own insert. FSDM's StartedTramsLog and TransLogId tie the statement rows to the open
 * transaction, and statements are masked before they are stored.
 */
#include "core/data/transaction_log.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "platform/text/translate.h"
#include "core/data/utilities.h"
#include "core/data/values.h"
#include "platform/ui/prompt.h"

#include <QElapsedTimer>

namespace nv::core
{

namespace
{

struct LogState {
    // Set by the first failed log write; cleared only when the events are installed again.
    bool off = false;
    bool reported = false;
    // The statement the setup connection runs and when it began.
    qint64 sqlStart = 0;
    QString sqlText;
    // A long-statement row is being written (its own log statements are not timed).
    bool writingLongSql = false;
};

LogState &state()
{
    static LogState s;
    return s;
}

qint64 monotonicMs()
{
    // Started on first use, so its values count milliseconds from the first call; only differences
    // between them are used.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

ElapsedClock &clockSlot()
{
    static ElapsedClock c;
    return c;
}

qint64 nowMs()
{
    const ElapsedClock &c = clockSlot();
    // An empty clock slot falls back to the monotonic timer.
    return c ? c() : monotonicMs();
}

QDateTime nowToSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// A failed log write: reported once, and the log stays off for the run.
void switchOff(const std::exception &e)
{
    LogState &s = state();
    s.off = true;
    // StartedTramsLog is cleared as well, so no more statements are written against the
    // half-logged transaction.
    if (FSDM)
        FSDM->StartedTramsLog = false;
    if (s.reported)
        return;
    s.reported = true;
    const QString text =
        Translate(QStringLiteral("Transaction Log kaydedilemedi, bu çalışmada kapatıldı")) +
        QStringLiteral(": ") + exceptionText(e);
    // A failure of the error log itself must not stop the warning from being shown.
    try {
        SaveErrorLog(text);
    } catch (...) {
    }
    prompt::show(prompt::Kind::Warning, text);
}

// The switch, read inside the transaction just begun: a first read that fails (no CONFIG yet)
// is undone to a savepoint so that it cannot spoil the transaction (PostgreSQL refuses even the
// release after a failed statement).
bool logSwitchedOn(db::Connection &c)
{
    const QString section = QStringLiteral("TransLog");
    const QString key = QStringLiteral("Transaction Log Aktif");
    // A cached value skips the savepoint round trip altogether.
    const auto &cache = ConfigCache();
    const auto it = cache.constFind(section + u' ' + key);
    if (it != cache.cend())
        return it.value() == QLatin1String("1");
    const QString savepoint = QStringLiteral("nv_translog");
    c.execute(QStringLiteral("SAVEPOINT ") + savepoint);
    const std::optional<QString> v = ReadConfigChecked(section, key, QStringLiteral("0"));
    try {
        // When the read left the transaction failed, the release fails too; rolling back to the
        // savepoint and then releasing it restores the transaction. A lost connection has nothing
        // to roll back to, so it is thrown.
        c.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    } catch (const db::DbError &e) {
        if (e.isConnectionLost())
            throw;
        c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        c.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    }
    // A read that gave no value counts as off.
    return v && *v == QLatin1String("1");
}

void logBegin(db::Connection &c)
{
    TFSDM *m = FSDM;
    // One row per transaction: a nested begin inside a logged one adds none.
    if (!m || state().off || m->StartedTramsLog)
        return;
    try {
        // The switch cannot be read (the connection is failing): no row, nothing to report.
        if (!logSwitchedOn(c))
            return;
    } catch (const std::exception &) {
        return;
    }
    try {
        const QString id = YeniGuidStr();
        const db::Dialect &d = m->DBSetup->dialect();
        // The row is written through the setup connection, not through `c`; the program, user and
        // computer names are cut to 50 characters.
        m->DBSetup->execute(
            QStringLiteral("INSERT INTO TRANSACTION_LOG (%1, %2, %3, %4) VALUES "
                           "(:UUID, :PROGRAM, :KULLANICI, :BILGISAYAR)")
                .arg(d.identifier(QStringLiteral("UUID")), d.identifier(QStringLiteral("PROGRAM")),
                     d.identifier(QStringLiteral("KULLANICI")),
                     d.identifier(QStringLiteral("BILGISAYAR"))),
            {{QStringLiteral("UUID"), id},
             {QStringLiteral("PROGRAM"), gv().ApplicationTitle.left(50)},
             {QStringLiteral("KULLANICI"), m->User.left(50)},
             {QStringLiteral("BILGISAYAR"), BilgisayarAdi().left(50)}});
        // The id and the flag are set only after the insert succeeded, so a failed insert leaves
        // no id for statement rows to point at.
        m->TransLogId = id;
        m->StartedTramsLog = true;
    } catch (const std::exception &e) {
        switchOff(e);
    }
}

void logStatement(db::Connection &c, const QString &sql)
{
    TFSDM *m = FSDM;
    // Only a transaction with a begin row is logged, and statements run on the setup connection
    // are never logged.
    if (!m || !m->StartedTramsLog || state().off || &c == m->DBSetup)
        return;
    if (!c.inTransaction()) {
        // The transaction ended without its event (a failed commit).
        m->CloseTransactionLog(QStringLiteral("Rollback"));
        return;
    }
    try {
        const db::Dialect &d = m->DBSetup->dialect();
        m->DBSetup->execute(QStringLiteral("INSERT INTO TRANSACTION_SQLS (%1, %2) VALUES "
                                           "(:UUID, :SQL)")
                                .arg(d.identifier(QStringLiteral("UUID")),
                                     d.identifier(QStringLiteral("SQL"))),
                            {{QStringLiteral("UUID"), u'{' + m->TransLogId + u'}'},
                             {QStringLiteral("SQL"), LoggableStatement(sql)}});
    } catch (const std::exception &e) {
        switchOff(e);
    }
}

void setupStatementStarts(const QString &sql)
{
    if (!gv().LongSqlLogOn)
        return;
    state().sqlStart = nowMs();
    state().sqlText = sql;
}

void setupStatementEnded(const QString &sql)
{
    const auto &v = gv();
    // The log's own LOG insert, and any statement run while a long-statement row is being written,
    // are skipped, so writing the row never times itself.
    if (!v.LongSqlLogOn || !FSDM || state().writingLongSql ||
        sql.contains(QLatin1String("INSERT INTO LOG")))
        return;
    const double seconds = double(nowMs() - state().sqlStart) / 1000.0;
    // A row is written only when the ended statement is the one whose start was recorded and it
    // ran longer than LongSqlSeconds: with LongSqlSeconds at 5, a run of 7300 ms gives 7.3 and a
    // row.
    if (!(seconds > v.LongSqlSeconds) || sql != state().sqlText)
        return;
    // The setup database keeps no LOG table: the row goes to the company's LOG.
    TNorvaniDB *db = FSDM->DB;
    QString text = LoggableStatement(sql);
    // Single quotes in the masked statement become double quotes before it is stored.
    text.replace(u'\'', u'"');
    state().writingLongSql = true;
    // Clears the guard on every exit, including a thrown failure.
    struct Reset {
        ~Reset() { state().writingLongSql = false; }
    } reset;
    try {
        // The duration is written with a decimal comma: 7.3 becomes 7,3.
        InsertLogRow(*db, db->eUserCode.left(15), QStringLiteral("SQLTEST"),
                     QStringLiteral("UZUNZAMAN"), QStringLiteral("0"),
                     QStringLiteral("Sure (sn): ") +
                         QString::number(seconds, 'g', 15).replace(u'.', u','),
                     text);
    } catch (const std::exception &e) {
        prompt::show(prompt::Kind::Information,
                     Translate(QStringLiteral("SQL Loga Kaydedilemedi")) + QStringLiteral("; ") +
                         LogInsertStatement(db->dialect(), true) + u'\r' + exceptionText(e));
    }
}

bool holdsSecretValue(const QString &literal)
{
    return literal.contains(QLatin1String("PASSWORD="), Qt::CaseInsensitive) ||
           literal.contains(QLatin1String("PWD="), Qt::CaseInsensitive);
}

} // namespace

bool TransactionLogSwitchedOff()
{
    return state().off;
}

ElapsedClock SetLongSqlClock(ElapsedClock clock)
{
    // Returns the previous clock, so the caller can put it back.
    ElapsedClock old = std::move(clockSlot());
    clockSlot() = std::move(clock);
    return old;
}

QString LoggableStatement(const QString &sql)
{
    const QString upper = sql.toUpper();
    // When the statement names a sensitive column or a card column anywhere, every literal in it
    // is masked; otherwise only literals that hold PASSWORD= or PWD= are masked.
    const bool secretColumns = IsSensitiveColumn(upper) ||
                               upper.contains(QLatin1String("KREDIKART")) ||
                               upper.contains(QLatin1String("KARTNO"));
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        if (sql[i] != u'\'') {
            out += sql[i];
            continue;
        }
        int j = i + 1;
        QString literal;
        while (j < n) {
            if (sql[j] == u'\'') {
                // A doubled quote inside a literal is one quote of its value and does not end the
                // literal.
                if (j + 1 < n && sql[j + 1] == u'\'') {
                    literal += u'\'';
                    j += 2;
                    continue;
                }
                break;
            }
            literal += sql[j++];
        }
        if (secretColumns || holdsSecretValue(literal))
            out += QStringLiteral("'***'");
        else
            out += sql.mid(i, std::min(j, n - 1) - i + 1);
        // i moves to the closing quote, and the loop's ++i steps past it.
        i = j;
    }
    return out;
}

QString CommaText(const QStringList &items)
{
    // A single empty item gives "" so that it is not read back as an empty list. An item with a
    // space or control character, a double quote or a comma is quoted with its inner quotes
    // doubled: a,b becomes "a,b".
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString &item : items) {
        bool quote = false;
        for (QChar c : item)
            quote = quote || c.unicode() <= u' ' || c == u'"' || c == u',';
        if (quote) {
            QString q = item;
            q.replace(u'"', QLatin1String("\"\""));
            out << u'"' + q + u'"';
        } else {
            out << item;
        }
    }
    return out.join(u',');
}

void TFSDM::CloseTransactionLog(const QString &result, const TransLogError *error)
{
    if (!StartedTramsLog)
        return;
    // The flag drops before the update, so the row is closed at most once even when the update
    // fails.
    StartedTramsLog = false;
    if (state().off)
        return;
    QStringList lines;
    if (error) {
        // Single quotes in the error texts become backticks.
        auto plain = [](QString t) { return t.replace(u'\'', u'`'); };
        lines << QStringLiteral("Number : ") + error->number
              << QStringLiteral("Source : ") + plain(error->source)
              << QStringLiteral("Description : ") + plain(error->description)
              << QStringLiteral("SQLState : ") + plain(error->sqlState);
    }
    try {
        const db::Dialect &d = DBSetup->dialect();
        DBSetup->execute(QStringLiteral("UPDATE TRANSACTION_LOG SET BITIS = :BITIS, SONUC = "
                                        ":SONUC, SONUC_LOG = :SONUC_LOG WHERE %1 = :UUID")
                             .arg(d.identifier(QStringLiteral("UUID"))),
                         {{QStringLiteral("BITIS"), nowToSecond()},
                          {QStringLiteral("SONUC"), result},
                          {QStringLiteral("SONUC_LOG"), CommaText(lines)},
                          {QStringLiteral("UUID"), TransLogId}});
    } catch (const std::exception &e) {
        switchOff(e);
    }
}

void InstallTransactionLogEvents()
{
    TFSDM *m = FSDM;
    if (!m)
        return;
    // The state is reset, so a log switched off in an earlier installation is on again.
    state() = LogState{};
    // Each handler saves the handler already installed and calls it first, so earlier handlers
    // still run before the log's step.
    auto dbWill = m->DB->onWillExecute;
    m->DB->onWillExecute = [dbWill](db::Connection &c, const QString &sql) {
        if (dbWill)
            dbWill(c, sql);
        logStatement(c, sql);
    };
    auto begun = m->DB->onBeginTransComplete;
    m->DB->onBeginTransComplete = [begun](db::Connection &c) {
        if (begun)
            begun(c);
        logBegin(c);
    };
    auto committed = m->DB->onCommitTransComplete;
    m->DB->onCommitTransComplete = [committed](db::Connection &c) {
        if (committed)
            committed(c);
        // FSDM is checked when the event fires rather than captured when the handler is installed.
        if (FSDM)
            FSDM->CloseTransactionLog(QStringLiteral("Commit"));
    };
    auto rolledBack = m->DB->onRollbackTransComplete;
    m->DB->onRollbackTransComplete = [rolledBack](db::Connection &c, const QString &error) {
        if (rolledBack)
            rolledBack(c, error);
        if (!FSDM)
            return;
        // An empty error text means a plain rollback, stored with no error lines.
        if (error.isEmpty()) {
            FSDM->CloseTransactionLog(QStringLiteral("Rollback"));
            return;
        }
        // The dialect's name stands as the error source; the number and the SQL state stay empty.
        const TransLogError e{QString(), c.dialect().name(), error, QString()};
        FSDM->CloseTransactionLog(QStringLiteral("Rollback"), &e);
    };
    auto setupWill = m->DBSetup->onWillExecute;
    // The setup connection's events only time its statements; they add no transaction rows.
    m->DBSetup->onWillExecute = [setupWill](db::Connection &c, const QString &sql) {
        if (setupWill)
            setupWill(c, sql);
        setupStatementStarts(sql);
    };
    auto setupDone = m->DBSetup->onExecuteComplete;
    m->DBSetup->onExecuteComplete = [setupDone](db::Connection &c, const QString &sql) {
        if (setupDone)
            setupDone(c, sql);
        setupStatementEnded(sql);
    };
}

} // namespace nv::core
