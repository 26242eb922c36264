#include "platform/deployment.h"

#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/outside_file.h"
#include "platform/text/codec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace nv {

namespace {

// Deployment.ini as last read, for the program folder it was read in.
struct DeploymentFile
{
    std::mutex mutex;
    // What the program folder is made of (SANTRAL_HOME, whether there is an application): the
    // folder is worked out again only when it changes.
    QByteArray home;
    bool withApp = false;
    QString folder; // empty until the first read
    bool stale = true;
    ini::IniFile file = ini::IniFile::fromText({});
    QString refused; // the message of a file that could not be read
    // Tells of changes to the file and to its folder (a file made, renamed or removed).
    QPointer<QFileSystemWatcher> watcher;
    bool watched = false;
};

DeploymentFile &deploymentFile()
{
    static DeploymentFile d;
    return d;
}

QString fileIn(const QString &folder)
{
    return resolveNoCase(folder, QStringLiteral("Deployment.ini"));
}

// Watches the folder and the file before it is read, so that no change after the read goes
// unseen. Only on the application's thread, where the watcher lives.
void watch(DeploymentFile &d, const QString &folder, const QString &path)
{
    if (!d.watcher) {
        d.watcher = new QFileSystemWatcher(QCoreApplication::instance());
        const auto changed = [] {
            DeploymentFile &f = deploymentFile();
            const std::lock_guard lock(f.mutex);
            f.stale = true;
        };
        QObject::connect(d.watcher, &QFileSystemWatcher::fileChanged, changed);
        QObject::connect(d.watcher, &QFileSystemWatcher::directoryChanged, changed);
    }
    const QStringList old = d.watcher->files() + d.watcher->directories();
    if (!old.isEmpty())
        d.watcher->removePaths(old);
    d.watcher->addPath(folder);
    if (QFileInfo::exists(path))
        d.watcher->addPath(path);
    d.watched = true;
}

// The file as INI text. It names the ANSI code page, so an older text of it that is no UTF-8 is
// read in the default code page (reading it in its own would read the file again).
ini::IniFile deploymentIni(const QString &path)
{
    const std::optional<QByteArray> bytes = readOutsideFile(path, MaxIniFileBytes);
    return ini::IniFile::fromText(
        bytes ? codec::decodePlainText(*bytes, codec::DefaultAnsiCodePage) : QString());
}

void read(DeploymentFile &d, const QString &path)
{
    try {
        d.file = deploymentIni(path);
        d.refused.clear();
    } catch (const Error &e) {
        d.file = ini::IniFile::fromText({});
        d.refused = e.message();
    }
}

} // namespace

QString deploymentValue(const QString &section, const QString &key)
{
    DeploymentFile &d = deploymentFile();
    const QByteArray home = qgetenv("SANTRAL_HOME");
    const QCoreApplication *app = QCoreApplication::instance();
    std::unique_lock lock(d.mutex);
    if (d.stale || d.folder.isEmpty() || home != d.home || bool(app) != d.withApp
        || (d.watched && !d.watcher)) {
        const QString folder = programFolder();
        if (app && QThread::currentThread() != app->thread()) {
            // No watcher here: read without keeping what was read.
            lock.unlock();
            return deploymentIni(fileIn(folder)).readString(section, key);
        }
        const QString path = fileIn(folder);
        if (app)
            watch(d, folder.size() > 1 ? folder.chopped(1) : folder, path);
        // Without an application nothing tells of a change: the file is read once a folder.
        read(d, path);
        d.folder = folder;
        d.home = home;
        d.withApp = app;
        d.stale = false;
    }
    if (!d.refused.isEmpty())
        throw Error(d.refused);
    return d.file.readString(section, key);
}

void forgetDeployment()
{
    DeploymentFile &d = deploymentFile();
    const std::lock_guard lock(d.mutex);
    d.stale = true;
}

} // namespace nv
