#pragma once
// INI text held in memory, read and written through platform/ini (which works on files): the
// text goes through a temporary file of its own.
#include "platform/ini/ini_file.h"

#include <QString>
#include <functional>

namespace nv::grid::initext
{

// Runs `read` on the INI of `text`; false when the text cannot be staged.
bool read(const QString &text, const std::function<void(const ini::IniFile &)> &read);
// The INI text `write` puts into an empty file (CR LF lines); empty when it cannot be staged.
QString write(const std::function<void(ini::IniFile &)> &write);

// The first line of a text, and the rest after it.
QString firstLine(const QString &text);
QString afterFirstLine(const QString &text);

} // namespace nv::grid::initext
