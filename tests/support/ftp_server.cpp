#include "ftp_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>


#include <stdexcept>

namespace nvtest {

namespace {

const char *const kPython = "/usr/bin/python3";

// The server: pyftpdlib with a file system whose listing of given folders the test decides,
// and a data channel that can drop or stall a download.
const char *const kServer = R"PY(
import argparse, json, logging, os, stat, sys, time
logging.basicConfig(level=logging.WARNING)
from pyftpdlib.authorizers import DummyAuthorizer, AuthenticationFailed
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, DTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import ThreadedFTPServer

p = argparse.ArgumentParser()
p.add_argument('--root'); p.add_argument('--user'); p.add_argument('--password')
p.add_argument('--cert'); p.add_argument('--key')
p.add_argument('--refuse-login', action='store_true')
p.add_argument('--drop-after', type=int, default=-1)
p.add_argument('--stall-after', type=int, default=-1)
p.add_argument('--listings')
p.add_argument('--no-mlsd', action='store_true')
a = p.parse_args()

class Refusing(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        raise AuthenticationFailed('Authentication failed.')

auth = Refusing() if a.refuse_login else DummyAuthorizer()
auth.add_user(a.user, a.password, a.root, perm='elradfmwMT')

folders, fakes = {}, {}
if a.listings:
    for folder, entries in json.load(open(a.listings)).items():
        real = os.path.normpath(os.path.join(a.root, folder.strip('/')))
        folders[real] = entries
        for e in entries:
            fakes[os.path.join(real, e['name'])] = e

class ListedFS(AbstractedFS):
    def listdir(self, path):
        entries = folders.get(os.path.normpath(path))
        if entries is not None:
            return [e['name'] for e in entries]
        return super().listdir(path)
    def stat(self, path):
        e = fakes.get(path)
        if e is None:
            return super().stat(path)
        if '\0' in e['name']:
            raise OSError('unusable name')
        mode = (stat.S_IFDIR | 0o755) if e.get('folder') else (stat.S_IFREG | 0o644)
        return os.stat_result((mode, 0, 0, 1, os.getuid(), os.getgid(), 0, 0, 0, 0))
    lstat = stat

class Switches:
    def send(self, data):
        sent = self.tot_bytes_sent
        if a.stall_after >= 0 and sent >= a.stall_after:
            time.sleep(3600)
        if a.drop_after >= 0 and sent >= a.drop_after:
            self.cmd_channel.close()
            self.close()
            return 0
        limit = [n for n in (a.drop_after, a.stall_after) if n >= 0]
        if limit:
            data = data[:max(1, min(limit) - sent)]
        return super().send(data)

class PlainDTP(Switches, DTPHandler): pass
class TlsDTP(Switches, TLS_DTPHandler):
    # libcurl secures the data connection before it sends the transfer command; pyftpdlib
    # would take the idle, secured connection for a closed one and drop it.
    def readable(self):
        if self._ssl_accepting or self._ssl_closing:
            return True
        if not self.receive and not self._initialized:
            return False
        return self.receive

if a.cert:
    handler = TLS_FTPHandler
    handler.certfile, handler.keyfile = a.cert, a.key
    handler.dtp_handler = TlsDTP
else:
    handler = FTPHandler
    handler.dtp_handler = PlainDTP
handler.authorizer = auth
handler.abstracted_fs = ListedFS
handler.auth_failed_timeout = 0
if a.no_mlsd:
    handler.proto_cmds = {k: v for k, v in handler.proto_cmds.items() if k not in ('MLSD', 'MLST')}
if a.drop_after >= 0 or a.stall_after >= 0:
    handler.use_sendfile = False

server = ThreadedFTPServer(('127.0.0.1', 0), handler)
print('PORT', server.address[1], flush=True)
server.serve_forever(handle_exit=True)
)PY";

QString run(const QString &program, const QStringList &args, const QString &folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAll()) + QStringLiteral(" (") + program
               + QLatin1Char(' ') + args.join(u' ') + u')';
    return {};
}

// The test CA and a server certificate for 127.0.0.1 signed by it, made once.
struct TestCa
{
    QTemporaryDir dir;
    QString error;
    TestCa()
    {
        const QString f = dir.path();
        QFile ext(f + QStringLiteral("/server.ext"));
        if (ext.open(QIODevice::WriteOnly))
            ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n"
                      "extendedKeyUsage=serverAuth\n");
        ext.close();
        const QString openssl = QStringLiteral("openssl");
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"),
                             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                             QStringLiteral("-nodes")};
        error = run(openssl,
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                        + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
                                      "-subj", "/CN=Santral Test CA", "-addext",
                                      "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign,cRLSign"},
                    f);
        if (error.isEmpty())
            error = run(openssl,
                        QStringList{QStringLiteral("req")} + ec
                            + QStringList{"-keyout", "server.key", "-out", "server.csr",
                                          "-subj", "/CN=127.0.0.1"},
                        f);
        if (error.isEmpty())
            error = run(openssl,
                        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                         "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "3",
                         "-extfile", "server.ext"},
                        f);
    }
    static TestCa &get()
    {
        static TestCa ca;
        if (!ca.error.isEmpty())
            throw std::runtime_error("test CA: " + ca.error.toStdString());
        return ca;
    }
};

} // namespace

struct FtpServer::Impl
{
    Options options;
    QTemporaryDir dir;
    QString root;
    QProcess process;
    quint16 port = 0;
};

FtpServer::FtpServer(const Options &options) : d(std::make_unique<Impl>())
{
    d->options = options;
    d->root = d->dir.path() + QStringLiteral("/root/");
    QDir().mkpath(d->root);
    const QString script = d->dir.path() + QStringLiteral("/ftp_server.py");
    QFile s(script);
    if (!s.open(QIODevice::WriteOnly) || s.write(kServer) < 0)
        throw std::runtime_error("cannot write the FTP server script");
    s.close();

    QStringList args{script, QStringLiteral("--root"), d->root, QStringLiteral("--user"), user(),
                     QStringLiteral("--password"), password()};
    if (options.transport == Transport::Tls) {
        const QString ca = TestCa::get().dir.path();
        args << QStringLiteral("--cert") << ca + QStringLiteral("/server.pem")
             << QStringLiteral("--key") << ca + QStringLiteral("/server.key");
    }
    if (options.refuseLogin)
        args << QStringLiteral("--refuse-login");
    if (options.noMlsd)
        args << QStringLiteral("--no-mlsd");
    if (options.dropAfterBytes >= 0)
        args << QStringLiteral("--drop-after") << QString::number(options.dropAfterBytes);
    if (options.stallAfterBytes >= 0)
        args << QStringLiteral("--stall-after") << QString::number(options.stallAfterBytes);
    if (!options.listings.isEmpty()) {
        QJsonObject all;
        for (auto it = options.listings.cbegin(); it != options.listings.cend(); ++it) {
            QDir().mkpath(d->root + it.key());
            QJsonArray entries;
            for (const Entry &e : it.value())
                entries.append(QJsonObject{{"name", e.name}, {"folder", e.folder}});
            all.insert(it.key(), entries);
        }
        const QString file = d->dir.path() + QStringLiteral("/listings.json");
        QFile l(file);
        if (!l.open(QIODevice::WriteOnly) || l.write(QJsonDocument(all).toJson()) < 0)
            throw std::runtime_error("cannot write the listings");
        args << QStringLiteral("--listings") << file;
    }

    // Its log goes to a file: a pipe nobody reads would stop the server once full.
    const QString log = d->dir.path() + QStringLiteral("/server.log");
    d->process.setStandardErrorFile(log);
    d->process.start(QString::fromLatin1(kPython), args);
    // A loaded machine may take its time to start Python.
    QByteArray out;
    while (!out.contains('\n') && d->process.waitForReadyRead(30000))
        out += d->process.readAllStandardOutput();
    if (!out.startsWith("PORT ")) {
        d->process.kill();
        d->process.waitForFinished(5000);
        QFile logFile(log);
        const QByteArray err = logFile.open(QIODevice::ReadOnly) ? logFile.readAll() : QByteArray();
        throw std::runtime_error("the FTP server did not start: " + err.toStdString());
    }
    d->port = quint16(out.mid(5).trimmed().toUInt());
}

FtpServer::~FtpServer()
{
    if (d->process.state() != QProcess::NotRunning) {
        // By the process id QProcess holds: SIGKILL, as a stalled handler sleeps.
        d->process.kill();
        d->process.waitForFinished(10000);
    }
}

quint16 FtpServer::port() const
{
    return d->port;
}

QString FtpServer::root() const
{
    return d->root;
}

QString FtpServer::user()
{
    return QStringLiteral("santral-test");
}

QString FtpServer::password()
{
    return QStringLiteral("Gizli-Parola-7319");
}

QString FtpServer::caFile()
{
    return TestCa::get().dir.path() + QStringLiteral("/ca.pem");
}

nv::net::FtpOptions FtpServer::clientOptions() const
{
    nv::net::FtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = d->port;
    o.user = user();
    o.password = password();
    if (d->options.transport == Transport::Tls)
        o.security.caFile = caFile();
    else
        o.security.plainAllowed = true;
    return o;
}

void FtpServer::putFile(const QString &relative, const QByteArray &content) const
{
    const QString path = d->root + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray FtpServer::fileContent(const QString &relative) const
{
    QFile f(d->root + relative);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace nvtest
