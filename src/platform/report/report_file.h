#pragma once
// The layout file: our own XML under the layout names hosts use (".FR3" in any case). Layouts
// come from outside (downloads, anyone who may design), so reading is strict: the root must be
// ours, a DTD refuses the file (no entity is ever expanded), and size (MaxLayoutFileBytes),
// object count and nesting are bounded.
#include "platform/report/report_model.h"

#include <QByteArray>
#include <QString>

namespace nv::report {

inline constexpr auto FileRootElement = "NvBandReport";
inline constexpr int FileVersion = 1;
inline constexpr int MaxFileObjects = 10000;
inline constexpr int MaxFileDepth = 32;
inline constexpr double MaxFileNumber = 1e6; // of a place, size, margin or width

QByteArray reportToXml(const Report &report);
// Reads a layout into `report`, which keeps what it held when the text is refused. `name` is
// what errors call the text (the file's path). Throws nv::Error.
void reportFromXml(Report &report, const QByteArray &xml, const QString &name);

// Throws nv::Error naming the path when the file cannot be written or read, is no regular file
// (a folder, a device, a FIFO), is too large, or is no layout of ours.
void saveReport(const Report &report, const QString &path);
void loadReport(Report &report, const QString &path);

} // namespace nv::report
