#pragma once

#include "platform/ManualResetEvent.h"

#include <cstddef>
#include <string>
#include <vector>

namespace talvik {

// Bounds of one GET. Every one of them ends the transfer as failed when it is reached.
struct HttpLimits {
    long ConnectTimeoutMs = 10000;
    long TransferTimeoutMs = 60000;
    long MaxRedirects = 5;
    // Applies to the decoded body, so a small compressed reply cannot unpack into gigabytes; the
    // header lines get the same bound of their own.
    std::size_t MaxBodyBytes = 16 * 1024 * 1024;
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
};

// One GET through a transfer handle of its own: offers every content encoding the library
// knows and decodes the body, follows redirects (HTTP and HTTPS only), verifies TLS peers and
// host names, asks for TCP Fast Open. Shares nothing with other calls, so any thread may call
// it once the library's global set-up (NetworkScope) is done. Never throws.
//
// When cancel is given, setting it gives the transfer up at once, wherever it is (connecting,
// waiting for the reply, reading a slow body): the call returns with Cancelled.
[[nodiscard]] HttpReply HttpGet(
    const std::string& url, const HttpLimits& limits, const ManualResetEvent* cancel = nullptr);

} // namespace talvik
