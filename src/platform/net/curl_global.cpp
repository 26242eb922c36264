#include "platform/net/curl_global.h"

#include "platform/error.h"

#include <curl/curl.h>

namespace nv::net {

namespace {
struct CurlGlobal
{
    CURLcode code;
    CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    ~CurlGlobal()
    {
        if (code == CURLE_OK)
            curl_global_cleanup();
    }
};
} // namespace

void ensureCurl()
{
    // A function-local static is initialised once, also when threads race for it.
    static const CurlGlobal global;
    if (global.code != CURLE_OK)
        throw Error(QString::fromUtf8(curl_easy_strerror(global.code)));
}

} // namespace nv::net
