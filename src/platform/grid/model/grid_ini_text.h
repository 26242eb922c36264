#pragma once
// INI text held in memory, read and written through platform/ini's text form.
#include "platform/ini/ini_file.h"

#include <QString>
#include <functional>

namespace nv::grid::initext
{

// Runs `read` on the INI of `text`; always true.
bool read(const QString &text, const std::function<void(const ini::IniFile &)> &read);
// The INI text `write` puts into an empty file (CR LF lines).
QString write(const std::function<void(ini::IniFile &)> &write);

// The first line of a text, and the rest after it.
QString firstLine(const QString &text);
QString afterFirstLine(const QString &text);

} // namespace nv::grid::initext
