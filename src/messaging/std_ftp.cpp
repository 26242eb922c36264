/*
 * Runs the update-server transfer window: single files and whole folders are fetched or sent over
 * one FtpClient, and each outcome is written as a line to the done or the failed memo. ftpConnect
 * has to come first, because it creates the client and fetches the signed manifest that every
 * later download is checked against; each transfer refuses to run while not connected. Local paths
 * are built by SafeLocalPath or checked by staysBelow against the configured local root.
 * FTPdenVersiyonYukle chains connect, download and unpacking for a setup archive.
 */
#include "messaging/std_ftp.h"

#include "lang/dictionary.h"
#include "messaging/ftp_routines.h"
#include "messaging/ftp_values.h"
#include "messaging/setup_archive.h"
#include "platform/app_folder.h"
#include "platform/net/ftp_client.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

namespace nv::messaging {

using lang::Tr;

namespace {

// Backslashes become forward slashes, so Windows-style local paths split and compare the same way
// as server paths.
QString withSlashes(QString path)
{
    return path.replace(u'\\', u'/');
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(withSlashes(path)).fileName();
}

// Everything before the last slash, or empty when there is none: "Tsr\a.rpf" gives "Tsr", and
// "a.rpf" gives an empty folder.
QString folderOf(const QString &path)
{
    const QString p = withSlashes(path);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? QString() : p.left(slash);
}

// True when `path`, cleaned, lies below `root` and names no ".." part.
bool staysBelow(const QString &root, const QString &path)
{
    const QString p = withSlashes(path);
    // A NUL character is refused outright.
    if (p.contains(QChar(0)))
        return false;
    // Any ".." part is refused before cleaning, since cleanPath would fold "Tsr/../../x" into a
    // shorter path that could no longer be told apart.
    for (const QString &part : p.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    // The root gets a trailing slash, so "C:/prog2/x" does not pass as below "C:/prog"; the root
    // itself fails too, because its cleaned form has no trailing slash.
    const QString cleanRoot = QDir::cleanPath(root) + u'/';
    return QDir::cleanPath(p).startsWith(cleanRoot);
}

} // namespace

QString SafeLocalPath(const QString &root, const QString &relative, QString *why)
{
    const QString rel = withSlashes(relative);
    // A leading slash or a drive letter such as "C:x" marks an absolute path and is refused.
    if (rel.startsWith(u'/') || (rel.size() >= 2 && rel.at(1) == u':')) {
        if (why)
            *why = QStringLiteral("absolute path refused");
        return {};
    }
    QStringList parts;
    // Empty parts are skipped, so "Tsr\\a.rpf" gives the parts "Tsr" and "a.rpf" and the result
    // root + "Tsr/a.rpf"; every part must pass isPlainFileName.
    for (const QString &part : rel.split(u'/', Qt::SkipEmptyParts)) {
        if (!isPlainFileName(part)) {
            if (why)
                *why = QStringLiteral("unsafe name refused");
            return {};
        }
        parts << part;
    }
    return root + parts.join(u'/');
}

// Builds the widgets in code: the done memo capped at 110 pixels, the failed memo taking the spare
// height, the loading animation, the status panel and a close button that stays hidden until a
// caller shows it.
TFStdFtp::TFStdFtp(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdFtp"));
    setWindowTitle(QStringLiteral("ftp bağlantısı"));
    resize(520, 360);
    auto *layout = new QVBoxLayout(this);
    mmGeldi = new QPlainTextEdit(this);
    mmGeldi->setObjectName(QStringLiteral("mmGeldi"));
    mmGeldi->setReadOnly(true);
    mmGeldi->setMaximumHeight(110);
    mmGelmedi = new QPlainTextEdit(this);
    mmGelmedi->setObjectName(QStringLiteral("mmGelmedi"));
    mmGelmedi->setReadOnly(true);
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Animate1"));
    picture->setAlignment(Qt::AlignCenter);
    movie = new QMovie(QStringLiteral(":/forms/loading.gif"), QByteArray(), this);
    picture->setMovie(movie);
    auto *bottom = new QHBoxLayout;
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    btnKapat->setVisible(false);
    bottom->addWidget(pnlStatus, 1);
    bottom->addWidget(btnKapat);
    layout->addWidget(mmGeldi);
    layout->addWidget(mmGelmedi, 1);
    layout->addWidget(picture);
    layout->addLayout(bottom);
    connect(btnKapat, &QPushButton::clicked, this, &TFStdFtp::btnKapatClick);
    // Centres the window on the primary screen's available area, when a screen exists.
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFStdFtp::~TFStdFtp() = default;

// Transfers run on the GUI thread, so the window is repainted and pending events handled here;
// user input is excluded, so clicks are not handled in the middle of a transfer.
void TFStdFtp::repaintNow()
{
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFStdFtp::setStatus(const QString &text)
{
    pnlStatus->setText(text);
    repaintNow();
}

void TFStdFtp::addDone(const QString &line)
{
    mmGeldi->appendPlainText(line);
    repaintNow();
}

void TFStdFtp::addFailed(const QString &line)
{
    mmGelmedi->appendPlainText(line);
    repaintNow();
}

void TFStdFtp::clearLines()
{
    mmGeldi->clear();
    mmGelmedi->clear();
    pnlStatus->clear();
}

void TFStdFtp::startAnimation()
{
    // The animation starts only when the resource loaded as a valid movie.
    if (movie->isValid())
        movie->start();
}

bool TFStdFtp::isConnected() const
{
    // Before ftpConnect the client is null, which counts as not connected.
    return ftp && ftp->isConnected();
}

void TFStdFtp::disconnectFtp()
{
    if (isConnected())
        ftp->disconnect();
}

void TFStdFtp::btnKapatClick()
{
    disconnectFtp();
    close();
}

void TFStdFtp::FormClose(forms::CloseAction &action)
{
    // Closing by the button or by the form's own close both disconnect before the base handling.
    disconnectFtp();
    TFormML::FormClose(action);
}

void TFStdFtp::FormDestroy()
{
    disconnectFtp();
    // After disconnecting, the completion status is shown before the base teardown.
    setStatus(Tr(QStringLiteral("İşlem Tamamlandı.")));
    TFormML::FormDestroy();
}

bool TFStdFtp::ftpConnect(const QString &host, const QString &user, const QString &password)
{
    FtpValues &v = ftpValues();
    // Uses the online hook when one is set, else InternetBagliMi.
    if (!(v.online ? v.online() : InternetBagliMi())) {
        prompt::show(prompt::Kind::Information, QStringLiteral("Internet bağlantısı yok."));
        return false;
    }
    try {
        // The configured values are reloaded on each connect; a failure is logged with the remote
        // root and the connect abandoned.
        LoadFtpValues();
    } catch (const Error &e) {
        addFailed(Tr(QStringLiteral("FTP ye bağlanılamadı....Nedeni: ")) + e.message() + u' '
                  + v.remoteRoot);
        return false;
    }
    // Each empty argument falls back to its configured value.
    const QString h = host.isEmpty() ? v.host : host;
    const QString u = user.isEmpty() ? v.user : user;
    const QString p = password.isEmpty() ? v.password : password;
    net::FtpOptions options;
    // A clientOptions hook builds the options on its own; otherwise they are the host, user,
    // password and the update server's security setting.
    if (v.clientOptions) {
        options = v.clientOptions(h, u, p);
    } else {
        options.host = h;
        options.user = u;
        options.password = p;
        options.security = net::updateServerSecurity();
    }
    // The 15-second reply time-out is set after either branch, so it overrides whatever the hook
    // gave.
    options.replyTimeoutMs = 15000;
    setStatus(QStringLiteral("Ftp Server a bağlanılıyor..."));
    // A new client replaces any earlier one, and the recorded folder is reset with it.
    ftp = std::make_unique<net::FtpClient>(options);
    currentFolder.clear();
    try {
        ftp->connect();
    } catch (const Error &e) {
        addFailed(Tr(QStringLiteral("FTP ye bağlanılamadı....Nedeni: ")) + e.message() + u' '
                  + v.remoteRoot);
        setStatus(h + QStringLiteral(" FTP Server\"ına Bağlanılamadı. "));
        return false;
    }
    // The manifest comes from the remote root right after connecting; DosyaIndir fetches nothing
    // unless it verified.
    manifest = net::UpdateManifest::fetch(*ftp, v.remoteRoot);
    setStatus(h + QStringLiteral(" FTP Server\"ına Bağlanıldı. "));
    return true;
}

QString TFStdFtp::manifestPath(const QString &remote) const
{
    const QString root = ftpValues().remoteRoot;
    // With remote root "/upd/", "/upd/Tsr/a.rpf" gives "Tsr/a.rpf"; a path outside the root is
    // passed on unchanged.
    return remote.startsWith(root) ? remote.mid(root.size()) : remote;
}

bool TFStdFtp::DosyaIndir(const QString &remoteGiven, const QString &local)
{
    const QString remote = withSlashes(remoteGiven);
    const QString name = fileNameOf(local);
    const QString folder = folderOf(local);
    setStatus(name + QStringLiteral(" ftp sitesinden indiriliyor."));
    const QString failed = local + Tr(QStringLiteral(" alınamadı..Nedeni: "));
    // Each refusal adds its reason to the failed memo, waits 3 seconds and returns false.
    const auto fail = [&](const QString &reason) {
        addFailed(failed + reason);
        FtpPause(3000);
        return false;
    };
    // The target name and folder are checked before the connection, so an unsafe path is refused
    // even when offline.
    if (!isPlainFileName(name) || !staysBelow(ftpValues().localRoot, local))
        return fail(QStringLiteral("unsafe local path refused"));
    if (!isConnected())
        return fail(Tr(QStringLiteral("Bağlı Değil")));
    // Without a signed manifest nothing is fetched: nothing could replace a file anyway.
    if (!manifest.verified())
        return fail(QStringLiteral("no signed manifest configured (") + manifest.error()
                    + u')');
    // The download stops as soon as it passes the size the manifest gives (an unlisted file at
    // its first byte: a missing one is still told as missing).
    const net::ManifestEntry *listed = manifest.entry(manifestPath(remote));
    // For "C:/prog/Tsr/a.rpf" the temporary file is "C:/prog/Tsr/temp_a.rpf"; a leftover from an
    // earlier run is removed first.
    const QString temp = folder + QStringLiteral("/temp_") + name;
    QFile::remove(temp);
    FtpPause(100);
    QDir().mkpath(folder);
    try {
        // The limit is the listed size, or 0 for a file the manifest does not list.
        ftp->get(remote, temp, listed ? listed->size : 0);
    } catch (const net::FtpError &e) {
        QFile::remove(temp);
        // A size refusal is worded by whether the file is listed at all.
        if (e.kind() == net::FtpErrorKind::TooLarge)
            return fail(listed ? QStringLiteral("the file is larger than the signed manifest gives")
                               : QStringLiteral("the file is not in the signed manifest"));
        if (e.kind() == net::FtpErrorKind::NotFound) {
            addFailed(local
                      + Tr(QStringLiteral(" alınamadı..Nedeni: FTP sitesinde bu dosya yok ")));
            FtpPause(3000);
            return false;
        }
        return fail(e.message());
    }
    // The finished temporary file is compared with its manifest entry before it may take the
    // target's name.
    if (!manifest.CheckDownloadedFile(manifestPath(remote), temp)) {
        QFile::remove(temp);
        return fail(QStringLiteral("the file does not match the signed manifest"));
    }
    if (QFileInfo::exists(local)) {
        // A copy keeps the old file, so the current name never goes missing.
        const QString backup = local + u'_' + FtpStamp();
        QFile::remove(backup);
        if (!QFile::copy(local, backup)) {
            QFile::remove(temp);
            return fail(Tr(QStringLiteral("Eski tasarım silinemedi !")));
        }
    }
    FtpPause(100);
    // On a failed rename the temporary file is removed and the target keeps its current content.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(local).constData())
        != 0) {
        QFile::remove(temp);
        return fail(QStringLiteral("the downloaded file could not take its name"));
    }
    FtpPause(100);
    addDone(local + Tr(QStringLiteral(" dosyasi indirildi.")));
    return true;
}

bool TFStdFtp::composed(const QString &remoteName, const QString &localName,
                        const QString &folder, const QString &failedText,
                        bool (TFStdFtp::*transfer)(const QString &, const QString &))
{
    // The local side goes through SafeLocalPath, so a bad folder or name is logged and nothing
    // transferred; the remote side is the remote root + folder + remote name, and `transfer` is
    // DosyaIndir or DosyaYukle.
    const FtpValues &v = ftpValues();
    QString why;
    const QString local = SafeLocalPath(v.localRoot, folder + u'/' + localName, &why);
    if (local.isEmpty()) {
        addFailed(folder + localName + Tr(failedText) + why);
        return false;
    }
    return (this->*transfer)(v.remoteRoot + withSlashes(folder + remoteName), local);
}

bool TFStdFtp::DosyaIndir_ftpSetup(const QString &remoteName, const QString &localName,
                                   const QString &folder)
{
    return composed(remoteName, localName, folder, QStringLiteral(" alınamadı..Nedeni: "),
                    &TFStdFtp::DosyaIndir);
}

bool TFStdFtp::DosyaYukle(const QString &remoteGiven, const QString &local)
{
    const QString remote = withSlashes(remoteGiven);
    setStatus(local + QStringLiteral(" internete gönderiliyor."));
    // One stamp serves the backup name of this upload.
    const QString stamp = u'_' + FtpStamp();
    try {
        // Each failure, the not-connected and missing-file cases included, is thrown as an Error
        // and reported by the single handler below.
        if (!isConnected())
            throw Error(Tr(QStringLiteral("Bağlı Değil")));
        if (!QFileInfo(local).isFile())
            throw Error(QStringLiteral("no such local file"));
        const QString folder = folderOf(remote);
        const QString name = fileNameOf(remote);
        if (!folder.isEmpty()) {
            try {
                ftp->makeFolder(folder);
            } catch (const net::FtpError &) {
                // The folder may be there already.
            }
        }
        bool exists = false;
        // The folder listing tells whether the name is already there as a file; a folder that is
        // not found just means no file to keep, and any other error aborts the upload.
        try {
            for (const net::FtpEntry &e : ftp->list(folder))
                if (e.kind == net::FtpEntry::Kind::File && e.name == name)
                    exists = true;
        } catch (const net::FtpError &e) {
            if (e.kind() != net::FtpErrorKind::NotFound)
                throw;
        }
        // The old file is kept beside the new one; without its backup nothing is stored.
        if (exists) {
            const QString prefix = folder.isEmpty() ? QString() : folder + u'/';
            // For remote "Tsr/a.rpf" the old file becomes "Tsr/SIL_a.rpf_" + stamp; a failed
            // rename throws, so the put never runs.
            ftp->rename(remote, prefix + QStringLiteral("SIL_") + name + stamp);
        }
        ftp->put(local, remote);
    } catch (const Error &e) {
        addFailed(local + Tr(QStringLiteral(" gönderilemedi.Nedeni: ")) + e.message());
        return false;
    }
    addDone(local + Tr(QStringLiteral(" dosyasi yüklendi.")));
    return true;
}

bool TFStdFtp::DosyaYukle_ftpSetup(const QString &remoteName, const QString &localName,
                                   const QString &folder)
{
    return composed(remoteName, localName, folder, QStringLiteral(" gönderilemedi.Nedeni: "),
                    &TFStdFtp::DosyaYukle);
}

bool TFStdFtp::DizinIndir(const QString &remoteGiven, const QString &localFolder)
{
    QString remote = withSlashes(remoteGiven);
    // Trailing slashes are removed, so "upd/Tsr/" and "upd/Tsr" build the same child paths.
    while (remote.endsWith(u'/'))
        remote.chop(1);
    const QString local = withSlashes(localFolder);
    if (!isConnected()) {
        prompt::show(prompt::Kind::Error, QStringLiteral("Bağlı Değil"));
        addFailed(remote + Tr(QStringLiteral(" alınamadı...Nedeni: "))
                  + Tr(QStringLiteral("Bağlı Değil")));
        return false;
    }
    // staysBelow accepts only paths strictly below the root, so "/x" is appended and the local
    // folder may be the root itself.
    if (!staysBelow(ftpValues().localRoot, local + QStringLiteral("/x"))) {
        addFailed(remote + Tr(QStringLiteral(" alınamadı...Nedeni: "))
                  + QStringLiteral("unsafe local path refused"));
        return false;
    }
    setStatus(remote + QStringLiteral(" dizini indiriliyor."));
    QList<net::FtpEntry> entries;
    try {
        QDir().mkpath(local);
        entries = ftp->list(remote);
    } catch (const Error &e) {
        addFailed(remote + Tr(QStringLiteral(" alınamadı...Nedeni: ")) + e.message());
        return false;
    }
    bool ok = true;
    for (const net::FtpEntry &e : entries) {
        // The dot entries some servers list are skipped, so recursion never climbs.
        if (e.name == QLatin1String(".") || e.name == QLatin1String(".."))
            continue;
        // An unsafe name counts as a failure, but its siblings are still fetched.
        if (!isPlainFileName(e.name)) {
            addFailed(e.name + Tr(QStringLiteral(" indirilemedi")) + QStringLiteral(": ")
                      + QStringLiteral("unsafe name refused"));
            ok = false;
            continue;
        }
        const QString r = remote + u'/' + e.name;
        const QString l = local + u'/' + e.name;
        if (e.kind == net::FtpEntry::Kind::Folder) {
            // The recursive call comes first, so it runs even after an earlier failure; `ok` stays
            // true only while every entry succeeds. Entries that are neither files nor folders are
            // ignored.
            ok = DizinIndir(r, l) && ok;
        } else if (e.kind == net::FtpEntry::Kind::File) {
            if (!DosyaIndir(r, l)) {
                addFailed(e.name + Tr(QStringLiteral(" indirilemedi")));
                ok = false;
            }
        }
    }
    return ok;
}

bool TFStdFtp::ftpChangeDir(const QString &remotePath)
{
    // Only the path is recorded; no command goes to the server.
    currentFolder = withSlashes(remotePath);
    return true;
}

bool TFStdFtp::ftpMakeDir(const QString &remotePath)
{
    // The folder is made only when connected; server errors are swallowed and the result is true
    // in every case.
    try {
        if (isConnected())
            ftp->makeFolder(withSlashes(remotePath));
    } catch (const net::FtpError &) {
    }
    return true;
}

bool TFStdFtp::FTPdenVersiyonYukle(const QString &host, const QString &user, const QString &setup,
                                   const QString &localPath, const QString &ftpPath,
                                   const QString &password)
{
    // Every path returns true; the outcome shows only as memo lines.
    if (!ftpConnect(host, user, password))
        return true;
    const QString folder = withSlashes(ftpPath);
    try {
        // Listing the folder proves it exists before anything is fetched.
        ftp->list(folder);
        ftpChangeDir(folder);
    } catch (const Error &e) {
        addFailed(Tr(QStringLiteral("FTP de dizin bulunamadı.....Nedeni: ")) + e.message());
        return true;
    }
    const QString rar = setup + QStringLiteral(".rar");
    const QString failed = rar + Tr(QStringLiteral(" alınamadı"));
    QString why;
    // The local folder goes through SafeLocalPath, and the archive name `setup` + ".rar" must be a
    // plain name.
    const QString target = SafeLocalPath(ftpValues().localRoot, localPath, &why);
    if (target.isEmpty() || !isPlainFileName(rar)) {
        addFailed(failed + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("unsafe name") : why));
        return true;
    }
    const QString stamp = FtpStamp();
    // Folder "upd" and "Setup.rar" give "upd/Setup.rar"; "upd/" gets no second slash.
    const QString remote = (folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/') + rar;
    const QString local = QDir::cleanPath(target) + u'/' + rar;
    const QString exe = QDir::cleanPath(target) + u'/' + setup + QStringLiteral(".exe");
    // DosyaIndir keeps the old archive with its stamp; the old setup is kept likewise (a copy,
    // so a refused archive leaves it in place).
    if (!DosyaIndir(remote, local)) {
        addFailed(failed);
        return true;
    }
    if (QFileInfo::exists(exe))
        QFile::copy(exe, exe + u'_' + stamp);
    // DosyaIndir took the archive only as the signed manifest lists it.
    const net::ManifestEntry *listed = manifest.entry(manifestPath(remote));
    if (!listed)
        why = QStringLiteral("the archive is not in the signed manifest");
    // The listed size bounds the unpacking into the target folder; `why` carries the reason of
    // either refusal.
    if (!listed || !UnpackSetupArchive(local, listed->size, QDir::cleanPath(target), &why))
        addFailed(failed + QStringLiteral(": ") + why);
    return true;
}

} // namespace nv::messaging
