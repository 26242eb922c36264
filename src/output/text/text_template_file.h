#pragma once
// Text template files of the Tsr folder: read in the ANSI code page unless a byte-order mark
// says otherwise, written as UTF-8 with a mark so that nothing is lost.
#include "core/text/text_templates.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace nv::output
{

// The name check, the path and the writer are core's: the windows write templates too.
using core::IsPlainTemplateName;
using core::SaveTextTemplate;
using core::TemplatePath;

// The lines of a template's text, split at CR LF, LF or CR.
QStringList DecodeTemplateText(const QByteArray &bytes);
// The lines of the file at `path`; nothing when there is no such file. Throws
// nv::FileRefused naming it when it is no regular file (a folder, a device, a FIFO), is larger
// than MaxTemplateFileBytes or cannot be read.
std::optional<QStringList> ReadTemplateFile(const QString &path);

} // namespace nv::output
