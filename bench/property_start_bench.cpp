// property_start_bench: the properties of a chain on one PostgreSQL server, each company a schema
// of one database, as the README's server set-up makes it (the program's role owns the database
// and the schemas and is no superuser; one report login per company). Each property's start is
// the data module's start in a process of its own with its own program folder (Database.ini,
// Deployment.ini), then the link's own tables: timed from a common go to its end.
//
//   property_start_bench [N]           N properties (40) starting together on N empty schemas,
//                                      beside one alone on one empty schema; each round on a new
//                                      database, the two taking turns for NV_BENCH_ROUNDS rounds
//                                      (at least 4); min and median
//   property_start_bench --prepare N DIR   a new database with N empty schemas and their program
//                                      folders DIR/p01 ... (for bench/properties_on_one_server.sh)
//   property_start_bench --drop        the database and the roles gone
//
// The server is the one NV_TEST_PG_HOST, NV_TEST_PG_PORT and NV_TEST_PG_USER (a superuser, which
// makes the roles and the database) name.
#include "bench_rounds.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "pbx/hotel_tables.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

const QString kDatabase = QStringLiteral("santral");
const QString kRole = QStringLiteral("santral");
const QString kPassword = QStringLiteral("santral-bench");

QString schemaOf(int i)
{
    return QStringLiteral("otel%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString reportRoleOf(int i)
{
    return QStringLiteral("santral_rapor_%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString env(const char *name, const char *fallback)
{
    return qEnvironmentVariable(name, QString::fromLatin1(fallback));
}

// A superuser's session on `database` of the server.
QSqlDatabase admin(const QString &database)
{
    const QString name = QStringLiteral("admin_") + database;
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (db.isOpen())
        return db;
    db.setHostName(env("NV_TEST_PG_HOST", "127.0.0.1"));
    db.setPort(qEnvironmentVariableIntValue("NV_TEST_PG_PORT"));
    db.setDatabaseName(database);
    db.setUserName(env("NV_TEST_PG_USER", "postgres"));
    if (!db.open())
        throw nv::Error(QStringLiteral("PostgreSQL: ") + db.lastError().text());
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
    return db;
}

void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw nv::Error(sql + QStringLiteral(": ") + q.lastError().text());
}

// Drops the database (ending its sessions) and closes our session on it.
void dropDatabase()
{
    const QString name = QStringLiteral("admin_") + kDatabase;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    run(admin(env("NV_TEST_PG_DB", "postgres")),
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
}

bool roleExists(const QString &role)
{
    QSqlQuery q(admin(env("NV_TEST_PG_DB", "postgres")));
    q.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    q.addBindValue(role);
    return q.exec() && q.next();
}

// The README's server set-up for `properties` companies, on a new database.
void makeServer(int properties)
{
    QSqlDatabase server = admin(env("NV_TEST_PG_DB", "postgres"));
    if (!roleExists(kRole))
        run(server, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kRole, kPassword));
    dropDatabase();
    run(server, QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8' "
                               "LOCALE_PROVIDER icu ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'")
                    .arg(kDatabase, kRole));
    QSqlDatabase db = admin(kDatabase);
    run(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public"));
    for (int i = 1; i <= properties; ++i) {
        run(db, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %2").arg(schemaOf(i), kRole));
        if (!roleExists(reportRoleOf(i)))
            run(server, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                            .arg(reportRoleOf(i), kPassword));
    }
}

// Property i's program folder: its Database.ini names its schema, its Deployment.ini its
// report login.
QString makeHome(const QString &dir, int i)
{
    const QString home = QDir(dir).filePath(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')));
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    nv::ini::IniFile ini(QDir(home).filePath(QStringLiteral("Database.ini")));
    ini.writeString(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
                    QStringLiteral("1"));
    const QString params = QStringLiteral("SQL Server Params");
    ini.writeString(params, QStringLiteral("Server Name"),
                    QStringLiteral("%1\\%2,%3")
                        .arg(env("NV_TEST_PG_HOST", "127.0.0.1"), kDatabase)
                        .arg(qEnvironmentVariableIntValue("NV_TEST_PG_PORT")));
    ini.writeString(params, QStringLiteral("Login Name"), kRole);
    ini.writeString(params, QStringLiteral("Database Name"), schemaOf(i));
    ini.writeString(params, QStringLiteral("Numeric Pswd Encrypted"), kPassword);
    ini.flush();
    nv::ini::IniFile deployment(QDir(home).filePath(QStringLiteral("Deployment.ini")));
    deployment.writeString(QStringLiteral("PostgreSQL"), QStringLiteral("Database"), kDatabase);
    deployment.writeString(QStringLiteral("Report Connection"), QStringLiteral("Login"),
                           reportRoleOf(i));
    deployment.writeString(QStringLiteral("Report Connection"), QStringLiteral("Password"),
                           kPassword);
    deployment.flush();
    return home;
}

// A property's start in this process: told "go" on standard input, it answers "up <ms>" or
// "failed <text>".
int child()
{
    nv::core::DataModuleValues &v = nv::core::gv();
    v.ModuleSection = QStringLiteral("Hotel");
    v.ModuleCode = QStringLiteral("SANTRAL");
    v.ActiveModule = 4;
    QString box;
    nv::prompt::setHandler([&box](const nv::prompt::Request &r) {
        box = r.text;
        return nv::prompt::Answer::Cancel;
    });
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    QElapsedTimer t;
    t.start();
    try {
        nv::core::CreateDataModule();
        if (!nv::core::FSDM || !nv::core::FSDM->DB || !nv::core::FSDM->DB->isOpen())
            throw nv::Error(box.isEmpty() ? QStringLiteral("no database") : box);
        nv::pbx::EnsureSantralCin(*nv::core::FSDM->DB);
        if (!box.isEmpty())
            throw nv::Error(box);
        std::printf("up %.1f\n", double(t.nsecsElapsed()) / 1e6);
    } catch (const std::exception &e) {
        std::printf("failed %s\n", qPrintable(nv::exceptionText(e).simplified()));
    }
    std::fflush(stdout);
    nv::core::DestroyDataModule();
    return 0;
}

struct Start {
    bench::Samples ms;   // each property's time
    int failed = 0;
    int withStderr = 0;  // properties that wrote to standard error
    int mostWaiting = 0; // most sessions seen waiting on a lock at once
    QMap<QString, int> waitingOn; // the same, by the kind of lock waited on
    QString firstFailure;
    QString firstStderr;
};

// The properties `indices` starting together in their folders below `dir`.
Start runTogether(const QString &dir, const std::vector<int> &indices)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i : indices) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("SANTRAL_HOME"), makeHome(dir, i));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir); // no note of Qt's own
        p->setProcessEnvironment(e);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        children.push_back(std::move(p));
    }
    for (auto &p : children)
        while (!p->canReadLine() && p->state() != QProcess::NotRunning)
            p->waitForReadyRead(100);
    for (auto &p : children)
        p->readLine();
    QSqlDatabase server = admin(env("NV_TEST_PG_DB", "postgres"));
    for (auto &p : children)
        p->write("go\n");
    Start s;
    size_t answered = 0;
    std::vector<bool> done(children.size());
    QSqlQuery waiting(server);
    while (answered < children.size()) {
        if (waiting.exec(QStringLiteral("SELECT wait_event, count(*) FROM pg_stat_activity "
                                        "WHERE wait_event_type = 'Lock' AND datname = '%1' "
                                        "GROUP BY wait_event")
                             .arg(kDatabase))) {
            int all = 0;
            while (waiting.next()) {
                const int n = waiting.value(1).toInt();
                int &most = s.waitingOn[waiting.value(0).toString()];
                most = std::max(most, n);
                all += n;
            }
            s.mostWaiting = std::max(s.mostWaiting, all);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (size_t i = 0; i < children.size(); ++i) {
            QProcess &p = *children[i];
            if (done[i] || (!p.canReadLine() && p.state() != QProcess::NotRunning))
                continue;
            done[i] = true;
            ++answered;
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("up ")) {
                s.ms.add(line.mid(3).toDouble());
            } else {
                ++s.failed;
                if (s.firstFailure.isEmpty())
                    s.firstFailure = QString::fromUtf8(line.isEmpty() ? "no answer" : line);
            }
        }
        QThread::msleep(10);
    }
    for (auto &p : children) {
        p->closeWriteChannel();
        p->waitForFinished(-1);
        const QByteArray err = p->readAllStandardError().trimmed();
        if (!err.isEmpty() && ++s.withStderr == 1)
            s.firstStderr = QString::fromUtf8(err.split('\n').front());
    }
    return s;
}

// `properties` starting together on a new database; with `setupMade`, once another property's
// start has made the setup schema that every company shares.
Start startTogether(int properties, bool setupMade)
{
    makeServer(properties + 1);
    QTemporaryDir dir;
    if (setupMade) {
        const Start first = runTogether(dir.path(), {properties + 1});
        if (first.failed)
            return first;
    }
    std::vector<int> indices(static_cast<size_t>(properties));
    std::iota(indices.begin(), indices.end(), 1);
    return runTogether(dir.path(), indices);
}

int startBench(int properties)
{
    std::printf("%d properties on one server (database %s on %s:%d), each its own schema and "
                "program folder; the data module's start and the link's tables\n",
                properties, qPrintable(kDatabase), qPrintable(env("NV_TEST_PG_HOST", "127.0.0.1")),
                qEnvironmentVariableIntValue("NV_TEST_PG_PORT"));
    int failed = 0, withStderr = 0;
    QString firstFailure, firstStderr;
    const auto take = [&](const Start &s) {
        failed += s.failed;
        withStderr += s.withStderr;
        if (firstFailure.isEmpty())
            firstFailure = s.firstFailure;
        if (firstStderr.isEmpty())
            firstStderr = s.firstStderr;
    };
    for (const bool setupMade : {false, true}) {
        std::printf(setupMade ? " on a database whose setup schema one start made already:\n"
                              : " on a new database (one of the starts makes the setup schema, "
                                "the others wait for it):\n");
        bench::Samples alone, last, median;
        int mostWaiting = 0, aloneWaiting = 0;
        QMap<QString, int> waitingOn;
        bench::alternate(
            bench::rounds(),
            [&] {
                const Start s = startTogether(1, setupMade);
                alone.add(s.ms.min());
                aloneWaiting = std::max(aloneWaiting, s.mostWaiting);
                take(s);
            },
            [&] {
                const Start s = startTogether(properties, setupMade);
                if (!s.ms.v.empty())
                    last.add(*std::max_element(s.ms.v.begin(), s.ms.v.end()));
                median.add(s.ms.median());
                mostWaiting = std::max(mostWaiting, s.mostWaiting);
                for (auto it = s.waitingOn.cbegin(); it != s.waitingOn.cend(); ++it)
                    waitingOn[it.key()] = std::max(waitingOn.value(it.key()), it.value());
                take(s);
            });
        bench::print("one alone on an empty schema", alone);
        bench::print(qPrintable(QStringLiteral("%1 together, the last up").arg(properties)), last);
        bench::print(qPrintable(QStringLiteral("%1 together, their median").arg(properties)),
                     median);
        std::printf("  ratio last of %d / one alone, medians: %.2f (goal <= 2); %d cores\n",
                    properties, last.median() / std::max(1.0, alone.median()),
                    QThread::idealThreadCount());
        std::printf("  most sessions seen waiting on a lock at once (sampled every 10 ms): %d "
                    "together, %d alone\n",
                    mostWaiting, aloneWaiting);
        // "transactionid" and "tuple" are the rows programs take turns by; "extend" is the
        // server growing a catalogue's file for the tables made at once.
        QStringList kinds;
        for (auto it = waitingOn.cbegin(); it != waitingOn.cend(); ++it)
            kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        std::printf("  by the lock waited on (most at once): %s\n",
                    kinds.isEmpty() ? "none" : qPrintable(kinds.join(QStringLiteral(", "))));
    }
    std::printf("  starts that wrote to standard error: %d%s%s\n", withStderr,
                firstStderr.isEmpty() ? "" : ", the first line: ", qPrintable(firstStderr));
    std::printf("  starts that failed: %d%s%s\n", failed,
                firstFailure.isEmpty() ? "" : ", the first: ", qPrintable(firstFailure));
    dropDatabase();
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return child();
    if (qEnvironmentVariableIntValue("NV_TEST_PG_PORT") <= 0) {
        std::printf("PostgreSQL: skipped (NV_TEST_PG_* do not name a server)\n");
        return 0;
    }
    try {
        if (args.value(0) == QLatin1String("--prepare") && args.size() == 3) {
            const int n = args.value(1).toInt();
            makeServer(n);
            for (int i = 1; i <= n; ++i)
                std::printf("%s\n", qPrintable(makeHome(args.value(2), i)));
            return 0;
        }
        if (args.value(0) == QLatin1String("--drop")) {
            dropDatabase();
            QSqlDatabase server = admin(env("NV_TEST_PG_DB", "postgres"));
            for (int i = 1; roleExists(reportRoleOf(i)); ++i)
                run(server, QStringLiteral("DROP ROLE %1").arg(reportRoleOf(i)));
            if (roleExists(kRole))
                run(server, QStringLiteral("DROP ROLE %1").arg(kRole));
            return 0;
        }
        return startBench(args.isEmpty() ? 40 : std::max(1, args.value(0).toInt()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "property_start_bench: %s\n", qPrintable(nv::exceptionText(e)));
        return 1;
    }
}
