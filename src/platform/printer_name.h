#pragma once
// The printer a print names, among the system's.
#include <QString>
#include <QStringList>

namespace nv::print {

// The printer of `known` that `name` names without regard to case (`defaultName` when `name` is
// blank). Throws nv::Error that there is no printer, or that this one is not installed.
QString installedPrinter(const QString &name, const QString &defaultName,
                         const QStringList &known);

} // namespace nv::print
