#pragma once
// The printers of the machine: CUPS's destinations.
#include <QString>
#include <QStringList>

#include "platform/printer_name.h"

namespace nv::print {

// The destinations' names (instances as "name/instance"), in CUPS's order.
QStringList printerNames();
// The default destination's name; empty when there is none.
QString defaultPrinterName();

} // namespace nv::print
