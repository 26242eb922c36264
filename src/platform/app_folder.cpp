/*
 * Finds the program folder and maps relative paths below it onto the files and folders already
 * there, whatever the case of their names. programFolder() gives the base, programPath() hands it
 * to resolveNoCase(), and ensureProgramFolder() creates the resolved folder with QDir::mkpath.
 */
#include "platform/app_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nv {

QString programFolder()
{
    // A non-empty SANTRAL_HOME wins. Otherwise the executable's folder is used, or the current
    // folder while no QCoreApplication object exists yet.
    QString home = qEnvironmentVariable("SANTRAL_HOME");
    if (home.isEmpty())
        home = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                            : QDir::currentPath();
    // absolutePath() anchors a relative SANTRAL_HOME at the current folder. cleanPath() removes
    // "." and ".." parts and doubled or trailing separators, so the '/' below is added exactly
    // once.
    home = QDir::cleanPath(QDir(home).absolutePath());
    if (!home.endsWith('/'))
        home += '/';
    return home;
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Any control character rejects the name, not only separators. For example "a:b" and "x\\y"
    // both give false.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString resolveNoCase(const QString &base, const QString &relative)
{
    QString rel = relative;
    rel.replace('\\', '/');
    // Empty parts are skipped, so "a//b/" gives the parts a and b, and a leading '/' is still
    // joined below `base` rather than made absolute.
    const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
    QString path = base;
    if (path.endsWith('/'))
        path.chop(1);
    // Once a part is missing, nothing below it can exist. Later parts skip the folder listing and
    // keep their given spelling: with "Logs" missing, "logs/Day.txt" stays as spelled.
    bool exists = true;
    for (const QString &part : parts) {
        QString next = path + '/' + part;
        // The given spelling is tried first. Only when it is missing is the folder listed, and the
        // first entry that matches without regard to case is taken.
        if (exists && !QFileInfo::exists(next)) {
            const QStringList entries = QDir(path).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QString found;
            for (const QString &e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            }
            if (found.isEmpty())
                exists = false;
            else
                next = path + '/' + found;
        }
        path = next;
    }
    // A trailing separator in `relative` survives the split, so callers that named a folder get a
    // path ending in '/'.
    if (rel.endsWith('/') && !path.endsWith('/'))
        path += '/';
    return path;
}

QString programPath(const QString &relative)
{
    return resolveNoCase(programFolder(), relative);
}

QString ensureProgramFolder(const QString &relative)
{
    QString path = programPath(relative);
    // The result of mkpath is not checked: the path is returned whether or not the folder could be
    // made.
    QDir().mkpath(path);
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

} // namespace nv
