#pragma once
// TFStdFtp, the transfer window: files fetched from and sent to the update server, one memo
// line per file. Transfers block the GUI thread; the window is repainted between steps.
//
// A download goes to "temp_" + name beside the target, is checked against the server's signed
// manifest, and only then replaces the current file, whose copy is kept with a time stamp. A
// failed check or any error leaves the current file as it was and removes the temporary file.
// Every local path stays below the program folder.
#include "forms/base/form_ml.h"
#include "platform/net/update_manifest.h"

#include <memory>

class QLabel;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace nv::net {
class FtpClient;
}

namespace nv::messaging {

class TFStdFtp : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFStdFtp(QWidget *parent = nullptr);
    ~TFStdFtp() override;

    // Empty values: the configured ones.
    bool ftpConnect(const QString &host = {}, const QString &user = {},
                    const QString &password = {});
    bool isConnected() const;
    void disconnectFtp();

    bool DosyaIndir(const QString &remote, const QString &local);
    bool DosyaIndir_ftpSetup(const QString &remoteName, const QString &localName,
                             const QString &folder);
    bool DosyaYukle(const QString &remote, const QString &local);
    bool DosyaYukle_ftpSetup(const QString &remoteName, const QString &localName,
                             const QString &folder);
    bool DizinIndir(const QString &remoteFolder, const QString &localFolder);
    bool ftpChangeDir(const QString &remotePath);
    bool ftpMakeDir(const QString &remotePath);
    // The setup update: `setup` + ".rar" fetched from `ftpPath`, checked against the manifest,
    // unpacked over the program folder + `localPath`. Nothing is started.
    bool FTPdenVersiyonYukle(const QString &host, const QString &user, const QString &setup,
                             const QString &localPath, const QString &ftpPath,
                             const QString &password);

    void setStatus(const QString &text);
    void addDone(const QString &line);
    void addFailed(const QString &line);
    void clearLines();
    void startAnimation();

    QLabel *picture = nullptr;
    QMovie *movie = nullptr;
    QPlainTextEdit *mmGeldi = nullptr;
    QPlainTextEdit *mmGelmedi = nullptr;
    QLabel *pnlStatus = nullptr;
    QPushButton *btnKapat = nullptr;

    void FormClose(forms::CloseAction &action) override;
    void FormDestroy() override;

protected:
    void btnKapatClick();

private:
    // The path below the remote root, for the manifest.
    QString manifestPath(const QString &remote) const;
    void repaintNow();
    // A transfer of remote root + folder + remote name and local root + folder + local name.
    bool composed(const QString &remoteName, const QString &localName, const QString &folder,
                  const QString &failedText,
                  bool (TFStdFtp::*transfer)(const QString &, const QString &));

    std::unique_ptr<net::FtpClient> ftp;
    net::UpdateManifest manifest;
    QString currentFolder;
};

// A local path made of the program folder and `relative` ("\" or "/" between its parts): empty,
// and `why` set, when a part is not a plain name (separator, "..", drive, NUL) or the path is
// absolute.
QString SafeLocalPath(const QString &root, const QString &relative, QString *why);

} // namespace nv::messaging
