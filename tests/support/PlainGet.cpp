#include "support/PlainGet.h"

#include <curl/curl.h>

namespace talvik::test {

namespace {

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

bool PlainGet(const std::string& url, std::string& body)
{
    body.clear();
    CURL* handle = curl_easy_init();
    if (handle == nullptr)
        return false;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    long status = 0;
    const bool ok = curl_easy_perform(handle) == CURLE_OK
        && curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    curl_easy_cleanup(handle);
    return ok;
}

} // namespace talvik::test
