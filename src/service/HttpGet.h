#pragma once

#include "service/HttpClient.h"

namespace talvik {

// A GET of the address, through the proxy the environment names, if any. See HttpSend.
[[nodiscard]] inline HttpReply HttpGet(
    const std::string& url, const HttpLimits& limits, const ManualResetEvent* cancel = nullptr)
{
    HttpRequest request;
    request.Url = url;
    return HttpSend(request, limits, cancel);
}

} // namespace talvik
