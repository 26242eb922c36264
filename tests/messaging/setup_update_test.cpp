// The setup update: a checked archive unpacked over its folder, and nothing started.
#include "core/data/password_store.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "forms/base/form_ml.h"
#include "ftp_fixture.h"
#include "messaging/ftp_values.h"
#include "messaging/std_ftp.h"
#include "nvtest.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>

using namespace nv::messaging;
using nvtest::FtpServer;

namespace {

const QString &kSetupRoot = nvtest::kFtpRoot;
// The archive name the update fetches from the server's Setup folder; a refused update is expected
// to report this name followed by " alınamadı".
const QString kRar = QStringLiteral("SANTRALSetup.rar");

// A tar archive (libarchive reads it as it reads any format) of (name, content) members, made
// with gzip when `gzip`; a content starting with "->" makes a symbolic link to the rest, one
// "zeros:N" holds N zero bytes, one "random:N" N random ones.
QByteArray makeArchive(const QList<std::pair<QString, QByteArray>> &members, const QString &dir,
                       bool gzip = false)
{
    // The Python script is passed to python3 with -c, and the archive path arrives as sys.argv[1].
    // Mode 'w' writes a plain tar and 'w:gz' a gzip one. Names and contents go between single
    // quotes unescaped, so they must hold no quote or backslash.
    QString script = QStringLiteral(
        "import io,os,sys,tarfile\n"
        "t=tarfile.open(sys.argv[1],'%1')\n").arg(gzip ? "w:gz" : "w");
    // Each member adds one script line that builds a TarInfo and adds it. A "->" member is a
    // SYMTYPE entry whose linkname is the rest of the content, added with no data stream.
    for (const auto &[name, content] : members) {
        // The count is whatever follows the first colon: "zeros:1500000" becomes bytes(1500000),
        // 1,500,000 zero bytes, and "random:20000" becomes os.urandom(20000). Random bytes barely
        // compress, which keeps the packed size near the count.
        if (content.startsWith("zeros:") || content.startsWith("random:"))
            script += QStringLiteral("d=%2(%3);i=tarfile.TarInfo(%1);i.size=len(d);"
                                     "t.addfile(i,io.BytesIO(d))\n")
                          .arg("'" + name + "'",
                               content.startsWith("zeros:") ? "bytes" : "os.urandom",
                               QString::fromLatin1(content.mid(content.indexOf(':') + 1)));
        else if (content.startsWith("->"))
            script += QStringLiteral("i=tarfile.TarInfo(%1);i.type=tarfile.SYMTYPE;i.linkname=%2;"
                                     "t.addfile(i)\n")
                          .arg("'" + name + "'", "'" + QString::fromUtf8(content.mid(2)) + "'");
        else
            script += QStringLiteral("d=%2;i=tarfile.TarInfo(%1);i.size=len(d);"
                                     "t.addfile(i,io.BytesIO(d))\n")
                          .arg("'" + name + "'", "b'" + QString::fromUtf8(content) + "'");
    }
    // Closing the tarfile writes the end blocks, and the gzip trailer when gzip is used, so the
    // file is whole before it is read back.
    script += QStringLiteral("t.close()\n");
    // The name is fixed, so each call overwrites the previous call's archive in the same folder.
    const QString file = dir + QStringLiteral("/archive.tar");
    // The tool's result is not checked. If the script fails, the read below returns whatever the
    // file holds, or an empty array when it cannot be opened.
    nvtest::runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using SetupUpdateTest = nvtest::FtpModuleTest;

// Each case uploads an archive, signs it, may replace it, then runs the version download. It then
// checks the target folder, the failure memo, staging leftovers and that no program was started.
TEST_P(SetupUpdateTest, OnlyASignedSafeArchiveIsUnpackedAndNothingStarts)
{
    struct Case
    {
        const char *what;
        QList<std::pair<QString, QByteArray>> members;
        // When set, a different archive replaces the signed one on the server, so what is fetched
        // no longer matches what was signed.
        bool changedAfterSigning;
        // Whether the new files are expected in place, with the old exe kept beside them under a
        // time-stamped name.
        bool unpacked;
        bool gzip = false;
        // Text the failure memo must also contain, besides the archive name.
        const char *says = ""; // in the failure
    };
    const Case cases[] = {
        {"signed", {{"SANTRALSetup.exe", "new"}, {"lib/a.txt", "a"}}, false, true},
        {"unsigned", {{"SANTRALSetup.exe", "new"}, {"lib/a.txt", "a"}}, true, false},
        {"climbing entry", {{"SANTRALSetup.exe", "new"}, {"../x", "x"}}, false, false},
        {"link to /tmp", {{"SANTRALSetup.exe", "new"}, {"lib", "->/tmp"}}, false, false},
        // Each stays inside on its own; together they lead out of the folder.
        {"two links", {{"SANTRALSetup.exe", "new"}, {"lib/l1", "->.."}, {"lib/l2", "->l1/.."}},
         false, false},
        {"a link inside", {{"SANTRALSetup.exe", "new"}, {"lib/l1", "->a.txt"}}, false, false},
        // 64 MB of zeros in some 64 KB: far more than the signed archive may unpack to.
        {"zeros", {{"lib/a.txt", "a"}, {"SANTRALSetup.exe", "zeros:67108864"}}, false, false,
         true, "past what the signed archive may hold"},
        // Some 23 KB that may unpack to some 2.3 MB: each entry within it, the last past it.
        {"zeros together", {{"lib/r", "random:20000"}, {"lib/b", "zeros:1500000"},
                            {"SANTRALSetup.exe", "zeros:1500000"}}, false, false, true,
         "past what the signed archive may hold"},
        {"a gzip archive", {{"SANTRALSetup.exe", "new"}, {"lib/a.txt", "a"}}, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The Setup folder is wiped and reseeded with an "old" exe each time, so one case's
        // unpacking cannot leak into the next.
        QDir(home->file("Setup")).removeRecursively();
        home->writeFile("Setup/SANTRALSetup.exe", "old");
        server->putFile(kSetupRoot + "Setup/" + kRar,
                        makeArchive(c.members, home->path(), c.gzip));
        // Signing comes after the upload. In the "unsigned" case the next step overwrites the
        // upload, so the fetched archive differs from the signed one.
        sign();
        if (c.changedAfterSigning)
            server->putFile(kSetupRoot + "Setup/" + kRar, makeArchive({{"SANTRALSetup.exe", "evil"}},
                                                                 home->path()));
        std::unique_ptr<TFStdFtp> w(nv::forms::MakeForm<TFStdFtp>());
        // The call is expected to return true in every case, refused ones included. A refusal
        // shows up only as text in the mmGelmedi memo read below.
        EXPECT_TRUE(w->FTPdenVersiyonYukle("", "", "SANTRALSetup", "Setup", kSetupRoot + "Setup", ""));
        const QString failed = w->mmGelmedi->toPlainText();
        if (c.unpacked) {
            EXPECT_EQ(home->readFile("Setup/SANTRALSetup.exe"), "new") << failed.toStdString();
            // The old exe survives under its name plus the fixed clock's time stamp, the one the
            // fixture's clock gives.
            EXPECT_EQ(home->readFile("Setup/SANTRALSetup.exe_04_03_2026__05_06_07"), "old");
            EXPECT_EQ(home->readFile("Setup/lib/a.txt"), "a");
            EXPECT_EQ(failed, QString());
        } else {
            EXPECT_EQ(home->readFile("Setup/SANTRALSetup.exe"), "old");
            // A refused archive leaves no part of itself: no lib folder, and no "x" beside Setup,
            // where the climbing "../x" entry would land.
            EXPECT_FALSE(QFileInfo::exists(home->file("Setup/lib")));
            EXPECT_FALSE(QFileInfo::exists(home->file("x")));
            EXPECT_TRUE(failed.contains(kRar + " alınamadı")) << failed.toStdString();
            EXPECT_TRUE(failed.contains(QString::fromLatin1(c.says))) << failed.toStdString();
        }
        // No ".staging*" entry, hidden ones included, may remain in Setup after either outcome.
        EXPECT_EQ(QDir(home->file("Setup")).entryList({".staging*"}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        // The update only unpacks; no program is started, even when the new exe is in place.
        EXPECT_TRUE(nvtest::startedPrograms().empty());
        w->Release();
        // After Release() the unique_ptr gives up the pointer, so it does not delete the window
        // again at scope end.
        w.release();
    }
}

// A link already in the target (planted before links were refused) is never written through.
TEST_P(SetupUpdateTest, AnArchiveNeverWritesThroughALinkInTheTarget)
{
    // A folder outside Setup that a pre-planted link points to. If the link were followed, an
    // entry would land here.
    const QString outside = home->file("disarida");
    QDir().mkpath(outside);
    QDir().mkpath(home->file("Setup/lib"));
    home->writeFile("Setup/SANTRALSetup.exe", "old");
    // Setup/lib/l2 is made a symbolic link to the outside folder, so the archive's lib/l2/FILE
    // entry would be written through it.
    ASSERT_TRUE(QFile::link(outside, home->file("Setup/lib/l2")));
    server->putFile(kSetupRoot + "Setup/" + kRar,
                    makeArchive({{"SANTRALSetup.exe", "new"}, {"lib/l2/FILE", "evil"}}, home->path()));
    sign();
    std::unique_ptr<TFStdFtp> w(nv::forms::MakeForm<TFStdFtp>());
    EXPECT_TRUE(w->FTPdenVersiyonYukle("", "", "SANTRALSetup", "Setup", kSetupRoot + "Setup", ""));
    const QString failed = w->mmGelmedi->toPlainText();
    // The failure names the entry's path through the link.
    EXPECT_TRUE(failed.contains("outside the folder: lib/l2")) << failed.toStdString();
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The exe is still "old": the whole archive is dropped, not only the entry that met the link.
    EXPECT_EQ(home->readFile("Setup/SANTRALSetup.exe"), "old");
    EXPECT_EQ(QDir(home->file("Setup")).entryList({".staging*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
    w->Release();
    w.release();
}

// Runs both tests once per backend in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, SetupUpdateTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
