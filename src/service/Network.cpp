/*
 * Pairs curl_global_init with curl_global_cleanup, cleaning up only after a successful init.
 */
#include "service/Network.h"

#include <curl/curl.h>

namespace talvik {

NetworkScope::NetworkScope()
    : IsReady(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
}

NetworkScope::~NetworkScope()
{
    if (IsReady)
        curl_global_cleanup();
}

} // namespace talvik
