// The transfer window and its routines against the loopback FTP server, on both back ends.
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "forms/base/form_registry.h"
#include "ftp_fixture.h"
#include "messaging/ftp_routines.h"
#include "messaging/ftp_values.h"
#include "messaging/std_ftp.h"
#include "nvtest.h"
#include "output/layout/fast_report_runners.h"
#include "output/layout/report_files.h"
#include "output/output_windows.h"
#include "output/values/output_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>

using namespace nv::messaging;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::FtpServer;

namespace {

const QString &kRoot = nvtest::kFtpRoot;
const QString &kStamp = nvtest::kFtpStamp;
// Setting names in the Sistem section that hold the hashed download and upload key passwords,
// which the routines compare with what is typed at the password prompt.
const QString kDownloadKey = QStringLiteral("Qkghgcolfja Hukedpgofz Lbdffqru");
const QString kUploadKey = QStringLiteral("Hhvhmyuxq Atgcdbz Mnzfxjnj");

class FtpTransferTest : public nvtest::FtpModuleTest
{
protected:
    // Every test can then unlock downloads by typing indir and uploads by typing yukle; other text
    // is refused, as DecliningRefusalsAndFailedConnections checks.
    void SetUp() override
    {
        FtpModuleTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        nv::core::WriteConfig("Sistem", kDownloadKey, nv::core::HashPassword("indir"));
        nv::core::WriteConfig("Sistem", kUploadKey, nv::core::HashPassword("yukle"));
    }
    void TearDown() override
    {
        // A routine leaves its transfer window open so its memos can be read; it is freed here,
        // before the fixture drops the server and resets the FTP values.
        if (QWidget *w = nv::forms::FindForm("FStdFtp"))
            nv::forms::FreeForm(w);
        FtpModuleTest::TearDown();
    }
    // Like confirm, this must be queued before the routine is called, because the prompt comes up
    // during the call.
    void typeKey(const QString &password)
    {
        nvtest::expectInput(Kind::Password, "", password);
    }
    // Answering No makes a routine return true without opening a window.
    void confirm(Answer answer = Answer::Yes)
    {
        nvtest::expectPrompt(Kind::Question, "Emin misiniz", answer);
    }
    TFStdFtp *window() const
    {
        return qobject_cast<TFStdFtp *>(nv::forms::FindForm("FStdFtp"));
    }
    // The server gone, the client sent to a port nothing listens on.
    void serverDown()
    {
        // These options are built from defaults rather than from a server, so plain transport is
        // allowed explicitly; port 1 has no listener, so the connect itself fails.
        server.reset();
        ftpValues().clientOptions = [](const QString &h, const QString &u, const QString &p) {
            nv::net::FtpOptions o;
            o.host = h;
            o.port = 1;
            o.user = u;
            o.password = p;
            o.security.plainAllowed = true;
            return o;
        };
    }
    QString failedText() const { return window()->mmGelmedi->toPlainText(); }
    QString doneText() const { return window()->mmGeldi->toPlainText(); }
    // The names in a local folder.
    QStringList localNames(const QString &folder) const
    {
        // Listed in QDir's default name order, which the list comparisons below rely on.
        return QDir(home->file(folder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_P(FtpTransferTest, ADownloadReplacesTheFileOnlyWhenItMatchesTheSignedManifest)
{
    // A and C are signed as first written; C is then rewritten longer, so the manifest holds its
    // old size.
    server->putFile(kRoot + "RPR/A.RPR", "SELECT 2");
    server->putFile(kRoot + "RPR/C.RPR", "SELECT 3");
    sign();
    server->putFile(kRoot + "RPR/C.RPR", "SELECT 3 -- changed after signing");
    // Every local file differs from its remote one, so a replaced file and a kept one can be told
    // apart.
    home->writeFile("RPR/A.RPR", "SELECT 1");
    home->writeFile("RPR/B.RPR", "SELECT b");
    home->writeFile("RPR/C.RPR", "SELECT c");

    typeKey("indir");
    confirm();
    // With B missing remotely and C refused, the routine returns false even though A arrives.
    EXPECT_FALSE(FtpdenDosyaIndir("RPR\\A.RPR;RPR\\B.RPR;RPR\\C.RPR", ""));
    EXPECT_EQ(home->readFile("RPR/A.RPR"), "SELECT 2");
    // The old copy keeps its name plus an underscore and the fixed clock's stamp: 2026-03-04
    // 05:06:07 gives 04_03_2026__05_06_07.
    EXPECT_EQ(home->readFile("RPR/A.RPR_" + kStamp), "SELECT 1");
    EXPECT_EQ(home->readFile("RPR/B.RPR"), "SELECT b");
    EXPECT_EQ(home->readFile("RPR/C.RPR"), "SELECT c");
    EXPECT_EQ(localNames("RPR"),
              QStringList({"A.RPR", "A.RPR_" + kStamp, "B.RPR", "C.RPR"}))
        << "no temporary file";
    EXPECT_TRUE(doneText().contains(home->file("RPR/A.RPR") + " dosyasi indirildi."));
    EXPECT_TRUE(failedText().contains(home->file("RPR/B.RPR")
                                      + " alınamadı..Nedeni: FTP sitesinde bu dosya yok"));
    EXPECT_TRUE(failedText().contains("signed manifest")) << failedText().toStdString();
    // C.RPR grew after signing: its download stopped at the size the manifest gives.
    EXPECT_TRUE(failedText().contains(home->file("RPR/C.RPR") + " alınamadı..Nedeni: the file is "
                                      "larger than the signed manifest gives"))
        << failedText().toStdString();
    // The window stays after the run, showing completion in its status panel and its close button.
    EXPECT_EQ(window()->pnlStatus->text(), "Aktarım Bitti");
    EXPECT_TRUE(window()->btnKapat->isVisible());
    // Under a real display (xvfb-run, NV_SCREENS=folder) the window is kept as a picture.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
        window()->grab().save(screens + "/ftpwin-transfer.png");
}

TEST_P(FtpTransferTest, ADroppedTransferOrNoKeyLeavesTheOriginal)
{
    // dropAfter goes to the server's dropAfterBytes, with -1 meaning no drop; withKey decides
    // whether Deployment.ini holds the public key; reason is text the failure memo must contain.
    struct Case
    {
        const char *what;
        qint64 dropAfter;
        bool withKey;
        const char *reason;
    };
    const Case cases[] = {
        // After the manifest and its signature, halfway through the file.
        {"drop halfway", 200, true, "Nedeni: "},
        {"no public key", -1, false, "no signed manifest configured"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FtpServer::Options o;
        o.dropAfterBytes = c.dropAfter;
        // Each case starts its own server, replacing the previous one and its files, so the remote
        // file is put and signed again.
        startServer(o);
        // Nine bytes of text plus 400 of padding, 409 in all.
        server->putFile(kRoot + "RPR/A.RPR", "SELECT 2 " + QByteArray(400, 'x'));
        sign();
        // Rewritten in every case because the second case removes the key; without a key, no
        // download may replace the file.
        home->writeFile("Deployment.ini",
                        c.withKey ? "[Update]\r\nPublic Key=" + key.toLatin1() + "\r\n"
                                  : QByteArray("[Update]\r\n"));
        home->writeFile("RPR/A.RPR", "SELECT 1");
        typeKey("indir");
        confirm();
        EXPECT_FALSE(FtpdenDosyaIndir("RPR\\A.RPR;RPR\\N.RPR", ""));
        // In both cases the local copy is untouched, and no backup or partial file is left beside
        // it.
        EXPECT_EQ(home->readFile("RPR/A.RPR"), "SELECT 1");
        EXPECT_EQ(localNames("RPR"), QStringList({"A.RPR"}));
        EXPECT_TRUE(failedText().contains(c.reason)) << failedText().toStdString();
        if (c.withKey) {
            // With a key the manifest checks pass, so the reason must be the broken transfer
            // itself.
            EXPECT_FALSE(failedText().contains("manifest")) << "the file itself broke off";
        }
    }
}

TEST_P(FtpTransferTest, AnUploadKeepsTheOldRemoteFileBesideTheNewOne)
{
    // The upload replaces the remote A; its old content must survive under a SIL_ name with the
    // stamp.
    server->putFile(kRoot + "RPR/A.RPR", "old");
    home->writeFile("RPR/A.RPR", "new");
    home->writeFile("X/SIL_B.RPR", "b");
    typeKey("yukle");
    confirm();
    nvtest::expectPrompt(Kind::Information, "Dosyalar başarı ile yüklendi.");
    // X\SIL_B.RPR needs a remote X folder that does not exist yet.
    EXPECT_TRUE(FtpyeDosyaYukle("RPR\\A.RPR;X\\SIL_B.RPR", ""));
    EXPECT_EQ(server->fileContent(kRoot + "RPR/A.RPR"), "new");
    EXPECT_EQ(server->fileContent(kRoot + "RPR/SIL_A.RPR_" + kStamp), "old");
    EXPECT_EQ(server->fileContent(kRoot + "X/SIL_B.RPR"), "b") << "folder made";

    // One of three fails: the count, false.
    home->writeFile("RPR/C.RPR", "c");
    typeKey("yukle");
    confirm();
    nvtest::expectPrompt(Kind::Warning, "Yüklenemeyen dosya sayısı: 1");
    // YOK.RPR does not exist locally; the upload still carries on to C.RPR, and the warning gives
    // the count of failed files.
    EXPECT_FALSE(FtpyeDosyaYukle("RPR\\A.RPR;RPR\\YOK.RPR;RPR\\C.RPR", ""));
    EXPECT_EQ(server->fileContent(kRoot + "RPR/C.RPR"), "c");

    // A SIL_ name is uploaded but never downloaded.
    sign();
    typeKey("indir");
    confirm();
    // Even when signed, a SIL_ name is skipped outright: true comes back and neither memo gets a
    // line.
    EXPECT_TRUE(FtpdenDosyaIndir("X\\SIL_B.RPR", ""));
    EXPECT_EQ(doneText(), QString());
    EXPECT_EQ(failedText(), QString());
}

TEST_P(FtpTransferTest, AFolderTreeIsReproducedAndHostileNamesAreRefused)
{
    FtpServer::Options o;
    // Kotu's listing is set by hand so that it names a parent step, an absolute path and a name
    // with .. inside, beside one ordinary file.
    o.listings[kRoot + "MNU/Kotu"] = {{"..", true}, {"/etc/x", false}, {"a/../b", false},
                                      {"iyi.txt", false}};
    startServer(o);
    server->putFile(kRoot + "MNU/Ana.mnu", "ana");
    server->putFile(kRoot + "MNU/Alt/Ic/Derin.mnu", "derin");
    server->putFile(kRoot + "MNU/Kotu/iyi.txt", "iyi");
    sign();
    typeKey("indir");
    confirm();
    // It returns false, yet the nested tree arrives whole and only iyi.txt lands in Kotu, with
    // nothing written to MNU/b or to the home root.
    EXPECT_FALSE(FtpdenDizinIndir("MNU", "MNU"));
    EXPECT_EQ(home->readFile("MNU/Ana.mnu"), "ana");
    EXPECT_EQ(home->readFile("MNU/Alt/Ic/Derin.mnu"), "derin");
    EXPECT_EQ(home->readFile("MNU/Kotu/iyi.txt"), "iyi");
    EXPECT_EQ(localNames("MNU/Kotu"), QStringList({"iyi.txt"}));
    EXPECT_FALSE(QFile::exists(home->file("MNU/b")));
    EXPECT_FALSE(QFile::exists(home->file("b")));
}

TEST_P(FtpTransferTest, DecliningRefusalsAndFailedConnections)
{
    // Declining answers true without connecting.
    typeKey("indir");
    confirm(Answer::No);
    EXPECT_TRUE(FtpdenDosyaIndir("RPR\\A.RPR", ""));
    EXPECT_EQ(window(), nullptr);

    // A refused key password raises the text.
    typeKey("yanlis");
    nvtest::expectPrompt(Kind::Information, "Yetkiniz Yok");
    // The information prompt comes before the throw; reaching the next line means nothing was
    // thrown.
    try {
        FtpdenDizinIndir("MNU", "MNU");
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        EXPECT_EQ(e.message(), "Dizin Indirme Yetkiniz Sistemde Bulunamadı.");
    }

    // A wrong password.
    nv::core::WriteProtectedConfig("ftp params", "password II", "yanlis");
    typeKey("indir");
    confirm();
    EXPECT_FALSE(FtpdenDosyaIndir("RPR\\A.RPR", ""));
    EXPECT_TRUE(failedText().startsWith("FTP ye bağlanılamadı....Nedeni: "));
    EXPECT_TRUE(failedText().endsWith(" " + kRoot)) << failedText().toStdString();
    EXPECT_EQ(window()->pnlStatus->text(), "FTP ye bağlanılamadı");

    // The server down.
    nv::core::WriteProtectedConfig("ftp params", "password II", FtpServer::password());
    serverDown();
    typeKey("yukle");
    confirm();
    // An upload reports the failed connection through this prompt, not through the window's memos.
    nvtest::expectPrompt(Kind::Information, "ftp sitesine bağlanılamadı.");
    EXPECT_FALSE(FtpyeDosyaYukle("RPR\\A.RPR", ""));
}

TEST_P(FtpTransferTest, LongListsAndLongNamesGoWhole)
{
    // Twenty short names and one of 120 characters; joined with ';' the list is 10×10 + 10×11 +
    // 124 characters plus 20 separators, 354 in all.
    QStringList entries;
    const QString longName = QString(116, u'U') + ".RPR";
    ASSERT_EQ(longName.size(), 120);
    for (int i = 0; i < 20; ++i)
        entries << QStringLiteral("RPR\\R%1.RPR").arg(i);
    entries << "RPR\\" + longName;
    for (const QString &e : entries)
        server->putFile(kRoot + QString(e).replace('\\', '/'), e.toUtf8());
    sign();
    typeKey("indir");
    confirm();
    EXPECT_TRUE(FtpdenDosyaIndir(entries.join(';'), ""));
    for (const QString &e : entries)
        EXPECT_EQ(home->readFile(QString(e).replace('\\', '/')), e.toUtf8());
}

TEST_P(FtpTransferTest, OutputsHooksReachTheRoutinesOverTls)
{
    FtpServer::Options o;
    o.transport = FtpServer::Transport::Tls;
    startServer(o);
    server->putFile(kRoot + "FR3/F.FR3", "<frx/>");
    sign();
    // Installed at the test program's start, as the program installs them.
    ASSERT_TRUE(nv::output::outputState().transfer.FtpdenDosyaIndir);
    typeKey("indir");
    confirm();
    // The output entry point takes a file name and a folder, so F.FR3 with FR3 lands in FR3/F.FR3
    // under home.
    EXPECT_TRUE(nv::output::FtpdenDosyaIndir("F.FR3", "FR3"));
    EXPECT_EQ(home->readFile("FR3/F.FR3"), "<frx/>");
    EXPECT_TRUE(nv::forms::IsFormClassRegistered("TFStdFtp"));
}

// A first layout report on a fresh install (no key passwords set): with no update server the
// Part's question comes without a password asked; with a server that cannot be reached the
// download's password is defined, the download fails and the question comes.
class FirstLayoutReport : public FtpTransferTest
{
protected:
    void SetUp() override
    {
        FtpTransferTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // With the password emptied, the routine asks to define one and then to repeat it, before
        // its confirmation.
        nv::core::WriteConfig("Sistem", kDownloadKey, "");
        nv::output::RegisterOutputWindows();
    }
};

TEST_P(FirstLayoutReport, AsksToMakeTheDesignWithOrWithoutAServer)
{
    nv::db::DataSet rows;
    rows.setConnection(nv::core::FSDM->DB);
    rows.setCommandText("SELECT 1 AS A");
    rows.open();
    const QString question = QString::fromUtf8("FR3 dizaynı bulunmadı; şimdi siz oluşturmak ister misiniz ? ");

    // No host: the report asks its question at once, and no transfer window is made.
    nv::core::WriteConfig("ftp params", "host II", "");
    nvtest::expectPrompt(Kind::Question, question, Answer::No);
    nv::output::RunFR3Report("YENI.FR3", &rows);
    EXPECT_EQ(window(), nullptr);

    nv::core::WriteConfig("ftp params", "host II", "127.0.0.1");
    serverDown();
    // A host is set but nothing listens: a new password is defined, the download fails, the
    // question still comes, and the window stays with the connection failure.
    nvtest::expectInput(Kind::Password, QString::fromUtf8("Şifre tanımlı değil"), "indir");
    nvtest::expectInput(Kind::Password, QString::fromUtf8("tekrar"), "indir");
    nvtest::expectPrompt(Kind::Question, "Emin misiniz", Answer::Yes);
    nvtest::expectPrompt(Kind::Question, question, Answer::No);
    nv::output::RunFR3Report("YENI.FR3", &rows);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->pnlStatus->text(), "FTP ye bağlanılamadı");
    EXPECT_FALSE(QFileInfo::exists(nv::core::FR3Folder() + "YENI.FR3"));
}

// Each suite runs once for every back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, FirstLayoutReport, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

INSTANTIATE_TEST_SUITE_P(Backends, FtpTransferTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// For module 4 the code changes the root: SANTRAL and TEKNIK give different ones, the first
// matching module 8's; module 2 with OTEL gives a root without a trailing slash.
TEST(FtpValuesTest, RemoteRootByModule)
{
    struct Case
    {
        int module;
        const char *code;
        const char *root;
    };
    const Case cases[] = {
        {1, "X", "VozevazE4/"},        {4, "SANTRAL", "Delvo/Delvo/"},
        {8, "X", "Delvo/Delvo/"},      {16, "X", "ZIRa4/ZIRa4/"},
        {128, "X", "Personel/Personel/"}, {2, "OTEL", "OTEL"},
        {4, "TEKNIK", "DudereRazovu/DudereRazovu/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemoteRootFor(c.module, c.code), c.root) << c.module << c.code;
}

TEST(FtpValuesTest, SafeLocalPathRefusesEscapes)
{
    // Parent steps in any position, absolute paths, drive letters and an embedded NUL all yield an
    // empty string; an ordinary name has its backslashes turned into slashes under the root, so
    // RPR\A.RPR gives /p/RPR/A.RPR.
    const QString root = "/p/";
    for (const char *bad : {"..\\x", "/etc/x", "a/../b", "C:\\x", "RPR\\..", "a\\b\\..\\c"})
        EXPECT_EQ(SafeLocalPath(root, bad, nullptr), QString()) << bad;
    EXPECT_EQ(SafeLocalPath(root, QString("a") + QChar(0) + "b", nullptr), QString());
    EXPECT_EQ(SafeLocalPath(root, "RPR\\A.RPR", nullptr), "/p/RPR/A.RPR");
}

} // namespace
