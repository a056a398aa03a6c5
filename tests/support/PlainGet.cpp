/*
 * Fetches a URL with a bare libcurl easy handle, collecting the body into a string through a write
 * callback. Anything but a completed transfer with status 200 gives no result.
 */
#include "support/PlainGet.h"

#include <curl/curl.h>

#include <memory>

namespace talvik::test {

namespace {

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    // Returning the full byte count tells libcurl the data was taken; any other count would make
    // it abort the transfer.
    return size * count;
}

} // namespace

std::optional<std::string> PlainGet(const std::string& url)
{
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(
        curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        return std::nullopt;
    std::string body;
    long status = 0;
    const bool ok = curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str()) == CURLE_OK
        && curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &AppendBody) == CURLE_OK
        && curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body) == CURLE_OK
        && curl_easy_perform(handle.get()) == CURLE_OK
        && curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK
        && status == 200;
    if (!ok)
        return std::nullopt;
    return body;
}

} // namespace talvik::test
