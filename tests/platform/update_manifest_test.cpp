// The signed update manifest: the check of downloaded files and the signing tool.
#include "ftp_server.h"
#include "nvtest.h"
#include "platform/net/ftp_client.h"
#include "platform/net/update_manifest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using nv::net::UpdateManifest;
using nvtest::FtpServer;

namespace {

struct ToolRun
{
    // Stays -1 with empty output when the tool has not finished within 60 seconds, because the
    // early return gives a default ToolRun; a check on exitCode then fails on a hang as well as on
    // a refusal.
    int exitCode = -1;
    QString out;
};
// Runs the signing tool at NV_SIGN_MANIFEST_PATH with a subcommand and its arguments and returns
// the exit code and the trimmed standard output; the tests compare that output as a whole, such as
// a printed key or "OK".
ToolRun signTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(NV_SIGN_MANIFEST_PATH), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// A missing or unreadable file reads as empty bytes, so a comparison against it fails instead of
// throwing.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString &path, const QByteArray &content)
{
    // Creates the parent folders first, so a path such as "RPR/A.RPR" under a fresh home can be
    // written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A folder as the update server holds it, signed with one key; a second key signs nothing.
class UpdateManifestTest : public ::testing::Test
{
protected:
    // Two files of known sizes, 20 bytes for the RPR and 6 for the FR3 with a non-ASCII name, are
    // signed as version 7; the copies of manifest.txt and manifest.sig taken here keep that state
    // even after a test signs the folder again.
    void SetUp() override
    {
        folder = home.path() + "server/Delvo/Delvo/";
        putBytes(folder + "RPR/A.RPR", "SELECT * FROM ODALAR");
        putBytes(folder + "FR3/Fatura Ç.fr3", "<frx/>");
        // keygen writes the key file and prints its public key as base64; the check below requires
        // that key to decode to 32 bytes.
        key = signTool({"keygen", home.file("anahtar.pem")}).out;
        otherKey = signTool({"keygen", home.file("baska.pem")}).out;
        ASSERT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
        // Signing prints the public key of the key file it used, which must be the one keygen
        // printed.
        ASSERT_EQ(signTool({"sign", folder, home.file("anahtar.pem"), "7"}).out, key);
        manifest = fileBytes(folder + "manifest.txt");
        signature = fileBytes(folder + "manifest.sig");
    }

    nvtest::TempHome home;
    QString folder;
    QString key;
    QString otherKey;
    QByteArray manifest;
    QByteArray signature;
};

TEST_F(UpdateManifestTest, OnlyASignedMatchingFilePasses)
{
    // After the first line "version 7" there is one line per file: hash, byte size and path with
    // forward slashes. The lines are sorted, so "FR3/..." comes before "RPR/...".
    ASSERT_EQ(manifest,
              "version 7\n" + nv::net::sha256OfFile(folder + "FR3/Fatura Ç.fr3") + " 6 FR3/Fatura Ç.fr3\n"
                  + nv::net::sha256OfFile(folder + "RPR/A.RPR") + " 20 RPR/A.RPR\n");
    const QString good = home.file("indirilen");
    putBytes(good, fileBytes(folder + "RPR/A.RPR"));
    const QString changed = home.file("degisik");
    putBytes(changed, "SELECT * FROM ODALAX");
    const QString longer = home.file("uzun");
    putBytes(longer, "SELECT * FROM ODALAR ");

    QByteArray changedManifest = manifest;
    // Byte 70 lies past the ten bytes of "version 7\n", inside the first entry line; the swap
    // changes that byte whatever it held, so the signed text no longer matches its signature.
    changedManifest[70] = changedManifest[70] == '1' ? '2' : '1';
    // Signing again with the second key overwrites the folder's manifest.sig; the fixture's
    // signature member still holds the first key's signature.
    ASSERT_EQ(signTool({"sign", folder, home.file("baska.pem")}).exitCode, 0);
    const QByteArray foreignSignature = fileBytes(folder + "manifest.sig");

    struct Case
    {
        const char *what;
        QByteArray manifest;
        QByteArray signature;
        QString key;
        QString path;
        QString file;
        bool passes;
    };
    // "changed" keeps all 20 bytes with one of them different, so only the hash can catch it;
    // "longer" is 21 bytes against the listed 20, so the size alone refuses it.
    const Case cases[] = {
        {"good signature, matching file", manifest, signature, key, "RPR/A.RPR", good, true},
        {"Windows separator", manifest, signature, key, "RPR\\A.RPR", good, true},
        {"one byte of the file changed", manifest, signature, key, "RPR/A.RPR", changed, false},
        {"one byte of the manifest changed", changedManifest, signature, key, "RPR/A.RPR", good,
         false},
        {"signed by another key", manifest, foreignSignature, key, "RPR/A.RPR", good, false},
        {"path not listed", manifest, signature, key, "RPR/B.RPR", good, false},
        {"size differs", manifest, signature, key, "RPR/A.RPR", longer, false},
        {"no key configured", manifest, signature, QString(), "RPR/A.RPR", good, false},
        {"the other key configured", manifest, signature, otherKey, "RPR/A.RPR", good, false},
        {"a key that is no key", manifest, signature, "bm8ta2V5", "RPR/A.RPR", good, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateManifest m(c.manifest, c.signature, c.key);
        // The error text is printed on a failure so that a wrong refusal shows its reason.
        EXPECT_EQ(m.CheckDownloadedFile(c.path, c.file), c.passes) << m.error().toStdString();
    }
}

TEST_F(UpdateManifestTest, WithoutAConfiguredKeyEveryCheckFails)
{
    // Deployment.ini without [Update] "Public Key".
    EXPECT_EQ(nv::net::updatePublicKey(), QString());
    // updatePublicKey reads the key from Deployment.ini in the home folder; with no such file it
    // gives an empty string, and no check can pass.
    const UpdateManifest none(manifest, signature, nv::net::updatePublicKey());
    EXPECT_FALSE(none.verified());
    for (const QString path : {"RPR/A.RPR", "FR3/Fatura Ç.fr3"})
        EXPECT_FALSE(none.CheckDownloadedFile(path, folder + path));
    // The key goes in as base64 text under [Update] with CRLF line ends, and the next manifest
    // reads it back through updatePublicKey.
    home.writeFile("Deployment.ini", "[Update]\r\nPublic Key=" + key.toLatin1() + "\r\n");
    const UpdateManifest configured(manifest, signature, nv::net::updatePublicKey());
    for (const QString path : {"RPR/A.RPR", "FR3/Fatura Ç.fr3"})
        EXPECT_TRUE(configured.CheckDownloadedFile(path, folder + path));
}

TEST_F(UpdateManifestTest, AMalformedLineSpoilsTheWholeManifest)
{
    QList<nv::net::ManifestEntry> entries;
    // The manifest without its version line, used below to build texts whose version line alone is
    // wrong.
    const QByteArray entries1 = manifest.mid(manifest.indexOf('\n') + 1);
    // Each text breaks one rule: a hash too short, a trailing line with no fields, no version
    // line, a version that is zero, negative, signed, followed by text or nineteen digits long, a
    // negative size, and a hash in upper case.
    for (const QByteArray &text :
         {QByteArray("version 1\nabc 3 a.txt\n"), manifest + "zz\n", entries1,
          "version 0\n" + entries1, "version -4\n" + entries1, "version +4\n" + entries1,
          "version 4x\n" + entries1, "version 1234567890123456789\n" + entries1,
          manifest + nv::net::sha256OfFile(folder + "RPR/A.RPR") + " -3 x\n",
          manifest + nv::net::sha256OfFile(folder + "RPR/A.RPR").toUpper() + " 3 x\n"}) {
        SCOPED_TRACE(text.toStdString());
        QString error;
        EXPECT_FALSE(nv::net::parseManifest(text, entries, &error));
        // A failed parse leaves entries empty, so no line read before the bad one is kept.
        EXPECT_TRUE(entries.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(UpdateManifestTest, TheToolVerifiesItsOwnOutputAndNamesAChangedFile)
{
    // verify checks the folder's signature and each listed file with the given public key and
    // prints "OK" when all of them pass.
    EXPECT_EQ(signTool({"verify", folder, key}).out, "OK");
    EXPECT_NE(signTool({"verify", folder, otherKey}).exitCode, 0);
    // The file keeps its length but one byte changes, so verify has to find it by hash; it then
    // exits with 1 and prints the file's relative path.
    putBytes(folder + "FR3/Fatura Ç.fr3", "<frX/>");
    const ToolRun changed = signTool({"verify", folder, key});
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(changed.out, "FR3/Fatura Ç.fr3");
    // A key file is never overwritten.
    EXPECT_NE(signTool({"keygen", home.file("anahtar.pem")}).exitCode, 0);
}

TEST_F(UpdateManifestTest, FetchedFromTheServerAndCheckedAfterTheDownload)
{
    FtpServer server;
    // The server holds only A.RPR of the two listed files, so fetch verifies the manifest without
    // downloading the files it lists.
    for (const QString f : {"manifest.txt", "manifest.sig", "RPR/A.RPR"})
        server.putFile("Delvo/Delvo/" + f, fileBytes(folder + f));
    nv::net::FtpClient client(server.clientOptions());
    const UpdateManifest m = UpdateManifest::fetch(client, "Delvo/Delvo/", key);
    ASSERT_TRUE(m.verified()) << m.error().toStdString();
    const QString local = home.file("temp_A.RPR");
    // The download is checked under the path the manifest lists, not under its local temporary
    // name.
    client.get("Delvo/Delvo/RPR/A.RPR", local);
    EXPECT_TRUE(m.CheckDownloadedFile("RPR/A.RPR", local));

    // A folder with no manifest gives an unverified result whose error names manifest.txt, not an
    // exception.
    const UpdateManifest missing = UpdateManifest::fetch(client, "Başka/", key);
    EXPECT_FALSE(missing.verified());
    EXPECT_TRUE(missing.error().contains("manifest.txt")) << missing.error().toStdString();
}

TEST_F(UpdateManifestTest, AnOlderManifestServedAgainIsRefused)
{
    FtpServer server;
    nv::net::FtpClient client(server.clientOptions());
    // The highest version accepted so far is kept in Update.version in the home folder.
    const QString record = home.file("Update.version");
    EXPECT_EQ(nv::net::manifestVersionRecord(), record);
    struct Case
    {
        const char *version;
        bool verified;
        const char *recorded;
    };
    // The versions are fetched in order. An equal version is accepted again. An older one is
    // refused even though it is validly signed. The record only moves up, and each row gives the
    // record expected after its fetch.
    const Case cases[] = {
        {"20260101000000", true, "20260101000000"},
        {"20250101000000", false, "20260101000000"}, // the older one, signed and all
        {"20260101000000", true, "20260101000000"},  // the same again
        {"20260301000000", true, "20260301000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_EQ(signTool({"sign", folder, home.file("anahtar.pem"), c.version}).exitCode, 0);
        // Only the manifest and signature are served, because fetch does not need the files the
        // manifest lists.
        for (const QString f : {"manifest.txt", "manifest.sig"})
            server.putFile("Delvo/" + f, fileBytes(folder + f));
        const UpdateManifest m = UpdateManifest::fetch(client, "Delvo/", key);
        EXPECT_EQ(m.verified(), c.verified) << m.error().toStdString();
        if (!c.verified) {
            EXPECT_TRUE(m.error().contains("older than version 20260101000000"))
                << m.error().toStdString();
        }
        // The record holds one version and a newline, and a refused fetch leaves it unchanged.
        EXPECT_EQ(fileBytes(record), QByteArray(c.recorded) + "\n");
    }
}

TEST_F(UpdateManifestTest, AnOversizedManifestIsRefusedWhileItComes)
{
    FtpServer server;
    nv::net::FtpClient client(server.clientOptions());
    struct Case
    {
        const char *what;
        QByteArray manifestText;
        QByteArray signatureText;
        const char *named;
    };
    // The limits are 4194304 bytes for the manifest and 1024 for the signature. Each case exceeds
    // one limit while the other file is normal, and the error must name the oversized file and its
    // limit.
    const Case cases[] = {
        {"manifest", QByteArray(6 * 1024 * 1024, 'a'), signature, "manifest.txt: The file is larger than 4194304 bytes"},
        {"signature", manifest, QByteArray(4096, 's'), "manifest.sig: The file is larger than 1024 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are put again for each case, so the second case's normal manifest replaces
        // the first case's oversized one.
        server.putFile("Büyük/manifest.txt", c.manifestText);
        server.putFile("Büyük/manifest.sig", c.signatureText);
        const UpdateManifest m = UpdateManifest::fetch(client, "Büyük/", key);
        EXPECT_FALSE(m.verified());
        EXPECT_TRUE(m.error().contains(c.named)) << m.error().toStdString();
    }
}

} // namespace
