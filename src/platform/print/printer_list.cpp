/*
 * Lists CUPS destinations; each call fetches them afresh with cupsGetDests2 and frees them with
 * cupsFreeDests before returning.
 */
#include "platform/print/printer_list.h"


#include <cups/cups.h>

namespace nv::print {

namespace {

QString destName(const cups_dest_t &d)
{
    QString name = QString::fromUtf8(d.name);
    // Destination "office" with instance "draft" gives "office/draft".
    if (d.instance)
        name += u'/' + QString::fromUtf8(d.instance);
    return name;
}

} // namespace

QStringList printerNames()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << destName(dests[i]);
    cupsFreeDests(n, dests);
    return names;
}

QString defaultPrinterName()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    if (const cups_dest_t *d = cupsGetDest(nullptr, nullptr, n, dests))
        name = destName(*d);
    cupsFreeDests(n, dests);
    return name;
}

} // namespace nv::print
