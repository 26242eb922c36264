/*
 * Moves INI content between text and IniFile through a file in a temporary directory, which is
 * removed when the directory object goes out of scope. firstLine and afterFirstLine split a marker
 * line off such text.
 */
#include "platform/grid/grid_ini_text.h"

#include <QFile>
#include <QTemporaryDir>

namespace nv::grid::initext
{

bool read(const QString &text, const std::function<void(const ini::IniFile &)> &read)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString path = dir.filePath(QStringLiteral("state.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        return false;
    f.close();
    const ini::IniFile file(path);
    // The callback runs only once the text is on disk; any earlier failure returns false without
    // calling it.
    read(file);
    return true;
}

QString write(const std::function<void(ini::IniFile &)> &write)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("state.ini"));
    ini::IniFile file(path);
    write(file);
    // An empty result means the file could not be created, flushed or reopened.
    if (!file.flush())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(u'\n');
    QString line = end < 0 ? text : text.left(end);
    // "NVPRINT 1\r\n..." and "NVPRINT 1\n..." both give "NVPRINT 1".
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

QString afterFirstLine(const QString &text)
{
    const qsizetype end = text.indexOf(u'\n');
    return end < 0 ? QString() : text.mid(end + 1);
}

} // namespace nv::grid::initext
