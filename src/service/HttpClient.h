#pragma once

#include "platform/ManualResetEvent.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace talvik {

// Bounds of one request. Every one of them ends the transfer as failed when it is reached.
struct HttpLimits {
    long ConnectTimeoutMs = 10000;
    long TransferTimeoutMs = 60000;
    long MaxRedirects = 5;
    // Applies to the decoded body, so a small compressed reply cannot unpack into gigabytes; the
    // header lines get the same bound of their own.
    std::size_t MaxBodyBytes = 16 * 1024 * 1024;
};

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod Method = HttpMethod::Get;
    std::string Url;
    // Extra header lines, each "Name: value".
    std::vector<std::string> Headers;
    // Sent as it is with a POST; a GET sends no body.
    std::string Body;
    // A proxy for this request ("http://host:port", "socks5h://host:port"). Empty: the one the
    // environment names (http_proxy, https_proxy, all_proxy), if any. Hosts listed in no_proxy
    // are reached directly either way.
    std::string Proxy;
};

struct HttpReply {
    // The status of the last reply when redirects were followed; 0 when the transfer failed in
    // any way (no connection, broken connection, a limit reached), even after a status arrived,
    // so that a cut-off body is never taken for a whole one.
    long Status = 0;
    std::string Body;
    // Every header line received, across redirects, without its line end.
    std::vector<std::string> HeaderLines;
    // The transfer was given up because the cancel event was set; Status is then 0.
    bool Cancelled = false;

    // The value of the last header line of that name (compared without regard to case), without
    // the blanks around it; nothing when no such line came.
    std::optional<std::string> Header(const std::string& name) const;
};

// One request through a transfer handle of its own: offers every content encoding the library
// knows and decodes the body, verifies TLS peers and host names (of the proxy too), asks for TCP
// Fast Open. A GET follows redirects (HTTP and HTTPS only); a POST follows none, so its body and
// headers never go anywhere but where they were sent. Shares nothing with other calls, so any
// thread may call it once the library's global set-up (NetworkScope) is done. Never throws.
//
// When cancel is given, setting it gives the transfer up at once, wherever it is (connecting,
// waiting for the reply, reading a slow body): the call returns with Cancelled.
[[nodiscard]] HttpReply HttpSend(
    const HttpRequest& request, const HttpLimits& limits, const ManualResetEvent* cancel = nullptr);

} // namespace talvik
