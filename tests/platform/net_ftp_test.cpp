// The FTP client against the loopback pyftpdlib server, plain and with explicit TLS.
#include "ftp_server.h"
#include "nvtest.h"
#include "platform/net/ftp_client.h"

#include <QDirIterator>
#include <QFile>
#include <QTcpServer>

using nv::net::FtpClient;
using nv::net::FtpEntry;
using nv::net::FtpError;
using nv::net::FtpErrorKind;
using nv::net::FtpOptions;
using nvtest::FtpServer;

namespace {

const char *kindName(FtpErrorKind k)
{
    switch (k) {
    case FtpErrorKind::Login: return "Login";
    case FtpErrorKind::NotFound: return "NotFound";
    case FtpErrorKind::Connection: return "Connection";
    case FtpErrorKind::Timeout: return "Timeout";
    case FtpErrorKind::Tls: return "Tls";
    case FtpErrorKind::TooLarge: return "TooLarge";
    case FtpErrorKind::Other: return "Other";
    }
    return "?";
}

// The failure of `step`: its kind and text; "none" when it succeeded.
struct Failure
{
    std::string kind = "none";
    QString text;
};
Failure failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FtpError &e) {
        return {kindName(e.kind()), e.message()};
    }
    return {};
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

FtpServer::Options transport(FtpServer::Transport t)
{
    FtpServer::Options o;
    o.transport = t;
    return o;
}

class FtpClientTest : public ::testing::TestWithParam<FtpServer::Transport>
{
protected:
    FtpServer::Options serverOptions() const { return transport(GetParam()); }
    nvtest::TempHome home;
};

TEST_P(FtpClientTest, GetsPutsRenamesDeletesAndListsOnOneConnection)
{
    FtpServer server(serverOptions());
    const QByteArray content = pattern(300000);
    server.putFile("Delvo/Delvo/RPR/A.RPR", content);
    server.putFile("Delvo/Delvo/RPR/Şükrü dosya #1.RPR", "iki");
    QDir().mkpath(server.root() + "Delvo/Delvo/RPR/alt");

    FtpClient client(server.clientOptions());
    client.connect();
    EXPECT_TRUE(client.isConnected());

    const QString local = home.file("A.RPR");
    client.get("Delvo/Delvo/RPR/A.RPR", local);
    EXPECT_EQ(readFile(local), content);
    client.get("Delvo/Delvo/RPR/Şükrü dosya #1.RPR", home.file("b"));
    EXPECT_EQ(readFile(home.file("b")), "iki");

    // Into folders that do not exist yet; then after a transfer in another folder, a path of
    // the login folder is still found.
    writeFile(home.file("up"), "yeni içerik");
    client.put(home.file("up"), "Delvo/Delvo/FR3/yeni/B.FR3");
    EXPECT_EQ(server.fileContent("Delvo/Delvo/FR3/yeni/B.FR3"), "yeni içerik");
    client.put(home.file("up"), "kök.txt");
    EXPECT_EQ(server.fileContent("kök.txt"), "yeni içerik");

    client.rename("Delvo/Delvo/FR3/yeni/B.FR3", "Delvo/Delvo/FR3/yeni/SIL_B.FR3_01_02_2026__10_11_12");
    EXPECT_FALSE(QFile::exists(server.root() + "Delvo/Delvo/FR3/yeni/B.FR3"));
    EXPECT_EQ(server.fileContent("Delvo/Delvo/FR3/yeni/SIL_B.FR3_01_02_2026__10_11_12"),
              "yeni içerik");
    client.makeFolder("Delvo/Delvo/Tsr");
    EXPECT_TRUE(QFileInfo(server.root() + "Delvo/Delvo/Tsr").isDir());
    client.remove("kök.txt");
    EXPECT_FALSE(QFile::exists(server.root() + "kök.txt"));

    QList<QPair<QString, FtpEntry::Kind>> listed;
    for (const FtpEntry &e : client.list("Delvo/Delvo/RPR"))
        listed.append({e.name, e.kind});
    std::sort(listed.begin(), listed.end());
    const QList<QPair<QString, FtpEntry::Kind>> expected{
        {"A.RPR", FtpEntry::Kind::File},
        {"alt", FtpEntry::Kind::Folder},
        {"Şükrü dosya #1.RPR", FtpEntry::Kind::File},
    };
    EXPECT_EQ(listed, expected);
    const auto root = client.list("");
    EXPECT_TRUE(std::any_of(root.begin(), root.end(), [](const FtpEntry &e) {
        return e.name == "Delvo" && e.kind == FtpEntry::Kind::Folder;
    }));
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
}

TEST_P(FtpClientTest, FailuresCarryTheirKind)
{
    FtpServer server(serverOptions());
    server.putFile("var.txt", "x");
    FtpClient client(server.clientOptions());
    const QString local = home.file("indirilen");

    struct Case
    {
        const char *what;
        std::function<void()> step;
        std::string kind;
    };
    const std::vector<Case> cases{
        {"missing file", [&] { client.get("yok.txt", local); }, "NotFound"},
        {"missing folder on the path", [&] { client.get("yok/dizin/a.txt", local); }, "NotFound"},
        {"rename of a missing file", [&] { client.rename("yok.txt", "b.txt"); }, "NotFound"},
        {"delete of a missing file", [&] { client.remove("yok.txt"); }, "NotFound"},
        {"list of a missing folder", [&] { client.list("yok"); }, "NotFound"},
        {"path with a line break", [&] { client.remove("a\r\nDELE var.txt"); }, "Other"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf(c.step).kind, c.kind);
        EXPECT_FALSE(QFile::exists(local));
    }
    EXPECT_EQ(server.fileContent("var.txt"), "x");
    // The client still works after them.
    client.get("var.txt", local);
    EXPECT_EQ(readFile(local), "x");
}

TEST_P(FtpClientTest, AWrongPasswordIsALoginFailureThatNamesNoPassword)
{
    FtpServer server(serverOptions());
    FtpOptions o = server.clientOptions();
    o.password = QStringLiteral("Yanlis-Parola-4471");
    FtpClient wrong(o);
    const Failure f = failureOf([&] { wrong.connect(); });
    EXPECT_EQ(f.kind, "Login") << f.text.toStdString();
    EXPECT_FALSE(f.text.isEmpty());
    EXPECT_FALSE(f.text.contains(o.password));
    EXPECT_FALSE(wrong.isConnected());

    FtpServer::Options refusing = serverOptions();
    refusing.refuseLogin = true;
    FtpServer closed(refusing);
    FtpClient right(closed.clientOptions());
    const Failure g = failureOf([&] { right.connect(); });
    EXPECT_EQ(g.kind, "Login");
    EXPECT_FALSE(g.text.contains(FtpServer::password()));

    // Nothing in the program folder (logs included) holds either password.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray bytes = readFile(it.next());
        EXPECT_FALSE(bytes.contains(o.password.toUtf8())) << it.filePath().toStdString();
        EXPECT_FALSE(bytes.contains(FtpServer::password().toUtf8())) << it.filePath().toStdString();
    }
}

TEST_P(FtpClientTest, AStalledTransferTimesOutAndADroppedOneLeavesNoFile)
{
    const QByteArray content = pattern(2 * 1024 * 1024);
    struct Case
    {
        const char *what;
        bool stall;
        std::string kind;
    };
    for (const Case &c : {Case{"stalled", true, "Timeout"}, Case{"dropped", false, "Connection"}}) {
        SCOPED_TRACE(c.what);
        FtpServer::Options so = serverOptions();
        (c.stall ? so.stallAfterBytes : so.dropAfterBytes) = 256 * 1024;
        FtpServer server(so);
        server.putFile("büyük.bin", content);
        FtpOptions o = server.clientOptions();
        o.replyTimeoutMs = 1500;
        FtpClient client(o);
        const QString local = home.file("büyük.bin");
        const Failure f = failureOf([&] { client.get("büyük.bin", local); });
        if (c.stall)
            EXPECT_EQ(f.kind, c.kind) << f.text.toStdString();
        else
            EXPECT_NE(f.kind, "none");
        EXPECT_FALSE(QFile::exists(local));
    }
}

TEST_P(FtpClientTest, ADownloadPastItsLimitStopsAndLeavesNoFile)
{
    FtpServer server(serverOptions());
    const QByteArray big = pattern(8 * 1024 * 1024);
    server.putFile("büyük.bin", big);
    server.putFile("bir.txt", "1");
    FtpClient client(server.clientOptions());
    const QString local = home.file("indirilen");
    struct Case
    {
        const char *path;
        qint64 limit;
        std::string kind;
    };
    const Case cases[] = {
        {"büyük.bin", 1024 * 1024, "TooLarge"},
        {"büyük.bin", big.size() - 1, "TooLarge"},
        {"bir.txt", 0, "TooLarge"},
        {"bir.txt", 1, "none"}, // the same client goes on after a refused one
        {"büyük.bin", big.size(), "none"},
        {"büyük.bin", -1, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        const Failure f = failureOf([&] { client.get(c.path, local, c.limit); });
        EXPECT_EQ(f.kind, c.kind) << f.text.toStdString();
        if (c.kind == "none") {
            EXPECT_EQ(readFile(local), server.fileContent(c.path));
        } else {
            EXPECT_TRUE(f.text.contains(QString::number(c.limit))) << f.text.toStdString();
            EXPECT_FALSE(QFile::exists(local));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, FtpClientTest,
                         ::testing::Values(FtpServer::Transport::Plain, FtpServer::Transport::Tls),
                         [](const auto &info) {
                             return info.param == FtpServer::Transport::Plain ? "Plain" : "Tls";
                         });

TEST(FtpClientSecurity, TlsNeedsTheTestCaAndPlainFtpNeedsLeave)
{
    FtpServer tls(transport(FtpServer::Transport::Tls));
    FtpServer plain;
    struct Case
    {
        const char *what;
        const FtpServer &server;
        QString caFile;
        bool plainAllowed;
        std::string kind;
    };
    const Case cases[] = {
        {"TLS with the test CA", tls, FtpServer::caFile(), false, "none"},
        {"TLS with the system's CA store", tls, {}, false, "Tls"},
        {"TLS with the system's CA store, plain allowed", tls, {}, true, "Tls"},
        {"plain server, plain not allowed", plain, {}, false, "Tls"},
        {"plain server, plain allowed", plain, {}, true, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FtpOptions o = c.server.clientOptions();
        o.security.caFile = c.caFile;
        o.security.plainAllowed = c.plainAllowed;
        FtpClient client(o);
        const Failure f = failureOf([&] { client.connect(); });
        EXPECT_EQ(f.kind, c.kind) << f.text.toStdString();
        EXPECT_FALSE(f.text.contains(FtpServer::password()));
    }
}

TEST(FtpClientSecurity, AClosedPortIsAConnectionFailure)
{
    // A port that was free a moment ago and has no listener now.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    FtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = port;
    o.user = FtpServer::user();
    o.password = FtpServer::password();
    FtpClient client(o);
    const Failure f = failureOf([&] { client.connect(); });
    EXPECT_EQ(f.kind, "Connection") << f.text.toStdString();
}

TEST(FtpClientSecurity, DeploymentSaysWhichCaAndWhetherPlainFtpIsAllowed)
{
    nvtest::TempHome home;
    EXPECT_EQ(nv::net::updateServerSecurity().caFile, QString());
    EXPECT_FALSE(nv::net::updateServerSecurity().plainAllowed);
    home.writeFile("Deployment.ini", "[Update]\r\nCA File=/etc/santral/ca.pem\r\nPlain FTP Allowed=1\r\n");
    EXPECT_EQ(nv::net::updateServerSecurity().caFile, QStringLiteral("/etc/santral/ca.pem"));
    EXPECT_TRUE(nv::net::updateServerSecurity().plainAllowed);
    home.writeFile("Deployment.ini", "[Update]\r\nPlain FTP Allowed=yes\r\n");
    EXPECT_FALSE(nv::net::updateServerSecurity().plainAllowed);
}

// Listed names are data: they come back as the server sent them, hostile or not.
class FtpClientListing : public ::testing::TestWithParam<bool>
{
};

TEST_P(FtpClientListing, HostileNamesComeBackAsSent)
{
    FtpServer::Options so;
    so.noMlsd = !GetParam();
    so.listings.insert("hostile", {{"..", true},
                                   {"/etc/x", false},
                                   {"a/../b", false},
                                   {QStringLiteral("nul") + QChar(0) + "x", false},
                                   {"alt", true},
                                   {"düz.txt", false}});
    FtpServer server(so);
    FtpClient client(server.clientOptions());
    QStringList names;
    for (const FtpEntry &e : client.list("hostile"))
        names << e.name + (e.kind == FtpEntry::Kind::Folder ? "/" : "");
    names.sort();
    EXPECT_EQ(names, (QStringList{"../", "/etc/x", "a/../b", "alt/", "düz.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, FtpClientListing, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Mlsd" : "List"; });

} // namespace
