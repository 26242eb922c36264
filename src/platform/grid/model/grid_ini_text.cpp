/*
 * Small helpers over ini::IniFile's text form. read parses a text and hands the file to a
 * callback, and write fills a file made from empty text and returns its text. firstLine and
 * afterFirstLine split a text at its first line feed, dropping the carriage return of a CR LF
 * line.
 */
#include "platform/grid/model/grid_ini_text.h"

namespace nv::grid::initext
{

bool read(const QString &text, const std::function<void(const ini::IniFile &)> &read)
{
    read(ini::IniFile::fromText(text));
    return true;
}

QString write(const std::function<void(ini::IniFile &)> &write)
{
    ini::IniFile file = ini::IniFile::fromText({});
    write(file);
    return file.text();
}

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(u'\n');
    QString line = end < 0 ? text : text.left(end);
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
