#pragma once
// Local times read the time-zone file once. With TZ unset, glibc checks /etc/localtime again on
// every mktime and localtime, which is a third of a dataset's fetch of date-time rows; with TZ
// naming that file it reads it the first time only. Called first in main, before any thread
// starts; a TZ the user set is kept. A zone changed while the program runs counts from its next
// start.
namespace nv
{

void ReadLocalTimeZoneOnce();

} // namespace nv
