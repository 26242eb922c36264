/*
 * Downloads files, uploads files and downloads a folder over FTP through a TFStdFtp window, each
 * first requiring a key password and a confirmation; it also offers a network reachability check.
 * Download routines reuse an open window named FStdFtp when one exists, while upload always makes
 * a new window and frees it afterwards. RegisterMessaging registers the window class and installs
 * the three routines and the server check as the output layer's transfer hooks.
 */
#include "messaging/ftp_routines.h"

#include "core/data/logs.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/prompts/password_prompts.h"
#include "lang/dictionary.h"
#include "messaging/ftp_values.h"
#include "messaging/rehber.h"
#include "messaging/std_ftp.h"
#include "output/values/output_state.h"
#include "platform/error.h"

#include <QNetworkInformation>
#include <QPointer>

namespace nv::messaging {

namespace {

// Key strings passed to CheckKeyPassword before downloads and before uploads.
const QString kDownloadKey = QStringLiteral("Qkghgcolfja Hukedpgofz Lbdffqru");
const QString kUploadKey = QStringLiteral("Hhvhmyuxq Atgcdbz Mnzfxjnj");
const QString kWindowName = QStringLiteral("FStdFtp");

struct ListEntry
{
    QString folder; // with a trailing "\" when not empty
    QString name;
};

// Every entry, whole: no count limit and no cut names.
QList<ListEntry> splitList(const QString &files, const QString &defaultFolder)
{
    QList<ListEntry> entries;
    // Entries are separated by ";"; the folder is everything up to the last backslash, else
    // defaultFolder. "r\a.txt;b.txt" with default "C:\x" gives ("r\", "a.txt") and ("C:\x\",
    // "b.txt").
    for (const QString &raw : files.split(u';', Qt::SkipEmptyParts)) {
        if (raw.trimmed().isEmpty())
            continue;
        const qsizetype slash = raw.lastIndexOf(u'\\');
        ListEntry e;
        e.folder = slash < 0 ? defaultFolder : raw.left(slash + 1);
        e.name = slash < 0 ? raw : raw.mid(slash + 1);
        if (!e.folder.isEmpty() && !e.folder.endsWith(u'\\'))
            e.folder += u'\\';
        entries << e;
    }
    return entries;
}

TFStdFtp *existingOrNewWindow()
{
    if (auto *w = qobject_cast<TFStdFtp *>(forms::FindForm(kWindowName)))
        return w;
    return forms::MakeForm<TFStdFtp>();
}

void requireKey(const QString &key, const QString &refusal)
{
    // A failed check throws, so nothing after it runs.
    if (!forms::CheckKeyPassword(key))
        throw Error(refusal);
}

} // namespace

bool InternetBagliMi()
{
    // With no backend loadable, or no instance, a connection is assumed; only Disconnected counts
    // as offline, so Unknown also returns true.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    const auto *info = QNetworkInformation::instance();
    if (!info)
        return true;
    const auto r = info->reachability();
    return r != QNetworkInformation::Reachability::Disconnected;
}

bool FtpdenDosyaIndir(const QString &files, const QString &defaultFolder)
{
    requireKey(kDownloadKey, QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    const QList<ListEntry> entries = splitList(files, defaultFolder);
    // Declining the confirmation returns true, the same as a successful transfer.
    if (!core::Confirm(QStringLiteral("ftp sitesinden dosyalar indirilecek. Emin misiniz?\r\n")
                       + files))
        return true;
    TFStdFtp *w = existingOrNewWindow();
    w->startAnimation();
    FtpPause(2000);
    w->clearLines();
    forms::ShowNonModal(w);
    bool ok = false;
    if (w->ftpConnect()) {
        ok = true;
        // The call comes before "&& ok", so every file is tried even after one fails; names
        // holding "SIL_" are skipped.
        for (const ListEntry &e : entries) {
            if (e.name.contains(QLatin1String("SIL_")))
                continue;
            ok = w->DosyaIndir_ftpSetup(e.name, e.name, e.folder) && ok;
        }
        w->setStatus(QStringLiteral("Aktarım Bitti"));
    } else {
        w->setStatus(QStringLiteral("FTP ye bağlanılamadı"));
    }
    // The window stays open, with its close button shown.
    w->btnKapat->setVisible(true);
    return ok;
}

bool FtpyeDosyaYukle(const QString &files, const QString &defaultFolder)
{
    requireKey(kUploadKey, QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    const QList<ListEntry> entries = splitList(files, defaultFolder);
    if (!core::Confirm(QStringLiteral("ftp sitesine dosyalar yüklecek. Emin misiniz?\r\n")
                       + files))
        return true;
    // A QPointer, because the non-modal window may be destroyed during the transfer; it is freed
    // only if still alive.
    QPointer<TFStdFtp> w = forms::MakeForm<TFStdFtp>();
    forms::ShowNonModal(w);
    bool ok = false;
    if (w->ftpConnect()) {
        int failed = 0;
        // Every file is tried, and failures are counted for the warning.
        for (const ListEntry &e : entries)
            if (!w->DosyaYukle_ftpSetup(e.name, e.name, e.folder))
                ++failed;
        if (failed == 0) {
            core::ShowMsg(QStringLiteral("Dosyalar başarı ile yüklendi."));
            ok = true;
        } else {
            core::ShowWarning(lang::Tr(QStringLiteral("Yüklenemeyen dosya sayısı: "))
                              + QString::number(failed));
        }
    } else {
        core::ShowMsg(QStringLiteral("ftp sitesine bağlanılamadı."));
    }
    if (w)
        forms::FreeForm(w);
    return ok;
}

bool FtpdenDizinIndir(const QString &remoteFolder, const QString &localFolder)
{
    requireKey(kDownloadKey, QStringLiteral("Dizin Indirme Yetkiniz Sistemde Bulunamadı."));
    if (!core::Confirm(QStringLiteral("ftp sitesinden ") + remoteFolder
                       + QStringLiteral(" dizini indirilecek. Emin misiniz?")))
        return true;
    QPointer<TFStdFtp> w = existingOrNewWindow();
    forms::ShowNonModal(w);
    bool ok = false;
    if (w->ftpConnect()) {
        const FtpValues &v = ftpValues();
        QString why;
        const QString local = SafeLocalPath(v.localRoot, localFolder, &why);
        // An empty result from SafeLocalPath stops the download, and the reason it gave is shown
        // as a failed line.
        if (local.isEmpty()) {
            w->addFailed(localFolder + lang::Tr(QStringLiteral(" alınamadı...Nedeni: ")) + why);
        } else {
            // The remote path is remoteRoot plus the folder with backslashes turned into slashes,
            // so "a\b" becomes remoteRoot + "a/b"; the copy leaves the const argument untouched.
            ok = w->DizinIndir(v.remoteRoot + QString(remoteFolder).replace(u'\\', u'/'), local);
        }
    } else {
        core::ShowMsg(QStringLiteral("ftp sitesine bağlanılamadı."));
    }
    if (w) {
        w->btnKapat->setVisible(true);
        forms::FreeForm(w);
    }
    return ok;
}

void RegisterMessaging()
{
    forms::RegisterFormClass<TFStdFtp>(QStringLiteral("TFStdFtp"));
    RegisterSmsWindows();
    // Installs the routines as transfer hooks, so the output layer can call them.
    auto &hooks = output::outputState().transfer;
    hooks.FtpdenDosyaIndir = &FtpdenDosyaIndir;
    hooks.FtpyeDosyaYukle = &FtpyeDosyaYukle;
    hooks.FtpdenDizinIndir = &FtpdenDizinIndir;
    hooks.serverConfigured = &FtpServerConfigured;
}

} // namespace nv::messaging
