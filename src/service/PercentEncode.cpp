#include "service/PercentEncode.h"

#include <curl/curl.h>

#include <climits>
#include <memory>

namespace talvik {

bool PercentEncode(const std::string& bytes, std::string& encoded)
{
    encoded.clear();
    if (bytes.empty())
        return true;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return false;

    // The library ignores the handle argument, so no transfer handle has to exist for this.
    const std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, bytes.data(), static_cast<int>(bytes.size())), &curl_free);
    if (!escaped)
        return false;
    encoded = escaped.get();
    return true;
}

} // namespace talvik
