/*
 * Wraps the data module's shared scratch datasets (q, q2 to q6, qL and the report datasets) in
 * runners, openers and lookups that take SQL text, bind parameters, set time-outs and handle
 * failures by a policy chosen per caller. Each runner is one Runner value that fixes how the text
 * is classed as a SELECT, when the time-out setting applies, and what a failed open or execute
 * does. A SELECT is opened on the dataset; any other text is executed on the connection. A lost
 * connection is closed without a message, so the next statement reconnects. The literal helpers
 * follow the main connection's dialect, and ScopedQueryTimeout overrides the time-out setting
 * through one file-level value while it lives.
 */
#include "core/data/sql_helpers.h"

#include "core/data/connections.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "platform/app_folder.h"
#include "platform/db/db_error.h"
#include "platform/outside_file.h"
#include "platform/text/formats.h"

#include <functional>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QSaveFile>
#include <cerrno>
#include <cmath>

namespace nv::core {

namespace {

const QDate TimeBaseDate(1899, 12, 30);


// A null connection means the main connection; the runners and openers that take an optional
// connection all pass through here.
db::Connection *orMain(db::Connection *c)
{
    return c ? c : &MainConnection();
}

QString queryFailedText(const QString &message)
{
    return Translate(QStringLiteral("Query Calismadi")) + QStringLiteral(" : ") + message;
}

// Only a DbError can report a lost connection; any other exception type is treated as an ordinary
// failure.
bool isConnectionLost(const std::exception &e)
{
    auto *dbe = dynamic_cast<const db::DbError *>(&e);
    return dbe && dbe->isConnectionLost();
}

// A lost connection is closed without a message, so that the next statement reconnects;
// any other failure goes to the error policy. The connection closed is the one that failed.
void ruleA(const std::exception &e, db::Connection *c)
{
    if (isConnectionLost(e)) {
        if (c)
            c->close();
        return;
    }
    HandleError(queryFailedText(exceptionText(e)));
}

// Runs the text on a scratch dataset: a SELECT is opened there, any other text is executed on
// the connection.
struct Runner
{
    // How the text is classed as a SELECT: as written, with isSelectText's second argument true,
    // or trimmed first and then with that argument true.
    enum class Test { AsWritten, UpperCased, TrimmedUpperCased };
    // WhenDbName applies the time-out only once the global values hold a database name.
    enum class Timeout { None, Always, WhenDbName };
    // On a failed open: rule A, rule A followed by the error policy with the bare text, nothing at
    // all, or an information message.
    enum class OpenFailure { RuleA, RuleAThenHandle, Ignore, Information };
    // On a failed execute: the error policy with the statement appended, a trace line, or the
    // exception passed on to the caller.
    enum class ExecFailure { HandleWithText, Trace, Propagate };

    Test test;
    Timeout timeout;
    OpenFailure openFailure;
    ExecFailure execFailure;

    void run(TDDSet *ds, db::Connection *c, const QString &text,
             const db::Params &params = {}) const
    {
        SqlWaitCursor cursor;
        // The dataset is closed before its parameters, connection and text change, so the previous
        // result set is gone before the new text is set.
        ds->close();
        ds->params() = params;
        ds->setConnection(c);
        ds->setCommandText(text);
        bool select = false;
        switch (test) {
        case Test::AsWritten: select = db::isSelectText(text, false); break;
        case Test::UpperCased: select = db::isSelectText(text, true); break;
        case Test::TrimmedUpperCased: select = db::isSelectText(text.trimmed(), true); break;
        }
        // The time-out goes to the dataset for a SELECT and to the connection for anything else,
        // because only the connection runs the non-SELECT text; with the setting at its default of
        // 300, that is the limit in seconds.
        if (timeout == Timeout::Always
            || (timeout == Timeout::WhenDbName && !gv().DbName.isEmpty())) {
            const int seconds = QueryTimeoutSetting();
            if (select)
                ds->setCommandTimeout(seconds);
            else
                c->setCommandTimeout(seconds);
        }
        // Non-SELECT text skips the dataset and goes straight to the connection, with the same
        // parameters.
        if (select)
            openSelect(ds, c);
        else
            execute(c, text, params);
    }

private:
    void openSelect(TDDSet *ds, db::Connection *c) const
    {
        try {
            ds->open();
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            switch (openFailure) {
            case OpenFailure::RuleA: ruleA(e, c); break;
            // After rule A, the error policy is also called with the bare text: a failure that is
            // not a lost connection therefore reaches the policy twice, once with the query-failed
            // prefix and once without it.
            case OpenFailure::RuleAThenHandle:
                ruleA(e, c);
                HandleError(exceptionText(e));
                break;
            case OpenFailure::Ignore: break;
            case OpenFailure::Information: ShowMsg(queryFailedText(exceptionText(e))); break;
            }
        }
    }

    void execute(db::Connection *c, const QString &text, const db::Params &params) const
    {
        // Propagate runs the statement with no catch, so Abort and database errors alike reach the
        // caller.
        if (execFailure == ExecFailure::Propagate) {
            c->execute(text, params);
            return;
        }
        try {
            c->execute(text, params);
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            if (execFailure == ExecFailure::HandleWithText)
                HandleError(exceptionText(e) + u' ' + text);
            else
                SqlTrace(QStringLiteral("***********************          Hata : ")
                         + exceptionText(e) + u'\r' + text);
        }
    }
};

// The runner for q2 to q4: the text is tested as written, the time-out always applies, a failed
// open is shown as information, and a failed execute is thrown to the caller.
constexpr Runner QRunner{Runner::Test::AsWritten, Runner::Timeout::Always,
                         Runner::OpenFailure::Information, Runner::ExecFailure::Propagate};
// The same policy without any time-out, used for q5 and q6.
constexpr Runner QRunnerNoTimeout{Runner::Test::AsWritten, Runner::Timeout::None,
                                  Runner::OpenFailure::Information,
                                  Runner::ExecFailure::Propagate};

// Opens the text on a report dataset; true when a row came back. A failure goes to `onFailure`
// (rule A when none is given).
bool openReport(TDDSet *ds, const QString &text, db::Connection *c,
                const std::function<void(const std::exception &)> &onFailure = {},
                const db::Params &params = {})
{
    SqlWaitCursor cursor;
    ds->close();
    ds->params() = params;
    ds->setConnection(c);
    ds->setCommandText(text);
    try {
        ds->open();
        // True only when the open gave at least one row; after a failure the handler runs and the
        // result is false.
        return !ds->isEmpty();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (onFailure)
            onFailure(e);
        else
            ruleA(e, c);
        return false;
    }
}

// Lookups read qL forward only; afterwards it is closed and back on a static cursor, so that
// the next user of qL finds the cursor it expects.
class LookupCursor
{
public:
    LookupCursor() : m_ds(DataModule().qL)
    {
        // qL is closed before its cursor kind changes.
        m_ds->close();
        m_ds->setForwardOnly(true);
    }
    // The destructor runs on every exit, including a thrown failure, so qL returns to a static
    // cursor whatever the lookup did.
    ~LookupCursor()
    {
        m_ds->close();
        m_ds->setForwardOnly(false);
    }
    LookupCursor(const LookupCursor &) = delete;
    LookupCursor &operator=(const LookupCursor &) = delete;

    // The first column of the first row, or null when there is none.
    db::Field *firstValue(const QString &text, db::Connection *c,
                          const db::Params &params = {}) const
    {
        // RunSqlL reports its own failures (rule A, then the error policy), so an inactive or
        // empty dataset afterwards simply means there is no value.
        RunSqlL(text, c, params);
        // A failed open, an empty result and a non-SELECT text (executed on the connection,
        // leaving qL closed) all give null.
        if (!m_ds->isActive() || m_ds->eof() || m_ds->fieldCount() == 0)
            return nullptr;
        return m_ds->fields(0);
    }

private:
    TDDSet *m_ds;
};

QString folder(const QString &name)
{
    return AppFolder(name);
}

} // namespace

// --- literals --------------------------------------------------------------------------------

const db::Dialect &LiteralDialect()
{
    // The main connection's dialect is used only once it has a connection string; before that,
    // SqlServerMode picks PostgreSQL, and SQLite otherwise.
    if (FSDM && FSDM->DB && !FSDM->DB->connectionString().isEmpty())
        return FSDM->DB->dialect();
    return db::Dialect::of(gv().SqlServerMode ? db::Backend::PostgreSQL : db::Backend::SQLite);
}

QString SqlQuote(const QString &text)
{
    // Each single quote is doubled and the whole is wrapped in quotes: it's becomes 'it''s'.
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString SqlLikePrefix(const QString &prefix)
{
    QString escaped;
    escaped.reserve(prefix.size() + 2);
    // Example: the prefix 50%_ becomes '50\%\_%' ESCAPE '\'. The backslash is escaped as well, so
    // a backslash in the prefix cannot escape the character after it.
    for (const QChar c : prefix) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return SqlQuote(escaped + u'%') + QStringLiteral(" ESCAPE '\\'");
}

QString DateTimeSqlLiteral(const QDateTime &value)
{
    // Both back ends read 'yyyy-mm-dd hh:mm:ss'; PostgreSQL does not read the mm.dd.yyyy form
    // reliably (it depends on DateStyle).
    return LiteralDialect().dateTimeLiteral(value);
}

QString DateSqlLiteral(const QDateTime &value)
{
    return LiteralDialect().dateLiteral(value.date());
}

QString DateSqlLiteral(const QDate &value)
{
    return LiteralDialect().dateLiteral(value);
}

QString TimeSqlLiteral(const QString &delphiFormat, const QDateTime &value)
{
    // Times are kept on the time base date on both back ends (a timestamp on PostgreSQL, which
    // cannot compare a bare '08:05:09' with one). A format that gives a plain time decides the
    // precision; any other format gives the value as it formats it, on both back ends.
    const QString formatted = fmt::formatDateTime(delphiFormat, value);
    QTime t;
    // The formatted text is tried as H:mm:ss, then H:mm, then H:mm:ss.zzz; the first form that
    // parses wins.
    for (const char *f : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
        t = QTime::fromString(formatted.trimmed(), QLatin1String(f));
        if (t.isValid())
            break;
    }
    // A text that is not a plain time, such as one with a date or an AM/PM mark, parses with none
    // of the forms and is quoted as it was formatted.
    if (!t.isValid())
        return SqlQuote(formatted);
    // Milliseconds are dropped, so 08:05:09.250 and 08:05:09 give the same literal.
    t = QTime(t.hour(), t.minute(), t.second());
    return u'\'' + db::Dialect::sqliteDateText(QDateTime(TimeBaseDate, t)) + u'\'';
}

QString FloatToDotText(double value)
{
    // NaN and the infinities have no SQL numeric literal, so they are refused.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(value));
    // Fifteen significant digits, then any comma is replaced by a dot: 1234.5 gives 1234.5, and
    // 1e20 gives 1e+20.
    QString s = QString::number(value, 'g', 15);
    s.replace(u',', u'.');
    return s;
}

QDate ParseDateDMY(const QString &text)
{
    // Only fixed positions are read: the day from characters 1 and 2, the month from 4 and 5, the
    // year from 7 to 10. The separators are not checked, and anything after the tenth character is
    // ignored.
    const auto number = [&](int from, int length, int &out) {
        const QString part = text.mid(from, length);
        // A text too short for a part fails this length test, so short input ends in the error
        // below.
        if (part.size() != length)
            return false;
        for (QChar ch : part)
            if (ch < u'0' || ch > u'9')
                return false;
        out = part.toInt();
        return true;
    };
    int day = 0, month = 0, year = 0;
    QDate d;
    if (number(0, 2, day) && number(3, 2, month) && number(6, 4, year))
        d = QDate(year, month, day);
    if (!d.isValid())
        throw Error(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

QDate FirstDayOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate FirstDayOfYear(const QDate &d)
{
    return QDate(d.year(), 1, 1);
}

QDate LastDayOfYear(const QDate &d)
{
    return QDate(d.year(), 12, 31);
}

QDate LastDayOfMonth(const QDate &d)
{
    // daysInMonth accounts for leap years, so February ends on the 29th in a leap year.
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// --- runners ---------------------------------------------------------------------------------

namespace {
// Zero means no override. ScopedQueryTimeout saves the previous value and restores it, so nested
// scopes unwind in order.
int g_timeoutOverride = 0;
}

ScopedQueryTimeout::ScopedQueryTimeout(int seconds) : m_previous(g_timeoutOverride)
{
    g_timeoutOverride = seconds;
}

ScopedQueryTimeout::~ScopedQueryTimeout()
{
    g_timeoutOverride = m_previous;
}

int QueryTimeoutSetting()
{
    const QString text =
        ReadConfig(QStringLiteral("Raporlar"), QStringLiteral("Zaman Asimi Suresi"),
                   QStringLiteral("300"));
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok || seconds < 0)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // Only a positive override wins: an override of 10 with the setting at 300 gives 10, and an
    // override of 0 gives 300.
    return g_timeoutOverride > 0 ? g_timeoutOverride : seconds;
}

void RunSql(const QString &text, db::Connection *connection)
{
    // The q runner: upper-cased SELECT test, the time-out only once a database name is set, a lost
    // connection closed quietly, and other failures sent to the error policy together with the
    // statement.
    constexpr Runner r{Runner::Test::UpperCased, Runner::Timeout::WhenDbName,
                       Runner::OpenFailure::RuleA, Runner::ExecFailure::HandleWithText};
    r.run(DataModule().q, orMain(connection), text);
}

void RunSqlL(const QString &text, db::Connection *connection, const db::Params &params)
{
    // The qL runner used by the lookups: the text is trimmed and upper-cased for the SELECT test,
    // and no time-out applies.
    constexpr Runner r{Runner::Test::TrimmedUpperCased, Runner::Timeout::None,
                       Runner::OpenFailure::RuleAThenHandle, Runner::ExecFailure::HandleWithText};
    r.run(DataModule().qL, orMain(connection), text, params);
}

void RunSqlQuiet(const QString &text, db::Connection *connection)
{
    // A failed open is dropped and a failed execute goes only to the trace hook, which records
    // nothing, so no SQL failure is reported from here.
    constexpr Runner r{Runner::Test::AsWritten, Runner::Timeout::None,
                       Runner::OpenFailure::Ignore, Runner::ExecFailure::Trace};
    r.run(DataModule().q, orMain(connection), text);
}

void RunSqlQ2(const QString &text)
{
    RunSqlQ2(text, {});
}

void RunSqlQ2(const QString &text, const db::Params &params)
{
    // Always runs on the main connection; these runners take no connection argument.
    QRunner.run(DataModule().q2, &MainConnection(), text, params);
}

void RunSqlQ3(const QString &text)
{
    QRunner.run(DataModule().q3, &MainConnection(), text);
}

void RunSqlQ4(const QString &text)
{
    RunSqlQ4(text, {});
}

void RunSqlQ4(const QString &text, const db::Params &params)
{
    QRunner.run(DataModule().q4, &MainConnection(), text, params);
}

void RunSqlQ5(const QString &text)
{
    QRunnerNoTimeout.run(DataModule().q5, &MainConnection(), text);
}

void RunSqlQ6(const QString &text)
{
    QRunnerNoTimeout.run(DataModule().q6, &MainConnection(), text);
}

// --- openers ---------------------------------------------------------------------------------

bool OpenReportQuery(const QString &text, db::Connection *connection)
{
    return openReport(DataModule().qRapor, text, orMain(connection));
}

bool OpenReportQuery2(const QString &text)
{
    return OpenReportQuery2(text, {});
}

bool OpenReportQuery2(const QString &text, const db::Params &params)
{
    return openReport(DataModule().qRapor2, text, &MainConnection(), {}, params);
}

bool OpenDateQuery(const QString &text)
{
    return openReport(DataModule().qRaporTarih, text, &MainConnection());
}

bool SqlHasRows(const QString &text)
{
    // A failure only shows its text on the status line: the caller gets false, no box appears, and
    // rule A does not close the connection.
    return openReport(DataModule().qRapor, text, &MainConnection(), [](const std::exception &e) {
        ShowStatus(exceptionText(e));
    });
}

bool OpenQueryInto(TDDSet *&dataset, const QString &text, db::Connection *connection)
{
    TFSDM &m = DataModule();
    db::Connection *c = orMain(connection);
    SqlWaitCursor cursor;
    // The setting is read before anything changes, so a bad setting throws while the dataset is
    // still untouched.
    const int seconds = QueryTimeoutSetting();
    // A null dataset is created here as a child of the data module and handed back to the caller
    // through the reference.
    if (!dataset)
        dataset = new TDDSet(&m);
    dataset->close();
    dataset->setConnection(c);
    dataset->setCommandText(text);
    dataset->setCommandTimeout(seconds);
    try {
        dataset->open();
        return !dataset->isEmpty();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // Closing drops an open transaction without a word; keep the connection then (the
        // layer has closed it already when it was lost).
        if (!c->inTransaction())
            c->close();
        HandleError(exceptionText(e));
        return false;
    }
}

// --- lookups ---------------------------------------------------------------------------------

QString SqlLookup(const QString &text, db::Connection *connection, const db::Params &params)
{
    try {
        LookupCursor lookup;
        const db::Field *f = lookup.firstValue(text, connection, params);
        // No row gives an empty string, which cannot be told apart from a stored empty value.
        return f ? f->asString() : QString();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // The message names the database of the given connection, or of the data module's main one
        // when none was given.
        const db::Connection *c = connection ? connection : (FSDM ? FSDM->DB : nullptr);
        const QString name = c ? DatabaseNameOf(*c) : QString();
        HandleError(QStringLiteral("DB : ") + name + QStringLiteral(" SQLLookup: ") + text
                    + u' ' + exceptionText(e));
        return {};
    }
}

QDateTime SqlLookupDate(const QString &text, db::Connection *connection)
{
    try {
        LookupCursor lookup;
        const db::Field *f = lookup.firstValue(text, connection);
        return f ? f->asDateTime() : QDateTime();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        HandleError(QStringLiteral("SQLLookup: ") + text + u' ' + exceptionText(e));
        return {};
    }
}

int SqlLookupInt(const QString &text)
{
    try {
        LookupCursor lookup;
        const db::Field *f = lookup.firstValue(text, nullptr);
        // No row gives 0, and so does a failure, after its text is shown as a message.
        return f ? f->asInteger() : 0;
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        ShowMsg(exceptionText(e));
        return 0;
    }
}

// --- ad hoc queries --------------------------------------------------------------------------

namespace {
std::unique_ptr<TDDSet> adHocQuery(const QString &text, db::Connection *connection)
{
    db::Connection *c = orMain(connection);
    auto ds = std::make_unique<TDDSet>();
    // Unlike the scratch runners, each ad hoc query gets a fresh dataset with a fixed command
    // time-out of 3000 in place of the setting, and opens the connection when it is closed.
    ds->setCommandTimeout(3000);
    if (!c->isOpen())
        c->open();
    ds->setConnection(c);
    ds->setCommandText(text);
    return ds;
}
} // namespace

std::unique_ptr<TDDSet> OpenAdHocQuery(const QString &text, db::Connection *connection)
{
    SqlWaitCursor cursor;
    auto ds = adHocQuery(text, connection);
    ds->open();
    return ds;
}

int ExecAdHocQuery(const QString &text, db::Connection *connection)
{
    SqlWaitCursor cursor;
    auto ds = adHocQuery(text, connection);
    // Returns what execSql reports; the dataset is destroyed when the function returns.
    return ds->execSql();
}

// --- folders ---------------------------------------------------------------------------------

QString AppFolder(const QString &name)
{
    return ensureProgramFolder(name);
}

QString FR3Folder()
{
    // The names of the FR3, FRF and RPR folders come from the global values; the other folders
    // have fixed names.
    return folder(gv().Fr3FolderName);
}

QString FRFFolder()
{
    return folder(gv().FrfFolderName);
}

QString RPRFolder()
{
    return folder(gv().RprFolderName);
}

QString RPRTSRFolder()
{
    return folder(QStringLiteral("RPRTSR"));
}

QString TSRFolder()
{
    return folder(QStringLiteral("TSR"));
}

QString DBSQLFolder()
{
    return folder(QStringLiteral("DBSQL"));
}

QString OPTFolder()
{
    return folder(QStringLiteral("OPT"));
}

QString ExportFolder()
{
    return folder(QStringLiteral("EXPORT"));
}

// --- utilities -------------------------------------------------------------------------------

void CopyFileTo(const QString &source, const QString &target)
{
    // The copy goes to a temporary file that replaces the target at the end, so a failed copy
    // (or a target that is the source itself) leaves the target as it was.
    QFile in(source);
    try {
        // A source that cannot be opened is reported with the standard no-such-file text; a
        // refused file (not regular, or too large) is reported with the refusal's own message.
        if (!openOutsideFile(in, MaxDocumentFileBytes)) {
            ShowMsg(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(source, qt_error_string(ENOENT)));
            return;
        }
    } catch (const FileRefused &e) {
        ShowMsg(e.message());
        return;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        ShowMsg(QStringLiteral("Cannot create file \"%1\". %2").arg(target, out.errorString()));
        return;
    }
    while (!in.atEnd()) {
        // The file is copied in 64 KiB chunks, so a large file is never held in memory at once.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            ShowMsg(QStringLiteral("Cannot read file \"%1\". %2").arg(source, in.errorString()));
            return;
        }
        if (out.write(chunk) != chunk.size()) {
            // The error text is taken before the write is cancelled, and that text is the one
            // reported.
            const QString why = out.errorString();
            out.cancelWriting();
            ShowMsg(QStringLiteral("Cannot write file \"%1\". %2").arg(target, why));
            return;
        }
    }
    // Only commit replaces the target; until then the target is untouched.
    if (!out.commit())
        ShowMsg(QStringLiteral("Cannot write file \"%1\". %2").arg(target, out.errorString()));
}

bool HasPublishedProperty(const QObject *component, const QString &name)
{
    if (!component || name.isEmpty())
        return false;
    const QMetaObject *mo = component->metaObject();
    // The name is compared without regard to case against every property of the meta-object;
    // propertyCount includes the inherited ones.
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (name.compare(QLatin1String(mo->property(i).name()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

SqlWaitCursor::SqlWaitCursor()
{
    // Only a GUI application has a cursor to change. In a console run the cursor is left alone and
    // m_set stays false, so the destructor restores nothing.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

SqlWaitCursor::~SqlWaitCursor()
{
    // The override is restored once for each one set, which keeps Qt's override stack balanced
    // across nested scopes.
    if (m_set && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void SqlTrace(const QString &)
{
    // The trace switch is off in this system.
}

} // namespace nv::core
