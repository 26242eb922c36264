/*
 * Points TZ at /etc/localtime unless set, then tzset rereads it.
 */
#include "platform/local_time.h"

#include <QtGlobal>

#include <ctime>

namespace nv
{

void ReadLocalTimeZoneOnce()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace nv
