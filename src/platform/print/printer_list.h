#pragma once
// The printers of the machine: CUPS's destinations.
#include <QString>
#include <QStringList>

namespace nv::print {

// The destinations' names (instances as "name/instance"), in CUPS's order.
QStringList printerNames();
// The default destination's name; empty when there is none.
QString defaultPrinterName();
// The printer of `known` that `name` names without regard to case (`defaultName` when `name` is
// blank). Throws nv::Error that there is no printer, or that this one is not installed.
QString installedPrinter(const QString &name, const QString &defaultName,
                         const QStringList &known);

} // namespace nv::print
