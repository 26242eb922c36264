/*
 * Starts a private cupsd for the tests and records the bytes it sends to its printers. instance()
 * makes a single attempt per process: start() writes cupsd.conf, cups-files.conf and printers.conf
 * into a temporary folder, with every queue's device pointing at the RawListener's loopback port.
 * It then forks and execs the daemon, sets CUPS_SERVER to the daemon's Unix socket and polls until
 * that socket accepts a connection. The listener's thread stores each connection's bytes as one
 * job under a mutex and wakes waitFor(). jobs(), waitForJobs() and clearJobs() forward to the
 * listener, and the destructor sends SIGTERM and reaps the child.
 */
#include "cups_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cstring>
#include <dlfcn.h>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <atomic>
#include <condition_variable>

namespace nvtest {

namespace {

// start() checks that this file exists before forking, so its absence gives "no cupsd" rather than
// a child that exits with 127.
const char *const kCupsd = "/usr/sbin/cupsd";

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// libcups keeps the server it read first: when the program asked it (Qt's print support does,
// for any printer) before the daemon started, it is told the daemon's socket.
void tellLoadedCups()
{
    // RTLD_NOLOAD returns a handle only when libcups is already in the process and never loads it,
    // so a program that never touched libcups is left alone; dlclose drops the reference this call
    // took.
    void *cups = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups)
        return;
    using SetServer = void (*)(const char *);
    // The symbol is looked up by name, so the test program needs no link against libcups.
    if (auto set = reinterpret_cast<SetServer>(::dlsym(cups, "cupsSetServer")))
        set(qgetenv("CUPS_SERVER").constData());
    ::dlclose(cups);
}

// Serves as the readiness probe: connect succeeds only once cupsd listens on the path; the socket
// is closed at once either way.
bool socketAnswers(const QString &path)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // a{} zeroed the array and only size-1 bytes are copied, so sun_path stays NUL-terminated.
    std::strncpy(a.sun_path, p.constData(), sizeof(a.sun_path) - 1);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
    ::close(s);
    return ok;
}

} // namespace

// Accepts one connection after another; each connection's bytes are one job.
class RawListener
{
public:
    bool listen()
    {
        // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads
        // back into m_port before the thread starts.
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            return false;
        int one = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0
            || ::listen(m_socket, 8) != 0)
            return false;
        socklen_t len = sizeof(a);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        // The thread uses this object; the destructor joins it, so the listener must not be moved
        // or outlive its owner's use.
        m_thread = std::thread([this] { run(); });
        return true;
    }
    // Shutting down the listening socket makes a blocked accept() fail, which ends run();
    // joinable() covers a listen() that failed before the thread was started.
    ~RawListener()
    {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    QList<QByteArray> jobs() const
    {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }
    // The predicate is checked under the lock before waiting, so it returns true at once when
    // enough jobs are already stored; counts run from the last clear(), e.g. count 2 with one
    // stored job waits for one more closed connection.
    bool waitFor(int count, int ms) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                                  [&] { return m_jobs.size() >= count; });
    }
    // Does not notify: a waiter keeps waiting and now counts from zero.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_jobs.clear();
    }

private:
    // Each accepted connection is read until EOF or a read error, so a job is complete only when
    // the sender closes; an error from accept(), including the one after shutdown, ends the
    // thread.
    void run()
    {
        while (!m_stop) {
            const int c = ::accept(m_socket, nullptr, nullptr);
            if (c < 0)
                return;
            QByteArray data;
            char buf[65536];
            for (;;) {
                const ssize_t n = ::read(c, buf, sizeof(buf));
                if (n <= 0)
                    break;
                data.append(buf, n);
            }
            ::close(c);
            // The lock covers only the append and the notify, not the blocking reads.
            std::lock_guard lock(m_mutex);
            m_jobs << data;
            m_changed.notify_all();
        }
    }

    int m_socket = -1;
    int m_port = 0;
    // Atomic because the destructor writes it from another thread while run() reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<QByteArray> m_jobs;
};

struct CupsServer::Impl
{
    // The folder name gets a random suffix in the system temp folder; members are destroyed in
    // reverse, so the listener stops before the folder goes.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/nvcups-XXXXXX")};
    RawListener listener;
    // -1 means there is no child to stop; start() resets it once the child has been reaped.
    pid_t pid = -1;
};

const QStringList &CupsServer::queues()
{
    // The order matters: start() makes the first queue the default printer.
    static const QStringList q{QStringLiteral("Santral_Raw"), QStringLiteral("Santral_Yedek")};
    return q;
}

// Only the first call tries to start; after a failure every later call returns null with the same
// stored reason. The static unique_ptr stops the daemon at program exit.
CupsServer *CupsServer::instance(QString *why)
{
    static std::unique_ptr<CupsServer> server;
    static bool tried = false;
    static QString reason;
    if (!tried) {
        tried = true;
        // The constructor is private, so make_unique cannot reach it.
        std::unique_ptr<CupsServer> s(new CupsServer);
        if (s->start(&reason)) {
            server = std::move(s);
            tellLoadedCups();
        }
    }
    if (!server && why)
        *why = reason;
    return server.get();
}

// On a timeout d->pid stays set, so destroying the discarded instance in instance() kills and
// reaps the daemon.
bool CupsServer::start(QString *why)
{
    if (!QFile::exists(QLatin1String(kCupsd))) {
        *why = QStringLiteral("no cupsd");
        return false;
    }
    d = std::make_unique<Impl>();
    if (!d->dir.isValid() || !d->listener.listen()) {
        *why = QStringLiteral("no folder or listener");
        return false;
    }
    const QString root = d->dir.path();
    // The daemon's helpers run as its own user and must reach the spool.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::ExeOther);
    for (const char *sub : {"spool", "cache", "state", "log", "tmp"})
        QDir(root).mkpath(QLatin1String(sub));
    const QString socket = root + QStringLiteral("/cups.sock");
    writeText(root + QStringLiteral("/cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                             "DefaultAuthType None\nMaxJobs 0\nPreserveJobHistory Yes\n"
                             "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                             "<Policy default>\nJobPrivateAccess all\nJobPrivateValues none\n"
                             "SubscriptionPrivateAccess all\nSubscriptionPrivateValues none\n"
                             "<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                  .arg(socket));
    // Every path the daemon writes to lies under the temporary folder.
    writeText(root + QStringLiteral("/cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                             "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n")
                  .arg(root));
    QString printers;
    for (const QString &q : queues()) {
        // For example Santral_Raw becomes <DefaultPrinter Santral_Raw> and Santral_Yedek <Printer
        // Santral_Yedek>; both use the same listener, so jobs from either queue end up in one
        // list.
        const QString tag = q == queues().first() ? QStringLiteral("DefaultPrinter")
                                                  : QStringLiteral("Printer");
        printers += QStringLiteral("<%1 %2>\nDeviceURI socket://127.0.0.1:%3\nState Idle\n"
                                   "Accepting Yes\n</%1>\n")
                        .arg(tag, q)
                        .arg(d->listener.port());
    }
    writeText(root + QStringLiteral("/printers.conf"), printers);

    // Built before fork so the child only calls prctl, getppid and exec.
    const QByteArray conf = QFile::encodeName(root + QStringLiteral("/cupsd.conf"));
    const QByteArray files = QFile::encodeName(root + QStringLiteral("/cups-files.conf"));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The daemon goes with the test program, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the child has already been reparented and
        // would never get the signal.
        if (::getppid() != parent)
            ::_exit(1);
        ::execl(kCupsd, kCupsd, "-f", "-c", conf.constData(), "-s", files.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        *why = QStringLiteral("fork failed");
        return false;
    }
    d->pid = pid;
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    // Up to 20 s, polled every 50 ms.
    const QDeadlineTimer deadline(20000);
    while (!socketAnswers(socket)) {
        int status = 0;
        // Clearing pid after the reap keeps the destructor from signalling a pid that may have
        // been reused.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            d->pid = -1;
            *why = QStringLiteral("cupsd ended at start");
            return false;
        }
        if (deadline.hasExpired()) {
            *why = QStringLiteral("cupsd did not answer");
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

CupsServer::~CupsServer()
{
    // Blocks until the daemon exits after SIGTERM.
    if (d && d->pid > 0) {
        ::kill(d->pid, SIGTERM);
        int status = 0;
        ::waitpid(d->pid, &status, 0);
    }
}

QList<QByteArray> CupsServer::jobs() const
{
    // d is set by start(), and instance() hands out only servers whose start succeeded.
    return d->listener.jobs();
}

bool CupsServer::waitForJobs(int count, int ms) const
{
    return d->listener.waitFor(count, ms);
}

void CupsServer::clearJobs()
{
    d->listener.clear();
}

QString CupsServer::folder() const
{
    return d->dir.path();
}

} // namespace nvtest
