#include "service/HttpGet.h"

#include <curl/curl.h>

#include <memory>

namespace talvik {

namespace {

struct Transfer {
    HttpReply Reply;
    std::size_t MaxBytes = 0;
    std::size_t HeaderBytes = 0;
};

// Both callbacks run inside the C library: nothing may be thrown through it, and any count other
// than the one offered ends the transfer with an error.
std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (bytes > transfer.MaxBytes - transfer.Reply.Body.size())
        return 0;
    try {
        transfer.Reply.Body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

std::size_t CollectHeaderLine(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (bytes > transfer.MaxBytes - transfer.HeaderBytes)
        return 0;
    transfer.HeaderBytes += bytes;
    std::size_t length = bytes;
    while (length > 0 && (data[length - 1] == '\n' || data[length - 1] == '\r'))
        --length;
    try {
        transfer.Reply.HeaderLines.emplace_back(data, length);
    } catch (...) {
        return 0;
    }
    return bytes;
}

bool Configure(CURL* handle, const std::string& url, const HttpLimits& limits, Transfer& transfer)
{
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    // An empty list offers every encoding the library was built with and decodes the body.
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, limits.MaxRedirects);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // Timeouts must not use signals: the call runs on a worker thread.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, limits.ConnectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, limits.TransferTimeoutMs);
    set(CURLOPT_WRITEFUNCTION, &CollectBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &CollectHeaderLine);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    // Fast Open only saves a round trip where the system supports it; without it the request is
    // sent the ordinary way, so a refusal here is no reason to give up.
    curl_easy_setopt(handle, CURLOPT_TCP_FASTOPEN, 1L);
    return ok;
}

} // namespace

HttpReply HttpGet(const std::string& url, const HttpLimits& limits)
{
    Transfer transfer;
    transfer.MaxBytes = limits.MaxBodyBytes;

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(
        curl_easy_init(), &curl_easy_cleanup);
    if (!handle || !Configure(handle.get(), url, limits, transfer))
        return {};

    long status = 0;
    if (curl_easy_perform(handle.get()) != CURLE_OK
        || curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
        return {};
    }
    transfer.Reply.Status = status;
    return std::move(transfer.Reply);
}

} // namespace talvik
