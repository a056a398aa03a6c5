#include "service/PercentEncode.h"

#include <curl/curl.h>

#include <climits>
#include <memory>

namespace talvik {

std::optional<std::string> PercentEncode(const std::string& bytes)
{
    if (bytes.empty())
        return std::string();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;

    // The library ignores the handle argument, so no transfer handle has to exist for this.
    const std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, bytes.data(), static_cast<int>(bytes.size())), &curl_free);
    if (!escaped)
        return std::nullopt;
    return std::string(escaped.get());
}

} // namespace talvik
